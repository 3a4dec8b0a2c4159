/*
===============================================================================

	The C interface over one view session.

===============================================================================
*/
#include "TarnwickWeb.h"
#include "MazeGenerator.h"
#include "PaintRules.h"

#include "MazeMap.h"
#include "MazeModel.h"
#include "SampleMaze.h"
#include "ViewSession.h"
#include "ViewSetup.h"
#include "WalkPath.h"

#include "standin/Module.h"
#include "xtra/QulXTR.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Drives one maze view for C callers: a map text is parsed, compiled and loaded into the session
// with a camera set-up, and a query turns the module's records into flat arrays of doubles.
// TwCreate comes first, then TwLoadMap; TwQuery must follow before the record, shape, inset and
// ray getters have anything to give. Those getters hand out pointers into the view and compute
// nothing. Moving the camera changes only setup and heading, so the arrays show the former pose
// until the next TwQuery.
struct TwView {
	tools::ViewSession session;
	// Turns true once a map is loaded, and false again when the session refuses a load.
	bool hasMap = false;
	tools::MazeMap map;
	tools::MazeModel model;
	tools::ViewOptions options;	 // size, rays and fov; the pose lives in setup
	tools::ViewSetup setup;
	double heading = 0.0;  // as given, not wrapped
	std::vector<tools::QuadRecord> quads;
	std::vector<double> records;  // kTwRecordSize per record
	std::vector<double> shapes;	  // kTwShapeSize per drawable record
	int leftOut = 0;
	std::vector<double> inset;
	std::vector<double> rays;
	std::vector<double> poses;
	std::vector<unsigned char> cells;
	// Sixteen hex digits and the closing NUL; an empty string until a query fills it.
	char hash[17] = "";
	int errorLine = 0;
	int errorColumn = 0;
	std::string errorText;
};

namespace {

// the page reads the colour table at these offsets
static_assert( sizeof( TwColour ) == 40 && offsetof( TwColour, r ) == 8 && offsetof( TwColour, b ) == 24 && offsetof( TwColour, name ) == 32,
	"TwColour layout" );

constexpr double kWallMargin = 0.2;	 // cells the camera keeps from a solid cell

int gLiveViews = 0;	 // the module is loaded once, as a host loads it: one view at a time

// Takes the place of a module file when TwCreate gets a null path.
const standin::EntryPoints kLinkedModule = { DllGetClassInfo, DllGetClassForm, DllGetInterface, DllCanUnloadNow, DllGetClassObject };

// Returns the code it is given, so that a caller can store the reason and leave in one statement.
// Line and column become 0 because only a map fault has a position; TwLoadMap sets those fields
// itself.
TwCode Fail( TwView * view, TwCode code, const std::string & why ) {
	view->errorLine = 0;
	view->errorColumn = 0;
	view->errorText = why;
	return code;
}

// Clears the old reason, so that TwError after a good call doesn't repeat an earlier failure.
void Succeed( TwView * view ) {
	view->errorLine = 0;
	view->errorColumn = 0;
	view->errorText.clear();
}

// FNV-1a: xor first, then multiply, wrapping modulo 2^64. The running hash goes in and comes out,
// so hashing parts in turn gives the same result as hashing their bytes joined.
uint64_t Fnv( uint64_t h, const void * data, size_t n ) {
	const unsigned char * p = static_cast<const unsigned char *>( data );
	for ( size_t i = 0; i < n; i++ ) {
		h = ( h ^ p[i] ) * 0x100000001b3ull;
	}
	return h;
}

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;

// little-endian bytes, so that every build hashes the same bits alike
uint64_t FnvInt( uint64_t h, int32_t v ) {
	unsigned char b[4];
	for ( int i = 0; i < 4; i++ ) {
		// The unsigned cast gives a negative value a fixed bit pattern to shift: 258 gives the
		// bytes 02 01 00 00, and -2 gives fe ff ff ff.
		b[i] = static_cast<unsigned char>( static_cast<uint32_t>( v ) >> ( 8 * i ) );
	}
	return Fnv( h, b, 4 );
}

// Hashes the bit pattern and not the number, so 0.0 and -0.0 differ, and so do two results that
// are apart in the last bit alone.
uint64_t FnvDouble( uint64_t h, double v ) {
	uint64_t bits;
	std::memcpy( &bits, &v, sizeof( bits ) );
	unsigned char b[8];
	for ( int i = 0; i < 8; i++ ) {
		b[i] = static_cast<unsigned char>( bits >> ( 8 * i ) );
	}
	return Fnv( h, b, 8 );
}

// Padding with zeros keeps the text at 16 digits for a small hash too, which fills out exactly
// with its NUL.
void Hex( uint64_t h, char out[17] ) {
	std::snprintf( out, 17, "%016llx", static_cast<unsigned long long>( h ) );
}

// Uses floor because a plain cast rounds towards zero: -0.3 must fall in cell -1, not in cell 0.
// The cell is then turned into the map's own column and row, since grid y grows northwards while
// map rows run from the north down.
bool OpenAt( const tools::MazeMap & map, double x, double y ) {
	const int gx = static_cast<int>( std::floor( x ) );
	const int gy = static_cast<int>( std::floor( y ) );
	return map.isOpen( tools::MapColumn( gx ), tools::MapRow( map, gy ) );
}

// the view object made again for the options and the given pose
TwCode Rebuild( TwView * view, const tools::MazeMap & map, const tools::MazeModel & model, tools::ViewOptions options, std::string & why ) {
	tools::ViewSetup setup;
	// The options are checked before the session is touched, so kTwBadArgument leaves the old view
	// object in use. A failure after this point is kTwModule, and the callers then drop hasMap.
	if ( !tools::MakeViewSetup( map, model, options, setup, why ) ) {
		return kTwBadArgument;
	}
	if ( !view->session.Load( model, setup, why ) ) {
		return kTwModule;
	}
	// The view's own fields change only when both steps have succeeded.
	view->setup = setup;
	view->options = options;
	view->heading = options.hasHeading ? options.heading : map.startHeading;
	return kTwOk;
}

// Takes the pose from setup and heading, because TwSetPose and TwWalk move those and leave the
// pose in options behind.
tools::ViewOptions AtCurrentPose( const TwView * view ) {
	tools::ViewOptions options = view->options;
	options.hasPosition = true;
	options.posX = view->setup.gridX();
	options.posY = view->setup.gridY();
	options.hasHeading = true;
	options.heading = view->heading;
	return options;
}

}

extern "C" {

TwCode TwCreate( const char * modulePath, TwView ** out ) {
	if ( out == nullptr || gLiveViews > 0 ) {
		return kTwBadArgument;
	}
#if defined( __EMSCRIPTEN__ )
	if ( modulePath != nullptr ) {
		return kTwModule;  // WebAssembly loads no module file
	}
#endif
	TwView * view = new ( std::nothrow ) TwView();
	if ( view == nullptr ) {
		return kTwNoMemory;
	}
	try {
		std::string why;
		// Both failure paths below delete the view and leave out unwritten, so the caller has
		// nothing to give back.
		const bool opened = modulePath != nullptr ? view->session.Open( modulePath, why ) : view->session.Open( kLinkedModule, why );
		if ( !opened ) {
			delete view;
			return kTwModule;
		}
	} catch ( const std::bad_alloc & ) {
		delete view;
		return kTwNoMemory;
	}
	// Counted only once the session is open; TwDestroy takes the count down again.
	gLiveViews++;
	*out = view;
	return kTwOk;
}

TwCode TwDestroy( TwView * view ) {
	if ( view == nullptr ) {
		return kTwBadArgument;
	}
	std::string why;
	// Stays false if Close throws, so that case is reported as kTwLeak. The view is freed either
	// way, and the reason in why goes with it.
	bool clean = false;
	try {
		clean = view->session.Close( why );
	} catch ( const std::bad_alloc & ) {
	}
	delete view;
	gLiveViews--;
	return clean ? kTwOk : kTwLeak;
}

TwCode TwLoadMap( TwView * view, const char * text, const char * name ) {
	if ( view == nullptr || text == nullptr ) {
		return kTwBadArgument;
	}
	try {
		// Map and model are made in locals, so a text that doesn't parse leaves the view's own map
		// in place.
		tools::MazeMap map;
		tools::MapError err;
		if ( !tools::ParseMazeMap( text, map, err ) ) {
			view->errorLine = err.line;
			view->errorColumn = err.column;
			view->errorText = tools::FormatMapError( name != nullptr ? name : "<map>", err );
			return kTwBadMap;
		}
		tools::MazeModel model;
		tools::CompileMaze( map, tools::MazeOptions(), model );
		tools::ViewOptions options = view->options;
		// TwSetView may have stored options with the old pose switched on. Without this reset the
		// camera would stand at that pose in the new map and not at its start.
		options.hasPosition = false;
		options.hasHeading = false;
		std::string why;
		const TwCode code = Rebuild( view, map, model, options, why );
		if ( code != kTwOk ) {
			if ( code == kTwModule ) {
				view->hasMap = false;  // the old view object is gone with the failed load
			}
			return Fail( view, code, why );
		}
		// Moved in only after Rebuild has accepted them, so a refused load doesn't replace the
		// stored map.
		view->map = std::move( map );
		view->model = std::move( model );
		view->hasMap = true;
		// These belong to the old map; emptied, they make the getters report a count of 0 until
		// the next TwQuery.
		view->quads.clear();
		view->records.clear();
		view->shapes.clear();
		view->inset.clear();
		view->rays.clear();
		Succeed( view );
		return kTwOk;
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kTwNoMemory, "out of memory" );
	}
}

TwCode TwSetView( TwView * view, int width, int height, int rays, double fov ) {
	if ( view == nullptr ) {
		return kTwBadArgument;
	}
	try {
		// Without a map setup holds no pose worth keeping, so the stored options are used as they
		// are.
		tools::ViewOptions options = view->hasMap ? AtCurrentPose( view ) : view->options;
		options.width = width;
		options.height = height;
		options.rays = rays;
		options.fov = fov;
		std::string why;
		if ( !view->hasMap ) {
			view->options = options;  // checked when a map is loaded
			Succeed( view );
			return kTwOk;
		}
		const TwCode code = Rebuild( view, view->map, view->model, options, why );
		// Only a failed session load costs the map; refused numbers leave the former picture and
		// camera working.
		if ( code == kTwModule ) {
			view->hasMap = false;
		}
		if ( code != kTwOk ) {
			return Fail( view, code, why );
		}
		Succeed( view );
		return kTwOk;
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kTwNoMemory, "out of memory" );
	}
}

// Changes nothing, so asking twice gives the same answer. The text pointer goes stale when a later
// call sets or clears errorText.
TwCode TwError( const TwView * view, int * line, int * column, const char ** text ) {
	if ( view == nullptr || line == nullptr || column == nullptr || text == nullptr ) {
		return kTwBadArgument;
	}
	*line = view->errorLine;
	*column = view->errorColumn;
	*text = view->errorText.c_str();
	return kTwOk;
}

TwCode TwSetPose( TwView * view, double x, double y, double heading ) {
	if ( view == nullptr ) {
		return kTwBadArgument;
	}
	if ( !view->hasMap ) {
		return Fail( view, kTwBadArgument, "no map" );
	}
	const tools::MazeModel & m = view->model;
	// Written as a negated range so that NaN, which fails every comparison, is refused too. Cells
	// count from 1: with dimx 10, x may run from 1.0 to just below 11.0. Only the bounds are
	// tested, not whether the cell is open.
	if ( !( x >= 1.0 && x < m.dimx + 1.0 && y >= 1.0 && y < m.dimy + 1.0 ) || !std::isfinite( heading ) ) {
		return Fail( view, kTwBadArgument, "the camera must stand within the grid, with a finite heading" );
	}
	// Only the set-up moves here; the module learns of the new camera in TwQuery.
	tools::PlaceCamera( view->setup, x, y, heading );
	view->heading = heading;
	Succeed( view );
	return kTwOk;
}

// The view is const, so a missing map comes back as the bare code, with no text for TwError.
TwCode TwGetPose( const TwView * view, double * x, double * y, double * heading ) {
	if ( view == nullptr || x == nullptr || y == nullptr || heading == nullptr || !view->hasMap ) {
		return kTwBadArgument;
	}
	*x = view->setup.gridX();
	*y = view->setup.gridY();
	*heading = view->heading;
	return kTwOk;
}

TwCode TwWalk( TwView * view, double forward, double turn ) {
	if ( view == nullptr ) {
		return kTwBadArgument;
	}
	// NaN would pass the length test, since its comparison is false, so finiteness is asked for
	// separately.
	if ( !view->hasMap || !std::isfinite( forward ) || !std::isfinite( turn ) || std::fabs( forward ) > 1.0 ) {
		return Fail( view, kTwBadArgument, "walk: no map, or a step longer than a cell" );
	}
	const double heading = view->heading + turn;
	const double radians = heading * tools::kPi / 180.0;
	// Sine goes with x and cosine with y because headings run clockwise from north: at 90 degrees
	// a step of 0.5 adds 0.5 to x and practically nothing to y.
	const double x = view->setup.gridX() + forward * std::sin( radians );
	const double y = view->setup.gridY() + forward * std::cos( radians );
	const tools::MazeMap & map = view->map;
	bool open = true;
	// Tests the corners of a square around the target. It is narrower than a cell, so its corners
	// reach every cell it touches: for x = 2.9 the probes are at 2.7 and 3.1, so columns 2 and 3
	// must both be open.
	for ( double dx : { -kWallMargin, kWallMargin } ) {
		for ( double dy : { -kWallMargin, kWallMargin } ) {
			open = open && OpenAt( map, x + dx, y + dy );
		}
	}
	// The turn is made even when the step is refused. A pure turn returns kTwOk however near the
	// walls are.
	if ( forward == 0.0 || !open ) {
		tools::PlaceCamera( view->setup, view->setup.gridX(), view->setup.gridY(), heading );
		view->heading = heading;
		Succeed( view );
		return forward == 0.0 ? kTwOk : kTwBlocked;
	}
	return TwSetPose( view, x, y, heading );
}

TwCode TwQuery( TwView * view, int * count ) {
	if ( view == nullptr || count == nullptr ) {
		return kTwBadArgument;
	}
	if ( !view->hasMap ) {
		return Fail( view, kTwBadArgument, "no map" );
	}
	try {
		std::string why;
		// The camera must move before the quads are asked for; if the move fails, the query is
		// skipped.
		if ( !view->session.MoveCamera( view->setup, why ) || !view->session.QueryQuads( view->quads, why ) ) {
			return Fail( view, kTwModule, why );
		}
		const std::vector<tools::QuadRecord> & quads = view->quads;
		view->records.assign( quads.size() * kTwRecordSize, 0.0 );
		// An entry left at -1 marks a record whose id matches no quad of the model.
		view->inset.assign( quads.size() * kTwInsetSize, -1.0 );
		// The hash takes id, corners, depth and member reference in that order, record by record.
		// Another order would change the hash of the same picture.
		uint64_t h = kFnvBasis;
		for ( size_t i = 0; i < quads.size(); i++ ) {
			const tools::QuadRecord & q = quads[i];
			double * r = &view->records[i * kTwRecordSize];
			r[kTwRecordId] = q.id;
			h = FnvInt( h, q.id );
			for ( int c = 0; c < 4; c++ ) {
				for ( int k = 0; k < 2; k++ ) {
					// Corners lie flat as x, y pairs: the y of corner 2 goes to kTwRecordCorners +
					// 5.
					r[kTwRecordCorners + 2 * c + k] = q.corner[c][k];
					h = FnvDouble( h, q.corner[c][k] );
				}
			}
			r[kTwRecordDepth] = q.depth;
			r[kTwRecordMembRef] = q.membRef;
			h = FnvDouble( h, q.depth );
			h = FnvInt( h, q.membRef );
			// Ids count from 1, so id 1 is quads[0]; the range test keeps any other id from
			// indexing outside the model.
			if ( q.id >= 1 && q.id <= static_cast<int>( view->model.quads.size() ) ) {
				const tools::MazeQuad & mq = view->model.quads[q.id - 1];
				double * e = &view->inset[i * kTwInsetSize];
				e[kTwInsetKind] = static_cast<int>( mq.kind );
				e[kTwInsetGridX] = mq.gridX;
				e[kTwInsetGridY] = mq.gridY;
			}
		}
		Hex( h, view->hash );
		web::PaintList( quads, view->setup, view->shapes, view->leftOut );
		web::RayEnds( view->model, view->setup, view->rays );
		*count = static_cast<int>( quads.size() );
		Succeed( view );
		return kTwOk;
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kTwNoMemory, "out of memory" );
	}
}

// With no query since the map was loaded the count is 0 and the pointer may be null, so callers
// should go by the count.
TwCode TwRecords( const TwView * view, const double ** records, int * count ) {
	if ( view == nullptr || records == nullptr || count == nullptr ) {
		return kTwBadArgument;
	}
	*records = view->records.data();
	*count = static_cast<int>( view->records.size() / kTwRecordSize );
	return kTwOk;
}

TwCode TwRecordsHash( const TwView * view, const char ** hex ) {
	if ( view == nullptr || hex == nullptr ) {
		return kTwBadArgument;
	}
	*hex = view->hash;
	return kTwOk;
}

// Shapes have their own order and number; the index in kTwShapeRecord leads back to the record.
TwCode TwPaintList( const TwView * view, const double ** shapes, int * count, int * leftOut ) {
	if ( view == nullptr || shapes == nullptr || count == nullptr || leftOut == nullptr ) {
		return kTwBadArgument;
	}
	*shapes = view->shapes.data();
	*count = static_cast<int>( view->shapes.size() / kTwShapeSize );
	*leftOut = view->leftOut;
	return kTwOk;
}

// Entry i belongs to record i, as both arrays are filled in the same loop.
TwCode TwInset( const TwView * view, const double ** entries, int * count ) {
	if ( view == nullptr || entries == nullptr || count == nullptr ) {
		return kTwBadArgument;
	}
	*entries = view->inset.data();
	*count = static_cast<int>( view->inset.size() / kTwInsetSize );
	return kTwOk;
}

TwCode TwRayEnds( const TwView * view, const double ** ends, int * count ) {
	if ( view == nullptr || ends == nullptr || count == nullptr ) {
		return kTwBadArgument;
	}
	*ends = view->rays.data();
	*count = static_cast<int>( view->rays.size() / 2 );
	return kTwOk;
}

TwCode TwMapCells( const TwView * view, const unsigned char ** cells, int * width, int * height ) {
	if ( view == nullptr || cells == nullptr || width == nullptr || height == nullptr || !view->hasMap ) {
		return kTwBadArgument;
	}
	// A wider cell type would make the cast below hand out pieces of cells instead of one kind per
	// byte.
	static_assert( sizeof( tools::MazeCell ) == 1, "map cells are handed out as bytes" );
	*cells = reinterpret_cast<const unsigned char *>( view->map.cells.data() );
	*width = view->map.width;
	*height = view->map.height;
	return kTwOk;
}

TwCode TwColourTable( const TwColour ** table, int * count ) {
	if ( table == nullptr || count == nullptr ) {
		return kTwBadArgument;
	}
	*table = web::ColourTable( *count );
	return kTwOk;
}

TwCode TwBackground( double * r, double * g, double * b ) {
	if ( r == nullptr || g == nullptr || b == nullptr ) {
		return kTwBadArgument;
	}
	const tools::Rgb c = tools::Palette::background();
	*r = c.r;
	*g = c.g;
	*b = c.b;
	return kTwOk;
}

// All calls share one buffer, so a caller must copy the digits before hashing another text.
TwCode TwHashText( const char * text, const char ** hex ) {
	static char buffer[17];
	if ( text == nullptr || hex == nullptr ) {
		return kTwBadArgument;
	}
	Hex( Fnv( kFnvBasis, text, std::strlen( text ) ), buffer );
	*hex = buffer;
	return kTwOk;
}

TwCode TwSampleText( const char ** text ) {
	if ( text == nullptr ) {
		return kTwBadArgument;
	}
	*text = tools::SampleMazeText();
	return kTwOk;
}

TwCode TwGenerateMaze( int side, unsigned seed, const char ** text ) {
	static std::string buffer;
	// The side is checked before the generator runs, so a refused size leaves the text of the last
	// maze untouched.
	if ( text == nullptr || side < 5 || side > tools::kMaxMazeSide ) {
		return kTwBadArgument;
	}
	try {
		buffer = web::GenerateMaze( side, seed );
	} catch ( const std::bad_alloc & ) {
		return kTwNoMemory;
	}
	*text = buffer.c_str();
	return kTwOk;
}

TwCode TwPlanWalk( TwView * view, int maxMoves, const double ** poses, int * count ) {
	// A negative maxMoves is refused here without a text; what CheckWalkOptions refuses below
	// leaves its reason for TwError.
	if ( view == nullptr || poses == nullptr || count == nullptr || maxMoves < 0 || !view->hasMap ) {
		return kTwBadArgument;
	}
	try {
		tools::WalkOptions options;
		options.maxMoves = maxMoves;
		std::string why;
		if ( !tools::CheckWalkOptions( options, why ) ) {
			return Fail( view, kTwBadArgument, why );
		}
		tools::WalkPlanner planner( view->map, options );
		// The plan has its own array, so it disturbs neither the camera nor the results of the
		// last query.
		view->poses.clear();
		tools::CameraPose pose;
		while ( planner.Next( pose ) ) {
			// Three doubles a pose, which is why the count below divides by 3: 12 doubles are 4
			// poses.
			view->poses.insert( view->poses.end(), { pose.x, pose.y, pose.heading } );
		}
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kTwNoMemory, "out of memory" );
	}
	*poses = view->poses.data();
	*count = static_cast<int>( view->poses.size() / 3 );
	return kTwOk;
}
}

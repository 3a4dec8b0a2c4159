/*
===============================================================================

	The C interface over one view session.

===============================================================================
*/
#include "PageInterface.h"
#include "MazeGenerator.h"
#include "PaintRules.h"
#include "TexturedShapes.h"

#include "tools/MazeMap.h"
#include "tools/MazeModel.h"
#include "tools/MazeText.h"
#include "tools/NearClip.h"
#include "tools/SampleMaze.h"
#include "tools/ViewSession.h"
#include "tools/ViewSetup.h"
#include "tools/WalkPath.h"

#include "standin/Module.h"
#include "xtra/QulXTR.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// a map given to PageLoadMapBegin, on its way into the view object
struct PendingMap {
	tools::MazeMap map;
	tools::MazeModel model;
	tools::ViewOptions options;
	tools::ViewSetup setup;
	int next = 0;  // the session's next load step
};

// One view's whole state. The vectors and strings here are handed to the page as raw pointers, so
// a pointer is good only until a call that refills its buffer, or until PageDestroy.
struct PageView {
	tools::ViewSession session;
	std::unique_ptr<PendingMap> pending;
	// False from a successful PageLoadMapBegin until its last PageLoadMapStep, and after the
	// module fails in PageSetView. The old map and model stay stored meanwhile, so check this flag
	// before using them.
	bool hasMap = false;
	tools::MazeMap map;
	tools::MazeModel model;
	tools::ViewOptions options;	 // size, rays and fov; the pose lives in setup
	tools::ViewSetup setup;
	double heading = 0.0;	// degrees in [0, 360)
	// Written by SnapPose and read by ViewOptionsText, which therefore needs SnapPose called
	// first.
	double snappedX = 0.0;	// the cells the camera was last placed from by SnapPose
	double snappedY = 0.0;
	bool clip = true;  // cut at the near plane what has a corner behind the camera
	std::vector<tools::QuadRecord> quads;
	std::vector<double> records;  // kPageRecordSize per record
	std::vector<double> shapes;	  // kPageShapeSize per drawable record
	std::vector<double> texels;	  // kPageTexelSize per shape
	int leftOut = 0;
	std::vector<double> inset;
	std::vector<double> rays;
	std::vector<double> poses;
	std::vector<unsigned char> cells;
	char hash[17] = "";
	int errorLine = 0;
	int errorColumn = 0;
	std::string errorText;
	// One buffer serves both functions, so a text from either is overwritten by the next
	// successful call of either.
	std::string handedOut;	// PageExport's and PageCamera's text
};

namespace {

// the page reads the colour table by the header's offsets
static_assert( sizeof( PageColour ) == kPageColourBytes && offsetof( PageColour, key ) == kPageColourKey &&
		offsetof( PageColour, isCell ) == kPageColourIsCell && offsetof( PageColour, r ) == kPageColourRed &&
		offsetof( PageColour, g ) == kPageColourGreen && offsetof( PageColour, b ) == kPageColourBlue &&
		offsetof( PageColour, name ) == kPageColourName,
	"PageColour layout" );
// PageQuery hands the page a quad's kind as the plain enum value, so the header's numbers and
// QuadKind must change together.
static_assert( kPageKindFloor == static_cast<int>( tools::QuadKind::Floor ) && kPageKindRoof == static_cast<int>( tools::QuadKind::Roof ) &&
		kPageKindNorth == static_cast<int>( tools::QuadKind::North ) && kPageKindEast == static_cast<int>( tools::QuadKind::East ) &&
		kPageKindSouth == static_cast<int>( tools::QuadKind::South ) && kPageKindWest == static_cast<int>( tools::QuadKind::West ),
	"inset kinds" );
static_assert( kPageShapeCorners + 2 * kPageShapeMaxCorners == kPageShapeSize && kPageShapeMaxCorners == tools::kMaxShapeCorners,
	"shape layout" );
static_assert( kPageTexelCorners + 3 * kPageShapeMaxCorners == kPageTexelSize, "texel layout" );

// The header gives the margin as a whole number of hundredths of a cell: a value of 25 there would
// make 0.25 here.
constexpr double kWallMargin = static_cast<int>( kPageWallMargin ) / 100.0;	 // cells the camera keeps from a solid cell
constexpr double kMaxTurn = 360.0;											 // degrees a walk turns at most, either way
constexpr double kMaxStep = 1.0;											 // cells a walk moves at most, either way

// views alive in the program: the module is asked whether it can unload only when the last one goes
int gLiveViews = 0;

// The entry points of the module linked into this program, which PageCreate opens when it gets no
// module path.
const standin::EntryPoints kLinkedModule = { DllGetClassInfo, DllGetClassForm, DllGetInterface, DllCanUnloadNow, DllGetClassObject };

// Clears the line and column, because only an error in the map text has a place; PageLoadMapBegin
// fills all three fields itself for that. Returns the code so that a caller can record and return
// in one statement.
PageCode Fail( PageView * view, PageCode code, const std::string & why ) {
	view->errorLine = 0;
	view->errorColumn = 0;
	view->errorText = why;
	return code;
}

void Succeed( PageView * view ) {
	view->errorLine = 0;
	view->errorColumn = 0;
	view->errorText.clear();
}

// FNV-1a over n bytes, going on from h, so that a hash can be built piece by piece. The
// multiplication wraps modulo 2^64 by design, and with n of 0 the result is h itself.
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
	// The value is made unsigned before it is shifted, so a negative number gives its two's
	// complement bytes: -1 becomes four bytes of 0xff.
	unsigned char b[4];
	for ( int i = 0; i < 4; i++ ) {
		b[i] = static_cast<unsigned char>( static_cast<uint32_t>( v ) >> ( 8 * i ) );
	}
	return Fnv( h, b, 4 );
}

uint64_t FnvDouble( uint64_t h, double v ) {
	uint64_t bits;
	// The exact bits are hashed, not the value, so 0.0 and -0.0 give different hashes although
	// they compare equal.
	std::memcpy( &bits, &v, sizeof( bits ) );
	unsigned char b[8];
	for ( int i = 0; i < 8; i++ ) {
		b[i] = static_cast<unsigned char>( bits >> ( 8 * i ) );
	}
	return Fnv( h, b, 8 );
}

void Hex( uint64_t h, char out[17] ) {
	// Sixteen digits, padded with zeros, and the terminator fill the 17 characters exactly.
	std::snprintf( out, 17, "%016llx", static_cast<unsigned long long>( h ) );
}

// degrees in [0, 360) of any finite heading
double Wrapped( double heading ) {
	// fmod keeps the sign of its input: 725 gives 5, but -90 stays -90 and needs the turn added
	// below to become 270.
	double h = std::fmod( heading, 360.0 );
	if ( h < 0.0 ) {
		h += 360.0;
	}
	return h >= 360.0 || h == 0.0 ? 0.0 : h;  // -1e-300 + 360 rounds to 360; -0 becomes 0
}

bool SolidCell( const tools::MazeMap & map, int gx, int gy ) {
	// Grid cells count from 1. All beyond the grid is solid, which is what keeps PathClear from
	// letting a step leave the map.
	if ( gx < 1 || gy < 1 || gx > map.width || gy > map.height ) {
		return true;
	}
	return !map.isOpen( tools::MapColumn( gx ), tools::MapRow( map, gy ) );
}

// whether the segment p + t d, 0 <= t <= 1, meets the open box lo .. hi
bool SegmentMeetsBox( const double p[2], const double d[2], const double lo[2], const double hi[2] ) {
	// Each axis gives the range of t in which the point lies between the box's two sides, and the
	// ranges are intersected into from .. to. With p = (0, 0.5), d = (2, 0) and a box from (1, 0)
	// to (2, 1), x gives 0.5 to 1 and y sets no limit, so the segment meets the box. With d = (1,
	// 0) the range starts at 1, so it only touches and the answer is false.
	double from = -HUGE_VAL;
	double to = HUGE_VAL;
	for ( int k = 0; k < 2; k++ ) {
		// No movement on this axis, so dividing would give no usable range: the point is between
		// the sides for the whole segment or not at all. The strict comparison lets a camera slide
		// exactly along a side.
		if ( d[k] == 0.0 ) {
			if ( !( p[k] > lo[k] && p[k] < hi[k] ) ) {
				return false;
			}
			continue;
		}
		double t1 = ( lo[k] - p[k] ) / d[k];
		double t2 = ( hi[k] - p[k] ) / d[k];
		// With a negative d the far side is reached first; swapping keeps t1 as the entry and t2
		// as the exit.
		if ( t1 > t2 ) {
			std::swap( t1, t2 );
		}
		from = std::max( from, t1 );
		to = std::min( to, t2 );
	}
	return from < to && from < 1.0 && to > 0.0;
}

// whether the segment p + t d, 0 < t <= 1, meets the closed box lo .. hi: touching its
// edge or corner counts, standing on it at the start does not
bool SegmentTouchesBox( const double p[2], const double d[2], const double lo[2], const double hi[2] ) {
	// Starting from 0 .. 1 limits the result to the segment itself. From p = (1, 0.5) on the side
	// of a box from (0, 0) to (1, 1), d = (0.5, 0) gives 0 .. 0 and fails the test for to > 0, so
	// walking off the side is no touch; d = (0, 0.5) slides along it and is one.
	double from = 0.0;
	double to = 1.0;
	// Stays false for a step of no length, so that a camera standing on a cell's edge can still
	// turn on the spot.
	bool moved = false;
	for ( int k = 0; k < 2; k++ ) {
		if ( d[k] == 0.0 ) {
			if ( !( p[k] >= lo[k] && p[k] <= hi[k] ) ) {
				return false;
			}
			continue;
		}
		moved = true;
		double t1 = ( lo[k] - p[k] ) / d[k];
		double t2 = ( hi[k] - p[k] ) / d[k];
		if ( t1 > t2 ) {
			std::swap( t1, t2 );
		}
		from = std::max( from, t1 );
		to = std::min( to, t2 );
	}
	return moved && from <= to && to > 0.0;
}

double DistanceToCell( double x, double y, int gx, int gy ) {
	// On each axis the gap to the nearer side, or 0 between the sides, so a point inside the cell
	// is at distance 0. From (5, 6) to cell (1, 1), which ends at 2, the gaps are 3 and 4 and the
	// distance is 5.
	const double dx = std::max( { gx - x, 0.0, x - ( gx + 1.0 ) } );
	const double dy = std::max( { gy - y, 0.0, y - ( gy + 1.0 ) } );
	return std::sqrt( dx * dx + dy * dy );
}

/*
================
PathClear

Whether the camera, a square of half side kWallMargin, can slide from
(x0, y0) to (x1, y1) without overlapping a solid cell: the segment must
miss every solid cell grown by the margin. Two solid cells that meet at a
corner grow into each other there, so no path passes between them. A cell
the camera is already nearer than the margin to (placed there by a pose)
only stops a path that touches it or comes nearer still: two such cells
that meet at a corner leave no gap there, so a path from a pose between
them cannot slip through the point where they meet.
================
*/
bool PathClear( const tools::MazeMap & map, double x0, double y0, double x1, double y1 ) {
	const double p[2] = { x0, y0 };
	const double d[2] = { x1 - x0, y1 - y0 };
	// The cells that the path's bounding box reaches once it is widened by the margin; no other
	// solid cell, grown by the margin, can be met. floor is needed because a cast alone would
	// round negative coordinates towards zero. Cells outside the grid are visited too, and
	// SolidCell counts them as walls.
	const int cx0 = static_cast<int>( std::floor( std::min( x0, x1 ) - kWallMargin ) );
	const int cx1 = static_cast<int>( std::floor( std::max( x0, x1 ) + kWallMargin ) );
	const int cy0 = static_cast<int>( std::floor( std::min( y0, y1 ) - kWallMargin ) );
	const int cy1 = static_cast<int>( std::floor( std::max( y0, y1 ) + kWallMargin ) );
	for ( int gy = cy0; gy <= cy1; gy++ ) {
		for ( int gx = cx0; gx <= cx1; gx++ ) {
			if ( !SolidCell( map, gx, gy ) ) {
				continue;
			}
			const double lo[2] = { gx - kWallMargin, gy - kWallMargin };
			const double hi[2] = { gx + 1.0 + kWallMargin, gy + 1.0 + kWallMargin };
			// Strictly inside the grown box. A camera exactly at the margin is not near, and the
			// open box test still lets it slide along the wall or leave it.
			const bool startsNear = x0 > lo[0] && x0 < hi[0] && y0 > lo[1] && y0 < hi[1];
			if ( !startsNear ) {
				if ( SegmentMeetsBox( p, d, lo, hi ) ) {
					return false;
				}
				continue;
			}
			const double cellLo[2] = { static_cast<double>( gx ), static_cast<double>( gy ) };
			const double cellHi[2] = { gx + 1.0, gy + 1.0 };
			// Comparing the distances at the two ends permits moving away and moving parallel. It
			// would miss a path that crosses the cell and ends as far off on its other side; the
			// touch test stops that one.
			if ( SegmentTouchesBox( p, d, cellLo, cellHi ) || DistanceToCell( x1, y1, gx, gy ) < DistanceToCell( x0, y0, gx, gy ) ) {
				return false;
			}
		}
	}
	return true;
}

// the view object made again for the options and the given pose
PageCode Rebuild( PageView * view, const tools::MazeMap & map, const tools::MazeModel & model, tools::ViewOptions options, std::string & why ) {
	// Built apart from the view: its setup, options and heading are replaced only after both steps
	// have succeeded, so a refused option leaves the current ones standing. On kPageModule the
	// caller must treat the map as no longer loaded, as PageSetView does.
	tools::ViewSetup setup;
	if ( !tools::MakeViewSetup( map, model, options, setup, why ) ) {
		return kPageBadArgument;
	}
	if ( !view->session.Load( model, setup, why ) ) {
		return kPageModule;
	}
	view->setup = setup;
	view->options = options;
	view->heading = Wrapped( options.hasHeading ? options.heading : map.startHeading );
	return kPageOk;
}

tools::ViewOptions AtCurrentPose( const PageView * view ) {
	// Fixes the present pose in the options. Without it a rebuild for a new size or field of view
	// would put the camera back at the map's start.
	tools::ViewOptions options = view->options;
	options.hasPosition = true;
	options.posX = view->setup.gridX();
	options.posY = view->setup.gridY();
	options.hasHeading = true;
	options.heading = view->heading;
	return options;
}

/*
===============================================================================

	What the author takes away: the compiler's texts and the camera

===============================================================================
*/

// the nearest double to v rounded to a multiple of 1 / perUnit (a power of ten)
double Rounded( double v, double perUnit ) {
	// Dividing by the power of ten gives the double nearest to the decimal, the same one that
	// reading the printed number gives. With 1e4, 2.34567 becomes 23456.7, then 23457, then
	// 2.3457.
	return std::round( v * perUnit ) / perUnit;
}

// the camera moved to the pose rounded as the author is given it, placed as the tools place it
// from the same numbers typed on their command line
void SnapPose( PageView * view ) {
	// kept within the grid: a camera a hair from its far edge rounds down, not off it
	const auto within = []( double v, int cells ) {
		// Positions must stay below cells + 1. On a grid 10 cells wide, 10.99997 rounds to 11,
		// which is off the grid, so it is cut down to 10.9999 instead.
		const double r = Rounded( v, 1e4 );
		return r < cells + 1.0 ? r : std::floor( v * 1e4 ) / 1e4;
	};
	const double x = within( view->setup.gridX(), view->model.dimx );
	const double y = within( view->setup.gridY(), view->model.dimy );
	// Wrapped again after rounding, because 359.996 rounds to 360, which has to become 0.
	view->heading = Wrapped( Rounded( view->heading, 1e2 ) );
	// This moves the view's own camera, so asking for a session or a camera text changes the pose
	// that PageGetPose and the next PageQuery give, by at most the rounding.
	tools::PlaceCamera( view->setup, x, y, view->heading );
	view->snappedX = x;
	view->snappedY = y;
}

// the shortest fixed decimal that reads back as the single-precision number the module keeps of v
std::string SingleText( double v ) {
	// The search below starts at one decimal, so whole numbers keep a decimal point: 2 gives 2.0.
	// The single nearest to 0.1 gives 0.1, although its exact value has many more digits.
	const float single = static_cast<float>( v );
	char buf[128];
	// the fewest decimals that read back as the same single (nine significant digits always do)
	for ( int decimals = 1;; decimals++ ) {
#if defined( __EMSCRIPTEN__ )
		// emscripten's C++ library has no floating-point to_chars; its printf rounds correctly
		const int n = std::snprintf( buf, sizeof( buf ), "%.*f", decimals, static_cast<double>( single ) );
		const char * end = buf + ( n > 0 && n < static_cast<int>( sizeof( buf ) ) ? n : 0 );
#else
		const char * end = std::to_chars( buf, buf + sizeof( buf ), static_cast<double>( single ), std::chars_format::fixed, decimals ).ptr;
#endif
		// strtod needs a terminated string and to_chars writes no terminator, hence the copy. The
		// limit of 60 ends the loop for a NaN, which equals nothing. It also bounds the length: a
		// sign, 39 digits, the point and 60 decimals make 101 characters, within the 128 of buf.
		if ( static_cast<float>( std::strtod( std::string( static_cast<const char *>( buf ), end ).c_str(), nullptr ) ) == single || decimals >= 60 ) {
			return std::string( static_cast<const char *>( buf ), end );
		}
	}
}

// the options the tools take for the view where the camera stands: --pos, --heading, --fov, --rays, --size
// (built by appending: g++ 12 warns falsely about literal + string when it optimises)
std::string ViewOptionsText( const PageView * view ) {
	std::string s;
	// The position printed is the rounded pair that SnapPose kept, not one read back from the
	// setup, so that the command line carries the very numbers the camera was placed from.
	s.append( " --pos " ).append( tools::FormatNumber( view->snappedX ) ).append( "," ).append( tools::FormatNumber( view->snappedY ) );
	s.append( " --heading " ).append( tools::FormatNumber( view->heading ) );
	s.append( " --fov " ).append( tools::FormatNumber( view->options.fov ) );
	s.append( " --rays " ).append( std::to_string( view->options.rays ) );
	s.append( " --size " ).append( std::to_string( view->options.width ) ).append( "x" ).append( std::to_string( view->options.height ) );
	return s;
}

// a map's name as one word of a command line: the characters a shell or cmd.exe takes as they are
std::string CommandWord( const char * name ) {
	std::string word;
	for ( const char * p = name; *p != '\0'; p++ ) {
		const char c = *p;
		// Each other byte turns into an underscore, so "my maze.txt" gives my_maze.txt, and a
		// character of several UTF-8 bytes gives several underscores. The word can therefore
		// differ from the real file name.
		const bool plain = ( c >= 'a' && c <= 'z' ) || ( c >= 'A' && c <= 'Z' ) || ( c >= '0' && c <= '9' ) || c == '.' || c == '_' || c == '-';
		word += plain ? c : '_';
	}
	return word;
}

}

extern "C" {

// Opens the module file at modulePath, or the linked module when that is null. On failure the view
// is freed here and *out is left untouched, so the caller has nothing to destroy.
PageCode PageCreate( const char * modulePath, PageView ** out ) {
	if ( out == nullptr ) {
		return kPageBadArgument;
	}
#if defined( __EMSCRIPTEN__ )
	if ( modulePath != nullptr ) {
		return kPageModule;	 // WebAssembly loads no module file
	}
#endif
	PageView * view = new ( std::nothrow ) PageView();
	if ( view == nullptr ) {
		return kPageNoMemory;
	}
	// Callers come through a C interface, so running out of memory has to leave as a code and not
	// as an exception.
	try {
		std::string why;
		const bool opened = modulePath != nullptr ? view->session.Open( modulePath, why ) : view->session.Open( kLinkedModule, why );
		if ( !opened ) {
			delete view;
			return kPageModule;
		}
	} catch ( const std::bad_alloc & ) {
		delete view;
		return kPageNoMemory;
	}
	// Counted only once the module is open; the failing returns above have nothing to take back.
	gLiveViews++;
	*out = view;
	return kPageOk;
}

// Frees the view whatever the module answers. kPageLeak reports that closing did not succeed, but
// the pointer is gone then too and must not be passed again.
PageCode PageDestroy( PageView * view ) {
	if ( view == nullptr ) {
		return kPageBadArgument;
	}
	std::string why;
	bool clean = false;
	try {
		// A count of 1 means that this is the last view, so the count must drop only after this
		// call. If Close throws, clean stays false and the result is kPageLeak.
		clean = view->session.Close( why, gLiveViews == 1 );
	} catch ( const std::bad_alloc & ) {
	}
	delete view;
	gLiveViews--;
	return clean ? kPageOk : kPageLeak;
}

// Parses and compiles the text and works out the camera without touching the session, so a bad map
// leaves the view's current one usable. The session is filled afterwards, by calling
// PageLoadMapStep until nothing is left.
PageCode PageLoadMapBegin( PageView * view, const char * text, const char * name, int * steps ) {
	if ( view == nullptr || text == nullptr || steps == nullptr ) {
		return kPageBadArgument;
	}
	try {
		std::unique_ptr<PendingMap> pending( new PendingMap() );
		tools::MapError err;
		if ( !tools::ParseMazeMap( text, pending->map, err ) ) {
			view->errorLine = err.line;
			view->errorColumn = err.column;
			view->errorText = tools::FormatMapError( name != nullptr ? name : "<map>", err );
			return kPageBadMap;
		}
		tools::CompileMaze( pending->map, tools::MazeOptions(), pending->model );
		pending->options = view->options;
		// Size, rays and field of view carry over from the view, but the camera goes to the new
		// map's own start.
		pending->options.hasPosition = false;
		pending->options.hasHeading = false;
		std::string why;
		if ( !tools::MakeViewSetup( pending->map, pending->model, pending->options, pending->setup, why ) ) {
			return Fail( view, kPageBadArgument, why );
		}
		// A load already under way is dropped here, and the new one begins again at step 0.
		view->pending = std::move( pending );
		view->hasMap = false;  // until the last step
		*steps = tools::ViewSession::kLoadSteps;
		Succeed( view );
		return kPageOk;
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kPageNoMemory, "out of memory" );
	}
}

// Runs one load step and reports how many remain; with three steps in all, the calls would give 2,
// 1 and 0. The view takes over the new map only after the last one.
PageCode PageLoadMapStep( PageView * view, int * left ) {
	if ( view == nullptr || left == nullptr ) {
		return kPageBadArgument;
	}
	if ( view->pending == nullptr ) {
		return Fail( view, kPageBadArgument, "no map is being loaded" );
	}
	try {
		PendingMap & p = *view->pending;
		std::string why;
		if ( !view->session.LoadStep( p.next, p.model, p.setup, why ) ) {
			// The load cannot be resumed after a failed step. hasMap is still false, so the page
			// has to begin again with PageLoadMapBegin.
			view->pending.reset();
			return Fail( view, kPageModule, why );
		}
		p.next++;
		*left = tools::ViewSession::kLoadSteps - p.next;
		if ( *left > 0 ) {
			Succeed( view );
			return kPageOk;
		}
		view->map = std::move( p.map );
		view->model = std::move( p.model );
		view->setup = p.setup;
		view->options = p.options;
		view->heading = Wrapped( view->map.startHeading );
		// Destroys what p refers to, so it must come after the last use of p.
		view->pending.reset();
		view->hasMap = true;
		// These results belong to the previous map, and their ids would point at the wrong quads
		// in the new model. Until the next PageQuery the lists are empty.
		view->quads.clear();
		view->records.clear();
		view->shapes.clear();
		view->texels.clear();
		view->inset.clear();
		view->rays.clear();
		Succeed( view );
		return kPageOk;
	} catch ( const std::bad_alloc & ) {
		view->pending.reset();
		return Fail( view, kPageNoMemory, "out of memory" );
	}
}

// The whole load in one call. The loop stops at the first code that is not kPageOk, with that
// step's error recorded.
PageCode PageLoadMap( PageView * view, const char * text, const char * name ) {
	int left = 0;
	PageCode code = PageLoadMapBegin( view, text, name, &left );
	while ( code == kPageOk && left > 0 ) {
		code = PageLoadMapStep( view, &left );
	}
	return code;
}

PageCode PageSetView( PageView * view, int width, int height, int rays, double fov ) {
	if ( view == nullptr ) {
		return kPageBadArgument;
	}
	try {
		// The pending setup was made from the options as they stood when the load began, and its
		// last step writes those back; a change made in between would be lost.
		if ( view->pending != nullptr ) {
			return Fail( view, kPageBadArgument, "a map is being loaded" );
		}
		tools::ViewOptions options = view->hasMap ? AtCurrentPose( view ) : view->options;
		options.width = width;
		options.height = height;
		options.rays = rays;
		options.fov = fov;
		std::string why;
		if ( !tools::CheckViewRanges( options, why ) ) {
			return Fail( view, kPageBadArgument, why );
		}
		if ( !view->hasMap ) {
			view->options = options;  // checked when a map is loaded
			Succeed( view );
			return kPageOk;
		}
		const PageCode code = Rebuild( view, view->map, view->model, options, why );
		// A refused argument leaves the old view standing, but after a module failure the map has
		// to be loaded again.
		if ( code == kPageModule ) {
			view->hasMap = false;
		}
		if ( code != kPageOk ) {
			return Fail( view, code, why );
		}
		Succeed( view );
		return kPageOk;
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kPageNoMemory, "out of memory" );
	}
}

// Reads the error record without changing it. The text points into the view and can change with
// the next call that fails or succeeds, so copy it to keep it.
PageCode PageError( const PageView * view, int * line, int * column, const char ** text ) {
	if ( view == nullptr || line == nullptr || column == nullptr || text == nullptr ) {
		return kPageBadArgument;
	}
	*line = view->errorLine;
	*column = view->errorColumn;
	*text = view->errorText.c_str();
	return kPageOk;
}

// Changes only the view's setup; the module hears of the pose in the next PageQuery. Walls are not
// checked, so a camera may be placed in or against one, which is why PathClear has a rule for
// starting too near.
PageCode PageSetPose( PageView * view, double x, double y, double heading ) {
	if ( view == nullptr ) {
		return kPageBadArgument;
	}
	if ( !view->hasMap ) {
		return Fail( view, kPageBadArgument, "no map" );
	}
	const tools::MazeModel & m = view->model;
	// The conditions are written as what must hold and then negated, so that a NaN, for which each
	// comparison is false, is refused. A grid 10 cells wide takes x from 1 to just below 11.
	if ( !( x >= 1.0 && x < m.dimx + 1.0 && y >= 1.0 && y < m.dimy + 1.0 ) || !( std::fabs( heading ) < tools::kMaxHeading ) ) {
		return Fail( view, kPageBadArgument, "the camera must stand within the grid, with a heading below 1e9 degrees in size" );
	}
	view->heading = Wrapped( heading );
	tools::PlaceCamera( view->setup, x, y, view->heading );
	Succeed( view );
	return kPageOk;
}

PageCode PageGetPose( const PageView * view, double * x, double * y, double * heading ) {
	if ( view == nullptr || x == nullptr || y == nullptr || heading == nullptr || !view->hasMap ) {
		return kPageBadArgument;
	}
	*x = view->setup.gridX();
	*y = view->setup.gridY();
	*heading = view->heading;
	return kPageOk;
}

PageCode PageWalk( PageView * view, double forward, double turn ) {
	return PageStep( view, forward, 0.0, turn );
}

// Turns first, then moves along the new heading. A blocked step still turns the camera, goes as
// far as it can and returns kPageBlocked, which is a result and not an error: no error text is
// set.
PageCode PageStep( PageView * view, double forward, double right, double turn ) {
	if ( view == nullptr ) {
		return kPageBadArgument;
	}
	if ( !view->hasMap ) {
		return Fail( view, kPageBadArgument, "walk: no map" );
	}
	// The limit applies to the step's whole length, so one cell forward and one to the right
	// together, about 1.41, is refused.
	const double length = std::hypot( forward, right );
	if ( !( length <= kMaxStep ) || !( std::fabs( turn ) <= kMaxTurn ) ) {
		return Fail( view, kPageBadArgument, "walk: a step is at most one cell and a turn at most 360 degrees, either way" );
	}
	const double heading = Wrapped( view->heading + turn );
	const double radians = heading * tools::kPi / 180.0;
	const double x0 = view->setup.gridX();
	const double y0 = view->setup.gridY();
	// Heading 0 is north, along y, and headings grow clockwise: at 90 degrees a step forward goes
	// along x. A step to the right there lowers y.
	double dx = forward * std::sin( radians );
	double dy = forward * std::cos( radians );
	if ( right != 0.0 ) {
		dx += right * std::cos( radians );
		dy -= right * std::sin( radians );
	}
	if ( PathClear( view->map, x0, y0, x0 + dx, y0 + dy ) ) {
		return PageSetPose( view, x0 + dx, y0 + dy, heading );
	}
	// as far along the step as the path stays clear, or along the wall (one part of the step
	// alone) when that goes farther
	double clear = 0.0;
	// Bisection: clear holds a fraction that was tested clear, or 0, and blocked one that failed.
	// Forty halvings leave a gap of about 1e-12 of the step, and using clear keeps the camera on
	// the permitted side.
	double blocked = 1.0;
	for ( int i = 0; i < 40; i++ ) {
		const double t = 0.5 * ( clear + blocked );
		( PathClear( view->map, x0, y0, x0 + t * dx, y0 + t * dy ) ? clear : blocked ) = t;
	}
	double sx = clear * dx;
	double sy = clear * dy;
	double best = clear * length;
	// The step's x part and y part, each tried alone and whole. Say dx and dy are both 0.707 and a
	// wall allows 0.2 more along y: clear comes to about 0.283 and so does best, for a step of
	// length 1. The x part covers 0.707, so if its path is clear the camera slides along the wall.
	const double parts[2][2] = { { dx, 0.0 }, { 0.0, dy } };
	for ( const auto & part : parts ) {
		// One of the two numbers is 0, so the sum is the length of the part.
		const double partLength = std::fabs( part[0] ) + std::fabs( part[1] );
		if ( partLength > best && PathClear( view->map, x0, y0, x0 + part[0], y0 + part[1] ) ) {
			sx = part[0];
			sy = part[1];
			best = partLength;
		}
	}
	const PageCode code = PageSetPose( view, x0 + sx, y0 + sy, heading );
	return code == kPageOk ? kPageBlocked : code;
}

PageCode PageSetClip( PageView * view, int clip ) {
	if ( view == nullptr || ( clip != 0 && clip != 1 ) ) {
		return kPageBadArgument;
	}
	// Takes effect at the next PageQuery, which makes the shapes; those already handed out do not
	// change.
	view->clip = clip == 1;
	Succeed( view );
	return kPageOk;
}

// Sends the camera to the module, reads back the quads and rebuilds from them the lists that the
// other functions hand out. Call it after a change of pose, view or clip; until then those
// functions give the earlier results.
PageCode PageQuery( PageView * view, int * count ) {
	if ( view == nullptr || count == nullptr ) {
		return kPageBadArgument;
	}
	if ( !view->hasMap ) {
		return Fail( view, kPageBadArgument, "no map" );
	}
	try {
		std::string why;
		if ( !view->session.MoveCamera( view->setup, why ) || !view->session.QueryQuads( view->quads, why ) ) {
			return Fail( view, kPageModule, why );
		}
		const std::vector<tools::QuadRecord> & quads = view->quads;
		view->records.assign( quads.size() * kPageRecordSize, 0.0 );
		// An entry whose record id is not one of the model's quads keeps -1 throughout. Entry i
		// belongs to record i.
		view->inset.assign( quads.size() * kPageInsetSize, -1.0 );
		uint64_t h = kFnvBasis;
		// The hash takes each record's id, four corners, depth and member reference in this order.
		// Changing the order or the set of fields changes each hash, so stored ones would no
		// longer match.
		for ( size_t i = 0; i < quads.size(); i++ ) {
			const tools::QuadRecord & q = quads[i];
			double * r = &view->records[i * kPageRecordSize];
			r[kPageRecordId] = q.id;
			h = FnvInt( h, q.id );
			for ( int c = 0; c < 4; c++ ) {
				for ( int k = 0; k < 2; k++ ) {
					r[kPageRecordCorners + 2 * c + k] = q.corner[c][k];
					h = FnvDouble( h, q.corner[c][k] );
				}
			}
			r[kPageRecordDepth] = q.depth;
			r[kPageRecordMembRef] = q.membRef;
			h = FnvDouble( h, q.depth );
			h = FnvInt( h, q.membRef );
			// Ids count from 1 in the model's list: id 1 is quads[0]. The range is checked first
			// because the id comes from the module.
			if ( q.id >= 1 && q.id <= static_cast<int>( view->model.quads.size() ) ) {
				const tools::MazeQuad & mq = view->model.quads[q.id - 1];
				double * e = &view->inset[i * kPageInsetSize];
				e[kPageInsetKind] = static_cast<int>( mq.kind );
				e[kPageInsetGridX] = mq.gridX;
				e[kPageInsetGridY] = mq.gridY;
			}
		}
		Hex( h, view->hash );
		// A null model turns the cutting off. PaintList must run before TexelList, which reads the
		// shapes it has just made.
		web::PaintList( quads, view->setup, view->clip ? &view->model : nullptr, view->shapes, view->leftOut );
		web::TexelList( quads, view->setup, view->model, view->shapes, view->texels );
		web::RayEnds( view->model, view->setup, view->rays );
		*count = static_cast<int>( quads.size() );
		Succeed( view );
		return kPageOk;
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kPageNoMemory, "out of memory" );
	}
}

// The pointer leads into the view's own vector and is good until the next PageQuery or finished
// load. Before the first query the count is 0 and the pointer may be null.
PageCode PageRecords( const PageView * view, const double ** records, int * count ) {
	if ( view == nullptr || records == nullptr || count == nullptr ) {
		return kPageBadArgument;
	}
	*records = view->records.data();
	*count = static_cast<int>( view->records.size() / kPageRecordSize );
	return kPageOk;
}

PageCode PageRecordsHash( const PageView * view, const char ** hex ) {
	if ( view == nullptr || hex == nullptr ) {
		return kPageBadArgument;
	}
	*hex = view->hash;
	return kPageOk;
}

PageCode PagePaintList( const PageView * view, const double ** shapes, int * count, int * leftOut ) {
	if ( view == nullptr || shapes == nullptr || count == nullptr || leftOut == nullptr ) {
		return kPageBadArgument;
	}
	*shapes = view->shapes.data();
	*count = static_cast<int>( view->shapes.size() / kPageShapeSize );
	*leftOut = view->leftOut;
	return kPageOk;
}

PageCode PageTexels( const PageView * view, const double ** texels, int * count ) {
	if ( view == nullptr || texels == nullptr || count == nullptr ) {
		return kPageBadArgument;
	}
	*texels = view->texels.data();
	*count = static_cast<int>( view->texels.size() / kPageTexelSize );
	return kPageOk;
}

PageCode PageInset( const PageView * view, const double ** entries, int * count ) {
	if ( view == nullptr || entries == nullptr || count == nullptr ) {
		return kPageBadArgument;
	}
	*entries = view->inset.data();
	*count = static_cast<int>( view->inset.size() / kPageInsetSize );
	return kPageOk;
}

PageCode PageRayEnds( const PageView * view, const double ** ends, int * count ) {
	if ( view == nullptr || ends == nullptr || count == nullptr ) {
		return kPageBadArgument;
	}
	*ends = view->rays.data();
	*count = static_cast<int>( view->rays.size() / 2 );
	return kPageOk;
}

// Hands out the map's own cells, not a copy, so the pointer ends when another map's load finishes.
PageCode PageMapCells( const PageView * view, const unsigned char ** cells, int * width, int * height ) {
	if ( view == nullptr || cells == nullptr || width == nullptr || height == nullptr || !view->hasMap ) {
		return kPageBadArgument;
	}
	static_assert( sizeof( tools::MazeCell ) == 1, "map cells are handed out as bytes" );
	*cells = reinterpret_cast<const unsigned char *>( view->map.cells.data() );
	*width = view->map.width;
	*height = view->map.height;
	return kPageOk;
}

PageCode PageColourTable( const PageColour ** table, int * count ) {
	if ( table == nullptr || count == nullptr ) {
		return kPageBadArgument;
	}
	*table = web::ColourTable( *count );
	return kPageOk;
}

PageCode PageBackground( double * r, double * g, double * b ) {
	if ( r == nullptr || g == nullptr || b == nullptr ) {
		return kPageBadArgument;
	}
	const tools::Rgb c = tools::Palette::background();
	*r = c.r;
	*g = c.g;
	*b = c.b;
	return kPageOk;
}

PageCode PageMemberImage( int membRef, const unsigned char ** rgba, int * width, int * height ) {
	if ( rgba == nullptr || width == nullptr || height == nullptr ) {
		return kPageBadArgument;
	}
	// Filled through locals so that the caller's outputs are written only when there is a picture.
	// The pixels belong to the built-in images and not to a view, so they outlast PageDestroy.
	const unsigned char * pixels = nullptr;
	int w = 0;
	int h = 0;
	if ( !web::MemberImage( membRef, pixels, w, h ) ) {
		return kPageBadArgument;
	}
	*rgba = pixels;
	*width = w;
	*height = h;
	return kPageOk;
}

PageCode PageHashText( const char * text, const char ** hex ) {
	static char buffer[17];
	if ( text == nullptr || hex == nullptr ) {
		return kPageBadArgument;
	}
	// The terminator is not hashed. An empty text therefore gives the starting value itself,
	// cbf29ce484222325. The static buffer is overwritten by the next call, so compare or copy the
	// digits first.
	Hex( Fnv( kFnvBasis, text, std::strlen( text ) ), buffer );
	*hex = buffer;
	return kPageOk;
}

PageCode PageSampleText( const char ** text ) {
	if ( text == nullptr ) {
		return kPageBadArgument;
	}
	*text = tools::SampleMazeText();
	return kPageOk;
}

PageCode PageGenerateMaze( int side, unsigned seed, const char ** text ) {
	// Shared by the whole program: the text lasts until the next call that makes a maze, whichever
	// view it is meant for.
	static std::string buffer;
	if ( text == nullptr || side < 5 || side > tools::kMaxMazeSide ) {
		return kPageBadArgument;
	}
	try {
		buffer = web::GenerateMaze( side, seed );
	} catch ( const std::bad_alloc & ) {
		return kPageNoMemory;
	}
	*text = buffer.c_str();
	return kPageOk;
}

// Plans the walk without moving the camera; the page plays it by passing each pose to PageSetPose.
// The headings are not wrapped and can go beyond 360, which PageSetPose accepts. Frames per move
// and per turn stay at the WalkOptions defaults.
PageCode PagePlanWalk( PageView * view, int maxMoves, const double ** poses, int * count ) {
	if ( view == nullptr || poses == nullptr || count == nullptr || maxMoves < 0 || !view->hasMap ) {
		return kPageBadArgument;
	}
	try {
		tools::WalkOptions options;
		options.maxMoves = maxMoves;
		std::string why;
		if ( !tools::CheckWalkOptions( options, why ) ) {
			return Fail( view, kPageBadArgument, why );
		}
		tools::WalkPlanner planner( view->map, options );
		view->poses.clear();
		tools::CameraPose pose;
		while ( planner.Next( pose ) ) {
			// Three numbers a pose: x, y and heading. Growing can move the vector's storage, so
			// the pointer is taken only after the loop.
			view->poses.insert( view->poses.end(), { pose.x, pose.y, pose.heading } );
		}
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kPageNoMemory, "out of memory" );
	}
	*poses = view->poses.data();
	*count = static_cast<int>( view->poses.size() / 3 );
	return kPageOk;
}

PageCode PageExport( PageView * view, int format, const char * name, const char ** text ) {
	if ( view == nullptr || text == nullptr || format < kPageExportLingo || format > kPageExportJson ) {
		return kPageBadArgument;
	}
	if ( !view->hasMap ) {
		return Fail( view, kPageBadArgument, "no map" );
	}
	try {
		const std::string source = name != nullptr && *name != '\0' ? std::string( name ) : std::string( "sample" );
		const tools::MemberRefs members = tools::MazeOptions().members;
		if ( format == kPageExportSession ) {
			// Only this format depends on where the camera stands, so only this one rounds the
			// pose; the other two leave it alone.
			SnapPose( view );
			view->handedOut = tools::MazeAsSession( view->model, view->setup, source );
		} else {
			// the lists keep the map's own start, as the compiler gives them without --pos
			tools::ViewOptions options = view->options;
			options.hasPosition = false;
			options.hasHeading = false;
			// A setup of its own, so that working out the map's start does not move the view's
			// camera.
			tools::ViewSetup start;
			std::string why;
			if ( !tools::MakeViewSetup( view->map, view->model, options, start, why ) ) {
				return Fail( view, kPageBadArgument, why );
			}
			// Lingo and session are told apart by name, and the range check at the top leaves JSON
			// as the only other format.
			view->handedOut = format == kPageExportLingo ? tools::MazeAsLingo( view->model, start, members ) : tools::MazeAsJson( view->model, start, members );
		}
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kPageNoMemory, "out of memory" );
	}
	*text = view->handedOut.c_str();
	Succeed( view );
	return kPageOk;
}

PageCode PageCamera( PageView * view, int which, const char * name, const char ** text ) {
	if ( view == nullptr || text == nullptr || which < kPageCameraCall || which > kPageCameraWindows ) {
		return kPageBadArgument;
	}
	if ( !view->hasMap ) {
		return Fail( view, kPageBadArgument, "no map" );
	}
	try {
		// Done for each of the three texts, so that they describe the rounded pose and the camera
		// then stands where they say.
		SnapPose( view );
		const tools::ViewSetup & s = view->setup;
		std::string map;
		if ( name != nullptr && *name != '\0' ) {
			map.append( " " ).append( CommandWord( name ) );
		}
		std::string & t = view->handedOut;
		t.clear();
		switch ( which ) {
			case kPageCameraCall:
				// The six numbers are written as singles, the precision the module keeps, so the
				// call gives it the same values as this view does.
				t.append( "newViewAndPos(gView, " ).append( SingleText( s.phi ) ).append( ", " ).append( SingleText( s.theta ) ).append( ", " );
				t.append( SingleText( s.psi ) ).append( ", " ).append( SingleText( s.a ) ).append( ", " ).append( SingleText( s.b ) ).append( ", " );
				t.append( SingleText( s.h ) ).append( ")" );
				break;
			case kPageCameraRender:
				t.append( "tarnwick render" ).append( map ).append( ViewOptionsText( view ) );
				break;
			default:
				// The first command writes view.ls and the second runs it; with && the second
				// starts only if the first succeeded.
				t.append( "tarnwick.exe maze" ).append( map ).append( " --session" ).append( ViewOptionsText( view ) );
				t.append( " -o view.ls && tarnwick.exe run --exact view.ls" );
				break;
		}
	} catch ( const std::bad_alloc & ) {
		return Fail( view, kPageNoMemory, "out of memory" );
	}
	*text = view->handedOut.c_str();
	Succeed( view );
	return kPageOk;
}
}

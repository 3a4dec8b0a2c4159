/*
===============================================================================

	Fuzzing of the page's interface (web/PageInterface.h), as the page and
	a native driver call it: the input bytes become calls on one view, with
	maps (the sample, a generated maze, the input's own text, loaded at
	once or in steps), views, poses and walks whose numbers are either
	plain or any double's bits, queries and everything read from them.

	  the input	calls: a byte for the function, then its arguments

	Checked on every call: the code is one the header names, and
	kPageBadArgument for a number outside the commands' ranges; after a
	walk the camera is no nearer a solid cell than the wall margin (or than
	it already stood, when a pose put it nearer), and it has not passed
	between two solid cells that meet at a corner; a query's records are
	finite, their count agrees everywhere it is given, the paint list's
	shapes point at records and have 3 to 8 corners and colours in 0 .. 1.
	PageDestroy must find nothing alive. Anything else aborts.

===============================================================================
*/
#include "web/PageInterface.h"

#include "FuzzBytes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double kMargin = static_cast<int>( kPageWallMargin ) / 100.0;

void Fail( const char * what ) {
	std::fprintf( stderr, "fuzz_page: %s\n", what );
	std::abort();
}

class Bytes : public FuzzBytes {
public:
	using FuzzBytes::FuzzBytes;
	// any double's bits (1 in 4), else lo + (hi - lo) * a fraction
	double number( double lo, double hi ) {
		const uint8_t kind = u8();
		if ( kind < 64 ) {
			const uint64_t bits = static_cast<uint64_t>( u32() ) | ( static_cast<uint64_t>( u32() ) << 32 );
			return FromBits<double>( bits );
		}
		return lo + ( hi - lo ) * ( u8() / 255.0 );
	}
	std::string text( size_t most ) {
		const size_t n = ( static_cast<size_t>( u8() ) * 8 ) % ( most + 1 );
		std::string out;
		for ( size_t i = 0; i < n && p < end; i++ ) {
			out.push_back( static_cast<char>( *p++ ) );
		}
		return out;
	}
};

bool KnownCode( PageCode code ) {
	return code >= kPageOk && code <= kPageLeak;
}

struct Map {
	const unsigned char * cells = nullptr;
	int width = 0;
	int height = 0;
	// grid cells: x 1 .. width, y 1 .. height (1 southmost); outside the map is solid
	bool solid( int gx, int gy ) const {
		return gx < 1 || gy < 1 || gx > width || gy > height || cells[( height - gy ) * width + ( gx - 1 )] == 0;
	}
};

double DistanceToCell( double x, double y, int gx, int gy ) {
	const double dx = std::fmax( std::fmax( gx - x, 0.0 ), x - ( gx + 1.0 ) );
	const double dy = std::fmax( std::fmax( gy - y, 0.0 ), y - ( gy + 1.0 ) );
	return std::sqrt( dx * dx + dy * dy );
}

// a walk from (x0, y0) to (x1, y1): no nearer a solid cell than the margin, or than it stood;
// never from one open cell to the other across a corner where two solid cells meet
void CheckWalk( const Map & map, double x0, double y0, double x1, double y1 ) {
	for ( int gy = static_cast<int>( std::floor( std::fmin( y0, y1 ) ) ) - 2; gy <= static_cast<int>( std::floor( std::fmax( y0, y1 ) ) ) + 2; gy++ ) {
		for ( int gx = static_cast<int>( std::floor( std::fmin( x0, x1 ) ) ) - 2; gx <= static_cast<int>( std::floor( std::fmax( x0, x1 ) ) ) + 2; gx++ ) {
			if ( map.solid( gx, gy ) ) {
				const double before = DistanceToCell( x0, y0, gx, gy );
				if ( DistanceToCell( x1, y1, gx, gy ) < std::fmin( before, kMargin ) - 1e-9 ) {
					Fail( "a walk came nearer a solid cell than the wall margin" );
				}
			}
			// the corner (gx, gy): solid cells south-west and north-east, or north-west and south-east
			const bool sw = map.solid( gx - 1, gy - 1 ), ne = map.solid( gx, gy ), nw = map.solid( gx - 1, gy ), se = map.solid( gx, gy - 1 );
			const double ax = x0 - gx, ay = y0 - gy, bx = x1 - gx, by = y1 - gy;
			if ( sw && ne && !nw && !se && ( ( ax < 0 && ay > 0 && bx > 0 && by < 0 ) || ( ax > 0 && ay < 0 && bx < 0 && by > 0 ) ) ) {
				Fail( "a walk passed between two solid cells that meet at a corner" );
			}
			if ( nw && se && !sw && !ne && ( ( ax < 0 && ay < 0 && bx > 0 && by > 0 ) || ( ax > 0 && ay > 0 && bx < 0 && by < 0 ) ) ) {
				Fail( "a walk passed between two solid cells that meet at a corner" );
			}
		}
	}
}

void CheckQuery( PageView * view, int count ) {
	const double * records = nullptr;
	int n = -1;
	if ( PageRecords( view, &records, &n ) != kPageOk || n != count ) {
		Fail( "PageRecords does not give the query's count" );
	}
	for ( int i = 0; i < n * kPageRecordSize; i++ ) {
		if ( !std::isfinite( records[i] ) ) {
			Fail( "a record holds a number that is not finite" );
		}
	}
	const double * shapes = nullptr;
	int shapeCount = -1;
	int leftOut = -1;
	if ( PagePaintList( view, &shapes, &shapeCount, &leftOut ) != kPageOk || shapeCount < 0 || leftOut < 0 || shapeCount + leftOut < n ) {
		Fail( "the paint list does not account for every record" );
	}
	for ( int s = 0; s < shapeCount; s++ ) {
		const double * shape = &shapes[s * kPageShapeSize];
		const double corners = shape[kPageShapeCount];
		if ( !( shape[kPageShapeRecord] >= 0 && shape[kPageShapeRecord] < n ) || !( corners >= 3 && corners <= static_cast<int>( kPageShapeMaxCorners ) ) ) {
			Fail( "a shape names no record or has a wrong number of corners" );
		}
		for ( int k = 0; k < 6; k++ ) {
			if ( !( shape[kPageShapeFill + k] >= 0.0 && shape[kPageShapeFill + k] <= 1.0 ) ) {
				Fail( "a shape's colour is outside 0 .. 1" );
			}
		}
		for ( int k = 0; k < 2 * static_cast<int>( corners ); k++ ) {
			if ( !std::isfinite( shape[kPageShapeCorners + k] ) ) {
				Fail( "a shape's corner is not finite" );
			}
		}
	}
	const double * entries = nullptr;
	int entryCount = -1;
	const char * hex = nullptr;
	const double * ends = nullptr;
	int endCount = -1;
	if ( PageInset( view, &entries, &entryCount ) != kPageOk || entryCount != n || PageRecordsHash( view, &hex ) != kPageOk ||
		std::strlen( hex ) != 16 || PageRayEnds( view, &ends, &endCount ) != kPageOk || endCount < 0 ) {
		Fail( "the inset, the hash or the ray ends do not follow the query" );
	}
}

}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t * data, size_t size ) {
	Bytes in( data, size );
	PageView * view = nullptr;
	if ( PageCreate( nullptr, &view ) != kPageOk || view == nullptr ) {
		Fail( "PageCreate failed" );
	}
	bool loading = false;
	for ( int calls = 0; in.more() && calls < 48; calls++ ) {
		const uint8_t op = in.u8();
		PageCode code = kPageOk;
		switch ( op % 9 ) {
			case 0: {  // a map, at once or in steps
				std::string text;
				const char * sample = nullptr;
				const char * generated = nullptr;
				switch ( in.u8() % 4 ) {
					case 0:
						PageSampleText( &sample );
						text = sample;
						break;
					case 1:
						if ( PageGenerateMaze( 5 + in.u8() % 36, in.u32(), &generated ) != kPageOk ) {
							Fail( "a maze of a side in range was not generated" );
						}
						text = generated;
						break;
					case 2:
						PageSampleText( &sample );
						text = sample;
						text[in.u32() % text.size()] = ".#>X:^v<\n "[in.u8() % 10];
						break;
					default:
						text = in.text( 2048 );
						break;
				}
				if ( ( op & 0x80 ) != 0 ) {
					int steps = 0;
					code = PageLoadMapBegin( view, text.c_str(), "fuzz", &steps );
					loading = code == kPageOk && steps > 0;
				} else {
					code = PageLoadMap( view, text.c_str(), ( op & 0x40 ) != 0 ? nullptr : "fuzz" );
					loading = false;
				}
				break;
			}
			case 1: {
				if ( loading ) {
					int left = -1;
					code = PageLoadMapStep( view, &left );
					loading = code == kPageOk && left > 0;
					break;
				}
				const int width = ( op & 0x80 ) != 0 ? static_cast<int>( in.u32() ) : 2 + in.u8() % 120;
				const int height = ( op & 0x40 ) != 0 ? static_cast<int>( in.u32() ) : 2 + in.u8() % 90;
				// rays past the range are refused; in range, few enough to keep a sweep short
				const int rawRays = static_cast<int>( in.u32() );
				const int rays = ( op & 0x20 ) != 0 && ( rawRays < 1 || rawRays > 100000 ) ? rawRays : 1 + in.u8() % 200;
				const double fov = in.number( 0.0, 180.0 );
				code = PageSetView( view, width, height, rays, fov );
				const bool inRange = width >= 2 && width <= 8192 && height >= 2 && height <= 8192 && rays >= 1 && rays <= 100000 && fov >= 0.001 && fov < 180.0;
				if ( !inRange && code != kPageBadArgument ) {
					Fail( "PageSetView took a number outside the commands' ranges" );
				}
				break;
			}
			case 2:
				code = PageSetClip( view, ( op & 0x80 ) != 0 ? static_cast<int>( in.u32() ) : in.u8() & 1 );
				break;
			case 3: {
				const Map map = [&] {
					Map m;
					PageMapCells( view, &m.cells, &m.width, &m.height );
					return m;
				}();
				const double x = in.number( 0.5, map.width + 1.5 );
				const double y = in.number( 0.5, map.height + 1.5 );
				const double heading = in.number( -720.0, 720.0 );
				code = PageSetPose( view, x, y, heading );
				if ( code == kPageOk && !( std::fabs( heading ) < 1e9 ) ) {
					Fail( "PageSetPose took a heading the commands refuse" );
				}
				break;
			}
			case 4:
			case 5: {
				Map map;
				double x0 = 0, y0 = 0, h0 = 0;
				const bool placed = PageMapCells( view, &map.cells, &map.width, &map.height ) == kPageOk && PageGetPose( view, &x0, &y0, &h0 ) == kPageOk;
				const double forward = in.number( -1.0, 1.0 );
				const double turn = in.number( -360.0, 360.0 );
				code = PageWalk( view, forward, turn );
				double x1 = 0, y1 = 0, h1 = 0;
				if ( placed && ( code == kPageOk || code == kPageBlocked ) && PageGetPose( view, &x1, &y1, &h1 ) == kPageOk ) {
					CheckWalk( map, x0, y0, x1, y1 );
				}
				break;
			}
			case 6: {
				int count = -1;
				code = PageQuery( view, &count );
				if ( code == kPageOk ) {
					CheckQuery( view, count );
				}
				break;
			}
			case 7: {
				const double * poses = nullptr;
				int count = -1;
				const int rawMoves = static_cast<int>( in.u32() );
				const int moves = ( op & 0x80 ) != 0 && ( rawMoves < 0 || rawMoves > 100000 ) ? rawMoves : in.u8() % 40;
				code = PagePlanWalk( view, moves, &poses, &count );
				if ( ( moves < 0 || moves > 100000 ) && code != kPageBadArgument ) {
					Fail( "PagePlanWalk took a number of moves outside the range" );
				}
				break;
			}
			default: {
				int line = -1, column = -1;
				const char * text = nullptr;
				code = PageError( view, &line, &column, &text );
				if ( code != kPageOk || text == nullptr || line < 0 || column < 0 ) {
					Fail( "PageError gave nothing" );
				}
				break;
			}
		}
		if ( !KnownCode( code ) ) {
			Fail( "a call returned a code the header does not name" );
		}
	}
	if ( PageDestroy( view ) != kPageOk ) {
		Fail( "PageDestroy found something alive" );
	}
	return 0;
}

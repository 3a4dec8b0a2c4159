/*
===============================================================================

	Fuzzing of the view object's plain C interface (core/TarnwickView.h):
	the input bytes become calls on one view, every number taken from raw
	bits (floats of any kind, integers of any size and sign), counts and
	pointers that may be wrong.

	  byte 0	allocation to refuse, 1 to 255 (0: none), counted from
			TnwViewCreate; requests above kAllocCap are refused as well
	  byte 1	the caller's SSE control word for every call (rounding,
			masks, flush-to-zero, denormals-are-zero; flags set)
	  bytes 2-5	stage width and height, two 16-bit signed numbers
	  the rest	calls: a byte for the function, then its arguments

	Checked on every call: the code is one the header names (and the one it
	promises for a null view, a null pointer, a negative count, a short
	store); the caller's floating-point environment comes back exactly,
	flags included; every record of a query keeps the header's word: IDs
	within the database, each at most once per sweep and in order for a
	range, the member reference the database holds, the behind bits only for
	existing corners, and (0, 0) at every corner behind the camera. At the
	end TnwViewFree gives back every block. Anything else aborts.

	The harness bounds the work of a sweep (rays, and rays times the
	longest walk, over a grid that has a table) as the other fuzzers do;
	larger sweeps are slow, not wrong.

===============================================================================
*/
#include "core/TarnwickView.h"

#include "FuzzBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#if defined( __x86_64__ ) || defined( __i386__ )
#include <immintrin.h>
#define FUZZ_MXCSR 1
#endif

namespace {

constexpr TnwUint32 kAllocCap = 16u * 1024u * 1024u;
constexpr int64_t kWalkBudget = 200000;
constexpr int32_t kMaxRays = 2000;
constexpr int kMaxItems = 64;  // vertices, quads or cells of one call

void Fail( const char * what ) {
	std::fprintf( stderr, "fuzz_view: %s\n", what );
	std::abort();
}

// the view's allocator: counts live blocks, refuses one request and large ones
struct Allocator {
	int refuse = 0;	 // 1-based request to refuse, 0 none
	int requests = 0;
	int64_t live = 0;
};

void * TNW_CALL Allocate( void * context, TnwUint32 bytes ) {
	Allocator * a = static_cast<Allocator *>( context );
	if ( ++a->requests == a->refuse || bytes > kAllocCap ) {
		return nullptr;
	}
	void * block = std::malloc( bytes == 0 ? 1 : bytes );
	a->live += block != nullptr;
	return block;
}

void TNW_CALL FreeBlock( void * context, void * block ) {
	Allocator * a = static_cast<Allocator *>( context );
	if ( block == nullptr ) {
		Fail( "freeBlock got a null block" );
	}
	a->live--;
	std::free( block );
}

class Bytes : public FuzzBytes {
public:
	using FuzzBytes::FuzzBytes;
	int32_t i32() { return FromBits<int32_t>( u32() ); }
	// a float of any bits, or one of a few plain values that keep a camera sensible
	float f32() {
		const uint8_t kind = u8();
		if ( kind < 128 ) {
			return FromBits<float>( u32() );
		}
		static const float kPlain[] = { 0.0f, 1.0f, -1.0f, 0.5f, 1.5707964f, 3.1415927f, 10.0f, 100.0f, 15.0f, 25.0f, 1e-3f, 640.0f };
		return kPlain[kind % ( sizeof( kPlain ) / sizeof( kPlain[0] ) )];
	}
	// a small count, sometimes negative or past what was given
	int32_t count( int32_t limit ) {
		const uint8_t c = u8();
		if ( c == 255 ) {
			return -1 - static_cast<int32_t>( u8() );
		}
		return static_cast<int32_t>( c % ( limit + 2 ) );
	}
};

// the caller's environment for each call, and the harness's own in between
class CallerEnv {
public:
	explicit CallerEnv( uint8_t choice ) {
#if defined( FUZZ_MXCSR )
		// masks (bits 7-12), rounding (13-14), FTZ (15), DAZ (6), and some flags (0-5)
		const uint32_t masks = ( choice & 1 ) != 0 ? 0x1F80u : ( static_cast<uint32_t>( choice & 0x0E ) << 6 ) | 0x1000u;
		word = masks | ( static_cast<uint32_t>( ( choice >> 4 ) & 3 ) << 13 ) | ( ( choice & 0x40 ) != 0 ? 0x8040u : 0u ) | ( ( choice & 0x80 ) != 0 ? 0x21u : 0u );
#else
		(void)choice;
#endif
	}
	void Enter() const {
#if defined( FUZZ_MXCSR )
		_mm_setcsr( word );
#endif
	}
	void Leave() const {
#if defined( FUZZ_MXCSR )
		const uint32_t now = _mm_getcsr();
		_mm_setcsr( 0x1F80u );
		if ( now != word ) {
			std::fprintf( stderr, "fuzz_view: the caller's control word 0x%04x came back as 0x%04x\n", word, now );
			std::abort();
		}
#endif
	}

private:
	uint32_t word = 0;
};

bool KnownCode( TnwInt32 code ) {
	return code == kTnwOk || code == kTnwErrOutOfMem || code == kTnwErrBadArgument || code == kTnwErrMissingArg;
}

// what the harness knows the view holds, to check the records and bound the sweeps
struct Model {
	std::vector<TnwQuadDef> quads;
	int32_t dimx = 0;
	int32_t dimy = 0;
	int32_t rays = 0;  // no sweep walks before the parameters are set
	bool table = false;
	int32_t tableDimx = 0;	// the dims the table was made with
	int32_t tableDimy = 0;
};

void CheckRecords( const Model & m, const TnwQuad * records, TnwInt32 count, bool byID, int32_t start, bool complete ) {
	if ( count < 0 || ( count > 0 && records == nullptr ) ) {
		Fail( "a query gave a negative count or no records" );
	}
	std::set<int32_t> seen;
	for ( TnwInt32 r = 0; r < count; r++ ) {
		const TnwQuad & q = records[r];
		if ( q.id < 1 || q.id > static_cast<int32_t>( m.quads.size() ) ) {
			Fail( "a record's ID is outside the quad database" );
		}
		if ( !seen.insert( q.id ).second ) {
			Fail( "a quad was returned twice in one query" );
		}
		// a range: max(s, 1) onwards, s first pulled down to the database's size
		const int32_t first = std::max( std::min( start, static_cast<int32_t>( m.quads.size() ) ), 1 );
		// records that found no room are missing (kTnwErrOutOfMem): the rest keep their order
		const bool inOrder = complete ? q.id == first + r : q.id >= first && ( r == 0 || q.id > records[r - 1].id );
		if ( byID && !inOrder ) {
			Fail( "a range query's IDs are not consecutive from its start" );
		}
		if ( q.membRef != m.quads[static_cast<size_t>( q.id - 1 )].membRef ) {
			Fail( "a record's member reference is not the database's" );
		}
		if ( ( q.behind & ~0xFu ) != 0 ) {
			Fail( "a record has behind bits past its four corners" );
		}
		for ( int c = 0; c < 4; c++ ) {
			if ( ( q.behind & ( 1u << c ) ) != 0 && ( q.corners[c][0] != 0.0 || q.corners[c][1] != 0.0 || std::signbit( q.corners[c][0] ) || std::signbit( q.corners[c][1] ) ) ) {
				Fail( "a corner behind the camera is not (0.0, 0.0)" );
			}
		}
	}
}

bool Affordable( const Model & m ) {
	if ( !m.table || m.rays <= 0 ) {
		return true;
	}
	const int64_t walk = static_cast<int64_t>( m.tableDimx ) + m.tableDimy + 2;
	return m.rays <= kMaxRays && ( walk <= 0 || m.rays <= kWalkBudget / walk );
}

}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t * data, size_t size ) {
	Bytes in( data, size );
	Allocator alloc;
	alloc.refuse = in.u8();
	const CallerEnv env( in.u8() );
	const int32_t width = static_cast<int16_t>( in.u8() | ( in.u8() << 8 ) );
	const int32_t height = static_cast<int16_t>( in.u8() | ( in.u8() << 8 ) );
	const TnwAllocator allocator = { Allocate, FreeBlock, &alloc };

	TnwView * view = nullptr;
	env.Enter();
	TnwInt32 code = TnwViewCreate( &allocator, width, height, &view );
	env.Leave();
	if ( !KnownCode( code ) || ( code == kTnwOk ) != ( view != nullptr ) ) {
		Fail( "TnwViewCreate's code and view disagree" );
	}
	if ( view == nullptr ) {
		if ( alloc.live != 0 ) {
			Fail( "a failed TnwViewCreate kept a block" );
		}
		return 0;
	}
	Model m;
	std::vector<float> numbers;
	std::vector<TnwVertex> vertices;
	std::vector<TnwCell> cells;
	for ( int calls = 0; in.more() && calls < 64; calls++ ) {
		const uint8_t op = in.u8();
		TnwView * target = ( op & 0x80 ) != 0 && ( op & 0x40 ) != 0 ? nullptr : view;  // now and then no view
		const TnwQuad * records = nullptr;
		TnwInt32 count = 0;
		switch ( op % 10 ) {
			case 0:
			case 1:
			case 2: {
				static const int kDeclared[3] = { 9, 6, 3 };
				const int declared = kDeclared[op % 10];
				const int32_t n = in.count( declared );
				numbers.assign( static_cast<size_t>( n > 0 ? n : 0 ), 0.0f );
				for ( float & f : numbers ) {
					f = in.f32();
				}
				const float * values = numbers.empty() && ( op & 0x20 ) != 0 ? nullptr : numbers.data();
				env.Enter();
				code = op % 10 == 0 ? TnwViewNew( target, values, n ) : op % 10 == 1 ? TnwViewNewViewAndPos( target, values, n )
																					 : TnwViewSetPortParameters( target, values, n );
				env.Leave();
				if ( target != nullptr && n >= 0 && ( values != nullptr || n == 0 ) && code != ( n >= declared ? kTnwOk : kTnwErrMissingArg ) ) {
					Fail( "a short store did not say so, or a full one failed" );
				}
				break;
			}
			case 3: {
				const int32_t n = in.count( kMaxItems );
				vertices.assign( static_cast<size_t>( n > 0 ? n : 0 ), TnwVertex{ 0, 0, 0 } );
				for ( TnwVertex & v : vertices ) {
					v = TnwVertex{ in.f32(), in.f32(), in.f32() };
				}
				env.Enter();
				code = TnwViewSetModelVertices( target, vertices.data(), n );
				env.Leave();
				break;
			}
			case 4: {
				const int32_t n = in.count( kMaxItems );
				std::vector<TnwQuadDef> quads( static_cast<size_t>( n > 0 ? n : 0 ) );
				for ( TnwQuadDef & q : quads ) {
					const uint8_t small = in.u8();
					q.vertex1 = ( small & 1 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() % 8 );
					q.vertex2 = ( small & 2 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() % 8 );
					q.vertex3 = ( small & 4 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() % 8 );
					q.vertex4 = ( small & 8 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() % 8 );
					q.membRef = in.i32();
				}
				env.Enter();
				code = TnwViewSetQuadDB( target, quads.data(), n );
				env.Leave();
				if ( target != nullptr && n >= 0 ) {
					m.quads = code == kTnwOk ? quads : std::vector<TnwQuadDef>();
				}
				break;
			}
			case 5: {
				const int32_t n = in.count( 4 );
				const uint8_t big = in.u8();
				TnwGrid grid;
				grid.dimx = ( big & 1 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() % 16 );
				grid.dimy = ( big & 2 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() % 16 );
				grid.verticesScale = in.f32();
				grid.numRaysPerView = ( big & 4 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() );
				env.Enter();
				code = TnwViewSetGridParameters( target, ( big & 8 ) != 0 ? nullptr : &grid, n );
				env.Leave();
				if ( target != nullptr && ( big & 8 ) == 0 ) {
					m.dimx = n >= 1 ? grid.dimx : m.dimx;
					m.dimy = n >= 2 ? grid.dimy : m.dimy;
					m.rays = n >= 4 ? grid.numRaysPerView : m.rays;
				}
				break;
			}
			case 6: {
				const int32_t columns = in.count( 8 );
				const int32_t rows = in.count( 8 );
				cells.assign( columns > 0 && rows > 0 ? static_cast<size_t>( columns * rows ) : 0, TnwCell{ 0, 0, 0, 0, 0, 0 } );
				for ( TnwCell & c : cells ) {
					const uint8_t kinds = in.u8();
					int32_t * fields[6] = { &c.north, &c.south, &c.east, &c.west, &c.floor, &c.roof };
					for ( int k = 0; k < 6; k++ ) {
						*fields[k] = ( kinds & ( 1u << k ) ) != 0 ? static_cast<int32_t>( in.u8() % 12 ) : 0;
					}
					if ( ( kinds & 0x80 ) != 0 ) {
						c.floor = in.i32();
					}
				}
				env.Enter();
				code = TnwViewSetGridLookUpTable( target, cells.empty() ? nullptr : cells.data(), columns, rows );
				env.Leave();
				if ( target != nullptr && columns >= 0 && rows >= 0 ) {
					m.table = code == kTnwOk && m.dimx >= 0 && m.dimy >= 0;
					m.tableDimx = m.dimx;
					m.tableDimy = m.dimy;
				}
				break;
			}
			case 7:
			case 8: {
				if ( op % 10 == 7 && !Affordable( m ) ) {
					continue;
				}
				const int32_t start = ( op & 0x10 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() % 80 ) - 4;
				const int32_t n = ( op & 0x20 ) != 0 ? in.i32() : static_cast<int32_t>( in.u8() % 80 ) - 4;
				env.Enter();
				code = op % 10 == 7 ? TnwViewGetQuadList( target, &records, &count ) : TnwViewGetQuadListByID( target, start, n, &records, &count );
				env.Leave();
				if ( target != nullptr && code != kTnwErrBadArgument ) {
					CheckRecords( m, records, count, op % 10 == 8, start, code == kTnwOk );
				}
				break;
			}
			default: {
				// null outputs are refused, never written
				env.Enter();
				code = ( op & 1 ) != 0 ? TnwViewGetQuadList( target, nullptr, &count ) : TnwViewGetQuadListByID( target, 1, 1, &records, nullptr );
				env.Leave();
				if ( code != kTnwErrBadArgument ) {
					Fail( "a query with a null output was not refused" );
				}
				break;
			}
		}
		if ( !KnownCode( code ) ) {
			Fail( "a call returned a code the header does not name" );
		}
		if ( target == nullptr && code != kTnwErrBadArgument ) {
			Fail( "a call on no view was not refused" );
		}
	}
	env.Enter();
	TnwViewFree( view );
	env.Leave();
	if ( alloc.live != 0 ) {
		Fail( "TnwViewFree left blocks of the view alive" );
	}
	return 0;
}

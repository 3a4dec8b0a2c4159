// The C interface of the view object: the partial-store rule of every
// method that takes numbers, the arguments it refuses without touching the
// view, and every block refused by the caller's allocator in turn.
#include "core/TarnwickView.h"

#include "TarnwickVersion.h"
#include "examples/embed/SampleMaze.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// counts live blocks; refuses the N-th request (1-based) when failAt is
// set: with NULL, or (misalign) with a block 4 bytes off TNW_ALIGNMENT
struct CountingAllocator {
	int live = 0;
	int requests = 0;
	int failAt = 0;
	bool misalign = false;
	TnwAllocator allocator() { return TnwAllocator{ Allocate, Free, this }; }
	static void * TNW_CALL Allocate( void * context, TnwUint32 bytes ) {
		CountingAllocator & self = *static_cast<CountingAllocator *>( context );
		const bool refuse = ++self.requests == self.failAt;
		if ( refuse && !self.misalign ) {
			return nullptr;
		}
		// every block TNW_ALIGNMENT into one of malloc's, the refused one half of that
		unsigned char * base = static_cast<unsigned char *>( std::malloc( bytes + TNW_ALIGNMENT ) );
		if ( base == nullptr ) {
			return nullptr;
		}
		self.live++;
		return base + ( refuse ? TNW_ALIGNMENT / 2 : TNW_ALIGNMENT );
	}
	static void TNW_CALL Free( void * context, void * block ) {
		static_cast<CountingAllocator *>( context )->live--;
		unsigned char * p = static_cast<unsigned char *>( block );
		std::free( p - ( reinterpret_cast<uintptr_t>( p ) % TNW_ALIGNMENT != 0 ? TNW_ALIGNMENT / 2 : TNW_ALIGNMENT ) );
	}
};

// one quad on four vertices 3 units in front of a camera at the origin looking along +z
const TnwVertex kVerts[] = { { -1, -1, 3 }, { 1, -1, 3 }, { 1, 1, 3 }, { -1, 1, 3 } };
const TnwQuadDef kQuad = { 1, 2, 3, 4, 77 };
const float kCamera[9] = { 1.5707964f, 1.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

class View : public ::testing::Test {
protected:
	void SetUp() override {
		const TnwAllocator a = blocks.allocator();
		ASSERT_EQ( TnwViewCreate( &a, 640, 480, &view ), kTnwOk );
		ASSERT_EQ( TnwViewNew( view, kCamera, 9 ), kTnwOk );
		ASSERT_EQ( TnwViewSetModelVertices( view, kVerts, 4 ), kTnwOk );
		ASSERT_EQ( TnwViewSetQuadDB( view, &kQuad, 1 ), kTnwOk );
	}
	void TearDown() override {
		TnwViewFree( view );
		EXPECT_EQ( blocks.live, 0 );
	}
	TnwQuad Quad1() {
		const TnwQuad * records = nullptr;
		TnwInt32 count = 0;
		EXPECT_EQ( TnwViewGetQuadListByID( view, 1, 0, &records, &count ), kTnwOk );
		EXPECT_EQ( count, 1 );
		return count == 1 ? records[0] : TnwQuad{};
	}
	CountingAllocator blocks;
	TnwView * view = nullptr;
};

TEST_F( View, ProjectsAQuadToTheStage ) {
	const TnwQuad q = Quad1();
	EXPECT_EQ( q.id, 1 );
	EXPECT_EQ( q.membRef, 77 );
	EXPECT_EQ( q.behind, 0u );
	// a field of view of 90 degrees: x / w of +-1/3 lands a third of the way to the stage's edge
	EXPECT_NEAR( q.corners[0][0], 320.0 - 320.0 / 3.0 * 1.0 / 320.0, 1e-3 );
	EXPECT_NEAR( q.corners[1][0], 320.0 + 1.0 / 3.0, 1e-3 );
}

// a short count stores what it was given, in order, and recomputes nothing
TEST_F( View, ShortCountsStoreTheValuesGivenAndRecomputeNothing ) {
	const TnwQuad before = Quad1();
	// the camera turned half way round: all three values stored, nothing recomputed
	const float turn[3] = { 3.14159f, 0.0f, 0.0f };
	EXPECT_EQ( TnwViewNewViewAndPos( view, turn, 3 ), kTnwErrMissingArg );
	const TnwQuad moved = Quad1();
	EXPECT_EQ( moved.corners[0][0], before.corners[0][0] );
	EXPECT_EQ( moved.behind, 0u );
	// the port's first value alone moves every corner's x
	const float port[1] = { 330.0f };
	EXPECT_EQ( TnwViewSetPortParameters( view, port, 1 ), kTnwErrMissingArg );
	EXPECT_EQ( Quad1().corners[0][0], before.corners[0][0] + 10.0 );
	EXPECT_EQ( Quad1().corners[0][1], before.corners[0][1] );
	// the rest of the camera given later: the stored heading takes effect, the quad is behind
	const float rest[6] = { 3.14159f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
	EXPECT_EQ( TnwViewNewViewAndPos( view, rest, 6 ), kTnwOk );
	EXPECT_EQ( Quad1().behind, 15u );
}

TEST_F( View, RefusesBadArgumentsWithoutTouchingTheView ) {
	const TnwQuad before = Quad1();
	const TnwQuad * records = nullptr;
	TnwInt32 count = 0;
	const struct {
		const char * what;
		TnwInt32 code;
	} cases[] = {
		{ "New without a view", TnwViewNew( nullptr, kCamera, 9 ) },
		{ "New with a negative count", TnwViewNew( view, kCamera, -1 ) },
		{ "New with no values", TnwViewNew( view, nullptr, 9 ) },
		{ "vertices, negative count", TnwViewSetModelVertices( view, kVerts, -4 ) },
		{ "vertices, null array", TnwViewSetModelVertices( view, nullptr, 4 ) },
		{ "quads, null array", TnwViewSetQuadDB( view, nullptr, 1 ) },
		{ "grid, null parameters", TnwViewSetGridParameters( view, nullptr, 4 ) },
		{ "cells, negative columns", TnwViewSetGridLookUpTable( view, nullptr, -1, 1 ) },
		{ "cells, null array", TnwViewSetGridLookUpTable( view, nullptr, 2, 2 ) },
		{ "query, no count", TnwViewGetQuadList( view, &records, nullptr ) },
		{ "query, no records", TnwViewGetQuadListByID( view, 1, 0, nullptr, &count ) },
		{ "create, no out", TnwViewCreate( nullptr, 640, 480, nullptr ) },
	};
	for ( const auto & c : cases ) {
		EXPECT_EQ( c.code, kTnwErrBadArgument ) << c.what;
	}
	const TnwQuad after = Quad1();
	EXPECT_EQ( after.corners[2][0], before.corners[2][0] );
	EXPECT_EQ( after.depth, before.depth );
	TnwViewFree( nullptr );
}

// every block of a session refused in turn, by NULL and by a misaligned
// block: the call says which, what it already had stays, the view stays
// usable and nothing leaks
TEST( ViewAllocator, EveryRefusedBlockIsReportedAndLeavesNothingBehind ) {
	for ( const bool misalign : { false, true } ) {
		const TnwInt32 refusal = misalign ? kTnwErrMisaligned : kTnwErrOutOfMem;
		const TnwCell cells[4] = { { 0, 0, 1, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 } };
		const TnwGrid grid = { 2, 2, 1.0f, 4 };
		// from cell (1, 1) looking east at the wall the cell names, the quad 3 units ahead
		const float camera[9] = { 1.0f, 1.0f, 10.0f, 1.5707964f, 0.0f, 0.0f, 1.5f, 1.5f, 0.0f };
		const TnwVertex verts[4] = { { 4.5f, -1, 0.5f }, { 4.5f, -1, 2.5f }, { 4.5f, 1, 2.5f }, { 4.5f, 1, 0.5f } };
		for ( int failAt = 1; failAt <= 9; failAt++ ) {
			CountingAllocator blocks;
			blocks.failAt = failAt;
			blocks.misalign = misalign;
			const TnwAllocator a = blocks.allocator();
			TnwView * view = nullptr;
			const TnwInt32 created = TnwViewCreate( &a, 640, 480, &view );
			if ( failAt == 1 ) {
				EXPECT_EQ( created, refusal );
				EXPECT_EQ( view, nullptr );
				EXPECT_EQ( blocks.live, 0 );
				continue;
			}
			ASSERT_EQ( created, kTnwOk );
			std::vector<TnwInt32> codes = {
				TnwViewNew( view, camera, 9 ),
				TnwViewSetModelVertices( view, verts, 4 ),
				TnwViewSetQuadDB( view, &kQuad, 1 ),
				TnwViewSetGridParameters( view, &grid, 4 ),
				TnwViewSetGridLookUpTable( view, cells, 2, 2 ),
			};
			const TnwQuad * records = nullptr;
			TnwInt32 count = -1;
			codes.push_back( TnwViewGetQuadList( view, &records, &count ) );
			int refused = 0;
			for ( TnwInt32 code : codes ) {
				refused += code == refusal;
				EXPECT_TRUE( code == kTnwOk || code == refusal ) << failAt;
			}
			EXPECT_EQ( refused, failAt <= blocks.requests ? 1 : 0 ) << failAt;
			// the wall is seen unless the database, the table or the record's room was refused;
			// without the model's blocks its corners read as behind the camera
			EXPECT_EQ( count, codes.back() == kTnwOk && codes[2] == kTnwOk && codes[4] == kTnwOk ? 1 : 0 ) << failAt;
			if ( count == 1 ) {
				EXPECT_EQ( records[0].behind, codes[1] == kTnwOk ? 0u : 15u ) << failAt;
			}
			TnwViewFree( view );
			EXPECT_EQ( blocks.live, 0 ) << failAt;
		}
	}
}

// a failed query writes no records: whatever its outputs held, they read NULL and 0
TEST_F( View, AFailedQueryGivesNoRecords ) {
	static const TnwQuad kStale = {};
	const struct {
		const char * what;
		bool byID;
	} cases[] = {
		{ "GetQuadList, no view", false },
		{ "GetQuadListByID, no view", true },
	};
	for ( const auto & c : cases ) {
		const TnwQuad * records = &kStale;
		TnwInt32 count = 1840;
		const TnwInt32 code = c.byID ? TnwViewGetQuadListByID( nullptr, 1, 0, &records, &count ) : TnwViewGetQuadList( nullptr, &records, &count );
		EXPECT_EQ( code, kTnwErrBadArgument ) << c.what;
		EXPECT_EQ( records, nullptr ) << c.what;
		EXPECT_EQ( count, 0 ) << c.what;
	}
	// one output missing: the other is still cleared
	const TnwQuad * records = &kStale;
	TnwInt32 count = 1840;
	EXPECT_EQ( TnwViewGetQuadList( view, &records, nullptr ), kTnwErrBadArgument );
	EXPECT_EQ( records, nullptr );
	EXPECT_EQ( TnwViewGetQuadListByID( view, 1, 0, nullptr, &count ), kTnwErrBadArgument );
	EXPECT_EQ( count, 0 );
}

// the records of a query are built in the view's array, which grows as they
// come: past every size the array has had, with a growth refused on the way
// (that record missing, the next one finding room), and again over the grown
// array, every record is the one a view with room for all of them gives
TEST( ViewRecords, EveryRecordThatFoundRoomIsTheOneOfAViewWithRoom ) {
	constexpr int kQuads = 300;	 // past arrays of 64, 128 and 256 records
	std::vector<TnwQuadDef> quads;
	for ( int i = 0; i < kQuads; i++ ) {
		// every order of the corners, some behind the camera (vertex 5) or missing (0 and 9)
		const TnwInt32 v[6] = { 1, 2, 3, 4, i % 7 == 0 ? 5 : 1, i % 11 == 0 ? 9 : 0 };
		quads.push_back( { v[i % 4], v[( i + 1 ) % 4], v[4 + i % 2], v[( i / 3 ) % 6], 1000 + i } );
	}
	const TnwVertex verts[5] = { { -1, -1, 3 }, { 1, -1, 3 }, { 1, 1, 3 }, { -1, 1, 3 }, { 0, 0, -3 } };
	const auto load = []( CountingAllocator & blocks, const TnwVertex * v, const std::vector<TnwQuadDef> & q ) {
		const TnwAllocator a = blocks.allocator();
		TnwView * view = nullptr;
		EXPECT_EQ( TnwViewCreate( &a, 640, 480, &view ), kTnwOk );
		EXPECT_EQ( TnwViewNew( view, kCamera, 9 ), kTnwOk );
		EXPECT_EQ( TnwViewSetModelVertices( view, v, 5 ), kTnwOk );
		EXPECT_EQ( TnwViewSetQuadDB( view, q.data(), static_cast<TnwInt32>( q.size() ) ), kTnwOk );
		return view;
	};
	CountingAllocator roomy;
	TnwView * reference = load( roomy, verts, quads );
	const TnwQuad * all = nullptr;
	TnwInt32 allCount = 0;
	ASSERT_EQ( TnwViewGetQuadListByID( reference, 1, kQuads - 1, &all, &allCount ), kTnwOk );
	ASSERT_EQ( allCount, kQuads );
	const std::vector<TnwQuad> expected( all, all + allCount );
	TnwViewFree( reference );

	// the blocks a view asks for before its first query: the view, two for the model, the database
	constexpr int kLoadRequests = 4;
	const struct {
		const char * what;
		int refusedGrowth;	// 0: none; n: the n-th block of records
		int missing;		// the record that found no room, from 0; -1 none
	} cases[] = {
		{ "every growth had", 0, -1 },
		{ "the first array refused", 1, 0 },
		{ "the growth to 128 refused", 2, 64 },
		{ "the growth to 256 refused", 3, 128 },
		{ "the growth to 512 refused", 4, 256 },
	};
	for ( const auto & c : cases ) {
		CountingAllocator blocks;
		blocks.failAt = c.refusedGrowth > 0 ? kLoadRequests + c.refusedGrowth : 0;
		TnwView * view = load( blocks, verts, quads );
		for ( int query = 0; query < 2; query++ ) {
			const TnwQuad * records = nullptr;
			TnwInt32 count = 0;
			const TnwInt32 code = TnwViewGetQuadListByID( view, 1, kQuads - 1, &records, &count );
			// the second query runs in the grown array and needs no block
			const bool refused = query == 0 && c.missing >= 0;
			EXPECT_EQ( code, refused ? kTnwErrOutOfMem : kTnwOk ) << c.what << ", query " << query;
			std::vector<TnwQuad> want = expected;
			if ( refused ) {
				want.erase( want.begin() + c.missing );
			}
			ASSERT_EQ( count, static_cast<TnwInt32>( want.size() ) ) << c.what << ", query " << query;
			EXPECT_EQ( std::memcmp( records, want.data(), want.size() * sizeof( TnwQuad ) ), 0 ) << c.what << ", query " << query;
		}
		TnwViewFree( view );
		EXPECT_EQ( blocks.live, 0 ) << c.what;
	}
}

// values past a method's declared number are not read: the same records as
// the declared number alone, and kTnwOk
TEST_F( View, ExtraValuesAreNotRead ) {
	const TnwQuad declared = Quad1();
	float camera[12] = {};
	std::memcpy( camera, kCamera, sizeof( kCamera ) );
	camera[9] = camera[10] = camera[11] = 99.0f;
	const float turn[8] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.14159f, 99.0f };
	const float port[5] = { 320.0f, 240.0f, 1.0f, 7.0f, 7.0f };
	const TnwGrid grid = { 0, 0, 1.0f, 4 };
	const struct {
		const char * what;
		TnwInt32 code;
	} cases[] = {
		{ "New, 12 of 9", TnwViewNew( view, camera, 12 ) },
		{ "NewViewAndPos, 8 of 6", TnwViewNewViewAndPos( view, turn, 8 ) },
		{ "SetPortParameters, 5 of 3", TnwViewSetPortParameters( view, port, 5 ) },
		{ "SetGridParameters, 9 of 4", TnwViewSetGridParameters( view, &grid, 9 ) },
	};
	for ( const auto & c : cases ) {
		EXPECT_EQ( c.code, kTnwOk ) << c.what;
	}
	const TnwQuad after = Quad1();
	EXPECT_EQ( std::memcmp( &after, &declared, sizeof( TnwQuad ) ), 0 );
}

TEST( ViewLibrary, SaysItsVersionAndTheTextOfEveryCode ) {
	EXPECT_EQ( TnwViewVersion(), TNW_VERSION );
	EXPECT_EQ( TNW_VERSION_MAJOR, TARNWICK_VERSION_MAJOR );
	EXPECT_EQ( TNW_VERSION_MINOR, TARNWICK_VERSION_MINOR );
	EXPECT_EQ( TNW_VERSION_PATCH, TARNWICK_VERSION_PATCH );
	const TnwInt32 codes[] = { kTnwOk, kTnwErrOutOfMem, kTnwErrBadArgument, kTnwErrMissingArg, kTnwErrMisaligned };
	std::set<std::string> texts;
	for ( TnwInt32 code : codes ) {
		const std::string text = TnwViewCodeText( code );
		EXPECT_NE( text, "unknown code" ) << code;
		texts.insert( text );
	}
	EXPECT_EQ( texts.size(), std::size( codes ) );
	for ( TnwInt32 code : { 1, -1, static_cast<TnwInt32>( 0x80040003u ), static_cast<TnwInt32>( 0x80041001u ) } ) {
		EXPECT_STREQ( TnwViewCodeText( code ), "unknown code" ) << code;
	}
}

// FNV-1a (32 bits) of the records' bytes, as js/SampleMaze.mjs forms it
uint32_t Digest( uint32_t h, const TnwQuad * records, TnwInt32 count ) {
	const unsigned char * bytes = reinterpret_cast<const unsigned char *>( records );
	for ( size_t i = 0; i < static_cast<size_t>( count ) * sizeof( TnwQuad ); i++ ) {
		h = ( h ^ bytes[i] ) * 0x01000193u;
	}
	return h;
}

// the records of both queries of examples/embed/embed.c, every bit: the
// number the JavaScript and WebAssembly tests compare theirs with
TEST( ViewLibrary, TheSampleMazeGivesTheRecordsOfItsDigest ) {
	TnwView * view = nullptr;
	ASSERT_EQ( TnwViewCreate( nullptr, 640, 480, &view ), kTnwOk );
	float camera[9];
	for ( int i = 0; i < 9; i++ ) {
		camera[i] = static_cast<float>( kSampleCamera[i] );
	}
	const float port[3] = { 320.0f, 240.0f, 320.0f };
	const TnwInt32 codes[] = {
		TnwViewNew( view, camera, 9 ),
		TnwViewSetPortParameters( view, port, 3 ),
		TnwViewSetModelVertices( view, kSampleVertices, kSampleVertexCount ),
		TnwViewSetQuadDB( view, kSampleQuads, kSampleQuadCount ),
		TnwViewSetGridParameters( view, &kSampleGrid, 4 ),
		TnwViewSetGridLookUpTable( view, kSampleCells, kSampleColumns, kSampleRows ),
	};
	for ( TnwInt32 code : codes ) {
		EXPECT_EQ( code, kTnwOk );
	}
	const TnwQuad * records = nullptr;
	TnwInt32 count = 0;
	ASSERT_EQ( TnwViewGetQuadList( view, &records, &count ), kTnwOk );
	uint32_t h = Digest( 0x811c9dc5u, records, count );
	float turned[6];
	std::memcpy( turned, camera + 3, sizeof( turned ) );
	turned[0] = static_cast<float>( kSampleCamera[3] + 1.5707963267948966 );
	ASSERT_EQ( TnwViewNewViewAndPos( view, turned, 6 ), kTnwOk );
	ASSERT_EQ( TnwViewGetQuadList( view, &records, &count ), kTnwOk );
	h = Digest( h, records, count );
	TnwViewFree( view );
	char shown[16];
	std::snprintf( shown, sizeof( shown ), "0x%08x", static_cast<unsigned>( h ) );
	EXPECT_STREQ( shown, TNW_SAMPLE_DIGEST );
}

}

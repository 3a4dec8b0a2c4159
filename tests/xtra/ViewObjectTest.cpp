// View object: message table, creation and destruction, dispatch by selector.
#include "ViewTestSupport.h"

#include "tests/binding/ExpectedMsgTable.h"
#include "xtra/QuilScHandlers.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

using namespace xtra_tests;

namespace {

TEST( MessageTable, IsTheDeclaredLinesEachEndedByALineFeed ) {
	// The whole text is compared, so a changed order, blank or line end fails just as a changed
	// name does.
	EXPECT_EQ( std::string( ClQuilSc_MsgTable ), kExpectedMsgTable );
}

// the names and declared arguments of the interface rows, against the expected table as read
TEST( MessageTable, DeclaredArgumentsAreThoseOfEachLine ) {
	const std::vector<ExpectedMethod> expected = ExpectedMethods();
	// An ASSERT, because expected is indexed by selector below and a shorter table would be read
	// past its end.
	ASSERT_EQ( expected.size(), static_cast<size_t>( kNumSelectors ) );
	// A selector is the row number in both tables, so a row moved in one of them shows up as a
	// wrong name.
	for ( MoaLong s = 0; s < kNumSelectors; s++ ) {
		EXPECT_EQ( kQuilScMethods[s].name, expected[s].name );
		EXPECT_EQ( static_cast<size_t>( kQuilScMethods[s].declaredArgs ), expected[s].argTypes.size() ) << kQuilScMethods[s].name;
	}
}

// both tables: Call, then every handler in selector order; a slot left out of
// either would be null here (and a crash when a script calls the method)
TEST( InterfaceTable, SlotsAreInSelectorOrder ) {
	using Slot = MoaError( MOA_CALL * )( ClQuilSc_IMoaMmXScript *, MoaMmCallInfo * );
	const ClQuilSc_IMoaMmXScriptVtbl & t = ClQuilSc_IMoaMmXScript_Vtbl;
	EXPECT_EQ( t.Call, &ClQuilSc_Call );
	// Built from the handler list itself, so a method added there joins this check without an edit
	// here, and the order of the list is the order required of the slots.
	const Slot handlers[] = {
#define QUILSC_HANDLER_ADDRESS( method, name, lead, line ) &XCH##method,
		QUILSC_HANDLER_METHODS( QUILSC_HANDLER_ADDRESS )
#undef QUILSC_HANDLER_ADDRESS
	};
	static_assert( std::size( handlers ) == static_cast<size_t>( kNumHandlers ) );
	for ( const ClQuilSc_IMoaMmXScriptVtbl * table : { &ClQuilSc_IMoaMmXScript_Vtbl, &ClQuilSc_IMoaMmXScript_GuardedVtbl } ) {
		Slot slots[1 + kNumHandlers];
		// Shows that the table holds nothing but function pointers from Call to its end, with no
		// padding, which is what lets the copy below treat those members as one array.
		static_assert( sizeof( slots ) == sizeof( *table ) - offsetof( ClQuilSc_IMoaMmXScriptVtbl, Call ) );
		std::memcpy( slots, &table->Call, sizeof( slots ) );
		// Slot 0 is Call, so slot i belongs to handler i - 1. In the guarded table the slots are
		// checked for null but not compared with the plain handlers.
		for ( int i = 0; i <= kNumHandlers; i++ ) {
			EXPECT_NE( slots[i], nullptr ) << "slot " << i << ( table == &t ? " of the plain table" : " of the guarded table" );
			if ( table == &t && i > 0 ) {
				EXPECT_EQ( slots[i], handlers[i - 1] ) << kQuilScMethods[kFirstHandlerSelector + i - 1].name;
			}
		}
	}
}

TEST( ArrayBytes, RefusesWhatTheAllocatorCannotBeAskedFor ) {
	struct Case {
		// Wider than a script integer, so that a count plus one for slot 0 can be passed without
		// overflow, as in 2147483647 + 1.
		int64_t elements;
		MoaUlong size;
		bool ok;
		MoaUlong bytes;
	};
	const Case cases[] = {
		{ 1, 12, true, 12 },
		{ 0, 16, true, 0 },
		{ -1, 12, false, 0 },
		{ INT64_MIN, 24, false, 0 },
		{ 357913941, 12, true, 4294967292u },  // largest vertex array that fits
		{ 357913942, 12, false, 0 },
		{ 268435455, 16, true, 4294967280u },
		{ 268435456, 16, false, 0 },	// 2^32 exactly: would wrap to 0
		{ 2147483648LL, 24, false, 0 }	// a full 32-bit count of quads, plus one
	};
	for ( const Case & c : cases ) {
		// Differs from every expected size, so a successful call that forgot to store its result
		// is noticed, even where the result is 0.
		MoaUlong bytes = 7;
		EXPECT_EQ( ViewArrayBytes( c.elements, c.size, &bytes ), c.ok ) << c.elements << " x " << c.size;
		// After a refusal the stored size is not looked at; the return value alone decides whether
		// it may be used.
		if ( c.ok ) {
			EXPECT_EQ( bytes, c.bytes ) << c.elements << " x " << c.size;
		}
	}
}

class Counts : public ViewTest {};

// a count the arrays cannot be made for leaves the model or database empty,
// exactly as a refused allocation does, and asks the allocator for nothing
TEST_F( Counts, NegativeOrOversizedCountsAreRefusedLikeAnAllocation ) {
	struct Case {
		MoaLong selector;
		MoaLong count;
	};
	// Slot 0 adds one element to each count: 178956970 quads need 178956971 * 24 = 4294967304
	// bytes, 8 more than 2^32, and would wrap to a block of 8 bytes. INT_MAX plus one has to be
	// computed in more than 32 bits.
	const Case cases[] = {
		{ kSelSetModelVertices, -1 }, { kSelSetModelVertices, INT_MIN }, { kSelSetModelVertices, 357913940 }, { kSelSetModelVertices, INT_MAX },  // 357913941 vertices: fits for x, y, z, not for x', y', z', w'
		{ kSelSetQuadDB, -1 }, { kSelSetQuadDB, INT_MIN }, { kSelSetQuadDB, 178956970 }, { kSelSetQuadDB, INT_MAX }
	};
	for ( const Case & c : cases ) {
		// Both are filled first, so the zero count and null pointers checked below show that the
		// old data was dropped and not that there was none.
		ASSERT_EQ( setVertices( { { 1, 2, 3 } } ), 0 );
		ASSERT_EQ( setQuads( { { 1, 1, 1, 1, 1 } } ), 0 );
		Values values( host );
		const MoaMmValue list = values.keep( host.makeList() );
		CallLog log;
		// The list is really empty; the log answers the object's question for its length with the
		// count of the case.
		log.fakeCount = true;
		log.count = c.count;
		log.attach( rec() );
		const uint64_t before = host.allocRequests();
		const MoaError err = callValues( c.selector, { list } );
		// Detached in every round, since the next one fills the model and database from lists
		// whose true length must be read.
		log.restore( rec() );
		EXPECT_EQ( err, 0 );
		// No request at all, not even for the first of the two vertex arrays: with 357913940
		// vertices that one would fit, so both sizes have to be checked before either array is
		// requested.
		EXPECT_EQ( host.allocRequests(), before ) << c.selector << " " << c.count;
		if ( c.selector == kSelSetModelVertices ) {
			EXPECT_EQ( rec().numVerts, 0 );
			EXPECT_EQ( rec().modelVerts, nullptr );
			EXPECT_EQ( rec().transVerts, nullptr );
		} else {
			EXPECT_EQ( rec().numQuads, 0 );
			EXPECT_EQ( rec().quadDB, nullptr );
		}
	}
}

class Creation : public ViewTest {};

TEST_F( Creation, StageSizeGivesTheImageCentre ) {
	struct Case {
		MoaRect rect;
		float viewH;
		float viewV;
	};
	// The edges are in the order top, left, bottom, right. The centre is half of right - left and
	// bottom - top, truncated toward zero, so -641 gives -320. In the last case the width is
	// 4294967295, which 32 bits would turn into -1; half of it, 2147483647, becomes 2147483648 as
	// a float.
	const Case cases[] = {
		{ { 0, 0, 480, 640 }, 320.0f, 240.0f },
		{ { 0, 0, 481, 641 }, 320.0f, 240.0f },	 // odd sizes truncate
		{ { 0, 641, 0, 0 }, -320.0f, 0.0f },	 // toward zero, not -321
		{ { 10, 20, 0, 0 }, -10.0f, -5.0f },
		{ { INT_MIN, INT_MIN, INT_MAX, INT_MAX }, 2147483648.0f, 2147483648.0f }  // edges 2^32 - 1 apart
	};
	for ( const Case & c : cases ) {
		standin::Host h;
		// Set before the object is made, because the centre is worked out during creation.
		h.setStageRect( c.rect );
		{
			testing_support::ViewObject v( h );
			EXPECT_EQ( v.createResult, 0 );
			// One widened operand makes the subtraction 64 bits wide, so the message can show the
			// width of the last case too.
			EXPECT_EQ( v.record->viewH, c.viewH ) << c.rect.right - static_cast<int64_t>( c.rect.left );
			EXPECT_EQ( v.record->viewV, c.viewV );
			EXPECT_EQ( v.record->viewScale, 1.0f );
		}
		EXPECT_TRUE( h.alive().clean() ) << Leaks( h.alive() );
	}
}

TEST_F( Creation, SetsEmptyModelAndMakesTheCachedValues ) {
	ClQuilSc & r = rec();
	EXPECT_EQ( view().createResult, 0 );
	// Creation has to write each of these fields itself, since the host does not hand out a zeroed
	// record, and destruction decides by the pointers which blocks to free.
	EXPECT_EQ( r.modelVerts, nullptr );
	EXPECT_EQ( r.transVerts, nullptr );
	EXPECT_EQ( r.quadDB, nullptr );
	EXPECT_EQ( r.gridTable, nullptr );
	EXPECT_EQ( r.numVerts, 0 );
	EXPECT_EQ( r.numQuads, 0 );
	EXPECT_EQ( r.dimx, 0 );
	EXPECT_EQ( r.dimy, 0 );
	EXPECT_EQ( r.numRaysPerView, 0 );
	EXPECT_EQ( r.verticesScale, 0.0f );

	EXPECT_EQ( host.kind( r.zeroFloat ), standin::ValueKind::Float );
	EXPECT_EQ( host.floatOf( r.zeroFloat ), 0.0 );
	// These are the keys of the output quad records. They are made once here and reused for every
	// record, so they must stay alive as long as the object.
	const std::pair<const MoaMmValue *, const char *> symbols[] = {
		{ &r.symID, "ID" }, { &r.symQuad, "quad" }, { &r.symMembRef, "membRef" }, { &r.symDepth, "depth" }
	};
	for ( const auto & [value, name] : symbols ) {
		EXPECT_EQ( host.kind( *value ), standin::ValueKind::Symbol ) << name;
		EXPECT_EQ( host.symbolName( *value ), name );
	}
}

TEST_F( Creation, BeforeNewTheCameraAndMatrixAreZero ) {
	ClQuilSc & r = rec();
	// Creation leaves the camera at zero; only the stage centre and the scale get other values
	// before kSelNew is called.
	const float camera[] = { r.alpha, r.near, r.far, r.phi, r.theta, r.psi, r.a, r.b, r.h,
		r.projScaleX, r.projScaleY, r.projDepthScale, r.projDepthOffset, r.projW };
	for ( float x : camera ) {
		EXPECT_EQ( x, 0.0f );
	}
	for ( float x : r.transformMx ) {
		EXPECT_EQ( x, 0.0f );
	}
}

TEST_F( Creation, WithoutPlayerCentresOnTheOriginAndStillMakesTheCachedValues ) {
	// Has to come before rec(), since the services are asked for while the object is being made.
	host.withhold( standin::Service::Player );
	ClQuilSc & r = rec();
	// The player is optional: without it creation succeeds with the centre at 0, 0, whereas the
	// value and list services are required.
	EXPECT_EQ( view().createResult, 0 );
	EXPECT_EQ( r.viewH, 0.0f );
	EXPECT_EQ( r.viewV, 0.0f );
	EXPECT_EQ( r.viewScale, 1.0f );
	EXPECT_EQ( host.symbolName( r.symDepth ), "depth" );
	EXPECT_EQ( host.kind( r.zeroFloat ), standin::ValueKind::Float );
}

TEST_F( Creation, StageFailureIsReturnedAndMakesNoCachedValue ) {
	// Each step needs the reference from the one before, so a failure further along leaves more
	// references to give back.
	const standin::StageStep steps[] = { standin::StageStep::CurrentMovie, standin::StageStep::MovieStage, standin::StageStep::StageRect };
	const MoaError code = static_cast<MoaError>( 0x80045555u );
	for ( standin::StageStep step : steps ) {
		standin::Host h;
		h.failStage( step, code );
		{
			testing_support::ViewObject v( h );
			EXPECT_EQ( v.createResult, code );
			// The stage is read before the cached values are made, so a failed creation has no
			// values to release.
			EXPECT_EQ( h.valueCreations(), 0u );
		}
		// every player, movie and stage reference obtained was given back once
		EXPECT_TRUE( h.alive().clean() ) << Leaks( h.alive() );
	}
}

// The host's record holds its pattern, not zeros, and the destroy that
// follows a failed creation must give back only what creation made: the
// interface it got, and no block pointer it never set.
TEST_F( Creation, MissingValueOrListServiceFails ) {
	const standin::Service services[] = { standin::Service::Value, standin::Service::List };
	for ( standin::Service service : services ) {
		for ( bool hollow : { false, true } ) {
			standin::Host h;
			if ( hollow ) {
				h.hollow( service );  // success with a null interface
			} else {
				h.withhold( service );
			}
			{
				testing_support::ViewObject v( h );
				// A service that reports success but hands over a null interface is treated like
				// one that is refused; the success code alone is not enough.
				EXPECT_EQ( v.createResult, kMoaErr_NoInterface );
				EXPECT_EQ( h.valueCreations(), 0u );
			}
			// A count of 1 shows that the block pointers were cleared before creation could fail.
			// Otherwise the host's pattern would be taken for blocks and freed.
			EXPECT_EQ( h.hostCalls( "freeBlock" ), 1u );  // the interface object alone
			EXPECT_TRUE( h.alive().clean() ) << Leaks( h.alive() );
		}
	}
}

TEST_F( Creation, AStageStepAnsweringSuccessWithNothingFails ) {
	struct Case {
		standin::StageStep step;
		MoaError result;
	};
	// A null movie or stage ends creation, as the next step would have to call through it. A
	// rectangle left unwritten has equal edges, so its width and height are 0 and the centre is 0,
	// 0.
	const Case cases[] = {
		{ standin::StageStep::CurrentMovie, kMoaErr_NoInterface },	// a null movie
		{ standin::StageStep::MovieStage, kMoaErr_NoInterface },	// a null stage
		{ standin::StageStep::StageRect, kMoaErr_NoErr }			// four equal edges of the pattern: an empty stage
	};
	for ( const Case & c : cases ) {
		standin::Host h;
		h.hollowStage( c.step );
		{
			testing_support::ViewObject v( h );
			EXPECT_EQ( v.createResult, c.result );
			if ( c.result == kMoaErr_NoErr ) {
				EXPECT_EQ( v.record->viewH, 0.0f );
				EXPECT_EQ( v.record->viewV, 0.0f );
			} else {
				EXPECT_EQ( h.valueCreations(), 0u );
			}
		}
		EXPECT_TRUE( h.alive().clean() ) << Leaks( h.alive() );
	}
	standin::Host h;
	h.hollow( standin::Service::Player );
	{
		testing_support::ViewObject v( h );	 // a null player is no player
		EXPECT_EQ( v.createResult, kMoaErr_NoErr );
		EXPECT_EQ( v.record->viewH, 0.0f );
		EXPECT_EQ( h.symbolName( v.record->symDepth ), "depth" );
	}
	EXPECT_TRUE( h.alive().clean() ) << Leaks( h.alive() );
}

class Destruction : public ViewTest {};

TEST_F( Destruction, GivesBackEverythingAfterAFullRound ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	ASSERT_EQ( setVertices( { { 1, 3, 3 }, { 1, 3, 5 }, { 0, 0, 4 }, { 2, 2, 4 } } ), 0 );
	ASSERT_EQ( setQuads( { { 1, 2, 3, 4, 9 }, { 4, 3, 2, 1, 8 } } ), 0 );
	ASSERT_EQ( callFloats( kSelNewViewAndPos, { 0.1, 0.2, 0.3, 1, 2, 3 } ), 0 );
	// Replaces four transformed vertices with one, so the old arrays must be freed here. The quads
	// still name vertices 2 to 4, which now lie outside the model, and must be returned all the
	// same.
	ASSERT_EQ( setVertices( { { 1, 1, 1 } } ), 0 );
	Values values( host );
	MoaMmValue result{};
	ASSERT_EQ( callValues( kSelGetQuadListByID, { values.i( 1 ), values.i( 5 ) }, &result ), 0 );
	EXPECT_EQ( host.count( result ), 2u );
	values.keep( result );
	// TearDown destroys the object and checks that nothing is alive
}

TEST_F( Destruction, FreesNoBlockWhenNoneWasMade ) {
	// The object is made first, so that blocks freed during creation are not counted.
	view();
	const uint64_t before = host.hostCalls( "freeBlock" );
	object.reset();
	// the interface object itself is the only block given back
	EXPECT_EQ( host.hostCalls( "freeBlock" ) - before, 1u );
}

class Dispatch : public ViewTest {};

TEST_F( Dispatch, SelectorsOutsideTheTableAndForgetTouchNothing ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	ASSERT_EQ( setVertices( { { 1, 3, 3 } } ), 0 );
	// Covers the first selector past the table, values far outside on both sides, and kSelForget,
	// which is a valid selector whose call changes nothing.
	const MoaLong selectors[] = { kNumSelectors, 1000, -1, INT_MIN, kSelForget };
	for ( MoaLong selector : selectors ) {
		// A copy of the whole record, compared byte by byte after the call, so a change to any
		// field is caught without listing the fields.
		std::vector<unsigned char> before( sizeof( ClQuilSc ) );
		std::memcpy( before.data(), &rec(), sizeof( ClQuilSc ) );
		const uint64_t hostCallsBefore = host.valueCreations();

		// The second argument is not a value made by the host, so the call has to return without
		// reading it.
		MoaMmValue args[2] = { { 0, 0 }, { 0xDEAD, 0xBEEF } };
		MoaMmCallInfo ci{};
		ci.methodSelector = selector;
		ci.nargs = 2;
		// An arbitrary pattern that has to survive: a call without a result leaves this field
		// alone and does not set it to void.
		ci.resultValue = MoaMmValue{ 0x1234, 0x5678 };
		ci.pArgs = args;
		EXPECT_EQ( view().iface->vtbl->Call( view().iface, &ci ), 0 ) << selector;
		EXPECT_EQ( ci.resultValue.w0, 0x1234u );
		EXPECT_EQ( ci.resultValue.w1, 0x5678u );
		EXPECT_EQ( std::memcmp( before.data(), &rec(), sizeof( ClQuilSc ) ), 0 ) << selector;
		EXPECT_EQ( host.valueCreations(), hostCallsBefore );
	}
}

TEST_F( Dispatch, ObjectStaysUsableAfterForget ) {
	ASSERT_EQ( setQuads( { { 1, 1, 1, 1, 5 } } ), 0 );
	ASSERT_EQ( callValues( kSelForget, {} ), 0 );
	Values values( host );
	MoaMmValue result{};
	// Finding quad 1 shows that kSelForget neither freed the database nor released the cached
	// symbols. The object lives on until its last reference is released.
	ASSERT_EQ( callValues( kSelGetQuadListByID, { values.i( 1 ), values.i( 0 ) }, &result ), 0 );
	values.keep( result );
	EXPECT_EQ( host.count( result ), 1u );
}

TEST_F( Dispatch, HandlersWithoutResultLeaveTheResultValue ) {
	Values values( host );
	const MoaMmValue list = values.quads( { { 1, 2, 3, 4, 5 } } );
	struct Case {
		MoaLong selector;
		std::vector<MoaMmValue> args;
	};
	const Case cases[] = {
		{ kSelNew, { values.f( 1.0 ), values.f( 1 ), values.f( 3 ), values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ) } },
		{ kSelNewViewAndPos, { values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ) } },
		{ kSelSetPortParameters, { values.f( 1 ), values.f( 2 ), values.f( 3 ) } },
		{ kSelSetModelVertices, { list } },
		{ kSelSetQuadDB, { list } }
	};
	for ( const Case & c : cases ) {
		// The first entry comes before the script's own arguments and is counted in nargs, so a
		// handler with one declared argument is called with two.
		std::vector<MoaMmValue> argv = { MoaMmValue{ 0, 0 } };
		argv.insert( argv.end(), c.args.begin(), c.args.end() );
		MoaMmCallInfo ci{};
		ci.methodSelector = c.selector;
		ci.nargs = static_cast<MoaLong>( argv.size() );
		ci.resultValue = MoaMmValue{ 0x1234, 0x5678 };
		ci.pArgs = argv.data();
		// Called through the interface directly, so that ci, with its preset result, can be
		// examined afterwards.
		EXPECT_EQ( view().iface->vtbl->Call( view().iface, &ci ), 0 ) << c.selector;
		EXPECT_EQ( ci.resultValue.w0, 0x1234u ) << c.selector;
		EXPECT_EQ( ci.resultValue.w1, 0x5678u ) << c.selector;
	}
}

}

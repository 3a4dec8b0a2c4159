// Camera, projection, view matrix, model vertices and their transform.
#include "ViewTestSupport.h"

#include <cstdint>
#include <cstring>
#include <random>

using namespace xtra_tests;

namespace {

using Row = std::array<float, 4>;

// The matrix is 16 floats stored row by row, so row k starts at entry 4 * k and its fourth entry
// is the constant term; k runs from 0 to 3. Rows 0 to 3 give the x, y, z and w of a transformed
// vertex.
Row RowOf( const ClQuilSc & r, int k ) {
	return { r.transformMx[4 * k], r.transformMx[4 * k + 1], r.transformMx[4 * k + 2], r.transformMx[4 * k + 3] };
}

// Here i counts from 1, as in the model, where element 0 of both arrays is unused and numVerts is
// the last valid index.
std::array<float, 4> Trans( const ClQuilSc & r, int i ) {
	const TransVertex & t = r.transVerts[i];
	return { t.x, t.y, t.z, t.w };
}

// The copy is taken so that a later call, which may overwrite the record in place, can be compared
// with the state before it. Comparing bytes also tells -0 from 0, which comparing floats does not.
std::vector<unsigned char> Bytes( const void * p, size_t n ) {
	const unsigned char * b = static_cast<const unsigned char *>( p );
	return std::vector<unsigned char>( b, b + n );
}

// The test framework makes a new fixture for each test, so the tests that read fields before a
// successful camera call see the record's initial values.
class Camera : public ViewTest {};

TEST_F( Camera, NewBuildsTheExampleProjectionAndMatrix ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	const ClQuilSc & r = rec();
	// With a quarter-turn field of view the scale is 1 / tan( pi / 4 ) = 1. Near 1 and far 3 give
	// the depth scale ( 3 + 1 ) / ( 3 - 1 ) = 2 and the depth offset 2 * 1 * 3 / ( 3 - 1 ) = 3.
	EXPECT_EQ( r.projScaleX, 1.0f );
	EXPECT_EQ( r.projScaleY, 1.0f );
	EXPECT_EQ( r.projDepthScale, 2.0f );
	EXPECT_EQ( r.projDepthOffset, 3.0f );
	EXPECT_EQ( r.projW, -1.0f );
	// The camera stands at x = 1, y = 3, z = 2 and looks along +z, so a is x, b is z and h is y.
	// Row 2 is the offset less the scale times row 3: 3 - 2 * ( z - 2 ) = 7 - 2z. The extra
	// parentheses keep the commas in the braces from splitting the macro's arguments.
	EXPECT_EQ( RowOf( r, 0 ), ( Row{ 1, 0, 0, -1 } ) );
	EXPECT_EQ( RowOf( r, 1 ), ( Row{ 0, -1, 0, 3 } ) );
	EXPECT_EQ( RowOf( r, 2 ), ( Row{ 0, 0, -2, 7 } ) );
	EXPECT_EQ( RowOf( r, 3 ), ( Row{ 0, 0, 1, -2 } ) );
}

TEST_F( Camera, ExampleMatrixMapsTheTwoPoints ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	// Both points lie on the line of sight, one on the near plane and one on the far plane. At z =
	// 3 the view depth w is 1 and row 2 gives 7 - 6 = 1; at z = 5 w is 3 and row 2 gives 7 - 10 =
	// -3. Divided by w, depth thus runs from 1 at near to -1 at far.
	ASSERT_EQ( setVertices( { { 1, 3, 3 }, { 1, 3, 5 } } ), 0 );
	ASSERT_EQ( rec().numVerts, 2 );
	EXPECT_EQ( Trans( rec(), 1 ), ( std::array<float, 4>{ 0, 0, 1, 1 } ) );
	EXPECT_EQ( Trans( rec(), 2 ), ( std::array<float, 4>{ 0, 0, -3, 3 } ) );
}

// rows 0, 1 and 3 are the screen right, the screen down and the view direction
TEST_F( Camera, AnglesTurnTheScreenAxes ) {
	struct Case {
		const char * name;
		double phi, theta, psi;
		Row row0, row1, row3;
	};
	const double p2 = kPi / 2;
	// The constant in each row is minus the dot product of its axis with the camera position (1,
	// 3, 2): looking along +x gives -1, looking up gives -3. Straight up, a heading and a roll of
	// a quarter turn cancel, so the second and third cases share their rows.
	const Case cases[] = {
		{ "heading +x", p2, 0, 0, { 0, 0, -1, 2 }, { 0, -1, 0, 3 }, { 1, 0, 0, -1 } },
		{ "looking up", p2, p2, p2, { 1, 0, 0, -1 }, { 0, 0, 1, -2 }, { 0, 1, 0, -3 } },
		{ "elevation", 0, p2, 0, { 1, 0, 0, -1 }, { 0, 0, 1, -2 }, { 0, 1, 0, -3 } },
		{ "roll", 0, 0, p2, { 0, -1, 0, 3 }, { -1, 0, 0, 1 }, { 0, 0, 1, -2 } }
	};
	for ( const Case & c : cases ) {
		// The field of view of pi / 2 keeps the screen scale at 1, so rows 0 and 1 are bare unit
		// axes.
		ASSERT_EQ( callFloats( kSelNew, { kPi / 2, 1, 3, c.phi, c.theta, c.psi, 1, 2, 3 } ), 0 );
		const Row rows[3] = { RowOf( rec(), 0 ), RowOf( rec(), 1 ), RowOf( rec(), 3 ) };
		const Row expected[3] = { c.row0, c.row1, c.row3 };
		for ( int k = 0; k < 3; k++ ) {
			for ( int j = 0; j < 4; j++ ) {
				// A tolerance is needed because kPi / 2 is itself rounded, so its cosine is tiny
				// rather than zero.
				EXPECT_NEAR( rows[k][j], expected[k][j], 1e-6 ) << c.name << " row " << k << " col " << j;
			}
		}
	}
}

/*
	Matrices of many cameras, folded into one digest that every build must
	give. The digest was recorded once, after checking each matrix against
	an exact evaluation of the camera axes (all entries within single
	precision). Cameras come from the raw generator output, which is the
	same in every standard library.
*/
TEST_F( Camera, MatricesHaveTheSameBitsOnEveryBuild ) {
	std::mt19937 rng( 7u );
	// The generator gives 32 bits, so dividing by 2^32 maps its output onto [0, 1) before it is
	// stretched to the range. A library distribution could turn the same output into different
	// numbers on another build.
	auto uniform = [&]( double lo, double hi ) { return lo + ( hi - lo ) * ( rng() / 4294967296.0 ); };
	uint32_t digest = 2166136261u;
	for ( int c = 0; c < 200; c++ ) {
		// The order of these draws is part of the recorded digest. Separate declarators are
		// evaluated in turn, whereas draws made as plain function arguments could come in another
		// order.
		const double alpha = uniform( 0.2, 2.5 );
		const double phi = uniform( -4, 4 ), theta = uniform( -4, 4 ), psi = uniform( -4, 4 );
		const double a = uniform( -50, 50 ), b = uniform( -50, 50 ), h = uniform( -50, 50 );
		ASSERT_EQ( callFloats( kSelNew, { alpha, 0.5 + c * 0.01, 100, phi, theta, psi, a, b, h } ), 0 );
		for ( float m : rec().transformMx ) {
			uint32_t bits = 0;
			std::memcpy( &bits, &m, sizeof( bits ) );
			// This is an FNV-1a step for each byte, lowest byte first. Taking the bytes by shifts
			// rather than from memory gives the same digest whatever the machine's byte order.
			for ( int k = 0; k < 4; k++ ) {
				digest = ( digest ^ ( ( bits >> ( 8 * k ) ) & 0xFFu ) ) * 16777619u;
			}
		}
	}
	EXPECT_EQ( digest, 3837297175u );
}

// one turned camera, readable
TEST_F( Camera, TurnedCameraMatrix ) {
	ASSERT_EQ( callFloats( kSelNew, { 1.2, 0.5, 100, 0.7, -0.3, 0.2, 3, -4, 1.5 } ), 0 );
	// Row 3 can be checked by hand: its y is sin( -0.3 ) = -0.2955 and its x is cos( -0.3 ) * sin(
	// 0.7 ) = 0.6154. Its constant is -( 0.6154 * 3 - 0.2955 * 1.5 - 0.7307 * 4 ) = 1.5197, with
	// the position again in the order x, z, y.
	const uint32_t expected[16] = {
		0x3F852BB8u, 0xBE8E0A88u, 0xBF7D0F6Eu, 0xC0D51785u,	 // 1.04039669 -0.277424097 -0.988516688 -6.65912104
		0xBEFD5B10u, 0xBFAF2D81u, 0xBE0C0017u, 0x403F6441u,	 // -0.494835377 -1.36857617 -0.136719093 2.99049401
		0xBF1F2326u, 0x3E98D3B8u, 0xBF3CEF3Au, 0xBF07A8EBu,	 // -0.621630073 0.298490286 -0.738025308 -0.529921234
		0x3F1D8DC8u, 0xBE974E6Du, 0x3F3B0DF5u, 0x3FC284A7u	 // 0.61544466 -0.295520216 0.730681717 1.51967323
	};
	for ( int i = 0; i < 16; i++ ) {
		uint32_t bits = 0;
		std::memcpy( &bits, &rec().transformMx[i], sizeof( bits ) );
		EXPECT_EQ( bits, expected[i] ) << "entry (" << i / 4 << "," << i % 4 << ") = " << rec().transformMx[i];
	}
}

TEST_F( Camera, FailedNewKeepsEarlierFieldsAndBuildsNothing ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	const auto matrixBefore = Bytes( rec().transformMx, sizeof( rec().transformMx ) );
	Values values( host );
	// Arguments are stored one at a time as they are read, so the string in fourth place stops the
	// call after alpha, near and far have changed. The host's own error code comes back.
	const MoaError err = callValues( kSelNew, { values.f( 0.5 ), values.f( 2 ), values.f( 4 ), values.str( "north" ), values.f( 9 ), values.f( 9 ), values.f( 9 ), values.f( 9 ), values.f( 9 ) } );
	EXPECT_EQ( err, standin::kHostErr_BadType );
	const ClQuilSc & r = rec();
	EXPECT_EQ( r.alpha, 0.5f );
	EXPECT_EQ( r.near, 2.0f );
	EXPECT_EQ( r.far, 4.0f );
	const float kept[] = { r.phi, r.theta, r.psi, r.a, r.b, r.h };
	const float before[] = { 0, 0, 0, 1, 2, 3 };
	for ( int i = 0; i < 6; i++ ) {
		EXPECT_EQ( kept[i], before[i] ) << i;
	}
	// Had the projection been rebuilt, alpha 0.5 would give a scale of about 3.92, and near 2 with
	// far 4 a depth scale of 3. After a failure the fields and the matrix therefore describe
	// different cameras until a later call succeeds.
	EXPECT_EQ( r.projScaleX, 1.0f );	  // not recomputed from the new alpha
	EXPECT_EQ( r.projDepthScale, 2.0f );  // nor from the new near and far
	EXPECT_EQ( Bytes( r.transformMx, sizeof( r.transformMx ) ), matrixBefore );
}

TEST_F( Camera, MissingArgumentsFailAsMissingAfterStoringTheOnesBefore ) {
	// new delivered with two of its nine arguments
	EXPECT_EQ( callFloats( kSelNew, { 1.0, 2.0 } ), kXtraErr_MissingArg );
	// The first two values are stored although the call fails. The zeros in far and projW show
	// that reading stopped there and that no projection was built.
	EXPECT_EQ( rec().alpha, 1.0f );
	EXPECT_EQ( rec().near, 2.0f );
	EXPECT_EQ( rec().far, 0.0f );
	EXPECT_EQ( rec().projW, 0.0f );
	EXPECT_EQ( callFloats( kSelNewViewAndPos, { 0.25 } ), kXtraErr_MissingArg );
	EXPECT_EQ( rec().phi, 0.25f );
	EXPECT_EQ( callFloats( kSelSetPortParameters, {} ), kXtraErr_MissingArg );
	// With no argument at all nothing is stored, so the initial 320 remains.
	EXPECT_EQ( rec().viewH, 320.0f );
}

TEST_F( Camera, NewLeavesTransformedVerticesAsTheyWere ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	ASSERT_EQ( setVertices( { { 1, 3, 3 } } ), 0 );
	// This camera would move the point elsewhere, yet the result below is still the one from the
	// example camera. A new camera alone does not refresh a loaded model; setting the view and
	// position does.
	ASSERT_EQ( callFloats( kSelNew, { 1.0, 1, 10, 0.3, 0.2, 0.1, 5, 6, 7 } ), 0 );
	EXPECT_EQ( Trans( rec(), 1 ), ( std::array<float, 4>{ 0, 0, 1, 1 } ) );
}

class CameraUpdate : public ViewTest {};

TEST_F( CameraUpdate, NewViewAndPosRebuildsMatrixAndVertices ) {
	ASSERT_EQ( callFloats( kSelNew, { kPi / 2, 1, 3, 0.7, -0.2, 0.4, 8, -3, 1 } ), 0 );
	ASSERT_EQ( setVertices( { { 1, 3, 3 }, { 1, 3, 5 } } ), 0 );
	// Only the angles and the position are passed, so the projection comes from the earlier call.
	// The result equals the example exactly, which shows that the matrix is built afresh and not
	// turned on from the previous orientation.
	ASSERT_EQ( callFloats( kSelNewViewAndPos, { 0, 0, 0, 1, 2, 3 } ), 0 );
	EXPECT_EQ( RowOf( rec(), 0 ), ( Row{ 1, 0, 0, -1 } ) );
	EXPECT_EQ( RowOf( rec(), 1 ), ( Row{ 0, -1, 0, 3 } ) );
	EXPECT_EQ( RowOf( rec(), 2 ), ( Row{ 0, 0, -2, 7 } ) );
	EXPECT_EQ( RowOf( rec(), 3 ), ( Row{ 0, 0, 1, -2 } ) );
	EXPECT_EQ( Trans( rec(), 1 ), ( std::array<float, 4>{ 0, 0, 1, 1 } ) );
	EXPECT_EQ( Trans( rec(), 2 ), ( std::array<float, 4>{ 0, 0, -3, 3 } ) );
}

TEST_F( CameraUpdate, NewViewAndPosWithoutModelRebuildsTheMatrix ) {
	ASSERT_EQ( callFloats( kSelNew, { kPi / 2, 1, 3, 0.7, -0.2, 0.4, 8, -3, 1 } ), 0 );
	ASSERT_EQ( callFloats( kSelNewViewAndPos, { 0, 0, 0, 1, 2, 3 } ), 0 );
	EXPECT_EQ( RowOf( rec(), 2 ), ( Row{ 0, 0, -2, 7 } ) );
	// With no model set there is no output array, and the call must succeed without making one.
	EXPECT_EQ( rec().transVerts, nullptr );
}

TEST_F( CameraUpdate, FailedNewViewAndPosKeepsMatrixAndVertices ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	ASSERT_EQ( setVertices( { { 1, 3, 3 }, { 1, 3, 5 } } ), 0 );
	const auto matrix = Bytes( rec().transformMx, sizeof( rec().transformMx ) );
	// Three elements are copied for two vertices because the unused element 0 comes first.
	const auto verts = Bytes( rec().transVerts, 3 * sizeof( TransVertex ) );
	Values values( host );
	EXPECT_EQ( callValues( kSelNewViewAndPos, { values.f( 0.5 ), values.f( 0.25 ), values.str( "x" ), values.f( 9 ), values.f( 9 ), values.f( 9 ) } ),
		standin::kHostErr_BadType );
	// The string is the third argument, so the first two angles are new while the roll and the
	// position are still the example camera's.
	EXPECT_EQ( rec().phi, 0.5f );
	EXPECT_EQ( rec().theta, 0.25f );
	EXPECT_EQ( rec().psi, 0.0f );
	EXPECT_EQ( rec().a, 1.0f );
	EXPECT_EQ( rec().b, 2.0f );
	EXPECT_EQ( rec().h, 3.0f );
	EXPECT_EQ( Bytes( rec().transformMx, sizeof( rec().transformMx ) ), matrix );
	EXPECT_EQ( Bytes( rec().transVerts, 3 * sizeof( TransVertex ) ), verts );
}

TEST_F( CameraUpdate, SetPortParametersStoresAndRecomputesNothing ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	ASSERT_EQ( setVertices( { { 1, 3, 3 } } ), 0 );
	const auto matrix = Bytes( rec().transformMx, sizeof( rec().transformMx ) );
	const auto verts = Bytes( rec().transVerts, 2 * sizeof( TransVertex ) );
	ASSERT_EQ( callFloats( kSelSetPortParameters, { 100.5, -20, 3 } ), 0 );
	EXPECT_EQ( rec().viewH, 100.5f );
	EXPECT_EQ( rec().viewV, -20.0f );
	EXPECT_EQ( rec().viewScale, 3.0f );
	EXPECT_EQ( Bytes( rec().transformMx, sizeof( rec().transformMx ) ), matrix );
	EXPECT_EQ( Bytes( rec().transVerts, 2 * sizeof( TransVertex ) ), verts );

	Values values( host );
	// The same rule of storing in order holds here: 7 is kept, and the failure at the second
	// argument leaves the other two at -20 and 3.
	EXPECT_EQ( callValues( kSelSetPortParameters, { values.f( 7 ), values.str( "y" ), values.f( 8 ) } ), standin::kHostErr_BadType );
	EXPECT_EQ( rec().viewH, 7.0f );
	EXPECT_EQ( rec().viewV, -20.0f );
	EXPECT_EQ( rec().viewScale, 3.0f );
}

class ModelVertices : public ViewTest {};

TEST_F( ModelVertices, EmptyListGivesEmptyModelWithItsUnusedElement ) {
	ASSERT_EQ( setVertices( { { 1, 2, 3 } } ), 0 );
	ASSERT_EQ( setVertices( {} ), 0 );
	EXPECT_EQ( rec().numVerts, 0 );
	EXPECT_NE( rec().modelVerts, nullptr );
	EXPECT_NE( rec().transVerts, nullptr );
	const std::vector<MoaUlong> & sizes = host.allocSizes();
	// Without this check, an index of size minus 2 would wrap round to a huge number on a short
	// list.
	ASSERT_GE( sizes.size(), 2u );
	// An array holds one element more than the model has vertices, so an empty model still asks
	// for one of each, first for the model and then for the transformed vertices.
	EXPECT_EQ( sizes[sizes.size() - 2], sizeof( ModelVertex ) );
	EXPECT_EQ( sizes[sizes.size() - 1], sizeof( TransVertex ) );
}

TEST_F( ModelVertices, MissingArgumentIsAnEmptyList ) {
	ASSERT_EQ( setVertices( { { 1, 2, 3 } } ), 0 );
	// Unlike the camera calls, this one treats a missing argument as valid input and clears the
	// model.
	EXPECT_EQ( callValues( kSelSetModelVertices, {} ), 0 );
	EXPECT_EQ( rec().numVerts, 0 );
}

TEST_F( ModelVertices, UnreadableCoordinatesAreZero ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	Values values( host );
	MoaMmValue list = host.makeList();
	values.keep( list );
	// Each value made for a vertex is released once it has been appended, and so is the vertex
	// itself, so the helper gives back what it made.
	auto add = [&]( std::vector<MoaMmValue> items ) {
		MoaMmValue vertex = host.makeList();
		for ( MoaMmValue & item : items ) {
			host.append( vertex, item );
			host.release( item );
		}
		host.append( list, vertex );
		host.release( vertex );
	};
	// An integer counts as a coordinate, and items past the third are ignored.
	add( { host.makeFloat( 1.5 ), host.makeInteger( -2 ), host.makeFloat( 3.25 ), host.makeString( "never read" ) } );
	add( { host.makeFloat( 4 ), host.makeString( "y" ), host.makeFloat( 6 ) } );
	add( { host.makeFloat( 7 ) } );
	// An element that is not a list still takes up a vertex number, so the vertices after it keep
	// their places.
	host.append( list, values.str( "not a vertex" ) );
	// Each coordinate is read on its own: two unreadable ones become zero and the 9 after them is
	// still used.
	add( { host.makeSymbol( "x" ), host.makePropList(), host.makeFloat( 9 ) } );

	ASSERT_EQ( callValues( kSelSetModelVertices, { list } ), 0 );
	ASSERT_EQ( rec().numVerts, 5 );
	struct Expect {
		float x, y, z;
	};
	const Expect expected[5] = { { 1.5f, -2, 3.25f }, { 4, 0, 6 }, { 7, 0, 0 }, { 0, 0, 0 }, { 0, 0, 9 } };
	for ( int i = 0; i < 5; i++ ) {
		const ModelVertex & m = rec().modelVerts[i + 1];
		EXPECT_EQ( m.x, expected[i].x ) << i + 1;
		EXPECT_EQ( m.y, expected[i].y ) << i + 1;
		EXPECT_EQ( m.z, expected[i].z ) << i + 1;
	}
	// transformed like every other vertex: (0, 0, 0) under the example camera
	EXPECT_EQ( Trans( rec(), 4 ), ( std::array<float, 4>{ -1, 3, 7, -2 } ) );
}

TEST_F( ModelVertices, ASecondModelReplacesTheFirst ) {
	ASSERT_EQ( newExampleCamera(), 0 );
	ASSERT_EQ( setVertices( { { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 } } ), 0 );
	ASSERT_EQ( setVertices( { { 1, 3, 5 } } ), 0 );
	EXPECT_EQ( rec().numVerts, 1 );
	// At z = 5 this vertex gives -3 and 3, which none of the three replaced vertices would give.
	EXPECT_EQ( Trans( rec(), 1 ), ( std::array<float, 4>{ 0, 0, -3, 3 } ) );
}

TEST_F( ModelVertices, RefusedAllocationLeavesAnEmptyModel ) {
	struct Case {
		int refused;
		bool modelKept;
	};
	// The first allocation is the model's and the second the transformed vertices', so refusing
	// the second leaves a model block with no output array beside it.
	const Case cases[] = { { 1, false }, { 2, true } };
	for ( const Case & c : cases ) {
		standin::Host h;
		{
			testing_support::ViewObject v( h );
			Values values( h );
			const MoaMmValue first = values.vertices( { { 1, 1, 1 } } );
			const MoaMmValue second = values.vertices( { { 1, 3, 3 }, { 1, 3, 5 } } );
			ASSERT_EQ( v.call( kSelSetModelVertices, { first } ), 0 );
			// The request number is counted from the host's running total. Both lists are built
			// beforehand so that their own requests cannot shift it.
			h.failAllocAt( h.allocRequests() + c.refused );
			// The call reports success even when memory is refused; the count of zero is what
			// shows it. The first model is gone too, not restored.
			EXPECT_EQ( v.call( kSelSetModelVertices, { second } ), 0 );
			h.failAllocAt( 0 );
			EXPECT_EQ( v.record->numVerts, 0 );
			EXPECT_EQ( v.record->modelVerts != nullptr, c.modelKept );
			EXPECT_EQ( v.record->transVerts, nullptr );
			// the camera still moves safely over the empty model
			EXPECT_EQ( v.call( kSelNewViewAndPos, { values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ), values.f( 0 ) } ), 0 );
			// and the next model takes the place of the stranded block
			ASSERT_EQ( v.call( kSelSetModelVertices, { second } ), 0 );
			EXPECT_EQ( v.record->numVerts, 2 );
		}
		EXPECT_TRUE( h.alive().clean() ) << Leaks( h.alive() );
	}
}

/*
	The transform against a plain double-precision evaluation of the same
	sums, in the same order, over random cameras and vertices: every
	component must agree as a float, bit for bit.
*/
TEST_F( ModelVertices, TransformMatchesThePlainDoubleSumsBitForBit ) {
	std::mt19937 rng( 20240611u );
	// These distributions may give other numbers in another library, which does no harm here
	// because the expected values are computed from the record itself.
	std::uniform_real_distribution<double> angle( -7.0, 7.0 );
	std::uniform_real_distribution<double> coord( -500.0, 500.0 );
	std::uniform_real_distribution<double> fov( 0.1, 3.0 );

	constexpr int kVerts = 40;
	std::vector<std::array<double, 3>> verts;
	for ( int i = 0; i < kVerts; i++ ) {
		verts.push_back( { coord( rng ), coord( rng ), coord( rng ) } );
	}
	ASSERT_EQ( callFloats( kSelNew, { fov( rng ), 0.5, 800, angle( rng ), angle( rng ), angle( rng ), coord( rng ), coord( rng ), coord( rng ) } ), 0 );
	ASSERT_EQ( setVertices( verts ), 0 );

	int mismatches = 0;
	for ( int camera = 0; camera < 100; camera++ ) {
		if ( camera % 10 == 0 ) {
			// Every tenth round changes the projection, so ten are tried. The zero angles and
			// position do not matter, as the next call replaces them and transforms the vertices.
			ASSERT_EQ( callFloats( kSelNew, { fov( rng ), 0.25 + camera, 900, 0, 0, 0, 0, 0, 0 } ), 0 );
		}
		ASSERT_EQ( callFloats( kSelNewViewAndPos, { angle( rng ), angle( rng ), angle( rng ), coord( rng ), coord( rng ), coord( rng ) } ), 0 );
		const ClQuilSc & r = rec();
		const float * m = r.transformMx;
		for ( int i = 1; i <= kVerts; i++ ) {
			const ModelVertex & v = r.modelVerts[i];
			// Coordinates are held in single precision, so the sums below must start from the
			// stored floats and not from the doubles that were passed in.
			ASSERT_EQ( v.x, static_cast<float>( verts[i - 1][0] ) );
			const float got[4] = { r.transVerts[i].x, r.transVerts[i].y, r.transVerts[i].z, r.transVerts[i].w };
			for ( int k = 0; k < 4; k++ ) {
				// The product of two floats is exact in a double, so only the additions round.
				// Their order of y, x, z and constant must match the transform's, since another
				// order can change the last bit.
				double sum = static_cast<double>( m[4 * k + 1] ) * v.y;
				sum = sum + static_cast<double>( m[4 * k + 0] ) * v.x;
				sum = sum + static_cast<double>( m[4 * k + 2] ) * v.z;
				sum = sum + static_cast<double>( m[4 * k + 3] );
				const float want = static_cast<float>( sum );
				// The count goes up for each differing component but only the first five are
				// reported, which keeps a broken transform from flooding the log with up to 16000
				// failures.
				if ( std::memcmp( &want, &got[k], sizeof( float ) ) != 0 && ++mismatches <= 5 ) {
					ADD_FAILURE() << "camera " << camera << " vertex " << i << " row " << k << ": " << got[k] << " != " << want;
				}
			}
		}
	}
	EXPECT_EQ( mismatches, 0 );
}

}

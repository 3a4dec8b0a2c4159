// Quad database, output quad records, the visible list and the range query.
#include "ViewTestSupport.h"

#include <climits>
#include <limits>
#include <string>

using namespace xtra_tests;

namespace {

// an output record read back through the host's values
struct QuadRecord {
	MoaLong id = 0;
	std::vector<std::array<double, 2>> corners;
	double depth = 0;
	MoaLong membRef = 0;
};

// Returns a value, so it can use only EXPECT and ADD_FAILURE: gtest's ASSERT macros need a void
// function. A record of the wrong shape fails the test and comes back with the defaults, an empty
// corners vector among them, so callers must check the size before they index corners.
QuadRecord Decode( const standin::Host & host, const MoaMmValue & record ) {
	QuadRecord out;
	EXPECT_EQ( host.kind( record ), standin::ValueKind::PropList );
	// The kind is tested again because EXPECT does not stop, and the reads below take elements 0
	// to 3 without a further check.
	if ( host.kind( record ) != standin::ValueKind::PropList || host.count( record ) != 4 ) {
		ADD_FAILURE() << "record is not a property list of four";
		return out;
	}
	const char * const keys[4] = { "ID", "quad", "depth", "membRef" };
	// The keys are compared by position, so the order of the properties is part of what is tested,
	// not just their presence.
	for ( size_t i = 0; i < 4; i++ ) {
		EXPECT_EQ( host.kind( host.keyAt( record, i ) ), standin::ValueKind::Symbol );
		EXPECT_EQ( host.symbolName( host.keyAt( record, i ) ), keys[i] );
	}
	const MoaMmValue & id = host.elementAt( record, 0 );
	const MoaMmValue & quad = host.elementAt( record, 1 );
	const MoaMmValue & depth = host.elementAt( record, 2 );
	const MoaMmValue & membRef = host.elementAt( record, 3 );
	EXPECT_EQ( host.kind( id ), standin::ValueKind::Integer );
	EXPECT_EQ( host.kind( depth ), standin::ValueKind::Float );
	EXPECT_EQ( host.kind( membRef ), standin::ValueKind::Integer );
	EXPECT_EQ( host.kind( quad ), standin::ValueKind::List );
	out.id = host.integerOf( id );
	out.depth = host.floatOf( depth );
	out.membRef = host.integerOf( membRef );
	EXPECT_EQ( host.count( quad ), 4u );
	for ( size_t c = 0; c < host.count( quad ); c++ ) {
		const MoaMmValue & point = host.elementAt( quad, c );
		EXPECT_EQ( host.kind( point ), standin::ValueKind::List );
		EXPECT_EQ( host.count( point ), 2u );
		// Starts at -1 so that a coordinate absent from a short point cannot pass for the 0 of a
		// corner behind the camera.
		std::array<double, 2> xy = { -1, -1 };
		for ( size_t k = 0; k < 2 && k < host.count( point ); k++ ) {
			EXPECT_EQ( host.kind( host.elementAt( point, k ) ), standin::ValueKind::Float );
			xy[k] = host.floatOf( host.elementAt( point, k ) );
		}
		out.corners.push_back( xy );
	}
	return out;
}

// Goes through Decode for each record, so a test that compares just the IDs also checks the layout
// of every record in the list.
std::vector<MoaLong> IdsOf( const standin::Host & host, const MoaMmValue & result ) {
	std::vector<MoaLong> ids;
	for ( size_t i = 0; i < host.count( result ); i++ ) {
		ids.push_back( Decode( host, host.elementAt( result, i ) ).id );
	}
	return ids;
}

// Both ends are included, and last below first gives an empty list: Range( 1, 0 ) is what an empty
// database should return. last must stay below the largest MoaLong, since id has to step past it
// to end the loop.
std::vector<MoaLong> Range( MoaLong first, MoaLong last ) {
	std::vector<MoaLong> ids;
	for ( MoaLong id = first; id <= last; id++ ) {
		ids.push_back( id );
	}
	return ids;
}

class Quads : public ViewTest {
protected:
	// getQuadListByID; the result list is released with the test's values
	MoaError queryRange( Values & values, MoaLong s, MoaLong n, MoaMmValue * result ) {
		*result = MoaMmValue{ 0, 0 };
		// The two arguments are a start and a count added to it, not a first and a last ID: s 3
		// and n 2 ask for quads 3, 4 and 5. The result was zeroed beforehand, so keep gets a void
		// value if the call sets none.
		const MoaError err = callValues( kSelGetQuadListByID, { values.i( s ), values.i( n ) }, result );
		values.keep( *result );
		return err;
	}

	// a model of count vertices whose transforms are then set by hand
	void setTransformed( const std::vector<TransVertex> & tv ) {
		// The zero vertices serve to give the record arrays of the right size; their transforms
		// are then overwritten. A failed ASSERT leaves this helper alone and not the calling test.
		std::vector<std::array<double, 3>> verts( tv.size(), { 0, 0, 0 } );
		ASSERT_EQ( setVertices( verts ), 0 );
		for ( size_t i = 0; i < tv.size(); i++ ) {
			// Vertex indices start at 1, so element i of tv becomes vertex i + 1.
			rec().transVerts[i + 1] = tv[i];
		}
	}

	std::vector<std::vector<MoaLong>> numberedQuads( int count ) {
		std::vector<std::vector<MoaLong>> rows;
		for ( int i = 1; i <= count; i++ ) {
			// The membRef is the ID plus 100, which lets a test see that a record carries the data
			// of its own quad and not just the right ID.
			rows.push_back( { 1, 2, 3, 4, 100 + i } );
		}
		return rows;
	}
};

TEST_F( Quads, DatabaseStoresFiveFieldsOfEachElement ) {
	Values values( host );
	// The rows cover an exact one, one with a sixth element to be ignored, one with values that
	// are no valid vertex index but must be stored unchanged, and a short one whose remaining
	// fields become 0.
	MoaMmValue list = values.quads( { { 1, 2, 3, 4, 101 }, { 3, 4, 5, 6, 102, 999 }, { 0, -1, 70000, INT_MIN, -5 }, { 7, 8 } } );
	host.append( list, values.str( "not a quad" ) );
	MoaMmValue mixed = host.makeList();
	// Only integers are taken: the float 2.0 and the string "3" are stored as 0, and the integers
	// after them still land in their own fields.
	const MoaMmValue items[5] = { values.i( 9 ), values.f( 2.0 ), values.str( "3" ), values.i( 4 ), values.i( 5 ) };
	for ( const MoaMmValue & item : items ) {
		host.append( mixed, item );
	}
	host.append( list, mixed );
	// The list holds its own reference to the row, so the one from makeList is given back here.
	host.release( mixed );

	ASSERT_EQ( callValues( kSelSetQuadDB, { list } ), 0 );
	// The string counts as a quad with five zeros. Skipping it would shift the IDs of the rows
	// behind it.
	ASSERT_EQ( rec().numQuads, 6 );
	const QuadRec expected[6] = {
		{ 1, 2, 3, 4, 101 }, { 3, 4, 5, 6, 102 }, { 0, -1, 70000, INT_MIN, -5 }, { 7, 8, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, { 9, 0, 0, 4, 5 }
	};
	for ( int i = 0; i < 6; i++ ) {
		const QuadRec & q = rec().quadDB[i + 1];
		const MoaLong got[5] = { q.vertex1, q.vertex2, q.vertex3, q.vertex4, q.membRef };
		const MoaLong want[5] = { expected[i].vertex1, expected[i].vertex2, expected[i].vertex3, expected[i].vertex4, expected[i].membRef };
		for ( int k = 0; k < 5; k++ ) {
			EXPECT_EQ( got[k], want[k] ) << "quad " << i + 1 << " field " << k + 1;
		}
	}
}

TEST_F( Quads, DatabaseIsOneBlockOfRecordsAndStamps ) {
	// Makes the object before the count is read, so that the allocations of its creation stay out
	// of the difference.
	view();
	const uint64_t before = host.allocRequests();
	ASSERT_EQ( setQuads( numberedQuads( 2 ) ), 0 );
	EXPECT_EQ( host.allocRequests() - before, 1u );
	// IDs start at 1 and slot 0 is left over, so two quads take three records and three stamps.
	EXPECT_EQ( host.allocSizes().back(), 3 * ( sizeof( QuadRec ) + sizeof( MoaUlong ) ) );
}

TEST_F( Quads, EveryNewDatabaseReplacesTheOldOneWhole ) {
	Values values( host );
	// The steps run in order on one object, so each starts from the database the step before it
	// left behind.
	struct Step {
		const char * name;
		int quads;
		bool refuse;
		bool missing;
		MoaLong numQuads;
		bool block;
	};
	const Step steps[] = {
		{ "ten", 10, false, false, 10, true },
		{ "smaller", 3, false, false, 3, true },
		{ "empty", 0, false, false, 0, true },
		{ "refused", 4, true, false, 0, false },
		{ "again", 2, false, false, 2, true },
		{ "missing argument", 0, false, true, 0, true }
	};
	for ( const Step & s : steps ) {
		if ( s.refuse ) {
			// Requests are numbered over the life of the host, so the next one is the total so far
			// plus 1. That is the database block, since setQuads makes a single request.
			host.failAllocAt( host.allocRequests() + 1 );
		}
		const MoaError err = s.missing ? callValues( kSelSetQuadDB, {} ) : setQuads( numberedQuads( s.quads ) );
		// Ends the refusal before the checks, so the query below and the next step can allocate
		// again.
		host.failAllocAt( 0 );
		// Neither a refused block nor an absent argument is an error to the caller; both show as
		// an empty database.
		EXPECT_EQ( err, 0 ) << s.name;
		EXPECT_EQ( rec().numQuads, s.numQuads ) << s.name;
		// An empty list still gets a block, for slot 0. After a refusal the pointer must be null,
		// so that the old block is not used again.
		EXPECT_EQ( rec().quadDB != nullptr, s.block ) << s.name;
		MoaMmValue result{};
		// Asks for quads 1 to 21, more than any step stores, so quads left over from a larger
		// database would show up in the result.
		ASSERT_EQ( queryRange( values, 1, 20, &result ), 0 );
		EXPECT_EQ( IdsOf( host, result ), Range( 1, s.numQuads ) ) << s.name;
	}
}

class QuadRecords : public Quads {};

TEST_F( QuadRecords, CornersAndDepthFromTheTransformedVertices ) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// A corner with w above 0 lands at centre + viewScale * x / w: with x 1, w 2 and scale 100
	// that is 320 + 50 = 370. The depth is viewScale / 4 times the sum of the four z, which are
	// not divided by w. A corner that is behind, has a NaN w or names no vertex of the model gives
	// stage position 0, 0 and adds 1000000 to the sum.
	struct Case {
		const char * name;
		float viewScale;
		std::array<TransVertex, 4> tv;
		std::array<MoaLong, 4> corners;	 // vertex indices of the quad
		std::array<std::array<double, 2>, 4> stage;
		// The sum is kept in single precision, where neighbouring values near 1000000 are 0.0625
		// apart. Adding 0.03 is less than half that step and changes nothing, so three of them
		// leave 1000000 and a depth of 500000 at scale 2.
		double depth;
	};
	// A vertex with x and y 0 in front of the camera projects to the port centre, which tells it
	// apart from a corner behind, whose position is 0, 0.
	const std::array<double, 2> centre = { 320, 240 };
	const std::array<double, 2> zero = { 0, 0 };
	const Case cases[] = {
		{ "stage mapping", 100, { { { 1, -0.5f, 3, 2 }, { 1, -0.5f, 3, 2 }, { -2, 4, 1, 4 }, { 0, 0, 0, 1 } } }, { 1, 2, 3, 4 },
			{ { { 370, 215 }, { 370, 215 }, { 270, 340 }, centre } }, 25.0 * 7 },
		{ "mean depth", 2, { { { 0, 0, 1, 1 }, { 0, 0, 2, 1 }, { 0, 0, 3, 1 }, { 0, 0, 4, 1 } } }, { 1, 2, 3, 4 },
			{ { centre, centre, centre, centre } }, 5.0 },
		{ "fourth behind", 2, { { { 0, 0, 1, 1 }, { 0, 0, 2, 1 }, { 0, 0, 3, 1 }, { 5, 5, 4, -1 } } }, { 1, 2, 3, 4 },
			{ { centre, centre, centre, zero } }, 0.5 * ( 1.0 + 2.0 + 3.0 + 1000000.0 ) },
		{ "w zero", 2, { { { 0, 0, 1, 1 }, { 0, 0, 2, 1 }, { 0, 0, 3, 1 }, { 5, 5, 4, 0 } } }, { 1, 2, 3, 4 },
			{ { centre, centre, centre, zero } }, 500003.0 },
		{ "w NaN", 2, { { { 0, 0, 1, 1 }, { 0, 0, 2, 1 }, { 0, 0, 3, 1 }, { 5, 5, 4, nan } } }, { 1, 2, 3, 4 },
			{ { centre, centre, centre, zero } }, 500003.0 },
		{ "sum rounded at every corner", 2, { { { 5, 5, 4, -1 }, { 0, 0, 0.03f, 1 }, { 0, 0, 0.03f, 1 }, { 0, 0, 0.03f, 1 } } }, { 1, 2, 3, 4 },
			{ { zero, centre, centre, centre } }, 500000.0 },  // each 0.03 is lost against 1000000.0
		{ "all behind", 2, { { { 1, 1, 1, -1 }, { 1, 1, 1, -2 }, { 1, 1, 1, 0 }, { 1, 1, 1, -0.0f } } }, { 1, 2, 3, 4 },
			{ { zero, zero, zero, zero } }, 2000000.0 },
		{ "vertex outside the model", 2, { { { 0, 0, 1, 1 }, { 0, 0, 2, 1 }, { 0, 0, 3, 1 }, { 0, 0, 4, 1 } } }, { 1, 2, 3, 5 },
			{ { centre, centre, centre, zero } }, 500003.0 },
		{ "vertex 0 and negative", 2, { { { 0, 0, 1, 1 }, { 0, 0, 2, 1 }, { 0, 0, 3, 1 }, { 0, 0, 4, 1 } } }, { 0, 2, -1, 4 },
			{ { zero, centre, zero, centre } }, 0.5 * ( 2000000.0 + 6.0 ) }
	};
	for ( const Case & c : cases ) {
		setTransformed( { c.tv.begin(), c.tv.end() } );
		ASSERT_EQ( setQuads( { { c.corners[0], c.corners[1], c.corners[2], c.corners[3], -7 } } ), 0 );
		ASSERT_EQ( callFloats( kSelSetPortParameters, { 320, 240, c.viewScale } ), 0 );
		Values values( host );
		MoaMmValue result{};
		ASSERT_EQ( queryRange( values, 1, 0, &result ), 0 );
		ASSERT_EQ( host.count( result ), 1u ) << c.name;
		const QuadRecord r = Decode( host, host.elementAt( result, 0 ) );
		EXPECT_EQ( r.id, 1 ) << c.name;
		EXPECT_EQ( r.membRef, -7 ) << c.name;
		// Compared without a tolerance. The w values in front are powers of two, so their
		// reciprocals are exact and the expected numbers can be written down directly.
		EXPECT_EQ( r.depth, c.depth ) << c.name;
		for ( size_t k = 0; k < 4 && k < r.corners.size(); k++ ) {
			EXPECT_EQ( r.corners[k][0], c.stage[k][0] ) << c.name << " corner " << k + 1;
			EXPECT_EQ( r.corners[k][1], c.stage[k][1] ) << c.name << " corner " << k + 1;
		}
	}
}

TEST_F( QuadRecords, StageCoordinatesStayInDoublePrecision ) {
	// 1 / w' is rounded to single precision; the stage sums are not
	setTransformed( { { 1, 1, 0.5f, 3 } } );
	ASSERT_EQ( setQuads( { { 1, 1, 1, 1, 0 } } ), 0 );
	ASSERT_EQ( callFloats( kSelSetPortParameters, { 0.1, 0.2, 0.7 } ), 0 );
	Values values( host );
	MoaMmValue result{};
	ASSERT_EQ( queryRange( values, 1, 0, &result ), 0 );
	const QuadRecord r = Decode( host, host.elementAt( result, 0 ) );
	// Rounded to float and then widened to double, so the products and sums below are carried out
	// in double.
	const double third = static_cast<float>( 1.0 / 3.0 );
	const double x = third * 1.0f * 0.7f + 0.1f;
	const double y = third * 1.0f * 0.7f + 0.2f;
	EXPECT_EQ( r.corners[0][0], x );
	EXPECT_EQ( r.corners[0][1], y );
	// Guards the test itself: if x fitted a float, a version that rounded the stage sums to single
	// precision would pass as well.
	EXPECT_NE( x, static_cast<double>( static_cast<float>( x ) ) );
	// The depth, unlike the stage position, is rounded to single precision twice: first the
	// quarter of the scale, then its product with the z sum 4 * 0.5 = 2.
	const float s = static_cast<float>( 0.7f * 0.25 );
	EXPECT_EQ( r.depth, static_cast<double>( static_cast<float>( s * 2.0 ) ) );
}

TEST_F( QuadRecords, NoModelPutsEveryCornerBehindTheCamera ) {
	ASSERT_EQ( setQuads( { { 1, 2, 3, 4, 12 } } ), 0 );
	Values values( host );
	MoaMmValue result{};
	ASSERT_EQ( queryRange( values, 1, 0, &result ), 0 );
	const QuadRecord r = Decode( host, host.elementAt( result, 0 ) );
	for ( const auto & corner : r.corners ) {
		EXPECT_EQ( corner, ( std::array<double, 2>{ 0, 0 } ) );
	}
	// The scale is still the 1 set at creation, so four corners of 1000000 average to 1000000.
	EXPECT_EQ( r.depth, 1000000.0 );
	EXPECT_EQ( r.membRef, 12 );
}

TEST_F( QuadRecords, HostCallsComeInTheRecordsOrder ) {
	setTransformed( { { 1, 1, 1, 1 }, { 1, 1, 1, 0 } } );
	ASSERT_EQ( setQuads( { { 1, 2, 1, 9, 5 } } ), 0 );	// in front, behind, in front, no such vertex
	CallLog log;
	log.attach( rec() );
	Values values( host );
	MoaMmValue result{};
	const MoaError err = queryRange( values, 1, 0, &result );
	// Detached before the ASSERT, which could otherwise leave the test with the record still
	// attached to a log that is about to be destroyed.
	log.restore( rec() );
	ASSERT_EQ( err, 0 );

	// Each coordinate is converted, appended and released, then the finished point is appended to
	// the quad's list and released. The list holds its own reference, so every value made needs
	// its release.
	const std::vector<std::string> front = { "newList", "floatToValue", "appendToList", "releaseValue",
		"floatToValue", "appendToList", "releaseValue", "appendToList", "releaseValue" };
	// A corner behind appends the cached zero twice. Nothing is converted, and the cached value
	// must not be released; the one release is that of the point.
	const std::vector<std::string> behind = { "newList", "appendToList", "appendToList", "appendToList", "releaseValue" };
	// Both arguments are converted before the result list is made. The property names cause no
	// calls because their symbols are cached too.
	std::vector<std::string> expected = { "valueToInteger", "valueToInteger", "newList",
		"newPropList", "integerToValue", "appendProp", "releaseValue", "newList" };
	for ( const auto * corner : { &front, &behind, &front, &behind } ) {
		expected.insert( expected.end(), corner->begin(), corner->end() );
	}
	const std::vector<std::string> tail = { "appendProp", "releaseValue", "floatToValue", "appendProp", "releaseValue",
		"integerToValue", "appendProp", "releaseValue", "appendToList", "releaseValue" };
	expected.insert( expected.end(), tail.begin(), tail.end() );
	EXPECT_EQ( log.calls, expected );
	EXPECT_EQ( Decode( host, host.elementAt( result, 0 ) ).membRef, 5 );
}

class VisibleList : public Quads {};

TEST_F( VisibleList, AQuadIsEmittedOncePerQuery ) {
	ASSERT_EQ( setQuads( numberedQuads( 10 ) ), 0 );
	Values values( host );
	MoaMmValue list = values.keep( host.makeList() );
	// Starts a query: the count returns to 0 and every quad can be emitted again.
	rec().newVisList();
	// Holds repeats of 3 and 7, and IDs outside 1 to 10, both extremes included. Each of these
	// must be dropped without using a slot of the visible list.
	const MoaLong ids[] = { 3, 7, 3, 0, -1, 11, INT_MIN, INT_MAX, 7, 10 };
	for ( MoaLong id : ids ) {
		rec().addToVisList( id, &list );
	}
	EXPECT_EQ( IdsOf( host, list ), ( std::vector<MoaLong>{ 3, 7, 10 } ) );
	EXPECT_EQ( rec().visCount, 3 );
	EXPECT_EQ( rec().visList[1], 3 );
	EXPECT_EQ( rec().visList[2], 7 );
	EXPECT_EQ( rec().visList[3], 10 );

	// the next query starts afresh
	rec().newVisList();
	rec().addToVisList( 3, &list );
	// The same list is used again, so the new 3 follows the IDs of the first query.
	EXPECT_EQ( IdsOf( host, list ), ( std::vector<MoaLong>{ 3, 7, 10, 3 } ) );
	for ( int q = 0; q < 2; q++ ) {
		MoaMmValue result{};
		// Quad 3 was emitted just before, so getQuadListByID has to start a new query itself on
		// each call.
		ASSERT_EQ( queryRange( values, 3, 0, &result ), 0 );
		EXPECT_EQ( IdsOf( host, result ), ( std::vector<MoaLong>{ 3 } ) );
	}
}

TEST_F( VisibleList, WithoutDatabaseNothingIsEmitted ) {
	Values values( host );
	MoaMmValue list = values.keep( host.makeList() );
	rec().newVisList();
	// No quads are stored and the database pointer is null, so ID 1 has to be turned away before a
	// record is read.
	rec().addToVisList( 1, &list );
	EXPECT_EQ( host.count( list ), 0u );
	EXPECT_EQ( rec().visCount, 0 );
}

TEST_F( VisibleList, StampWrapAroundForgetsOldQueries ) {
	ASSERT_EQ( setQuads( numberedQuads( 4 ) ), 0 );
	Values values( host );
	rec().queryStamp = 0;  // the next query runs with stamp 1
	MoaMmValue result{};
	ASSERT_EQ( queryRange( values, 1, 3, &result ), 0 );
	ASSERT_EQ( IdsOf( host, result ).size(), 4u );
	rec().queryStamp = 0xFFFFFFFFu;	 // the next query wraps around to stamp 1 again
	// Quads 1 to 4 still carry stamp 1 from the first query. If the wrap did not forget those
	// stamps, they would count as already emitted and the list would be empty.
	ASSERT_EQ( queryRange( values, 1, 3, &result ), 0 );
	EXPECT_EQ( IdsOf( host, result ), Range( 1, 4 ) );
}

class RangeQuery : public Quads {};

TEST_F( RangeQuery, EmitsFromStartThroughStartPlusCount ) {
	ASSERT_EQ( setQuads( numberedQuads( 10 ) ), 0 );
	struct Case {
		MoaLong s, n;
		std::vector<MoaLong> ids;
	};
	// The end is s + n from s as given, then both ends are limited to the database: -5 and 7 end
	// at 2 and give quads 1 and 2, while 12 and 4 start at the last quad, 10. The sum needs more
	// than 32 bits: INT_MIN and -1 would wrap to INT_MAX and return all ten quads instead of none.
	const Case cases[] = {
		{ 3, 2, { 3, 4, 5 } },
		{ 3, 0, { 3 } },
		{ 3, -1, {} },
		{ 8, 5, { 8, 9, 10 } },
		{ 12, 4, { 10 } },
		{ 1, 9, Range( 1, 10 ) },
		{ 0, 2, { 1, 2 } },	 // start below 1 begins at quad 1
		{ -5, 7, { 1, 2 } },
		{ -5, 3, {} },
		{ 0, 0, {} },
		{ 3, INT_MAX, Range( 3, 10 ) },	 // start + count beyond 32 bits
		{ INT_MAX, INT_MAX, { 10 } },
		{ INT_MIN, INT_MAX, {} },
		{ INT_MIN, -1, {} }
	};
	for ( const Case & c : cases ) {
		Values values( host );
		MoaMmValue result{};
		ASSERT_EQ( queryRange( values, c.s, c.n, &result ), 0 );
		EXPECT_EQ( host.kind( result ), standin::ValueKind::List );
		const std::vector<MoaLong> ids = IdsOf( host, result );
		EXPECT_EQ( ids, c.ids ) << "s " << c.s << " n " << c.n;
		for ( size_t i = 0; i < host.count( result ); i++ ) {
			EXPECT_EQ( Decode( host, host.elementAt( result, i ) ).membRef, 100 + ids[i] );
		}
	}
}

TEST_F( RangeQuery, EmptyDatabaseGivesEmptyList ) {
	Values values( host );
	MoaMmValue result{};
	ASSERT_EQ( queryRange( values, 1, 5, &result ), 0 );
	EXPECT_EQ( host.kind( result ), standin::ValueKind::List );
	EXPECT_EQ( host.count( result ), 0u );
}

TEST_F( RangeQuery, UnconvertibleArgumentSetsNoResult ) {
	ASSERT_EQ( setQuads( numberedQuads( 3 ) ), 0 );
	Values values( host );
	rec().newVisList();
	MoaMmValue list = values.keep( host.makeList() );
	// Leaves a visible list with one entry, so the checks below can tell whether a failing call
	// started a new query before its arguments were converted.
	rec().addToVisList( 2, &list );
	struct Case {
		const char * name;
		std::vector<MoaMmValue> args;
		MoaError code;
	};
	// Neither the whole float 1 nor the string "2" is converted to an integer. An absent argument
	// has an error code of its own.
	const Case cases[] = {
		{ "float start", { values.f( 1 ), values.i( 1 ) }, standin::kHostErr_BadType },
		{ "string count", { values.i( 1 ), values.str( "2" ) }, standin::kHostErr_BadType },
		{ "count missing", { values.i( 1 ) }, kXtraErr_MissingArg },
		{ "both missing", {}, kXtraErr_MissingArg }
	};
	for ( const Case & c : cases ) {
		MoaMmValue result{ 0, 0 };
		EXPECT_EQ( callValues( kSelGetQuadListByID, c.args, &result ), c.code ) << c.name;
		// A failing call returns no empty list in place of a result; the value stays void.
		EXPECT_EQ( host.kind( result ), standin::ValueKind::Void ) << c.name;
		EXPECT_EQ( rec().visCount, 1 ) << c.name;
		EXPECT_EQ( rec().visList[1], 2 ) << c.name;
	}
}

// any number of distinct quads, each once, and nothing left alive after
TEST_F( RangeQuery, LongRangesAreReturnedWhole ) {
	for ( int count : { 1000, 5000 } ) {
		// Each length gets a host of its own, so the leak check at the end concerns that length
		// alone.
		standin::Host h;
		{
			testing_support::ViewObject v( h );
			// Declared after the object and therefore destroyed before it; both are gone when the
			// host is checked below.
			Values values( h );
			std::vector<std::vector<MoaLong>> rows;
			for ( int i = 1; i <= count; i++ ) {
				rows.push_back( { 1, 2, 3, 4, i } );
			}
			ASSERT_EQ( v.call( kSelSetQuadDB, { values.quads( rows ) } ), 0 );
			MoaMmValue result{};
			// The count is one less than the number of quads because the end is included: 1 + 999
			// reaches quad 1000.
			ASSERT_EQ( v.call( kSelGetQuadListByID, { values.i( 1 ), values.i( count - 1 ) }, &result ), 0 );
			values.keep( result );
			ASSERT_EQ( h.count( result ), static_cast<size_t>( count ) );
			for ( int i = 0; i < count; i++ ) {
				const QuadRecord r = Decode( h, h.elementAt( result, i ) );
				ASSERT_EQ( r.id, i + 1 );
				ASSERT_EQ( r.membRef, i + 1 );
			}
			EXPECT_EQ( v.record->visCount, count );
			// visCount goes on past the slots of the visible list, which keep the first IDs
			// emitted. Slot 0 is not used.
			for ( int slot = 1; slot < kVisListSize; slot++ ) {
				EXPECT_EQ( v.record->visList[slot], slot );
			}
		}
		EXPECT_TRUE( h.alive().clean() ) << count << "\n"
										 << Leaks( h.alive() );
	}
}

}

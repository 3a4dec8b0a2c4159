// setGridParameters and setGridLookUpTable: the stored grid and its table.

#include "GridScene.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace grid_test {
namespace {

using GridTable = GridScene;

TEST_F( GridTable, ParametersStoreInOrderAndStopAtFirstFailure ) {
	ASSERT_EQ( New( 1.0f, 0.0f, 0.0f, 0.0f ), 0 );
	ASSERT_EQ( SetGrid( 8, 6, 2.5, 4 ), 0 );
	EXPECT_EQ( rec->dimx, 8 );
	EXPECT_EQ( rec->dimy, 6 );
	EXPECT_EQ( rec->verticesScale, 2.5f );
	EXPECT_EQ( rec->numRaysPerView, 4 );
	// The step is the field of view from New divided by the ray count, here 1.0 / 4.
	EXPECT_EQ( rec->rayAngleStep, 0.25f );

	// the second argument is not an integer: dimx is new, the rest as before
	const MoaError err = Call( kSelSetGridParameters, { I( 3 ), F( 2.0 ), F( 7.0 ), I( 9 ) } );
	// 2.0 is refused although it is whole: a float is not converted for an integer argument. The
	// valid 7.0 and 9 behind it stay unread, so the step is still that of four rays.
	EXPECT_EQ( err, standin::kHostErr_BadType );
	EXPECT_EQ( rec->dimx, 3 );
	EXPECT_EQ( rec->verticesScale, 2.5f );
	EXPECT_EQ( rec->numRaysPerView, 4 );
	EXPECT_EQ( rec->rayAngleStep, 0.25f );

	// a missing argument fails as missing; the ones before it are stored
	EXPECT_EQ( Call( kSelSetGridParameters, { I( 5 ), I( 5 ), F( 1.5 ) } ), kXtraErr_MissingArg );
	// The scale comes third, so it is already replaced when the fourth argument turns out to be
	// missing. The record then holds a new grid beside the old ray count.
	EXPECT_EQ( rec->verticesScale, 1.5f );
	EXPECT_EQ( rec->numRaysPerView, 4 );
}

TEST_F( GridTable, RayAngleStepIsTheSingleQuotientAndNeverTraps ) {
	// New has to come first, because the step divides the field of view it stores.
	ASSERT_EQ( New( 0.7f, 0.0f, 0.0f, 0.0f ), 0 );
	ASSERT_EQ( SetGrid( 1, 1, 1.0, 3 ), 0 );
	// The comparison is exact: 0.7f is widened to double, divided by 3 and rounded to single just
	// once.
	EXPECT_EQ( rec->rayAngleStep, static_cast<float>( static_cast<double>( 0.7f ) / 3.0 ) );
	// A ray count of zero is accepted with code 0, and the division gives positive infinity.
	ASSERT_EQ( SetGrid( 1, 1, 1.0, 0 ), 0 );
	EXPECT_TRUE( std::isinf( rec->rayAngleStep ) && rec->rayAngleStep > 0.0f );
}

TEST_F( GridTable, LookupListFillsNamedFieldsAndLeavesTheRestZero ) {
	// The dimensions must be set before the table, since they fix its size and the index of each
	// cell.
	ASSERT_EQ( SetGrid( 2, 1, 1.0, 0 ), 0 );
	// [[[#north: 5, #floor: 9, #roof: 10]], [[#west: 6]]]
	TestGrid grid( 2, 1 );
	grid.at( 1, 1 ).north = 5;
	grid.at( 1, 1 ).floor = 9;
	grid.at( 1, 1 ).roof = 10;
	grid.at( 2, 1 ).west = 6;
	SetTable( grid );
	ASSERT_NE( rec->gridTable, nullptr );
	// The table has (dimx + 1) * (dimy + 1) records, so 2 x 1 cells take 3 * 2.
	EXPECT_EQ( host.allocSizes().back(), 3u * 2u * ( sizeof( GridCell ) + 1 ) );  // each record with its byte of walk bits
	const GridCell & c1 = rec->gridTable[rec->gridCoords( 1, 1 )];
	const GridCell & c2 = rec->gridTable[rec->gridCoords( 2, 1 )];
	EXPECT_EQ( c1.north, 5 );
	EXPECT_EQ( c1.south, 0 );
	EXPECT_EQ( c1.east, 0 );
	EXPECT_EQ( c1.west, 0 );
	EXPECT_EQ( c1.floor, 9 );
	EXPECT_EQ( c1.roof, 10 );
	EXPECT_EQ( c2.west, 6 );
	EXPECT_EQ( c2.north + c2.south + c2.east + c2.floor + c2.roof, 0 );
}

TEST_F( GridTable, CellsAreLaidOutColumnByColumn ) {
	ASSERT_EQ( SetGrid( 3, 8, 1.0, 0 ), 0 );
	// The index is (x - 1) * dimy + y: cell (3, 2) with dimy 8 gives 2 * 8 + 2 = 18. It is one
	// more than the index TestGrid::at uses, so record 0 belongs to no cell.
	const struct { MoaLong x, y, index; } cases[] = { { 1, 1, 1 }, { 1, 8, 8 }, { 2, 1, 9 }, { 3, 2, 18 }, { 3, 8, 24 } };
	TestGrid grid( 3, 8 );
	for ( const auto & c : cases ) {
		EXPECT_EQ( rec->gridCoords( c.x, c.y ), c.index );
		grid.at( c.x, c.y ).floor = 100 + c.index;
	}
	SetTable( grid );
	for ( const auto & c : cases ) {
		EXPECT_EQ( rec->gridTable[c.index].floor, 100 + c.index ) << c.x << "," << c.y;
	}
}

TEST_F( GridTable, ValuesThatAreNotIntegersStoreZero ) {
	ASSERT_EQ( SetGrid( 1, 1, 1.0, 0 ), 0 );
	// The cell is built by hand because SetTable can only supply integer values.
	MoaMmValue cell = host.makePropList();
	MoaMmValue keyNorth = host.makeSymbol( "north" ), keySouth = host.makeSymbol( "South" );
	MoaMmValue keyEast = host.makeSymbol( "east" ), keyOther = host.makeSymbol( "colour" );
	MoaMmValue five = host.makeFloat( 5.0 ), text = host.makeString( "7" ), seven = host.makeInteger( 7 );
	host.appendProp( cell, keyNorth, five );
	host.appendProp( cell, keySouth, text );
	host.appendProp( cell, keyEast, seven );
	host.appendProp( cell, keyOther, seven );
	MoaMmValue column = host.makeList(), list = host.makeList();
	host.append( column, cell );
	host.append( list, column );
	// The containers keep their elements alive after these releases. The outer list is left out
	// because Call releases its arguments.
	for ( MoaMmValue * v : { &cell, &keyNorth, &keySouth, &keyEast, &keyOther, &five, &text, &seven, &column } ) {
		host.release( *v );
	}
	ASSERT_EQ( Call( kSelSetGridLookUpTable, { list } ), 0 );
	const GridCell & c = rec->gridTable[1];
	EXPECT_EQ( c.north, 0 );
	EXPECT_EQ( c.south, 0 );
	EXPECT_EQ( c.east, 7 );
	// The unknown key #colour carried a 7 too, yet it reaches no field, and a field without a key
	// stays zero.
	EXPECT_EQ( c.roof, 0 );
}

TEST_F( GridTable, SurplusColumnsAndCellsAreNeverFetched ) {
	ASSERT_EQ( SetGrid( 2, 1, 1.0, 0 ), 0 );
	TestGrid big( 3, 2 );
	for ( GridCell & c : big.cells ) {
		c.floor = 1;
	}
	const uint64_t before = host.hostCalls( "getAt" );
	SetTable( big );
	// The count is exact, so it also shows that building the list and reading a cell's fields add
	// no getAt calls.
	EXPECT_EQ( host.hostCalls( "getAt" ) - before, 2u + 2u );  // two columns, one cell each

	// no dims: one record, the list counted but nothing fetched
	ASSERT_EQ( SetGrid( 0, 0, 1.0, 0 ), 0 );
	const uint64_t counted = host.hostCalls( "countElements" );
	const uint64_t fetched = host.hostCalls( "getAt" );
	SetTable( big );
	// With both dimensions 0 the size is (0 + 1) * (0 + 1), a single record.
	EXPECT_EQ( host.allocSizes().back(), sizeof( GridCell ) + 1 );
	EXPECT_NE( rec->gridTable, nullptr );
	EXPECT_EQ( host.hostCalls( "countElements" ) - counted, 1u );
	EXPECT_EQ( host.hostCalls( "getAt" ) - fetched, 0u );
}

TEST_F( GridTable, CellsTheListDoesNotReachAreClear ) {
	ASSERT_EQ( SetGrid( 4, 4, 1.0, 0 ), 0 );
	TestGrid full( 4, 4 );
	for ( GridCell & c : full.cells ) {
		// Every field starts non-zero, so anything left over from this table would show up after
		// the second one.
		c = GridCell{ 1, 2, 3, 4, 5, 6 };
	}
	SetTable( full );
	TestGrid part( 2, 1 );	// two short columns
	part.at( 1, 1 ).floor = 9;
	SetTable( part );
	ASSERT_NE( rec->gridTable, nullptr );
	// All 25 records are checked, including record 0 and those past the last cell, 16.
	for ( MoaLong i = 0; i <= 5 * 5 - 1; i++ ) {
		const GridCell & c = rec->gridTable[i];
		const bool filled = i == rec->gridCoords( 1, 1 );
		EXPECT_EQ( c.floor, filled ? 9 : 0 ) << i;
		EXPECT_EQ( c.north | c.south | c.east | c.west | c.roof, 0 ) << i;
	}
}

TEST_F( GridTable, ReplacingGivesTheOldTableBackFirst ) {
	ASSERT_EQ( SetGrid( 3, 3, 1.0, 0 ), 0 );
	SetTable( TestGrid( 3, 3 ) );
	const size_t blocks = host.alive().blocks;
	SetTable( TestGrid( 3, 3 ) );
	// An equal block count means one table was freed for the one allocated.
	EXPECT_EQ( host.alive().blocks, blocks );

	// refused allocation: the old table is gone all the same
	host.failAllocAt( host.allocRequests() + 1 );
	// SetTable also asserts a result of 0, so a refused allocation is not reported as an error;
	// the null table is the only sign.
	SetTable( TestGrid( 3, 3 ) );
	EXPECT_EQ( rec->gridTable, nullptr );
	EXPECT_EQ( host.alive().blocks, blocks - 1 );
}

TEST_F( GridTable, NoTableForSizesThatCannotBeRepresented ) {
	const MoaLong maxLong = std::numeric_limits<MoaLong>::max();
	// A dimension of -1 makes its factor zero, so the product alone would not reveal it. 65535 x
	// 65535 needs 65536 * 65536 = 2^32 records, which wraps to 0 in 32 bits.
	const struct { MoaLong dimx, dimy; } cases[] = {
		{ -1, 4 }, { 4, -1 }, { std::numeric_limits<MoaLong>::min(), 1 },
		{ 65535, 65535 }, { maxLong, 0 }, { maxLong, maxLong }, { 178956970, 0 }
	};
	for ( const auto & c : cases ) {
		ASSERT_EQ( SetGrid( 1, 1, 1.0, 0 ), 0 );
		// A valid table is in place first, so the null pointer below shows that it was dropped,
		// not that none ever existed.
		SetTable( TestGrid( 1, 1 ) );
		ASSERT_EQ( SetGrid( c.dimx, c.dimy, 1.0, 0 ), 0 );
		const uint64_t requests = host.allocRequests();
		SetTable( TestGrid( 1, 1 ) );
		EXPECT_EQ( rec->gridTable, nullptr ) << c.dimx << " x " << c.dimy;
		// The unchanged request count shows that the size is rejected before the host is asked for
		// memory.
		EXPECT_EQ( host.allocRequests(), requests ) << c.dimx << " x " << c.dimy;
	}
}

TEST_F( GridTable, MissingListGivesAnEmptyTable ) {
	ASSERT_EQ( SetGrid( 2, 2, 1.0, 0 ), 0 );
	// Leaving out the list is no error here, unlike a missing argument of setGridParameters.
	ASSERT_EQ( Call( kSelSetGridLookUpTable, {} ), 0 );
	ASSERT_NE( rec->gridTable, nullptr );
	// Nine is the full table for 2 x 2 cells, (2 + 1) * (2 + 1).
	for ( MoaLong i = 0; i < 9; i++ ) {
		EXPECT_EQ( rec->gridTable[i].floor, 0 );
	}
}

}
}

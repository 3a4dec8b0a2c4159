/*
===============================================================================

	GridScene: a view object on the stand-in host with a maze grid, driven
	through its script methods the way a movie drives it.

	Cells are described in the test's own terms (TestGrid, 1-based x and y)
	and turned into the nested lookup list of setGridLookUpTable; only the
	non-zero fields of a cell are given as keys. Quads carry no geometry
	(their corners name no vertex), so a query's result is read as the
	sequence of #ID values it emitted. Every test ends with nothing alive
	on the host.

===============================================================================
*/
#ifndef TESTS_GRID_GRIDSCENE_H
#define TESTS_GRID_GRIDSCENE_H

#include "standin/Host.h"
#include "standin/ListBuilders.h"
#include "xtra/QuilScHandlers.h"
#include "support/ViewObject.h"
#include "xtra/QuilSc.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace grid_test {

// the decimal quarter turn the start angle is built with
constexpr double kQuarterTurn = 1.5707963265;

// cells of a grid in the test's own layout
struct TestGrid {
	MoaLong dimx;
	MoaLong dimy;
	std::vector<GridCell> cells;

	TestGrid( MoaLong dimx, MoaLong dimy )
		: dimx( dimx ), dimy( dimy ), cells( static_cast<size_t>( dimx * dimy ), GridCell{} ) {}
	GridCell & at( MoaLong x, MoaLong y ) { return cells[static_cast<size_t>( ( x - 1 ) * dimy + ( y - 1 ) )]; }
};

// the angle of the first ray for a field of view and heading
inline float StartAngle( float alpha, float phi ) {
	return static_cast<float>( static_cast<double>( alpha ) * 0.5 + ( kQuarterTurn - static_cast<double>( phi ) ) );
}

class GridScene : public ::testing::Test {
protected:
	standin::Host host;
	std::unique_ptr<testing_support::ViewObject> view;
	ClQuilSc * rec = nullptr;

	void SetUp() override {
		view = std::make_unique<testing_support::ViewObject>( host );
		ASSERT_EQ( view->createResult, 0 );
		ASSERT_EQ( view->buildResult, 0 );
		rec = view->record;
	}

	void TearDown() override {
		view.reset();
		const standin::Alive alive = host.alive();
		EXPECT_TRUE( alive.clean() ) << ( alive.items.empty() ? std::string() : alive.items.front() );
	}

	MoaMmValue I( MoaLong v ) { return host.makeInteger( v ); }
	MoaMmValue F( double v ) { return host.makeFloat( v ); }

	// delivers one call with the given arguments, which it then releases
	MoaError Call( MoaLong selector, std::vector<MoaMmValue> args, MoaMmValue * result = nullptr ) {
		MoaMmValue out = { 0, 0 };
		const MoaError err = view->call( selector, args, &out );
		for ( MoaMmValue & v : args ) {
			host.release( v );
		}
		if ( result != nullptr ) {
			*result = out;
		} else {
			host.release( out );
		}
		return err;
	}

	// camera with field of view alpha looking along heading phi from (a, b)
	MoaError New( float alpha, float phi, float a, float b ) {
		return Call( kSelNew, { F( alpha ), F( 1.0 ), F( 100.0 ), F( phi ), F( 0.0 ), F( 0.0 ), F( a ), F( b ), F( 1.0 ) } );
	}
	MoaError Move( float phi, float a, float b ) {
		return Call( kSelNewViewAndPos, { F( phi ), F( 0.0 ), F( 0.0 ), F( a ), F( b ), F( 1.0 ) } );
	}
	MoaError SetGrid( MoaLong dimx, MoaLong dimy, double scale, MoaLong rays ) {
		return Call( kSelSetGridParameters, { I( dimx ), I( dimy ), F( scale ), I( rays ) } );
	}

	// appends [x1, x2, ...] to list: integers (MoaLong) or floats (double)
	template< typename T >
	void AppendList( MoaMmValue & list, std::initializer_list<T> items ) {
		static_assert( std::is_same_v<T, MoaLong> || std::is_same_v<T, double> );
		MoaMmValue element;
		if constexpr ( std::is_same_v<T, MoaLong> ) {
			element = standin::IntegerList( host, std::vector<MoaLong>( items.begin(), items.end() ) );
		} else {
			element = standin::FloatList( host, items );
		}
		host.append( list, element );
		host.release( element );
	}

	// quads 1 .. count, each on vertex 0 (no vertex: drawn as behind the camera)
	void SetQuads( MoaLong count ) {
		MoaMmValue list = standin::ListOf( host, static_cast<size_t>( count ), [&]( size_t i ) {
			return standin::IntegerList( host, { 0, 0, 0, 0, static_cast<MoaLong>( i ) + 1 } );
		} );
		ASSERT_EQ( Call( kSelSetQuadDB, { list } ), 0 );
	}

	MoaMmValue LookupList( const TestGrid & grid ) {
		return standin::LookupList( host, grid.dimx, grid.dimy, [&]( MoaLong x, MoaLong y ) {
			const GridCell & c = grid.cells[static_cast<size_t>( ( x - 1 ) * grid.dimy + ( y - 1 ) )];
			return standin::GridCellIds{ c.north, c.south, c.east, c.west, c.floor, c.roof };
		} );
	}

	void SetTable( const TestGrid & grid ) {
		ASSERT_EQ( Call( kSelSetGridLookUpTable, { LookupList( grid ) } ), 0 );
	}

	// the #ID of every record of a query's result, in order
	std::vector<MoaLong> Query( MoaError * code = nullptr ) {
		MoaMmValue result{};
		const MoaError err = Call( kSelGetQuadList, {}, &result );
		if ( code != nullptr ) {
			*code = err;
		}
		std::vector<MoaLong> ids;
		EXPECT_EQ( host.kind( result ), standin::ValueKind::List );
		for ( size_t i = 0; i < host.count( result ); i++ ) {
			const MoaMmValue & record = host.elementAt( result, i );
			EXPECT_EQ( host.symbolName( host.keyAt( record, kKeyID ) ), kQuilScRecordKeys[kKeyID] );
			ids.push_back( host.integerOf( host.elementAt( record, kKeyID ) ) );
		}
		host.release( result );
		return ids;
	}
};

}

#endif

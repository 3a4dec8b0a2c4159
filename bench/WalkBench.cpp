/*
===============================================================================

	walk/SUBJECT/D: the rays of a query walked through a D x D grid with
	walls around random solid cells (1 in 100) and nothing to emit, for
	eight camera poses an iteration, 640 rays each: the module's query
	(getQuadList through Call, with a BenchHost) against the textbook
	traversal of the same rays over the same table. The camera is put in
	place by storing its heading and position in the record, which is all
	the query reads of it. cells_per_second counts the cells entered.

===============================================================================
*/
#include "Benchmarks.h"
#include "BenchScene.h"
#include "Textbook.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

namespace {

constexpr int kWalkRays = 640;

struct WalkSet {
	Scene *					scene = nullptr;
	FanGrid					grid;
	std::vector<Fan>		fans;				// one per pose
	uint64_t				moduleCells = 0;	// per iteration, all poses
	uint64_t				textbookCells = 0;
};

void PlaceCamera( ClQuilSc * r, const Pose & p ) {
	r->phi = static_cast<float>( p.phi );
	r->a = static_cast<float>( p.a );
	r->b = static_cast<float>( p.b );
	r->h = static_cast<float>( p.h );
}

WalkSet & WalkSetOf( int side ) {
	static std::map<int, WalkSet> sets;
	WalkSet & w = sets[side];
	if ( w.scene != nullptr ) {
		return w;
	}
	w.scene = &WalkScene( side );
	w.scene->setRays( kWalkRays );
	ClQuilSc * r = w.scene->record();
	w.grid = FanGridOf( *r );
	for ( const Pose & p : w.scene->poses ) {
		PlaceCamera( r, p );
		w.fans.push_back( FanOf( *r ) );
		w.moduleCells += ModuleFanCells( *r );
		w.textbookCells += TextbookFan( w.grid, w.fans.back() );
	}
	return w;
}

void WalkModule( benchmark::State & state ) {
	WalkSet & w = WalkSetOf( static_cast<int>( state.range( 0 ) ) );
	Scene & scene = *w.scene;
	ClQuilSc * r = scene.record();
	ScriptCall call;
	UseBenchHost use( r, scene.bench );
	for ( auto _ : state ) {
		for ( const Pose & p : scene.poses ) {
			PlaceCamera( r, p );
			call.invoke( scene.iface(), kSelGetQuadList, nullptr, 0 );
		}
	}
	state.counters["cells"] = static_cast<double>( w.moduleCells );
	state.counters["cells_per_second"] = benchmark::Counter( static_cast<double>( w.moduleCells * state.iterations() ), benchmark::Counter::kIsRate );
}

void WalkTextbook( benchmark::State & state ) {
	WalkSet & w = WalkSetOf( static_cast<int>( state.range( 0 ) ) );
	for ( auto _ : state ) {
		uint64_t cells = 0;
		for ( const Fan & f : w.fans ) {
			cells += TextbookFan( w.grid, f );
		}
		benchmark::DoNotOptimize( cells );
	}
	state.counters["cells"] = static_cast<double>( w.textbookCells );
	state.counters["cells_per_second"] = benchmark::Counter( static_cast<double>( w.textbookCells * state.iterations() ), benchmark::Counter::kIsRate );
}

}

void RegisterWalkBenchmarks() {
	for ( int side : { 64, 256, 1024 } ) {
		benchmark::RegisterBenchmark( "walk/module", WalkModule )->Arg( side );
		benchmark::RegisterBenchmark( "walk/textbook", WalkTextbook )->Arg( side );
	}
}

}

/*
===============================================================================

	walk/SUBJECT/KIND/D: the rays of a query walked through a D x D walk
	grid of one kind (BenchScene.h) with nothing to emit, for eight camera
	poses an iteration, 640 rays each: the module's query (getQuadList
	through Call, with a BenchHost) against the strong walk peer (Strong.h:
	one byte a cell, sine and cosine once a fan, one division a ray; its
	cell counts must be the module's, or the suite stops), and, as a
	reference only, the textbook traversal of the same rays over the same
	walls (Textbook.h). The camera is put in place
	by storing its heading and position in the record, which is all the
	query reads of it. cells counts the cells entered an iteration.

===============================================================================
*/
#include "Benchmarks.h"
#include "BenchScene.h"
#include "Strong.h"
#include "Textbook.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace bench {

namespace {

constexpr int kWalkRays = 640;

struct WalkSet {
	Scene * scene = nullptr;
	WallGrid grid;
	ByteGrid bytes;
	std::vector<Fan> fans;	// one per pose
	std::vector<StrongFan> strongFans;
	uint64_t moduleCells = 0;  // per iteration, all poses
	uint64_t textbookCells = 0;
};

void PlaceCamera( ClQuilSc * r, const Pose & p ) {
	r->phi = static_cast<float>( p.phi );
	r->a = static_cast<float>( p.a );
	r->b = static_cast<float>( p.b );
	r->h = static_cast<float>( p.h );
}

WalkSet & WalkSetOf( WalkKind kind, int side ) {
	static std::map<std::pair<WalkKind, int>, WalkSet> sets;
	WalkSet & w = sets[{ kind, side }];
	if ( w.scene != nullptr ) {
		return w;
	}
	w.scene = &WalkScene( kind, side );
	w.scene->setRays( kWalkRays );
	ClQuilSc * r = w.scene->record();
	w.grid = WallGridOf( *r );
	w.bytes = ByteGridOf( *r );
	for ( const Pose & p : w.scene->poses ) {
		PlaceCamera( r, p );
		w.fans.push_back( FanOf( *r ) );
		w.strongFans.push_back( StrongFanOf( *r ) );
		const uint64_t module = ModuleFanCells( *r );
		const uint64_t strong = StrongWalk( w.bytes, w.strongFans.back() );
		if ( strong != module ) {
			std::fprintf( stderr, "walk peer: %llu cells on %s %d, the module %llu: not the same walk\n", static_cast<unsigned long long>( strong ),
				WalkKindName( kind ), side, static_cast<unsigned long long>( module ) );
			std::abort();
		}
		w.moduleCells += module;
		w.textbookCells += TextbookFan( w.grid, w.fans.back() );
	}
	return w;
}

void WalkModule( benchmark::State & state, WalkKind kind ) {
	WalkSet & w = WalkSetOf( kind, static_cast<int>( state.range( 0 ) ) );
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
}

void WalkPeer( benchmark::State & state, WalkKind kind ) {
	WalkSet & w = WalkSetOf( kind, static_cast<int>( state.range( 0 ) ) );
	ClQuilSc * r = w.scene->record();
	for ( auto _ : state ) {
		uint64_t cells = 0;
		for ( const Pose & p : w.scene->poses ) {
			PlaceCamera( r, p );  // as the module's benchmark does; the fan is read from the record
			cells += StrongWalk( w.bytes, StrongFanOf( *r ) );
		}
		benchmark::DoNotOptimize( cells );
	}
	state.counters["cells"] = static_cast<double>( w.moduleCells );
}

void WalkTextbook( benchmark::State & state, WalkKind kind ) {
	WalkSet & w = WalkSetOf( kind, static_cast<int>( state.range( 0 ) ) );
	for ( auto _ : state ) {
		uint64_t cells = 0;
		for ( const Fan & f : w.fans ) {
			cells += TextbookFan( w.grid, f );
		}
		benchmark::DoNotOptimize( cells );
	}
	state.counters["cells"] = static_cast<double>( w.textbookCells );
}

}

void RegisterWalkBenchmarks() {
	const struct {
		WalkKind kind;
		int side;
	} grids[] = {
		{ WalkKind::Empty, 1024 }, { WalkKind::Sparse, 1024 }, { WalkKind::Solid30, 64 }, { WalkKind::Perfect, 256 }
	};
	for ( const auto & g : grids ) {
		const WalkKind kind = g.kind;
		const std::string name = WalkKindName( kind );
		Counted( benchmark::RegisterBenchmark( ( "walk/module/" + name ).c_str(), [kind]( benchmark::State & s ) { WalkModule( s, kind ); } ) )->Arg( g.side );
		Counted( benchmark::RegisterBenchmark( ( "walk/peer/" + name ).c_str(), [kind]( benchmark::State & s ) { WalkPeer( s, kind ); } ) )->Arg( g.side );
		Counted( benchmark::RegisterBenchmark( ( "walk/textbook/" + name ).c_str(), [kind]( benchmark::State & s ) { WalkTextbook( s, kind ); } ) )->Arg( g.side );
	}
}

}

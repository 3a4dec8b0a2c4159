/*
===============================================================================

	threads/views/64/640 with T threads: views on separate threads at once,
	through the C interface (TarnwickView.h), each thread with a view of
	its own over the compiled 64 x 64 maze, 640 rays, newViewAndPos then
	getQuadList a frame through the eight poses. Every view's first frame
	is checked to give the records of a view made alone before the timing.
	items_per_second is frames per second, of all threads together, in
	wall time: against T times the rate of one thread it says how the views
	scale with the processors they run on.

	Registered only with TARNWICK_BENCH_THREADS=T set (bench/run, on as
	many processors as threads), for 1 .. T threads: pinned to one
	processor, as the rest of the suite is, threads could only take turns.

===============================================================================
*/
#include "Benchmarks.h"
#include "BenchScene.h"

#include "core/TarnwickView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

namespace {

constexpr int kSide = 64;
constexpr int kRays = 640;

// what a view is made from: the maze scene's model, grid and poses, as plain arrays
struct ViewInputs {
	std::vector<TnwVertex> vertices;
	std::vector<TnwQuadDef> quads;
	std::vector<TnwCell> cells;
	TnwGrid grid = {};
	float start[9] = {};
	std::vector<float> poses;  // six newViewAndPos values a pose
	std::vector<TnwQuad> firstFrame;
};

const ViewInputs & Inputs() {
	static ViewInputs in;
	if ( !in.poses.empty() ) {
		return in;
	}
	Scene & scene = MazeScene( kSide );
	const ClQuilSc * r = scene.record();
	for ( MoaLong v = 1; v <= r->numVerts; v++ ) {
		in.vertices.push_back( { r->modelVerts[v].x, r->modelVerts[v].y, r->modelVerts[v].z } );
	}
	for ( MoaLong q = 1; q <= r->numQuads; q++ ) {
		const QuadRec & d = r->quadDB[q];
		in.quads.push_back( { d.vertex1, d.vertex2, d.vertex3, d.vertex4, d.membRef } );
	}
	for ( MoaLong i = 1; i <= static_cast<MoaLong>( r->dimx ) * r->dimy; i++ ) {
		const GridCell & c = r->gridTable[i];
		in.cells.push_back( { c.north, c.south, c.east, c.west, c.floor, c.roof } );
	}
	in.grid = { r->dimx, r->dimy, r->verticesScale, kRays };
	const Pose & p = scene.poses.at( 0 );
	const float start[9] = { static_cast<float>( kFieldOfView ), 1.0f, static_cast<float>( kCellSize * ( kSide + 2 ) * 2.0 ), static_cast<float>( p.phi ), 0.0f,
		0.0f, static_cast<float>( p.a ), static_cast<float>( p.b ), static_cast<float>( p.h ) };
	std::memcpy( in.start, start, sizeof start );
	for ( const Pose & q : scene.poses ) {
		const float v[6] = { static_cast<float>( q.phi ), 0.0f, 0.0f, static_cast<float>( q.a ), static_cast<float>( q.b ), static_cast<float>( q.h ) };
		in.poses.insert( in.poses.end(), v, v + 6 );
	}
	return in;
}

// a view loaded with the inputs; null when the C interface refused any of it
TnwView * MakeView( const ViewInputs & in ) {
	TnwView * view = nullptr;
	if ( TnwViewCreate( nullptr, 640, 480, &view ) != 0 ) {
		return nullptr;
	}
	const float port[3] = { 320.0f, 240.0f, 320.0f };
	const bool loaded = TnwViewNew( view, in.start, 9 ) == 0 && TnwViewSetPortParameters( view, port, 3 ) == 0 &&
		TnwViewSetModelVertices( view, in.vertices.data(), static_cast<TnwInt32>( in.vertices.size() ) ) == 0 &&
		TnwViewSetQuadDB( view, in.quads.data(), static_cast<TnwInt32>( in.quads.size() ) ) == 0 && TnwViewSetGridParameters( view, &in.grid, 4 ) == 0 &&
		TnwViewSetGridLookUpTable( view, in.cells.data(), in.grid.dimx, in.grid.dimy ) == 0;
	if ( !loaded ) {
		TnwViewFree( view );
		return nullptr;
	}
	return view;
}

// the first pose's frame; false when the view would not give it
bool FirstFrame( TnwView * view, const ViewInputs & in, std::vector<TnwQuad> * records ) {
	const TnwQuad * got = nullptr;
	TnwInt32 count = 0;
	if ( TnwViewNewViewAndPos( view, in.poses.data(), 6 ) != 0 || TnwViewGetQuadList( view, &got, &count ) != 0 ) {
		return false;
	}
	records->assign( got, got + count );
	return true;
}

bool SameRecords( const std::vector<TnwQuad> & x, const std::vector<TnwQuad> & y ) {
	return x.size() == y.size() && ( x.empty() || std::memcmp( x.data(), y.data(), x.size() * sizeof( TnwQuad ) ) == 0 );
}

// made before any thread starts: the inputs and the records of a view alone
struct Reference {
	const ViewInputs * inputs = nullptr;
	std::vector<TnwQuad> records;
	bool ok = false;
};

const Reference & ReferenceFrame() {
	static Reference ref;
	if ( ref.inputs == nullptr ) {
		ref.inputs = &Inputs();
		TnwView * view = MakeView( *ref.inputs );
		ref.ok = view != nullptr && FirstFrame( view, *ref.inputs, &ref.records ) && !ref.records.empty();
		TnwViewFree( view );
	}
	return ref;
}

void Views( benchmark::State & state ) {
	const Reference & ref = ReferenceFrame();
	const ViewInputs & in = *ref.inputs;
	TnwView * view = ref.ok ? MakeView( in ) : nullptr;
	std::vector<TnwQuad> first;
	if ( view == nullptr || !FirstFrame( view, in, &first ) || !SameRecords( first, ref.records ) ) {
		TnwViewFree( view );
		state.SkipWithError( "a view on its thread did not give the records of a view alone" );
		return;
	}
	const size_t poses = in.poses.size() / 6;
	size_t pose = 0;
	TnwInt32 quads = 0;
	for ( auto _ : state ) {
		const TnwQuad * records = nullptr;
		TnwViewNewViewAndPos( view, &in.poses[6 * pose], 6 );
		TnwViewGetQuadList( view, &records, &quads );
		benchmark::DoNotOptimize( records );
		pose = ( pose + 1 ) % poses;
	}
	TnwViewFree( view );
	state.SetItemsProcessed( state.iterations() );
}

}

void RegisterThreadBenchmarks() {
	const char * asked = std::getenv( "TARNWICK_BENCH_THREADS" );
	const long most = asked != nullptr ? std::strtol( asked, nullptr, 10 ) : 0;
	if ( most <= 0 ) {
		return;
	}
	ReferenceFrame();  // the scene is built on the main thread, before any benchmark's threads
	benchmark::internal::Benchmark * b = Counted( benchmark::RegisterBenchmark( "threads/views", Views ) )->Args( { kSide, kRays } )->UseRealTime();
	for ( long t = 1; t <= most; t++ ) {
		b->Threads( static_cast<int>( t ) );
	}
}

}

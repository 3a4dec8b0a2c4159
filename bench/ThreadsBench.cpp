/*
===============================================================================

	threads/views/64/640/N and threads/views-made-together/64/640/N: views
	on separate threads at once, through the C interface (TarnwickView.h),
	each thread with a view of its own over the compiled 64 x 64 maze, 640
	rays, newViewAndPos then getQuadList a frame through the eight poses.

	One iteration is a pair of rounds, back to back on the same processors:
	one thread alone, then N threads at once, each thread the same number
	of frames (the order turns round every other pair, so that neither
	round always comes first). Each thread is held on a processor of its
	own, from the processors the process may run on, and reads its own
	clocks: the wall time from its start to its end, and the processor
	time it was given (CLOCK_THREAD_CPUTIME_ID). A round's wall time is
	from the first start to the last end. The counters of a pair:
	  scaling      N threads' frames a second over N times one thread's, in
	               wall time (one thread's wall time / N threads')
	  cpu_scaling  the same in each thread's own processor time: the
	               frames a second of processor time of the N threads, a
	               thread, over one thread's; a thread that another job
	               took off its processor loses wall time, not processor
	               time, so this tells the views' scaling from the load
	  on_cpu       the share of the N threads' wall time that they held
	               their processors (1 on an idle machine)
	  one_thread   one thread's frames a second, wall time
	The manual time is the N-thread round's wall time; items are its frames.
	The medians of the repetitions are the medians of the pairs' ratios.

	Every thread checks its view's first frame against the records of a
	view made alone before the round starts. In threads/views each thread
	makes its view itself, as a host with a view a thread would; in
	views-made-together the views are created one after another on the main
	thread before any is loaded (their records side by side, as one
	allocator gives them) and handed to the threads, which shows whether
	neighbouring views share a cache line.

	Registered only with TARNWICK_BENCH_THREADS=T set (bench/run, on T
	processors), for N = 2 .. T: pinned to one processor, as the rest of
	the suite is, threads could only take turns. bench/run runs them
	natively only: under Wine a thread's processor time ticks in 1/64 s,
	too coarse for a round, and no thread is held on a processor.

===============================================================================
*/
#include "Benchmarks.h"
#include "BenchScene.h"

#include "core/TarnwickView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#if defined( __linux__ )
#include <pthread.h>
#include <sched.h>
#endif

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

// the view loaded with the inputs; false (and the view freed) when the C interface refused any of it
bool LoadView( TnwView * view, const ViewInputs & in ) {
	const float port[3] = { 320.0f, 240.0f, 320.0f };
	const bool loaded = TnwViewNew( view, in.start, 9 ) == 0 && TnwViewSetPortParameters( view, port, 3 ) == 0 &&
		TnwViewSetModelVertices( view, in.vertices.data(), static_cast<TnwInt32>( in.vertices.size() ) ) == 0 &&
		TnwViewSetQuadDB( view, in.quads.data(), static_cast<TnwInt32>( in.quads.size() ) ) == 0 && TnwViewSetGridParameters( view, &in.grid, 4 ) == 0 &&
		TnwViewSetGridLookUpTable( view, in.cells.data(), in.grid.dimx, in.grid.dimy ) == 0;
	if ( !loaded ) {
		TnwViewFree( view );
	}
	return loaded;
}

// a view loaded with the inputs; null when the C interface refused any of it
TnwView * MakeView( const ViewInputs & in ) {
	TnwView * view = nullptr;
	return TnwViewCreate( nullptr, 640, 480, &view ) == 0 && LoadView( view, in ) ? view : nullptr;
}

// n views made one after another before any is loaded, so that their
// records lie side by side as the allocator gives them; null where one failed
std::vector<TnwView *> MakeViewsTogether( const ViewInputs & in, int n ) {
	std::vector<TnwView *> views( static_cast<size_t>( n ), nullptr );
	for ( TnwView *& view : views ) {
		if ( TnwViewCreate( nullptr, 640, 480, &view ) != 0 ) {
			view = nullptr;
		}
	}
	for ( TnwView *& view : views ) {
		if ( view != nullptr && !LoadView( view, in ) ) {
			view = nullptr;
		}
	}
	return views;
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

// frames a thread draws in a round: about 20 ms at 5 us a frame
constexpr int kFrames = 4000;

double Seconds( clockid_t clock ) {
	timespec t = {};
	clock_gettime( clock, &t );
	return static_cast<double>( t.tv_sec ) + 1e-9 * static_cast<double>( t.tv_nsec );
}

// the processors this process may run on, in order; empty where they cannot be asked
std::vector<int> AllowedProcessors() {
	std::vector<int> cpus;
#if defined( __linux__ )
	cpu_set_t set;
	CPU_ZERO( &set );
	if ( sched_getaffinity( 0, sizeof set, &set ) == 0 ) {
		for ( int c = 0; c < CPU_SETSIZE; c++ ) {
			if ( CPU_ISSET( c, &set ) ) {
				cpus.push_back( c );
			}
		}
	}
#endif
	return cpus;
}

void HoldOn( int cpu ) {
#if defined( __linux__ )
	if ( cpu >= 0 ) {
		cpu_set_t set;
		CPU_ZERO( &set );
		CPU_SET( cpu, &set );
		pthread_setaffinity_np( pthread_self(), sizeof set, &set );
	}
#else
	(void)cpu;
#endif
}

// what one thread of a round measured
struct ThreadTimes {
	double start = 0.0;	 // wall clock
	double end = 0.0;
	double cpu = 0.0;  // its own processor time over the frames
	bool ok = false;
};

struct Round {
	double wall = 0.0;	// first start to last end
	double cpu = 0.0;	// the threads' processor time, summed
	std::vector<double> cpus;
	bool ok = true;
};

// draws kFrames frames on the view; the view's first frame checked first
void DrawFrames( TnwView * view, const Reference & ref, int cpu, const std::atomic<bool> & go, std::atomic<int> & ready, ThreadTimes * times ) {
	HoldOn( cpu );
	const ViewInputs & in = *ref.inputs;
	std::vector<TnwQuad> first;
	times->ok = view != nullptr && FirstFrame( view, in, &first ) && SameRecords( first, ref.records );
	ready.fetch_add( 1 );
	while ( !go.load() ) {
		std::this_thread::yield();
	}
	const size_t poses = in.poses.size() / 6;
	const double cpu0 = Seconds( CLOCK_THREAD_CPUTIME_ID );
	times->start = Seconds( CLOCK_MONOTONIC );
	if ( times->ok ) {
		size_t pose = 0;
		for ( int f = 0; f < kFrames; f++ ) {
			const TnwQuad * records = nullptr;
			TnwInt32 quads = 0;
			TnwViewNewViewAndPos( view, &in.poses[6 * pose], 6 );
			TnwViewGetQuadList( view, &records, &quads );
			benchmark::DoNotOptimize( records );
			pose = pose + 1 == poses ? 0 : pose + 1;
		}
	}
	times->end = Seconds( CLOCK_MONOTONIC );
	times->cpu = Seconds( CLOCK_THREAD_CPUTIME_ID ) - cpu0;
}

// threads at once on cpus (one each; -1: where the system puts it), each with
// its view: made on the thread itself, or by the caller (views not empty)
Round RunRound( const Reference & ref, const std::vector<int> & cpus, const std::vector<TnwView *> & views ) {
	const size_t n = cpus.size();
	std::vector<ThreadTimes> times( n );
	std::atomic<bool> go{ false };
	std::atomic<int> ready{ 0 };
	std::vector<std::thread> threads;
	threads.reserve( n );
	for ( size_t i = 0; i < n; i++ ) {
		const bool own = views.empty();
		TnwView * given = own ? nullptr : views[i];
		threads.emplace_back( [&ref, &go, &ready, &times, own, given, i, cpu = cpus[i]] {
			TnwView * view = own ? MakeView( *ref.inputs ) : given;
			DrawFrames( view, ref, cpu, go, ready, &times[i] );
			if ( own ) {
				TnwViewFree( view );
			}
		} );
	}
	while ( ready.load() != static_cast<int>( n ) ) {
		std::this_thread::yield();
	}
	go.store( true );
	for ( std::thread & t : threads ) {
		t.join();
	}
	Round round;
	double first = times[0].start, last = times[0].end;
	for ( const ThreadTimes & t : times ) {
		round.ok = round.ok && t.ok;
		first = std::min( first, t.start );
		last = std::max( last, t.end );
		round.cpu += t.cpu;
		round.cpus.push_back( t.cpu );
	}
	round.wall = last - first;
	return round;
}

void Views( benchmark::State & state, bool madeTogether ) {
	const Reference & ref = ReferenceFrame();
	const int n = static_cast<int>( state.range( 2 ) );
	if ( !ref.ok ) {
		state.SkipWithError( "a view alone gave no records" );
		return;
	}
	const std::vector<int> allowed = AllowedProcessors();
	std::vector<int> many( static_cast<size_t>( n ), -1 );
	for ( int i = 0; i < n && static_cast<size_t>( i ) < allowed.size(); i++ ) {
		many[static_cast<size_t>( i )] = allowed[static_cast<size_t>( i )];
	}
	static int pairs = 0;  // turns the order and the lone thread's processor round
	double wall1 = 0.0, wallN = 0.0, cpuScaling = 0.0, onCpu = 0.0;
	int64_t frames = 0;
	for ( auto _ : state ) {
		const int turn = pairs++;
		const std::vector<int> one = { many[static_cast<size_t>( turn % n )] };
		std::vector<TnwView *> views;
		if ( madeTogether ) {
			views = MakeViewsTogether( *ref.inputs, n );
		}
		Round alone, together;
		if ( turn % 2 == 0 ) {
			alone = RunRound( ref, one, madeTogether ? std::vector<TnwView *>{ views[0] } : views );
			together = RunRound( ref, many, views );
		} else {
			together = RunRound( ref, many, views );
			alone = RunRound( ref, one, madeTogether ? std::vector<TnwView *>{ views[0] } : views );
		}
		for ( TnwView * v : views ) {
			TnwViewFree( v );
		}
		if ( !alone.ok || !together.ok || alone.wall <= 0.0 || together.wall <= 0.0 || alone.cpu <= 0.0 ) {
			state.SkipWithError( "a view on its thread did not give the records of a view alone" );
			return;
		}
		state.SetIterationTime( together.wall );
		wall1 += alone.wall;
		wallN += together.wall;
		// each thread's frames a second of processor time against the lone thread's
		double sum = 0.0;
		for ( double c : together.cpus ) {
			sum += c > 0.0 ? alone.cpu / c : 0.0;
		}
		cpuScaling += sum / n;
		onCpu += together.cpu / ( n * together.wall );
		frames += static_cast<int64_t>( n ) * kFrames;
	}
	const double iterations = static_cast<double>( state.iterations() );
	state.counters["scaling"] = wall1 / wallN;
	state.counters["cpu_scaling"] = cpuScaling / iterations;
	state.counters["on_cpu"] = onCpu / iterations;
	state.counters["one_thread"] = kFrames * iterations / wall1;
	state.SetItemsProcessed( frames );
}

}

void RegisterThreadBenchmarks() {
	const char * asked = std::getenv( "TARNWICK_BENCH_THREADS" );
	const long most = asked != nullptr ? std::strtol( asked, nullptr, 10 ) : 0;
	if ( most < 2 ) {
		return;
	}
	ReferenceFrame();  // the scene is built on the main thread, before any benchmark's threads
	for ( const bool together : { false, true } ) {
		benchmark::internal::Benchmark * b = benchmark::RegisterBenchmark( together ? "threads/views-made-together" : "threads/views",
			[together]( benchmark::State & state ) { Views( state, together ); } );
		b->UseManualTime()->Iterations( 1 );
		for ( long t = 2; t <= most && t <= 64; t++ ) {
			b->Args( { kSide, kRays, t } );
		}
	}
}

}

/*
===============================================================================

	Whole frames and the emission of many quads.

	frame/HOST/D/R: newViewAndPos then getQuadList on the compiled D x D
	maze with R rays, a new camera pose every frame (eight in turn). HOST
	is "module" for a BenchHost, whose value operations cost next to
	nothing, so the time is the module's own; "host" for the stand-in host,
	whose values are built and then released as a movie would. The host's
	share is the difference. quads counts the records of a frame.

	frame/peer/D/R: what a frame is held against, the strong peers joined
	(Strong.h): the strong Eigen transform of the same model with the same
	matrix, then the strong walk of the same rays over the same table,
	emitting through the same addToVisList into the same BenchHost; each
	pose is checked first to give the module's cells and records.

	frame/lean-peer/D/R: the module's work with the strong walk in place
	of the module's: the module's camera, lazy corner transform, duplicate
	test and emission (FrameLeanPeer); each pose is checked first to give
	the module's cells and quads in the module's order.

	frame/textbook-peer/D/R: a reference only, the same work the textbook
	way: Eigen as built for the module, into the record's own transformed
	vertices, and the textbook traversal (Textbook.h).

	frame/c-door/D/R: the module's frame through the C interface
	(TarnwickView.h): a view of its own over the same model, grid and
	poses, TnwViewNewViewAndPos then TnwViewGetQuadList, the records in the
	view's own array; each pose is checked first to give the module's
	quads in the module's order.

	emit/HOST/N: getQuadListByID emitting quads 1 .. N of the 512 x 512
	maze, each once, through the duplicate test, with either host.

	Every benchmark checks that the module asked the allocator for nothing.

===============================================================================
*/
#include "Benchmarks.h"
#include "BenchScene.h"
#include "Kernels.h"
#include "Strong.h"
#include "Textbook.h"

#include "core/TarnwickView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

namespace {

constexpr int kEmitSide = 512;

void CheckNoAllocation( benchmark::State & state, Scene & scene, uint64_t before ) {
	if ( scene.host.allocRequests() != before ) {
		state.SkipWithError( "the module allocated during a query" );
	}
}

void Frame( benchmark::State & state, bool standin ) {
	Scene & scene = MazeScene( static_cast<int>( state.range( 0 ) ) );
	scene.setRays( static_cast<int>( state.range( 1 ) ) );
	ClQuilSc_IMoaMmXScript * iface = scene.iface();
	ScriptCall call;
	const uint64_t allocs = scene.host.allocRequests();
	uint64_t records = 0;
	size_t pose = 0;
	if ( !standin ) {
		UseBenchHost use( scene.record(), scene.bench );
		const uint64_t before = scene.bench.records;
		for ( auto _ : state ) {
			call.invoke( iface, kSelNewViewAndPos, &scene.benchPoseArgs[6 * pose], 6 );
			call.invoke( iface, kSelGetQuadList, nullptr, 0 );
			pose = ( pose + 1 ) % scene.poses.size();
		}
		records = scene.bench.records - before;
	} else {
		for ( auto _ : state ) {
			call.invoke( iface, kSelNewViewAndPos, &scene.hostPoseArgs[6 * pose], 6 );
			call.invoke( iface, kSelGetQuadList, nullptr, 0 );
			records += scene.host.count( call.info.resultValue );
			scene.host.release( call.info.resultValue );
			pose = ( pose + 1 ) % scene.poses.size();
		}
	}
	CheckNoAllocation( state, scene, allocs );
	state.counters["quads"] = static_cast<double>( records ) / static_cast<double>( state.iterations() );
	state.counters["vertices"] = static_cast<double>( scene.numVerts );
}

// the matrix and fan of every pose of the frames above
struct PeerPose {
	float matrix[16];
	Fan fan;
	StrongFan strongFan;
};

std::vector<PeerPose> PeerPoses( Scene & scene, int rays ) {
	scene.setRays( rays );
	std::vector<PeerPose> poses;
	ScriptCall call;
	UseBenchHost use( scene.record(), scene.bench );
	for ( size_t p = 0; p < scene.poses.size(); p++ ) {
		call.invoke( scene.iface(), kSelNewViewAndPos, &scene.benchPoseArgs[6 * p], 6 );
		PeerPose pose;
		std::copy( scene.record()->transformMx, scene.record()->transformMx + 16, pose.matrix );
		pose.fan = FanOf( *scene.record() );
		pose.strongFan = StrongFanOf( *scene.record() );
		poses.push_back( pose );
	}
	return poses;
}

/*
	The strong frame peer: the strong Eigen transform of the whole model
	into an aligned array of its own, which the emission then reads as the
	record's transformed vertices, and the strong walk over the same table
	with the same emission. Before it is timed, each pose's frame is checked
	to enter the module's cells and give the module's records.
*/
void FrameStrongPeer( benchmark::State & state ) {
	Scene & scene = MazeScene( static_cast<int>( state.range( 0 ) ) );
	const int rays = static_cast<int>( state.range( 1 ) );
	const std::vector<PeerPose> poses = PeerPoses( scene, rays );
	if ( !EigenStrongAvailable() ) {
		state.SkipWithError( "no AVX2 with FMA for the strong Eigen peer" );
		return;
	}
	ClQuilSc * r = scene.record();
	const ByteGrid grid = ByteGridOf( *r );
	const size_t n = static_cast<size_t>( r->numVerts );
	AlignedFloats in( 3 * n, 0 );
	AlignedFloats out( 4 * n, 4 );	// element 0 before the aligned start, as the record's array has it
	std::copy( &r->modelVerts[1].x, &r->modelVerts[1].x + 3 * n, in.data );
	std::fill( out.data - 4, out.data + 4 * n, 0.0f );
	TransVertex * const moduleVerts = r->transVerts;
	const MoaBool moduleFresh = r->transAllFresh;
	const uint64_t allocs = scene.host.allocRequests();
	UseBenchHost use( r, scene.bench );
	ScriptCall call;
	MoaMmValue result = {};
	for ( size_t p = 0; p < poses.size(); p++ ) {
		call.invoke( scene.iface(), kSelNewViewAndPos, &scene.benchPoseArgs[6 * p], 6 );
		const uint64_t cells = ModuleFanCells( *r );
		uint64_t records = scene.bench.records;
		call.invoke( scene.iface(), kSelGetQuadList, nullptr, 0 );
		const uint64_t moduleRecords = scene.bench.records - records;
		r->transVerts = reinterpret_cast<TransVertex *>( out.data ) - 1;
		r->transAllFresh = 1;
		EigenStrongTransformMapped( poses[p].matrix, in.data, out.data, static_cast<long>( n ) );
		r->pMmList->vtbl->newList( r->pMmList, &result );
		records = scene.bench.records;
		const uint64_t peerCells = StrongWalkEmit( *r, grid, poses[p].strongFan, &result );
		const uint64_t peerRecords = scene.bench.records - records;
		r->transVerts = moduleVerts;
		r->transAllFresh = moduleFresh;
		if ( peerCells != cells || peerRecords != moduleRecords ) {
			std::fprintf( stderr, "frame peer: pose %zu of the %d maze: %llu cells and %llu records, the module %llu and %llu\n", p, scene.side,
				static_cast<unsigned long long>( peerCells ), static_cast<unsigned long long>( peerRecords ), static_cast<unsigned long long>( cells ),
				static_cast<unsigned long long>( moduleRecords ) );
			std::abort();
		}
	}
	r->transVerts = reinterpret_cast<TransVertex *>( out.data ) - 1;
	r->transAllFresh = 1;
	const uint64_t before = scene.bench.records;
	size_t pose = 0;
	for ( auto _ : state ) {
		const PeerPose & p = poses[pose];
		EigenStrongTransformMapped( p.matrix, in.data, out.data, static_cast<long>( n ) );
		r->pMmList->vtbl->newList( r->pMmList, &result );
		benchmark::DoNotOptimize( StrongWalkEmit( *r, grid, p.strongFan, &result ) );
		pose = ( pose + 1 ) % poses.size();
	}
	r->transVerts = moduleVerts;
	r->transAllFresh = moduleFresh;
	CheckNoAllocation( state, scene, allocs );
	state.counters["quads"] = static_cast<double>( scene.bench.records - before ) / static_cast<double>( state.iterations() );
}

/*
	The lean frame peer: the module's work but for the walk. The module's
	camera (newViewAndPos, which leaves the vertices to be transformed as
	their quads are emitted), then the strong walk over the same table,
	handing each floor, roof and stopping wall to the module's inline
	duplicate test and lazy emission, into the same BenchHost. Before it is
	timed, each pose's frame is checked to enter the module's cells and to
	emit the module's quads in the module's order, from the same vertices
	by the same code, so the same records.
*/
void FrameLeanPeer( benchmark::State & state ) {
	Scene & scene = MazeScene( static_cast<int>( state.range( 0 ) ) );
	const std::vector<PeerPose> poses = PeerPoses( scene, static_cast<int>( state.range( 1 ) ) );
	ClQuilSc * r = scene.record();
	const ByteGrid grid = ByteGridOf( *r );
	const uint64_t allocs = scene.host.allocRequests();
	UseBenchHost use( r, scene.bench );
	ScriptCall call;
	MoaMmValue result = {};
	const auto listed = [r] { return std::vector<int32_t>( r->visList + 1, r->visList + 1 + std::min<int32_t>( r->visCount, kVisListSize - 1 ) ); };
	for ( size_t p = 0; p < poses.size(); p++ ) {
		call.invoke( scene.iface(), kSelNewViewAndPos, &scene.benchPoseArgs[6 * p], 6 );
		const uint64_t cells = ModuleFanCells( *r );
		call.invoke( scene.iface(), kSelGetQuadList, nullptr, 0 );
		const int32_t moduleCount = r->visCount;
		const std::vector<int32_t> moduleList = listed();
		call.invoke( scene.iface(), kSelNewViewAndPos, &scene.benchPoseArgs[6 * p], 6 );  // the vertices stale again, as a frame finds them
		r->pMmList->vtbl->newList( r->pMmList, &result );
		const uint64_t peerCells = StrongWalkEmit( *r, grid, poses[p].strongFan, &result );
		if ( peerCells != cells || r->visCount != moduleCount || listed() != moduleList ) {
			std::fprintf( stderr, "lean frame peer: pose %zu of the %d maze: %llu cells and %d quads, the module %llu and %d, or not in its order\n", p, scene.side,
				static_cast<unsigned long long>( peerCells ), static_cast<int>( r->visCount ), static_cast<unsigned long long>( cells ), static_cast<int>( moduleCount ) );
			std::abort();
		}
	}
	const uint64_t before = scene.bench.records;
	size_t pose = 0;
	for ( auto _ : state ) {
		call.invoke( scene.iface(), kSelNewViewAndPos, &scene.benchPoseArgs[6 * pose], 6 );
		r->pMmList->vtbl->newList( r->pMmList, &result );
		benchmark::DoNotOptimize( StrongWalkEmit( *r, grid, poses[pose].strongFan, &result ) );
		pose = ( pose + 1 ) % poses.size();
	}
	CheckNoAllocation( state, scene, allocs );
	state.counters["quads"] = static_cast<double>( scene.bench.records - before ) / static_cast<double>( state.iterations() );
}

void FramePeer( benchmark::State & state ) {
	Scene & scene = MazeScene( static_cast<int>( state.range( 0 ) ) );
	const std::vector<PeerPose> poses = PeerPoses( scene, static_cast<int>( state.range( 1 ) ) );
	ClQuilSc * r = scene.record();
	const uint64_t allocs = scene.host.allocRequests();
	UseBenchHost use( r, scene.bench );
	MoaMmValue result = {};
	const uint64_t before = scene.bench.records;
	size_t pose = 0;
	for ( auto _ : state ) {
		const PeerPose & p = poses[pose];
		EigenTransform( p.matrix, &r->modelVerts[1].x, &r->transVerts[1].x, r->numVerts );
		r->transAllFresh = 1;  // the emission reads what Eigen wrote
		r->pMmList->vtbl->newList( r->pMmList, &result );
		benchmark::DoNotOptimize( TextbookFanEmit( *r, p.fan, &result ) );
		pose = ( pose + 1 ) % poses.size();
	}
	CheckNoAllocation( state, scene, allocs );
	state.counters["quads"] = static_cast<double>( scene.bench.records - before ) / static_cast<double>( state.iterations() );
}

// a view of the C interface loaded with the scene's model, grid and port; null when it refused any of it
TnwView * CDoorView( const Scene & scene, int rays ) {
	const ClQuilSc * r = scene.record();
	std::vector<TnwVertex> vertices;
	for ( MoaLong v = 1; v <= r->numVerts; v++ ) {
		vertices.push_back( { r->modelVerts[v].x, r->modelVerts[v].y, r->modelVerts[v].z } );
	}
	std::vector<TnwQuadDef> quads;
	for ( MoaLong q = 1; q <= r->numQuads; q++ ) {
		const QuadRec & d = r->quadDB[q];
		quads.push_back( { d.vertex1, d.vertex2, d.vertex3, d.vertex4, d.membRef } );
	}
	std::vector<TnwCell> cells;
	for ( int64_t i = 1; i <= static_cast<int64_t>( r->dimx ) * r->dimy; i++ ) {
		const GridCell & c = r->gridTable[i];
		cells.push_back( { c.north, c.south, c.east, c.west, c.floor, c.roof } );
	}
	const TnwGrid grid = { r->dimx, r->dimy, r->verticesScale, rays };
	const float start[9] = { r->alpha, r->near, r->far, r->phi, r->theta, r->psi, r->a, r->b, r->h };
	const float port[3] = { r->viewH, r->viewV, r->viewScale };
	TnwView * view = nullptr;
	if ( TnwViewCreate( nullptr, 640, 480, &view ) != kTnwOk ) {
		return nullptr;
	}
	const bool loaded = TnwViewNew( view, start, 9 ) == kTnwOk && TnwViewSetPortParameters( view, port, 3 ) == kTnwOk &&
		TnwViewSetModelVertices( view, vertices.data(), static_cast<TnwInt32>( vertices.size() ) ) == kTnwOk &&
		TnwViewSetQuadDB( view, quads.data(), static_cast<TnwInt32>( quads.size() ) ) == kTnwOk && TnwViewSetGridParameters( view, &grid, 4 ) == kTnwOk &&
		TnwViewSetGridLookUpTable( view, cells.data(), grid.dimx, grid.dimy ) == kTnwOk;
	if ( !loaded ) {
		TnwViewFree( view );
		return nullptr;
	}
	return view;
}

void FrameCDoor( benchmark::State & state ) {
	Scene & scene = MazeScene( static_cast<int>( state.range( 0 ) ) );
	const int rays = static_cast<int>( state.range( 1 ) );
	scene.setRays( rays );
	ClQuilSc * r = scene.record();
	std::vector<float> poses;
	for ( const Pose & q : scene.poses ) {
		const float v[6] = { static_cast<float>( q.phi ), 0.0f, 0.0f, static_cast<float>( q.a ), static_cast<float>( q.b ), static_cast<float>( q.h ) };
		poses.insert( poses.end(), v, v + 6 );
	}
	TnwView * view = CDoorView( scene, rays );
	if ( view == nullptr ) {
		state.SkipWithError( "the C interface refused the scene" );
		return;
	}
	UseBenchHost use( r, scene.bench );
	ScriptCall call;
	for ( size_t p = 0; p < scene.poses.size(); p++ ) {
		call.invoke( scene.iface(), kSelNewViewAndPos, &scene.benchPoseArgs[6 * p], 6 );
		call.invoke( scene.iface(), kSelGetQuadList, nullptr, 0 );
		const TnwQuad * records = nullptr;
		TnwInt32 count = 0;
		bool same = TnwViewNewViewAndPos( view, &poses[6 * p], 6 ) == kTnwOk && TnwViewGetQuadList( view, &records, &count ) == kTnwOk && count == r->visCount;
		for ( TnwInt32 i = 0; same && i < count && i + 1 < kVisListSize; i++ ) {
			same = records[i].id == r->visList[i + 1];
		}
		if ( !same ) {
			std::fprintf( stderr, "C-door frame: pose %zu of the %d maze: %d quads, the module %d, or not in its order\n", p, scene.side, static_cast<int>( count ),
				static_cast<int>( r->visCount ) );
			std::abort();
		}
	}
	uint64_t records = 0;
	size_t pose = 0;
	for ( auto _ : state ) {
		const TnwQuad * got = nullptr;
		TnwInt32 count = 0;
		TnwViewNewViewAndPos( view, &poses[6 * pose], 6 );
		TnwViewGetQuadList( view, &got, &count );
		benchmark::DoNotOptimize( got );
		records += static_cast<uint64_t>( count );
		pose = ( pose + 1 ) % scene.poses.size();
	}
	TnwViewFree( view );
	state.counters["quads"] = static_cast<double>( records ) / static_cast<double>( state.iterations() );
}

void Emit( benchmark::State & state, bool standin ) {
	Scene & scene = MazeScene( kEmitSide );
	const MoaLong count = static_cast<MoaLong>( state.range( 0 ) );
	if ( scene.numQuads < count ) {
		state.SkipWithError( "the maze has fewer quads" );
		return;
	}
	ClQuilSc_IMoaMmXScript * iface = scene.iface();
	ScriptCall call;
	const uint64_t allocs = scene.host.allocRequests();
	uint64_t records = 0;
	if ( !standin ) {
		UseBenchHost use( scene.record(), scene.bench );
		call.invoke( iface, kSelNewViewAndPos, scene.benchPoseArgs.data(), 6 );
		const MoaMmValue args[2] = { scene.bench.integer( 1 ), scene.bench.integer( count - 1 ) };
		const uint64_t before = scene.bench.records;
		for ( auto _ : state ) {
			call.invoke( iface, kSelGetQuadListByID, args, 2 );
		}
		records = scene.bench.records - before;
	} else {
		call.invoke( iface, kSelNewViewAndPos, scene.hostPoseArgs.data(), 6 );
		MoaMmValue args[2] = { scene.host.makeInteger( 1 ), scene.host.makeInteger( count - 1 ) };
		for ( auto _ : state ) {
			call.invoke( iface, kSelGetQuadListByID, args, 2 );
			records += scene.host.count( call.info.resultValue );
			scene.host.release( call.info.resultValue );
		}
		scene.host.release( args[0] );
		scene.host.release( args[1] );
	}
	CheckNoAllocation( state, scene, allocs );
	const double perCall = static_cast<double>( records ) / static_cast<double>( state.iterations() );
	if ( perCall != static_cast<double>( count ) ) {
		state.SkipWithError( "not every quad was emitted" );
	}
	state.counters["quads"] = perCall;
	state.SetItemsProcessed( static_cast<int64_t>( records ) );
}

}

void RegisterFrameBenchmarks() {
	for ( int rays : { 320, 1280 } ) {
		for ( int side = 16; side <= 1024; side *= 2 ) {
			Counted( benchmark::RegisterBenchmark( "frame/module", []( benchmark::State & s ) { Frame( s, false ); } ) )->Args( { side, rays } );
			Counted( benchmark::RegisterBenchmark( "frame/host", []( benchmark::State & s ) { Frame( s, true ); } ) )->Args( { side, rays } );
		}
	}
	for ( int side : { 16, 64, 1024 } ) {
		Counted( benchmark::RegisterBenchmark( "frame/module", []( benchmark::State & s ) { Frame( s, false ); } ) )->Args( { side, 640 } );
		if ( side != 16 ) {
			Counted( benchmark::RegisterBenchmark( "frame/lean-peer", FrameLeanPeer ) )->Args( { side, 640 } );
			Counted( benchmark::RegisterBenchmark( "frame/c-door", FrameCDoor ) )->Args( { side, 640 } );
		}
		if ( side == 1024 ) {
			continue;
		}
		Counted( benchmark::RegisterBenchmark( "frame/host", []( benchmark::State & s ) { Frame( s, true ); } ) )->Args( { side, 640 } );
		for ( int rays : { 320, 640, 1280 } ) {
			Counted( benchmark::RegisterBenchmark( "frame/peer", FrameStrongPeer ) )->Args( { side, rays } );
			Counted( benchmark::RegisterBenchmark( "frame/textbook-peer", FramePeer ) )->Args( { side, rays } );
		}
	}

	for ( long n : { 1000L, 3000L, 10000L, 30000L, 100000L } ) {
		Counted( benchmark::RegisterBenchmark( "emit/module", []( benchmark::State & s ) { Emit( s, false ); } ) )->Arg( n );
		Counted( benchmark::RegisterBenchmark( "emit/host", []( benchmark::State & s ) { Emit( s, true ); } ) )->Arg( n );
	}
}

}

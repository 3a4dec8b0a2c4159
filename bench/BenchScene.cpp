/*
===============================================================================

	Scenes for the benchmarks.

===============================================================================
*/
#include "BenchScene.h"

#include "tools/MazeMap.h"
#include "tools/MazeModel.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace bench {

// Builds the maze, walk and vertex scenes on first request and hands the same one back afterwards.
// A builder picks its cells or vertices from a seeded generator, stores the poses, calls StartView
// and then loads its data through script calls. That order matters: StartView takes its first pose
// from the scene and sets the side that the grid parameters are made from. Arrays given to the
// BenchHost belong to the builder and must outlive the call that reads them. The assertion backs
// the cast that passes compiled cells on as plain integers.
static_assert( sizeof( tools::MazeGridCell ) == sizeof( GridCell ), "compiled cells are read as GridCells" );

namespace {

constexpr double kPi = 3.14159265358979323846;

// Ends the process on a failed set-up call, since timings of a half-loaded view would mean
// nothing.
void Check( MoaError err, const char * what ) {
	if ( err != kMoaErr_NoErr ) {
		std::fprintf( stderr, "bench: %s failed with %08x\n", what, static_cast<unsigned>( err ) );
		std::abort();
	}
}

// solid border, interior cells solid with probability percent / 100
std::vector<bool> RandomSolids( int side, int percent, uint32_t seed ) {
	std::mt19937 rng( seed );
	std::vector<bool> solid( static_cast<size_t>( side ) * side, false );
	for ( int y = 0; y < side; y++ ) {
		for ( int x = 0; x < side; x++ ) {
			const bool border = x == 0 || y == 0 || x == side - 1 || y == side - 1;
			// Border cells draw no random number, because the test stops at border. The draw is 0
			// to 99, so percent 30 accepts 0 to 29 and percent 0 accepts nothing.
			solid[static_cast<size_t>( y ) * side + x] = border || static_cast<int>( rng() % 100 ) < percent;
		}
	}
	return solid;
}

// a perfect maze: rooms at odd places, joined by a random depth-first walk
std::vector<bool> PerfectMaze( int side, uint32_t seed ) {
	std::mt19937 rng( seed );
	std::vector<bool> solid( static_cast<size_t>( side ) * side, true );
	// Side 21 gives 10 rooms per axis, the last at 19 with the border at 20. An even side leaves
	// an extra solid row and column: side 20 gives 9 rooms, the last at 17. Side must be at least
	// 3, or there is no first room to start from.
	const int rooms = ( side - 1 ) / 2;	 // per axis; room (i, j) at (2i + 1, 2j + 1)
	auto open = [&]( int x, int y ) { solid[static_cast<size_t>( y ) * side + x] = false; };
	std::vector<bool> seen( static_cast<size_t>( rooms ) * rooms, false );
	std::vector<std::pair<int, int>> stack = { { 0, 0 } };
	seen[0] = true;
	open( 1, 1 );
	// The stack is the path from the first room to the current one. A room is marked seen when
	// pushed, so it is entered once, which ends the loop and leaves a single path between two
	// rooms.
	while ( !stack.empty() ) {
		const auto [i, j] = stack.back();
		int next[4][2];
		int n = 0;
		const int steps[4][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
		for ( const auto & d : steps ) {
			const int ni = i + d[0];
			const int nj = j + d[1];
			if ( ni >= 0 && nj >= 0 && ni < rooms && nj < rooms && !seen[static_cast<size_t>( nj ) * rooms + ni] ) {
				next[n][0] = ni;
				next[n][1] = nj;
				n++;
			}
		}
		// A dead end: step back to the room before and try its other neighbours.
		if ( n == 0 ) {
			stack.pop_back();
			continue;
		}
		const int k = static_cast<int>( rng() % static_cast<uint32_t>( n ) );
		const int ni = next[k][0];
		const int nj = next[k][1];
		seen[static_cast<size_t>( nj ) * rooms + ni] = true;
		// The wall is the midpoint of the two room cells: from room (1, 2) to (2, 2) the cells are
		// (3, 5) and (5, 5), and the wall is (4, 5).
		open( i + ni + 1, j + nj + 1 );	 // the wall between the rooms
		open( 2 * ni + 1, 2 * nj + 1 );
		stack.push_back( { ni, nj } );
	}
	return solid;
}

// poses in open cells (open( x, y ) on 1-based grid cells), random headings
std::vector<Pose> RandomPoses( int side, uint32_t seed, bool ( *open )( const void *, int, int ), const void * ctx ) {
	std::mt19937 rng( seed );
	std::uniform_real_distribution<double> heading( -kPi, kPi );
	std::uniform_real_distribution<double> within( 0.2, 0.8 );
	std::vector<Pose> poses;
	// Draws again until the cell is open, so the grid needs at least one open interior cell or the
	// loop does not end.
	while ( static_cast<int>( poses.size() ) < kPoses ) {
		// Gives 2 to side - 1, which leaves out the border at 1 and side; with side 16 that is 2
		// to 15. Side must be above 2 for the remainder to be defined.
		const int x = 2 + static_cast<int>( rng() % static_cast<uint32_t>( side - 2 ) );
		const int y = 2 + static_cast<int>( rng() % static_cast<uint32_t>( side - 2 ) );
		if ( x >= side || y >= side || !open( ctx, x, y ) ) {
			continue;
		}
		Pose p;
		p.phi = heading( rng );
		// Cell x is taken to start at kCellSize * x: x = 3 with a draw of 0.25 gives 325. The
		// range 0.2 to 0.8 keeps the eye 20 units from the cell's edges.
		p.a = kCellSize * ( x + within( rng ) );
		p.b = kCellSize * ( y + within( rng ) );
		p.h = kRoofHeight * 0.5;
		poses.push_back( p );
	}
	return poses;
}

// new, the port, the grid parameters; then the pose arguments of both hosts
void StartView( Scene & scene, int side ) {
	scene.side = side;
	scene.view = std::make_unique<testing_support::ViewObject>( scene.host );
	Check( scene.view->createResult, "create" );
	BenchHost & bh = scene.bench;
	ScriptCall call;
	// at() throws when there are no poses, so they must be stored before this call.
	const Pose & p = scene.poses.at( 0 );
	// Farther than the grid's diagonal: side 16 gives 3600, against about 2263 across.
	const double farDist = kCellSize * ( side + 2 ) * 2.0;
	const MoaMmValue newArgs[9] = {
		bh.number( kFieldOfView ), bh.number( 1.0 ), bh.number( farDist ),
		bh.number( p.phi ), bh.number( 0.0 ), bh.number( 0.0 ), bh.number( p.a ), bh.number( p.b ), bh.number( p.h )
	};
	const MoaMmValue portArgs[3] = { bh.number( 320.0 ), bh.number( 240.0 ), bh.number( 320.0 ) };
	UseBenchHost use( scene.record(), bh );
	Check( call.invoke( scene.iface(), kSelNew, newArgs, 9 ), "new" );
	Check( call.invoke( scene.iface(), kSelSetPortParameters, portArgs, 3 ), "setPortParameters" );

	for ( const Pose & q : scene.poses ) {
		const double v[6] = { q.phi, 0.0, 0.0, q.a, q.b, q.h };
		for ( double x : v ) {
			scene.benchPoseArgs.push_back( bh.number( x ) );
			scene.hostPoseArgs.push_back( scene.host.makeFloat( static_cast<float>( x ) ) );
		}
	}
}

void LoadGrid( Scene & scene, const MoaLong * cells ) {
	BenchHost & bh = scene.bench;
	ScriptCall call;
	UseBenchHost use( scene.record(), bh );
	// setRays switches services itself; its inner scope puts back what it found, the BenchHost's,
	// so the calls below still run on them.
	scene.setRays( 640 );
	const MoaMmValue lookup = bh.lookupList( cells, scene.side, scene.side );
	Check( call.invoke( scene.iface(), kSelSetGridLookUpTable, &lookup, 1 ), "setGridLookUpTable" );
	Check( call.invoke( scene.iface(), kSelNewViewAndPos, scene.benchPoseArgs.data(), 6 ), "newViewAndPos" );
}

struct MazeCtx {
	const tools::MazeMap * map;
};

bool MazeOpen( const void * ctx, int x, int y ) {
	const tools::MazeMap & map = *static_cast<const MazeCtx *>( ctx )->map;
	return map.isOpen( tools::MapColumn( x ), tools::MapRow( map, y ) );
}

struct SolidCtx {
	const std::vector<bool> * solid;
	int side;
};

bool SolidOpen( const void * ctx, int x, int y ) {
	const SolidCtx & c = *static_cast<const SolidCtx *>( ctx );
	// From 1-based cells to a 0-based index with y slowest: with side 10, cell (3, 2) is element
	// 12.
	return !( *c.solid )[static_cast<size_t>( y - 1 ) * c.side + ( x - 1 )];
}

// every scene made, destroyed by ReleaseScenes
std::map<int, std::unique_ptr<Scene>> & Scenes( int kind ) {
	// Allocated once and never deleted, so no destructor runs over the scenes at exit; they go
	// through ReleaseScenes. The index is 0 for mazes, 1 for walks and 2 for vertex scenes.
	static std::map<int, std::unique_ptr<Scene>> * scenes = new std::map<int, std::unique_ptr<Scene>>[3];
	return scenes[kind];
}

}

Scene::Scene() = default;

// Gives back the pose values and the view while the host still exists. After ReleaseScenes both
// are already empty, so nothing is released twice.
Scene::~Scene() {
	for ( MoaMmValue & v : hostPoseArgs ) {
		host.release( v );
	}
	view.reset();
}

// Needs StartView to have run, since it uses the view's record and the scene's side.
void Scene::setRays( int rays ) {
	ScriptCall call;
	UseBenchHost use( record(), bench );
	const MoaMmValue args[4] = { bench.integer( side ), bench.integer( side ), bench.number( kCellSize ), bench.integer( rays ) };
	Check( call.invoke( iface(), kSelSetGridParameters, args, 4 ), "setGridParameters" );
}

Scene & MazeScene( int side ) {
	std::unique_ptr<Scene> & slot = Scenes( 0 )[side];
	if ( slot ) {
		return *slot;
	}
	slot = std::make_unique<Scene>();
	Scene & scene = *slot;

	tools::MazeMap map;
	map.width = side;
	map.height = side;
	// The seed depends on the side alone, so a given size has the same maze in each run.
	const std::vector<bool> solid = RandomSolids( side, 30, 1000u + side );
	map.cells.resize( solid.size() );
	for ( size_t i = 0; i < solid.size(); i++ ) {
		map.cells[i] = solid[i] ? tools::MazeCell::Solid : tools::MazeCell::Open;
	}
	tools::MazeOptions options;
	options.verticesScale = kCellSize;
	options.roofHeight = kRoofHeight;
	tools::MazeModel model;
	tools::CompileMaze( map, options, model );

	const MazeCtx ctx = { &map };
	scene.poses = RandomPoses( side, 2000u + side, MazeOpen, &ctx );
	StartView( scene, side );

	std::vector<float> xyz;
	xyz.reserve( model.vertices.size() * 3 );
	for ( const tools::MazeVertex & v : model.vertices ) {
		xyz.push_back( static_cast<float>( v.x ) );
		xyz.push_back( static_cast<float>( v.y ) );
		xyz.push_back( static_cast<float>( v.z ) );
	}
	std::vector<MoaLong> quads;
	quads.reserve( model.quads.size() * 5 );
	for ( const tools::MazeQuad & q : model.quads ) {
		quads.insert( quads.end(), { q.vertex[0], q.vertex[1], q.vertex[2], q.vertex[3], q.membRef } );
	}
	{
		BenchHost & bh = scene.bench;
		ScriptCall call;
		UseBenchHost use( scene.record(), bh );
		const MoaMmValue verts = bh.vertexList( xyz.data(), static_cast<MoaLong>( model.vertices.size() ) );
		Check( call.invoke( scene.iface(), kSelSetModelVertices, &verts, 1 ), "setModelVertices" );
		const MoaMmValue quadList = bh.quadList( quads.data(), static_cast<MoaLong>( model.quads.size() ) );
		Check( call.invoke( scene.iface(), kSelSetQuadDB, &quadList, 1 ), "setQuadDB" );
	}
	LoadGrid( scene, reinterpret_cast<const MoaLong *>( model.cells.data() ) );
	// Read back from the module's record, so these are the counts it stored rather than those it
	// was offered.
	scene.numVerts = scene.record()->numVerts;
	scene.numQuads = scene.record()->numQuads;
	return scene;
}

const char * WalkKindName( WalkKind kind ) {
	switch ( kind ) {
		case WalkKind::Empty: return "empty";
		case WalkKind::Sparse: return "sparse";
		case WalkKind::Solid30: return "solid30";
		case WalkKind::Perfect: return "perfect";
	}
	return "";
}

Scene & WalkScene( WalkKind kind, int side ) {
	// One key for kind and side: Perfect with side 65 is 300065. Keys stay distinct while side is
	// below 100000.
	std::unique_ptr<Scene> & slot = Scenes( 1 )[static_cast<int>( kind ) * 100000 + side];
	if ( slot ) {
		return *slot;
	}
	slot = std::make_unique<Scene>();
	Scene & scene = *slot;

	// solid[(y - 1) * side + (x - 1)] for grid cell (x, y)
	const uint32_t seed = 3000u + static_cast<uint32_t>( side ) + 17u * static_cast<uint32_t>( kind );
	const std::vector<bool> solid = kind == WalkKind::Perfect ? PerfectMaze( side, seed )
															  : RandomSolids( side, kind == WalkKind::Empty ? 0 : kind == WalkKind::Sparse ? 1
																																		   : 30,
																	seed );
	const SolidCtx ctx = { &solid, side };
	// Cells outside the grid count as solid, which also keeps the index in range.
	auto isSolid = [&]( int x, int y ) {
		return x < 1 || y < 1 || x > side || y > side || solid[static_cast<size_t>( y - 1 ) * side + ( x - 1 )];
	};
	// walls name quad 1 of a database that has none: walked, never emitted
	std::vector<MoaLong> cells( static_cast<size_t>( side ) * side * kNumCellKeys, 0 );
	for ( int x = 1; x <= side; x++ ) {
		for ( int y = 1; y <= side; y++ ) {
			if ( isSolid( x, y ) ) {
				continue;
			}
			// Here x is slowest, the reverse of solid: with side 10, cell (2, 3) is cell 12 of the
			// table.
			MoaLong * c = &cells[kNumCellKeys * ( static_cast<size_t>( x - 1 ) * side + ( y - 1 ) )];  // north .. roof
			// A solid neighbour stores 1 and an open one 0. For open cell (2, 2) the border sets
			// c[1] and c[3]; the entries after c[3] stay 0.
			c[0] = isSolid( x, y + 1 );
			c[1] = isSolid( x, y - 1 );
			c[2] = isSolid( x + 1, y );
			c[3] = isSolid( x - 1, y );
		}
	}
	scene.poses = RandomPoses( side, 4000u + static_cast<uint32_t>( side ), SolidOpen, &ctx );
	StartView( scene, side );
	LoadGrid( scene, cells.data() );
	return scene;
}

Scene & VertexScene( MoaLong count ) {
	std::unique_ptr<Scene> & slot = Scenes( 2 )[count];
	if ( slot ) {
		return *slot;
	}
	slot = std::make_unique<Scene>();
	Scene & scene = *slot;

	Pose p;
	p.phi = 0.4;
	p.a = 10.0;
	p.b = -20.0;
	p.h = 5.0;
	// The poses are all alike, so cycling through them does not change the transform.
	scene.poses.assign( kPoses, p );
	StartView( scene, 1 );

	std::mt19937 rng( 5000u );
	std::uniform_real_distribution<float> coord( -1000.0f, 1000.0f );
	std::vector<float> xyz( static_cast<size_t>( count ) * 3 );
	for ( float & v : xyz ) {
		v = coord( rng );
	}
	BenchHost & bh = scene.bench;
	ScriptCall call;
	UseBenchHost use( scene.record(), bh );
	const MoaMmValue verts = bh.vertexList( xyz.data(), count );
	Check( call.invoke( scene.iface(), kSelSetModelVertices, &verts, 1 ), "setModelVertices" );
	scene.numVerts = scene.record()->numVerts;
	// A model stored with another count would make figures per vertex wrong, so the run stops
	// here.
	if ( scene.numVerts != count ) {
		std::fprintf( stderr, "bench: the model of %ld vertices was not stored\n", static_cast<long>( count ) );
		std::abort();
	}
	return scene;
}

bool ReleaseScenes() {
	bool clean = true;
	for ( int kind = 0; kind < 3; kind++ ) {
		for ( auto & entry : Scenes( kind ) ) {
			Scene & scene = *entry.second;
			// Values and view must go before the host is asked what is alive, or they would be
			// counted as leaks. A leak is printed and the remaining scenes are still checked.
			for ( MoaMmValue & v : scene.hostPoseArgs ) {
				scene.host.release( v );
			}
			scene.hostPoseArgs.clear();
			scene.view.reset();
			const standin::Alive alive = scene.host.alive();
			if ( !alive.clean() ) {
				clean = false;
				std::fprintf( stderr, "bench: the host still holds %zu values, %zu blocks, %zu interfaces; %zu misuses\n",
					alive.values, alive.blocks, alive.interfaces, alive.misuses );
			}
		}
		Scenes( kind ).clear();
	}
	return clean;
}

}

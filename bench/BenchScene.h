/*
===============================================================================

	Scenes for the benchmarks: a view object of the module, made with the
	stand-in host and loaded through its script methods with a BenchHost,
	plus the camera poses the benchmarks cycle through.

	Mazes are D x D maps with a solid border and random solid interior
	cells (3 in 10), compiled by the maze compiler (one floor and one roof
	per open cell, a wall on every side that faces a solid cell). Walk grids
	have walls on every side of an open cell that faces a solid one, but no
	floors, roofs or quad database, so a ray is walked and nothing is
	emitted; their solid cells are the border and, by kind, none (empty),
	random ones (1 in 100, or 3 in 10), or the walls of a perfect maze (one
	path between any two rooms, rooms and walls a cell wide).

	Scenes are built once per process and kept until ReleaseScenes, which
	also checks that the module gave back everything; building is never
	timed.

===============================================================================
*/
#ifndef BENCH_BENCHSCENE_H
#define BENCH_BENCHSCENE_H

#include "BenchHost.h"

#include "standin/Host.h"
#include "support/ViewObject.h"

#include <memory>
#include <vector>

namespace bench {

constexpr double kFieldOfView = 1.0471975511965976;	 // 60 degrees
constexpr double kCellSize = 100.0;					 // verticesScale
constexpr double kRoofHeight = 100.0;
constexpr int kPoses = 8;  // camera poses a benchmark cycles through

struct Pose {
	double phi = 0.0;
	double a = 0.0;
	double b = 0.0;
	double h = 0.0;
};

struct Scene {
	Scene();
	~Scene();
	standin::Host host;
	BenchHost bench;
	std::unique_ptr<testing_support::ViewObject> view;
	int side = 0;
	MoaLong numVerts = 0;
	MoaLong numQuads = 0;
	std::vector<Pose> poses;
	std::vector<MoaMmValue> benchPoseArgs;	// six newViewAndPos arguments per pose, BenchHost values
	std::vector<MoaMmValue> hostPoseArgs;	// the same, stand-in host values

	ClQuilSc * record() const { return view->record; }
	ClQuilSc_IMoaMmXScript * iface() const { return view->iface; }
	void setRays( int rays );  // setGridParameters with the scene's grid
};

// the compiled D x D maze
Scene & MazeScene( int side );
enum class WalkKind {
	Empty,
	Sparse,
	Solid30,
	Perfect
};
const char * WalkKindName( WalkKind kind );
// a D x D grid of walls around the solid cells of its kind, no quads
Scene & WalkScene( WalkKind kind, int side );
// count vertices at random positions, no quads and no grid
Scene & VertexScene( MoaLong count );
// destroys every scene; false, with the leaks printed, when a host still holds something
bool ReleaseScenes();

}

#endif

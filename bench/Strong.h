/*
===============================================================================

	The strong peers the module is held against: the fastest honest forms
	of the transform, the walk and the frame.

	EigenStrongTransform: Eigen in single precision, compiled for AVX2 with
	fused multiply-add (its own file, so nothing else is), on maps aligned
	to 32 bytes: a product per vertex, or of the whole array at once. A
	peer owes no bit-exactness. False when the processor lacks AVX2 or FMA.

	ByteGrid and StrongFan: a walk grid of one byte a cell with a border a
	cell wide all round, so that no step checks a bound: each byte says on
	which sides a ray leaving the cell stops (a wall, or a move out of the
	walking range 1 .. dimx - 1 by 1 .. dimy - 1), and which of them are
	walls. The rays are the module's: its single-precision angles, the
	first from the heading, each next one step smaller. Sine and cosine are
	taken once a fan, for the first angle and for each distinct difference
	between neighbouring angles (one or two a fan); each ray's direction
	follows from the one before by that rotation, and its slope costs one
	division. The loop is written once for each quadrant, the direction's
	signs constants in it: the ray's line meets the next column boundary
	at Y, rounded as the module rounds it, and Y against the next row's
	edge picks the side, the one choice of a step. The counts of
	cells entered must equal the module's (checked by the benchmarks).

===============================================================================
*/
#ifndef BENCH_STRONG_H
#define BENCH_STRONG_H

#include "xtra/QuilSc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

bool EigenStrongAvailable();
// count vertices, xyz packed, into count four-float records; out aligned to 32 bytes
void EigenStrongTransform( const float * rowMajor16, const float * xyz, float * out, long count );
// the same as one product of the matrix with the array mapped whole; xyz and out aligned to 32 bytes
void EigenStrongTransformMapped( const float * rowMajor16, const float * xyz, float * out, long count );

// a block of floats aligned to 32 bytes, with `lead` floats before the aligned start
struct AlignedFloats {
	AlignedFloats() = default;
	AlignedFloats( size_t count, size_t lead );
	~AlignedFloats();
	AlignedFloats( const AlignedFloats & ) = delete;
	AlignedFloats & operator=( const AlignedFloats & ) = delete;
	float * data = nullptr;	 // aligned
	void * block = nullptr;
};

// stop bits, and the wall bits beside them
constexpr uint8_t kByteStopEast = 1, kByteStopWest = 2, kByteStopNorth = 4, kByteStopSouth = 8;
constexpr uint8_t kByteWallShift = 4;

struct ByteGrid {
	std::vector<uint8_t> cells;	 // (dimx + 2) x (dimy + 2), cell (x, y) at x * stride + y
	ptrdiff_t stride = 0;
	MoaLong dimx = 0;
	MoaLong dimy = 0;
	double scale = 0.0;
};

struct StrongFan {
	float a = 0.0f;	 // camera in the grid plane
	float b = 0.0f;
	MoaLong cx = 0;	 // its cell
	MoaLong cy = 0;
	float firstAngle = 0.0f;  // the module's first ray angle, and its step
	float step = 0.0f;
	MoaLong rays = 0;
	bool walkable = false;	// the module casts rays: a camera cell inside the grid
};

ByteGrid ByteGridOf( const ClQuilSc & record );
// the fan of the record's next query (camera, heading, field of view, rays)
StrongFan StrongFanOf( const ClQuilSc & record );
// cells entered by all rays of the fan, nothing emitted
uint64_t StrongWalk( const ByteGrid & grid, const StrongFan & fan );
// the same over the record's table, handing each floor, roof and stopping
// wall to the module's inline duplicate test with one sink for the walk, as
// the module's query does; the visible list is started afresh
uint64_t StrongWalkEmit( ClQuilSc & record, const ByteGrid & grid, const StrongFan & fan, MoaMmValue * resultList );

}

#endif

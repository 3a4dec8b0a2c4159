/*
===============================================================================

	The kernels the vertex transform is measured against. Arrays are
	packed: count xyz triples in, count four-float records out.

	EigenTransform: Eigen's Matrix4f times a Vector4f per vertex.
	EigenDoubleTransform: the same product in double, without fused
	multiply-add, rounded to single: the module's bits.
	EigenTransformMapped: Eigen's product of the matrix with the whole
	array mapped as a 3 x count matrix, made homogeneous.
	StreamCopy: reads the 12 bytes of every vertex and writes 16 bytes,
	computing nothing: the memory traffic of the transform and no more.
	StreamCopyNT: the same with non-temporal stores, which skip reading the
	output into the cache before writing it.
	TransformConversionsOnly: the module's kernel with its conversions and
	memory traffic alone, no arithmetic (TransformBound.cpp).

===============================================================================
*/
#ifndef BENCH_KERNELS_H
#define BENCH_KERNELS_H

namespace bench {

void EigenTransform( const float * rowMajor16, const float * xyz, float * out, long count );
void EigenDoubleTransform( const float * rowMajor16, const float * xyz, float * out, long count );
void EigenTransformMapped( const float * rowMajor16, const float * xyz, float * out, long count );
void StreamCopy( const float * xyz, float * out, long count );
void StreamCopyNT( const float * xyz, float * out, long count );
bool TransformBoundAvailable();												  // AVX2
void TransformConversionsOnly( const float * xyz, float * out, long count );  // whole blocks of 32

}

#endif

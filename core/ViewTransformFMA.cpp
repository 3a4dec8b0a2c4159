/*
===============================================================================

	The vertex transform's AVX2 kernel with fused multiply-add, where every
	fused product is exact (TransformBlocks.h): the bits of the kernel
	without it. This file alone is compiled for AVX2 with FMA, and runs only
	where the processor says it has both.

===============================================================================
*/
#include "TransformBlocks.h"

#if defined( LANES_AVX2 )

void TransformFMA( const float * m, const ModelVertex * in, TransVertex * out, int32_t count, TransformStores stores ) {
	TransformBlocksFor<true>( m, in, out, count, stores );
}

void TransformCornersFMA( const float * m, const ModelVertex * verts, TransVertex * out, const QuadRec & quad, int32_t count ) {
	TransformCorners<true>( m, verts, out, quad, count );
}

#endif

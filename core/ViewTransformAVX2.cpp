/*
===============================================================================

	The vertex transform's AVX2 kernel without fused multiply-add
	(TransformBlocks.h). This file alone is compiled for AVX2 (without
	FMA), and runs only where the processor is asked before it runs.

===============================================================================
*/
#include "TransformBlocks.h"

#if defined( LANES_AVX2 )

void TransformAVX2( const float * m, const ModelVertex * in, TransVertex * out, int32_t count, TransformStores stores ) {
	TransformBlocksFor<false>( m, in, out, count, stores );
}

void TransformCornersAVX2( const float * m, const ModelVertex * verts, TransVertex * out, const QuadRec & quad, int32_t count ) {
	TransformCorners<false>( m, verts, out, quad, count );
}

#endif

/*
===============================================================================

	The AVX2 kernel of the vertex transform (ViewTransform.cpp), for the two
	files built for AVX2 that include it: ViewTransformAVX2.cpp, without
	fused multiply-add, and ViewTransformFMA.cpp, with it, where a product is
	exact. Both give the bits of the plain double sums.

===============================================================================
*/
#ifndef CORE_TRANSFORMBLOCKS_H
#define CORE_TRANSFORMBLOCKS_H

#include "ViewCore.h"
#include "VectorLanes.h"

#include <cstring>

#if defined( LANES_AVX2 )

// how a kernel writes its output: plainly, asking for each line to be
// written first (PREFETCHW), or past the caches (non-temporal stores)
enum class TransformStores {
	Plain,
	PrefetchForWrite,
	Stream
};

// count packed vertices by m, in blocks; only where the processor has AVX2, and for TransformFMA FMA too
void TransformAVX2( const float * m, const ModelVertex * in, TransVertex * out, int32_t count, TransformStores stores );
void TransformFMA( const float * m, const ModelVertex * in, TransVertex * out, int32_t count, TransformStores stores );
// the corners of a quad, verts[v] for each of its four vertex numbers v from 1 to count, by m
// into out at the same indices; a number outside the model is passed over
void TransformCornersAVX2( const float * m, const ModelVertex * verts, TransVertex * out, const QuadRec & quad, int32_t count );
void TransformCornersFMA( const float * m, const ModelVertex * verts, TransVertex * out, const QuadRec & quad, int32_t count );

#endif

#if defined( LANES_AVX2 ) && defined( __AVX2__ )

/*
	One vertex: the four rows in the four lanes, summed in the fixed order
	((M(k,1) * y + M(k,0) * x) + M(k,2) * z) + M(k,3), rounded once to
	single.

	Fused: every product is a single (a matrix entry) times a single (a
	coordinate), formed in double. Two 24-bit significands give at most 48
	bits, within double's 53, and the product's exponent lies between -298
	and +256, far inside double's normal range: the product is exact, never
	rounded, never overflowing, never below the normal range. A fused
	multiply-add rounds a * b + c once, and so, with an exact product, does
	the multiply followed by the add: the same bits, signed zeros and
	infinities included (a NaN stays a NaN; its payload may differ).
*/
template< bool fused >
__attribute__( ( always_inline ) ) static inline __m128 TransformLanes( const __m256d * c, __m256d x, __m256d y, __m256d z ) {
	__m256d v = _mm256_mul_pd( c[1], y );
	if constexpr ( fused ) {
		v = _mm256_fmadd_pd( c[0], x, v );	// exact product (above)
		v = _mm256_fmadd_pd( c[2], z, v );	// exact product (above)
	} else {
		v = _mm256_add_pd( v, _mm256_mul_pd( c[0], x ) );
		v = _mm256_add_pd( v, _mm256_mul_pd( c[2], z ) );
	}
	v = _mm256_add_pd( v, c[3] );
	return _mm256_cvtpd_ps( v );
}

/*
	Widening a coordinate to double costs more than the arithmetic done with
	it when each is widened by itself, so the coordinates of a block of
	vertices are widened four at a time into a buffer, from which the lanes
	are filled by broadcasting loads. The next block is widened while this
	one is transformed (two buffers), and the input and output some blocks
	ahead are asked for early, so that a model larger than the caches is
	streamed without waiting on memory. A rest of fewer than kBlock vertices
	is widened one coordinate at a time.
*/
constexpr int kTransformBlock = 32;	 // vertices a block; a multiple of 4
constexpr int kTransformAhead = 4;	 // blocks fetched ahead

__attribute__( ( always_inline ) ) static inline void WidenQuad( const float * coords, double * wide ) {
	_mm256_store_pd( wide, _mm256_cvtps_pd( _mm_loadu_ps( coords ) ) );
}

template< bool fused, bool prefetchForWrite, bool stream >
__attribute__( ( target( "prfchw" ) ) ) CORE_ALIGN_STACK static void TransformBlocks( const float * m, const ModelVertex * in, TransVertex * out, int32_t count ) {
	constexpr int kBlock = kTransformBlock;
	constexpr int kAhead = kTransformAhead;
	__m256d c[4];
	for ( int k = 0; k < 4; k++ ) {
		c[k] = _mm256_cvtps_pd( _mm_setr_ps( m[k], m[4 + k], m[8 + k], m[12 + k] ) );
	}
	// x, y, z of every vertex, packed without padding
	const float * coords = reinterpret_cast<const float *>( in );
	alignas( 32 ) double wide[2][3 * kBlock];
	const int32_t blocks = count / kBlock;
	if ( blocks > 0 ) {
		for ( int j = 0; j < 3 * kBlock; j += 4 ) {
			WidenQuad( coords + j, wide[0] + j );
		}
	}
	for ( int32_t b = 0; b < blocks; b++ ) {
		const ptrdiff_t first = static_cast<ptrdiff_t>( b ) * kBlock;  // the block's first vertex
		const double * cur = wide[b & 1];
		double * next = wide[( b + 1 ) & 1];
		const float * nextCoords = coords + 3 * ( first + kBlock );	 // at most the end of the model
		TransVertex * o = out + first;
		const bool more = b + 1 < blocks;
		const bool ahead = b + kAhead < blocks;
		for ( int j = 0; j < kBlock; j += 4 ) {
			if ( more ) {
				WidenQuad( nextCoords + 3 * j, next + 3 * j );
				WidenQuad( nextCoords + 3 * j + 4, next + 3 * j + 4 );
				WidenQuad( nextCoords + 3 * j + 8, next + 3 * j + 8 );
			}
			if ( ahead ) {
				__builtin_prefetch( coords + 3 * ( first + kAhead * kBlock + j ), 0, 3 );
				if constexpr ( !stream ) {
					__builtin_prefetch( o + kAhead * kBlock + j, prefetchForWrite ? 1 : 0, 3 );
				}
			}
			for ( int u = j; u < j + 4; u++ ) {
				const double * p = cur + 3 * u;
				const __m128 r = TransformLanes<fused>( c, _mm256_broadcast_sd( p ), _mm256_broadcast_sd( p + 1 ), _mm256_broadcast_sd( p + 2 ) );
				if constexpr ( stream ) {
					_mm_stream_ps( &o[u].x, r );
				} else {
					_mm_storeu_ps( &o[u].x, r );
				}
			}
		}
	}
	if constexpr ( stream ) {
		_mm_sfence();  // the streamed lines are visible before the module reads them
	}
	for ( int32_t i = blocks * kBlock; i < count; i++ ) {
		const __m128 r = TransformLanes<fused>( c, _mm256_set1_pd( in[i].x ), _mm256_set1_pd( in[i].y ), _mm256_set1_pd( in[i].z ) );
		_mm_storeu_ps( &out[i].x, r );
	}
}

/*
	A quad's corners, one after the other through TransformLanes, the
	matrix's columns widened once: each corner's twelve bytes are read at
	once, widened at once, and its coordinates spread over the lanes from
	that register; a vertex number outside the model is passed over.
*/
template< bool fused >
CORE_ALIGN_STACK static void TransformCorners( const float * m, const ModelVertex * verts, TransVertex * out, const QuadRec & quad, int32_t count ) {
	__m128 row0 = _mm_loadu_ps( m );
	__m128 row1 = _mm_loadu_ps( m + 4 );
	__m128 row2 = _mm_loadu_ps( m + 8 );
	__m128 row3 = _mm_loadu_ps( m + 12 );
	_MM_TRANSPOSE4_PS( row0, row1, row2, row3 );  // now the columns
	const __m256d c[4] = { _mm256_cvtps_pd( row0 ), _mm256_cvtps_pd( row1 ), _mm256_cvtps_pd( row2 ), _mm256_cvtps_pd( row3 ) };
	const int32_t vertices[4] = { quad.vertex1, quad.vertex2, quad.vertex3, quad.vertex4 };
	for ( int corner = 0; corner < 4; corner++ ) {
		const int32_t i = vertices[corner];
		if ( i < 1 || i > count ) {
			continue;
		}
		const ModelVertex & v = verts[i];
		double xy;	// x and y as they lie, eight bytes at any alignment
		std::memcpy( &xy, &v.x, sizeof xy );
		const __m128 xyz = _mm_movelh_ps( _mm_castpd_ps( _mm_set_sd( xy ) ), _mm_load_ss( &v.z ) );
		const __m256d wide = _mm256_cvtps_pd( xyz );
		const __m256d x = _mm256_permute4x64_pd( wide, 0x00 );
		const __m256d y = _mm256_permute4x64_pd( wide, 0x55 );
		const __m256d z = _mm256_permute4x64_pd( wide, 0xaa );
		_mm_storeu_ps( &out[i].x, TransformLanes<fused>( c, x, y, z ) );
	}
}

// the kernel for a store kind: past the caches, or with PREFETCHW, or neither
template< bool fused >
static void TransformBlocksFor( const float * m, const ModelVertex * in, TransVertex * out, int32_t count, TransformStores stores ) {
	switch ( stores ) {
		case TransformStores::Stream: TransformBlocks<fused, false, true>( m, in, out, count ); break;
		case TransformStores::PrefetchForWrite: TransformBlocks<fused, true, false>( m, in, out, count ); break;
		case TransformStores::Plain: TransformBlocks<fused, false, false>( m, in, out, count ); break;
	}
}

#endif

#endif

/*
===============================================================================

	The vertex transform: every model vertex through the view matrix, by the
	widest kernel the processor runs, all at once (TransformVerts) or as
	queries need the vertices after a change (transformLater). Every kernel,
	and the one-vertex form the queries use, gives the same bits.

===============================================================================
*/
#include "TransformBlocks.h"
#include "ViewCore.h"
#include "VectorLanes.h"

#if defined( LANES_AVX2 )
#include <cpuid.h>
#endif

/*
================
Vertex transform kernels

Every kernel forms, for each row k of the matrix, ((M(k,1) * y + M(k,0) * x)
+ M(k,2) * z) + M(k,3) in double and rounds it once to single. The vector
kernels hold the four rows of one column in the lanes of a register and do,
lane by lane, exactly these multiplications and additions in this order, so
every kernel gives the same bits. The module is built without contraction:
a multiply is fused with an add in one place only, by hand, in the AVX2
kernel built for processors with fused multiply-add, where every fused
product is a single times a single and so exact in double
(TransformBlocks.h): fused or not, the sum rounds once, at the same place.

On x86 the AVX2 kernel runs when the processor has AVX2 (asked at each
call), fused where it has FMA as well, the SSE2 kernel otherwise; the 32-bit Windows module is built for
SSE2 and asks the same; a WebAssembly build with SIMD runs the same sums
on its two-double registers; other processors run the plain loop. The kernel
ceiling (VectorLanes.h) can hold any of them back.
================
*/
static void TransformPlain( const float * m, const ModelVertex * in, TransVertex * out, int32_t count ) {
	for ( int32_t i = 0; i < count; i++ ) {
		const double x = in[i].x;
		const double y = in[i].y;
		const double z = in[i].z;
		float r[4];
		for ( int k = 0; k < 4; k++ ) {
			const float * row = m + 4 * k;
			r[k] = static_cast<float>( ( ( row[1] * y + row[0] * x ) + row[2] * z ) + row[3] );
		}
		out[i].x = r[0];
		out[i].y = r[1];
		out[i].z = r[2];
		out[i].w = r[3];
	}
}

#if defined( LANES_SSE2 )

// entry (row, column) of every row, widened to double; rows 0 and 1 in lo, 2 and 3 in hi
struct ColumnPairs {
	__m128d lo[4];
	__m128d hi[4];
};

CORE_ALIGN_STACK
static void TransformSSE2( const float * m, const ModelVertex * in, TransVertex * out, int32_t count ) {
	ColumnPairs c;
	for ( int k = 0; k < 4; k++ ) {
		c.lo[k] = _mm_setr_pd( m[k], m[4 + k] );
		c.hi[k] = _mm_setr_pd( m[8 + k], m[12 + k] );
	}
	for ( int32_t i = 0; i < count; i++ ) {
		const __m128d x = _mm_set1_pd( in[i].x );
		const __m128d y = _mm_set1_pd( in[i].y );
		const __m128d z = _mm_set1_pd( in[i].z );
		__m128d lo = _mm_mul_pd( c.lo[1], y );
		lo = _mm_add_pd( lo, _mm_mul_pd( c.lo[0], x ) );
		lo = _mm_add_pd( lo, _mm_mul_pd( c.lo[2], z ) );
		lo = _mm_add_pd( lo, c.lo[3] );
		__m128d hi = _mm_mul_pd( c.hi[1], y );
		hi = _mm_add_pd( hi, _mm_mul_pd( c.hi[0], x ) );
		hi = _mm_add_pd( hi, _mm_mul_pd( c.hi[2], z ) );
		hi = _mm_add_pd( hi, c.hi[3] );
		_mm_storeu_ps( &out[i].x, _mm_movelh_ps( _mm_cvtpd_ps( lo ), _mm_cvtpd_ps( hi ) ) );
	}
}

#endif

#if defined( LANES_WASM )

// the SSE2 kernel in WebAssembly SIMD: rows 0 and 1 in one register, 2 and 3 in another
static void TransformWasm( const float * m, const ModelVertex * in, TransVertex * out, int32_t count ) {
	v128_t lo[4];
	v128_t hi[4];
	for ( int k = 0; k < 4; k++ ) {
		lo[k] = wasm_f64x2_make( m[k], m[4 + k] );
		hi[k] = wasm_f64x2_make( m[8 + k], m[12 + k] );
	}
	for ( int32_t i = 0; i < count; i++ ) {
		const v128_t x = wasm_f64x2_splat( in[i].x );
		const v128_t y = wasm_f64x2_splat( in[i].y );
		const v128_t z = wasm_f64x2_splat( in[i].z );
		v128_t l = wasm_f64x2_mul( lo[1], y );
		l = wasm_f64x2_add( l, wasm_f64x2_mul( lo[0], x ) );
		l = wasm_f64x2_add( l, wasm_f64x2_mul( lo[2], z ) );
		l = wasm_f64x2_add( l, lo[3] );
		v128_t h = wasm_f64x2_mul( hi[1], y );
		h = wasm_f64x2_add( h, wasm_f64x2_mul( hi[0], x ) );
		h = wasm_f64x2_add( h, wasm_f64x2_mul( hi[2], z ) );
		h = wasm_f64x2_add( h, hi[3] );
		// the four singles: x and y from the low half, z and w from the high one
		const v128_t r = wasm_i64x2_shuffle( wasm_f32x4_demote_f64x2_zero( l ), wasm_f32x4_demote_f64x2_zero( h ), 0, 2 );
		wasm_v128_store( &out[i].x, r );
	}
}

#endif

#if defined( LANES_AVX2 )

// a model whose transformed vertices are larger than this is written past
// the caches (non-temporal stores), so that no line of it is read first
constexpr int32_t kStreamVerts = 1 << 18;  // 4 MiB of transformed vertices

// PREFETCHW, which asks for a line to be written; asked of the processor
// once, kept without a guarded static (no runtime start-up: core/CMakeLists.txt)
static bool HasPrefetchForWrite() {
	static int known = 0;  // 0 not asked, 1 no, 2 yes
	int answer = __atomic_load_n( &known, __ATOMIC_RELAXED );
	if ( answer == 0 ) {
		unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
		answer = __get_cpuid( 0x80000001u, &eax, &ebx, &ecx, &edx ) != 0 && ( ecx & ( 1u << 8 ) ) != 0 ? 2 : 1;
		__atomic_store_n( &known, answer, __ATOMIC_RELAXED );
	}
	return answer == 2;
}

#endif

// the transform of count packed vertices by m, by the widest kernel the processor runs
static void TransformRun( const float * m, const ModelVertex * in, TransVertex * out, int32_t count ) {
	if ( count <= 0 ) {
		return;
	}
	const LaneKernel kernel = KernelToRun();
#if defined( LANES_AVX2 )
	if ( kernel >= LaneKernel::AVX2 ) {
		TransformStores stores = TransformStores::Plain;
		if ( count > kStreamVerts && ( reinterpret_cast<uintptr_t>( out ) & 15 ) == 0 ) {
			stores = TransformStores::Stream;
		} else if ( HasPrefetchForWrite() ) {
			stores = TransformStores::PrefetchForWrite;
		}
		if ( kernel == LaneKernel::FMA ) {
			TransformFMA( m, in, out, count, stores );
		} else {
			TransformAVX2( m, in, out, count, stores );
		}
		return;
	}
#endif
#if defined( LANES_SSE2 )
	if ( kernel == LaneKernel::SSE2 ) {
		TransformSSE2( m, in, out, count );
		return;
	}
#endif
#if defined( LANES_WASM )
	if ( kernel == LaneKernel::SSE2 ) {
		TransformWasm( m, in, out, count );
		return;
	}
#endif
	(void)kernel;
	TransformPlain( m, in, out, count );
}

/*
================
ViewCore::TransformVerts

The whole model by the current transformMx, at once.
================
*/
void ViewCore::TransformVerts() {
	for ( int i = 0; i < 16; i++ ) {
		transMx[i] = transformMx[i];
	}
	transAllFresh = 0;
	transformAll();
}

/*
================
ViewCore::transformLater

The model or the camera changed: the vertices are to follow the matrix as it
is now, whatever `new` makes of transformMx later. No vertex is transformed
here; a query transforms the corners of a quad the first time it emits the
quad after the change (transformCorners), and a quad stamped by a query
since then needs nothing more. The change takes a stamp of its own, which no
query runs with, so that every stamp a query gave before it is older.
================
*/
void ViewCore::transformLater() {
	for ( int i = 0; i < 16; i++ ) {
		transMx[i] = transformMx[i];
	}
	transAllFresh = numVerts <= 0 ? 1 : 0;
	cornerKernel = static_cast<uint8_t>( KernelToRun() );
	nextStamp();
	transMark = queryStamp;
}

/*
================
ViewCore::transformAll
================
*/
void ViewCore::transformAll() {
	if ( transAllFresh ) {
		return;
	}
	if ( numVerts > 0 && modelVerts != nullptr && transVerts != nullptr ) {
		TransformRun( transMx, modelVerts + 1, transVerts + 1, numVerts );
	}
	transAllFresh = 1;
}

// corners gathered from the model by vertex number, up to size of them, then
// transformed as one run of the vector kernel and written back in place
template< int size >
struct CornerRun {
	int32_t ids[size];
	ModelVertex in[size];
	TransVertex out[size];
	int n = 0;
	// the corners of quad that the model has; room for four must be left
	void gather( const QuadRec & quad, const ModelVertex * modelVerts, int32_t numVerts ) {
		const int32_t vertices[4] = { quad.vertex1, quad.vertex2, quad.vertex3, quad.vertex4 };
		for ( int c = 0; c < 4; c++ ) {
			const int32_t v = vertices[c];
			if ( v >= 1 && v <= numVerts ) {
				ids[n] = v;
				in[n] = modelVerts[v];
				n++;
			}
		}
	}
	void flush( const float mx[16], TransVertex * transVerts ) {
		if ( n > 0 ) {
			TransformRun( mx, in, out, n );
			for ( int i = 0; i < n; i++ ) {
				transVerts[ids[i]] = out[i];
			}
		}
		n = 0;
	}
};

/*
================
ViewCore::transformCorners

The corners of one quad that the model has, through the kernel
transformLater chose: the AVX2 kernels read and write them in place, the
others take them gathered (the same bits as the plain sums, as every
kernel gives).
================
*/
void ViewCore::transformCorners( const QuadRec & quad ) {
#if defined( LANES_AVX2 )
	const LaneKernel kernel = static_cast<LaneKernel>( cornerKernel );
	if ( kernel == LaneKernel::FMA ) {
		TransformCornersFMA( transMx, modelVerts, transVerts, quad, numVerts );
		return;
	}
	if ( kernel == LaneKernel::AVX2 ) {
		TransformCornersAVX2( transMx, modelVerts, transVerts, quad, numVerts );
		return;
	}
#endif
	CornerRun<4> run;
	run.gather( quad, modelVerts, numVerts );
	run.flush( transMx, transVerts );
}

/*
================
ViewCore::transformQuads

For a query by ID range: the corners of the quads in the range that are not
yet transformed, gathered a chunk at a time through the vector kernel. Each
quad so served is stamped transMark, which marks it transformed but not
emitted. A range that names at least a quarter as many quads as the model
has vertices transforms the whole model instead.
================
*/
void ViewCore::transformQuads( int32_t first, int32_t last ) {
	if ( transAllFresh || first > last || transVerts == nullptr || quadStamps == nullptr || transMark >= queryStamp ) {
		return;
	}
	if ( ( static_cast<int64_t>( last ) - first + 1 ) * 4 >= static_cast<int64_t>( numVerts ) ) {
		transformAll();
		return;
	}
	CornerRun<256> run;
	for ( int64_t q = first; q <= last; q++ ) {
		if ( quadStamps[q] >= transMark ) {
			continue;
		}
		if ( run.n > 256 - 4 ) {
			run.flush( transMx, transVerts );
		}
		run.gather( quadDB[q], modelVerts, numVerts );
		quadStamps[q] = transMark;
	}
	run.flush( transMx, transVerts );
}

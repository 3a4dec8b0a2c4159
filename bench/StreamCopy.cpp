/*
===============================================================================

	StreamCopy: one unaligned 16-byte load and one 16-byte store a vertex
	(the load takes the next vertex's x along; the last vertex is copied
	by parts so nothing past the array is read). StreamCopyNT writes past
	the caches (non-temporal stores), which saves reading the output lines
	first: the traffic of the work itself and no more.

===============================================================================
*/
#include "Kernels.h"

#include <cstdint>
#include <cstring>

#if defined( __SSE2__ )
#include <emmintrin.h>
#endif

namespace bench {

void StreamCopy( const float * xyz, float * out, long count ) {
	if ( count <= 0 ) {
		return;
	}
	long i = 0;
#if defined( __SSE2__ )
	for ( ; i < count - 1; i++ ) {
		_mm_storeu_ps( out + 4 * i, _mm_loadu_ps( xyz + 3 * i ) );
	}
#endif
	for ( ; i < count; i++ ) {
		std::memcpy( out + 4 * i, xyz + 3 * i, 3 * sizeof( float ) );
		out[4 * i + 3] = 0.0f;
	}
}

void StreamCopyNT( const float * xyz, float * out, long count ) {
#if defined( __SSE2__ )
	if ( ( reinterpret_cast<uintptr_t>( out ) & 15 ) == 0 ) {
		long i = 0;
		for ( ; i < count - 1; i++ ) {
			_mm_stream_ps( out + 4 * i, _mm_loadu_ps( xyz + 3 * i ) );
		}
		_mm_sfence();
		StreamCopy( xyz + 3 * i, out + 4 * i, count - i );
		return;
	}
#endif
	StreamCopy( xyz, out, count );
}

}

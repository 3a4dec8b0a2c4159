/*
===============================================================================

	StreamCopy: one unaligned 16-byte load and one 16-byte store a vertex
	(the load takes the next vertex's x along; the last vertex is copied
	by parts so nothing past the array is read).

===============================================================================
*/
#include "Kernels.h"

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

}

/*
===============================================================================

	The strong transform peer (Strong.h): Eigen in single precision, built
	in this file alone for AVX2 with fused multiply-add, on aligned maps.

===============================================================================
*/
#include "Strong.h"

#include <Eigen/Dense>

namespace bench {

// Both transforms need a true result here first, since the file is built for AVX2 and FMA and an
// x86 processor lacking either would fault on those instructions.
bool EigenStrongAvailable() {
#if defined( __x86_64__ ) || defined( __i386__ )
	__builtin_cpu_init();
	return __builtin_cpu_supports( "avx2" ) && __builtin_cpu_supports( "fma" );
#else
	return true;
#endif
}

void EigenStrongTransform( const float * rowMajor16, const float * xyz, float * out, long count ) {
	// The copy into Eigen's default column-major order keeps the meaning of each element:
	// rowMajor16[3] still lands in row 0, column 3.
	const Eigen::Matrix4f m = Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>( rowMajor16 );
	for ( long i = 0; i < count; i++ ) {
		const float * p = xyz + 3 * i;
		// Only out must start on a 16-byte boundary; records of four floats then keep every later
		// one aligned.
		Eigen::Map<Eigen::Vector4f, Eigen::Aligned16>( out + 4 * i ) = m * Eigen::Vector4f( p[0], p[1], p[2], 1.0f );
	}
}

void EigenStrongTransformMapped( const float * rowMajor16, const float * xyz, float * out, long count ) {
	const Eigen::Matrix4f m = Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>( rowMajor16 );
	const Eigen::Map<const Eigen::Matrix<float, 3, Eigen::Dynamic>, Eigen::Aligned32> in( xyz, 3, count );
	Eigen::Map<Eigen::Matrix<float, 4, Eigen::Dynamic>, Eigen::Aligned32> res( out, 4, count );
	// homogeneous() appends a 1 to each column, so the matrix's fourth column is added in;
	// noalias() writes without a temporary, so xyz and out must not overlap.
	res.noalias() = m * in.colwise().homogeneous();
}

}

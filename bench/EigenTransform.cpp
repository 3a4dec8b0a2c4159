/*
===============================================================================

	The transform as a C++ programmer would write it with Eigen, in single
	precision: the view matrix times (x, y, z, 1) for every vertex; and the
	same in double, rounded to single at the end, which is the module's
	sums in the module's order when built as the module is (no fused
	multiply-add): the peer that gives the module's bits.

===============================================================================
*/
#include "Kernels.h"

#include <Eigen/Dense>

namespace bench {

void EigenTransform( const float * rowMajor16, const float * xyz, float * out, long count ) {
	const Eigen::Matrix4f m = Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>( rowMajor16 );
	for ( long i = 0; i < count; i++ ) {
		const float * p = xyz + 3 * i;
		Eigen::Map<Eigen::Vector4f>( out + 4 * i ) = m * Eigen::Vector4f( p[0], p[1], p[2], 1.0f );
	}
}

void EigenTransformMapped( const float * rowMajor16, const float * xyz, float * out, long count ) {
	const Eigen::Matrix4f m = Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>( rowMajor16 );
	const Eigen::Map<const Eigen::Matrix<float, 3, Eigen::Dynamic>> in( xyz, 3, count );
	Eigen::Map<Eigen::Matrix<float, 4, Eigen::Dynamic>> res( out, 4, count );
	res.noalias() = m * in.colwise().homogeneous();
}

void EigenDoubleTransform( const float * rowMajor16, const float * xyz, float * out, long count ) {
	const Eigen::Matrix4d m = Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>( rowMajor16 ).cast<double>();
	for ( long i = 0; i < count; i++ ) {
		const float * p = xyz + 3 * i;
		const Eigen::Vector4d v( p[0], p[1], p[2], 1.0 );
		Eigen::Map<Eigen::Vector4f>( out + 4 * i ) = ( m * v ).cast<float>();
	}
}

}

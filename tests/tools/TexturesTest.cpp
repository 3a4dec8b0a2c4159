/*
===============================================================================

	The maps from the stage to a quad's picture: each corner of a quad,
	square on or in perspective, goes back to its corner of the picture;
	corners that span no quad make no map; and a texture of any size
	paints a region through any map, its horizon and the places far
	outside the picture included, from its own texels only.

===============================================================================
*/
#include "tools/Textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tools;

namespace {

void Apply( const StageToPicture & map, double x, double y, double & u, double & v ) {
	const double * m = map.m;
	const double q = m[6] * x + m[7] * y + m[8];
	u = ( m[0] * x + m[1] * y + m[2] ) / q;
	v = ( m[3] * x + m[4] * y + m[5] ) / q;
}

CastImage Plain( int w, int h, uint8_t level ) {
	CastImage image;
	image.width = w;
	image.height = h;
	image.rgba.assign( static_cast<size_t>( w ) * h * 4, level );
	return image;
}

}

TEST( Textures, CornersGoBackToThePictureCorners ) {
	const struct {
		const char * what;
		double x[4], y[4];
	} quads[] = {
		{ "square on", { 10, 110, 110, 10 }, { 20, 20, 120, 120 } },
		{ "a wall turned away, its far side shorter", { 10, 200, 200, 10 }, { 0, 60, 140, 200 } },
		{ "a floor running away from the camera", { 120, 200, 310, 10 }, { 100, 100, 240, 240 } },
		{ "far off the stage", { -3.0e6, 2.0e6, 2.5e6, -1.0e6 }, { -1.0e6, -2.0e6, 3.0e6, 2.0e6 } },
	};
	const double want[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
	for ( const auto & q : quads ) {
		StageToPicture map;
		ASSERT_TRUE( MapOfStageCorners( q.x, q.y, map ) ) << q.what;
		for ( int k = 0; k < 4; k++ ) {
			double u, v;
			Apply( map, q.x[k], q.y[k], u, v );
			EXPECT_NEAR( u, want[k][0], 1e-9 ) << q.what << ", corner " << k;
			EXPECT_NEAR( v, want[k][1], 1e-9 ) << q.what << ", corner " << k;
		}
	}
}

TEST( Textures, CornersThatSpanNoQuadMakeNoMap ) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const struct {
		const char * what;
		double x[4], y[4];
	} quads[] = {
		{ "one point", { 5, 5, 5, 5 }, { 7, 7, 7, 7 } },
		{ "on one line", { 0, 1, 2, 3 }, { 0, 2, 4, 6 } },
		{ "a corner no number", { 0, nan, 10, 0 }, { 0, 0, 10, 10 } },
	};
	for ( const auto & q : quads ) {
		StageToPicture map;
		map.m[0] = 42;
		EXPECT_FALSE( MapOfStageCorners( q.x, q.y, map ) ) << q.what;
		EXPECT_EQ( map.m[0], 42 ) << q.what;
	}
	const double flat[4] = { 0, 0, 0, 0 };
	StageToPicture map;
	EXPECT_FALSE( MapOfCameraCorners( flat, flat, flat, 100, 160, 120, map ) ) << "a quad at the camera";
}

TEST( Textures, AnyMapPaintsFromTheTexturesOwnTexels ) {
	// a floor whose horizon crosses the region: above it the map runs off to infinity and back
	const double x[4] = { 100, 140, 300, -60 }, y[4] = { 50, 50, 120, 120 };
	StageToPicture perspective;
	ASSERT_TRUE( MapOfStageCorners( x, y, perspective ) );
	StageToPicture zero;  // every pixel on the horizon
	for ( const auto & [w, h] : { std::pair{ 1, 1 }, { 3, 5 }, { 128, 2 }, { 64, 64 } } ) {
		const Texture texture( Plain( w, h, 200 ) );
		for ( const StageToPicture * map : { &perspective, &zero } ) {
			std::vector<uint32_t> pixels( 64 * 48, 0x12345678u );
			texture.Paint( pixels.data(), 64, 0, 0, 64, 48, *map, 0.5 );
			for ( const uint32_t p : pixels ) {
				ASSERT_TRUE( p == 0xff646464u || p == 0x12345678u ) << std::hex << p << " from a " << std::dec << w << " by " << h << " texture";
			}
		}
	}
}

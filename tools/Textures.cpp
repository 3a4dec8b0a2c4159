/*
===============================================================================

	Textures and the maps that lay them on quads.

===============================================================================
*/
#include "Textures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tools {

namespace {

// the inverse of the 3x3 matrix f, by rows; false when it has none
bool Inverted( const double f[9], StageToPicture & out ) {
	const double a = f[0], b = f[1], c = f[2], d = f[3], e = f[4], g = f[6], h = f[7], i = f[8];
	const double ff = f[5];
	// The adjugate by rows: f times it is the determinant times the identity, so dividing it by
	// the determinant gives the inverse.
	const double adj[9] = {
		e * i - ff * h, c * h - b * i, b * ff - c * e,
		ff * g - d * i, a * i - c * g, c * d - a * ff,
		d * h - e * g, b * g - a * h, a * e - b * d
	};
	// The first row of f times the first column of the adjugate. A corner that is NaN or infinite
	// shows up here as a determinant that is not finite.
	const double det = a * adj[0] + b * adj[3] + c * adj[6];
	if ( !std::isfinite( det ) || det == 0.0 ) {
		return false;
	}
	for ( int k = 0; k < 9; k++ ) {
		out.m[k] = adj[k] / det;
		// A determinant close to zero passes the test above but can still overflow an entry in the
		// division.
		if ( !std::isfinite( out.m[k] ) ) {
			return false;
		}
	}
	return true;
}

uint32_t Packed( double r, double g, double b ) {
	auto channel = []( double c ) {
		// The bounds come before the cast because casting a double outside the range of uint32_t
		// is undefined. 300.0 gives 255, 99.5 rounds to 100, and NaN fails both comparisons and
		// gives 0.
		return c >= 255.0 ? 255u : c > 0.0 ? static_cast<uint32_t>( c + 0.5 )
										   : 0u;
	};
	return 0xff000000u | channel( r ) << 16 | channel( g ) << 8 | channel( b );
}

// a texel coordinate clamped to 0 .. last (NaN to 0)
double Clamp( double t, int last ) {
	// NaN fails the first comparison, so the result can be cast to an index whatever comes in.
	return t >= 0.0 ? ( t <= last ? t : last ) : 0.0;
}

}

/*
================
MapOfStageCorners

The projective map of the unit square onto the corners (Heckbert's square
to quad), inverted.
================
*/
bool MapOfStageCorners( const double x[4], const double y[4], StageToPicture & out ) {
	// The unit square's (0, 0), (1, 0), (1, 1) and (0, 1) go to corners 0 to 3. dx3 and dy3 are
	// zero for a parallelogram, which makes g and h zero and the map affine.
	const double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dx3 = x[0] - x[1] + x[2] - x[3];
	const double dy1 = y[1] - y[2], dy2 = y[3] - y[2], dy3 = y[0] - y[1] + y[2] - y[3];
	// The cross product of the two edges that meet at corner 2, zero when corners 1, 2 and 3 lie
	// on one line. For the square (0, 0), (10, 0), (10, 10), (0, 10) it is -100, and the inverted
	// map takes stage point (5, 5) to u = v = 0.5.
	const double den = dx1 * dy2 - dx2 * dy1;
	if ( !std::isfinite( den ) || den == 0.0 ) {
		return false;
	}
	const double g = ( dx3 * dy2 - dx2 * dy3 ) / den;
	const double h = ( dx1 * dy3 - dx3 * dy1 ) / den;
	const double forward[9] = {
		x[1] - x[0] + g * x[1], x[3] - x[0] + h * x[3], x[0],
		y[1] - y[0] + g * y[1], y[3] - y[0] + h * y[3], y[0],
		g, h, 1.0
	};
	return Inverted( forward, out );
}

bool MapOfCameraCorners( const double right[4], const double down[4], const double ahead[4], double scale, double viewH, double viewV,
	StageToPicture & out ) {
	// a point of the quad, P0 + u (P1 - P0) + v (P3 - P0), on the stage in homogeneous form
	auto stage = [&]( int row, double r, double dn, double a ) {
		// Not yet divided by the distance ahead, so a corner at or behind the camera does no harm
		// here. With scale and viewH 160, right 1 and ahead 2, row 0 gives 480, and 480 / 2 = 240
		// is the same as 160 + 160 * 1 / 2.
		return row == 0 ? scale * r + viewH * a : row == 1 ? scale * dn + viewV * a
														   : a;
	};
	double forward[9];
	for ( int row = 0; row < 3; row++ ) {
		// The form is linear, so the two edges go through it like points: the columns are the step
		// along u, the step along v and the first corner.
		forward[row * 3 + 0] = stage( row, right[1] - right[0], down[1] - down[0], ahead[1] - ahead[0] );
		forward[row * 3 + 1] = stage( row, right[3] - right[0], down[3] - down[0], ahead[3] - ahead[0] );
		forward[row * 3 + 2] = stage( row, right[0], down[0], ahead[0] );
	}
	return Inverted( forward, out );
}

Texture::Texture( const CastImage & image ) {
	Level base = { image.width, image.height, std::vector<uint32_t>( static_cast<size_t>( image.width ) * image.height ) };
	for ( int y = 0; y < image.height; y++ ) {
		for ( int x = 0; x < image.width; x++ ) {
			// Alpha is dropped here, and Packed makes every painted pixel opaque.
			const uint8_t * t = image.texel( x, y );
			base.rgb[static_cast<size_t>( y ) * image.width + x] = static_cast<uint32_t>( t[0] ) << 16 | static_cast<uint32_t>( t[1] ) << 8 | t[2];
		}
	}
	levels.push_back( std::move( base ) );
	// each level the mean of two by two of the last, until one texel is left either way
	while ( levels.back().width > 1 || levels.back().height > 1 ) {
		// A reference into levels, valid only until the push_back below, which may move the
		// elements.
		const Level & last = levels.back();
		Level next = { std::max( 1, last.width / 2 ), std::max( 1, last.height / 2 ), {} };
		next.rgb.resize( static_cast<size_t>( next.width ) * next.height );
		for ( int y = 0; y < next.height; y++ ) {
			for ( int x = 0; x < next.width; x++ ) {
				uint32_t sum[3] = {};
				for ( int k = 0; k < 4; k++ ) {
					// A side already down to one texel is read twice, so the sum still has four
					// parts: a 4 by 1 level gives a 2 by 1 level.
					const int sx = std::min( last.width - 1, x * 2 + k % 2 );
					const int sy = std::min( last.height - 1, y * 2 + k / 2 );
					const uint32_t p = last.rgb[static_cast<size_t>( sy ) * last.width + sx];
					sum[0] += p >> 16 & 0xff;
					sum[1] += p >> 8 & 0xff;
					sum[2] += p & 0xff;
				}
				// Adding 2 before the division rounds to nearest: channels 1, 2, 2, 2 sum to 7 and
				// give 2, not 1.
				next.rgb[static_cast<size_t>( y ) * next.width + x] = ( sum[0] + 2 ) / 4 << 16 | ( sum[1] + 2 ) / 4 << 8 | ( sum[2] + 2 ) / 4;
			}
		}
		levels.push_back( std::move( next ) );
	}
}

uint32_t Texture::Sample( const Level & level, double u, double v, double light ) const {
	// Texel k has its middle at k + 0.5, hence the half taken off. At width 128, u = 0.5 gives
	// 63.5, halfway between texels 63 and 64, and u = 0 gives -0.5, clamped to texel 0.
	const double tu = Clamp( u * level.width - 0.5, level.width - 1 );
	const double tv = Clamp( v * level.height - 0.5, level.height - 1 );
	const int x0 = static_cast<int>( tu );
	const int y0 = static_cast<int>( tv );
	// At the last column or row the texel is its own neighbour, which keeps the read inside the
	// level.
	const int x1 = std::min( x0 + 1, level.width - 1 );
	const int y1 = std::min( y0 + 1, level.height - 1 );
	const double fx = tu - x0;
	const double fy = tv - y0;
	const uint32_t * row0 = level.rgb.data() + static_cast<size_t>( y0 ) * level.width;
	const uint32_t * row1 = level.rgb.data() + static_cast<size_t>( y1 ) * level.width;
	const uint32_t p[4] = { row0[x0], row0[x1], row1[x0], row1[x1] };
	// In the order of p; the four weights sum to 1.
	const double w[4] = { ( 1 - fx ) * ( 1 - fy ), fx * ( 1 - fy ), ( 1 - fx ) * fy, fx * fy };
	double c[3] = {};
	for ( int k = 0; k < 4; k++ ) {
		c[0] += w[k] * ( p[k] >> 16 & 0xff );
		c[1] += w[k] * ( p[k] >> 8 & 0xff );
		c[2] += w[k] * ( p[k] & 0xff );
	}
	return Packed( c[0] * light, c[1] * light, c[2] * light );
}

// Nothing here tests whether a pixel lies on the quad: a place outside the picture gets the
// nearest edge texel. The caller therefore passes only spans the quad covers, inside the image.
void Texture::Paint( uint32_t * pixels, int stride, int x0, int y0, int x1, int y1, const StageToPicture & map, double light ) const {
	const double * m = map.m;
	const double w = levels[0].width;
	const double h = levels[0].height;
	const int top = static_cast<int>( levels.size() ) - 1;
	for ( int y = y0; y < y1; y++ ) {
		const double py = y + 0.5;
		uint32_t * row = pixels + static_cast<ptrdiff_t>( y ) * stride;
		for ( int x = x0; x < x1; x++ ) {
			const double px = x + 0.5;
			const double q = m[6] * px + m[7] * py + m[8];
			// Written as a negation so that a NaN q is skipped too. Either sign of q passes, since
			// u and v are ratios.
			if ( !( std::fabs( q ) > 1e-300 ) ) {
				continue;  // on the quad's horizon: no pixel of the quad
			}
			const double invQ = 1.0 / q;
			const double u = ( m[0] * px + m[1] * py + m[2] ) * invQ;
			const double v = ( m[3] * px + m[4] * py + m[5] ) * invQ;
			// texels of level 0 a pixel, the longer of the steps right and down
			const double ux = ( m[0] - u * m[6] ) * invQ * w, vx = ( m[3] - v * m[6] ) * invQ * h;
			// The quotient rule: for u = U / q the step is ( dU - u * dq ) / q, then times the
			// picture's width or height to count in texels.
			const double uy = ( m[1] - u * m[7] ) * invQ * w, vy = ( m[4] - v * m[7] ) * invQ * h;
			// Squared lengths, which saves the roots; a step of two texels is 4.0 here, and
			// halving the step quarters the footprint.
			double footprint = std::max( ux * ux + vx * vx, uy * uy + vy * vy );
			int level = 0;
			// A step of 5 texels starts at 25, goes to 6.25 and then 1.5625, so level 2 is used,
			// where the step is 1.25 texels.
			while ( footprint >= 4.0 && level < top ) {
				footprint *= 0.25;
				level++;
			}
			row[x] = Sample( levels[level], u, v, light );
		}
	}
}

void TextureSet::set( int membRef, const CastImage & image ) {
	// The Texture constructor reads width * height * 4 bytes unchecked, so the size must agree
	// before one is made.
	if ( image.width < 1 || image.height < 1 || image.rgba.size() != static_cast<size_t>( image.width ) * image.height * 4 ) {
		return;
	}
	for ( const auto & e : entries ) {
		if ( e.first == membRef ) {
			return;
		}
	}
	// Held by shared pointer, so copies of the set share one chain of levels.
	entries.push_back( { membRef, std::make_shared<const Texture>( image ) } );
}

const Texture * TextureSet::of( int membRef ) const {
	for ( const auto & e : entries ) {
		if ( e.first == membRef ) {
			// The set keeps ownership; the pointer is good as long as some set holds the entry.
			return e.second.get();
		}
	}
	return nullptr;
}

TextureSet TextureSet::Starter( const MemberRefs & members ) {
	TextureSet set;
	for ( const MemberKind & kind : MemberKinds() ) {
		CastImage image;
		// The result needs no test: on false the image stays 0 by 0, and set passes over it.
		StarterImage( kind.name, image );
		set.set( RefOf( members, kind ), image );
	}
	return set;
}

}

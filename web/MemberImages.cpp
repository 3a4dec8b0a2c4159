/*
===============================================================================

	The page's built-in member images, one per member kind of the default
	member references, drawn from the kinds' colours: bricks for walls,
	tiles for floors, boards for the roof.

===============================================================================
*/
#include "TexturedShapes.h"

#include "tools/MazeCells.h"

#include <cstdint>
#include <vector>

namespace web {

namespace {

constexpr int kSide = 64;

struct Image {
	int membRef = 0;
	std::vector<unsigned char> rgba;
};

// a small fixed noise per texel, so that an image is never flat
double Grain( int x, int y, int salt ) {
	uint32_t h = static_cast<uint32_t>( x ) * 73856093u ^ static_cast<uint32_t>( y ) * 19349663u ^ static_cast<uint32_t>( salt ) * 83492791u;
	h ^= h >> 13;
	h *= 0x5bd1e995u;
	h ^= h >> 15;
	return 0.92 + 0.08 * static_cast<double>( h & 0xffu ) / 255.0;
}

unsigned char Byte( double v ) {
	const double c = v < 0.0 ? 0.0 : v > 1.0 ? 1.0
											 : v;
	return static_cast<unsigned char>( c * 255.0 + 0.5 );
}

// the share of the colour at texel (x, y) of a pattern: 1 on a brick, tile or board, less in the joints
double Pattern( const tools::MemberKind & kind, int x, int y ) {
	if ( kind.isFloor ) {
		const bool joint = x % 16 == 0 || y % 16 == 0;
		return joint ? 0.6 : 1.0;
	}
	if ( kind.index == static_cast<size_t>( tools::Surface::Roof ) ) {
		return y % 8 == 0 ? 0.7 : ( y / 8 ) % 2 == 0 ? 1.0
													 : 0.9;
	}
	const int row = y / 8;
	const int shifted = x + ( row % 2 == 0 ? 0 : 8 );
	const bool joint = y % 8 == 0 || shifted % 16 == 0;
	return joint ? 0.55 : 1.0;
}

const std::vector<Image> & Images() {
	static const std::vector<Image> images = [] {
		std::vector<Image> made;
		const tools::MemberRefs refs;
		int salt = 0;
		for ( const tools::MemberKind & kind : tools::MemberKinds() ) {
			Image image;
			image.membRef = tools::RefOf( refs, kind );
			image.rgba.resize( static_cast<size_t>( kSide ) * kSide * 4 );
			for ( int y = 0; y < kSide; y++ ) {
				for ( int x = 0; x < kSide; x++ ) {
					const double f = Pattern( kind, x, y ) * Grain( x, y, salt );
					unsigned char * p = &image.rgba[( static_cast<size_t>( y ) * kSide + x ) * 4];
					p[0] = Byte( kind.colour.r * f );
					p[1] = Byte( kind.colour.g * f );
					p[2] = Byte( kind.colour.b * f );
					p[3] = 255;
				}
			}
			made.push_back( std::move( image ) );
			salt++;
		}
		return made;
	}();
	return images;
}

}

bool MemberImage( int membRef, const unsigned char *& rgba, int & width, int & height ) {
	for ( const Image & image : Images() ) {
		if ( image.membRef == membRef ) {
			rgba = image.rgba.data();
			width = kSide;
			height = kSide;
			return true;
		}
	}
	return false;
}

}

/*
===============================================================================

	The starter cast: a picture for every kind of member the compiler
	gives a quad (MazeCells.h's MemberKinds: the plain floor, the roof,
	the walls of each side, the marked floor and the exit floor), so that
	an author has a bitmap for each member of a first movie and the
	preview draws what the movie will show.

	Every image is kStarterCastSide pixels square (a power of two, as the
	authoring environment wants), 8-bit RGBA, rows from the top, opaque.
	It lies on a quad as the movie's sprite.quad lays it on the record's
	corners: the image's corners in the order top left, top right, bottom
	right, bottom left on the quad's corners 1 to 4, so a wall's top edge
	is the image's top and a floor's north side the image's top.

	  walls   bricks in courses, each side in its own tint (MazeCells.h)
	  floor   square tiles with grout between them
	  marked  the tiles in green, a diamond laid into each
	  roof    planks with their grain, butt joints staggered
	  exit    a trapdoor: planks in a frame, a brace and a ring, in gold

	Made with integer arithmetic from a hash of each texel's place and
	the tables' colours, no maths library: every build, native, 32-bit
	Windows or WebAssembly, makes the same bytes. No drawing library
	either, so the page's WebAssembly program links it as it is.

===============================================================================
*/
#ifndef TOOLS_STARTERCAST_H
#define TOOLS_STARTERCAST_H

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr int kStarterCastSide = 128;  // pixels, each way

// an RGBA picture, rows from the top
struct CastImage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgba;	// width * height * 4: red, green, blue, alpha

	const uint8_t * texel( int x, int y ) const { return rgba.data() + ( static_cast<size_t>( y ) * width + x ) * 4; }
};

// the starter picture of the member kind named (MemberKind::name: "floor", "north", ...);
// false, out unchanged, for a name that is no member kind
bool StarterImage( const std::string & kind, CastImage & out );

}

#endif

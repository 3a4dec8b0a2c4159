/*
===============================================================================

	Pictures laid on quads in perspective, without a drawing library: the
	painters' textures, one for each member reference, and the map that
	takes a pixel of the stage to its place in a quad's picture.

	A planar quad reaches the stage through a projective map, so the way
	back is one 3x3 matrix (StageToPicture): a pixel's middle (x, y, 1)
	times it gives (u q, v q, q), and (u, v) is the pixel's place in the
	picture, 0 to 1 from its left and top edge. Divided at every pixel, a
	straight line on the quad stays straight at any angle. The picture's
	corners lie on the quad's corners in the order top left, top right,
	bottom right, bottom left, as the movie's sprite.quad lays a member's
	image on a record's corners.

	The matrix comes from the four corners of a record on the stage, or,
	for a quad cut at the near plane, from its corners in front of the
	camera, so the picture on what is left of it stays where it was on
	the whole quad. For the camera form q is 1 / distance ahead.

	A texture keeps its picture as a chain of levels, each half the last
	(a mipmap), and samples the level whose texels come nearest one pixel
	there, between its four nearest texels, clamped at the edges.

===============================================================================
*/
#ifndef TOOLS_TEXTURES_H
#define TOOLS_TEXTURES_H

#include "MazeCells.h"
#include "StarterCast.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tools {

// stage (x, y, 1) to (u q, v q, q), by rows
struct StageToPicture {
	double m[9] = {};
};

// the map of a quad whose corners lie at x[k], y[k] on the stage; false when no three of them span a
// triangle (nothing to map), out unchanged
bool MapOfStageCorners( const double x[4], const double y[4], StageToPicture & out );
// the map of a quad with corners (right[k], down[k], ahead[k]) from the camera, which the stage
// shows at viewH + scale * right / ahead, viewV + scale * down / ahead; the quad is taken as the
// parallelogram of its first, second and fourth corner (the compiler's quads are rectangles)
bool MapOfCameraCorners( const double right[4], const double down[4], const double ahead[4], double scale, double viewH, double viewV,
	StageToPicture & out );

class Texture {
public:
	explicit Texture( const CastImage & image );  // at least 1 by 1

	int width() const { return levels[0].width; }
	int height() const { return levels[0].height; }
	// the pixels of columns x0 .. x1 - 1 and rows y0 .. y1 - 1 of a 32-bit image (0xAARRGGBB in a
	// word, opaque; stride in words) painted with the picture through map, each texel times light
	void Paint( uint32_t * pixels, int stride, int x0, int y0, int x1, int y1, const StageToPicture & map, double light ) const;

private:
	struct Level {
		int width, height;
		std::vector<uint32_t> rgb;	// 0x00RRGGBB, rows from the top
	};
	uint32_t Sample( const Level & level, double u, double v, double light ) const;
	std::vector<Level> levels;
};

// a texture for each member reference a painter meets; none for the others (they keep their colour)
class TextureSet {
public:
	// the first picture given a reference stays, as the palette's first colour does; an empty one is no picture
	void set( int membRef, const CastImage & image );
	const Texture * of( int membRef ) const;
	bool empty() const { return entries.empty(); }

	// the starter cast, each member kind's picture on its reference of members
	static TextureSet Starter( const MemberRefs & members );

private:
	std::vector<std::pair<int, std::shared_ptr<const Texture>>> entries;
};

}

#endif

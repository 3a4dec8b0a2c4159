/*
===============================================================================

	How each member's image lies on the shapes of the paint list: for
	every corner of a shape the image coordinates (u to the right, v down,
	0 .. 1 over the quad) and the distance in front of the camera, by
	which a renderer interpolates the image in perspective; and the light
	of the shape's distance, the same the flat colour gets.

	A wall's image stands upright as seen from inside its cell (its top
	along the roof); a floor's and a roof's north edge is the image's top.
	A shape cut at the near plane carries the image coordinates of the
	points where the cut meets the quad's edges, so the image follows the
	cut.

===============================================================================
*/
#ifndef WEB_TEXTUREDSHAPES_H
#define WEB_TEXTUREDSHAPES_H

#include "tools/MazeModel.h"
#include "tools/ViewSession.h"
#include "tools/ViewSetup.h"

#include <vector>

namespace web {

// kPageTexelSize doubles per shape of shapes (kPageShapeSize doubles each, PaintList's list for quads)
void TexelList( const std::vector<tools::QuadRecord> & quads, const tools::ViewSetup & setup, const tools::MazeModel & model,
	const std::vector<double> & shapes, std::vector<double> & out );

// the built-in image (the starter cast) of a member reference of the colour table: RGBA, row 0 at
// the top; false for a reference that has none
bool MemberImage( int membRef, const unsigned char *& rgba, int & width, int & height );

}

#endif

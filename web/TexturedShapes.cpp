/*
===============================================================================

	Image coordinates on the paint list's shapes, and the built-in images.

===============================================================================
*/
#include "TexturedShapes.h"

#include "PageInterface.h"

#include "tools/MazeCells.h"
#include "tools/ViewPaint.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace web {

namespace {

// the image corner of each quad corner: the model gives a quad's corners clockwise on the stage
// from its top left as seen from inside its cell
constexpr double kCornerU[4] = { 0.0, 1.0, 1.0, 0.0 };
constexpr double kCornerV[4] = { 0.0, 0.0, 1.0, 1.0 };

/*
================
MapShape

Writes u, v and the distance of every corner of one shape. The camera of
the tools has no elevation or roll (see NearClip.cpp): the forward axis is
(sin phi, 0, cos phi). A shape cut at the near plane was made by walking
the quad's edges in order, keeping the corners in front and adding one
point where an edge crosses the plane; the same walk gives the image
coordinates of those points. False when the model or the shape's corner
count disagrees with that walk.
================
*/
bool MapShape( const tools::MazeModel & model, int id, const tools::ViewSetup & setup, bool cut, int count, double * corners, double & meanDistance ) {
	if ( id < 1 || id > static_cast<int>( model.quads.size() ) ) {
		return false;
	}
	const tools::MazeQuad & quad = model.quads[id - 1];
	const double sp = std::sin( setup.phi );
	const double cp = std::cos( setup.phi );
	double d[4];
	for ( int k = 0; k < 4; k++ ) {
		const int v = quad.vertex[k];
		if ( v < 1 || v > static_cast<int>( model.vertices.size() ) ) {
			return false;
		}
		const tools::MazeVertex & p = model.vertices[v - 1];
		d[k] = sp * ( p.x - setup.a ) + cp * ( p.z - setup.b );
	}
	int n = 0;
	double sum = 0.0;
	auto emit = [&]( double u, double v, double distance ) {
		if ( n < count ) {
			corners[3 * n] = u;
			corners[3 * n + 1] = v;
			corners[3 * n + 2] = distance;
			sum += distance;
		}
		n++;
	};
	for ( int k = 0; k < 4; k++ ) {
		const int next = ( k + 1 ) % 4;
		const bool inK = !cut || d[k] >= setup.nearDist;
		const bool inNext = !cut || d[next] >= setup.nearDist;
		if ( inK ) {
			emit( kCornerU[k], kCornerV[k], d[k] );
		}
		if ( inK != inNext ) {
			const double t = ( setup.nearDist - d[k] ) / ( d[next] - d[k] );
			emit( kCornerU[k] + ( kCornerU[next] - kCornerU[k] ) * t, kCornerV[k] + ( kCornerV[next] - kCornerV[k] ) * t, setup.nearDist );
		}
	}
	if ( n != count ) {
		return false;
	}
	meanDistance = sum / n;
	return true;
}

}

void TexelList( const std::vector<tools::QuadRecord> & quads, const tools::ViewSetup & setup, const tools::MazeModel & model,
	const std::vector<double> & shapes, std::vector<double> & out ) {
	const size_t count = shapes.size() / kPageShapeSize;
	out.assign( count * kPageTexelSize, 0.0 );
	for ( size_t i = 0; i < count; i++ ) {
		const double * s = &shapes[i * kPageShapeSize];
		double * t = &out[i * kPageTexelSize];
		const size_t record = static_cast<size_t>( s[kPageShapeRecord] );
		const tools::QuadRecord & q = quads[record];
		const bool cut = s[kPageShapeCut] == 1.0;
		double meanDistance = cut ? 0.0 : tools::MeanDistance( q, setup );
		double mapped = 0.0;
		if ( !MapShape( model, q.id, setup, cut, static_cast<int>( s[kPageShapeCount] ), t + kPageTexelCorners, mapped ) ) {
			continue;  // no image: a light of 0 and the corners at 0 say so
		}
		if ( cut ) {
			meanDistance = mapped;
		}
		t[kPageTexelMembRef] = q.membRef;
		t[kPageTexelLight] = tools::LitColour( { 1.0, 1.0, 1.0 }, meanDistance, setup ).r;
	}
}

}

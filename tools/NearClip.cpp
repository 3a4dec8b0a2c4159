/*
===============================================================================

	Cutting quads at the near plane, and the paint order of a query.

===============================================================================
*/
#include "NearClip.h"

#include "ViewPaint.h"

#include <algorithm>
#include <cmath>

namespace tools {

/*
================
CutAtNearPlane

The camera of the tools has no elevation or roll, so its axes follow from
phi alone: right (cos phi, 0, -sin phi), down (0, -1, 0), forward
(sin phi, 0, cos phi). Each edge of the quad that crosses the plane at the
near distance gives one corner on it (Sutherland-Hodgman with one plane).
================
*/
bool CutAtNearPlane( const MazeModel & model, int id, const ViewSetup & setup, StageShape & out ) {
	if ( id < 1 || id > static_cast<int>( model.quads.size() ) || !( setup.nearDist > 0.0 ) ) {
		return false;
	}
	const MazeQuad & quad = model.quads[id - 1];
	const double sp = std::sin( setup.phi );
	const double cp = std::cos( setup.phi );
	const double nearDist = setup.nearDist;
	double cx[4], cy[4], cd[4];	 // camera right, down and forward
	for ( int k = 0; k < 4; k++ ) {
		const int v = quad.vertex[k];
		if ( v < 1 || v > static_cast<int>( model.vertices.size() ) ) {
			return false;
		}
		const MazeVertex & p = model.vertices[v - 1];
		const double dx = p.x - setup.a;
		const double dy = p.y - setup.h;
		const double dz = p.z - setup.b;
		cx[k] = cp * dx - sp * dz;
		cy[k] = -dy;
		cd[k] = sp * dx + cp * dz;
	}
	const double scale = setup.viewScale / std::tan( setup.alpha * 0.5 );
	out.count = 0;
	double sum = 0.0;
	auto emit = [&]( double x, double y, double d ) {
		out.x[out.count] = setup.viewH + scale * x / d;
		out.y[out.count] = setup.viewV + scale * y / d;
		sum += d;
		out.count++;
	};
	for ( int k = 0; k < 4; k++ ) {
		const int n = ( k + 1 ) % 4;
		const bool inK = cd[k] >= nearDist;
		const bool inN = cd[n] >= nearDist;
		if ( inK ) {
			emit( cx[k], cy[k], cd[k] );
		}
		if ( inK != inN ) {
			const double t = ( nearDist - cd[k] ) / ( cd[n] - cd[k] );
			emit( cx[k] + ( cx[n] - cx[k] ) * t, cy[k] + ( cy[n] - cy[k] ) * t, nearDist );
		}
	}
	if ( out.count < 3 ) {
		return false;
	}
	out.meanDistance = sum / out.count;
	// the #depth the module gives a quad whose corners all lie at this mean distance
	const double n = setup.nearDist;
	const double f = setup.farDist;
	out.sortDepth = setup.viewScale * ( 2.0 * f * n / ( f - n ) - ( f + n ) / ( f - n ) * out.meanDistance );
	out.cut = true;
	out.mapped = MapOfCameraCorners( cx, cy, cd, scale, setup.viewH, setup.viewV, out.toPicture );
	return true;
}

void ShapesToPaint( const std::vector<QuadRecord> & records, const ViewSetup & setup, const MazeModel * model,
	std::vector<StageShape> & out, ShapeCounts & counts ) {
	out.clear();
	out.reserve( records.size() );
	counts = ShapeCounts();
	for ( size_t i = 0; i < records.size(); i++ ) {
		const QuadRecord & q = records[i];
		StageShape shape;
		shape.record = static_cast<int>( i );
		const bool onStage = CornersOnStage( q );
		const bool behind = CornerBehindCamera( q, setup );
		if ( !behind && onStage ) {
			for ( int k = 0; k < 4; k++ ) {
				shape.x[k] = q.corner[k][0];
				shape.y[k] = q.corner[k][1];
			}
			shape.count = 4;
			shape.meanDistance = MeanDistance( q, setup );
			shape.sortDepth = q.depth;
			shape.mapped = MapOfStageCorners( shape.x, shape.y, shape.toPicture );
			counts.whole++;
		} else if ( model != nullptr && CutAtNearPlane( *model, q.id, setup, shape ) ) {
			shape.record = static_cast<int>( i );
			counts.cut++;
		} else {
			if ( behind ) {
				counts.behind++;
			} else {
				counts.offStage++;
			}
			continue;
		}
		out.push_back( shape );
	}
	std::stable_sort( out.begin(), out.end(), []( const StageShape & x, const StageShape & y ) { return x.sortDepth < y.sortDepth; } );
}

}

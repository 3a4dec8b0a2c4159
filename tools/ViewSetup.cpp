/*
===============================================================================

	Camera and stage mapping for the tools.

===============================================================================
*/
#include "ViewSetup.h"

#include <cmath>

namespace tools {

double ViewSetup::gridX() const {
	// Undoes the scaling in PlaceCamera, so verticesScale must already be set and not zero.
	return a / verticesScale;
}

double ViewSetup::gridY() const {
	return b / verticesScale;
}

double ViewSetup::headingDegrees() const {
	// Comes back within (-180, 180], so a camera placed at 270 reads as -90.
	return phi * 180.0 / kPi;
}

double PhiOfHeading( double degrees ) {
	// fmod keeps the sign of its first operand, so d lies between -360 and 360 and one turn either
	// way is enough: 270 becomes -90, and -180 becomes 180.
	double d = std::fmod( degrees, 360.0 );
	if ( d > 180.0 ) {
		d -= 360.0;
	} else if ( d <= -180.0 ) {
		d += 360.0;
	}
	return d * kPi / 180.0;
}

void PlaceCamera( ViewSetup & setup, double gridX, double gridY, double headingDegrees ) {
	// Only a, b and phi change, so a walk can call this for each frame on one setup. The position
	// is not checked against the grid here.
	setup.a = gridX * setup.verticesScale;
	setup.b = gridY * setup.verticesScale;
	setup.phi = PhiOfHeading( headingDegrees );
}

bool CheckViewRanges( const ViewOptions & options, std::string & why ) {
	if ( options.width < kMinImageSide || options.height < kMinImageSide || options.width > kMaxImageSide || options.height > kMaxImageSide ) {
		why = "image size must be " + std::to_string( kMinImageSide ) + "x" + std::to_string( kMinImageSide ) + " to " +
			std::to_string( kMaxImageSide ) + "x" + std::to_string( kMaxImageSide );
		return false;
	}
	// The negated form refuses NaN as well, here and for the heading below.
	if ( !( options.fov >= kMinFov && options.fov < kMaxFov ) ) {
		why = "field of view must be from 0.001 to below 180 degrees";
		return false;
	}
	if ( options.rays < 1 || options.rays > kMaxRays ) {
		why = "rays must be 1 to " + std::to_string( kMaxRays );
		return false;
	}
	if ( options.hasHeading && !( std::fabs( options.heading ) < kMaxHeading ) ) {
		why = "the heading must be a finite number below 1e9 in size";
		return false;
	}
	return true;
}

bool MakeViewSetup( const MazeMap & map, const MazeModel & model, const ViewOptions & options, ViewSetup & out, std::string & why ) {
	if ( !CheckViewRanges( options, why ) ) {
		return false;
	}
	if ( !( model.verticesScale > 0.0 ) || !std::isfinite( model.verticesScale ) ) {
		why = "the cell scale must be a positive number";
		return false;
	}

	ViewSetup s;
	s.verticesScale = model.verticesScale;
	s.width = options.width;
	s.height = options.height;
	s.alpha = options.fov * kPi / 180.0;
	s.nearDist = 1.0;
	// beyond the farthest corner of the grid; the depth range only scales #depth
	s.farDist = model.verticesScale * ( ( model.dimx > model.dimy ? model.dimx : model.dimy ) + 2 ) * 2.0;
	s.h = options.hasEye ? options.eye : model.roofHeight * 0.5;
	// Whole-number division: a width of 641 puts the middle at 320.
	s.viewH = options.width / 2;
	s.viewV = options.height / 2;
	s.viewScale = options.width / 2;
	s.numRays = options.rays;

	// The half puts the camera in the middle of the start cell; a position from the options is
	// taken as given.
	const double x = options.hasPosition ? options.posX : GridX( map.startColumn ) + 0.5;
	const double y = options.hasPosition ? options.posY : GridY( map, map.startRow ) + 0.5;
	const double heading = options.hasHeading ? options.heading : map.startHeading;
	// the sweep starts in the camera's cell and needs it inside 1 .. dimx by 1 .. dimy
	if ( !( x >= 1.0 && x < model.dimx + 1.0 && y >= 1.0 && y < model.dimy + 1.0 ) ) {
		why = "camera position must lie within the grid, 1 <= x < " + std::to_string( model.dimx + 1 ) +
			" and 1 <= y < " + std::to_string( model.dimy + 1 );
		return false;
	}
	// CheckViewRanges sees only a heading from the options, so this also covers the one from the
	// map.
	if ( !std::isfinite( heading ) ) {
		why = "heading must be a number";
		return false;
	}
	// Comes after s.verticesScale is set, which it multiplies by.
	PlaceCamera( s, x, y, heading );
	// Copied only once everything has passed, so a false return leaves out as it was.
	out = s;
	return true;
}

}

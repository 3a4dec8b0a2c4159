/*
===============================================================================

	The camera, projection and stage mapping a tool gives a view object:
	the arguments of new, setPortParameters and setGridParameters' ray
	count, worked out once so that the renderer and the compiler's session
	script hand the module exactly the same numbers.

	The picture fills the output: viewH = width / 2, viewV = height / 2 and
	viewScale = width / 2, so the horizontal field of view spans the image.
	Positions are in grid cells (cell (x, y) spans x .. x + 1); headings in
	degrees clockwise from north, stored as phi in radians within
	(-pi, pi]. Without a position the camera stands in the middle of the
	map's start cell; without a heading it faces the start's heading.

===============================================================================
*/
#ifndef TOOLS_VIEWSETUP_H
#define TOOLS_VIEWSETUP_H

#include "MazeModel.h"

#include <string>

namespace tools {

struct ViewOptions {
	int width = 640;  // output pixels
	int height = 480;
	double fov = 60.0;	// horizontal, degrees
	int rays = 128;		// numRaysPerView
	bool hasPosition = false;
	double posX = 0.0;	// grid cells
	double posY = 0.0;
	bool hasHeading = false;
	double heading = 0.0;  // degrees clockwise from north
	bool hasEye = false;
	double eye = 0.0;  // model y of the camera; default half the roof height
};

struct ViewSetup {
	double alpha = 0.0;	 // radians
	double nearDist = 0.0;
	double farDist = 0.0;
	double phi = 0.0;
	double theta = 0.0;
	double psi = 0.0;
	double a = 0.0;	 // model x
	double b = 0.0;	 // model z
	double h = 0.0;	 // model y
	double viewH = 0.0;
	double viewV = 0.0;
	double viewScale = 0.0;
	int numRays = 0;
	int width = 0;
	int height = 0;

	double gridX() const;  // camera position in grid cells
	double gridY() const;
	double headingDegrees() const;
	double verticesScale = 0.0;
};

constexpr double kPi = 3.14159265358979323846;
constexpr int kMinImageSide = 2;  // pixels, each way
constexpr int kMaxImageSide = 8192;
constexpr int kMaxRays = 100000;   // numRaysPerView, from 1
constexpr double kMinFov = 0.001;  // degrees, up to below kMaxFov
constexpr double kMaxFov = 180.0;
constexpr double kMaxHeading = 1e9;	 // degrees either way, below it in size

// false with why set for a picture size, field of view or number of rays out of range
bool CheckViewRanges( const ViewOptions & options, std::string & why );

double PhiOfHeading( double degrees );	// radians within (-pi, pi]

// false with why set for options that make no usable view (the camera off the grid, ...)
bool MakeViewSetup( const MazeMap & map, const MazeModel & model, const ViewOptions & options, ViewSetup & out, std::string & why );

// the camera moved: a, b from grid cells, phi from degrees
void PlaceCamera( ViewSetup & setup, double gridX, double gridY, double headingDegrees );

}

#endif

/*
===============================================================================

	The records of a query as the polygons a renderer paints, far to near,
	with quads that have a corner behind the camera cut at the near plane.

	The module gives a corner behind the camera (w' <= 0) as [0.0, 0.0]
	and adds 1000000.0 to the depth sum for it, so such a record cannot be
	drawn from its corners. With the model the view object was given, its
	quad is projected again from the model's vertices, with the part in
	front of the near plane (the projection's near distance) kept: a
	polygon of three to five corners, drawn in the record's place. Without
	the model such records are left out and counted (the raw records, as
	`--no-clip` asks). The Cairo painter, the walk and the browser page
	all paint from this list. Each shape carries the map of its quad's
	picture (Textures.h): from the record's corners, or for a cut quad
	from its corners in front of the camera, so that the picture follows
	the cut.

===============================================================================
*/
#ifndef TOOLS_NEARCLIP_H
#define TOOLS_NEARCLIP_H

#include "MazeModel.h"
#include "Textures.h"
#include "ViewSession.h"
#include "ViewSetup.h"

#include <vector>

namespace tools {

constexpr int kMaxShapeCorners = 8;	 // a quad cut by one plane has at most five

struct StageShape {
	int record = 0;	 // index into the records
	int count = 0;	 // corners
	double x[kMaxShapeCorners] = {};
	double y[kMaxShapeCorners] = {};
	double meanDistance = 0.0;	// in front of the camera, model units, for the light
	double sortDepth = 0.0;		// #depth, or what the module would give the cut polygon
	bool cut = false;			// projected again from the model
	bool mapped = false;		// toPicture holds the map of the whole quad's picture
	StageToPicture toPicture;
};

struct ShapeCounts {
	int whole = 0;	   // drawn from the record's corners
	int cut = 0;	   // drawn cut at the near plane from the model
	int behind = 0;	   // left out: a corner behind the camera
	int offStage = 0;  // left out: a corner too far off the stage
};

// the quad of model quad id (1-based) in front of the setup's near plane, projected to the stage;
// false when nothing of it is in front, or id or a vertex index names nothing of the model
bool CutAtNearPlane( const MazeModel & model, int id, const ViewSetup & setup, StageShape & out );

// every drawable record, far to near (ascending sortDepth, ties in record order); model: null for
// the raw records (a record with a corner behind the camera left out)
void ShapesToPaint( const std::vector<QuadRecord> & records, const ViewSetup & setup, const MazeModel * model,
	std::vector<StageShape> & out, ShapeCounts & counts );

}

#endif

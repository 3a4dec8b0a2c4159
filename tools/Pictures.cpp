/*
===============================================================================

	The picture commands' module session and frames.

===============================================================================
*/
#include "Pictures.h"

#include "standin/Module.h"

namespace tools {

bool OpenSession( ViewSession & session, const RenderArgs & args, const MazeModel & model, const ViewSetup & setup, std::string & why ) {
	const std::string path = args.module.empty() ? standin::DefaultModulePath() : args.module;
	return session.Open( path, why ) && session.Load( model, setup, why );
}

void DrawFrame( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
		const std::vector<QuadRecord> & records, const Palette & palette, bool inset, bool clip, PaintStats & stats ) {
	PaintView( cr, records, setup, palette, stats, clip ? &model : nullptr );
	if ( inset ) {
		PaintInset( cr, map, model, setup, records, palette );
	}
}

}

/*
===============================================================================

	Painting quad records and the maze inset with Cairo.

===============================================================================
*/
#include "QuadPainter.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// the pixels a shape and its outline of lineWidth touch, within the stage; false for none
bool ShapeBox( const StageShape & p, const ViewSetup & setup, double lineWidth, int box[4] ) {
	// The box starts as the first corner alone and grows by the others, so a shape needs at least
	// one corner; a start at zero would stretch every box to the stage's corner.
	double lo[2] = { p.x[0], p.y[0] }, hi[2] = { p.x[0], p.y[0] };
	for ( int k = 1; k < p.count; k++ ) {
		lo[0] = std::min( lo[0], p.x[k] );
		hi[0] = std::max( hi[0], p.x[k] );
		lo[1] = std::min( lo[1], p.y[k] );
		hi[1] = std::max( hi[1], p.y[k] );
	}
	const double side[2] = { static_cast<double>( setup.width ), static_cast<double>( setup.height ) };
	for ( int a = 0; a < 2; a++ ) {
		// Room for the outline and for smoothing, rounded outwards to whole pixels: with a line
		// width of 1, corners from 10.3 to 20.5 give 8 to 23.
		const double from = std::floor( lo[a] - lineWidth - 1.0 );
		const double to = std::ceil( hi[a] + lineWidth + 1.0 );
		// Tested before the cast, since a NaN passes through the clamp and turning it into an int
		// is undefined.
		if ( !std::isfinite( from ) || !std::isfinite( to ) ) {
			return false;
		}
		box[a] = static_cast<int>( std::clamp( from, 0.0, side[a] ) );
		box[a + 2] = static_cast<int>( std::clamp( to, 0.0, side[a] ) );
		// The upper bound is one past the last pixel, so an equal pair is empty: a shape from -50
		// to -10 clamps to 0 and 0 and touches nothing.
		if ( !( box[a] < box[a + 2] ) ) {
			return false;
		}
	}
	return true;
}

}

void PaintView( cairo_t * cr, const std::vector<QuadRecord> & quads, const ViewSetup & setup, const Palette & palette,
	PaintStats & stats, const MazeModel * clipModel, const TextureSet * textures ) {
	// Counted afresh on each call, so one PaintStats can serve several frames without adding them
	// up.
	stats = PaintStats();
	std::vector<StageShape> shapes;
	ShapeCounts counts;
	ShapesToPaint( quads, setup, clipModel, shapes, counts );
	stats.behind = counts.behind;
	stats.offStage = counts.offStage;
	stats.clipped = counts.cut;

	// the pictures' pixels, painted shape by shape where the shape will be filled
	cairo_surface_t * scratch = nullptr;
	// Only an image target gets pictures. Where scratch stays null, every shape below takes the
	// colour branch, which is also what happens when the surface cannot be made: Cairo then
	// returns a surface in an error state, not null, hence the status test.
	if ( textures != nullptr && !textures->empty() && cairo_surface_get_type( cairo_get_target( cr ) ) == CAIRO_SURFACE_TYPE_IMAGE ) {
		scratch = cairo_image_surface_create( CAIRO_FORMAT_ARGB32, setup.width, setup.height );
		if ( cairo_surface_status( scratch ) != CAIRO_STATUS_SUCCESS ) {
			cairo_surface_destroy( scratch );
			scratch = nullptr;
		}
	}

	cairo_save( cr );
	const Rgb background = Palette::background();
	cairo_set_source_rgb( cr, background.r, background.g, background.b );
	cairo_paint( cr );
	// The outline grows with the picture and is never thinner than a pixel: 1 at a width of 640 or
	// less, 2 at 1280.
	const double lineWidth = std::max( 1.0, setup.width / 640.0 );
	cairo_set_line_width( cr, lineWidth );
	cairo_set_line_join( cr, CAIRO_LINE_JOIN_ROUND );
	// The order of shapes is the painting order, so a later shape covers an earlier one; p.record
	// leads back to the record for its member reference.
	for ( const StageShape & p : shapes ) {
		const int membRef = quads[p.record].membRef;
		const Texture * texture = scratch != nullptr && p.mapped ? textures->of( membRef ) : nullptr;
		cairo_move_to( cr, p.x[0], p.y[0] );
		for ( int k = 1; k < p.count; k++ ) {
			cairo_line_to( cr, p.x[k], p.y[k] );
		}
		cairo_close_path( cr );
		int box[4];
		if ( texture != nullptr && ShapeBox( p, setup, lineWidth, box ) ) {
			// the outline in the picture too: it closes the seams between neighbours that smoothing leaves
			cairo_surface_flush( scratch );
			// Cairo asks for a flush before its pixels are touched directly and a dirty mark
			// afterwards, or it may draw from stale contents. The stride comes in bytes and is
			// divided by 4, as an ARGB32 pixel is one uint32_t.
			uint32_t * pixels = reinterpret_cast<uint32_t *>( cairo_image_surface_get_data( scratch ) );
			const int stride = cairo_image_surface_get_stride( scratch ) / 4;
			// White put through the same lighting as the colours gives the darkening for this
			// distance, and its red channel is passed as the one factor. Only the box is painted;
			// pixels of earlier shapes stay outside it, where this path and its outline do not
			// reach.
			texture->Paint( pixels, stride, box[0], box[1], box[2], box[3], p.toPicture, LitColour( { 1, 1, 1 }, p.meanDistance, setup ).r );
			cairo_surface_mark_dirty_rectangle( scratch, box[0], box[1], box[2] - box[0], box[3] - box[1] );
			cairo_set_source_surface( cr, scratch, 0, 0 );
			cairo_fill_preserve( cr );
			cairo_stroke( cr );
		} else if ( texture != nullptr ) {
			// The path has to be dropped here, as no fill or stroke consumes it; otherwise it
			// would join the next shape's path and be filled with it.
			cairo_new_path( cr );  // wholly off the stage
		} else {
			const Rgb fill = LitColour( palette.colourOf( membRef ), p.meanDistance, setup );
			cairo_set_source_rgb( cr, fill.r, fill.g, fill.b );
			cairo_fill_preserve( cr );
			// The fill kept the path, so the outline follows the same corners in the same hue at
			// 55 percent; the stroke then clears the path for the next shape.
			cairo_set_source_rgb( cr, fill.r * 0.55, fill.g * 0.55, fill.b * 0.55 );
			cairo_stroke( cr );
		}
		stats.drawn++;
	}
	cairo_restore( cr );
	if ( scratch != nullptr ) {
		cairo_surface_destroy( scratch );
	}
}

void PaintInset( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
	const std::vector<QuadRecord> & quads, const Palette & palette ) {
	const double margin = std::max( 4.0, setup.width / 80.0 );
	const double room = std::min( setup.width, setup.height ) * 0.42;
	// Square cells sized by the longer side of the map, so that it fits the room: at 640 x 480 the
	// room is 201.6 pixels, and a map 10 cells long gets cells of 20.16.
	const double cs = room / std::max( map.width, map.height );
	const double w = cs * map.width;
	const double h = cs * map.height;
	const double x0 = setup.width - margin - w;
	const double y0 = margin;
	// Grid to pixels. Grid coordinates start at 1 and y grows upwards while pixels grow downwards:
	// with dimy 10, a gy of 11 is the top edge of the inset and a gy of 1 lies ten cells below it.
	auto px = [&]( double gx ) { return x0 + ( gx - 1.0 ) * cs; };
	auto py = [&]( double gy ) { return y0 + ( model.dimy + 1.0 - gy ) * cs; };

	cairo_save( cr );
	cairo_set_source_rgba( cr, 0.0, 0.0, 0.0, 0.6 );
	cairo_rectangle( cr, x0 - margin * 0.5, y0 - margin * 0.5, w + margin, h + margin );
	cairo_fill( cr );

	for ( int row = 0; row < map.height; row++ ) {
		for ( int column = 0; column < map.width; column++ ) {
			const Rgb colour = MapCellColour( map.at( column, row ) );
			cairo_set_source_rgba( cr, colour.r, colour.g, colour.b, 0.9 );
			cairo_rectangle( cr, x0 + column * cs, y0 + row * cs, cs, cs );
			cairo_fill( cr );
		}
	}

	// cells whose floor or roof came back; the rays; the walls that came back
	for ( const QuadRecord & q : quads ) {
		// Record ids count from 1 into the model's quads; one outside that range has no quad to
		// look up and is passed over.
		if ( q.id < 1 || q.id > static_cast<int>( model.quads.size() ) ) {
			continue;
		}
		const MazeQuad & mq = model.quads[q.id - 1];
		if ( mq.kind == QuadKind::Floor || mq.kind == QuadKind::Roof ) {
			cairo_set_source_rgba( cr, 0.35, 0.70, 1.0, 0.45 );
			// A rectangle starts at its upper left corner, which is the cell's far edge in y,
			// hence gridY + 1. A cell whose floor and roof both came back is tinted twice and
			// shows stronger, about 70 percent cover in place of 45.
			cairo_rectangle( cr, px( mq.gridX ), py( mq.gridY + 1 ), cs, cs );
			cairo_fill( cr );
		}
	}
	// the rays of the sweep, from the left edge of the view clockwise
	const double camX = setup.gridX();
	const double camY = setup.gridY();
	cairo_set_line_width( cr, std::max( 0.5, cs * 0.04 ) );
	cairo_set_source_rgba( cr, 1.0, 0.95, 0.45, 0.35 );
	// Each ray is stroked by itself, so the translucent lines add up where they overlap near the
	// camera.
	for ( int i = 0; i < setup.numRays; i++ ) {
		double ex, ey;
		RayEnd( model, camX, camY, RayAngle( setup, i ), ex, ey );
		cairo_move_to( cr, px( camX ), py( camY ) );
		cairo_line_to( cr, px( ex ), py( ey ) );
		cairo_stroke( cr );
	}

	cairo_set_line_width( cr, std::max( 1.5, cs * 0.22 ) );
	cairo_set_line_cap( cr, CAIRO_LINE_CAP_BUTT );
	for ( const QuadRecord & q : quads ) {
		if ( q.id < 1 || q.id > static_cast<int>( model.quads.size() ) ) {
			continue;
		}
		const MazeQuad & mq = model.quads[q.id - 1];
		const double gx = mq.gridX;
		const double gy = mq.gridY;
		// Half the wall line's width of 0.22 cells, so the line's outer edge lies on the cell's
		// border and the two sides of one wall stay apart. Keep the two numbers in step; only in
		// very small cells does the 1.5 pixel minimum take over.
		const double inset = 0.11;	// cells; drawn inside the open cell
		double ax, ay, bx, by;
		switch ( mq.kind ) {
			case QuadKind::North:
				ax = gx;
				ay = gy + 1 - inset;
				bx = gx + 1;
				by = ay;
				break;
			case QuadKind::South:
				ax = gx;
				ay = gy + inset;
				bx = gx + 1;
				by = ay;
				break;
			case QuadKind::East:
				ax = gx + 1 - inset;
				ay = gy;
				bx = ax;
				by = gy + 1;
				break;
			case QuadKind::West:
				ax = gx + inset;
				ay = gy;
				bx = ax;
				by = gy + 1;
				break;
			// Floors and roofs were tinted above; this continue goes on with the next record, so
			// the end points are set whenever the line is drawn.
			default: continue;
		}
		const Rgb c = palette.colourOf( q.membRef );
		cairo_set_source_rgb( cr, std::min( 1.0, c.r * 1.25 ), std::min( 1.0, c.g * 1.25 ), std::min( 1.0, c.b * 1.25 ) );
		cairo_move_to( cr, px( ax ), py( ay ) );
		cairo_line_to( cr, px( bx ), py( by ) );
		cairo_stroke( cr );
	}

	// the camera, with its heading
	const double headX = camX + 0.6 * std::sin( setup.phi );
	// A phi of 0 points to larger y, up in the inset, and a growing phi turns clockwise: a quarter
	// turn points to larger x, to the right.
	const double headY = camY + 0.6 * std::cos( setup.phi );
	cairo_set_source_rgb( cr, 0.95, 0.2, 0.15 );
	cairo_set_line_width( cr, std::max( 1.0, cs * 0.12 ) );
	cairo_move_to( cr, px( camX ), py( camY ) );
	cairo_line_to( cr, px( headX ), py( headY ) );
	cairo_stroke( cr );
	// The stroke before has emptied the path, so no line is drawn from the heading to the start of
	// the arc.
	cairo_arc( cr, px( camX ), py( camY ), std::max( 2.0, cs * 0.25 ), 0, 2 * kPi );
	cairo_fill( cr );
	cairo_restore( cr );
}

}

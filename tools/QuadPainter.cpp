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

struct StagePolygon {
	double x[8], y[8];	// a quad cut by one plane has at most five corners
	int count = 0;
	double meanDistance = 0.0;
};

/*
================
CutQuad

The quad of record id projected from the model's vertices, with the part
nearer than a hundredth of a cell (or behind the camera) cut away. The
camera has no elevation or roll in the tools, so its axes follow from phi.
================
*/
bool CutQuad( const MazeModel & model, int id, const ViewSetup & setup, StagePolygon & out ) {
	if ( id < 1 || id > static_cast<int>( model.quads.size() ) ) {
		return false;
	}
	const MazeQuad & quad = model.quads[id - 1];
	const double sp = std::sin( setup.phi );
	const double cp = std::cos( setup.phi );
	const double minDistance = setup.verticesScale * 0.01;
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
		const bool inK = cd[k] >= minDistance;
		const bool inN = cd[n] >= minDistance;
		if ( inK ) {
			emit( cx[k], cy[k], cd[k] );
		}
		if ( inK != inN ) {
			const double t = ( minDistance - cd[k] ) / ( cd[n] - cd[k] );
			emit( cx[k] + ( cx[n] - cx[k] ) * t, cy[k] + ( cy[n] - cy[k] ) * t, minDistance );
		}
	}
	if ( out.count < 3 ) {
		return false;
	}
	out.meanDistance = sum / out.count;
	return true;
}

struct Shape {
	const QuadRecord * record;
	StagePolygon polygon;
	double sortDepth;  // #depth, or its like for a cut quad
};

}

void PaintView( cairo_t * cr, const std::vector<QuadRecord> & quads, const ViewSetup & setup, const Palette & palette,
	PaintStats & stats, const MazeModel * clipModel ) {
	stats = PaintStats();
	const double n = setup.nearDist;
	const double f = setup.farDist;
	const double depthScale = ( f + n ) / ( f - n );
	const double depthOffset = 2.0 * f * n / ( f - n );

	std::vector<Shape> shapes;
	shapes.reserve( quads.size() );
	for ( const QuadRecord & q : quads ) {
		Shape shape;
		shape.record = &q;
		const bool onStage = CornersOnStage( q );
		const bool behind = CornerBehindCamera( q, setup );
		if ( !behind && onStage ) {
			for ( int k = 0; k < 4; k++ ) {
				shape.polygon.x[k] = q.corner[k][0];
				shape.polygon.y[k] = q.corner[k][1];
			}
			shape.polygon.count = 4;
			shape.polygon.meanDistance = MeanDistance( q, setup );
			shape.sortDepth = q.depth;
		} else if ( clipModel != nullptr && CutQuad( *clipModel, q.id, setup, shape.polygon ) ) {
			shape.sortDepth = setup.viewScale * ( depthOffset - depthScale * shape.polygon.meanDistance );
			stats.clipped++;
		} else {
			if ( behind ) {
				stats.behind++;
			} else {
				stats.offStage++;
			}
			continue;
		}
		shapes.push_back( shape );
	}
	std::stable_sort( shapes.begin(), shapes.end(), []( const Shape & x, const Shape & y ) { return x.sortDepth < y.sortDepth; } );

	cairo_save( cr );
	const Rgb background = Palette::background();
	cairo_set_source_rgb( cr, background.r, background.g, background.b );
	cairo_paint( cr );
	const double lineWidth = std::max( 1.0, setup.width / 640.0 );
	cairo_set_line_width( cr, lineWidth );
	cairo_set_line_join( cr, CAIRO_LINE_JOIN_ROUND );
	for ( const Shape & shape : shapes ) {
		const StagePolygon & p = shape.polygon;
		const Rgb fill = LitColour( palette.colourOf( shape.record->membRef ), p.meanDistance, setup );
		cairo_move_to( cr, p.x[0], p.y[0] );
		for ( int k = 1; k < p.count; k++ ) {
			cairo_line_to( cr, p.x[k], p.y[k] );
		}
		cairo_close_path( cr );
		cairo_set_source_rgb( cr, fill.r, fill.g, fill.b );
		cairo_fill_preserve( cr );
		cairo_set_source_rgb( cr, fill.r * 0.55, fill.g * 0.55, fill.b * 0.55 );
		cairo_stroke( cr );
		stats.drawn++;
	}
	cairo_restore( cr );
}

void PaintInset( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
	const std::vector<QuadRecord> & quads, const Palette & palette ) {
	const double margin = std::max( 4.0, setup.width / 80.0 );
	const double room = std::min( setup.width, setup.height ) * 0.42;
	const double cs = room / std::max( map.width, map.height );
	const double w = cs * map.width;
	const double h = cs * map.height;
	const double x0 = setup.width - margin - w;
	const double y0 = margin;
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
		if ( q.id < 1 || q.id > static_cast<int>( model.quads.size() ) ) {
			continue;
		}
		const MazeQuad & mq = model.quads[q.id - 1];
		if ( mq.kind == QuadKind::Floor || mq.kind == QuadKind::Roof ) {
			cairo_set_source_rgba( cr, 0.35, 0.70, 1.0, 0.45 );
			cairo_rectangle( cr, px( mq.gridX ), py( mq.gridY + 1 ), cs, cs );
			cairo_fill( cr );
		}
	}
	// the rays of the sweep, from the left edge of the view clockwise
	const double camX = setup.gridX();
	const double camY = setup.gridY();
	cairo_set_line_width( cr, std::max( 0.5, cs * 0.04 ) );
	cairo_set_source_rgba( cr, 1.0, 0.95, 0.45, 0.35 );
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
	const double headY = camY + 0.6 * std::cos( setup.phi );
	cairo_set_source_rgb( cr, 0.95, 0.2, 0.15 );
	cairo_set_line_width( cr, std::max( 1.0, cs * 0.12 ) );
	cairo_move_to( cr, px( camX ), py( camY ) );
	cairo_line_to( cr, px( headX ), py( headY ) );
	cairo_stroke( cr );
	cairo_arc( cr, px( camX ), py( camY ), std::max( 2.0, cs * 0.25 ), 0, 2 * kPi );
	cairo_fill( cr );
	cairo_restore( cr );
}

}

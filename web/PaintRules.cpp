/*
===============================================================================

	The renderer's painting rules, as lists for the page.

===============================================================================
*/
#include "PaintRules.h"

#include "tools/NearClip.h"

#include <algorithm>

namespace web {

namespace {

// Supplies the page with colours, painted shapes and ray ends as plain arrays, leaving the
// geometry and light to the tools library. One palette, built on first use, serves both the colour
// table and the fills in PaintList, so a surface's base colour is the same in both. PaintList and
// RayEnds keep no state and refill the caller's vector on every call.
const tools::Palette & HousePalette() {
	static const tools::Palette palette( ( tools::MemberRefs() ) );
	return palette;
}

struct Table {
	PageColour rows[tools::kCellKindCount - 1 + tools::kSurfaceMembers.size() + tools::kCellKindCount];
	int count = 0;

	// Nothing checks the index here, so rows must be sized for each call the constructor makes.
	void Add( int key, int isCell, const tools::Rgb & c, const char * name ) {
		rows[count++] = { key, isCell, c.r, c.g, c.b, name };
	}

	Table() {
		const tools::MemberRefs m;
		const tools::Palette & p = HousePalette();
		for ( const tools::MemberKind & k : tools::MemberKinds() ) {
			const int ref = tools::RefOf( m, k );
			Add( ref, 0, p.colourOf( ref ), k.name );
		}
		for ( const tools::CellKind & c : tools::kCellKinds ) {
			Add( static_cast<int>( c.kind ), 1, tools::MapCellColour( c.kind ), c.member != nullptr ? c.member : "solid" );
		}
	}
};

}

const PageColour * ColourTable( int & count ) {
	// Built on the first call and kept until the program ends, so the pointer handed out stays
	// valid.
	static const Table table;
	count = table.count;
	return table.rows;
}

void PaintList( const std::vector<tools::QuadRecord> & quads, const tools::ViewSetup & setup, const tools::MazeModel * clipModel,
	std::vector<double> & out, int & leftOut ) {
	std::vector<tools::StageShape> shapes;
	tools::ShapeCounts counts;
	tools::ShapesToPaint( quads, setup, clipModel, shapes, counts );
	leftOut = counts.behind + counts.offStage;
	// Zeros replace what an earlier call left, so the corner slots past p.count read 0.
	out.assign( shapes.size() * kPageShapeSize, 0.0 );
	for ( size_t k = 0; k < shapes.size(); k++ ) {
		const tools::StageShape & p = shapes[k];
		double * s = &out[k * kPageShapeSize];
		// Shapes come in paint order, so p.record, not k, finds the quad that gives the colour.
		const tools::Rgb fill = tools::LitColour( HousePalette().colourOf( quads[p.record].membRef ), p.meanDistance, setup );
		const tools::Rgb edge = tools::Scaled( fill, 0.55 );
		s[kPageShapeRecord] = p.record;
		s[kPageShapeFill + 0] = fill.r;
		s[kPageShapeFill + 1] = fill.g;
		s[kPageShapeFill + 2] = fill.b;
		s[kPageShapeEdge + 0] = edge.r;
		s[kPageShapeEdge + 1] = edge.g;
		s[kPageShapeEdge + 2] = edge.b;
		s[kPageShapeCount] = p.count;
		s[kPageShapeCut] = p.cut ? 1.0 : 0.0;
		for ( int j = 0; j < p.count; j++ ) {
			s[kPageShapeCorners + 2 * j] = p.x[j];
			s[kPageShapeCorners + 2 * j + 1] = p.y[j];
		}
	}
}

void RayEnds( const tools::MazeModel & model, const tools::ViewSetup & setup, std::vector<double> & out ) {
	// A negative count would turn into a huge size in the cast below, so it becomes 0.
	const int n = setup.numRays > 0 ? setup.numRays : 0;
	out.resize( static_cast<size_t>( n ) * 2 );
	for ( int i = 0; i < n; i++ ) {
		tools::RayEnd( model, setup.gridX(), setup.gridY(), tools::RayAngle( setup, i ), out[2 * i], out[2 * i + 1] );
	}
}

}

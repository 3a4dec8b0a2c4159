/*
===============================================================================

	The preview renderer on known mazes, drawn into memory: the colours at
	places where a wall, a floor and a roof must be, the winding of every
	quad the camera faces, and quads with a corner behind the camera left
	out (or cut from the model when asked).

===============================================================================
*/
#include "MazeScene.h"
#include "tools/QuadPainter.h"
#include "tools/SampleMaze.h"
#include "tools/ViewSession.h"
#include "tools/ViewSetup.h"

#include "standin/Module.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>

using namespace tools;

namespace {

// a dead-end corridor three cells long, the camera at its south end facing north
const char * const kCorridor =
	"###\n"
	"#.#\n"
	"#.#\n"
	"#.#\n"
	"#^#\n"
	"###\n";

enum class Seen {
	Background,
	Floor,
	Roof,
	North,
	East,
	South,
	West,
	Other
};

const char * Name( Seen s ) {
	static const char * const names[] = { "background", "floor", "roof", "north wall", "east wall", "south wall", "west wall", "other" };
	return names[static_cast<int>( s )];
}

// kinds in pure colours, so that darkening with distance keeps them apart
Palette PureColours( const MemberRefs & m ) {
	Palette p;
	p.set( m.floorOf( MazeCell::Open ), { 0, 1, 0 } );
	p.set( m.of( Surface::Roof ), { 0, 0, 1 } );
	p.set( m.of( Surface::North ), { 1, 0, 0 } );
	p.set( m.of( Surface::East ), { 1, 0, 1 } );
	p.set( m.of( Surface::South ), { 0, 1, 1 } );
	p.set( m.of( Surface::West ), { 1, 1, 0 } );
	return p;
}

class Picture {
public:
	Picture( int w, int h ) : surface( cairo_image_surface_create( CAIRO_FORMAT_ARGB32, w, h ), cairo_surface_destroy ) {}
	cairo_surface_t * get() { return surface.get(); }
	Seen at( int x, int y ) {
		cairo_surface_flush( surface.get() );
		const unsigned char * data = cairo_image_surface_get_data( surface.get() );
		const uint32_t p = *reinterpret_cast<const uint32_t *>( data + y * cairo_image_surface_get_stride( surface.get() ) + x * 4 );
		const int r = ( p >> 16 ) & 0xff, g = ( p >> 8 ) & 0xff, b = p & 0xff;
		const int top = std::max( r, std::max( g, b ) );
		if ( top < 40 ) {
			return Seen::Background;
		}
		const bool R = r > top / 2, G = g > top / 2, B = b > top / 2;
		if ( G && !R && !B ) return Seen::Floor;
		if ( B && !R && !G ) return Seen::Roof;
		if ( R && !G && !B ) return Seen::North;
		if ( R && B && !G ) return Seen::East;
		if ( G && B && !R ) return Seen::South;
		if ( R && G && !B ) return Seen::West;
		return Seen::Other;
	}
private:
	std::unique_ptr<cairo_surface_t, void ( * )( cairo_surface_t * )> surface;
};

struct Rendered {
	std::vector<QuadRecord> records;
	PaintStats stats;
	ViewSetup setup;
};

Rendered Render( const char * mapText, const ViewOptions & view, Picture & picture, bool clip = false ) {
	const MazeOptions options;
	const tools_test::Scene scene = tools_test::MakeScene( mapText, view, options );
	Rendered out;
	out.setup = scene.setup;
	out.records = tools_test::Query( scene );

	cairo_t * cr = cairo_create( picture.get() );
	PaintView( cr, out.records, out.setup, PureColours( options.members ), out.stats, clip ? &scene.model : nullptr );
	cairo_destroy( cr );
	return out;
}

ViewOptions Sized( int w, int h ) {
	ViewOptions v;
	v.width = w;
	v.height = h;
	return v;
}

}

TEST( Render, CorridorShowsEndWallSideWallsFloorAndRoof ) {
	Picture picture( 200, 150 );
	const Rendered r = Render( kCorridor, Sized( 200, 150 ), picture );
	EXPECT_EQ( r.stats.behind, 0 );
	EXPECT_EQ( r.stats.drawn, static_cast<int>( r.records.size() ) );
	// the end wall 3.5 cells ahead spans about 75 .. 125 by 50 .. 100
	const struct {
		int x, y;
		Seen want;
	} probes[] = {
		{ 100, 75, Seen::North },	// the dead end, straight ahead
		{ 100, 140, Seen::Floor },	// below the horizon, about 1.3 cells ahead
		{ 100, 10, Seen::Roof },	// above it
		{ 15, 75, Seen::West },		// the corridor's left side
		{ 185, 75, Seen::East }		// and its right side
	};
	for ( const auto & p : probes ) {
		EXPECT_STREQ( Name( picture.at( p.x, p.y ) ), Name( p.want ) ) << p.x << "," << p.y;
	}
}

TEST( Render, QuadsTheCameraFacesWindClockwiseOnTheStage ) {
	const struct { double x, y, heading; } views[] = {
		{ 2.5, 10.5, 90.0 }, { 7.5, 3.5, 0.0 }, { 4.5, 5.2, 30.0 }, { 10.5, 6.5, 180.0 }, { 12.25, 8.75, -90.0 }
	};
	for ( const auto & v : views ) {
		ViewOptions view = Sized( 320, 240 );
		view.hasPosition = true;
		view.posX = v.x;
		view.posY = v.y;
		view.hasHeading = true;
		view.heading = v.heading;
		Picture picture( 320, 240 );
		const Rendered r = Render( SampleMazeText(), view, picture );
		for ( const QuadRecord & q : r.records ) {
			if ( CornerBehindCamera( q, r.setup ) ) {
				continue;
			}
			double area = 0.0;
			for ( int k = 0; k < 4; k++ ) {
				const int n = ( k + 1 ) % 4;
				area += q.corner[k][0] * q.corner[n][1] - q.corner[n][0] * q.corner[k][1];
			}
			EXPECT_GT( area, 0.0 ) << "quad " << q.id << " seen from " << v.x << "," << v.y;
		}
	}
}

TEST( Render, CornerBehindTheCameraIsLeftOutOrCut ) {
	// turned 40 degrees to the right in the corridor: the east wall of the
	// camera's own cell runs from behind the camera to ahead of it
	ViewOptions view = Sized( 200, 150 );
	view.hasHeading = true;
	view.heading = 40.0;
	const int x = 150, y = 75;	// 16 degrees right of the view's middle, on that wall

	Picture plain( 200, 150 );
	const Rendered left = Render( kCorridor, view, plain );
	EXPECT_GT( left.stats.behind, 0 );
	EXPECT_EQ( left.stats.clipped, 0 );
	EXPECT_EQ( left.stats.drawn + left.stats.behind + left.stats.offStage, static_cast<int>( left.records.size() ) );
	EXPECT_STREQ( Name( plain.at( x, y ) ), Name( Seen::Background ) );

	Picture cut( 200, 150 );
	const Rendered clipped = Render( kCorridor, view, cut, true );
	EXPECT_EQ( clipped.stats.behind, 0 );
	EXPECT_EQ( clipped.stats.clipped, left.stats.behind + left.stats.offStage );
	EXPECT_STREQ( Name( cut.at( x, y ) ), Name( Seen::East ) );
}

/*
===============================================================================

	Pictures on the quads of known mazes, drawn into memory through the
	real module's records: a checkerboard wall seen squarely shows its
	texels where they must be; the lines of a wall seen at 60 degrees stay
	straight (a fit through their edge pixels) and lie where perspective
	puts them; and at every pixel of every shape, whole or cut at the near
	plane, the colour is that of the place its ray meets on the quad,
	worked out here a second way (ray and plane).

===============================================================================
*/
#include "MazeScene.h"
#include "tools/NearClip.h"
#include "tools/QuadPainter.h"
#include "tools/SampleMaze.h"
#include "tools/Textures.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <memory>

using namespace tools;

namespace {

// side: texels each way; texel(x, y) gives its colour
template<typename F>
CastImage MadeImage( int side, F texel ) {
	CastImage image;
	image.width = side;
	image.height = side;
	for ( int y = 0; y < side; y++ ) {
		for ( int x = 0; x < side; x++ ) {
			const uint32_t c = texel( x, y );
			image.rgba.insert( image.rgba.end(), { static_cast<uint8_t>( c >> 16 ), static_cast<uint8_t>( c >> 8 ), static_cast<uint8_t>( c ), 255 } );
		}
	}
	return image;
}

// every member kind of the default references on one picture
TextureSet AllOn( const CastImage & image ) {
	TextureSet set;
	for ( const MemberKind & kind : MemberKinds() ) {
		set.set( RefOf( MemberRefs(), kind ), image );
	}
	return set;
}

struct Drawn {
	tools_test::Scene scene;
	std::vector<QuadRecord> records;
	std::unique_ptr<cairo_surface_t, void ( * )( cairo_surface_t * )> surface{ nullptr, cairo_surface_destroy };

	uint32_t at( int x, int y ) const {
		const unsigned char * data = cairo_image_surface_get_data( surface.get() );
		return *reinterpret_cast<const uint32_t *>( data + y * cairo_image_surface_get_stride( surface.get() ) + x * 4 );
	}
};

Drawn Draw( const char * map, double x, double y, double heading, int w, int h, const TextureSet & textures ) {
	ViewOptions view;
	view.width = w;
	view.height = h;
	view.hasPosition = true;
	view.posX = x;
	view.posY = y;
	view.hasHeading = true;
	view.heading = heading;
	Drawn d;
	d.scene = tools_test::MakeScene( map, view );
	d.records = tools_test::Query( d.scene );
	d.surface.reset( cairo_image_surface_create( CAIRO_FORMAT_ARGB32, w, h ) );
	cairo_t * cr = cairo_create( d.surface.get() );
	PaintStats stats;
	PaintView( cr, d.records, d.scene.setup, Palette( MemberRefs() ), stats, &d.scene.model, &textures );
	cairo_destroy( cr );
	cairo_surface_flush( d.surface.get() );
	return d;
}

int Channel( uint32_t p, int c ) {
	return static_cast<int>( ( p >> ( 16 - 8 * c ) ) & 0xff );
}

double LightAt( const StageShape & s, const ViewSetup & setup ) {
	return LitColour( { 1, 1, 1 }, s.meanDistance, setup ).r;
}

// the record of the quad of kind in grid cell (gx, gy), drawn whole
const QuadRecord * RecordOf( const Drawn & d, QuadKind kind, int gx, int gy ) {
	for ( const QuadRecord & q : d.records ) {
		const MazeQuad & m = d.scene.model.quads[q.id - 1];
		if ( m.kind == kind && m.gridX == gx && m.gridY == gy && !CornerBehindCamera( q, d.scene.setup ) ) {
			return &q;
		}
	}
	return nullptr;
}

// where the ray through the middle of pixel (px, py) meets the plane of model quad id, as (u, v)
// of its picture: the quad's first corner plus u times its first edge plus v times its last
bool PlaceOnQuad( const Drawn & d, int id, int px, int py, double & u, double & v ) {
	const ViewSetup & s = d.scene.setup;
	const MazeQuad & q = d.scene.model.quads[id - 1];
	const MazeVertex & p0 = d.scene.model.vertices[q.vertex[0] - 1];
	const MazeVertex & p1 = d.scene.model.vertices[q.vertex[1] - 1];
	const MazeVertex & p3 = d.scene.model.vertices[q.vertex[3] - 1];
	const double scale = s.viewScale / std::tan( s.alpha * 0.5 );
	const double r = ( px + 0.5 - s.viewH ) / scale, dn = ( py + 0.5 - s.viewV ) / scale;
	const double dir[3] = { r * std::cos( s.phi ) + std::sin( s.phi ), -dn, -r * std::sin( s.phi ) + std::cos( s.phi ) };
	const double e1[3] = { p1.x - p0.x, p1.y - p0.y, p1.z - p0.z };
	const double e3[3] = { p3.x - p0.x, p3.y - p0.y, p3.z - p0.z };
	const double rhs[3] = { p0.x - s.a, p0.y - s.h, p0.z - s.b };
	// dir t - e1 u - e3 v = rhs, by Cramer's rule
	auto det = []( const double a[3], const double b[3], const double c[3] ) {
		return a[0] * ( b[1] * c[2] - b[2] * c[1] ) - b[0] * ( a[1] * c[2] - a[2] * c[1] ) + c[0] * ( a[1] * b[2] - a[2] * b[1] );
	};
	const double ne1[3] = { -e1[0], -e1[1], -e1[2] }, ne3[3] = { -e3[0], -e3[1], -e3[2] };
	const double all = det( dir, ne1, ne3 );
	if ( std::fabs( all ) < 1e-12 ) {
		return false;
	}
	const double t = det( rhs, ne1, ne3 ) / all;
	u = det( dir, rhs, ne3 ) / all;
	v = det( dir, ne1, rhs ) / all;
	return t > 0.0;
}

bool Inside( const StageShape & s, double x, double y, double margin ) {
	for ( int k = 0; k < s.count; k++ ) {
		const int n = ( k + 1 ) % s.count;
		const double ex = s.x[n] - s.x[k], ey = s.y[n] - s.y[k];
		const double len = std::hypot( ex, ey );
		if ( len > 0 && ( ex * ( y - s.y[k] ) - ey * ( x - s.x[k] ) ) / len < margin ) {
			return false;  // clockwise on the stage: the inside is to the right of each edge
		}
	}
	return true;
}

}

TEST( TexturedView, CheckerboardWallSeenSquarelyShowsItsTexels ) {
	// four by four texels, each its own colour: a checker in blue, the column in red, the row in green
	auto texel = []( int x, int y ) { return static_cast<uint32_t>( ( 40 + 60 * x ) << 16 | ( 40 + 60 * y ) << 8 | ( ( x + y ) % 2 ? 230 : 20 ) ); };
	const TextureSet textures = AllOn( MadeImage( 4, texel ) );
	// the dead end of a corridor 1.5 cells ahead, seen squarely
	const Drawn d = Draw( "###\n#.#\n#^#\n###\n", 2.5, 2.5, 0.0, 320, 240, textures );
	const QuadRecord * wall = RecordOf( d, QuadKind::North, 2, 3 );
	ASSERT_NE( wall, nullptr );
	std::vector<StageShape> shapes;
	ShapeCounts counts;
	ShapesToPaint( { *wall }, d.scene.setup, &d.scene.model, shapes, counts );
	ASSERT_EQ( shapes.size(), 1u );
	const double light = LightAt( shapes[0], d.scene.setup );
	const double left = wall->corner[0][0], right = wall->corner[1][0], top = wall->corner[0][1], bottom = wall->corner[3][1];
	ASSERT_GT( right - left, 100.0 );
	for ( int ty = 0; ty < 4; ty++ ) {
		for ( int tx = 0; tx < 4; tx++ ) {
			const int px = static_cast<int>( left + ( tx + 0.5 ) / 4 * ( right - left ) );
			const int py = static_cast<int>( top + ( ty + 0.5 ) / 4 * ( bottom - top ) );
			const uint32_t want = texel( tx, ty );
			for ( int c = 0; c < 3; c++ ) {
				EXPECT_NEAR( Channel( d.at( px, py ), c ), Channel( want, c ) * light, 4.0 ) << "texel " << tx << "," << ty << " channel " << c;
			}
		}
	}
}

TEST( TexturedView, LinesOfAWallAtSixtyDegreesStayStraight ) {
	// black above v = 0.25 and below v = 0.75, white between; black left of u = 0.5
	constexpr int side = 64;
	auto texel = []( int x, int y ) { return y >= side / 4 && y < side * 3 / 4 && x >= side / 2 ? 0xffffffu : 0u; };
	const TextureSet textures = AllOn( MadeImage( side, texel ) );
	const char * room =
		"#######\n"
		"#.....#\n"
		"#.....#\n"
		"#..^..#\n"
		"#######\n";
	// heading 60 degrees from the north wall's normal; the wall of cell (6, 4) lies in full view
	const Drawn d = Draw( room, 4.5, 2.5, 60.0, 640, 480, textures );
	const QuadRecord * wall = RecordOf( d, QuadKind::North, 6, 4 );
	ASSERT_NE( wall, nullptr );
	ASSERT_TRUE( CornersOnStage( *wall ) );
	const int x0 = static_cast<int>( std::ceil( std::max( wall->corner[0][0], wall->corner[3][0] ) ) ) + 2;
	const int x1 = static_cast<int>( std::floor( std::min( wall->corner[1][0], wall->corner[2][0] ) ) ) - 2;
	ASSERT_GT( x1 - x0, 40 );

	// where perspective puts u = 0.5: the wall's middle, (6.5, 5) in cells, ahead of the camera
	const ViewSetup & s = d.scene.setup;
	const double dx = 6.5 * s.verticesScale - s.a, dz = 5.0 * s.verticesScale - s.b;
	const double middleX = s.viewH + s.viewScale / std::tan( s.alpha * 0.5 ) * ( std::cos( s.phi ) * dx - std::sin( s.phi ) * dz ) / ( std::sin( s.phi ) * dx + std::cos( s.phi ) * dz );
	const double screenMiddle = ( wall->corner[0][0] + wall->corner[1][0] ) / 2;
	ASSERT_GT( std::fabs( middleX - screenMiddle ), 5.0 ) << "the view must tell perspective from stretching";

	// the edges, to a fraction of a pixel: where a column's (or row's) brightness crosses half
	auto bright = [&]( int x, int y ) { return Channel( d.at( x, y ), 1 ); };
	std::vector<double> xs, upper, lower, vertical;
	for ( int x = x0; x <= x1; x++ ) {
		if ( x < middleX + 3 ) {
			continue;  // the white band lies right of u = 0.5
		}
		double crossings[2] = { -1, -1 };
		int found = 0;
		// the wall's top and bottom edge in this column, the band's edges between them
		auto along = [&]( int from, int to ) {
			const double t = ( x - wall->corner[from][0] ) / ( wall->corner[to][0] - wall->corner[from][0] );
			return wall->corner[from][1] + t * ( wall->corner[to][1] - wall->corner[from][1] );
		};
		const int top = static_cast<int>( std::ceil( along( 0, 1 ) ) ) + 2;
		const int bottom = static_cast<int>( std::floor( along( 3, 2 ) ) ) - 2;
		const int half = ( bright( x, ( top + bottom ) / 2 ) + bright( x, top ) ) / 2;
		for ( int y = std::max( 1, top + 1 ); y < std::min( s.height, bottom ) && found < 2; y++ ) {
			const int a = bright( x, y - 1 ), b = bright( x, y );
			if ( ( a < half ) != ( b < half ) ) {
				crossings[found++] = y - 1 + 0.5 + static_cast<double>( half - a ) / ( b - a );
			}
		}
		if ( found == 2 ) {
			xs.push_back( x );
			upper.push_back( crossings[0] );
			lower.push_back( crossings[1] );
		}
	}
	ASSERT_GT( xs.size(), 20u );
	for ( const std::vector<double> * line : { &upper, &lower } ) {
		// y = a x + b by least squares; every edge pixel within half a pixel of it
		double sx = 0, sy = 0, sxx = 0, sxy = 0;
		const double n = static_cast<double>( xs.size() );
		for ( size_t i = 0; i < xs.size(); i++ ) {
			sx += xs[i];
			sy += ( *line )[i];
			sxx += xs[i] * xs[i];
			sxy += xs[i] * ( *line )[i];
		}
		const double a = ( n * sxy - sx * sy ) / ( n * sxx - sx * sx );
		const double b = ( sy - a * sx ) / n;
		double worst = 0;
		for ( size_t i = 0; i < xs.size(); i++ ) {
			worst = std::max( worst, std::fabs( ( *line )[i] - ( a * xs[i] + b ) ) );
		}
		EXPECT_LT( worst, 0.5 ) << ( line == &upper ? "the line v = 0.25" : "the line v = 0.75" ) << ", slope " << a;
		EXPECT_GT( std::fabs( a ), 0.05 ) << "a line that converges on the vanishing point";
	}
	// u = 0.5: upright, where perspective puts it
	const int y = static_cast<int>( s.viewV );
	double edge = -1;
	for ( int x = x0 + 1; x <= x1; x++ ) {
		if ( bright( x - 1, y ) < 128 && bright( x, y ) >= 128 ) {
			edge = x;
		}
	}
	EXPECT_NEAR( edge, middleX, 1.5 );
}

TEST( TexturedView, EveryPixelShowsThePlaceItsRayMeets ) {
	// a gradient in u (red) and v (green): a linear picture is the same at every level of its mipmap
	constexpr int side = 64;
	const TextureSet textures = AllOn( MadeImage( side, []( int x, int y ) { return static_cast<uint32_t>( ( 4 * x + 2 ) << 16 | ( 4 * y + 2 ) << 8 | 128 ); } ) );
	const char * corridor = "###\n#.#\n#.#\n#.#\n#^#\n###\n";
	const struct {
		const char * map;
		double x, y, heading;
		bool wantCut;
	} views[] = {
		{ corridor, 2.5, 2.5, 0.0, false },	 // up the corridor
		{ corridor, 2.5, 2.5, 40.0, true },	 // the east wall of the camera's cell runs behind it: cut
		{ SampleMazeText(), 4.5, 10.25, 135.0, true },
		{ SampleMazeText(), 7.5, 3.5, 10.0, false },
		{ SampleMazeText(), 12.25, 8.75, -70.0, true },
	};
	for ( const auto & view : views ) {
		SCOPED_TRACE( testing::Message() << "at " << view.x << "," << view.y << " heading " << view.heading );
		const Drawn d = Draw( view.map, view.x, view.y, view.heading, 320, 240, textures );
		std::vector<StageShape> shapes;
		ShapeCounts counts;
		ShapesToPaint( d.records, d.scene.setup, &d.scene.model, shapes, counts );
		EXPECT_EQ( counts.cut > 0, view.wantCut );
		int checked = 0;
		for ( size_t i = 0; i < shapes.size(); i++ ) {
			const double light = LightAt( shapes[i], d.scene.setup );
			for ( int py = 2; py < 240; py += 6 ) {
				for ( int px = 2; px < 320; px += 6 ) {
					bool hidden = !Inside( shapes[i], px + 0.5, py + 0.5, 2.0 );
					for ( size_t j = i + 1; j < shapes.size() && !hidden; j++ ) {
						hidden = Inside( shapes[j], px + 0.5, py + 0.5, -2.0 );
					}
					double u, v;
					if ( hidden || !PlaceOnQuad( d, d.records[shapes[i].record].id, px, py, u, v ) || u < 0.05 || u > 0.95 || v < 0.05 || v > 0.95 ) {
						continue;
					}
					const uint32_t got = d.at( px, py );
					EXPECT_NEAR( Channel( got, 0 ), 256 * u * light, 3.0 ) << "u at pixel " << px << "," << py << " of quad " << d.records[shapes[i].record].id;
					EXPECT_NEAR( Channel( got, 1 ), 256 * v * light, 3.0 ) << "v at pixel " << px << "," << py << " of quad " << d.records[shapes[i].record].id;
					checked++;
				}
			}
		}
		EXPECT_GT( checked, 200 );
	}
}

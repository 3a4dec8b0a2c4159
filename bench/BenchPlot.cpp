/*
===============================================================================

	bench_plot IN.txt OUT.png: draws the benchmark curves that
	bench/report.py wrote, in a grid of two panels a row, with Cairo.

	Input, one item a line:
		size W H						image size in pixels
		title TEXT						first heading line
		subtitle TEXT					second heading line (the machine)
		panel TITLE|XLABEL|YLABEL|LOGX|LOGY		a new panel; LOGX, LOGY 0 or 1
		series NAME|COLOUR[|dash]		a new curve of the last panel
		point X Y						a point of the last curve

===============================================================================
*/
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads a text description of curves into a Plot and paints it as a PNG image. Read hangs each
// series on the last panel and each point on the last series, so the order of the lines matters.
// For each panel DrawPanel goes over the points first to find the range of the axes, then again to
// draw them through Axis, which turns data into pixels. The Cairo context is shared by all the
// drawing: Text leaves its font set and SetPen its colour, width and dash, so dashes are switched
// off again after each use.
constexpr double kPi = 3.14159265358979323846;

// Read adds to x and y together, so they have equal length and one index names a point in both.
struct Series {
	std::string			name;
	int					colour = 0;
	bool				dashed = false;
	std::vector<double>	x, y;
};

struct Panel {
	std::string			title, xLabel, yLabel;
	bool				logX = false, logY = false;
	std::vector<Series>	series;
};

struct Plot {
	int					width = 1600, height = 1100;
	std::string			title, subtitle;
	std::vector<Panel>	panels;
};

// Empty fields between separators are kept, but one after a last separator is not: "a||b|" gives
// "a", "" and "b", and empty text gives no items. Callers therefore test the size before they
// index.
std::vector<std::string> Split( const std::string & s, char sep ) {
	std::vector<std::string> out;
	std::string item;
	std::istringstream in( s );
	while ( std::getline( in, item, sep ) ) {
		out.push_back( item );
	}
	return out;
}

// Fails only when the file cannot be opened. Lines with an unknown key are skipped, and so are a
// series before the first panel and a point before the first series.
bool Read( const char * path, Plot & plot ) {
	std::ifstream in( path );
	if ( !in ) {
		return false;
	}
	std::string line;
	while ( std::getline( in, line ) ) {
		// Without a space this is npos, and the substr below then takes the whole line as the key.
		const size_t space = line.find( ' ' );
		const std::string key = line.substr( 0, space );
		const std::string rest = space == std::string::npos ? "" : line.substr( space + 1 );
		if ( key == "size" ) {
			std::istringstream( rest ) >> plot.width >> plot.height;
		} else if ( key == "title" ) {
			plot.title = rest;
		} else if ( key == "subtitle" ) {
			plot.subtitle = rest;
		} else if ( key == "panel" ) {
			const std::vector<std::string> f = Split( rest, '|' );
			Panel p;
			p.title = f.size() > 0 ? f[0] : "";
			p.xLabel = f.size() > 1 ? f[1] : "";
			p.yLabel = f.size() > 2 ? f[2] : "";
			p.logX = f.size() > 3 && f[3] == "1";
			p.logY = f.size() > 4 && f[4] == "1";
			// The plot gets a copy that has no curves yet; later lines add to that copy through
			// back().
			plot.panels.push_back( p );
		} else if ( key == "series" && !plot.panels.empty() ) {
			const std::vector<std::string> f = Split( rest, '|' );
			Series s;
			s.name = f.size() > 0 ? f[0] : "";
			s.colour = f.size() > 1 ? std::atoi( f[1].c_str() ) : 0;
			s.dashed = f.size() > 2 && f[2] == "dash";
			plot.panels.back().series.push_back( s );
		} else if ( key == "point" && !plot.panels.empty() && !plot.panels.back().series.empty() ) {
			double x = 0, y = 0;
			std::istringstream( rest ) >> x >> y;
			plot.panels.back().series.back().x.push_back( x );
			plot.panels.back().series.back().y.push_back( y );
		}
	}
	return true;
}

const double kColours[][3] = {
	{ 0.84, 0.15, 0.16 }, { 0.12, 0.47, 0.71 }, { 0.17, 0.63, 0.17 }, { 0.58, 0.40, 0.74 }, { 1.00, 0.50, 0.05 }, { 0.55, 0.34, 0.29 },
};

// a nice step for a linear axis of the given span
double NiceStep( double span ) {
	// Aims at about five steps and rounds to 1, 2, 5 or 10 times a power of ten. A span of 230
	// gives raw 46, mag 10 and f 4.6, so the step is 50. The span must be above zero, since its
	// logarithm is taken.
	const double raw = span / 5.0;
	const double mag = std::pow( 10.0, std::floor( std::log10( raw ) ) );
	const double f = raw / mag;
	return ( f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0 ) * mag;
}

// Only whole multiples are shortened: 2000 becomes 2k and 3000000 becomes 3M, but 1500 stays 1500
// and 2500000 becomes 2500k.
std::string Label( double v ) {
	char buf[32];
	const double a = std::fabs( v );
	if ( a >= 1e6 && std::fmod( a, 1e6 ) == 0 ) {
		std::snprintf( buf, sizeof( buf ), "%gM", v / 1e6 );
	} else if ( a >= 1e3 && std::fmod( a, 1e3 ) == 0 ) {
		std::snprintf( buf, sizeof( buf ), "%gk", v / 1e3 );
	} else {
		std::snprintf( buf, sizeof( buf ), "%g", v );
	}
	return buf;
}

// The pixel range may run backwards: the vertical axis has a at the bottom edge and b at the top,
// because Cairo's y grows downwards.
struct Axis {
	bool		log = false;
	double		lo = 0, hi = 1;		// in data units
	double		a = 0, b = 1;		// pixel range
	// On a log axis equal ratios take equal lengths, so with lo 1 and hi 100 the value 10 lands
	// halfway. There v and lo must be above zero, and on either sort of axis hi must differ from
	// lo.
	double		map( double v ) const {
		const double t = log ? ( std::log10( v ) - std::log10( lo ) ) / ( std::log10( hi ) - std::log10( lo ) ) : ( v - lo ) / ( hi - lo );
		return a + t * ( b - a );
	}
	std::vector<double> ticks() const {
		std::vector<double> t;
		if ( log ) {
			// Used as a switch only: 0 keeps the ticks at 1, 2 and 5 of each decade, while an axis
			// of more than four decades keeps the powers of ten alone.
			const double step = ( std::log10( hi ) - std::log10( lo ) ) > 4 ? 10.0 : 0.0;
			// Starts at the power of ten at or below lo. With lo 30 it starts at 10, passes over
			// 10 and 20, and 50 is the first tick. The small factors keep a tick that rounding has
			// put just outside an end.
			for ( double d = std::pow( 10.0, std::floor( std::log10( lo ) ) ); d <= hi * 1.0001; d *= 10.0 ) {
				for ( double m : { 1.0, 2.0, 5.0 } ) {
					const double v = d * m;
					if ( v >= lo * 0.9999 && v <= hi * 1.0001 && ( step == 0.0 || m == 1.0 ) ) {
						t.push_back( v );
					}
				}
			}
		} else {
			const double s = NiceStep( hi - lo );
			// Starts at the first multiple of s not below lo. The slack at the end saves the last
			// tick from the error that repeated adding builds up.
			for ( double v = std::ceil( lo / s ) * s; v <= hi + s * 1e-6; v += s ) {
				// A sum that should be zero can come out as a tiny number, which Label would print
				// as such.
				t.push_back( std::fabs( v ) < s * 1e-9 ? 0.0 : v );
			}
		}
		return t;
	}
};

void Text( cairo_t * cr, double x, double y, const std::string & s, double size, double alignX, double alignY, bool bold = false, double angle = 0.0 ) {
	cairo_select_font_face( cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL );
	cairo_set_font_size( cr, size );
	cairo_text_extents_t e;
	cairo_text_extents( cr, s.c_str(), &e );
	cairo_save( cr );
	cairo_translate( cr, x, y );
	cairo_rotate( cr, angle );
	cairo_move_to( cr, -e.x_bearing - e.width * alignX, -e.y_bearing - e.height * alignY );
	cairo_show_text( cr, s.c_str() );
	cairo_restore( cr );
}

// the colour, width and dash of a series' line
static void SetPen( cairo_t * cr, const Series & s ) {
	// Numbers past the table wrap round, so colour 7 draws as colour 1. The 6 is the number of
	// rows in kColours and must change with it.
	const double * c = kColours[s.colour % 6];
	cairo_set_source_rgb( cr, c[0], c[1], c[2] );
	cairo_set_line_width( cr, 2.5 );
	const double dash[2] = { 8.0, 5.0 };
	// A count of 0 gives a solid line and also ends a dash left by an earlier curve.
	cairo_set_dash( cr, dash, s.dashed ? 2 : 0, 0 );
}

void DrawPanel( cairo_t * cr, const Panel & p, double x0, double y0, double w, double h ) {
	const double left = x0 + 90, right = x0 + w - 20, top = y0 + 50, bottom = y0 + h - 65;
	Axis ax, ay;
	ax.log = p.logX;
	ay.log = p.logY;
	bool any = false;
	double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
	for ( const Series & s : p.series ) {
		for ( size_t i = 0; i < s.x.size(); i++ ) {
			// A log axis has no place for zero or less. The two drawing loops below repeat this
			// test, and all three must agree, or a point left out of the range would still reach
			// map.
			if ( ( ax.log && s.x[i] <= 0 ) || ( ay.log && s.y[i] <= 0 ) ) {
				continue;
			}
			// The first usable point sets the range, so the zeros it was declared with do not
			// stretch it.
			if ( !any ) {
				xlo = xhi = s.x[i];
				ylo = yhi = s.y[i];
				any = true;
			}
			xlo = std::min( xlo, s.x[i] );
			xhi = std::max( xhi, s.x[i] );
			ylo = std::min( ylo, s.y[i] );
			yhi = std::max( yhi, s.y[i] );
		}
	}
	Text( cr, ( left + right ) / 2, y0 + 18, p.title, 19, 0.5, 0.5, true );
	if ( !any ) {
		Text( cr, ( left + right ) / 2, ( top + bottom ) / 2, "not measured", 16, 0.5, 0.5 );
		return;
	}
	if ( ax.log ) {
		xlo /= 1.3; xhi *= 1.3;
	} else {
		// The tiny constant keeps the range from being empty when all points share one x, which
		// would make map divide by zero.
		const double m = ( xhi - xlo ) * 0.05 + 1e-9; xlo -= m; xhi += m;
	}
	if ( ay.log ) {
		// Widens to whole decades: values from 3 to 700 give an axis from 1 to 1000. The factor
		// leaves room above, so a highest value of exactly 1000 moves the top to 10000.
		ylo = std::pow( 10.0, std::floor( std::log10( ylo ) ) );
		yhi = std::pow( 10.0, std::ceil( std::log10( yhi * 1.05 ) ) );
	} else {
		// A linear axis starts at zero whatever the lowest value is, with 15 percent left free
		// above the highest.
		ylo = 0.0;
		yhi = yhi * 1.15 + 1e-9;
	}
	ax.lo = xlo; ax.hi = xhi; ax.a = left; ax.b = right;
	ay.lo = ylo; ay.hi = yhi; ay.a = bottom; ay.b = top;

	// grid, ticks, labels
	cairo_set_line_width( cr, 1.0 );
	for ( double t : ax.ticks() ) {
		const double px = ax.map( t );
		cairo_set_source_rgb( cr, 0.88, 0.88, 0.88 );
		cairo_move_to( cr, px, top ); cairo_line_to( cr, px, bottom ); cairo_stroke( cr );
		cairo_set_source_rgb( cr, 0.2, 0.2, 0.2 );
		Text( cr, px, bottom + 8, Label( t ), 13, 0.5, 0.0 );
	}
	for ( double t : ay.ticks() ) {
		const double py = ay.map( t );
		cairo_set_source_rgb( cr, 0.88, 0.88, 0.88 );
		cairo_move_to( cr, left, py ); cairo_line_to( cr, right, py ); cairo_stroke( cr );
		cairo_set_source_rgb( cr, 0.2, 0.2, 0.2 );
		Text( cr, left - 8, py, Label( t ), 13, 1.0, 0.5 );
	}
	cairo_set_source_rgb( cr, 0.1, 0.1, 0.1 );
	cairo_rectangle( cr, left, top, right - left, bottom - top );
	cairo_stroke( cr );
	Text( cr, ( left + right ) / 2, bottom + 32, p.xLabel, 15, 0.5, 0.0 );
	Text( cr, x0 + 22, ( top + bottom ) / 2, p.yLabel, 15, 0.5, 0.5, false, -kPi / 2 );

	// curves
	cairo_save( cr );
	// Holds lines and markers inside the frame until the restore below; the legend comes after it
	// and is not clipped.
	cairo_rectangle( cr, left, top, right - left, bottom - top );
	cairo_clip( cr );
	for ( const Series & s : p.series ) {
		SetPen( cr, s );
		bool started = false;
		for ( size_t i = 0; i < s.x.size(); i++ ) {
			if ( ( ax.log && s.x[i] <= 0 ) || ( ay.log && s.y[i] <= 0 ) ) {
				continue;
			}
			const double px = ax.map( s.x[i] ), py = ay.map( s.y[i] );
			if ( started ) {
				cairo_line_to( cr, px, py );
			} else {
				cairo_move_to( cr, px, py );
				started = true;
			}
		}
		cairo_stroke( cr );
		cairo_set_dash( cr, nullptr, 0, 0 );
		for ( size_t i = 0; i < s.x.size(); i++ ) {
			if ( ( ax.log && s.x[i] <= 0 ) || ( ay.log && s.y[i] <= 0 ) ) {
				continue;
			}
			cairo_arc( cr, ax.map( s.x[i] ), ay.map( s.y[i] ), 4.0, 0, 2 * kPi );
			cairo_fill( cr );
		}
	}
	cairo_restore( cr );

	// legend, top left inside the frame
	double ly = top + 16;
	for ( const Series & s : p.series ) {
		SetPen( cr, s );
		cairo_move_to( cr, left + 12, ly ); cairo_line_to( cr, left + 42, ly ); cairo_stroke( cr );
		cairo_set_dash( cr, nullptr, 0, 0 );
		cairo_set_source_rgb( cr, 0.1, 0.1, 0.1 );
		Text( cr, left + 50, ly, s.name, 14, 0.0, 0.5 );
		ly += 22;
	}
}

}

// Exits with 2 for a wrong number of arguments and 1 for a file that cannot be read or written.
int main( int argc, char ** argv ) {
	if ( argc != 3 ) {
		std::fprintf( stderr, "usage: bench_plot IN.txt OUT.png\n" );
		return 2;
	}
	Plot plot;
	if ( !Read( argv[1], plot ) ) {
		std::fprintf( stderr, "bench_plot: cannot read %s\n", argv[1] );
		return 1;
	}
	cairo_surface_t * surface = cairo_image_surface_create( CAIRO_FORMAT_RGB24, plot.width, plot.height );
	cairo_t * cr = cairo_create( surface );
	cairo_set_source_rgb( cr, 1, 1, 1 );
	cairo_paint( cr );
	cairo_set_source_rgb( cr, 0.05, 0.05, 0.05 );
	Text( cr, plot.width / 2.0, 22, plot.title, 24, 0.5, 0.5, true );
	Text( cr, plot.width / 2.0, 54, plot.subtitle, 16, 0.5, 0.5 );

	const int columns = 2;
	// Rounds up, so five panels give (5 + 1) / 2 = 3 rows with one place empty.
	const int rows = static_cast<int>( ( plot.panels.size() + columns - 1 ) / columns );
	const double headH = 80;
	const double pw = plot.width / static_cast<double>( columns );
	const double ph = rows > 0 ? ( plot.height - headH ) / rows : 0;
	for ( size_t i = 0; i < plot.panels.size(); i++ ) {
		DrawPanel( cr, plot.panels[i], pw * ( i % columns ), headH + ph * ( i / columns ), pw, ph );
	}
	cairo_destroy( cr );
	// A surface that could not be created comes back in an error state and not as null, so that
	// failure shows up in this status too.
	const cairo_status_t status = cairo_surface_write_to_png( surface, argv[2] );
	cairo_surface_destroy( surface );
	if ( status != CAIRO_STATUS_SUCCESS ) {
		std::fprintf( stderr, "bench_plot: cannot write %s: %s\n", argv[2], cairo_status_to_string( status ) );
		return 1;
	}
	return 0;
}

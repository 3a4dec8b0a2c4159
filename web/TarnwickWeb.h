/*
===============================================================================

	The maze walk as a C interface, for the browser page (through
	WebAssembly) and for native drivers: one view of a maze, its camera,
	and what the real plug-in module returns for it.

	A TwView owns a stand-in host, the module loaded into it (the module
	linked into the program, or a module file), one view object, the maze
	map, its compiled model and the camera set-up. Every call goes to the
	module through its five entry points and its script methods, exactly as
	the tools drive it; nothing of the module is done again here.

	Codes. Every function returns a TwCode; TW_OK is 0. No C++ exception
	leaves a function: an allocation that fails inside one is TW_NO_MEMORY,
	and the view is then as before the call. On any code but TW_OK the out
	parameters are not written, except where a function says so.

	Errors. tw_error tells what the last failing call on a view was about:
	for a map the module never saw (TW_BAD_MAP), the 1-based line and
	column of the fault and the text "NAME:LINE:COL: what" exactly as
	`tarnwick maze` prints it; for other codes line and column are 0.

	Ownership. tw_create gives the caller a view, given back with
	tw_destroy. Every pointer a function hands out points into the view
	(or, for tw_sample_text, tw_generate_maze and tw_hash_text, into the
	library) and stays valid until the next call that changes that view
	(or the next call of the same library function); the caller never
	frees it. tw_colour_table and tw_sample_text never change. Strings are UTF-8 and
	NUL-terminated.

	Coordinates. Positions are in grid cells (cell (x, y) spans x .. x + 1,
	y = 1 the southmost row); headings in degrees clockwise from north; the
	stage is the picture, width by height pixels, y growing downwards.

===============================================================================
*/
#ifndef WEB_TARNWICKWEB_H
#define WEB_TARNWICKWEB_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum TwCode {
	TW_OK			= 0,
	TW_BAD_ARGUMENT	= 1,		// a null pointer, a size, pose or number out of range, no map yet, a second view
	TW_BAD_MAP		= 2,		// the map text is refused; the view keeps its map
	TW_MODULE		= 3,		// the module or the host refused a call; tw_error says which
	TW_NO_MEMORY	= 4,
	TW_BLOCKED		= 5,		// tw_walk: the step would enter a solid cell; the turn is made, the camera stays
	TW_LEAK			= 6			// tw_destroy: the host still held values, blocks or references
} TwCode;

typedef struct TwView TwView;

// the fields of one record in tw_records, in doubles
enum {
	TW_RECORD_ID		= 0,
	TW_RECORD_CORNERS	= 1,		// x0, y0, x1, y1, x2, y2, x3, y3: stage coordinates as returned
	TW_RECORD_DEPTH		= 9,
	TW_RECORD_MEMBREF	= 10,
	TW_RECORD_SIZE		= 11
};

// the fields of one shape in tw_paint_list, in doubles: what the renderer paints, far to near
enum {
	TW_SHAPE_RECORD		= 0,		// 0-based index into tw_records
	TW_SHAPE_FILL		= 1,		// r, g, b in 0 .. 1, the colour with the distance's light
	TW_SHAPE_EDGE		= 4,		// r, g, b of the outline
	TW_SHAPE_CORNERS	= 7,		// x0, y0 .. x3, y3
	TW_SHAPE_SIZE		= 15
};

// the fields of one entry in tw_inset, in doubles: what the top-down inset shows of a record
enum {
	TW_INSET_KIND		= 0,		// 0 floor, 1 roof, 2 north, 3 east, 4 south, 5 west wall
	TW_INSET_GRID_X		= 1,		// the open cell the quad belongs to
	TW_INSET_GRID_Y		= 2,
	TW_INSET_SIZE		= 3
};

// one row of the colour table
typedef struct TwColour {
	int				key;			// a member reference, or a map cell kind for the inset
	int				isCell;			// 1: key is a map cell kind (0 solid, 1 open, 2 marked, 3 exit)
	double			r, g, b;		// 0 .. 1
	const char *	name;			// "floor", "roof", "north wall", ..., "solid cell", ...
} TwColour;

// modulePath: null for the module linked into the program, else a module file to load (TW_MODULE in
// WebAssembly, which loads no module file, and for a file that does not load). The module
// counts its interface objects for the whole program, so there is one view at a time: TW_BAD_ARGUMENT
// while another is alive.
TwCode		tw_create( const char * modulePath, TwView ** out );
// the view object and the module dropped; TW_LEAK (and the view freed) when the host still held anything
TwCode		tw_destroy( TwView * view );

// a new map: parsed, compiled, given to a new view object, the camera at its start; name is for errors (null: "<map>")
TwCode		tw_load_map( TwView * view, const char * text, const char * name );
// the picture and stage mapping, 2 .. 8192 pixels each way; rays 1 .. 100000; fov in (0, 180) degrees;
// the camera stays where it is. Before the first map the numbers are kept and checked by tw_load_map.
TwCode		tw_set_view( TwView * view, int width, int height, int rays, double fov );
TwCode		tw_error( const TwView * view, int * line, int * column, const char ** text );

TwCode		tw_set_pose( TwView * view, double x, double y, double heading );	// the camera must stand inside the grid
TwCode		tw_get_pose( const TwView * view, double * x, double * y, double * heading );
// turns by turn degrees, then moves forward cells along the new heading unless that leaves the open cells
TwCode		tw_walk( TwView * view, double forward, double turn );

// newViewAndPos with the camera, then getQuadList; count gets the number of records
TwCode		tw_query( TwView * view, int * count );
TwCode		tw_records( const TwView * view, const double ** records, int * count );	// TW_RECORD_SIZE doubles each
TwCode		tw_records_hash( const TwView * view, const char ** hex );	// 16 hex digits, FNV-1a 64 of the records
TwCode		tw_paint_list( const TwView * view, const double ** shapes, int * count, int * leftOut );	// TW_SHAPE_SIZE each
TwCode		tw_inset( const TwView * view, const double ** entries, int * count );		// TW_INSET_SIZE each, per record
// the end of each ray of the sweep, x0, y0, x1, y1, ... in grid cells
TwCode		tw_ray_ends( const TwView * view, const double ** ends, int * count );

// the map: width * height cell kinds, row-major, row 0 northmost
TwCode		tw_map_cells( const TwView * view, const unsigned char ** cells, int * width, int * height );
TwCode		tw_colour_table( const TwColour ** table, int * count );
TwCode		tw_background( double * r, double * g, double * b );

// the 16 hex digits of FNV-1a 64 of a text, for folding frame hashes
TwCode		tw_hash_text( const char * text, const char ** hex );
TwCode		tw_sample_text( const char ** text );
// a perfect maze side by side cells (5 .. 256, odd sides use every row), the same for the same seed
TwCode		tw_generate_maze( int side, unsigned seed, const char ** text );
// a left-hand walk of the map as the walk-through plans it: x, y, heading per pose
TwCode		tw_plan_walk( TwView * view, int maxMoves, const double ** poses, int * count );

#ifdef __cplusplus
}
#endif

#endif

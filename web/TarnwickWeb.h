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

	Codes. Every function returns a TwCode; kTwOk is 0. No C++ exception
	leaves a function: an allocation that fails inside one is kTwNoMemory,
	and the view is then as before the call. On any code but kTwOk the out
	parameters are not written, except where a function says so.

	Errors. TwError tells what the last failing call on a view was about:
	for a map the module never saw (kTwBadMap), the 1-based line and
	column of the fault and the text "NAME:LINE:COL: what" exactly as
	`tarnwick maze` prints it; for other codes line and column are 0.

	Ownership. TwCreate gives the caller a view, given back with
	TwDestroy. Every pointer a function hands out points into the view
	(or, for TwSampleText, TwGenerateMaze and TwHashText, into the
	library) and stays valid until the next call that changes that view
	(or the next call of the same library function); the caller never
	frees it. TwColourTable and TwSampleText never change. Strings are UTF-8 and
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
	kTwOk = 0,
	kTwBadArgument = 1,	 // a null pointer, a size, pose or number out of range, no map yet, a second view
	kTwBadMap = 2,		 // the map text is refused; the view keeps its map
	kTwModule = 3,		 // the module or the host refused a call; TwError says which
	kTwNoMemory = 4,
	kTwBlocked = 5,	 // TwWalk: the step would enter a solid cell; the turn is made, the camera stays
	kTwLeak = 6		 // TwDestroy: the host still held values, blocks or references
} TwCode;

typedef struct TwView TwView;

// the fields of one record in TwRecords, in doubles
enum {
	kTwRecordId = 0,
	kTwRecordCorners = 1,  // x0, y0, x1, y1, x2, y2, x3, y3: stage coordinates as returned
	kTwRecordDepth = 9,
	kTwRecordMembRef = 10,
	kTwRecordSize = 11
};

// the fields of one shape in TwPaintList, in doubles: what the renderer paints, far to near
enum {
	kTwShapeRecord = 0,	  // 0-based index into TwRecords
	kTwShapeFill = 1,	  // r, g, b in 0 .. 1, the colour with the distance's light
	kTwShapeEdge = 4,	  // r, g, b of the outline
	kTwShapeCorners = 7,  // x0, y0 .. x3, y3
	kTwShapeSize = 15
};

// the fields of one entry in TwInset, in doubles: what the top-down inset shows of a record
enum {
	kTwInsetKind = 0,	// 0 floor, 1 roof, 2 north, 3 east, 4 south, 5 west wall
	kTwInsetGridX = 1,	// the open cell the quad belongs to
	kTwInsetGridY = 2,
	kTwInsetSize = 3
};

// one row of the colour table
typedef struct TwColour {
	int key;			// a member reference, or a map cell kind for the inset
	int isCell;			// 1: key is a map cell kind (0 solid, 1 open, 2 marked, 3 exit)
	double r, g, b;		// 0 .. 1
	const char * name;	// the member kind ("floor", "roof", "north", ...) or the cell kind ("solid", "floor", "marked", "exit")
} TwColour;

// modulePath: null for the module linked into the program, else a module file to load (kTwModule in
// WebAssembly, which loads no module file, and for a file that does not load). The module
// counts its interface objects for the whole program, so there is one view at a time: kTwBadArgument
// while another is alive.
TwCode TwCreate( const char * modulePath, TwView ** out );
// the view object and the module dropped; kTwLeak (and the view freed) when the host still held anything
TwCode TwDestroy( TwView * view );

// a new map: parsed, compiled, given to a new view object, the camera at its start; name is for errors (null: "<map>")
TwCode TwLoadMap( TwView * view, const char * text, const char * name );
// the picture and stage mapping, 2 .. 8192 pixels each way; rays 1 .. 100000; fov in (0, 180) degrees;
// the camera stays where it is. Before the first map the numbers are kept and checked by TwLoadMap.
TwCode TwSetView( TwView * view, int width, int height, int rays, double fov );
TwCode TwError( const TwView * view, int * line, int * column, const char ** text );

TwCode TwSetPose( TwView * view, double x, double y, double heading );	// the camera must stand inside the grid
TwCode TwGetPose( const TwView * view, double * x, double * y, double * heading );
// turns by turn degrees, then moves forward cells along the new heading unless that leaves the open cells
TwCode TwWalk( TwView * view, double forward, double turn );

// newViewAndPos with the camera, then getQuadList; count gets the number of records
TwCode TwQuery( TwView * view, int * count );
TwCode TwRecords( const TwView * view, const double ** records, int * count );					// kTwRecordSize doubles each
TwCode TwRecordsHash( const TwView * view, const char ** hex );									// 16 hex digits, FNV-1a 64 of the records
TwCode TwPaintList( const TwView * view, const double ** shapes, int * count, int * leftOut );	// kTwShapeSize each
TwCode TwInset( const TwView * view, const double ** entries, int * count );					// kTwInsetSize each, per record
// the end of each ray of the sweep, x0, y0, x1, y1, ... in grid cells
TwCode TwRayEnds( const TwView * view, const double ** ends, int * count );

// the map: width * height cell kinds, row-major, row 0 northmost
TwCode TwMapCells( const TwView * view, const unsigned char ** cells, int * width, int * height );
TwCode TwColourTable( const TwColour ** table, int * count );
TwCode TwBackground( double * r, double * g, double * b );

// the 16 hex digits of FNV-1a 64 of a text, for folding frame hashes
TwCode TwHashText( const char * text, const char ** hex );
TwCode TwSampleText( const char ** text );
// a perfect maze side by side cells (5 .. 256, odd sides use every row), the same for the same seed
TwCode TwGenerateMaze( int side, unsigned seed, const char ** text );
// a left-hand walk of the map as the walk-through plans it: x, y, heading per pose
TwCode TwPlanWalk( TwView * view, int maxMoves, const double ** poses, int * count );

#ifdef __cplusplus
}
#endif

#endif

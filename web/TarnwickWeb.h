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

	Views. Any number of views may be alive at once, each with its own
	host, view object, map, camera and results; a call on one view
	changes nothing of another. The module counts its objects for the
	whole program, so TwDestroy asks it whether it can unload only when the
	last view goes; before that it checks the view's own host alone.

	Ranges, as the command line has them: pictures 2 .. 8192 pixels each
	way, rays 1 .. 100000, fov in (0, 180) degrees, poses finite, walk
	plans of 0 .. 100000 moves; a step at most one cell and a turn at most
	one full turn either way. Headings are kept in [0, 360).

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
	kTwBadArgument = 1,	 // a null pointer, a size, pose or number out of range, no map yet
	kTwBadMap = 2,		 // the map text is refused; the view keeps its map
	kTwModule = 3,		 // the module or the host refused a call; TwError says which
	kTwNoMemory = 4,
	kTwBlocked = 5,	 // TwWalk: the step would come too near a solid cell; the turn is made, the camera goes as far as it may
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
	kTwShapeCount = 7,	  // corners: 4 from the record, 3 to 5 when cut at the near plane
	kTwShapeCut = 8,	  // 1 when cut at the near plane from the model, else 0
	kTwShapeCorners = 9,  // x0, y0 .. x7, y7, the first kTwShapeCount in use
	kTwShapeMaxCorners = 8,
	kTwShapeSize = 25
};

// the fields of one entry in TwInset, in doubles: what the top-down inset shows of a record
enum {
	kTwInsetKind = 0,	// one of the kTwKind values below
	kTwInsetGridX = 1,	// the open cell the quad belongs to
	kTwInsetGridY = 2,
	kTwInsetSize = 3
};
enum {
	kTwKindFloor = 0,
	kTwKindRoof = 1,
	kTwKindNorth = 2,
	kTwKindEast = 3,
	kTwKindSouth = 4,
	kTwKindWest = 5
};

// one row of the colour table, and its layout in bytes (the same natively and in wasm32)
enum {
	kTwColourKey = 0,
	kTwColourIsCell = 4,
	kTwColourRed = 8,
	kTwColourGreen = 16,
	kTwColourBlue = 24,
	kTwColourName = 32,
	kTwColourBytes = 40
};
typedef struct TwColour {
	int key;			// a member reference, or a map cell kind for the inset
	int isCell;			// 1: key is a map cell kind (0 solid, 1 open, 2 marked, 3 exit)
	double r, g, b;		// 0 .. 1
	const char * name;	// the member kind ("floor", "roof", "north", ...) or the cell kind ("solid", "floor", "marked", "exit")
} TwColour;

// modulePath: null for the module linked into the program, else a module file to load (kTwModule in
// WebAssembly, which loads no module file, and for a file that does not load)
TwCode TwCreate( const char * modulePath, TwView ** out );
// the view object dropped, and the module with the last view; kTwLeak (and the view freed) when
// the view's host still held anything (or, for the last view, the module could not unload)
TwCode TwDestroy( TwView * view );

// a new map: parsed, compiled, given to a new view object, the camera at its start; name is for errors (null: "<map>")
TwCode TwLoadMap( TwView * view, const char * text, const char * name );
// TwLoadMap in steps, for a caller that keeps working in between (a page that keeps drawing):
// TwLoadMapBegin reads and compiles the map (kTwBadMap and the view unchanged as TwLoadMap) and
// sets steps; each TwLoadMapStep gives the module one part and sets left, the steps still to go.
// From a successful begin until left is 0 the view has no map (kTwBadArgument for what needs one).
TwCode TwLoadMapBegin( TwView * view, const char * text, const char * name, int * steps );
TwCode TwLoadMapStep( TwView * view, int * left );
// the picture and stage mapping, 2 .. 8192 pixels each way; rays 1 .. 100000; fov in (0, 180) degrees;
// the camera stays where it is. Before the first map the numbers are kept and checked by TwLoadMap.
TwCode TwSetView( TwView * view, int width, int height, int rays, double fov );
TwCode TwError( const TwView * view, int * line, int * column, const char ** text );

// 1: quads with a corner behind the camera are cut at the near plane from the model and painted
// (the default); 0: TwPaintList holds the raw records only and counts the others as left out
TwCode TwSetClip( TwView * view, int clip );

// the camera must stand inside the grid; any finite heading, kept in [0, 360)
TwCode TwSetPose( TwView * view, double x, double y, double heading );
TwCode TwGetPose( const TwView * view, double * x, double * y, double * heading );
// turns by turn degrees (|turn| <= 360), then moves forward cells (|forward| <= 1) along the new
// heading. The camera keeps kTwWallMargin hundredths of a cell from every solid cell along the
// whole path of the step, so it never passes between two solid cells that meet at a corner. A step
// that would come nearer ends where it may, or slides along the wall (its part along x or along y
// alone) where that goes farther (kTwBlocked). Out of range: kTwBadArgument, nothing done.
enum {
	kTwWallMargin = 30
};
TwCode TwWalk( TwView * view, double forward, double turn );

// newViewAndPos with the camera, then getQuadList; count gets the number of records
TwCode TwQuery( TwView * view, int * count );
TwCode TwRecords( const TwView * view, const double ** records, int * count );	// kTwRecordSize doubles each
TwCode TwRecordsHash( const TwView * view, const char ** hex );					// 16 hex digits, FNV-1a 64 of the records
// kTwShapeSize each; leftOut: records not painted (behind the camera without clipping, or off the stage)
TwCode TwPaintList( const TwView * view, const double ** shapes, int * count, int * leftOut );
TwCode TwInset( const TwView * view, const double ** entries, int * count );  // kTwInsetSize each, per record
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
// a left-hand walk of the map as the walk-through plans it, of at most maxMoves moves (0 .. 100000,
// as `tarnwick walk --max-moves`): x, y, heading per pose
TwCode TwPlanWalk( TwView * view, int maxMoves, const double ** poses, int * count );

#ifdef __cplusplus
}
#endif

#endif

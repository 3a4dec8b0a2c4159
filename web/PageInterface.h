/*
===============================================================================

	The maze walk as a C interface, for the browser page (through
	WebAssembly) and for native drivers: one view of a maze, its camera,
	and what the real plug-in module returns for it.

	A PageView owns a stand-in host, the module loaded into it (the module
	linked into the program, or a module file), one view object, the maze
	map, its compiled model and the camera set-up. Every call goes to the
	module through its five entry points and its script methods, exactly as
	the tools drive it; nothing of the module is done again here.

	Codes. Every function returns a PageCode; kPageOk is 0. No C++ exception
	leaves a function: an allocation that fails inside one is kPageNoMemory,
	and the view is then as before the call. On any code but kPageOk the out
	parameters are not written, except where a function says so.

	Errors. PageError tells what the last failing call on a view was about:
	for a map the module never saw (kPageBadMap), the 1-based line and
	column of the fault and the text "NAME:LINE:COL: what" exactly as
	`tarnwick maze` prints it; for other codes line and column are 0.

	Views. Any number of views may be alive at once, each with its own
	host, view object, map, camera and results; a call on one view
	changes nothing of another. The module counts its objects for the
	whole program, so PageDestroy asks it whether it can unload only when the
	last view goes; before that it checks the view's own host alone.

	Ranges, as the command line has them: pictures 2 .. 8192 pixels each
	way, rays 1 .. 100000, fov from 0.001 to below 180 degrees, poses
	within the grid with headings below 1e9 degrees in size, walk
	plans of 0 .. 100000 moves; a step at most one cell and a turn at most
	one full turn either way. Headings are kept in [0, 360).

	Ownership. PageCreate gives the caller a view, given back with
	PageDestroy. Every pointer a function hands out points into the view
	(or, for PageSampleText, PageGenerateMaze and PageHashText, into the
	library) and stays valid until the next call that changes that view
	(or the next call of the same library function); the caller never
	frees it. PageColourTable and PageSampleText never change. Strings are UTF-8 and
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

typedef enum PageCode {
	kPageOk = 0,
	kPageBadArgument = 1,  // a null pointer, a size, pose or number out of range, no map yet
	kPageBadMap = 2,	   // the map text is refused; the view keeps its map
	kPageModule = 3,	   // the module or the host refused a call; PageError says which
	kPageNoMemory = 4,
	kPageBlocked = 5,  // PageWalk: the step would come too near a solid cell; the turn is made, the camera goes as far as it may
	kPageLeak = 6	   // PageDestroy: the host still held values, blocks or references
} PageCode;

typedef struct PageView PageView;

// the fields of one record in PageRecords, in doubles
enum {
	kPageRecordId = 0,
	kPageRecordCorners = 1,	 // x0, y0, x1, y1, x2, y2, x3, y3: stage coordinates as returned
	kPageRecordDepth = 9,
	kPageRecordMembRef = 10,
	kPageRecordSize = 11
};

// the fields of one shape in PagePaintList, in doubles: what the renderer paints, far to near
enum {
	kPageShapeRecord = 0,	// 0-based index into PageRecords
	kPageShapeFill = 1,		// r, g, b in 0 .. 1, the colour with the distance's light
	kPageShapeEdge = 4,		// r, g, b of the outline
	kPageShapeCount = 7,	// corners: 4 from the record, 3 to 5 when cut at the near plane
	kPageShapeCut = 8,		// 1 when cut at the near plane from the model, else 0
	kPageShapeCorners = 9,	// x0, y0 .. x7, y7, the first kPageShapeCount in use
	kPageShapeMaxCorners = 8,
	kPageShapeSize = 25
};

// the fields of one entry in PageTexels, in doubles, one for each shape of PagePaintList in its order:
// how the member's image lies on the shape
enum {
	kPageTexelMembRef = 0,	// the record's member reference, which names the image
	kPageTexelLight = 1,	// the light of the shape's distance, 0 .. 1, by which its image is multiplied; 0: no image coordinates
	kPageTexelCorners = 2,	// u, v, d for each corner of the shape: the image's coordinates, 0 .. 1 over the quad (u to
							// the right, v down, the image upright as seen from inside the cell), and the distance in
							// front of the camera, by which a renderer interpolates the image in perspective
	kPageTexelSize = 26
};

// the fields of one entry in PageInset, in doubles: what the top-down inset shows of a record
enum {
	kPageInsetKind = 0,	  // one of the kPageKind values below
	kPageInsetGridX = 1,  // the open cell the quad belongs to
	kPageInsetGridY = 2,
	kPageInsetSize = 3
};
enum {
	kPageKindFloor = 0,
	kPageKindRoof = 1,
	kPageKindNorth = 2,
	kPageKindEast = 3,
	kPageKindSouth = 4,
	kPageKindWest = 5
};

// one row of the colour table, and its layout in bytes (the same natively and in wasm32)
enum {
	kPageColourKey = 0,
	kPageColourIsCell = 4,
	kPageColourRed = 8,
	kPageColourGreen = 16,
	kPageColourBlue = 24,
	kPageColourName = 32,
	kPageColourBytes = 40
};
typedef struct PageColour {
	int key;			// a member reference, or a map cell kind for the inset
	int isCell;			// 1: key is a map cell kind, a tools::MazeCell (tools/MazeCells.h)
	double r, g, b;		// 0 .. 1
	const char * name;	// the member kind ("floor", "roof", "north", ...); of a cell kind its floor's, "solid" for the solid cell
} PageColour;

// modulePath: null for the module linked into the program, else a module file to load (kPageModule in
// WebAssembly, which loads no module file, and for a file that does not load)
PageCode PageCreate( const char * modulePath, PageView ** out );
// the view object dropped, and the module with the last view; kPageLeak (and the view freed) when
// the view's host still held anything (or, for the last view, the module could not unload)
PageCode PageDestroy( PageView * view );

// a new map: parsed, compiled, given to a new view object, the camera at its start; name is for errors (null: "<map>")
PageCode PageLoadMap( PageView * view, const char * text, const char * name );
// PageLoadMap in steps, for a caller that keeps working in between (a page that keeps drawing):
// PageLoadMapBegin reads and compiles the map (kPageBadMap and the view unchanged as PageLoadMap) and
// sets steps; each PageLoadMapStep gives the module one part and sets left, the steps still to go.
// From a successful begin until left is 0 the view has no map (kPageBadArgument for what needs one).
PageCode PageLoadMapBegin( PageView * view, const char * text, const char * name, int * steps );
PageCode PageLoadMapStep( PageView * view, int * left );
// the picture and stage mapping, 2 .. 8192 pixels each way; rays 1 .. 100000; fov from 0.001 to below
// 180 degrees, the ranges of the commands; the camera stays where it is. Before the first map the
// numbers are checked and kept for it.
PageCode PageSetView( PageView * view, int width, int height, int rays, double fov );
PageCode PageError( const PageView * view, int * line, int * column, const char ** text );

// 1: quads with a corner behind the camera are cut at the near plane from the model and painted
// (the default); 0: PagePaintList holds the raw records only and counts the others as left out
PageCode PageSetClip( PageView * view, int clip );

// the camera must stand inside the grid; a heading below 1e9 degrees in size (as --heading), kept in [0, 360)
PageCode PageSetPose( PageView * view, double x, double y, double heading );
PageCode PageGetPose( const PageView * view, double * x, double * y, double * heading );
// turns by turn degrees (|turn| <= 360), then moves forward cells (|forward| <= 1) along the new
// heading; PageStep also moves right cells square to it (strafing; the whole step at most one
// cell, PageWalk is PageStep with right 0). The camera keeps kPageWallMargin hundredths of a cell
// from every solid cell along the whole path of the step, so it never passes between two solid
// cells that meet at a corner. A step that would come nearer ends where it may, or slides along the
// wall (its part along x or along y alone) where that goes farther (kPageBlocked). Out of range:
// kPageBadArgument, nothing done.
enum {
	kPageWallMargin = 30
};
PageCode PageWalk( PageView * view, double forward, double turn );
PageCode PageStep( PageView * view, double forward, double right, double turn );

// newViewAndPos with the camera, then getQuadList; count gets the number of records
PageCode PageQuery( PageView * view, int * count );
PageCode PageRecords( const PageView * view, const double ** records, int * count );  // kPageRecordSize doubles each
PageCode PageRecordsHash( const PageView * view, const char ** hex );				  // 16 hex digits, FNV-1a 64 of the records
// kPageShapeSize each; leftOut: records not painted (behind the camera without clipping, or off the stage)
PageCode PagePaintList( const PageView * view, const double ** shapes, int * count, int * leftOut );
// kPageTexelSize each, one per shape of PagePaintList
PageCode PageTexels( const PageView * view, const double ** texels, int * count );
PageCode PageInset( const PageView * view, const double ** entries, int * count );	// kPageInsetSize each, per record
// the end of each ray of the sweep, x0, y0, x1, y1, ... in grid cells
PageCode PageRayEnds( const PageView * view, const double ** ends, int * count );

// the map: width * height cell kinds (tools::MazeCell), row-major, row 0 northmost
PageCode PageMapCells( const PageView * view, const unsigned char ** cells, int * width, int * height );
PageCode PageColourTable( const PageColour ** table, int * count );
PageCode PageBackground( double * r, double * g, double * b );
// the built-in image (the starter cast) of a member reference of the colour table: width * height
// RGBA bytes, row 0 at the top; kPageBadArgument for a reference that has none
PageCode PageMemberImage( int membRef, const unsigned char ** rgba, int * width, int * height );

// the 16 hex digits of FNV-1a 64 of a text, for folding frame hashes
PageCode PageHashText( const char * text, const char ** hex );
PageCode PageSampleText( const char ** text );
// a perfect maze side by side cells (5 .. 256, odd sides use every row), the same for the same seed
PageCode PageGenerateMaze( int side, unsigned seed, const char ** text );
// a left-hand walk of the map as the walk-through plans it, of at most maxMoves moves (0 .. 100000,
// as `tarnwick walk --max-moves`): x, y, heading per pose
PageCode PagePlanWalk( PageView * view, int maxMoves, const double ** poses, int * count );

// What the page gives an author to take away, each the text a command of the tools gives for the
// same map and options, byte for byte. name is the map's file name as the author keeps it (null or
// "" for the built-in sample, which the commands name by leaving the map out). The text stays valid
// until the next call on the view.
//
// PageExport: the map compiled as `tarnwick maze NAME --lingo` (kPageExportLingo), `--json`
// (kPageExportJson) or `--session` (kPageExportSession) writes it, with the view's rays and fov;
// the lists with the map's start, the session at the camera's pose and with the view's size. The
// session snaps the camera first, as PageCamera does.
enum {
	kPageExportLingo = 0,
	kPageExportSession = 1,
	kPageExportJson = 2
};
PageCode PageExport( PageView * view, int format, const char * name, const char ** text );

// PageCamera: the camera snapped to a pose the author can type (a ten-thousandth of a cell, a
// hundredth of a degree; the view is then at exactly that pose), and then as the movie's call
// (kPageCameraCall: `newViewAndPos(gView, phi, 0.0, 0.0, a, b, h)` in the lists' model units and
// radians, each the shortest decimal of the single-precision number the module keeps), as a
// `tarnwick render` command (kPageCameraRender), or as the Windows program's line that writes the
// same view's session and runs it (kPageCameraWindows: `tarnwick.exe maze ... --session -o view.ls`
// then `tarnwick.exe run --exact view.ls`, one line for cmd.exe).
enum {
	kPageCameraCall = 0,
	kPageCameraRender = 1,
	kPageCameraWindows = 2
};
PageCode PageCamera( PageView * view, int which, const char * name, const char ** text );

#ifdef __cplusplus
}
#endif

#endif

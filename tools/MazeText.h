/*
===============================================================================

	The compiled maze as text: script literals for a movie (--lingo), a
	session script for `tarnwick run` (--session), JSON (--json).

	Numbers are written so that they read back as the same double: floats
	in the shortest fixed notation that round-trips, always with a decimal
	point; integers as integers. The renderer hands the module the very
	doubles these texts hold, so a session and a render agree bit for bit.

	Lingo form: one line, one property list
		[#dimx: W, #dimy: H, #verticesScale: S, #roofHeight: R,
		 #numRaysPerView: N, #start: [#a: A, #b: B, #h: E, #phi: P],
		 #projection: [#alpha: F, #near: N, #far: D],
		 #members: [#floor: 1, ...], #vertices: [[x, y, z], ...],
		 #quads: [[v1, v2, v3, v4, m], ...], #grid: [[cell, ...], ...]]
	A cell lists only its non-zero quad IDs; a solid cell is [:].

	Session form: the lists are built with one append statement a line,
	so that no line grows with the map and every map the compiler accepts
	gives a script the session runner reads.

===============================================================================
*/
#ifndef TOOLS_MAZETEXT_H
#define TOOLS_MAZETEXT_H

#include "MazeModel.h"
#include "ViewSession.h"
#include "ViewSetup.h"

#include <string>

namespace tools {

// shortest fixed notation that reads back as v, with a decimal point ("100.0", "0.25")
std::string FormatNumber( double v );
// the session runner's exact float form: shortest round trip, ".0" added to integers ("370.0", "1e+20")
std::string FormatExact( double v );

std::string VertexListLiteral( const MazeModel & model );
std::string QuadListLiteral( const MazeModel & model );
std::string LookupListLiteral( const MazeModel & model );
std::string CellLiteral( const MazeGridCell & cell );

std::string MazeAsLingo( const MazeModel & model, const ViewSetup & view, const MemberRefs & members );
std::string MazeAsSession( const MazeModel & model, const ViewSetup & view, const std::string & sourceName );
std::string MazeAsJson( const MazeModel & model, const ViewSetup & view, const MemberRefs & members );

// the records as the session runner prints them with --exact: "-- [...]"
std::string RecordsTranscriptLine( const std::vector<QuadRecord> & records );

}

#endif

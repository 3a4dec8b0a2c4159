/*
===============================================================================

	The kinds of maze cell, as one table: the map character of each kind,
	the member reference its floor gets (its option and default), and its
	colours in the renderer. The map parser, its error text, the compiler,
	the text forms, the command options and the painter all read this
	table, so a new kind of cell is one enumerator and one row.

	Start marks are open cells that also give the start and its heading;
	they have a table of their own. The roof and the four walls are the
	member kinds that belong to no cell character (kSurfaceMembers).

===============================================================================
*/
#ifndef TOOLS_MAZECELLS_H
#define TOOLS_MAZECELLS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

enum class MazeCell : uint8_t {
	Solid,
	Open,
	Marked,	 // open, floor of the marked kind
	Exit	 // open, floor of the exit kind
};

struct Rgb {
	double r, g, b;
};

constexpr Rgb Scaled( const Rgb & c, double f ) {
	return { c.r * f, c.g * f, c.b * f };
}

struct CellKind {
	char character;	 // in a map
	MazeCell kind;
	const char * member;  // its floor's member kind ("marked": --marked-member, #marked); null for solid
	int defaultMember;
	const char * help;	// what the member is given to
	Rgb colour;			// of its floor in the view
	Rgb inset;			// of the cell in the top-down inset
};

constexpr Rgb kFloorColour = { 0.66, 0.55, 0.40 };
constexpr Rgb kMarkedColour = { 0.36, 0.60, 0.36 };
constexpr Rgb kExitColour = { 0.90, 0.74, 0.20 };
constexpr Rgb kWallColour = { 0.74, 0.34, 0.25 };

// in the order of MazeCell; the first open kind's member is the plain floor
constexpr std::array<CellKind, 4> kCellKinds = { {
	{ '#', MazeCell::Solid, nullptr, 0, nullptr, { 0, 0, 0 }, { 0.22, 0.22, 0.26 } },
	{ '.', MazeCell::Open, "floor", 1, "floors of '.' and start cells", kFloorColour, { 0.62, 0.62, 0.60 } },
	{ ':', MazeCell::Marked, "marked", 7, "':' floors", kMarkedColour, Scaled( kMarkedColour, 0.8 ) },
	{ 'X', MazeCell::Exit, "exit", 8, "'X' floors", kExitColour, Scaled( kExitColour, 0.8 ) },
} };
constexpr size_t kCellKindCount = kCellKinds.size();

struct StartMark {
	char character;
	double heading;	 // degrees clockwise from north
};

// compass headings in degrees, clockwise from north
constexpr double kHeadingNorth = 0.0;
constexpr double kHeadingEast = 90.0;
constexpr double kHeadingSouth = 180.0;
constexpr double kHeadingWest = -90.0;

constexpr std::array<StartMark, 5> kStartMarks = { {
	{ 'S', kHeadingNorth },
	{ '^', kHeadingNorth },
	{ '>', kHeadingEast },
	{ 'v', kHeadingSouth },
	{ '<', kHeadingWest },
} };

enum class Surface : uint8_t {
	Roof,
	North,
	East,
	South,
	West
};

struct SurfaceMember {
	Surface surface;
	const char * member;
	int defaultMember;
	const char * help;
	Rgb colour;
};

// walls of one material, lit from the south-west
constexpr std::array<SurfaceMember, 5> kSurfaceMembers = { {
	{ Surface::Roof, "roof", 2, "roofs", { 0.42, 0.48, 0.62 } },
	{ Surface::North, "north", 3, "walls on a cell's north side", Scaled( kWallColour, 1.0 ) },
	{ Surface::East, "east", 4, "walls on a cell's east side", Scaled( kWallColour, 0.86 ) },
	{ Surface::South, "south", 5, "walls on a cell's south side", Scaled( kWallColour, 0.72 ) },
	{ Surface::West, "west", 6, "walls on a cell's west side", Scaled( kWallColour, 0.93 ) },
} };

// the member reference given to each kind of quad
struct MemberRefs {
	int floor[kCellKindCount];			  // by MazeCell; unused for solid
	int surface[kSurfaceMembers.size()];  // by Surface

	MemberRefs();  // the tables' defaults
	int floorOf( MazeCell cell ) const { return floor[static_cast<size_t>( cell )]; }
	int of( Surface s ) const { return surface[static_cast<size_t>( s )]; }
};

// one kind of member as options and text forms name it
struct MemberKind {
	const char * name;	// "floor": --floor-member, #floor
	const char * help;
	int defaultMember;
	Rgb colour;
	bool isFloor;  // index is a MazeCell, else a Surface
	size_t index;
};

// every member kind in the order options and text forms list them: the
// plain floor, the roof and the walls, then the other floors
const std::array<MemberKind, kCellKindCount - 1 + kSurfaceMembers.size()> & MemberKinds();
int & RefOf( MemberRefs & refs, const MemberKind & kind );
int RefOf( const MemberRefs & refs, const MemberKind & kind );

inline const CellKind & KindOf( MazeCell cell ) { return kCellKinds[static_cast<size_t>( cell )]; }

// the cell a map character stands for; false for a character that is no cell
bool CellOfCharacter( char c, MazeCell & cell, bool & start, double & heading );
// every cell character, then every start mark: "# . : X S ^ > v <"
std::string CellCharacters();

}

#endif

/*
===============================================================================

	The cell-kind table's lookups.

===============================================================================
*/
#include "MazeCells.h"

namespace tools {

namespace {

// Checks the cell and surface tables at compile time, joins them into one list of member kinds,
// and translates map characters to cells and back into help text. The enumerators serve as array
// indices throughout, which is why the row order is checked before anything else. MemberKinds
// gives the joined list, and RefOf uses a row's isFloor and index to reach the matching slot in a
// MemberRefs.
constexpr bool RowsInOrder() {
	for ( size_t i = 0; i < kCellKindCount; i++ ) {
		if ( static_cast<size_t>( kCellKinds[i].kind ) != i || ( i == 0 ) != ( kCellKinds[i].member == nullptr ) ) {
			return false;
		}
	}
	for ( size_t i = 0; i < kSurfaceMembers.size(); i++ ) {
		if ( static_cast<size_t>( kSurfaceMembers[i].surface ) != i ) {
			return false;
		}
	}
	return true;
}
static_assert( RowsInOrder(), "one row per kind, in the order of the enumeration; only the solid kind has no member" );

typedef std::array<MemberKind, kCellKindCount - 1 + kSurfaceMembers.size()> MemberKindTable;

// The result runs floor, roof, north, east, south, west, marked, exit. Solid is left out, having
// no member, so the length is 4 - 1 + 5 = 8.
MemberKindTable MakeMemberKinds() {
	MemberKindTable t = {};
	size_t n = 0;
	auto floorKind = [&]( size_t i ) {
		const CellKind & k = kCellKinds[i];
		t[n++] = { k.member, k.help, k.defaultMember, k.colour, true, i };
	};
	floorKind( 1 );
	for ( size_t i = 0; i < kSurfaceMembers.size(); i++ ) {
		const SurfaceMember & m = kSurfaceMembers[i];
		t[n++] = { m.member, m.help, m.defaultMember, m.colour, false, i };
	}
	for ( size_t i = 2; i < kCellKindCount; i++ ) {
		floorKind( i );
	}
	return t;
}

}

// Both arrays are zeroed first because no row covers the solid kind, whose slot stays 0. The
// defaults give floor 0, 1, 7, 8 and surface 2 to 6.
MemberRefs::MemberRefs() : floor(), surface() {
	for ( const MemberKind & k : MemberKinds() ) {
		RefOf( *this, k ) = k.defaultMember;
	}
}

const MemberKindTable & MemberKinds() {
	// Built on first use, so a MemberRefs constructed during static initialisation finds it ready.
	static const MemberKindTable kinds = MakeMemberKinds();
	return kinds;
}

int & RefOf( MemberRefs & refs, const MemberKind & kind ) {
	return kind.isFloor ? refs.floor[kind.index] : refs.surface[kind.index];
}

int RefOf( const MemberRefs & refs, const MemberKind & kind ) {
	return kind.isFloor ? refs.floor[kind.index] : refs.surface[kind.index];
}

// Heading is written only for a start mark, and cell is left as it was when the character is
// unknown.
bool CellOfCharacter( char c, MazeCell & cell, bool & start, double & heading ) {
	start = false;
	for ( const CellKind & k : kCellKinds ) {
		if ( k.character == c ) {
			cell = k.kind;
			return true;
		}
	}
	for ( const StartMark & m : kStartMarks ) {
		if ( m.character == c ) {
			cell = MazeCell::Open;
			start = true;
			heading = m.heading;
			return true;
		}
	}
	return false;
}

std::string CellCharacters() {
	std::string s;
	for ( const CellKind & k : kCellKinds ) {
		s += s.empty() ? "" : " ";
		s += k.character;
	}
	for ( const StartMark & m : kStartMarks ) {
		s += ' ';
		s += m.character;
	}
	return s;
}

}

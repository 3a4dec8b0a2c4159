/*
===============================================================================

	Left-hand wall walk, and the camera's poses along it.

===============================================================================
*/
#include "WalkPath.h"
#include "MazeModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tools {

namespace {

constexpr double kPi = 3.14159265358979323846;

// north, east, south, west as map steps (rows grow southwards)
const int kStep[4][2] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };

// how far from a dead end's middle the camera goes round it, in cells
constexpr double kRoundRadius = 0.45;

int DirectionOf( double heading ) {
	const long q = std::lround( heading / 90.0 );
	return static_cast<int>( ( ( q % 4 ) + 4 ) % 4 );
}

struct Vec {
	double x, y;
};

Vec Along( const Vec & from, double k, const Vec & d ) {
	return { from.x + k * d.x, from.y + k * d.y };
}

// a direction as a step on the grid, whose y runs north
Vec GridStep( int dir ) {
	return { static_cast<double>( kStep[dir][0] ), static_cast<double>( -kStep[dir][1] ) };
}

// eased in and out, 0 to 1
double Ease( double u ) {
	return 0.5 - 0.5 * std::cos( kPi * u );
}

// a corner, or a last cell turned to face the way on: the turn begins in the cell before
bool LeadsIn( const WalkPlanner::Passage & p ) {
	return p.arrival >= 0 && ( p.quarters == 1 || p.quarters == -1 );
}

}

bool CheckWalkOptions( const WalkOptions & options, std::string & why ) {
	if ( options.framesPerMove < 1 || options.framesPerMove > kMaxFramesPerMove ) {
		why = "frames per move must be 1 to " + std::to_string( kMaxFramesPerMove );
		return false;
	}
	if ( options.framesPerTurn < 1 || options.framesPerTurn > kMaxFramesPerTurn ) {
		why = "frames per turn must be 1 to " + std::to_string( kMaxFramesPerTurn );
		return false;
	}
	if ( options.maxMoves < 0 || options.maxMoves > kMaxWalkMoves ) {
		why = "the most moves must be 0 to " + std::to_string( kMaxWalkMoves );
		return false;
	}
	return true;
}

WalkPlanner::Walker::Walker( const MazeMap & m, int most ) : map( m ), maxMoves( most ), column( m.startColumn ), row( m.startRow ), dir( DirectionOf( m.startHeading ) ),
															 heading( dir * 90.0 ) {
}

bool WalkPlanner::Walker::Step( Passage & p ) {
	if ( ended ) {
		return false;
	}
	p = { column, row, moves > 0 ? dir : -1, 0, false, heading };
	int turn = 4;
	for ( int t : { -1, 0, 1, 2 } ) {
		const int d = ( dir + t + 4 ) % 4;
		if ( map.isOpen( column + kStep[d][0], row + kStep[d][1] ) ) {
			turn = t;
			break;
		}
	}
	const bool stops = moves >= maxMoves || ( moves > 0 && map.at( column, row ) == MazeCell::Exit );
	if ( stops || turn == 4 ) {
		// the last cell: a cell on its own is looked all round, else the
		// camera faces the way the walk would go on, if a wall is ahead
		if ( turn == 4 ) {
			p.quarters = 4;
		} else if ( !map.isOpen( column + kStep[dir][0], row + kStep[dir][1] ) ) {
			p.quarters = turn;
		}
		heading += p.quarters * 90.0;
		ended = true;
		return true;
	}
	p.quarters = turn;
	heading += turn * 90.0;
	dir = ( dir + turn + 4 ) % 4;
	// the way out of the start is taken a second time: the round is complete
	if ( firstDir < 0 ) {
		firstDir = dir;
	} else if ( column == map.startColumn && row == map.startRow && dir == firstDir ) {
		ended = true;
		return true;
	}
	p.leaves = true;
	column += kStep[dir][0];
	row += kStep[dir][1];
	moves++;
	return true;
}

WalkPlanner::WalkPlanner( const MazeMap & m, const WalkOptions & options ) : map( m ), walker( m, std::max( options.maxMoves, 0 ) ),
																			 moveFrames( std::clamp( options.framesPerMove, 1, kMaxFramesPerMove ) ),
																			 turnFrames( std::clamp( options.framesPerTurn, 1, kMaxFramesPerTurn ) ) {
	Walker counter( m, std::max( options.maxMoves, 0 ) );
	Passage p;
	int64_t total = 0;
	while ( counter.Step( p ) ) {
		total += Length( p );
	}
	frames = 1 + total / 2 + total % 2;
	walker.Step( passage );
	passageEnd = Length( passage );
	hasUpcoming = walker.Step( upcoming );
	upcomingLength = hasUpcoming ? Length( upcoming ) : 0;
	upcomingLead = hasUpcoming && LeadsIn( upcoming ) ? std::min( passageEnd / 2, static_cast<int64_t>( moveFrames ) ) : 0;
}

void WalkPlanner::TakeUpcoming() {
	passage = upcoming;
	passageBegin = passageEnd;
	passageEnd += upcomingLength;
	lead = upcomingLead;
	hasUpcoming = walker.Step( upcoming );
	upcomingLength = hasUpcoming ? Length( upcoming ) : 0;
	upcomingLead = hasUpcoming && LeadsIn( upcoming ) ? std::min( ( passageEnd - passageBegin ) / 2, static_cast<int64_t>( moveFrames ) ) : 0;
}

/*
================
WalkPlanner::Length

How long the camera takes through a passage, in half frames (a move
half a cell long at the start and end, whole ones between, may take an
odd number of them).
================
*/
int64_t WalkPlanner::Length( const Passage & p ) const {
	const int64_t m = moveFrames;
	const int64_t t = turnFrames;
	const int64_t q = std::abs( p.quarters );
	if ( p.arrival < 0 ) {
		if ( p.leaves ) {
			return q == 0 ? m : std::max( m, 2 * t * q );
		}
		return 2 * t * q;
	}
	if ( p.leaves ) {
		return q == 0 ? 2 * m : q == 1 ? 2 * std::max( m, t )
									   : 2 * m + 4 * t;
	}
	return q == 0 ? m : q == 1 ? std::max( m, 2 * t )
							   : m + 4 * t;
}

/*
================
WalkPlanner::PoseIn

The pose at time at of a passage of the given length. Through a corner
the camera runs a quarter circle about the corner between the sides it
comes in and goes out by; in a dead end it glides in at the walk's pace,
goes round the middle at kRoundRadius looking through it while it turns
round, and glides out (or, ending there, to the middle).
================
*/
CameraPose WalkPlanner::PoseIn( const Passage & p, int64_t at, int64_t length ) const {
	const Vec centre = { GridX( p.column ) + 0.5, GridY( map, p.row ) + 0.5 };
	const double u = length > 0 ? static_cast<double>( at ) / static_cast<double>( length ) : 1.0;
	const double turned = p.heading + p.quarters * 90.0 * Ease( u );
	if ( p.arrival < 0 ) {
		if ( !p.leaves ) {
			return { centre.x, centre.y, turned };
		}
		const Vec out = Along( centre, 0.5 * u, GridStep( ( DirectionOf( p.heading ) + p.quarters + 4 ) % 4 ) );
		return { out.x, out.y, turned };
	}
	const Vec in = GridStep( p.arrival );
	const Vec edge = Along( centre, -0.5, in );
	if ( p.quarters == 0 || ( !p.leaves && p.quarters != 2 ) ) {
		const Vec pos = Along( edge, ( p.leaves ? 1.0 : 0.5 ) * u, in );
		return { pos.x, pos.y, turned };
	}
	if ( p.quarters != 2 ) {
		const Vec out = GridStep( ( p.arrival + p.quarters + 4 ) % 4 );
		const Vec corner = Along( edge, 0.5, out );
		const double angle = 0.5 * kPi * u;
		const Vec arc = Along( Along( corner, -0.5 * std::cos( angle ), out ), 0.5 * std::sin( angle ), in );
		return { arc.x, arc.y, turned };
	}
	const double pace = 2.0 * moveFrames;  // half frames per cell
	const double time = static_cast<double>( at );
	const double glideIn = moveFrames * ( 1.0 - 2.0 * kRoundRadius );
	const double round = 4.0 * turnFrames;
	if ( time <= glideIn ) {
		const Vec a = Along( edge, time / pace, in );
		return { a.x, a.y, p.heading };
	}
	if ( time <= glideIn + round ) {
		const double heading = p.heading + 180.0 * Ease( ( time - glideIn ) / round );
		const double radians = heading * kPi / 180.0;
		return { centre.x - kRoundRadius * std::sin( radians ), centre.y - kRoundRadius * std::cos( radians ), heading };
	}
	const double left = static_cast<double>( length - at ) / pace;	// cells still to go
	const Vec a = Along( p.leaves ? edge : centre, left, in );
	return { a.x, a.y, p.heading + 180.0 };
}

/*
================
WalkPlanner::PoseAt

The passage's pose, its heading turned from half way through the cell
before where it leads in, and turned towards the next passage where that
one's turn has begun.
================
*/
CameraPose WalkPlanner::PoseAt( int64_t at ) const {
	const int64_t length = passageEnd - passageBegin;
	CameraPose pose = PoseIn( passage, at, length );
	if ( LeadsIn( passage ) ) {
		pose.heading = passage.heading + passage.quarters * 90.0 * Ease( static_cast<double>( at + lead ) / static_cast<double>( length + lead ) );
	}
	if ( upcomingLead > 0 && at > length - upcomingLead ) {
		const double into = static_cast<double>( at - ( length - upcomingLead ) ) / static_cast<double>( upcomingLead + upcomingLength );
		pose.heading += upcoming.quarters * 90.0 * Ease( into );
	}
	return pose;
}

bool WalkPlanner::Next( CameraPose & pose ) {
	if ( done ) {
		return false;
	}
	const int64_t last = time;
	time += 2;
	while ( time > passageEnd ) {
		if ( !hasUpcoming ) {
			// the walk ends between two frames: its end is one more
			if ( last < passageEnd ) {
				time = passageEnd;
				break;
			}
			done = true;
			return false;
		}
		TakeUpcoming();
	}
	pose = PoseAt( time - passageBegin );
	return true;
}

}

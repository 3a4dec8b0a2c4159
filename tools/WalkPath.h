/*
===============================================================================

	A camera path through a maze: from the start, keeping the left hand on
	the wall, one cell at a time, until the walk reaches an exit cell,
	is back at the start about to leave it the way it first did, or has
	made the most moves allowed. In a maze without loops that visits every cell it
	can reach.

	The camera glides from cell to cell and turns on the way: through a
	corner it runs a quarter circle from the middle of one side to the
	middle of the other, its heading easing round from half way through
	the cell before to the end of the corner; in a dead end it goes round
	the cell's middle, looking across it while it turns round, and glides
	back out. The walk ends at the middle of its last cell; with a wall
	ahead there, it turns to face the way the walk would go on. So the
	camera never stands facing a wall half a cell away, except where the
	map's start faces one or the start is a cell on its own (which it
	looks all round, on the spot). A move takes framesPerMove frames, a
	quarter turn framesPerTurn, a corner as long as the longer of the two,
	a dead end a move and two quarter turns.

	The planner gives the poses one frame at a time, and counts them
	without making them, so that its memory does not grow with the walk.
	It keeps a reference to the map.

===============================================================================
*/
#ifndef TOOLS_WALKPATH_H
#define TOOLS_WALKPATH_H

#include "MazeMap.h"

#include <cstdint>
#include <string>

namespace tools {

struct CameraPose {
	double x, y;	 // grid cells
	double heading;	 // degrees clockwise from north, not wrapped
};

constexpr int kMaxFramesPerMove = 1000;
constexpr int kMaxFramesPerTurn = 1000;
constexpr int kMaxWalkMoves = 100000;

struct WalkOptions {
	int framesPerMove = 4;	// 1 to kMaxFramesPerMove
	int framesPerTurn = 4;	// per quarter turn, 1 to kMaxFramesPerTurn
	int maxMoves = 120;		// 0 to kMaxWalkMoves
};

// false with the reason when the options are outside their ranges
bool CheckWalkOptions( const WalkOptions & options, std::string & why );

class WalkPlanner {
public:
	// options outside their ranges are taken as the nearest in range
	WalkPlanner( const MazeMap & map, const WalkOptions & options );

	bool Next( CameraPose & pose );				   // the next frame's pose; false after the last
	int64_t frameCount() const { return frames; }  // of the whole walk, the start's included

	// one cell of the walk: how the camera comes in, turns and goes on
	struct Passage {
		int column, row;  // map cell
		int arrival;	  // direction it came in, north east south west = 0 1 2 3; -1 at the start
		int quarters;	  // turn: -1 left, 0, 1 right, 2 round (through the right), 4 all round
		bool leaves;	  // goes on to the next cell; else the walk ends here
		double heading;	  // on arrival (at the start, the start's), not wrapped
	};

private:
	// the left-hand rule, a cell at a time
	class Walker {
	public:
		Walker( const MazeMap & map, int maxMoves );
		bool Step( Passage & passage );	 // false when the walk has ended
	private:
		const MazeMap & map;
		int maxMoves;
		int column, row, dir;
		int firstDir = -1;
		int moves = 0;
		double heading;
		bool ended = false;
	};

	int64_t Length( const Passage & passage ) const;  // in half frames
	CameraPose PoseIn( const Passage & passage, int64_t at, int64_t length ) const;
	CameraPose PoseAt( int64_t at ) const;	// at half frames into the passage
	void TakeUpcoming();

	const MazeMap & map;
	Walker walker;
	int moveFrames;
	int turnFrames;
	int64_t frames = 0;
	// times in half frames; frame k is at 2k, and the end is the last frame
	int64_t time = -2;
	int64_t passageBegin = 0;
	int64_t passageEnd = 0;
	int64_t lead = 0;  // the passage's turn began this long before it
	Passage passage = {};
	// the passage after it, whose turn may begin in it
	Passage upcoming = {};
	bool hasUpcoming = false;
	int64_t upcomingLength = 0;
	int64_t upcomingLead = 0;
	bool done = false;
};

}

#endif

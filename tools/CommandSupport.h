/*
===============================================================================

	What the tool commands share: the options of the map and its
	compilation, the options of a camera, and loading the map, its model
	and the camera set-up of a command. Failures come back as an outcome,
	a code and a reason, which the program prints once.

===============================================================================
*/
#ifndef TOOLS_COMMANDSUPPORT_H
#define TOOLS_COMMANDSUPPORT_H

#include "GifWriter.h"
#include "MazeMap.h"
#include "MazeModel.h"
#include "ViewSetup.h"
#include "WalkPath.h"

#include "command/Exit.h"

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
class Validator;
}

namespace tools {

// what every tool takes: the map and how it is compiled
struct MazeArgs {
	std::string mapFile;  // "-": standard input
	MazeOptions maze;
	CLI::Option * mapOption = nullptr;	// not given: the built-in sample
	bool force = false;					// read-only outputs replaced
	bool quiet = false;					// no summary, no progress bar
};

// what the tools that set up a camera take
struct ViewArgs {
	std::string pos;  // "X,Y" in grid cells
	double heading = 0.0;
	std::string size;  // "WxH"
	ViewOptions view;
	CLI::Option * headingOption = nullptr;
	CLI::Option * eyeOption = nullptr;
	CLI::Option * sizeOption = nullptr;
};

// how the range of a numeric option reads and is checked
enum class RangeForm {
	Whole,		// whole numbers from lo to hi
	FromBelow,	// from lo to below hi
	SizeBelow,	// finite and below hi in size
	Finite,		// finite
};

// clang-format off
struct OptionRange {
	const char *	option;		// "--fov"; "-member" stands for every member option
	RangeForm		form;
	double			lo, hi;
	char			pair;		// 0: one number; else the separator of two ("WxH", "X,Y")
};

// Every numeric option of the tools and its range: the help texts, the errors and the list
// of bounds in docs/command-line.md are made from or checked against these rows, and each
// value is read by the one rule of command/OptionValue.h before it is a number.
constexpr OptionRange kOptionRanges[] = {
	{ "--scale",			RangeForm::FromBelow,	1e-38,			1e9,					0 },
	{ "--height",			RangeForm::FromBelow,	1e-38,			1e9,					0 },
	{ "-member",			RangeForm::Whole,		-2147483648.0,	2147483647.0,			0 },
	{ "--pos",				RangeForm::Finite,		0,				0,						',' },
	{ "--heading",			RangeForm::SizeBelow,	0,				kMaxHeading,			0 },
	{ "--fov",				RangeForm::FromBelow,	kMinFov,		kMaxFov,				0 },
	{ "--rays",				RangeForm::Whole,		1,				kMaxRays,				0 },
	{ "--size",				RangeForm::Whole,		kMinImageSide,	kMaxImageSide,			'x' },
	{ "--eye",				RangeForm::SizeBelow,	0,				1e9,					0 },
	{ "--frames-per-move",	RangeForm::Whole,		1,				kMaxFramesPerMove,		0 },
	{ "--frames-per-turn",	RangeForm::Whole,		1,				kMaxFramesPerTurn,		0 },
	{ "--max-moves",		RangeForm::Whole,		0,				kMaxWalkMoves,			0 },
	{ "--delay",			RangeForm::Whole,		0,				GifWriter::kMaxDelay,	0 },
};
// clang-format on

// the row of an option ("--floor-member" finds "-member"), or null
const OptionRange * FindRange( const std::string & option );
// the same for an option that has one: an option with no row stops the program
const OptionRange & RangeOf( const std::string & option );
// "from 0.001 to below 180", "whole numbers from 2x2 to 8192x8192", "a finite number below 1e9 in size"
std::string RangePhrase( const OptionRange & range );
// one number, or one side of a pair, in its range
bool InRange( const OptionRange & range, double value );
// "--fov must be from 0.001 to below 180"
std::string RangeError( const OptionRange & range );
// a numeric option of its row: its help followed by the range, its value read by the one rule
CLI::Option * AddNumberOption( CLI::App * cmd, const std::string & option, double & value, const std::string & help );
CLI::Option * AddNumberOption( CLI::App * cmd, const std::string & option, int & value, const std::string & help );
CLI::Option * AddNumberOption( CLI::App * cmd, const std::string & option, std::string & value, const std::string & help );

void AddMazeOptions( CLI::App * cmd, MazeArgs & args );
// -o, --force and --quiet of a command that writes output, the default name given
CLI::Option * AddOutputOptions( CLI::App * cmd, MazeArgs & args, std::string & output, const std::string & help );
// placed: the command takes a camera position and heading (the walk makes its own)
void AddViewOptions( CLI::App * cmd, ViewArgs & args, const char * defaultSize, bool placed );

// a map file ("-": standard input), refused unread past the largest a map can be
bool ReadMapFile( const std::string & path, std::string & text, std::string & why );
// the inputs of a command (the map, unless it is the sample), for its outputs to keep clear of
std::vector<std::string> InputsOf( const MazeArgs & args );

// the map, its model and the camera set-up of a command; before anything is read, every option
// of the map and the camera is checked in its range and the outputs clear of the inputs and of
// each other, and writable
command::Outcome LoadView( const char * command, const MazeArgs & mazeArgs, ViewArgs & viewArgs, const std::vector<std::string> & outputs,
	MazeMap & map, MazeModel & model, std::string & name, ViewSetup & setup );
// refuses an empty value: "WHAT is empty"
CLI::Validator NonEmpty( const std::string & what );
// an output's name in messages: "standard output" for "-"
std::string StreamName( const std::string & output );
// a summary line on standard error, unless --quiet
void Summary( const MazeArgs & args, const std::string & text );
// "1 frame", "2 frames"; plural: where it is not the noun and an s
std::string Counted( long long n, const char * noun, const char * plural = nullptr );

}

#endif

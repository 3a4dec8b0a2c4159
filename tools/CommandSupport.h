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

#include "MazeMap.h"
#include "MazeModel.h"
#include "ViewSetup.h"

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
};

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

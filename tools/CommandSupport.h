/*
===============================================================================

	What the tool commands share: the options of the map and its
	compilation, the options of a camera, and loading the map, its model
	and the camera set-up of a command. Failures go to standard error as
	"tarnwick CMD: why" and come back as the exit code.

===============================================================================
*/
#ifndef TOOLS_COMMANDSUPPORT_H
#define TOOLS_COMMANDSUPPORT_H

#include "MazeMap.h"
#include "MazeModel.h"
#include "ViewSetup.h"

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}

namespace tools {

constexpr int kExitFailed = 1;	  // the job failed at run time
constexpr int kExitBadInput = 2;  // bad input or usage

// what every tool takes: the map and how it is compiled
struct MazeArgs {
	std::string mapFile;  // "-": standard input
	MazeOptions maze;
	CLI::Option * mapOption = nullptr;	// not given: the built-in sample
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
// placed: the command takes a camera position and heading (the walk makes its own)
void AddViewOptions( CLI::App * cmd, ViewArgs & args, const char * defaultSize, bool placed );

// a map file ("-": standard input), refused unread past the largest a map can be
bool ReadMapFile( const std::string & path, std::string & text, std::string & why );
// the inputs of a command (the map, unless it is the sample), for its outputs to keep clear of
std::vector<std::string> InputsOf( const MazeArgs & args );

// the map, its model and the camera set-up of a command; the exit code on failure
int LoadView( const char * command, const MazeArgs & mazeArgs, ViewArgs & viewArgs, MazeMap & map, MazeModel & model,
	std::string & name, ViewSetup & setup );

}

#endif

/*
===============================================================================

	`tarnwick run FILE`: reads and checks the whole script, loads the plug-in
	module with the stand-in host, runs the script and prints the transcript.

	Exit codes (command/Exit.h): 0 the script ran without an error line; 1 at least one error
	line, the module could not be loaded, or the transcript could not be
	written; 2 the script could not be read or has a syntax error (nothing
	ran); 3 --check-leaks found something alive (wins over 1).

	FILE "-" is standard input. The whole script is read and checked, then
	run one line at a time, so that only one line's statement is held.
	Every error line is also written to err as "FILE:LINE: error: what".

===============================================================================
*/
#ifndef RUNNER_RUNCOMMAND_H
#define RUNNER_RUNCOMMAND_H

#include "command/Exit.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace runner {

struct RunOptions {
	std::string file;
	bool exact = false;
	int32_t stageWidth = 640;
	int32_t stageHeight = 480;
	std::string module;	 // empty: the module beside the program
	bool checkLeaks = false;
	uint64_t failAlloc = 0;			// the N-th allocation of the session is refused; 0 off
	uint64_t failValue = 0;			// the N-th value-creating operation of the session fails; 0 off
	uint64_t hollowConversion = 0;	// the N-th conversion of the session succeeds without writing; 0 off
	bool noPlayer = false;			// the host offers no player: a view object has no stage to read
	std::string fpEnv = "default";	// floating-point environment held around every call into the module
	std::string door = "host";		// host: the module's scripting interface; c: its C interface
};

// runs one session; the transcript goes to out, the session's own diagnostics (error lines,
// leaks) to err; the command's reason comes back, not yet printed
command::Outcome RunSessionOutcome( const RunOptions & options, std::ostream & out, std::ostream & err );
// the same, with the reason printed to err as "tarnwick run: reason"; returns the exit code
int RunSession( const RunOptions & options, std::ostream & out, std::ostream & err );

// "WxH" to two 32-bit integers, neither 0; false if malformed
bool ParseStageSize( const std::string & text, int32_t & width, int32_t & height );

// adds the `run` subcommand; its callback stores how it ended in outcome
void RegisterRunCommand( CLI::App & app, command::Outcome & outcome );

}

#endif

/*
===============================================================================

	The exit codes of every tarnwick command, and what a command gives
	back: a code and, when it failed, the reason, which the program
	prints once as "tarnwick CMD: reason" (main, in app/). Header only:
	the runner and the tools both include it, and neither includes the
	other.

		0	done
		1	the job failed at run time (a file could not be written, the
			module failed, an error line in a session)
		2	bad input or usage (a bad option, map or script, an input
			that cannot be read)
		3	run --check-leaks found something alive

===============================================================================
*/
#ifndef COMMAND_EXIT_H
#define COMMAND_EXIT_H

#include <string>
#include <utility>

namespace command {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;	  // the job failed at run time
constexpr int kExitBadInput = 2;  // bad input or usage
constexpr int kExitLeaks = 3;	  // run --check-leaks found something alive

// the rule as every --help ends with it
constexpr const char * kExitRule =
	"Exit status: 0 done; 1 the job failed at run time; 2 bad input or usage; 3 run --check-leaks found something alive.";

// what a command ends with; why is empty when it succeeded or has already said why
struct Outcome {
	int code = kExitDone;
	std::string why;
};

inline Outcome Done() {
	return Outcome();
}
inline Outcome Failed( std::string why ) {
	return Outcome{ kExitFailed, std::move( why ) };
}
inline Outcome BadInput( std::string why ) {
	return Outcome{ kExitBadInput, std::move( why ) };
}

}

#endif

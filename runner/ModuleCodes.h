/*
===============================================================================

	What each code a call of the module can return means, for error lines
	and for the movie authors' guide (docs/movie-authors.md holds the same
	table; a test keeps the two alike).

	The module makes the 0x8004000N codes itself; a failed conversion of an
	argument returns the host's own code unchanged, which under the stand-in
	host of `tarnwick run` is one of its 0x8004100N codes.

===============================================================================
*/
#ifndef RUNNER_MODULECODES_H
#define RUNNER_MODULECODES_H

#include "host/MoaTypes.h"

#include <cstddef>

namespace runner {

struct ModuleCode {
	MoaError code;
	const char * source;   // who makes it: "module" or "stand-in host"
	const char * meaning;  // lower case, no full stop
};

extern const ModuleCode kModuleCodes[];
extern const size_t kModuleCodeCount;

// the meaning of code, or null for a code of no row
const char * ModuleCodeMeaning( MoaError code );

}

#endif

/*
===============================================================================

	A session run the way `tarnwick run --check-leaks` runs one, through the
	runner's own steps (runner/SessionRun.h), with every step observed: the
	host's faults armed (counted from the start, as the runner counts
	--fail-alloc and --fail-value), the module loaded into a fresh stand-in
	host, the script run one statement at a time, every view object and
	variable dropped, the module unloaded and the host asked what is still
	alive.

	For each statement the probe keeps its part of the transcript and the
	host's allocation and value counters before and after it; for each
	allocation of the session, whether it was made while loading the module,
	while a view object was being made, or inside a method call.

===============================================================================
*/
#ifndef TESTS_RELIABILITY_SESSIONPROBE_H
#define TESTS_RELIABILITY_SESSIONPROBE_H

#include "runner/Script.h"
#include "runner/SessionRun.h"
#include "standin/Host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

// what a run is given: the module, the print form, the stage and the faults, as the runner takes them
using ProbeOptions = runner::SessionConfig;

struct StatementTrace {
	int line = 0;				// of the script
	std::string output;			// its transcript lines
	uint64_t allocsBefore = 0;	// host counters, counted from the start
	uint64_t allocsAfter = 0;
	uint64_t valuesBefore = 0;
	uint64_t valuesAfter = 0;
};

enum class AllocSite {
	Load,
	Creation,
	Call
};

struct ProbeResult {
	bool loaded = false;
	std::string why;		   // why loading failed
	uint64_t loadAllocs = 0;   // allocations made by loading
	uint64_t loadValues = 0;   // value creations made by loading
	uint64_t allocs = 0;	   // allocations of the whole session
	uint64_t values = 0;	   // value creations of the whole session
	uint64_t conversions = 0;  // valueToInteger and valueToFloat calls of the whole session
	std::string transcript;
	size_t errors = 0;	// error lines
	std::vector<StatementTrace> statements;
	std::vector<AllocSite> allocSites;	// [k]: site of allocation k + 1
	MoaError canUnload = 0;				// DllCanUnloadNow once every object is dropped
	bool unloaded = false;
	standin::Alive alive;  // after unloading
	int exitCode = 0;	   // what `tarnwick run --check-leaks` exits with
};

// runs script one statement at a time
ProbeResult RunProbe( const runner::Script & script, const ProbeOptions & options );

// the options a conformance script names on its "-- args:" lines; false if it names one the probe does not know
bool ScriptArgs( const std::string & text, ProbeOptions & options, std::string & why );

}

#endif

/*
===============================================================================

	fault_sweep: every allocation and every value-creating operation of a
	session script refused in turn, and every conversion made hollow.

	  fault_sweep --module PATH [--cross-check] SCRIPT...

	Each script is run once without faults to count the host allocations
	and value creations of the session, loading the module included. Then,
	for every N from 1 to each count, once more with the N-th one failing,
	as `tarnwick run --fail-alloc N` and `--fail-value N` make it fail.
	Every run must:
	- end with the module unloadable and nothing alive in the host (what
	  --check-leaks checks: exit 0 or 1, never 3);
	- print, up to the statement in which the fault happened, exactly what
	  the run without faults printed;
	- give the outcome of that fault:
	  an allocation while loading (the class-info array, the registration
	    interface): the module is not loaded, 0x80040002;
	  an allocation while a view object is made (its interface object):
	    the statement prints "-- error: new: 0x80040002" and nothing else;
	  an allocation inside a method call: the handler still succeeds, so
	    the statement prints what it printed without the fault (the object
	    is left empty, which later statements may show);
	  a value creation: the module ignores the host's code, so the
	    statement prints as many lines, with the same error lines, though
	    values in them may read VOID.
	Then, for every conversion N, once with the N-th answering success and
	writing nothing (`--hollow-conversion N`): each such run must end clean.
	With --cross-check every run is repeated through the runner's own
	RunSession, whose transcript and exit code must be the same.

	Prints one line per script and the totals; exits 1 on any failure. A
	crash is reported by the sanitizer, with the run that caused it.

===============================================================================
*/
#include "SessionProbe.h"

#include "runner/RunCommand.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined( __has_feature )
#if __has_feature( address_sanitizer )
#define SWEEP_HAS_SANITIZER_HOOKS 1
#endif
#elif defined( __SANITIZE_ADDRESS__ )
#define SWEEP_HAS_SANITIZER_HOOKS 1
#endif
#if defined( SWEEP_HAS_SANITIZER_HOOKS )
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using reliability::AllocSite;
using reliability::ProbeOptions;
using reliability::ProbeResult;
using reliability::StatementTrace;

char gCurrentRun[512] = "";

void SayCurrentRun() {
	if ( gCurrentRun[0] != '\0' ) {
		std::fprintf( stderr, "fault_sweep: the run that failed: %s\n", gCurrentRun );
	}
}

void OnSignal( int sig ) {
	SayCurrentRun();
	std::signal( sig, SIG_DFL );
	std::raise( sig );
}

struct Totals {
	int scripts = 0;
	uint64_t loadPoints = 0;
	uint64_t allocPoints = 0;
	uint64_t valuePoints = 0;
	uint64_t hollowPoints = 0;
	uint64_t failures = 0;
};

std::vector<std::string> Lines( const std::string & text ) {
	std::vector<std::string> lines;
	std::istringstream in( text );
	std::string line;
	while ( std::getline( in, line ) ) {
		lines.push_back( line );
	}
	return lines;
}

bool IsErrorLine( const std::string & line ) {
	return line.rfind( "-- error: ", 0 ) == 0;
}

// index of the statement during which fault n (1-based, counted from the start) happened
size_t StatementOf( const std::vector<StatementTrace> & statements, uint64_t n, bool values ) {
	for ( size_t i = 0; i < statements.size(); i++ ) {
		const uint64_t before = values ? statements[i].valuesBefore : statements[i].allocsBefore;
		const uint64_t after = values ? statements[i].valuesAfter : statements[i].allocsAfter;
		if ( n > before && n <= after ) {
			return i;
		}
	}
	return statements.size();
}

class Sweep {
public:
	Sweep( const std::string & module, bool crossCheck ) : module( module ), crossCheck( crossCheck ) {}
	void Script( const std::string & path );
	Totals totals;

private:
	void Fail( const std::string & what );
	void CheckClean( const ProbeResult & r );
	void CheckPrefix( const ProbeResult & base, const ProbeResult & r, size_t upTo );
	void SweepAllocs( const ProbeOptions & options, const ProbeResult & base );
	void SweepValues( const ProbeOptions & options, const ProbeResult & base );
	void SweepHollowConversions( const ProbeOptions & options, const ProbeResult & base );
	void CrossCheck( const ProbeOptions & options, const ProbeResult & r );
	ProbeResult Run( const ProbeOptions & options, const char * mode, uint64_t n );

	std::string module;
	bool crossCheck;
	std::string path;
	std::string name;
	runner::Script script;
	std::string run;   // the run being checked
	int reported = 0;  // failure lines printed for this script
};

void Sweep::Fail( const std::string & what ) {
	totals.failures++;
	if ( reported++ < 20 ) {
		std::printf( "FAIL %s, %s: %s\n", name.c_str(), run.c_str(), what.c_str() );
	}
}

ProbeResult Sweep::Run( const ProbeOptions & options, const char * mode, uint64_t n ) {
	run = std::string( mode ) + " " + std::to_string( n );
	std::snprintf( gCurrentRun, sizeof( gCurrentRun ), "%s with %s", path.c_str(), run.c_str() );
	return reliability::RunProbe( script, options );
}

void Sweep::CheckClean( const ProbeResult & r ) {
	if ( r.canUnload != 0 ) {
		char buf[64];
		std::snprintf( buf, sizeof( buf ), "DllCanUnloadNow answered 0x%08X with every object gone", static_cast<unsigned>( r.canUnload ) );
		Fail( buf );
	}
	if ( !r.alive.clean() ) {
		std::string items;
		for ( size_t i = 0; i < r.alive.items.size() && i < 5; i++ ) {
			items += "\n    " + r.alive.items[i];
		}
		Fail( "left alive: " + std::to_string( r.alive.values ) + " values, " + std::to_string( r.alive.blocks ) + " blocks, " +
			std::to_string( r.alive.interfaces ) + " interface references, " + std::to_string( r.alive.instances ) + " objects, " +
			std::to_string( r.alive.misuses ) + " misuses" + items );
	}
}

// the statements before upTo print what they printed without a fault
void Sweep::CheckPrefix( const ProbeResult & base, const ProbeResult & r, size_t upTo ) {
	for ( size_t i = 0; i < upTo && i < base.statements.size(); i++ ) {
		if ( r.statements[i].output != base.statements[i].output ) {
			Fail( "line " + std::to_string( base.statements[i].line ) + ", before the fault, printed\n" + r.statements[i].output +
				"instead of\n" + base.statements[i].output );
			return;
		}
	}
}

void Sweep::CrossCheck( const ProbeOptions & options, const ProbeResult & r ) {
	runner::RunOptions ro;
	ro.file = path;
	ro.exact = options.exact;
	ro.stageWidth = options.stageWidth;
	ro.stageHeight = options.stageHeight;
	ro.module = module;
	ro.checkLeaks = true;
	ro.failAlloc = options.failAlloc;
	ro.failValue = options.failValue;
	std::ostringstream out;
	std::ostringstream err;
	const int code = runner::RunSession( ro, out, err );
	if ( code != r.exitCode || out.str() != r.transcript ) {
		Fail( "the runner exits " + std::to_string( code ) + " (the probe " + std::to_string( r.exitCode ) + ")" +
			( out.str() != r.transcript ? ", with another transcript" : "" ) + "\n" + err.str() );
	}
}

void Sweep::SweepAllocs( const ProbeOptions & options, const ProbeResult & base ) {
	for ( uint64_t n = 1; n <= base.allocs; n++ ) {
		ProbeOptions o = options;
		o.failAlloc = n;
		const ProbeResult r = Run( o, "--fail-alloc", n );
		CheckClean( r );
		if ( crossCheck ) {
			CrossCheck( o, r );
		}
		const AllocSite site = base.allocSites[n - 1];
		if ( site == AllocSite::Load ) {
			totals.loadPoints++;
			if ( r.loaded ) {
				Fail( "the module loaded without its allocation" );
			} else if ( r.why.find( "0x80040002" ) == std::string::npos ) {
				Fail( "the load failed otherwise: " + r.why );
			}
			continue;
		}
		totals.allocPoints++;
		const size_t s = StatementOf( base.statements, n, false );
		if ( s >= base.statements.size() ) {
			continue;  // made while the objects were dropped
		}
		CheckPrefix( base, r, s );
		const std::string & got = r.statements[s].output;
		const StatementTrace & want = base.statements[s];
		const bool creation = site == AllocSite::Creation;
		const std::string expected = creation ? "-- error: new: 0x80040002\n" : want.output;
		if ( got != expected ) {
			Fail( std::string( creation ? "a refused interface object" : "a refused block" ) + " at line " +
				std::to_string( want.line ) + " printed\n" + got + "instead of\n" + expected );
		}
	}
}

void Sweep::SweepValues( const ProbeOptions & options, const ProbeResult & base ) {
	for ( uint64_t n = 1; n <= base.values; n++ ) {
		ProbeOptions o = options;
		o.failValue = n;
		const ProbeResult r = Run( o, "--fail-value", n );
		totals.valuePoints++;
		CheckClean( r );
		if ( crossCheck ) {
			CrossCheck( o, r );
		}
		const size_t s = StatementOf( base.statements, n, true );
		if ( n <= base.loadValues || s >= base.statements.size() ) {
			continue;  // made while loading, or while the objects were dropped
		}
		CheckPrefix( base, r, s );
		const std::vector<std::string> got = Lines( r.statements[s].output );
		const std::vector<std::string> want = Lines( base.statements[s].output );
		bool same = got.size() == want.size();
		for ( size_t i = 0; same && i < got.size(); i++ ) {
			same = IsErrorLine( got[i] ) == IsErrorLine( want[i] ) && ( !IsErrorLine( got[i] ) || got[i] == want[i] );
		}
		if ( !same ) {
			Fail( "a failed value at line " + std::to_string( base.statements[s].line ) + " printed\n" + r.statements[s].output +
				"where the run without faults printed\n" + base.statements[s].output );
		}
	}
}

// a conversion that answers success and writes nothing: whatever the
// module then stores, the run ends clean and reads nothing outside a block
void Sweep::SweepHollowConversions( const ProbeOptions & options, const ProbeResult & base ) {
	for ( uint64_t n = 1; n <= base.conversions; n++ ) {
		ProbeOptions o = options;
		o.hollowConversion = n;
		const ProbeResult r = Run( o, "--hollow-conversion", n );
		totals.hollowPoints++;
		CheckClean( r );
	}
}

void Sweep::Script( const std::string & scriptPath ) {
	path = scriptPath;
	name = path.substr( path.find_last_of( '/' ) + 1 );
	reported = 0;
	const uint64_t failuresBefore = totals.failures;
	run = "reading";

	std::ifstream file( path, std::ios::binary );
	std::stringstream text;
	text << file.rdbuf();
	if ( !file ) {
		Fail( "cannot read the script" );
		return;
	}
	ProbeOptions options;
	options.module = module;
	// readLists reads beside the script, as tarnwick run reads it
	options.readsLists = true;
	options.listsFolder = std::filesystem::path( path ).parent_path().string();
	std::string why;
	if ( !reliability::ScriptArgs( text.str(), options, why ) ) {
		Fail( why );
		return;
	}
	script = runner::Script();
	runner::SyntaxError syntax;
	if ( !runner::ReadScript( text.str(), script, syntax ) ) {
		std::printf( "%s: not a runnable script (syntax error at %d:%d), nothing to sweep\n", name.c_str(), syntax.line, syntax.column );
		return;
	}
	totals.scripts++;

	const ProbeResult base = Run( options, "no fault", 0 );
	if ( !base.loaded ) {
		Fail( "the module did not load: " + base.why );
		return;
	}
	CheckClean( base );
	const uint64_t loadBefore = totals.loadPoints;
	const uint64_t allocBefore = totals.allocPoints;
	const uint64_t valueBefore = totals.valuePoints;
	const uint64_t hollowBefore = totals.hollowPoints;
	SweepAllocs( options, base );
	SweepValues( options, base );
	SweepHollowConversions( options, base );
	gCurrentRun[0] = '\0';
	std::printf( "%s: %llu load allocations, %llu allocations, %llu value creations, %llu hollow conversions tried, %llu failures\n", name.c_str(),
		static_cast<unsigned long long>( totals.loadPoints - loadBefore ),
		static_cast<unsigned long long>( totals.allocPoints - allocBefore ),
		static_cast<unsigned long long>( totals.valuePoints - valueBefore ),
		static_cast<unsigned long long>( totals.hollowPoints - hollowBefore ),
		static_cast<unsigned long long>( totals.failures - failuresBefore ) );
}

}

int main( int argc, char ** argv ) {
	std::string module;
	bool crossCheck = false;
	std::vector<std::string> scripts;
	for ( int i = 1; i < argc; i++ ) {
		const std::string arg = argv[i];
		if ( arg == "--module" && i + 1 < argc ) {
			module = argv[++i];
		} else if ( arg == "--cross-check" ) {
			crossCheck = true;
		} else if ( arg.rfind( "--", 0 ) == 0 ) {
			std::fprintf( stderr, "fault_sweep: unknown option %s\n", arg.c_str() );
			return 2;
		} else {
			scripts.push_back( arg );
		}
	}
	if ( module.empty() || scripts.empty() ) {
		std::fprintf( stderr, "usage: fault_sweep --module PATH [--cross-check] SCRIPT...\n" );
		return 2;
	}
#if defined( SWEEP_HAS_SANITIZER_HOOKS )
	__sanitizer_set_death_callback( SayCurrentRun );
#endif
	std::signal( SIGSEGV, OnSignal );
	std::signal( SIGABRT, OnSignal );

	Sweep sweep( module, crossCheck );
	for ( const std::string & s : scripts ) {
		sweep.Script( s );
	}
	const Totals & t = sweep.totals;
	std::printf( "fault_sweep: %d scripts, %llu load allocations, %llu allocations, %llu value creations, %llu hollow conversions tried, %llu failures\n",
		t.scripts, static_cast<unsigned long long>( t.loadPoints ), static_cast<unsigned long long>( t.allocPoints ),
		static_cast<unsigned long long>( t.valuePoints ), static_cast<unsigned long long>( t.hollowPoints ), static_cast<unsigned long long>( t.failures ) );
	return t.failures == 0 ? 0 : 1;
}

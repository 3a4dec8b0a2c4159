/*
===============================================================================

	Fuzzing of the session reader and runner with the module loaded: the
	input is four header bytes and a session script.

	  byte 0		allocation to refuse, 1 to 255 (0: none), counted from the
				start of loading as `tarnwick run --fail-alloc` counts
	  bytes 1, 2	value creation to fail, little-endian (0: none), counted
				the same way
	  byte 3		bit 0: floats printed exact; bits 1-2: the stage size
	  the rest		the script, as `tarnwick run` reads it

	The script is read; a script that reads is run with --check-leaks
	semantics: every object and variable dropped, the module unloaded, and
	nothing left alive in the host. The module must load unless one of the
	allocations of loading was the one refused. Anything alive aborts, so that the fuzzer
	keeps the input. The run is the runner's own (runner/SessionRun.h),
	guarded so that the work a script asks for stays bounded: requests to
	the host allocator above a cap are refused, and a getQuadList over a
	grid table with more rays, or rays times walking steps, than a budget
	is not delivered (its statement sees VOID). Guards change no outcome
	the module is tested for.

	An input that injects no fault is run a second time through the view
	object's C interface (`run --door c`): its transcript must be the first
	one byte for byte, and it too must leave nothing alive. The second run
	withholds exactly the queries the first one withheld.

	The module is kept mapped for the whole process, so that each input's
	load and unload are only those of the runner, not of the dynamic loader.

===============================================================================
*/
#include "runner/CDoor.h"
#include "runner/SessionRun.h"
#include "xtra/QuilSc.h"
#include "xtra/QulXTR.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#ifndef TARNWICK_FUZZ_MODULE
#error "TARNWICK_FUZZ_MODULE names the plug-in module to load"
#endif

namespace {

constexpr MoaUlong kGuardAllocCap = 16u * 1024u * 1024u;
constexpr int64_t kGuardWalkBudget = 200000;
constexpr MoaLong kGuardMaxRays = 2000;

struct Stage {
	int32_t width;
	int32_t height;
};

const Stage kStages[4] = { { 640, 480 }, { 1, 1 }, { 0, 0 }, { -641, -481 } };

// the view object behind a scripting interface of this module
ClQuilSc * RecordOf( IMoaMmXScript * iface ) {
	return reinterpret_cast<ClQuilSc *>( reinterpret_cast<XtraInterfaceObject *>( iface )->owner );
}

// the module, with getQuadList withheld when its walk would exceed the budget
class GuardTarget : public runner::ModuleTarget {
public:
	explicit GuardTarget( standin::Module & module ) : runner::ModuleTarget( module ) {
		const standin::Method * m = module.findMethod( "getQuadList" );
		querySelector = m != nullptr ? m->selector : -1;
	}

	MoaError call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) override {
		if ( selector == querySelector ) {
			delivered.push_back( Affordable( RecordOf( object ) ) );
			if ( !delivered.back() ) {
				*result = MoaMmValue{ 0, 0 };
				return kMoaErr_NoErr;
			}
		}
		return runner::ModuleTarget::call( object, selector, args, nargs, result );
	}

	std::vector<bool> delivered;  // for each getQuadList in turn

private:
	// rays times the longest walk of a ray, over a grid that has a table
	static bool Affordable( const ClQuilSc * record ) {
		if ( record->gridTable == nullptr || record->numRaysPerView <= 0 ) {
			return true;
		}
		const int64_t walk = static_cast<int64_t>( record->dimx ) + record->dimy + 2;
		return record->numRaysPerView <= kGuardMaxRays && ( walk <= 0 || record->numRaysPerView <= kGuardWalkBudget / walk );
	}

	MoaLong querySelector;
};

// the C door, withholding the queries the module's run withheld
class CDoorGuard : public runner::CDoorTarget {
public:
	CDoorGuard( standin::Host & host, runner::ScriptTarget & module, int32_t w, int32_t h, const std::vector<bool> & delivered )
		: runner::CDoorTarget( host, module, w, h ), module( module ), delivered( delivered ) {}

	MoaError call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) override {
		const standin::Method * m = module.findMethod( "getQuadList" );
		if ( m != nullptr && selector == m->selector ) {
			if ( next >= delivered.size() ) {
				std::fprintf( stderr, "fuzz_session: the C door made more queries than the module\n" );
				std::abort();
			}
			if ( !delivered[next++] ) {
				*result = MoaMmValue{ 0, 0 };
				return kMoaErr_NoErr;
			}
		}
		return runner::CDoorTarget::call( object, selector, args, nargs, result );
	}

private:
	runner::ScriptTarget & module;
	const std::vector<bool> & delivered;
	size_t next = 0;
};

// the end of a run: everything dropped, the module unloaded, nothing alive
void CheckNothingAlive( runner::SessionRun & run, const char * door ) {
	std::string why;
	const MoaError canUnload = run.module() != nullptr ? run.module()->canUnloadNow() : 0;
	const bool unloaded = run.Unload( why );
	if ( run.ExitCode( true ) == 3 || canUnload != 0 ) {
		const standin::Alive alive = run.host().alive();
		std::fprintf( stderr, "fuzz_session (%s door): left alive: %zu values, %zu blocks, %zu interfaces, %zu objects, %zu misuses%s\n", door,
			alive.values, alive.blocks, alive.interfaces, alive.instances, alive.misuses,
			unloaded ? "" : " (module not unloadable)" );
		for ( const std::string & item : alive.items ) {
			std::fprintf( stderr, "  %s\n", item.c_str() );
		}
		std::abort();
	}
}

}

extern "C" int LLVMFuzzerInitialize( int *, char *** ) {
	if ( dlopen( TARNWICK_FUZZ_MODULE, RTLD_NOW | RTLD_LOCAL ) == nullptr ) {
		std::fprintf( stderr, "fuzz_session: cannot load %s: %s\n", TARNWICK_FUZZ_MODULE, dlerror() );
		std::abort();
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t * data, size_t size ) {
	uint8_t header[4] = { 0, 0, 0, 0 };
	const size_t headerBytes = size < 4 ? size : 4;
	for ( size_t i = 0; i < headerBytes; i++ ) {
		header[i] = data[i];
	}
	const std::string_view text( reinterpret_cast<const char *>( data ) + headerBytes, size - headerBytes );

	runner::Script script;
	runner::SyntaxError syntax;
	if ( !runner::ReadScript( text, script, syntax ) ) {
		return 0;
	}
	runner::SessionConfig config;
	config.module = TARNWICK_FUZZ_MODULE;
	config.failAlloc = header[0];
	config.failValue = static_cast<uint64_t>( header[1] ) | ( static_cast<uint64_t>( header[2] ) << 8 );
	config.exact = ( header[3] & 1 ) != 0;
	config.stageWidth = kStages[( header[3] >> 1 ) & 3].width;
	config.stageHeight = kStages[( header[3] >> 1 ) & 3].height;

	std::string transcript;
	std::vector<bool> delivered;
	bool ran = false;
	{
		runner::SessionRun run( config );
		std::string why;
		if ( !run.Load( why ) ) {
			if ( config.failAlloc == 0 || config.failAlloc > run.loadAllocs() || why.find( "0x80040002" ) == std::string::npos ) {
				// only a refused allocation of loading itself may keep the module out
				std::fprintf( stderr, "fuzz_session: the module did not load: %s\n", why.c_str() );
				std::abort();
			}
		} else {
			run.host().setAllocLimit( kGuardAllocCap );	 // larger blocks are refused
			GuardTarget target( *run.module() );
			std::ostringstream out;
			run.Begin( out, &target );
			run.Run( script );
			run.End();
			transcript = out.str();
			delivered = target.delivered;
			ran = true;
		}
		CheckNothingAlive( run, "host" );
	}

	if ( ran && config.failAlloc == 0 && config.failValue == 0 ) {
		runner::SessionRun run( config );
		std::string why;
		if ( !run.Load( why ) ) {
			std::fprintf( stderr, "fuzz_session: the module did not load a second time: %s\n", why.c_str() );
			std::abort();
		}
		run.host().setAllocLimit( kGuardAllocCap );
		runner::ModuleTarget module( *run.module() );
		CDoorGuard target( run.host(), module, config.stageWidth, config.stageHeight, delivered );
		std::ostringstream out;
		run.Begin( out, &target );
		run.Run( script );
		run.End();
		if ( out.str() != transcript ) {
			std::fprintf( stderr, "fuzz_session: the C door's transcript differs from the module's\n--- module\n%s--- C door\n%s",
				transcript.c_str(), out.str().c_str() );
			std::abort();
		}
		CheckNothingAlive( run, "C" );
	}
	return 0;
}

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
	keeps the input. The probe is guarded (see SessionProbe.h): requests
	above its allocation cap are refused and an unaffordable getQuadList is
	not delivered.

	The module is kept mapped for the whole process, so that each input's
	load and unload are only those of the runner, not of the dynamic loader.

===============================================================================
*/
#include "tests/reliability/SessionProbe.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef TARNWICK_FUZZ_MODULE
#error "TARNWICK_FUZZ_MODULE names the plug-in module to load"
#endif

namespace {

struct Stage {
	int32_t		width;
	int32_t		height;
};

const Stage kStages[4] = { { 640, 480 }, { 1, 1 }, { 0, 0 }, { -641, -481 } };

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
	reliability::ProbeOptions options;
	options.module = TARNWICK_FUZZ_MODULE;
	options.guarded = true;
	options.failAlloc = header[0];
	options.failValue = static_cast<uint64_t>( header[1] ) | ( static_cast<uint64_t>( header[2] ) << 8 );
	options.exact = ( header[3] & 1 ) != 0;
	options.stageWidth = kStages[( header[3] >> 1 ) & 3].width;
	options.stageHeight = kStages[( header[3] >> 1 ) & 3].height;

	const reliability::ProbeResult r = reliability::RunProbe( script, options );
	if ( !r.loaded && ( options.failAlloc == 0 || options.failAlloc > r.loadAllocs || r.why.find( "0x80040002" ) == std::string::npos ) ) {
		// only a refused allocation of loading itself may keep the module out
		std::fprintf( stderr, "fuzz_session: the module did not load: %s\n", r.why.c_str() );
		std::abort();
	}
	if ( r.exitCode == 3 || r.canUnload != 0 ) {
		std::fprintf( stderr, "fuzz_session: left alive: %zu values, %zu blocks, %zu interfaces, %zu objects, %zu misuses%s\n",
			r.alive.values, r.alive.blocks, r.alive.interfaces, r.alive.instances, r.alive.misuses,
			r.unloaded ? "" : " (module not unloadable)" );
		for ( const std::string & item : r.alive.items ) {
			std::fprintf( stderr, "  %s\n", item.c_str() );
		}
		std::abort();
	}
	return 0;
}

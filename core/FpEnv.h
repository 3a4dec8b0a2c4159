/*
===============================================================================

	The module's own floating-point environment.

	A host may call the module with any floating-point settings: exceptions
	unmasked, another rounding mode, denormals flushed. Every entry through
	which a host reaches floating-point code of the module runs that code
	under the module's environment: round to nearest, every exception
	masked, denormals kept (on x86 the SSE control word 0x1F80). The
	caller's environment is saved on the way in and put back exactly, flags
	included, on the way out, so the host sees its own settings again and no
	flag the module raised. Calls the module makes into the host in between
	run under the module's environment.

	FpGuarded( fn, args... ) is the guard: fn runs through a pointer the
	compiler cannot see through, so it is never inlined into the guard and no
	floating-point operation of it moves across the switch of environment.

	Where there is no SSE control word, the standard <cfenv> environment is
	saved and set instead; where there is no environment to change (a
	WebAssembly build), the guard only calls fn.

	The module's code itself does no x87 arithmetic (the 32-bit build works
	in SSE2), so the x87 control word is neither read nor set.

===============================================================================
*/
#ifndef CORE_FPENV_H
#define CORE_FPENV_H

#include <cstdint>
#include <type_traits>

#if ( defined( __x86_64__ ) || defined( __i386__ ) ) && defined( __SSE2__ )
#define FPENV_MXCSR 1
#elif !defined( __wasm__ ) && !defined( __EMSCRIPTEN__ )
#define FPENV_CFENV 1
#include <cfenv>
#endif

#if defined( FPENV_MXCSR )
constexpr uint32_t kModuleMxcsr = 0x1F80u;	// round to nearest, all six exceptions masked, no FTZ, no DAZ
#endif

// the caller's environment, as saved on entry
struct FpSaved {
#if defined( FPENV_MXCSR )
	uint32_t mxcsr;
#elif defined( FPENV_CFENV )
	std::fenv_t env;
#else
	int unused;
#endif
};

FpSaved FpEnter();						// saves the caller's environment, sets the module's
void FpLeave( const FpSaved & saved );	// puts the caller's back exactly

// fn( args... ) under the module's environment
template< class Fn, class... Args >
inline auto FpGuarded( Fn fn, Args... args ) {
	const FpSaved saved = FpEnter();
	__asm__ __volatile__( ""
						  : "+r"( fn )
						  :
						  : "memory" );	 // fn is opaque from here on
	if constexpr ( std::is_void_v<decltype( fn( args... ) )> ) {
		fn( args... );
		FpLeave( saved );
	} else {
		const auto result = fn( args... );
		FpLeave( saved );
		return result;
	}
}

#endif

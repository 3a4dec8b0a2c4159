/*
===============================================================================

	The caller's side of every call the stand-in host makes into a module.

	A real host calls a plug-in with whatever floating-point settings it
	runs under, and on 32-bit Windows with a stack aligned to 4 bytes only.
	The stand-in can play such a host: SetCallerEnv chooses the floating-
	point environment it holds while it calls into the module, and on the
	32-bit Windows build every call enters the module with the stack 4, 8
	and 12 bytes off 16-byte alignment in turn.

	CallModule( fn, args... ) is that call. It sets the chosen environment
	just before, and after the call checks that the module gave the caller's
	environment back unchanged (control word and flags alike); a module that
	did not is reported to the host as a misuse, which a leak check then
	fails. Then the host's own environment is put back, so the host's own
	arithmetic (the runner's script arithmetic included) runs under the
	environment it had. Calls the module makes back into the host, and the
	host's calls into the module from inside those, run as the module left
	them: only the outermost call is set up and checked.

	Environments (NAME: SSE control word, x87 control word):
	  default        0x1F80: round to nearest, all exceptions masked
	  round-down     rounding toward -infinity
	  round-up       rounding toward +infinity
	  toward-zero    rounding toward zero
	  ftz-daz        denormal results flushed and denormal operands read as 0
	  traps          invalid, division by zero and overflow unmasked
	  all-traps      every exception unmasked, inexact and underflow too
	  x87-24         x87 precision 24 bits rounding up (x87 control word
	                 0x087F), SSE as default; on x86 only, refused elsewhere
	Off x86 only default is offered.

===============================================================================
*/
#ifndef STANDIN_CALLERENV_H
#define STANDIN_CALLERENV_H

#include "../host/MoaTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace standin {

class Host;

// the names SetCallerEnv accepts on this build, default first
std::vector<std::string> CallerEnvNames();
// false, with why, for a name this build does not offer
bool SetCallerEnv( std::string_view name, std::string & why );
const std::string & CallerEnvName();

// the control words as they are now (0 where the processor has none)
uint32_t ReadMxcsr();
void WriteMxcsr( uint32_t word );
uint16_t ReadX87();
void WriteX87( uint16_t word );

// the host that is told of environments not given back: the newest one
void ReportCallerEnvTo( Host * host );
void ForgetCallerEnvHost( Host * host );  // when it goes

// stack offset from 16-byte alignment of the next call into the module: 0,
// or 4, 8, 12 in turn on 32-bit Windows
uint32_t NextStackShift();

// the outermost call into a module sets up the caller's environment for
// its lifetime and checks it afterwards; what names the call in the report
class CallerEnvScope {
public:
	explicit CallerEnvScope( const char * what );
	~CallerEnvScope();
	CallerEnvScope( const CallerEnvScope & ) = delete;
	CallerEnvScope & operator=( const CallerEnvScope & ) = delete;

private:
	const char * what;
	bool outermost;
	uint32_t savedMxcsr;
	uint16_t savedX87;
};

#if defined( _WIN32 ) && defined( __i386__ )
// calls fn with the words of args on a stack shift bytes off 16-byte
// alignment at the call; returns eax. fn may pop its arguments (stdcall) or not.
extern "C" uint32_t StandinCallShifted( const void * fn, const uint32_t * args, uint32_t count, uint32_t shift );
#endif

template< class T >
uint32_t WordOf( T value ) {
	if constexpr ( std::is_pointer_v<T> ) {
		return static_cast<uint32_t>( reinterpret_cast<uintptr_t>( value ) );
	} else {
		return static_cast<uint32_t>( value );
	}
}

// one call into the module, as a host makes it
template< class R, class... Args >
R CallModule( const char * what, R( MOA_CALL * fn )( Args... ), Args... args ) {
	CallerEnvScope scope( what );
#if defined( _WIN32 ) && defined( __i386__ )
	static_assert( ( ( sizeof( Args ) == 4 ) && ... ), "every argument is one word" );
	static_assert( std::is_void_v<R> || sizeof( std::conditional_t<std::is_void_v<R>, int, R> ) == 4, "the result is one word" );
	const uint32_t words[sizeof...( Args ) + 1] = { WordOf( args )..., 0 };
	const uint32_t result = StandinCallShifted( reinterpret_cast<const void *>( fn ), words, sizeof...( Args ), NextStackShift() );
	if constexpr ( std::is_void_v<R> ) {
		(void)result;
	} else if constexpr ( std::is_pointer_v<R> ) {
		return reinterpret_cast<R>( static_cast<uintptr_t>( result ) );
	} else {
		return static_cast<R>( result );
	}
#else
	return fn( args... );
#endif
}

}

#endif

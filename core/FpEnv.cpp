/*
===============================================================================

	Saving, setting and restoring the floating-point environment at the
	module's entries. The control word is read and written with asm
	statements that clobber memory, so the compiler keeps every
	floating-point operation of the caller on its own side of them.

===============================================================================
*/
#include "FpEnv.h"

#if defined( FPENV_MXCSR )

FpSaved FpEnter() {
	FpSaved saved;
	__asm__ __volatile__( "stmxcsr %0"
						  : "=m"( saved.mxcsr )
						  :
						  : "memory" );
	const uint32_t word = kModuleMxcsr;
	__asm__ __volatile__( "ldmxcsr %0"
						  :
						  : "m"( word )
						  : "memory" );
	return saved;
}

void FpLeave( const FpSaved & saved ) {
	__asm__ __volatile__( "ldmxcsr %0"
						  :
						  : "m"( saved.mxcsr )
						  : "memory" );
}

#elif defined( FPENV_CFENV )

FpSaved FpEnter() {
	FpSaved saved;
	std::fegetenv( &saved.env );
	std::fesetenv( FE_DFL_ENV );
	return saved;
}

void FpLeave( const FpSaved & saved ) {
	std::fesetenv( &saved.env );
}

#else

FpSaved FpEnter() {
	return FpSaved{ 0 };
}

void FpLeave( const FpSaved & ) {
}

#endif

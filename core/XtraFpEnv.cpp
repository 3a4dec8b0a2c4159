/*
===============================================================================

	Saving, setting and restoring the floating-point environment at the
	module's entries. The control word is read and written with asm
	statements that clobber memory, so the compiler keeps every
	floating-point operation of the caller on its own side of them.

===============================================================================
*/
#include "XtraFpEnv.h"

#if defined( XTRA_FPENV_MXCSR )

XtraFpSaved XtraFpEnter() {
	XtraFpSaved saved;
	__asm__ __volatile__( "stmxcsr %0"
						  : "=m"( saved.mxcsr )
						  :
						  : "memory" );
	const uint32_t word = kXtraMxcsr;
	__asm__ __volatile__( "ldmxcsr %0"
						  :
						  : "m"( word )
						  : "memory" );
	return saved;
}

void XtraFpLeave( const XtraFpSaved & saved ) {
	__asm__ __volatile__( "ldmxcsr %0"
						  :
						  : "m"( saved.mxcsr )
						  : "memory" );
}

#elif defined( XTRA_FPENV_CFENV )

XtraFpSaved XtraFpEnter() {
	XtraFpSaved saved;
	std::fegetenv( &saved.env );
	std::fesetenv( FE_DFL_ENV );
	return saved;
}

void XtraFpLeave( const XtraFpSaved & saved ) {
	std::fesetenv( &saved.env );
}

#else

XtraFpSaved XtraFpEnter() {
	return XtraFpSaved{ 0 };
}

void XtraFpLeave( const XtraFpSaved & ) {
}

#endif

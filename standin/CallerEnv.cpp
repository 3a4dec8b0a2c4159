/*
===============================================================================

	The caller's floating-point environment and stack around calls into a
	module: the environments by name, the check after each outermost call,
	and on 32-bit Windows the call on a shifted stack.

===============================================================================
*/
#include "CallerEnv.h"

#include "Host.h"

#include <cstdio>

namespace standin {

namespace {

#if defined( __x86_64__ ) || defined( __i386__ )
#define STANDIN_X86 1
#endif

struct EnvSpec {
	const char * name;
	uint32_t mxcsr;	 // SSE control word the caller holds
	uint16_t x87;	 // x87 control word the caller holds
};

constexpr uint16_t kX87Default = 0x037F;  // 64-bit precision, nearest, all masked

const EnvSpec kEnvs[] = {
	{ "default", 0x1F80, kX87Default },
	{ "round-down", 0x3F80, kX87Default },
	{ "round-up", 0x5F80, kX87Default },
	{ "toward-zero", 0x7F80, kX87Default },
	{ "ftz-daz", 0x9FC0, kX87Default },
	{ "traps", 0x1900, kX87Default },	   // invalid, division by zero, overflow unmasked
	{ "all-traps", 0x0000, kX87Default },  // all six unmasked
	{ "x87-24", 0x1F80, 0x087F }		   // x87 24-bit precision, rounding up
};
constexpr size_t kEnvCount = sizeof( kEnvs ) / sizeof( kEnvs[0] );

#if defined( STANDIN_X86 )
constexpr size_t kOffered = kEnvCount;
#else
constexpr size_t kOffered = 1;
#endif

size_t gEnv = 0;
int gDepth = 0;
Host * gReport = nullptr;

}

#if defined( STANDIN_X86 )
uint32_t ReadMxcsr() {
	uint32_t word;
	__asm__ __volatile__( "stmxcsr %0"
						  : "=m"( word )
						  :
						  : "memory" );
	return word;
}

void WriteMxcsr( uint32_t word ) {
	__asm__ __volatile__( "ldmxcsr %0"
						  :
						  : "m"( word )
						  : "memory" );
}

uint16_t ReadX87() {
	uint16_t word;
	__asm__ __volatile__( "fnstcw %0"
						  : "=m"( word )
						  :
						  : "memory" );
	return word;
}

void WriteX87( uint16_t word ) {
	__asm__ __volatile__( "fldcw %0"
						  :
						  : "m"( word )
						  : "memory" );
}
#else
uint32_t ReadMxcsr() { return 0; }
void WriteMxcsr( uint32_t ) {}
uint16_t ReadX87() { return 0; }
void WriteX87( uint16_t ) {}
#endif

std::vector<std::string> CallerEnvNames() {
	std::vector<std::string> names;
	for ( size_t i = 0; i < kOffered; i++ ) {
		names.push_back( kEnvs[i].name );
	}
	return names;
}

bool SetCallerEnv( std::string_view name, std::string & why ) {
	for ( size_t i = 0; i < kOffered; i++ ) {
		if ( name == kEnvs[i].name ) {
			gEnv = i;
			return true;
		}
	}
	why = "no floating-point environment \"" + std::string( name ) + "\" on this build (offered:";
	for ( const std::string & n : CallerEnvNames() ) {
		why += " " + n;
	}
	why += ")";
	return false;
}

const std::string & CallerEnvName() {
	static std::string names[kEnvCount];
	if ( names[gEnv].empty() ) {
		names[gEnv] = kEnvs[gEnv].name;
	}
	return names[gEnv];
}

void ReportCallerEnvTo( Host * host ) {
	gReport = host;
}

void ForgetCallerEnvHost( Host * host ) {
	if ( gReport == host ) {
		gReport = nullptr;
	}
}

uint32_t NextStackShift() {
#if defined( _WIN32 ) && defined( __i386__ )
	static uint32_t turn = 0;
	turn = turn % 3 + 1;
	return 4 * turn;
#else
	return 0;
#endif
}

CallerEnvScope::CallerEnvScope( const char * what ) : what( what ), outermost( gDepth == 0 ), savedMxcsr( 0 ), savedX87( 0 ) {
	gDepth++;
	if ( !outermost ) {
		return;
	}
	savedMxcsr = ReadMxcsr();
	savedX87 = ReadX87();
	WriteX87( kEnvs[gEnv].x87 );
	WriteMxcsr( kEnvs[gEnv].mxcsr );
}

CallerEnvScope::~CallerEnvScope() {
	gDepth--;
	if ( !outermost ) {
		return;
	}
	const uint32_t mxcsr = ReadMxcsr();
	const uint16_t x87 = ReadX87();
	WriteMxcsr( savedMxcsr );
	WriteX87( savedX87 );
#if defined( STANDIN_X86 )
	const EnvSpec & env = kEnvs[gEnv];
	if ( ( mxcsr != env.mxcsr || x87 != env.x87 ) && gReport != nullptr ) {
		char line[200];
		snprintf( line, sizeof( line ),
			"%s did not give the caller's floating-point environment back (%s): SSE control word 0x%04X for 0x%04X, x87 0x%04X for 0x%04X",
			what, env.name, static_cast<unsigned>( mxcsr ), static_cast<unsigned>( env.mxcsr ), static_cast<unsigned>( x87 ),
			static_cast<unsigned>( env.x87 ) );
		gReport->noteMisuse( line );
	}
#else
	(void)mxcsr;
	(void)x87;
	(void)what;
#endif
}

#if defined( _WIN32 ) && defined( __i386__ )
/*
	StandinCallShifted( fn, args, count, shift ), cdecl. Copies the count
	argument words to a fresh stack area whose address is shift bytes above
	a 16-byte boundary, calls fn there and puts the stack back from its
	frame, so that fn may pop its arguments or leave them.
*/
__asm__(
	".text\n"
	".globl _StandinCallShifted\n"
	"_StandinCallShifted:\n"
	"	pushl %ebp\n"
	"	movl %esp, %ebp\n"
	"	pushl %esi\n"
	"	pushl %edi\n"
	"	pushl %ebx\n"
	"	movl 12(%ebp), %esi\n"	// args
	"	movl 16(%ebp), %ecx\n"	// count
	"	leal 0(,%ecx,4), %ebx\n"
	"	movl %esp, %edi\n"
	"	subl %ebx, %edi\n"
	"	subl $32, %edi\n"
	"	andl $-16, %edi\n"
	"	addl 20(%ebp), %edi\n"	// shift
	"	movl %edi, %esp\n"
	"	xorl %edx, %edx\n"
	"1:	cmpl %ecx, %edx\n"
	"	jae 2f\n"
	"	movl (%esi,%edx,4), %eax\n"
	"	movl %eax, (%edi,%edx,4)\n"
	"	incl %edx\n"
	"	jmp 1b\n"
	"2:	movl 8(%ebp), %eax\n"  // fn
	"	call *%eax\n"
	"	leal -12(%ebp), %esp\n"
	"	popl %ebx\n"
	"	popl %edi\n"
	"	popl %esi\n"
	"	popl %ebp\n"
	"	ret\n" );
#endif

}

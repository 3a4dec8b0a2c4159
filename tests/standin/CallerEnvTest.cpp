/*
	The caller's side of a call into a module: the environment the callee
	finds, the check that it comes back, the stack it runs on.
*/
#include "standin/CallerEnv.h"
#include "standin/Host.h"

#include <gtest/gtest.h>

#include <string>

using namespace standin;

namespace {

#if defined( __x86_64__ ) || defined( __i386__ )

uint32_t gSeenMxcsr = 0;
uint16_t gSeenX87 = 0;

MoaError MOA_CALL Observe( void * ) {
	gSeenMxcsr = ReadMxcsr();
	gSeenX87 = ReadX87();
	return 0;
}

MoaError MOA_CALL LeaveRoundingDown( void * ) {
	WriteMxcsr( 0x3F80 );
	return 0;
}

// Setting a caller environment and every callee sees its control words;
// afterwards the host's own are back
TEST( CallerEnv, TheCalleeFindsTheChosenControlWords ) {
	struct Case {
		const char * name;
		uint32_t mxcsr;
		uint16_t x87;
	};
	const Case cases[] = {
		{ "default", 0x1F80, 0x037F },
		{ "round-down", 0x3F80, 0x037F },
		{ "round-up", 0x5F80, 0x037F },
		{ "toward-zero", 0x7F80, 0x037F },
		{ "ftz-daz", 0x9FC0, 0x037F },
		{ "traps", 0x1900, 0x037F },
		{ "all-traps", 0x0000, 0x037F },
		{ "x87-24", 0x1F80, 0x087F }
	};
	Host host;
	const uint32_t mine = ReadMxcsr();
	const uint16_t mineX87 = ReadX87();
	std::string why;
	for ( const Case & c : cases ) {
		ASSERT_TRUE( SetCallerEnv( c.name, why ) ) << why;
		EXPECT_EQ( CallModule( "Observe", Observe, static_cast<void *>( nullptr ) ), 0 );
		EXPECT_EQ( gSeenMxcsr, c.mxcsr ) << c.name;
		EXPECT_EQ( gSeenX87, c.x87 ) << c.name;
		EXPECT_EQ( ReadMxcsr(), mine );
		EXPECT_EQ( ReadX87(), mineX87 );
	}
	ASSERT_TRUE( SetCallerEnv( "default", why ) );
	EXPECT_TRUE( host.alive().clean() );
}

TEST( CallerEnv, AnEnvironmentNotGivenBackIsAMisuse ) {
	Host host;
	std::string why;
	ASSERT_TRUE( SetCallerEnv( "round-up", why ) );
	CallModule( "LeaveRoundingDown", LeaveRoundingDown, static_cast<void *>( nullptr ) );
	ASSERT_TRUE( SetCallerEnv( "default", why ) );
	const Alive a = host.alive();
	EXPECT_EQ( a.misuses, 1u );
	ASSERT_EQ( a.items.size(), 1u );
	EXPECT_NE( a.items[0].find( "LeaveRoundingDown did not give the caller's floating-point environment back (round-up)" ), std::string::npos ) << a.items[0];
	EXPECT_NE( ReadMxcsr() & 0x6000, 0x2000u );	 // the host's own rounding is back
}

#endif

TEST( CallerEnv, UnknownNamesAreRefused ) {
	std::string why;
	EXPECT_FALSE( SetCallerEnv( "round-sideways", why ) );
	EXPECT_NE( why.find( "round-sideways" ), std::string::npos );
	EXPECT_EQ( CallerEnvNames().front(), "default" );
	EXPECT_EQ( CallerEnvName(), "default" );
}

#if defined( _WIN32 ) && defined( __i386__ )
uintptr_t gArgAddress = 0;

MoaError MOA_CALL WhereIsMyArgument( void * arg ) {
	gArgAddress = reinterpret_cast<uintptr_t>( &arg );	// the stack pointer at the call
	return 7;
}

// the 32-bit host calls with the stack 4, 8 and 12 bytes off a 16-byte boundary in turn
TEST( CallerEnv, CallsEnterOnAStackOffSixteenByteAlignment ) {
	bool seen[16] = {};
	for ( int i = 0; i < 6; i++ ) {
		EXPECT_EQ( CallModule( "WhereIsMyArgument", WhereIsMyArgument, static_cast<void *>( nullptr ) ), 7 );
		seen[gArgAddress % 16] = true;
	}
	EXPECT_FALSE( seen[0] );
	EXPECT_TRUE( seen[4] );
	EXPECT_TRUE( seen[8] );
	EXPECT_TRUE( seen[12] );
}
#endif

}

/*
===============================================================================

	Basic types of the host's component model.

	Every operation that crosses the module boundary returns a 32-bit error
	code (0 success) unless its interface marks it as direct. On 32-bit
	Windows every operation uses the stdcall convention; elsewhere the
	platform's default. Records that both sides read are pinned with
	static_assert on size and offsets.

===============================================================================
*/
#ifndef HOST_MOATYPES_H
#define HOST_MOATYPES_H

#include <cstddef>
#include <cstdint>

#if defined( _WIN32 ) && defined( __i386__ )
#define MOA_CALL __stdcall
#else
#define MOA_CALL
#endif

typedef int32_t MoaLong;
typedef uint32_t MoaUlong;
typedef int32_t MoaError;	  // 0 success; a set high bit is a failure
typedef int32_t MoaMmSymbol;  // handle of an interned name
typedef uint8_t MoaBool;

// 16-byte class or interface identifier in GUID layout.
// clang-format off
struct MoaID {
	uint32_t		data1;
	uint16_t		data2;
	uint16_t		data3;
	uint8_t			data4[8];
};
// clang-format on
static_assert( sizeof( MoaID ) == 16 );

// The host's opaque script value. A bitwise copy is the same value and is
// never released by itself; only the host interprets the two words.
// clang-format off
struct MoaMmValue {
	uint32_t		w0;
	uint32_t		w1;
};
// clang-format on
static_assert( sizeof( MoaMmValue ) == 8 );

// Stage rectangle in pixels, in the order top, left, bottom, right.
// clang-format off
struct MoaRect {
	MoaLong			top;
	MoaLong			left;
	MoaLong			bottom;
	MoaLong			right;
};
// clang-format on
static_assert( sizeof( MoaRect ) == 16 );

// The host's record of one script call.
// clang-format off
struct MoaMmCallInfo {
	MoaLong			methodSelector;		// 0.. in message-table order
	MoaLong			nargs;				// elements of pArgs, `me` included
	MoaMmValue		resultValue;		// filled by handlers that have a result
	MoaMmValue *	pArgs;				// [0] is `me`, [i] the i-th declared argument
};
// clang-format on
static_assert( offsetof( MoaMmCallInfo, methodSelector ) == 0 );
static_assert( offsetof( MoaMmCallInfo, nargs ) == 4 );
static_assert( offsetof( MoaMmCallInfo, resultValue ) == 8 );
static_assert( offsetof( MoaMmCallInfo, pArgs ) == 16 );

// Codes the module makes itself.
constexpr MoaError kMoaErr_NoErr = 0;
constexpr MoaError kMoaErr_OutOfMem = static_cast<MoaError>( 0x80040002u );
constexpr MoaError kMoaErr_InUse = static_cast<MoaError>( 0x80040003u );  // module still in use
constexpr MoaError kMoaErr_NoInterface = static_cast<MoaError>( 0x80040004u );
constexpr MoaError kMoaErr_NoClass = static_cast<MoaError>( 0x80040005u );

// Value type code of an integer (valueType); other codes are the host's.
constexpr MoaLong kMoaMmValueType_Integer = 1;

inline bool MoaFailed( MoaError err ) { return err != kMoaErr_NoErr; }

#endif

/*
===============================================================================

	The byte form of a sequence of script calls, read by fuzz_calls and
	written by fuzz_seeds. Everything is read front to back; past the end of
	the input every byte reads as 0.

	input		header call*
	header		failAlloc:u8 failValue:u16 faults:u8 [stage rect: 4 x i32 when faults & 7 == 4]
				failAlloc 1..63 refuses that allocation (0 or 64.. none); failValue
				1..8191 fails that value creation (0 or 8192.. none); faults & 7:
				1 no player, 2 a failing stage step ((faults >> 3) % 3), 3 with
				faults & 0x18 == 0: no value (faults & 0x20) or no list service,
				4 a stage rect, 5 conversion 1 + (faults >> 3) writes nothing
	call		selector:u8 [i32] count:u8 [u8] value*
				selector < 240: selector % kNumSelectors; 240..249: one of kOutsideSelectors;
				250..: the i32 that follows. count >= 128: count - 128 arguments
				(at most kMaxArgs); otherwise count % 8 < 6: as many as declared,
				6: fewer (the next byte % (declared + 1)), 7: more (declared + 1 +
				the next byte % 4)
	value		kind:u8, then by kind % 16:
				0 VOID				1 i8 integer		2 i32 integer
				3 u8 index into kIntegers			4 u8 index into kFloats
				5 f64 float			6 i16 / 256 float	7 u8 index into kNames, symbol
				8 str symbol		9 str string		10 length, values: list
				11 length, (key value)*: property list
				12 u8 levels (1 + u8), value: nested one-element lists
				13 the view object itself			14, 15 i8 integer
	length		u8: < 192: n % 9, else n - 192 (at most kMaxListLength)
	str			u8 length (% 17), then the bytes

	Integers are little-endian.

===============================================================================
*/
#ifndef FUZZ_CALLENCODING_H
#define FUZZ_CALLENCODING_H

#include "host/MoaTypes.h"
#include "xtra/QuilScInterface.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace fuzzcalls {

constexpr int kMaxCalls = 48;
constexpr int kMaxArgs = 16;
constexpr int kMaxListLength = 63;
constexpr int kMaxDepth = 8;
constexpr int kMaxLevels = 256;

enum Kind : uint8_t {
	Kind_Void,
	Kind_Int8,
	Kind_Int32,
	Kind_IntIndex,
	Kind_FloatIndex,
	Kind_Float64,
	Kind_FloatSmall,
	Kind_NameIndex,
	Kind_Symbol,
	Kind_String,
	Kind_List,
	Kind_PropList,
	Kind_Deep,
	Kind_Self
};

// the first two are the first selectors past the table
constexpr MoaLong kOutsideSelectors[10] = {
	kNumSelectors, kNumSelectors + 1, 100, 1000, -1, -2, std::numeric_limits<MoaLong>::min(), std::numeric_limits<MoaLong>::max(), 255, 65536
};

constexpr MoaLong kIntegers[] = {
	0, 1, -1, 2, 3, 4, 8, 199, 200, 255, 65535, 65536, 100000, 1 << 30,
	std::numeric_limits<MoaLong>::min(), std::numeric_limits<MoaLong>::min() + 1,
	std::numeric_limits<MoaLong>::max(), std::numeric_limits<MoaLong>::max() - 1
};
constexpr int kNumIntegers = sizeof( kIntegers ) / sizeof( kIntegers[0] );

constexpr double kFloats[] = {
	0.0, -0.0, 0.5, 1.0, -1.0, 2.0, 10.0, 1e-45, 1e-310, 3.4028234663852886e38, 3.5e38,
	std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
	std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
	std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
	3.141592653, 1.5707963265, 6.283185306, 1.5707963267948966, 3.141592653589793,
	2147483648.0, -2147483649.0, 1e10, 1e300
};
constexpr int kNumFloats = sizeof( kFloats ) / sizeof( kFloats[0] );

constexpr const char * kNames[] = {
	"north", "south", "east", "west", "floor", "roof", "ID", "quad", "depth", "membRef", "NORTH", "x", ""
};
constexpr int kNumNames = sizeof( kNames ) / sizeof( kNames[0] );

// reads the input front to back; zeros past the end
class Reader {
public:
	Reader( const uint8_t * data, size_t size ) : data( data ), size( size ) {}
	bool AtEnd() const { return pos >= size; }
	uint8_t U8() { return pos < size ? data[pos++] : 0; }
	uint16_t U16() {
		uint16_t lo = U8();
		return static_cast<uint16_t>( lo | ( U8() << 8 ) );
	}
	uint32_t U32() {
		uint32_t lo = U16();
		return lo | ( static_cast<uint32_t>( U16() ) << 16 );
	}
	uint64_t U64() {
		uint64_t lo = U32();
		return lo | ( static_cast<uint64_t>( U32() ) << 32 );
	}
	double F64() {
		const uint64_t bits = U64();
		double d;
		std::memcpy( &d, &bits, sizeof( d ) );
		return d;
	}
	int Length() {
		const uint8_t n = U8();
		return n < 192 ? n % 9 : n - 192;
	}
	std::string Str() {
		const int n = U8() % 17;
		std::string s;
		for ( int i = 0; i < n; i++ ) {
			s += static_cast<char>( U8() );
		}
		return s;
	}

private:
	const uint8_t * data;
	size_t size;
	size_t pos = 0;
};

// the writer's side of the same form
class Writer {
public:
	void U8( uint8_t v ) { bytes.push_back( v ); }
	void U16( uint16_t v ) {
		U8( static_cast<uint8_t>( v ) );
		U8( static_cast<uint8_t>( v >> 8 ) );
	}
	void U32( uint32_t v ) {
		U16( static_cast<uint16_t>( v ) );
		U16( static_cast<uint16_t>( v >> 16 ) );
	}
	void U64( uint64_t v ) {
		U32( static_cast<uint32_t>( v ) );
		U32( static_cast<uint32_t>( v >> 32 ) );
	}
	void F64( double d ) {
		uint64_t bits;
		std::memcpy( &bits, &d, sizeof( d ) );
		U64( bits );
	}
	void Str( const std::string & s ) {
		const size_t n = s.size() < 16 ? s.size() : 16;
		U8( static_cast<uint8_t>( n ) );
		for ( size_t i = 0; i < n; i++ ) {
			U8( static_cast<uint8_t>( s[i] ) );
		}
	}
	// a length that reads back as n (n <= kMaxListLength)
	void Length( int n ) { U8( static_cast<uint8_t>( n <= 8 ? n : 192 + n ) ); }

	std::vector<uint8_t> bytes;
};

}

#endif

/*
===============================================================================

	The reader of a fuzz input shared by the harnesses: bytes taken in
	order, little-endian words, and zeros once the input has run out, so
	every input decodes to a whole run of calls.

===============================================================================
*/
#ifndef FUZZ_FUZZBYTES_H
#define FUZZ_FUZZBYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes {
public:
	FuzzBytes( const uint8_t * data, size_t size ) : p( data ), end( data + size ) {}
	bool more() const { return p < end; }
	uint8_t u8() { return p < end ? *p++ : 0; }
	uint32_t u32() {
		uint32_t v = 0;
		for ( int i = 0; i < 4; i++ ) {
			v |= static_cast<uint32_t>( u8() ) << ( 8 * i );
		}
		return v;
	}

protected:
	// the value whose bits are bits
	template< typename T, typename Bits >
	static T FromBits( Bits bits ) {
		static_assert( sizeof( T ) == sizeof( Bits ) );
		T out;
		std::memcpy( &out, &bits, sizeof( out ) );
		return out;
	}

	const uint8_t * p;
	const uint8_t * end;
};

#endif

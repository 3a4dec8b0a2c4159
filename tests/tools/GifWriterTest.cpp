/*
===============================================================================

	GIF writer: the LZW data and the files read back by a small decoder of
	our own, written from the format's description rather than from the
	encoder.

===============================================================================
*/
#include "GifWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tools;

namespace {

// decodes GIF LZW with 8-bit indices; false on a malformed stream
bool LzwDecode( const std::vector<uint8_t> & data, std::vector<uint8_t> & out ) {
	const int clear = 256;
	const int end = 257;
	std::vector<std::vector<uint8_t>> table;
	auto reset = [&]() {
		table.assign( 258, {} );
		for ( int i = 0; i < 256; i++ ) {
			table[i] = { static_cast<uint8_t>( i ) };
		}
	};
	reset();
	int width = 9;
	size_t bitPos = 0;
	int previous = -1;
	while ( true ) {
		if ( bitPos + width > data.size() * 8 ) {
			return false;
		}
		int code = 0;
		for ( int b = 0; b < width; b++, bitPos++ ) {
			code |= ( ( data[bitPos / 8] >> ( bitPos % 8 ) ) & 1 ) << b;
		}
		if ( code == clear ) {
			reset();
			width = 9;
			previous = -1;
			continue;
		}
		if ( code == end ) {
			return true;
		}
		std::vector<uint8_t> entry;
		if ( code < static_cast<int>( table.size() ) ) {
			entry = table[code];
		} else if ( code == static_cast<int>( table.size() ) && previous >= 0 ) {
			entry = table[previous];
			entry.push_back( table[previous][0] );
		} else {
			return false;
		}
		out.insert( out.end(), entry.begin(), entry.end() );
		if ( previous >= 0 && table.size() < 4096 ) {
			std::vector<uint8_t> added = table[previous];
			added.push_back( entry[0] );
			table.push_back( added );
		}
		if ( table.size() == static_cast<size_t>( 1 ) << width && width < 12 ) {
			width++;
		}
		previous = code;
	}
}

struct DecodedGif {
	int										width = 0, height = 0;
	bool									loops = false;
	std::vector<std::vector<uint32_t>>		frames;			// 0xRRGGBB
	std::vector<int>						delays;
};

bool DecodeGif( const std::vector<uint8_t> & g, DecodedGif & out ) {
	if ( g.size() < 13 || std::string( g.begin(), g.begin() + 6 ) != "GIF89a" ) {
		return false;
	}
	out.width = g[6] | g[7] << 8;
	out.height = g[8] | g[9] << 8;
	size_t p = 13;
	if ( g[10] & 0x80 ) {
		p += 3 * ( 2 << ( g[10] & 7 ) );
	}
	int delay = 0;
	auto subBlocks = [&]( std::vector<uint8_t> * into ) {
		while ( p < g.size() && g[p] != 0 ) {
			const size_t n = g[p];
			if ( into != nullptr ) {
				into->insert( into->end(), g.begin() + p + 1, g.begin() + p + 1 + n );
			}
			p += n + 1;
		}
		p++;
	};
	while ( p < g.size() ) {
		const uint8_t kind = g[p++];
		if ( kind == 0x3b ) {
			return true;
		}
		if ( kind == 0x21 ) {
			const uint8_t label = g[p++];
			if ( label == 0xff && g[p] == 11 && std::string( g.begin() + p + 1, g.begin() + p + 12 ) == "NETSCAPE2.0" ) {
				out.loops = true;
			}
			if ( label == 0xf9 ) {
				delay = g[p + 2] | g[p + 3] << 8;
			}
			subBlocks( nullptr );
		} else if ( kind == 0x2c ) {
			const int w = g[p + 4] | g[p + 5] << 8;
			const int h = g[p + 6] | g[p + 7] << 8;
			const uint8_t packed = g[p + 8];
			p += 9;
			if ( !( packed & 0x80 ) || w != out.width || h != out.height ) {
				return false;
			}
			const size_t entries = static_cast<size_t>( 2 ) << ( packed & 7 );
			const size_t table = p;
			p += 3 * entries;
			p++;		// minimum code size
			std::vector<uint8_t> data;
			std::vector<uint8_t> indices;
			subBlocks( &data );
			if ( !LzwDecode( data, indices ) || indices.size() != static_cast<size_t>( w ) * h ) {
				return false;
			}
			std::vector<uint32_t> frame;
			for ( uint8_t i : indices ) {
				frame.push_back( static_cast<uint32_t>( g[table + i * 3] ) << 16 | g[table + i * 3 + 1] << 8 | g[table + i * 3 + 2] );
			}
			out.frames.push_back( frame );
			out.delays.push_back( delay );
		} else {
			return false;
		}
	}
	return false;
}

std::vector<uint8_t> Pseudorandom( size_t n, unsigned seed, int range ) {
	std::vector<uint8_t> v( n );
	for ( size_t i = 0; i < n; i++ ) {
		seed = seed * 1103515245u + 12345u;
		v[i] = static_cast<uint8_t>( ( seed >> 16 ) % range );
	}
	return v;
}

}

TEST( GifWriter, LzwDataDecodesToTheIndices ) {
	const struct { const char * name; std::vector<uint8_t> data; } cases[] = {
		{ "one index", { 7 } },
		{ "a long run (a code used as soon as it is made)", std::vector<uint8_t>( 5000, 3 ) },
		{ "noise over all 256 indices (the table fills and starts afresh)", Pseudorandom( 60000, 1, 256 ) },
		{ "noise over four indices", Pseudorandom( 60000, 2, 4 ) },
		{ "nothing", {} },
	};
	for ( const auto & c : cases ) {
		std::vector<uint8_t> encoded;
		LzwEncode( c.data.data(), c.data.size(), encoded );
		std::vector<uint8_t> decoded;
		ASSERT_TRUE( LzwDecode( encoded, decoded ) ) << c.name;
		EXPECT_EQ( decoded, c.data ) << c.name;
	}
}

TEST( GifWriter, FramesWithFewColoursKeepTheirExactPixels ) {
	const int w = 37, h = 23;
	std::vector<uint32_t> a( w * h ), b( w * h );
	for ( int i = 0; i < w * h; i++ ) {
		a[i] = 0xff000000u | ( ( i * 2654435761u ) % 200 ) * 0x010307u;
		b[i] = 0xff000000u | ( i % 3 == 0 ? 0x123456u : 0xfedcbau );
	}
	GifWriter gif;
	ASSERT_TRUE( gif.Open( w, h ) );
	std::string why;
	ASSERT_TRUE( gif.AddFrame( a.data(), w, 5, why ) ) << why;
	ASSERT_TRUE( gif.AddFrame( b.data(), w, 12, why ) ) << why;
	ASSERT_TRUE( gif.Close( why ) ) << why;

	DecodedGif d;
	ASSERT_TRUE( DecodeGif( gif.bytes(), d ) );
	EXPECT_EQ( d.width, w );
	EXPECT_EQ( d.height, h );
	EXPECT_TRUE( d.loops );
	ASSERT_EQ( d.frames.size(), 2u );
	EXPECT_EQ( d.delays, ( std::vector<int>{ 5, 12 } ) );
	for ( int i = 0; i < w * h; i++ ) {
		ASSERT_EQ( d.frames[0][i], a[i] & 0xffffffu ) << i;
		ASSERT_EQ( d.frames[1][i], b[i] & 0xffffffu ) << i;
	}
}

TEST( GifWriter, ManyColoursAreCutToNearbyOnes ) {
	// a smooth field of 64 x 64 x 4 colours, more than a table holds
	const int w = 128, h = 128;
	std::vector<uint32_t> px( w * h );
	for ( int y = 0; y < h; y++ ) {
		for ( int x = 0; x < w; x++ ) {
			px[y * w + x] = 0xff000000u | static_cast<uint32_t>( x * 2 ) << 16 | static_cast<uint32_t>( y * 2 ) << 8 | ( ( x + y ) % 4 ) * 60;
		}
	}
	IndexedFrame frame;
	QuantiseFrame( px.data(), w, h, w, frame );
	EXPECT_GT( frame.colours, 200 );
	EXPECT_LE( frame.colours, 256 );
	int worst = 0;
	long total = 0;
	for ( int i = 0; i < w * h; i++ ) {
		const uint8_t * e = &frame.palette[frame.indices[i] * 3];
		for ( int c = 0; c < 3; c++ ) {
			const int want = ( px[i] >> ( 16 - 8 * c ) ) & 0xff;
			worst = std::max( worst, std::abs( want - e[c] ) );
			total += std::abs( want - e[c] );
		}
	}
	EXPECT_LE( worst, 40 );
	EXPECT_LE( total / ( w * h * 3 ), 6 );
}

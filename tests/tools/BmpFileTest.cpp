/*
===============================================================================

	BMP files: a picture written and read back is the same picture, the
	row order and padding of odd widths included; the other layouts an
	authoring tool writes (rows from the top, 32 bits a pixel) read the
	same; damaged files are refused with a reason and leave the picture.

===============================================================================
*/
#include "tools/BmpFile.h"
#include "tools/StarterCast.h"

#include <gtest/gtest.h>

#include <string>

using namespace tools;

namespace {

// texels that tell every place and channel apart
CastImage Numbered( int w, int h ) {
	CastImage image;
	image.width = w;
	image.height = h;
	for ( int y = 0; y < h; y++ ) {
		for ( int x = 0; x < w; x++ ) {
			image.rgba.insert( image.rgba.end(), { static_cast<uint8_t>( x * 16 + y ), static_cast<uint8_t>( 100 + y ), static_cast<uint8_t>( 200 - x ), 255 } );
		}
	}
	return image;
}

void Set32( std::string & s, size_t at, uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		s[at + i] = static_cast<char>( ( v >> ( 8 * i ) ) & 0xff );
	}
}

// the same picture as 32 bits a pixel, rows from the top, with the usual masks
std::string TopDown32( const CastImage & image ) {
	std::string s = BmpBytes( image ).substr( 0, 54 );
	s.append( "\0\0\xff\0\0\xff\0\0\xff\0\0\0", 12 );
	Set32( s, 10, 66 );
	Set32( s, 22, static_cast<uint32_t>( -image.height ) );
	s[28] = 32;
	Set32( s, 30, 3 );
	for ( int y = 0; y < image.height; y++ ) {
		for ( int x = 0; x < image.width; x++ ) {
			const uint8_t * t = image.texel( x, y );
			s += static_cast<char>( t[2] );
			s += static_cast<char>( t[1] );
			s += static_cast<char>( t[0] );
			s += '\0';
		}
	}
	return s;
}

TEST( BmpFile, WrittenAndReadBackIsTheSamePicture ) {
	for ( const auto & [w, h] : { std::pair{ 1, 1 }, { 3, 2 }, { 5, 7 }, { 128, 128 } } ) {
		SCOPED_TRACE( std::to_string( w ) + " x " + std::to_string( h ) );
		const CastImage image = Numbered( w, h );
		const std::string bytes = BmpBytes( image );
		EXPECT_EQ( bytes.size(), 54 + static_cast<size_t>( ( w * 3 + 3 ) / 4 * 4 ) * h );
		// the bottom row comes first
		EXPECT_EQ( static_cast<uint8_t>( bytes[54] ), image.texel( 0, h - 1 )[2] );
		for ( const std::string & form : { bytes, TopDown32( image ) } ) {
			CastImage back;
			std::string why;
			ASSERT_TRUE( ReadBmp( form, back, why ) ) << why;
			EXPECT_EQ( back.width, w );
			EXPECT_EQ( back.height, h );
			EXPECT_EQ( back.rgba, image.rgba );
		}
	}
}

TEST( BmpFile, DamagedFilesAreRefused ) {
	const std::string good = BmpBytes( Numbered( 4, 4 ) );
	struct Case {
		const char * what;
		std::string bytes;
		const char * why;
	};
	std::string bits8 = good, rle = good, wide = good, empty = good, offset = good, header = good;
	bits8[28] = 8;
	Set32( rle, 30, 1 );
	Set32( wide, 18, 5000 );
	Set32( empty, 22, 0 );
	Set32( offset, 10, 0xfffffff0u );
	Set32( header, 14, 0x7fffffffu );
	const Case cases[] = {
		{ "nothing", "", "not a BMP file" },
		{ "a PNG", std::string( "\x89PNG\r\n\x1a\n" ) + std::string( 60, '\0' ), "not a BMP file" },
		{ "header only", good.substr( 0, 20 ), "not a BMP file" },
		{ "8 bits", bits8, "a BMP file of 8 bits a pixel (24 and 32 are read)" },
		{ "compressed", rle, "a compressed BMP file (uncompressed ones are read)" },
		{ "too wide", wide, "a BMP file of 5000 by 4 pixels (1 to 4096 each way are read)" },
		{ "no rows", empty, "a BMP file of 4 by 0 pixels (1 to 4096 each way are read)" },
		{ "cut short", good.substr( 0, good.size() - 1 ), "a BMP file cut short" },
		{ "pixels past the end", offset, "a BMP file cut short" },
		{ "header past the end", header, "not a BMP file of a known kind (its header is 2147483647 bytes)" },
	};
	for ( const Case & c : cases ) {
		CastImage image;
		image.width = 9;
		std::string why;
		EXPECT_FALSE( ReadBmp( c.bytes, image, why ) ) << c.what;
		EXPECT_EQ( why, c.why ) << c.what;
		EXPECT_EQ( image.width, 9 ) << c.what;
	}
}

}

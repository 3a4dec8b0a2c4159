/*
===============================================================================

	Writing and reading Windows bitmap files.

===============================================================================
*/
#include "BmpFile.h"

#include <cstdint>
#include <utility>

namespace tools {

namespace {

// Turns a picture held as RGBA texels into the bytes of a bitmap file and back, wholly in memory.
// Both directions share the header sizes and little-endian helpers here, and both swap red and
// blue, since the file stores blue first while the texels start with red. Writing appends the
// header fields strictly in file order; reading fetches them at fixed offsets and checks them
// before the first pixel is touched.
constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;	// BITMAPINFOHEADER
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;

void Put16( std::string & s, uint32_t v ) {
	s += static_cast<char>( v & 0xff );
	s += static_cast<char>( ( v >> 8 ) & 0xff );
}

void Put32( std::string & s, uint32_t v ) {
	Put16( s, v & 0xffff );
	Put16( s, v >> 16 );
}

// The cast to unsigned comes first because char may be signed: a byte of 0xff would otherwise
// widen to 0xffffffff and flood the upper bits. Bounds are the caller's business: at + 1 must lie
// inside s.
uint32_t Get16( const std::string & s, size_t at ) {
	return static_cast<uint8_t>( s[at] ) | static_cast<uint32_t>( static_cast<uint8_t>( s[at + 1] ) ) << 8;
}

uint32_t Get32( const std::string & s, size_t at ) {
	return Get16( s, at ) | Get16( s, at + 2 ) << 16;
}

}

std::string BmpBytes( const CastImage & image ) {
	// Rounds a row up to a multiple of four: a width of 5 gives 15 bytes, 15 + 3 is 18, and
	// clearing the low two bits leaves 16, so one zero byte ends each row.
	const uint32_t rowBytes = ( static_cast<uint32_t>( image.width ) * 3 + 3 ) & ~3u;
	const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>( image.height );
	std::string s;
	s.reserve( kFileHeader + kInfoHeader + pixelBytes );
	s += "BM";
	Put32( s, static_cast<uint32_t>( kFileHeader + kInfoHeader ) + pixelBytes );
	Put32( s, 0 );	// reserved
	Put32( s, static_cast<uint32_t>( kFileHeader + kInfoHeader ) );
	Put32( s, kInfoHeader );
	Put32( s, static_cast<uint32_t>( image.width ) );
	Put32( s, static_cast<uint32_t>( image.height ) );	// positive: rows from the bottom
	Put16( s, 1 );										// planes
	Put16( s, 24 );
	Put32( s, kUncompressed );
	Put32( s, pixelBytes );
	Put32( s, 2835 );  // 72 pixels an inch, as pixels a metre
	Put32( s, 2835 );
	Put32( s, 0 );	// colours used
	Put32( s, 0 );	// colours important
	for ( int y = image.height - 1; y >= 0; y-- ) {
		for ( int x = 0; x < image.width; x++ ) {
			const uint8_t * t = image.texel( x, y );
			s += static_cast<char>( t[2] );
			s += static_cast<char>( t[1] );
			s += static_cast<char>( t[0] );
		}
		s.append( rowBytes - static_cast<uint32_t>( image.width ) * 3, '\0' );
	}
	return s;
}

bool ReadBmp( const std::string & bytes, CastImage & out, std::string & why ) {
	if ( bytes.size() < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M' ) {
		why = "not a BMP file";
		return false;
	}
	const uint32_t offset = Get32( bytes, 10 );
	const uint32_t infoSize = Get32( bytes, 14 );
	const int32_t width = static_cast<int32_t>( Get32( bytes, 18 ) );
	const int32_t height = static_cast<int32_t>( Get32( bytes, 22 ) );
	const uint32_t bits = Get16( bytes, 28 );
	const uint32_t compression = Get32( bytes, 30 );
	// The subtraction cannot wrap, because the first test already required 54 bytes.
	if ( infoSize < kInfoHeader || infoSize > bytes.size() - kFileHeader ) {
		why = "not a BMP file of a known kind (its header is " + std::to_string( infoSize ) + " bytes)";
		return false;
	}
	if ( bits != 24 && bits != 32 ) {
		why = "a BMP file of " + std::to_string( bits ) + " bits a pixel (24 and 32 are read)";
		return false;
	}
	// 32 bits with masks: only blue, green, red in bytes 0, 1, 2, as a 32-bit BI_RGB has them
	bool masksKnown = compression == kUncompressed;
	// The three masks follow the 40-byte header, at bytes 54 to 65, hence 12 bytes more than the
	// first test asked for.
	if ( compression == kBitFields && bits == 32 && bytes.size() >= kFileHeader + kInfoHeader + 12 ) {
		const size_t masks = kFileHeader + kInfoHeader;
		masksKnown = Get32( bytes, masks ) == 0x00ff0000u && Get32( bytes, masks + 4 ) == 0x0000ff00u && Get32( bytes, masks + 8 ) == 0x000000ffu;
	}
	if ( !masksKnown ) {
		why = "a compressed BMP file (uncompressed ones are read)";
		return false;
	}
	const bool fromTop = height < 0;
	// Widened before negating, as -2147483648 has no positive counterpart in 32 bits.
	const int64_t rows = fromTop ? -static_cast<int64_t>( height ) : height;
	if ( width < 1 || width > kMaxPictureSide || rows < 1 || rows > kMaxPictureSide ) {
		why = "a BMP file of " + std::to_string( width ) + " by " + std::to_string( rows ) + " pixels (1 to " + std::to_string( kMaxPictureSide ) + " each way are read)";
		return false;
	}
	const size_t pixel = bits / 8;
	const size_t rowBytes = ( static_cast<size_t>( width ) * pixel + 3 ) & ~static_cast<size_t>( 3 );
	// The offset is compared first so that the unsigned subtraction cannot wrap. The side limit
	// above keeps the product small: at most 4096 * 4 * 4096 bytes. The last row must have its
	// padding too.
	if ( offset > bytes.size() || bytes.size() - offset < rowBytes * static_cast<size_t>( rows ) ) {
		why = "a BMP file cut short";
		return false;
	}
	CastImage image;
	image.width = width;
	image.height = static_cast<int>( rows );
	image.rgba.resize( static_cast<size_t>( width ) * image.height * 4 );
	for ( int y = 0; y < image.height; y++ ) {
		// The texels run from the top, so a bottom-up file is walked backwards: with 3 rows, y = 0
		// reads file row 2.
		const size_t row = offset + rowBytes * static_cast<size_t>( fromTop ? y : image.height - 1 - y );
		uint8_t * t = image.rgba.data() + static_cast<size_t>( y ) * width * 4;
		for ( int x = 0; x < width; x++ ) {
			const size_t p = row + static_cast<size_t>( x ) * pixel;
			*t++ = static_cast<uint8_t>( bytes[p + 2] );
			*t++ = static_cast<uint8_t>( bytes[p + 1] );
			*t++ = static_cast<uint8_t>( bytes[p] );
			*t++ = 255;
		}
	}
	out = std::move( image );
	return true;
}

}

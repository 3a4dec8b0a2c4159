/*
===============================================================================

	GIF writer: what it writes read back with giflib's decoder, each frame
	drawn over the one before as its disposal says, so that the pictures
	and delays a viewer shows are checked, not how they are stored.

===============================================================================
*/
#include "tools/GifWriter.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tools;

namespace {

// The rectangle and disposal as stored in the file, kept beside the shown pictures so that a test
// can also check that no more than the changed area was written.
struct StoredImage {
	int left, top, width, height;
	int disposal;
};

// DecodeGif appends to frames, delays and images together, so one index means the same GIF frame
// in all three.
struct DecodedGif {
	int width = 0, height = 0;
	bool loops = false;
	std::vector<std::vector<uint32_t>> frames;	// the screen after each GIF frame, 0xRRGGBB
	std::vector<int> delays;
	std::vector<StoredImage> images;
};

// The bytes are borrowed, so they must outlive the decoder that reads through this. ReadBytes
// keeps at no larger than the size.
struct Reader {
	const std::vector<uint8_t> * bytes;
	size_t at;
};

// giflib's input callback. Near the end it hands over what is left and returns that short count,
// which giflib takes as a failed read; the subtraction cannot wrap because at stops at the size.
int ReadBytes( GifFileType * gif, GifByteType * into, int length ) {
	Reader * r = static_cast<Reader *>( gif->UserData );
	const size_t n = std::min( static_cast<size_t>( length ), r->bytes->size() - r->at );
	std::copy( r->bytes->begin() + r->at, r->bytes->begin() + r->at + n, into );
	r->at += n;
	return static_cast<int>( n );
}

// Plays the file as a viewer would: each image is drawn on a screen kept from frame to frame, and
// a copy of the whole screen is taken after each one. A false return can leave out partly filled.
bool DecodeGif( const std::vector<uint8_t> & bytes, DecodedGif & out ) {
	Reader reader = { &bytes, 0 };
	int error = 0;
	GifFileType * gif = DGifOpen( &reader, ReadBytes, &error );
	if ( gif == nullptr ) {
		return false;
	}
	// The order matters: the signature is looked at after a successful slurp, when at least six
	// bytes are known to be there.
	bool ok = DGifSlurp( gif ) == GIF_OK && std::string( bytes.begin(), bytes.begin() + 6 ) == "GIF89a";
	out.width = gif->SWidth;
	out.height = gif->SHeight;
	std::vector<uint32_t> screen( static_cast<size_t>( out.width ) * out.height, 0 );
	for ( int i = 0; ok && i < gif->ImageCount; i++ ) {
		const SavedImage & image = gif->SavedImages[i];
		// The loop extension is a name block followed by a data block of three bytes that starts
		// with 1. Stopping one short of the count keeps e + 1 valid. The repeat count itself is
		// not checked.
		for ( int e = 0; e + 1 < image.ExtensionBlockCount; e++ ) {
			const ExtensionBlock & b = image.ExtensionBlocks[e];
			if ( b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 && std::string( reinterpret_cast<char *>( b.Bytes ), 11 ) == "NETSCAPE2.0" &&
				image.ExtensionBlocks[e + 1].ByteCount == 3 && image.ExtensionBlocks[e + 1].Bytes[0] == 1 ) {
				out.loops = true;
			}
		}
		GraphicsControlBlock control;
		// A frame without a graphics control block fails the decode, since its delay and disposal
		// would be unknown.
		if ( DGifSavedExtensionToGCB( gif, i, &control ) != GIF_OK ) {
			ok = false;
			break;
		}
		const GifImageDesc & d = image.ImageDesc;
		const ColorMapObject * map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
		// A rectangle that leaves the screen is refused here because the drawing loop below writes
		// to screen without a further check.
		if ( map == nullptr || d.Left < 0 || d.Top < 0 || d.Left + d.Width > out.width || d.Top + d.Height > out.height || d.Interlace ) {
			ok = false;
			break;
		}
		// Taken before drawing, for a frame whose disposal asks for the earlier screen back.
		const std::vector<uint32_t> before = screen;
		for ( int y = 0; y < d.Height; y++ ) {
			for ( int x = 0; x < d.Width; x++ ) {
				const int index = image.RasterBits[y * d.Width + x];
				// Tested before the range check, so a transparent index need not have an entry in
				// the colour table. Without transparency giflib gives -1 here, which no index
				// equals.
				if ( index == control.TransparentColor ) {
					continue;
				}
				// A bad index fails the decode but does not stop the loop; the modulo keeps the
				// lookup inside the table meanwhile. Index 9 in a table of 8 reads entry 1 and
				// leaves ok false.
				ok = ok && index < map->ColorCount;
				const GifColorType c = map->Colors[index % map->ColorCount];
				screen[static_cast<size_t>( d.Top + y ) * out.width + d.Left + x] = static_cast<uint32_t>( c.Red ) << 16 | c.Green << 8 | c.Blue;
			}
		}
		// Recorded before the disposal is applied, because disposal changes what the next frame is
		// drawn over, not what this one shows.
		out.frames.push_back( screen );
		out.delays.push_back( control.DelayTime );
		out.images.push_back( { d.Left, d.Top, d.Width, d.Height, control.DisposalMode } );
		if ( control.DisposalMode == DISPOSE_PREVIOUS ) {
			screen = before;
		} else if ( control.DisposalMode == DISPOSE_BACKGROUND ) {
			ok = false;	 // the writer has no use for it
		}
	}
	// The failures above break out of the loop instead of returning, so the decoder is released on
	// those paths too.
	DGifCloseFile( gif, &error );
	return ok;
}

// a picture of a few colours, its stride wider than its width
struct Picture {
	int width, height, stride;
	std::vector<uint32_t> pixels;

	// Three extra pixels end each row, so code that takes the width for the stride reads shifted
	// rows and fails the comparison.
	Picture( int w, int h ) : width( w ), height( h ), stride( w + 3 ), pixels( static_cast<size_t>( w + 3 ) * h, 0xff102030u ) {}
	// x1 and y1 are exclusive, and nothing is clipped: the caller keeps the rectangle inside the
	// picture.
	void Fill( int x0, int y0, int x1, int y1, uint32_t argb ) {
		for ( int y = y0; y < y1; y++ ) {
			for ( int x = x0; x < x1; x++ ) {
				pixels[static_cast<size_t>( y ) * stride + x] = argb;
			}
		}
	}
	// Drops the padding and the alpha, which gives the form of DecodedGif::frames.
	std::vector<uint32_t> Rgb() const {
		std::vector<uint32_t> v;
		for ( int y = 0; y < height; y++ ) {
			for ( int x = 0; x < width; x++ ) {
				v.push_back( pixels[static_cast<size_t>( y ) * stride + x] & 0xffffffu );
			}
		}
		return v;
	}
};

// A failed ASSERT leaves this helper alone; the calling test is marked failed but runs on.
void Add( GifWriter & gif, const Picture & p, int delay ) {
	std::string why;
	ASSERT_TRUE( gif.AddFrame( p.pixels.data(), p.stride, delay, why ) ) << why;
}

}

TEST( GifWriter, FramesShowTheirExactPixelsAndDelays ) {
	const int w = 37, h = 23;
	Picture a( w, h ), b( w, h );
	for ( int i = 0; i < w * h; i++ ) {
		// The remainder gives at most 200 colours, few enough for one GIF table, so exact pixels
		// can be demanded. The largest product, 199 * 0x010307, stays below 24 bits and leaves the
		// alpha alone.
		a.pixels[( i / w ) * a.stride + i % w] = 0xff000000u | ( ( i * 2654435761u ) % 200 ) * 0x010307u;
		b.pixels[( i / w ) * b.stride + i % w] = 0x7f000000u | ( i % 3 == 0 ? 0x123456u : 0xfedcbau );
	}
	GifWriter gif;
	ASSERT_TRUE( gif.Open( w, h ) );
	Add( gif, a, 5 );
	Add( gif, b, 12 );
	Add( gif, a, 7 );
	std::string why;
	ASSERT_TRUE( gif.Close( why ) ) << why;
	EXPECT_EQ( gif.framesWritten(), 3 );

	DecodedGif d;
	ASSERT_TRUE( DecodeGif( gif.bytes(), d ) );
	EXPECT_EQ( d.width, w );
	EXPECT_EQ( d.height, h );
	EXPECT_TRUE( d.loops );
	ASSERT_EQ( d.frames.size(), 3u );
	EXPECT_EQ( d.delays, ( std::vector<int>{ 5, 12, 7 } ) );
	EXPECT_EQ( d.frames[0], a.Rgb() );
	EXPECT_EQ( d.frames[1], b.Rgb() );
	EXPECT_EQ( d.frames[2], a.Rgb() );
}

TEST( GifWriter, AFrameThatChangesARectangleIsWrittenAsThatRectangle ) {
	const int w = 64, h = 48;
	Picture p( w, h );
	p.Fill( 0, 0, w, 10, 0xff808080u );
	GifWriter gif;
	ASSERT_TRUE( gif.Open( w, h ) );
	Add( gif, p, 4 );
	std::vector<std::vector<uint32_t>> want = { p.Rgb() };
	p.Fill( 5, 20, 9, 31, 0xffff0000u );	// x 5..8, y 20..30
	p.Fill( 30, 40, 31, 41, 0xff00ff00u );	// one pixel at 30, 40
	Add( gif, p, 4 );
	want.push_back( p.Rgb() );
	p.Fill( 63, 47, 64, 48, 0xff0000ffu );	// the last pixel
	Add( gif, p, 4 );
	want.push_back( p.Rgb() );
	std::string why;
	ASSERT_TRUE( gif.Close( why ) ) << why;

	DecodedGif d;
	ASSERT_TRUE( DecodeGif( gif.bytes(), d ) );
	ASSERT_EQ( d.frames.size(), 3u );
	EXPECT_EQ( d.frames, want );
	// The second frame has two changes, x 5..8 with y 20..30 and the pixel at 30, 40. One box
	// around both spans x 5..30 and y 20..40, hence 26 by 21.
	const int rects[3][4] = { { 0, 0, w, h }, { 5, 20, 26, 21 }, { 63, 47, 1, 1 } };
	for ( int i = 0; i < 3; i++ ) {
		const StoredImage & s = d.images[i];
		EXPECT_EQ( ( std::vector<int>{ s.left, s.top, s.width, s.height } ), ( std::vector<int>( rects[i], rects[i] + 4 ) ) ) << i;
		EXPECT_EQ( s.disposal, DISPOSE_DO_NOT ) << i;
	}
}

TEST( GifWriter, EqualFramesMergeIntoALongerDelay ) {
	const int w = 16, h = 8;
	Picture a( w, h ), b( w, h );
	b.Fill( 0, 0, 4, 4, 0xffffffffu );
	Picture aOtherAlpha = a;
	for ( uint32_t & px : aOtherAlpha.pixels ) {
		px &= 0x00ffffffu;
	}
	GifWriter gif;
	ASSERT_TRUE( gif.Open( w, h ) );
	Add( gif, a, 3 );
	Add( gif, aOtherAlpha, 3 );	 // alpha is no difference
	Add( gif, a, 4 );
	Add( gif, b, 2 );
	Add( gif, b, 2 );
	// more than one GIF frame can hold: the rest follows as a one-pixel frame
	Add( gif, a, 40000 );
	Add( gif, a, 40000 );
	std::string why;
	ASSERT_TRUE( gif.Close( why ) ) << why;

	DecodedGif d;
	ASSERT_TRUE( DecodeGif( gif.bytes(), d ) );
	// The first three delays add up to 3 + 3 + 4 = 10 and the next two to 4. 40000 + 40000 would
	// pass the 65535 that the 16-bit delay field holds, so those stay two frames.
	EXPECT_EQ( d.delays, ( std::vector<int>{ 10, 4, 40000, 40000 } ) );
	ASSERT_EQ( d.frames.size(), 4u );
	EXPECT_EQ( d.frames[0], a.Rgb() );
	EXPECT_EQ( d.frames[1], b.Rgb() );
	EXPECT_EQ( d.frames[2], a.Rgb() );
	EXPECT_EQ( d.frames[3], a.Rgb() );
	EXPECT_EQ( d.images[3].width * d.images[3].height, 1 );
}

TEST( GifWriter, ManyColoursAreCutToNearbyOnes ) {
	// a smooth field of 64 x 64 x 4 colours, more than a table holds
	const int w = 128, h = 128;
	std::vector<uint32_t> px( w * h );
	for ( int y = 0; y < h; y++ ) {
		for ( int x = 0; x < w; x++ ) {
			// Red follows x and green follows y, so no two pixels share a colour: 16384 of them
			// against a table limit of 256.
			px[y * w + x] = 0xff000000u | static_cast<uint32_t>( x * 2 ) << 16 | static_cast<uint32_t>( y * 2 ) << 8 | ( ( x + y ) % 4 ) * 60;
		}
	}
	IndexedFrame frame;
	QuantiseFrame( px.data(), w, h, w, frame );
	EXPECT_GT( frame.colours, 200 );
	EXPECT_LE( frame.colours, 256 );

	// and so is the second frame, against what the first left on screen
	std::vector<uint32_t> second = px;
	// Changes the top 20 rows only, by 8 in green and in blue.
	for ( int i = 0; i < w * 20; i++ ) {
		second[i] ^= 0x000808u;
	}
	GifWriter gif;
	std::string why;
	ASSERT_TRUE( gif.Open( w, h ) );
	ASSERT_TRUE( gif.AddFrame( px.data(), w, 1, why ) ) << why;
	ASSERT_TRUE( gif.AddFrame( second.data(), w, 1, why ) ) << why;
	ASSERT_TRUE( gif.Close( why ) ) << why;
	DecodedGif d;
	ASSERT_TRUE( DecodeGif( gif.bytes(), d ) );
	ASSERT_EQ( d.frames.size(), 2u );
	for ( int f = 0; f < 2; f++ ) {
		const std::vector<uint32_t> & want = f == 0 ? px : second;
		int worst = 0;
		long total = 0;
		for ( int i = 0; i < w * h; i++ ) {
			for ( int shift : { 16, 8, 0 } ) {
				const int e = std::abs( static_cast<int>( ( want[i] >> shift ) & 0xff ) - static_cast<int>( ( d.frames[f][i] >> shift ) & 0xff ) );
				worst = std::max( worst, e );
				total += e;
			}
		}
		EXPECT_LE( worst, 40 ) << f;
		// The integer division drops the fraction, so a mean error just under 7 a channel still
		// passes.
		EXPECT_LE( total / ( w * h * 3 ), 6 ) << f;
	}
}

TEST( GifWriter, FilesAndStreamsAndTheirFailures ) {
	const std::filesystem::path dir = std::filesystem::path( testing::TempDir() ) / "gif_writer_test";
	std::filesystem::create_directories( dir );
	const std::string path = ( dir / "a.gif" ).string();
	Picture p( 8, 8 );
	std::string why;
	{
		GifWriter gif;
		ASSERT_TRUE( gif.Open( path, 8, 8, why ) ) << why;
		Add( gif, p, 9 );
		ASSERT_TRUE( gif.Close( why ) ) << why;
		EXPECT_TRUE( gif.bytes().empty() );
	}
	{
		GifWriter gif;
		ASSERT_TRUE( gif.Open( 8, 8 ) );
		Add( gif, p, 9 );
		ASSERT_TRUE( gif.Close( why ) ) << why;
		std::FILE * f = std::fopen( path.c_str(), "rb" );
		ASSERT_NE( f, nullptr );
		// One byte more than expected, so that a longer file gives a longer vector and fails the
		// comparison instead of being cut to a match.
		std::vector<uint8_t> file( gif.bytes().size() + 1 );
		file.resize( std::fread( file.data(), 1, file.size(), f ) );
		std::fclose( f );
		EXPECT_EQ( file, gif.bytes() );	 // the same bytes to a file as in memory
	}

	GifWriter gif;
	EXPECT_FALSE( gif.Open( ( dir / "no" / "such" / "dir.gif" ).string(), 8, 8, why ) );
	EXPECT_NE( why.find( "cannot write " ), std::string::npos ) << why;
	// After a failed Open the writer must refuse frames as well.
	EXPECT_FALSE( gif.AddFrame( p.pixels.data(), p.stride, 1, why ) );
	EXPECT_FALSE( gif.Open( 0, 8 ) );
	// GIF stores each side in 16 bits, so 65535 is the largest.
	EXPECT_FALSE( gif.Open( 8, 65536 ) );

	// a full device: the failure comes by Close at the latest, with its reason
	std::FILE * full = std::fopen( "/dev/full", "wb" );
	// Where this device cannot be opened, the check is skipped.
	if ( full != nullptr ) {
		ASSERT_TRUE( gif.Open( full, 8, 8, why ) || why.find( "write failed" ) != std::string::npos ) << why;
		bool ok = gif.AddFrame( p.pixels.data(), p.stride, 1, why );
		// Close stands first so that it runs even when AddFrame has failed; buffered output may
		// not meet the error until then.
		ok = gif.Close( why ) && ok;
		EXPECT_FALSE( ok );
		EXPECT_NE( why.find( "write failed" ), std::string::npos ) << why;
		// The test closes the stream itself, so it relies on Close leaving a caller's stream open.
		std::fclose( full );
	}
}

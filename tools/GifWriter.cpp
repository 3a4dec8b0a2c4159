/*
===============================================================================

	Animated GIF writer: the quantiser, the frame differences, and the
	calls into giflib, which does the LZW data and the file layout.

===============================================================================
*/
#include "GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unordered_map>

namespace tools {

namespace {

// Turns frames of 32-bit pixels into an animated GIF, holding one frame back so that repeats
// become a longer delay. Open ends in Start, which writes the header and the loop extension;
// AddFrame then compares the new frame with the pending one and, when they differ, has
// WritePending write the old one. WritePending finds the changed rectangle against shown, reduces
// it with QuantiseFrame and hands the rows to giflib, whose output comes back through Write to the
// stream or the buffer. Close must come last, since the final frame is still pending until then.
// An error goes through Fail, which blocks further frames until the next Start.
constexpr int kBins = 32768;  // 5 bits per channel

// The sums keep the full 8-bit channel values, so an average taken from a bin is finer than the
// bin's own 5-bit position.
struct Bin {
	uint64_t count = 0;
	uint64_t sum[3] = { 0, 0, 0 };
};

// Drops the low three bits of each channel, and the alpha with them. 0xFF8040 has channels 255,
// 128 and 64, which become 31, 16 and 8, so its bin is 31 * 1024 + 16 * 32 + 8 = 32264.
int BinOf( uint32_t p ) {
	return static_cast<int>( ( ( p >> 19 ) & 0x1f ) << 10 | ( ( p >> 11 ) & 0x1f ) << 5 | ( ( p >> 3 ) & 0x1f ) );
}

// Undoes BinOf for one channel, 0 red, 1 green, 2 blue: bin 32264 gives back 31, 16 and 8.
int Channel( int bin, int c ) {
	return ( bin >> ( 10 - 5 * c ) ) & 0x1f;
}

struct Box {
	size_t begin, end;	// bins [begin, end) of the sorted list
	uint64_t count;
	int axis;  // the longest side
	int range;
};

// Fills in count, axis and range from the box's begin and end, so it has to run again whenever
// those change. On equal sides the earlier channel wins, red before green before blue. The box
// must hold at least one bin, or lo stays above hi.
void Measure( const std::vector<int> & bins, const std::vector<Bin> & hist, Box & box ) {
	int lo[3] = { 31, 31, 31 };
	int hi[3] = { 0, 0, 0 };
	box.count = 0;
	for ( size_t i = box.begin; i < box.end; i++ ) {
		for ( int c = 0; c < 3; c++ ) {
			lo[c] = std::min( lo[c], Channel( bins[i], c ) );
			hi[c] = std::max( hi[c], Channel( bins[i], c ) );
		}
		box.count += hist[bins[i]].count;
	}
	box.axis = 0;
	for ( int c = 1; c < 3; c++ ) {
		if ( hi[c] - lo[c] > hi[box.axis] - lo[box.axis] ) {
			box.axis = c;
		}
	}
	box.range = hi[box.axis] - lo[box.axis];
}

}

// Tries an exact table first and falls back to median cut when a 257th colour turns up. The stride
// is in pixels, not bytes, and may exceed the width, which lets WritePending pass a rectangle
// inside a larger frame. Both ways leave each index below out.colours.
void QuantiseFrame( const uint32_t * pixels, int width, int height, int stridePixels, IndexedFrame & out ) {
	out.palette.assign( 256 * 3, 0 );
	out.indices.resize( static_cast<size_t>( width ) * height );

	// at most 256 colours: each keeps its exact value
	std::unordered_map<uint32_t, uint8_t> exact;
	bool fits = true;
	for ( int y = 0; y < height && fits; y++ ) {
		const uint32_t * row = pixels + static_cast<size_t>( y ) * stridePixels;
		for ( int x = 0; x < width; x++ ) {
			const uint32_t rgb = row[x] & 0xffffffu;
			auto it = exact.find( rgb );
			if ( it == exact.end() ) {
				// Tested before the new index is made, so an index stays within 0 to 255 and fits
				// its byte. Leaving the loop here abandons the indices filled so far; the last
				// loop of the function writes them all again.
				if ( exact.size() == 256 ) {
					fits = false;
					break;
				}
				const uint8_t index = static_cast<uint8_t>( exact.size() );
				exact.emplace( rgb, index );
				out.palette[index * 3 + 0] = static_cast<uint8_t>( rgb >> 16 );
				out.palette[index * 3 + 1] = static_cast<uint8_t>( rgb >> 8 );
				out.palette[index * 3 + 2] = static_cast<uint8_t>( rgb );
				out.indices[static_cast<size_t>( y ) * width + x] = index;
			} else {
				out.indices[static_cast<size_t>( y ) * width + x] = it->second;
			}
		}
	}
	if ( fits ) {
		out.colours = static_cast<int>( exact.size() );
		return;
	}

	// median cut over a 15-bit histogram, the most populous long box split first
	std::vector<Bin> hist( kBins );
	for ( int y = 0; y < height; y++ ) {
		const uint32_t * row = pixels + static_cast<size_t>( y ) * stridePixels;
		for ( int x = 0; x < width; x++ ) {
			Bin & b = hist[BinOf( row[x] )];
			b.count++;
			b.sum[0] += ( row[x] >> 16 ) & 0xff;
			b.sum[1] += ( row[x] >> 8 ) & 0xff;
			b.sum[2] += row[x] & 0xff;
		}
	}
	std::vector<int> bins;
	for ( int i = 0; i < kBins; i++ ) {
		if ( hist[i].count != 0 ) {
			bins.push_back( i );
		}
	}
	std::vector<Box> boxes( 1 );
	boxes[0].begin = 0;
	boxes[0].end = bins.size();
	Measure( bins, hist, boxes[0] );
	while ( boxes.size() < 256 ) {
		size_t pick = boxes.size();
		uint64_t best = 0;
		for ( size_t i = 0; i < boxes.size(); i++ ) {
			// Population times longest side favours boxes where many pixels share a wide spread of
			// colour. A box with a single bin cannot be split and is passed over; when none but
			// such boxes remain, pick keeps its starting value and the cutting ends with fewer
			// than 256 entries.
			const uint64_t score = boxes[i].count * static_cast<uint64_t>( boxes[i].range );
			if ( boxes[i].end - boxes[i].begin > 1 && score > best ) {
				best = score;
				pick = i;
			}
		}
		if ( pick == boxes.size() ) {
			break;
		}
		Box box = boxes[pick];
		const int axis = box.axis;
		// Sorting only this box's stretch of the list leaves the begin and end of the other boxes
		// valid.
		std::sort( bins.begin() + box.begin, bins.begin() + box.end, [&]( int a, int b ) {
			return Channel( a, axis ) < Channel( b, axis );
		} );
		uint64_t half = 0;
		size_t split = box.begin;
		// Moves bins to the low side while that side holds at most half the pixels, and stops one
		// short of the end so the high side is never empty. With counts 5, 3, 2 the first bin
		// makes exactly half and the second would make 8 of 10, so the split is 5 against 3 and 2.
		while ( split < box.end - 1 && ( half + hist[bins[split]].count ) * 2 <= box.count ) {
			half += hist[bins[split]].count;
			split++;
		}
		// The first bin alone held more than half, as with counts 6, 3, 1. It still has to form
		// the low box, because an empty box would divide by zero when its colour is averaged.
		if ( split == box.begin ) {
			split++;
		}
		Box low = box;
		Box high = box;
		low.end = split;
		high.begin = split;
		Measure( bins, hist, low );
		Measure( bins, hist, high );
		// The low part takes the place of the split box and the high part is appended, so the
		// boxes together still cover every used bin once.
		boxes[pick] = low;
		boxes.push_back( high );
	}

	std::vector<int> entryColour( boxes.size() * 3 );
	for ( size_t i = 0; i < boxes.size(); i++ ) {
		uint64_t sum[3] = { 0, 0, 0 };
		for ( size_t k = boxes[i].begin; k < boxes[i].end; k++ ) {
			for ( int c = 0; c < 3; c++ ) {
				sum[c] += hist[bins[k]].sum[c];
			}
		}
		for ( int c = 0; c < 3; c++ ) {
			// Adding half the count rounds to the nearest value: a sum of 7 over 2 pixels gives (7
			// + 1) / 2 = 4 rather than 3.
			const int v = static_cast<int>( ( sum[c] + boxes[i].count / 2 ) / boxes[i].count );
			entryColour[i * 3 + c] = v;
			out.palette[i * 3 + c] = static_cast<uint8_t>( v );
		}
	}
	// every bin to its nearest entry
	std::vector<uint8_t> map( kBins, 0 );
	// All entries are searched, not just the bin's own box, because the average of a neighbouring
	// box can lie closer. The starting distance of 1 << 30 is above the largest possible one, 3 *
	// 255 * 255 = 195075, so an entry is always found.
	for ( int bin : bins ) {
		const Bin & b = hist[bin];
		int mean[3];
		for ( int c = 0; c < 3; c++ ) {
			mean[c] = static_cast<int>( b.sum[c] / b.count );
		}
		int bestEntry = 0;
		int bestDistance = 1 << 30;
		for ( size_t i = 0; i < boxes.size(); i++ ) {
			int d = 0;
			for ( int c = 0; c < 3; c++ ) {
				const int e = mean[c] - entryColour[i * 3 + c];
				d += e * e;
			}
			if ( d < bestDistance ) {
				bestDistance = d;
				bestEntry = static_cast<int>( i );
			}
		}
		map[bin] = static_cast<uint8_t>( bestEntry );
	}
	for ( int y = 0; y < height; y++ ) {
		const uint32_t * row = pixels + static_cast<size_t>( y ) * stridePixels;
		for ( int x = 0; x < width; x++ ) {
			out.indices[static_cast<size_t>( y ) * width + x] = map[BinOf( row[x] )];
		}
	}
	out.colours = static_cast<int>( boxes.size() );
}

// Both limits fit the 16-bit sizes a GIF stores, and a size of zero would leave WritePending
// without a pixel to write.
bool GifWriter::SideInRange( int w, int h, std::string & why ) {
	if ( w < 1 || h < 1 || w > kMaxSide || h > kMaxSide ) {
		why = "a GIF frame is 1 to " + std::to_string( kMaxSide ) + " pixels on each side";
		return false;
	}
	return true;
}

// Closing here still writes the pending frame and the end of the file, but the reason for a
// failure is lost. A caller that needs to know the result calls Close itself first.
GifWriter::~GifWriter() {
	std::string ignored;
	Close( ignored );
}

bool GifWriter::Open( const std::string & path, int w, int h, std::string & why ) {
	std::string ignored;
	Close( ignored );
	// The size is checked before fopen, since opening with "wb" would already have emptied an
	// existing file.
	if ( !SideInRange( w, h, why ) ) {
		return false;
	}
	stream = std::fopen( path.c_str(), "wb" );
	if ( stream == nullptr ) {
		why = "cannot write " + path + ": " + std::strerror( errno );
		return false;
	}
	ownsStream = true;
	return Start( w, h, why );
}

bool GifWriter::Open( std::FILE * out, int w, int h, std::string & why ) {
	std::string ignored;
	Close( ignored );
	if ( !SideInRange( w, h, why ) ) {
		return false;
	}
	stream = out;
	ownsStream = false;
	return Start( w, h, why );
}

bool GifWriter::Open( int w, int h ) {
	std::string ignored;
	Close( ignored );
	return SideInRange( w, h, ignored ) && Start( w, h, ignored );
}

// giflib's output callback. A null stream means the GIF is kept in memory. Returning fewer bytes
// than asked is how a failure is reported to giflib, and bad_alloc is caught so that no exception
// travels through C code.
int GifWriter::Write( GifFileType * file, const uint8_t * data, int length ) {
	GifWriter * self = static_cast<GifWriter *>( file->UserData );
	if ( length <= 0 ) {
		return 0;
	}
	if ( self->stream == nullptr ) {
		try {
			self->buffer.insert( self->buffer.end(), data, data + length );
		} catch ( const std::bad_alloc & ) {
			self->writeErrno = ENOMEM;
			return 0;
		}
		return length;
	}
	const size_t n = std::fwrite( data, 1, static_cast<size_t>( length ), self->stream );
	// Keeps the errno of the first failed write, which later calls could overwrite, and uses EIO
	// when the library set none, so that writeErrno is nonzero after a failure.
	if ( n != static_cast<size_t>( length ) && self->writeErrno == 0 ) {
		self->writeErrno = errno != 0 ? errno : EIO;
	}
	return static_cast<int>( n );
}

// Prefers the saved errno to giflib's own error, which can say that a write failed but not why,
// for example a full disk. It returns false so that callers can return its result directly.
bool GifWriter::Fail( const char * what, int error, std::string & why ) {
	failed = true;
	if ( writeErrno != 0 ) {
		why = std::string( "write failed: " ) + std::strerror( writeErrno );
	} else {
		const char * reason = GifErrorString( error );
		why = std::string( what ) + ": " + ( reason != nullptr ? reason : "giflib error" );
	}
	return false;
}

// Resets what an earlier GIF left behind, so one writer can be used again. The buffer is cleared
// here and not in Close, which keeps bytes() readable after closing.
bool GifWriter::Start( int w, int h, std::string & why ) {
	width = w;
	height = h;
	written = 0;
	failed = false;
	writeErrno = 0;
	buffer.clear();
	shown.assign( static_cast<size_t>( w ) * h, 0 );
	pending.assign( static_cast<size_t>( w ) * h, 0 );
	pendingDelay = -1;

	int error = 0;
	gif = EGifOpen( this, &GifWriter::Write, &error );
	if ( gif == nullptr ) {
		return Fail( "cannot start the GIF", error, why );
	}
	// Extension blocks belong to GIF89a, so the version is chosen before the header goes out. The
	// screen gets no global colour table because every image carries its own.
	EGifSetGifVersion( gif, true );
	if ( EGifPutScreenDesc( gif, w, h, 8, 0, nullptr ) == GIF_ERROR ) {
		return Fail( "cannot write the GIF header", gif->Error, why );
	}
	// application extension: loop forever
	static const uint8_t application[11] = { 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0' };
	static const uint8_t loop[3] = { 0x01, 0x00, 0x00 };
	if ( EGifPutExtensionLeader( gif, APPLICATION_EXT_FUNC_CODE ) == GIF_ERROR ||
		EGifPutExtensionBlock( gif, sizeof( application ), application ) == GIF_ERROR ||
		EGifPutExtensionBlock( gif, sizeof( loop ), loop ) == GIF_ERROR ||
		EGifPutExtensionTrailer( gif ) == GIF_ERROR ) {
		return Fail( "cannot write the GIF header", gif->Error, why );
	}
	return true;
}

bool GifWriter::AddFrame( const uint32_t * pixels, int stridePixels, int delayCentiseconds, std::string & why ) {
	if ( gif == nullptr || failed ) {
		why = gif == nullptr ? "no GIF open" : "the GIF could not be written";
		return false;
	}
	if ( pixels == nullptr || stridePixels < width ) {
		why = "a frame needs a row of at least the GIF's width";
		return false;
	}
	const int delay = std::clamp( delayCentiseconds, 0, kMaxDelay );
	// Merging must not push the total past kMaxDelay, and the subtraction tests that before
	// adding. With 65000 pending and 600 more, 65000 is above 65535 - 600 = 64935, so the equal
	// frame starts a new pending one.
	bool same = pendingDelay >= 0 && pendingDelay <= kMaxDelay - delay;
	for ( int y = 0; y < height && same; y++ ) {
		const uint32_t * row = pixels + static_cast<size_t>( y ) * stridePixels;
		const uint32_t * held = &pending[static_cast<size_t>( y ) * width];
		for ( int x = 0; x < width; x++ ) {
			if ( ( row[x] & 0xffffffu ) != held[x] ) {
				same = false;
				break;
			}
		}
	}
	if ( same ) {
		pendingDelay += delay;
		return true;
	}
	if ( pendingDelay >= 0 && !WritePending( why ) ) {
		return false;
	}
	for ( int y = 0; y < height; y++ ) {
		const uint32_t * row = pixels + static_cast<size_t>( y ) * stridePixels;
		uint32_t * held = &pending[static_cast<size_t>( y ) * width];
		for ( int x = 0; x < width; x++ ) {
			// A copy is held, so the caller may draw the next frame into the same pixels. Alpha is
			// cut off here and in the comparison above, and a change in alpha alone does not make
			// a new frame.
			held[x] = row[x] & 0xffffffu;
		}
	}
	pendingDelay = delay;
	return true;
}

/*
================
GifWriter::WritePending

The first frame covers the screen; every later one only the rectangle
where it differs from what is shown, drawn over it and left in place.
A frame that differs nowhere (the rest of a delay too long for one GIF
frame) is one pixel.
================
*/
bool GifWriter::WritePending( std::string & why ) {
	int left = 0, top = 0, right = width - 1, bottom = height - 1;
	if ( written > 0 ) {
		// An inverted rectangle, which the first differing pixel turns into a real one.
		// Differences at (3, 2) and (7, 5) give columns 3 to 7 and rows 2 to 5, a rectangle of 5 x
		// 4.
		left = width;
		top = height;
		right = -1;
		bottom = -1;
		for ( int y = 0; y < height; y++ ) {
			const size_t at = static_cast<size_t>( y ) * width;
			for ( int x = 0; x < width; x++ ) {
				if ( pending[at + x] != shown[at + x] ) {
					left = std::min( left, x );
					right = std::max( right, x );
					top = std::min( top, y );
					bottom = y;
				}
			}
		}
		// Nothing differs, but the delay still needs an image to carry it, so the pixel at the top
		// left is drawn again.
		if ( right < 0 ) {
			left = right = top = bottom = 0;
		}
	}
	const int w = right - left + 1;
	const int h = bottom - top + 1;
	IndexedFrame frame;
	QuantiseFrame( &pending[static_cast<size_t>( top ) * width + left], w, h, width, frame );

	int bits = 1;
	// giflib takes colour tables whose length is a power of two: 5 colours need 3 bits and a table
	// of 8. With at most 256 colours bits stops at 8, which keeps the copying below inside the
	// palette.
	while ( ( 1 << bits ) < frame.colours ) {
		bits++;
	}
	std::vector<GifColorType> colours( static_cast<size_t>( 1 ) << bits );
	for ( size_t i = 0; i < colours.size(); i++ ) {
		colours[i].Red = frame.palette[i * 3 + 0];
		colours[i].Green = frame.palette[i * 3 + 1];
		colours[i].Blue = frame.palette[i * 3 + 2];
	}
	ColorMapObject * map = GifMakeMapObject( static_cast<int>( colours.size() ), colours.data() );
	if ( map == nullptr ) {
		return Fail( "cannot write a GIF frame", E_GIF_ERR_NOT_ENOUGH_MEM, why );
	}

	GraphicsControlBlock control;
	control.DisposalMode = DISPOSE_DO_NOT;
	control.UserInputFlag = false;
	control.DelayTime = pendingDelay;
	control.TransparentColor = NO_TRANSPARENT_COLOR;
	uint8_t extension[4];
	const size_t extensionLength = EGifGCBToExtension( &control, extension );
	// The graphics control block applies to the image that follows it, so it has to be written
	// before the image descriptor. The && stops at the first failure.
	bool ok = EGifPutExtension( gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>( extensionLength ), extension ) != GIF_ERROR &&
		EGifPutImageDesc( gif, left, top, w, h, false, map ) != GIF_ERROR;
	GifFreeMapObject( map );
	for ( int y = 0; y < h && ok; y++ ) {
		ok = EGifPutLine( gif, &frame.indices[static_cast<size_t>( y ) * w], w ) != GIF_ERROR;
	}
	if ( !ok ) {
		return Fail( "cannot write a GIF frame", gif->Error, why );
	}

	// what the frame leaves on screen: its colours as the table gives them
	for ( int y = 0; y < h; y++ ) {
		uint32_t * row = &shown[static_cast<size_t>( top + y ) * width + left];
		const uint8_t * index = &frame.indices[static_cast<size_t>( y ) * w];
		for ( int x = 0; x < w; x++ ) {
			const uint8_t * c = &frame.palette[index[x] * 3];
			// Holds the table's colours rather than the pending ones. A pixel that median cut only
			// approximated therefore counts as different when the next frame is compared, and is
			// drawn again even where the source did not change.
			row[x] = static_cast<uint32_t>( c[0] ) << 16 | static_cast<uint32_t>( c[1] ) << 8 | c[2];
		}
	}
	written++;
	pendingDelay = -1;
	return true;
}

// Writes the pending frame, then lets giflib end the file, and finishes with the stream, which
// must stay open until giflib is done. After an earlier failure the steps still release
// everything, but why is left alone. A second call finds nothing open and returns true.
bool GifWriter::Close( std::string & why ) {
	if ( gif == nullptr && stream == nullptr ) {
		return true;
	}
	bool ok = !failed;
	if ( ok && gif != nullptr && pendingDelay >= 0 ) {
		ok = WritePending( why );
	}
	if ( gif != nullptr ) {
		int error = 0;
		if ( EGifCloseFile( gif, &error ) == GIF_ERROR && ok ) {
			ok = Fail( "cannot finish the GIF", error, why );
		}
		gif = nullptr;
		if ( ok && writeErrno != 0 ) {
			ok = Fail( "cannot finish the GIF", E_GIF_ERR_WRITE_FAILED, why );
		}
	}
	if ( stream != nullptr ) {
		// Buffered bytes may fail only now, so the result of fclose counts. A stream owned by the
		// caller is flushed and checked instead, and stays open.
		const bool closed = ownsStream ? std::fclose( stream ) == 0 : std::fflush( stream ) == 0 && std::ferror( stream ) == 0;
		if ( !closed && ok ) {
			why = std::string( "write failed: " ) + std::strerror( errno );
			ok = false;
		}
		stream = nullptr;
		ownsStream = false;
	}
	pendingDelay = -1;
	return ok;
}

}

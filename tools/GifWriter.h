/*
===============================================================================

	An animated GIF written frame by frame through giflib, looping forever.

	Each frame is compared with the one shown before it: a frame equal to
	the one before is not written again but lengthens that frame's delay,
	and a frame that changes only a rectangle is written as that rectangle
	over what stays in place. So the writer holds one pending frame, written
	when a different one comes or on Close. Each written rectangle has its
	own colour table: its exact colours when it has at most 256, else 256
	found by median cut.

	Pixels come as 32-bit words 0xAARRGGBB (Cairo's ARGB32 in native order);
	alpha is ignored. Open(path) writes a file, Open(stream) a stream the
	caller owns and closes, Open() keeps the bytes in memory (bytes()).
	Failures are returned as false with the reason; after one, the writer
	only closes, and Close returns false too, leaving the reason as it is.

===============================================================================
*/
#ifndef TOOLS_GIFWRITER_H
#define TOOLS_GIFWRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GifFileType;

namespace tools {

// a frame reduced to at most 256 colours
struct IndexedFrame {
	std::vector<uint8_t> palette;  // 256 * 3 bytes, r g b
	std::vector<uint8_t> indices;  // one per pixel, row by row
	int colours = 0;			   // entries in use
};

void QuantiseFrame( const uint32_t * pixels, int width, int height, int stridePixels, IndexedFrame & out );

class GifWriter {
public:
	static constexpr int kMaxSide = 65535;
	static constexpr int kMaxDelay = 65535;	 // hundredths of a second in one GIF frame

	GifWriter() = default;
	~GifWriter();
	GifWriter( const GifWriter & ) = delete;
	GifWriter & operator=( const GifWriter & ) = delete;

	bool Open( const std::string & path, int width, int height, std::string & why );
	bool Open( std::FILE * stream, int width, int height, std::string & why );	// not closed here
	bool Open( int width, int height );											// in memory
	// delay: hundredths of a second, 0 to kMaxDelay
	bool AddFrame( const uint32_t * pixels, int stridePixels, int delayCentiseconds, std::string & why );
	bool Close( std::string & why );
	// the system's error of a failed write to the stream, 0 when none failed
	int writeError() const { return writeErrno; }
	const std::vector<uint8_t> & bytes() const { return buffer; }
	int framesWritten() const { return written; }  // GIF frames, after merging

private:
	static bool SideInRange( int width, int height, std::string & why );
	static int Write( GifFileType * gif, const uint8_t * data, int length );
	bool Start( int width, int height, std::string & why );
	bool WritePending( std::string & why );
	bool Fail( const char * what, int error, std::string & why );

	GifFileType * gif = nullptr;
	std::FILE * stream = nullptr;
	bool ownsStream = false;
	int writeErrno = 0;				// errno of a failed write to the stream
	std::vector<uint8_t> buffer;	// in memory: the GIF so far
	std::vector<uint32_t> shown;	// what the last written frame leaves on screen, 0xRRGGBB
	std::vector<uint32_t> pending;	// the frame not yet written
	int pendingDelay = -1;			// -1: none pending
	int width = 0;
	int height = 0;
	int written = 0;
	bool failed = false;
};

}

#endif

/*
===============================================================================

	An animated GIF written frame by frame: each frame quantised to its own
	table of 256 colours (exact when the frame has at most 256 colours,
	median cut otherwise), LZW-compressed, shown for a given delay, the
	whole animation looping forever.

	Pixels come as 32-bit words 0xAARRGGBB (Cairo's ARGB32 in native order);
	alpha is ignored. Open(path) streams to a file, Open() keeps the bytes
	in memory (bytes()). Failures are returned as false with the reason.

===============================================================================
*/
#ifndef TOOLS_GIFWRITER_H
#define TOOLS_GIFWRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

// a frame reduced to at most 256 colours
struct IndexedFrame {
	std::vector<uint8_t>	palette;			// 256 * 3 bytes, r g b
	std::vector<uint8_t>	indices;			// one per pixel, row by row
	int						colours = 0;		// entries in use
};

void		QuantiseFrame( const uint32_t * pixels, int width, int height, int stridePixels, IndexedFrame & out );

// GIF's variable-length LZW of 8-bit indices, packed LSB first (no sub-blocks)
void		LzwEncode( const uint8_t * indices, size_t count, std::vector<uint8_t> & out );

class GifWriter {
public:
							GifWriter() = default;
							~GifWriter();
							GifWriter( const GifWriter & ) = delete;
	GifWriter &				operator=( const GifWriter & ) = delete;

	bool					Open( const std::string & path, int width, int height, std::string & why );
	bool					Open( int width, int height );							// in memory
	bool					AddFrame( const uint32_t * pixels, int stridePixels, int delayCentiseconds, std::string & why );
	bool					Close( std::string & why );
	const std::vector<uint8_t> & bytes() const { return buffer; }

private:
	bool					Flush( std::string & why );
	void					Header();

	FILE *					file = nullptr;
	std::vector<uint8_t>	buffer;
	int						width = 0;
	int						height = 0;
	bool					open = false;
};

}

#endif

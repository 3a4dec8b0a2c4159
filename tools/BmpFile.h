/*
===============================================================================

	Pictures as Windows bitmap files (BMP), the format every authoring
	environment imports: the starter cast is written as them, and an
	author's own pictures are read from them.

	Written: 24 bits a pixel, uncompressed, rows from the bottom as the
	format has them, each padded to four bytes; alpha is dropped (the
	pictures are opaque).
	Read: 24 and 32 bits a pixel, uncompressed (or 32 bits with the usual
	masks), rows from the bottom or, with a negative height, from the
	top; every size and offset checked against the bytes there are, so
	a damaged file is refused with a reason, never read past its end.
	What is read comes out opaque.

===============================================================================
*/
#ifndef TOOLS_BMPFILE_H
#define TOOLS_BMPFILE_H

#include "StarterCast.h"

#include <string>

namespace tools {

constexpr int kMaxPictureSide = 4096;  // pixels, each way, of a picture read

// the file's bytes for image (at least 1 by 1)
std::string BmpBytes( const CastImage & image );
// the picture in bytes; false with why ("not a BMP file", ...), out unchanged
bool ReadBmp( const std::string & bytes, CastImage & out, std::string & why );

}

#endif

/*
===============================================================================

	Animated GIF writer: quantiser, LZW encoder and file layout.

===============================================================================
*/
#include "GifWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace tools {

namespace {

constexpr int kBins = 32768;		// 5 bits per channel

struct Bin {
	uint64_t	count = 0;
	uint64_t	sum[3] = { 0, 0, 0 };
};

int BinOf( uint32_t p ) {
	return static_cast<int>( ( ( p >> 19 ) & 0x1f ) << 10 | ( ( p >> 11 ) & 0x1f ) << 5 | ( ( p >> 3 ) & 0x1f ) );
}

int Channel( int bin, int c ) {
	return ( bin >> ( 10 - 5 * c ) ) & 0x1f;
}

struct Box {
	size_t		begin, end;			// bins [begin, end) of the sorted list
	uint64_t	count;
	int			axis;				// the longest side
	int			range;
};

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
		std::sort( bins.begin() + box.begin, bins.begin() + box.end, [&]( int a, int b ) {
			return Channel( a, axis ) < Channel( b, axis );
		} );
		uint64_t half = 0;
		size_t split = box.begin;
		while ( split < box.end - 1 && ( half + hist[bins[split]].count ) * 2 <= box.count ) {
			half += hist[bins[split]].count;
			split++;
		}
		if ( split == box.begin ) {
			split++;
		}
		Box low = box;
		Box high = box;
		low.end = split;
		high.begin = split;
		Measure( bins, hist, low );
		Measure( bins, hist, high );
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
			const int v = static_cast<int>( ( sum[c] + boxes[i].count / 2 ) / boxes[i].count );
			entryColour[i * 3 + c] = v;
			out.palette[i * 3 + c] = static_cast<uint8_t>( v );
		}
	}
	// every bin to its nearest entry
	std::vector<uint8_t> map( kBins, 0 );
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

/*
================
LzwEncode

Codes 0 to 255 are the indices, 256 clears the table, 257 ends the data;
codes start 9 bits wide and widen as the table grows, up to 12 bits, and
the table starts afresh when it is full.
================
*/
void LzwEncode( const uint8_t * indices, size_t count, std::vector<uint8_t> & out ) {
	constexpr int kClear = 256;
	constexpr int kEnd = 257;
	std::vector<uint16_t> next( 4096 * 256, 0 );		// code of (prefix code, index), 0 for none
	int codeSize = 9;
	int lastCode = kEnd;
	uint32_t bits = 0;
	int bitCount = 0;
	auto put = [&]( int code ) {
		bits |= static_cast<uint32_t>( code ) << bitCount;
		bitCount += codeSize;
		while ( bitCount >= 8 ) {
			out.push_back( static_cast<uint8_t>( bits ) );
			bits >>= 8;
			bitCount -= 8;
		}
	};

	put( kClear );
	int current = -1;
	for ( size_t i = 0; i < count; i++ ) {
		const int index = indices[i];
		if ( current < 0 ) {
			current = index;
			continue;
		}
		const uint16_t known = next[static_cast<size_t>( current ) * 256 + index];
		if ( known != 0 ) {
			current = known;
			continue;
		}
		put( current );
		next[static_cast<size_t>( current ) * 256 + index] = static_cast<uint16_t>( ++lastCode );
		if ( lastCode >= ( 1 << codeSize ) ) {
			codeSize++;
		}
		if ( lastCode == 4095 ) {
			put( kClear );
			std::fill( next.begin(), next.end(), 0 );
			codeSize = 9;
			lastCode = kEnd;
		}
		current = index;
	}
	if ( current >= 0 ) {
		put( current );
	}
	put( kEnd );
	if ( bitCount > 0 ) {
		out.push_back( static_cast<uint8_t>( bits ) );
	}
}

GifWriter::~GifWriter() {
	if ( file != nullptr ) {
		std::fclose( file );
	}
}

namespace {

void Put16( std::vector<uint8_t> & out, int v ) {
	out.push_back( static_cast<uint8_t>( v & 0xff ) );
	out.push_back( static_cast<uint8_t>( ( v >> 8 ) & 0xff ) );
}

}

void GifWriter::Header() {
	const char * sig = "GIF89a";
	buffer.insert( buffer.end(), sig, sig + 6 );
	Put16( buffer, width );
	Put16( buffer, height );
	buffer.push_back( 0x00 );			// no global colour table: each frame has its own
	buffer.push_back( 0x00 );			// background colour index
	buffer.push_back( 0x00 );			// square pixels
	// application extension: loop forever
	const uint8_t loop[] = { 0x21, 0xff, 0x0b, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00 };
	buffer.insert( buffer.end(), loop, loop + sizeof( loop ) );
}

bool GifWriter::Open( const std::string & path, int w, int h, std::string & why ) {
	if ( w < 1 || h < 1 || w > 65535 || h > 65535 ) {
		why = "a GIF frame is 1 to 65535 pixels on each side";
		return false;
	}
	file = std::fopen( path.c_str(), "wb" );
	if ( file == nullptr ) {
		why = "cannot write " + path + ": " + std::strerror( errno );
		return false;
	}
	width = w;
	height = h;
	open = true;
	buffer.clear();
	Header();
	return Flush( why );
}

bool GifWriter::Open( int w, int h ) {
	if ( w < 1 || h < 1 || w > 65535 || h > 65535 ) {
		return false;
	}
	width = w;
	height = h;
	open = true;
	buffer.clear();
	Header();
	return true;
}

bool GifWriter::Flush( std::string & why ) {
	if ( file == nullptr ) {
		return true;
	}
	if ( !buffer.empty() && std::fwrite( buffer.data(), 1, buffer.size(), file ) != buffer.size() ) {
		why = std::string( "write failed: " ) + std::strerror( errno );
		return false;
	}
	buffer.clear();
	return true;
}

bool GifWriter::AddFrame( const uint32_t * pixels, int stridePixels, int delayCentiseconds, std::string & why ) {
	if ( !open ) {
		why = "no GIF open";
		return false;
	}
	IndexedFrame frame;
	QuantiseFrame( pixels, width, height, stridePixels, frame );

	const int delay = std::clamp( delayCentiseconds, 0, 65535 );
	const uint8_t control[] = { 0x21, 0xf9, 0x04, 0x04, static_cast<uint8_t>( delay & 0xff ), static_cast<uint8_t>( delay >> 8 ), 0x00, 0x00 };
	buffer.insert( buffer.end(), control, control + sizeof( control ) );

	buffer.push_back( 0x2c );
	Put16( buffer, 0 );
	Put16( buffer, 0 );
	Put16( buffer, width );
	Put16( buffer, height );
	buffer.push_back( 0x87 );			// local colour table of 256 entries, not interlaced
	buffer.insert( buffer.end(), frame.palette.begin(), frame.palette.end() );

	buffer.push_back( 8 );				// minimum code size
	std::vector<uint8_t> data;
	LzwEncode( frame.indices.data(), frame.indices.size(), data );
	for ( size_t pos = 0; pos < data.size(); pos += 255 ) {
		const size_t n = std::min<size_t>( 255, data.size() - pos );
		buffer.push_back( static_cast<uint8_t>( n ) );
		buffer.insert( buffer.end(), data.begin() + pos, data.begin() + pos + n );
	}
	buffer.push_back( 0x00 );
	return Flush( why );
}

bool GifWriter::Close( std::string & why ) {
	if ( !open ) {
		return true;
	}
	open = false;
	buffer.push_back( 0x3b );
	bool ok = Flush( why );
	if ( file != nullptr ) {
		if ( std::fclose( file ) != 0 && ok ) {
			why = std::string( "write failed: " ) + std::strerror( errno );
			ok = false;
		}
		file = nullptr;
	}
	return ok;
}

}

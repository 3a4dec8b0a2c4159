/*
===============================================================================

	The starter cast's pictures, texel by texel.

===============================================================================
*/
#include "StarterCast.h"

#include "MazeCells.h"

#include <utility>

namespace tools {

namespace {

struct Colour8 {
	int r, g, b;
};

// a texel's own number: the same for the same place and stream in every build
uint32_t Hash( uint32_t x, uint32_t y, uint32_t stream ) {
	uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ stream * 0xcb1ab31fu;
	h ^= h >> 16;
	h *= 0x7feb352du;
	h ^= h >> 15;
	h *= 0x846ca68bu;
	h ^= h >> 16;
	return h;
}

// from -spread to spread
int Jitter( uint32_t x, uint32_t y, uint32_t stream, int spread ) {
	return static_cast<int>( Hash( x, y, stream ) % static_cast<uint32_t>( 2 * spread + 1 ) ) - spread;
}

int Channel( double c ) {
	return c <= 0.0 ? 0 : c >= 1.0 ? 255
								   : static_cast<int>( c * 255.0 + 0.5 );
}

Colour8 FromTable( const Rgb & c ) {
	return { Channel( c.r ), Channel( c.g ), Channel( c.b ) };
}

int Clamped( int v ) {
	return v < 0 ? 0 : v > 255 ? 255
							   : v;
}

// percent of c
Colour8 Toned( const Colour8 & c, int percent ) {
	return { Clamped( c.r * percent / 100 ), Clamped( c.g * percent / 100 ), Clamped( c.b * percent / 100 ) };
}

Colour8 Grey( const Colour8 & c, int percent ) {
	const int level = Clamped( ( c.r + c.g + c.b ) / 3 * percent / 100 );
	return { level, level, level };
}

// the relief of a raised block: lit on its top and left edges, shaded on its bottom and right
int Relief( int xx, int yy, int left, int top, int right, int bottom ) {
	if ( xx == left || yy == top ) {
		return 12;
	}
	if ( xx == right || yy == bottom ) {
		return -14;
	}
	return 0;
}

// courses of bricks 32 by 16, every other course shifted half a brick, mortar 2 wide above and left
Colour8 Brick( int x, int y, const Colour8 & base ) {
	const int course = y / 16;
	const int yy = y % 16;
	const int bx = ( x + ( course % 2 ) * 16 ) % kStarterCastSide;
	const int brick = bx / 32;
	const int xx = bx % 32;
	if ( xx < 2 || yy < 2 ) {
		return Grey( base, 150 + Jitter( x, y, 1, 10 ) );
	}
	int tone = 100 + Jitter( brick, course, 2, 12 ) + Relief( xx, yy, 2, 2, 31, 15 ) + Jitter( x, y, 3, 6 );
	if ( Hash( x, y, 4 ) % 29 == 0 ) {
		tone -= 18;	 // a fleck in the clay
	}
	return Toned( base, tone );
}

// tiles 32 square in a mild checker, grout 2 wide above and left; marked: a diamond laid into each
Colour8 Tile( int x, int y, const Colour8 & base, bool marked ) {
	const int tx = x / 32;
	const int ty = y / 32;
	const int xx = x % 32;
	const int yy = y % 32;
	if ( xx < 2 || yy < 2 ) {
		return Toned( base, 52 + Jitter( x, y, 5, 5 ) );
	}
	int tone = 100 - ( ( tx + ty ) % 2 ) * 9 + Jitter( tx, ty, 6, 5 ) + Relief( xx, yy, 2, 2, 31, 31 ) + Jitter( x, y, 7, 4 );
	if ( marked ) {
		const int dx = xx > 17 ? xx - 17 : 17 - xx;
		const int dy = yy > 17 ? yy - 17 : 17 - yy;
		if ( dx + dy == 8 ) {
			tone += 22;
		} else if ( dx + dy < 8 ) {
			tone -= 30;
		}
	}
	return Toned( base, tone );
}

// planks 16 high across the image, each row of boards 64 long with its joints shifted, streaks of grain
Colour8 Plank( int x, int y, const Colour8 & base ) {
	const int plank = y / 16;
	const int yy = y % 16;
	const int bx = ( x + static_cast<int>( Hash( plank, 0, 8 ) % 4 ) * 16 ) % kStarterCastSide;
	const int board = bx / 64;
	const int xx = bx % 64;
	if ( yy == 0 || xx == 0 ) {
		return Toned( base, 38 );
	}
	int tone = 100 + Jitter( plank, board, 9, 10 ) + Jitter( plank * 16 + yy, board, 10, 6 ) + Jitter( x / 4, y, 11, 3 );
	if ( yy == 1 ) {
		tone += 10;
	} else if ( yy == 15 ) {
		tone -= 12;
	}
	return Toned( base, tone );
}

// a trapdoor: a frame 10 wide, six upright boards, a brace from bottom left to top right and an iron ring
Colour8 Trapdoor( int x, int y, const Colour8 & base ) {
	const int last = kStarterCastSide - 1;
	const int dx = x - kStarterCastSide / 2;
	const int dy = y - kStarterCastSide / 2;
	const int r2 = dx * dx + dy * dy;
	if ( r2 >= 100 && r2 <= 196 ) {
		return { 58 + Jitter( x, y, 12, 6 ), 54, 50 };
	}
	const int edge = x < y ? ( x < last - y ? x : last - y ) : ( y < last - x ? y : last - x );
	if ( edge < 10 ) {
		int tone = 58 + Jitter( x, y, 13, 5 );
		if ( edge == 0 || edge == 9 ) {
			tone -= 16;
		}
		return Toned( base, tone );
	}
	const int across = x - 10 - ( last - 10 - y );	// 0 on the brace's middle line
	if ( across >= -6 && across <= 6 ) {
		return Toned( base, ( across == -6 || across == 6 ? 62 : 88 ) + Jitter( x, y, 14, 4 ) );
	}
	const int board = ( x - 10 ) / 18;
	const int xx = ( x - 10 ) % 18;
	if ( xx == 0 ) {
		return Toned( base, 45 );
	}
	return Toned( base, 100 + Jitter( board, 0, 15, 8 ) + Jitter( board, y / 3, 16, 4 ) + ( xx == 1 ? 8 : 0 ) );
}

enum class Material {
	Bricks,
	Tiles,
	MarkedTiles,
	Planks,
	Trapdoor
};

Material MaterialOf( const MemberKind & kind ) {
	if ( !kind.isFloor ) {
		return static_cast<Surface>( kind.index ) == Surface::Roof ? Material::Planks : Material::Bricks;
	}
	switch ( static_cast<MazeCell>( kind.index ) ) {
		case MazeCell::Marked: return Material::MarkedTiles;
		case MazeCell::Exit: return Material::Trapdoor;
		default: return Material::Tiles;
	}
}

}

bool StarterImage( const std::string & name, CastImage & out ) {
	for ( const MemberKind & kind : MemberKinds() ) {
		if ( name != kind.name ) {
			continue;
		}
		const Material material = MaterialOf( kind );
		const Colour8 base = FromTable( kind.colour );
		CastImage image;
		image.width = kStarterCastSide;
		image.height = kStarterCastSide;
		image.rgba.resize( static_cast<size_t>( kStarterCastSide ) * kStarterCastSide * 4 );
		uint8_t * p = image.rgba.data();
		for ( int y = 0; y < kStarterCastSide; y++ ) {
			for ( int x = 0; x < kStarterCastSide; x++ ) {
				Colour8 c = {};
				switch ( material ) {
					case Material::Bricks: c = Brick( x, y, base ); break;
					case Material::Tiles: c = Tile( x, y, base, false ); break;
					case Material::MarkedTiles: c = Tile( x, y, base, true ); break;
					case Material::Planks: c = Plank( x, y, base ); break;
					case Material::Trapdoor: c = Trapdoor( x, y, base ); break;
				}
				*p++ = static_cast<uint8_t>( Clamped( c.r ) );
				*p++ = static_cast<uint8_t>( Clamped( c.g ) );
				*p++ = static_cast<uint8_t>( Clamped( c.b ) );
				*p++ = 255;
			}
		}
		out = std::move( image );
		return true;
	}
	return false;
}

}

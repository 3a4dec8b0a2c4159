/*
===============================================================================

	The starter cast: a picture for every member kind, square with a side
	that is a power of two and opaque; the same bytes in every build
	(pinned digests: the shipped files and the page's pictures depend on
	it); each in the colour of its kind's flat fill, so a preview in flat
	colours and one with the pictures read alike.

===============================================================================
*/
#include "tools/MazeCells.h"
#include "tools/StarterCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace tools;

namespace {

uint64_t Fnv1a( const std::vector<uint8_t> & bytes ) {
	uint64_t h = 1469598103934665603ull;
	for ( const uint8_t b : bytes ) {
		h ^= b;
		h *= 1099511628211ull;
	}
	return h;
}

struct Pinned {
	const char * kind;
	uint64_t digest;  // FNV-1a of the RGBA bytes
};

// clang-format off
constexpr Pinned kPinned[] = {
	{ "floor",	0x41bce5285da9659aull },
	{ "roof",	0x3c244e465da4c9d1ull },
	{ "north",	0x85414d40f20b01b6ull },
	{ "east",	0x2bec9de325975a89ull },
	{ "south",	0xbd1dcb8f7f557013ull },
	{ "west",	0xb47977e8837cb866ull },
	{ "marked",	0xf8fffc806a174237ull },
	{ "exit",	0xb6995e503bdeceedull },
};
// clang-format on

TEST( StarterCast, EveryMemberKindHasItsPicture ) {
	for ( const MemberKind & kind : MemberKinds() ) {
		SCOPED_TRACE( kind.name );
		CastImage image;
		ASSERT_TRUE( StarterImage( kind.name, image ) );
		EXPECT_EQ( image.width, kStarterCastSide );
		EXPECT_EQ( image.height, kStarterCastSide );
		EXPECT_EQ( image.width & ( image.width - 1 ), 0 ) << "a power of two";
		ASSERT_EQ( image.rgba.size(), static_cast<size_t>( image.width ) * image.height * 4 );
		double mean[3] = {};
		bool opaque = true;
		for ( size_t i = 0; i < image.rgba.size(); i += 4 ) {
			for ( int c = 0; c < 3; c++ ) {
				mean[c] += image.rgba[i + c];
			}
			opaque = opaque && image.rgba[i + 3] == 255;
		}
		EXPECT_TRUE( opaque );
		const double texels = 255.0 * image.width * image.height;
		const double flat[3] = { kind.colour.r, kind.colour.g, kind.colour.b };
		for ( int c = 0; c < 3; c++ ) {
			EXPECT_NEAR( mean[c] / texels, flat[c], 0.15 ) << "channel " << c << " against the flat colour";
		}
	}
}

TEST( StarterCast, SameBytesInEveryBuild ) {
	for ( const Pinned & p : kPinned ) {
		SCOPED_TRACE( p.kind );
		CastImage image;
		ASSERT_TRUE( StarterImage( p.kind, image ) );
		EXPECT_EQ( Fnv1a( image.rgba ), p.digest );
	}
}

TEST( StarterCast, UnknownKindLeavesTheImage ) {
	CastImage image;
	image.width = 3;
	for ( const char * name : { "", "Floor", "wall", "floor " } ) {
		EXPECT_FALSE( StarterImage( name, image ) ) << name;
		EXPECT_EQ( image.width, 3 );
		EXPECT_TRUE( image.rgba.empty() );
	}
}

}

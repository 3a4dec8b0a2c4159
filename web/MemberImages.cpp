/*
===============================================================================

	The page's built-in member images: the starter cast, one picture for
	each member kind of the default member references.

===============================================================================
*/
#include "TexturedShapes.h"

#include "tools/MazeCells.h"
#include "tools/StarterCast.h"

#include <vector>

namespace web {

namespace {

// One picture and the member reference it answers to. The number comes from the default
// MemberRefs, so a lookup by another reference finds nothing.
struct Image {
	int membRef = 0;
	tools::CastImage picture;
};

const std::vector<Image> & Images() {
	// Built once, on the first call, and not changed afterwards, so the pixel pointers that
	// MemberImage hands out stay good for the rest of the program.
	static const std::vector<Image> images = [] {
		std::vector<Image> made;
		const tools::MemberRefs refs;
		for ( const tools::MemberKind & kind : tools::MemberKinds() ) {
			Image image;
			image.membRef = tools::RefOf( refs, kind );
			if ( tools::StarterImage( kind.name, image.picture ) ) {
				made.push_back( std::move( image ) );
			}
		}
		return made;
	}();
	return images;
}

}

bool MemberImage( int membRef, const unsigned char *& rgba, int & width, int & height ) {
	for ( const Image & image : Images() ) {
		// The first match wins. A miss returns false and leaves the three outputs as they were.
		if ( image.membRef == membRef ) {
			rgba = image.picture.rgba.data();
			width = image.picture.width;
			height = image.picture.height;
			return true;
		}
	}
	return false;
}

}

/*
	embed: a program that embeds Tarnwick's view object through its C
	interface. It makes a view of the built-in sample maze (SampleMaze.h),
	stands the camera at the maze's start, asks which quads it sees, and
	prints each record: ID, member reference, depth, the four corners on a
	640 x 480 stage. Then it turns the camera a quarter turn and counts
	again. Exit status 0 on success, 1 when a call fails.

	Build it against an installed Tarnwick with CMake (find_package) or
	pkg-config, see CMakeLists.txt and docs/embedding.md.
*/
#include <tarnwick/TarnwickView.h>

#include <stdio.h>

#include "SampleMaze.h"

static int Check( TnwInt32 code, const char * what ) {
	if ( code != kTnwOk ) {
		fprintf( stderr, "embed: %s failed: 0x%08X\n", what, (unsigned)code );
		return 0;
	}
	return 1;
}

static void PrintRecords( const TnwQuad * records, TnwInt32 count ) {
	TnwInt32 i;
	int c;
	for ( i = 0; i < count; i++ ) {
		const TnwQuad * q = &records[i];
		printf( "#ID %d #membRef %d #depth %.4f #quad", (int)q->id, (int)q->membRef, q->depth );
		for ( c = 0; c < 4; c++ ) {
			printf( " [%.4f, %.4f]", q->corners[c][0], q->corners[c][1] );
		}
		printf( "\n" );
	}
}

int main( void ) {
	TnwView * view = NULL;
	float camera[9];
	float turned[6];
	const float port[3] = { 320.0f, 240.0f, 320.0f };
	const TnwQuad * records = NULL;
	TnwInt32 count = 0;
	int i;
	int ok;

	for ( i = 0; i < 9; i++ ) {
		camera[i] = (float)kSampleCamera[i];
	}
	if ( !Check( TnwViewCreate( NULL, 640, 480, &view ), "TnwViewCreate" ) ) {
		return 1;
	}
	ok = Check( TnwViewNew( view, camera, 9 ), "TnwViewNew" ) &&
		 Check( TnwViewSetPortParameters( view, port, 3 ), "TnwViewSetPortParameters" ) &&
		 Check( TnwViewSetModelVertices( view, kSampleVertices, kSampleVertexCount ), "TnwViewSetModelVertices" ) &&
		 Check( TnwViewSetQuadDB( view, kSampleQuads, kSampleQuadCount ), "TnwViewSetQuadDB" ) &&
		 Check( TnwViewSetGridParameters( view, &kSampleGrid, 4 ), "TnwViewSetGridParameters" ) &&
		 Check( TnwViewSetGridLookUpTable( view, kSampleCells, kSampleColumns, kSampleRows ), "TnwViewSetGridLookUpTable" ) &&
		 Check( TnwViewGetQuadList( view, &records, &count ), "TnwViewGetQuadList" );
	if ( ok ) {
		printf( "%d quads seen from the start of the sample maze\n", (int)count );
		PrintRecords( records, count );
		/* a quarter turn to the right: phi grows clockwise */
		for ( i = 0; i < 6; i++ ) {
			turned[i] = camera[3 + i];
		}
		turned[0] = (float)( kSampleCamera[3] + 1.5707963267948966 );
		ok = Check( TnwViewNewViewAndPos( view, turned, 6 ), "TnwViewNewViewAndPos" ) &&
			 Check( TnwViewGetQuadList( view, &records, &count ), "TnwViewGetQuadList" );
		if ( ok ) {
			printf( "%d quads seen after a quarter turn\n", (int)count );
		}
	}
	TnwViewFree( view );
	return ok ? 0 : 1;
}

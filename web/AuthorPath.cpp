/*
===============================================================================

	web_author_path: what the page hands an author for a map and a pose,
	through the page's C interface, written to files, so that a test can
	take each where the author takes it (tarnwick maze, tarnwick run) and
	compare.

		web_author_path MAP NAME X Y HEADING WIDTH HEIGHT FOLDER

	loads the map text of MAP as the page does, under the name NAME, sets
	the picture to WIDTH x HEIGHT and the camera to X, Y, HEADING (grid
	cells, degrees), and writes into FOLDER:

		lists.txt	Save lists: the compiler's --lingo text
		lists.json	the compiler's --json text
		view.ls		the compiler's --session text at the camera
		camera.txt	Copy camera: the movie's call, the render command and
					the Windows line, one a line
		records.txt	the records of the page's view at the copied pose, as
					`tarnwick run --exact` prints them

	Exit status 0, 1 when the map, the module or a file failed, 2 for bad usage.

===============================================================================
*/
#include "PageInterface.h"

#include "tools/MazeText.h"
#include "tools/ViewSession.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool WriteText( const std::string & path, const std::string & text ) {
	std::ofstream f( path, std::ios::binary );
	f << text;
	f.close();
	if ( !f ) {
		std::fprintf( stderr, "web_author_path: cannot write %s\n", path.c_str() );
		return false;
	}
	return true;
}

int Fails( PageView * view, const char * what ) {
	int line = 0;
	int column = 0;
	const char * text = "";
	PageError( view, &line, &column, &text );
	std::fprintf( stderr, "web_author_path: %s failed: %s\n", what, text );
	PageDestroy( view );
	return 1;
}

}

int main( int argc, char ** argv ) {
	if ( argc != 9 ) {
		std::fprintf( stderr, "usage: web_author_path MAP NAME X Y HEADING WIDTH HEIGHT FOLDER\n" );
		return 2;
	}
	std::ifstream in( argv[1], std::ios::binary );
	std::stringstream map;
	map << in.rdbuf();
	if ( !in ) {
		std::fprintf( stderr, "web_author_path: cannot read %s\n", argv[1] );
		return 1;
	}
	const char * name = argv[2];
	const std::string folder = std::string( argv[8] ) + "/";
	PageView * view = nullptr;
	if ( PageCreate( nullptr, &view ) != kPageOk ) {
		std::fprintf( stderr, "web_author_path: the module did not load\n" );
		return 1;
	}
	if ( PageSetView( view, std::atoi( argv[6] ), std::atoi( argv[7] ), 128, 60.0 ) != kPageOk ) {
		return Fails( view, "PageSetView" );
	}
	if ( PageLoadMap( view, map.str().c_str(), name ) != kPageOk ) {
		return Fails( view, "PageLoadMap" );
	}
	if ( PageSetPose( view, std::atof( argv[3] ), std::atof( argv[4] ), std::atof( argv[5] ) ) != kPageOk ) {
		return Fails( view, "PageSetPose" );
	}
	const struct {
		int format;
		const char * file;
	} exports[] = { { kPageExportLingo, "lists.txt" }, { kPageExportJson, "lists.json" }, { kPageExportSession, "view.ls" } };
	for ( const auto & e : exports ) {
		const char * text = nullptr;
		if ( PageExport( view, e.format, name, &text ) != kPageOk ) {
			return Fails( view, "PageExport" );
		}
		if ( !WriteText( folder + e.file, text ) ) {
			PageDestroy( view );
			return 1;
		}
	}
	std::string camera;
	for ( int which : { kPageCameraCall, kPageCameraRender, kPageCameraWindows } ) {
		const char * text = nullptr;
		if ( PageCamera( view, which, name, &text ) != kPageOk ) {
			return Fails( view, "PageCamera" );
		}
		camera += std::string( text ) + "\n";
	}
	int count = 0;
	const double * r = nullptr;
	if ( PageQuery( view, &count ) != kPageOk || PageRecords( view, &r, &count ) != kPageOk ) {
		return Fails( view, "PageQuery" );
	}
	std::vector<tools::QuadRecord> records( static_cast<size_t>( count ) );
	for ( int i = 0; i < count; i++ ) {
		const double * q = r + i * kPageRecordSize;
		tools::QuadRecord & out = records[static_cast<size_t>( i )];
		out.id = static_cast<int>( q[kPageRecordId] );
		for ( int c = 0; c < 4; c++ ) {
			out.corner[c][0] = q[kPageRecordCorners + 2 * c];
			out.corner[c][1] = q[kPageRecordCorners + 2 * c + 1];
		}
		out.depth = q[kPageRecordDepth];
		out.membRef = static_cast<int>( q[kPageRecordMembRef] );
	}
	const bool written = WriteText( folder + "camera.txt", camera ) && WriteText( folder + "records.txt", tools::RecordsTranscriptLine( records ) + "\n" );
	return PageDestroy( view ) == kPageOk && written ? 0 : 1;
}

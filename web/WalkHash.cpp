/*
===============================================================================

	web_walk_hash: what the module returns over a fixed walk, as hashes,
	through the page's C interface, so that a native build, a WebAssembly
	build and the page itself can be compared bit for bit.

		web_walk_hash [OPTIONS] sample | generated SIDE [SEED]
			the left-hand walk of the map (at most --moves moves); prints
			"MAP: N frames, Q quads, hash H", H folding every frame's
			record hash; --frames also prints every frame
		web_walk_hash [OPTIONS] poses FILE sample | generated SIDE [SEED]
			one frame per line "X Y HEADING" of FILE; prints per line
			"Q H": the record count and record hash of that frame

		--module PATH	load a module file instead of the module linked in
		--size WxH		picture and stage mapping (640x480)
		--rays N		rays per view (128)
		--fov DEG		horizontal field of view (60)
		--moves N		the most moves of the walk (120)
		--exports		then, where the walk ends, the hash of each of the page's
						exports (lists, JSON, session) and Copy camera's texts

		web_walk_hash map FILE NAME
			loads the map text of FILE as the page does; prints "ok", or
			the error "NAME:LINE:COL: what" and exits with 1

	Exit status 0, 1 when the module or a map failed, 2 for bad usage.

===============================================================================
*/
#include "PageInterface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Args {
	const char * module = nullptr;
	int width = 640;
	int height = 480;
	int rays = 128;
	double fov = 60.0;
	int moves = 120;
	bool frames = false;
	bool exports = false;
	const char * posesFile = nullptr;
	std::string mapName;
	int side = 0;
	unsigned seed = 1;
};

int Usage() {
	std::fprintf( stderr, "usage: web_walk_hash [--module PATH] [--size WxH] [--rays N] [--fov DEG] [--moves N] [--frames] [--exports]\n"
						  "                     [poses FILE] sample | generated SIDE [SEED]\n" );
	return 2;
}

bool ParseArgs( int argc, char ** argv, Args & a ) {
	int i = 1;
	for ( ; i < argc && argv[i][0] == '-'; i++ ) {
		const char * o = argv[i];
		const char * v = i + 1 < argc ? argv[i + 1] : nullptr;
		if ( std::strcmp( o, "--frames" ) == 0 ) {
			a.frames = true;
			continue;
		}
		if ( std::strcmp( o, "--exports" ) == 0 ) {
			a.exports = true;
			continue;
		}
		if ( v == nullptr ) {
			return false;
		}
		i++;
		if ( std::strcmp( o, "--module" ) == 0 ) {
			a.module = v;
		} else if ( std::strcmp( o, "--size" ) == 0 ) {
			if ( std::sscanf( v, "%dx%d", &a.width, &a.height ) != 2 ) {
				return false;
			}
		} else if ( std::strcmp( o, "--rays" ) == 0 ) {
			a.rays = std::atoi( v );
		} else if ( std::strcmp( o, "--fov" ) == 0 ) {
			a.fov = std::strtod( v, nullptr );
		} else if ( std::strcmp( o, "--moves" ) == 0 ) {
			a.moves = std::atoi( v );
		} else {
			return false;
		}
	}
	if ( i + 1 < argc && std::strcmp( argv[i], "poses" ) == 0 ) {
		a.posesFile = argv[i + 1];
		i += 2;
	}
	if ( i >= argc ) {
		return false;
	}
	a.mapName = argv[i++];
	if ( a.mapName == "generated" ) {
		if ( i >= argc ) {
			return false;
		}
		a.side = std::atoi( argv[i++] );
		if ( i < argc ) {
			a.seed = static_cast<unsigned>( std::strtoul( argv[i++], nullptr, 10 ) );
		}
		a.mapName.append( 1, ' ' ).append( std::to_string( a.side ) ).append( 1, ' ' ).append( std::to_string( a.seed ) );
	} else if ( a.mapName != "sample" ) {
		return false;
	}
	return i == argc;
}

int Fail( PageView * view, const char * what ) {
	int line = 0;
	int column = 0;
	const char * text = "";
	if ( view != nullptr ) {
		PageError( view, &line, &column, &text );
		PageDestroy( view );
	}
	std::fprintf( stderr, "web_walk_hash: %s: %s\n", what, text );
	return 1;
}

// one frame: the camera placed, the query, its count and hash
bool Frame( PageView * view, double x, double y, double heading, int & count, const char *& hash ) {
	return PageSetPose( view, x, y, heading ) == kPageOk && PageQuery( view, &count ) == kPageOk &&
		PageRecordsHash( view, &hash ) == kPageOk;
}

}

// what the page hands an author where the camera stands: the exports by hash, the camera as text
static bool PrintExports( PageView * view ) {
	const char * const name = "my-maze.txt";
	const struct {
		int format;
		const char * label;
	} exports[] = { { kPageExportLingo, "lists" }, { kPageExportJson, "json" }, { kPageExportSession, "session" } };
	for ( const auto & e : exports ) {
		const char * text = nullptr;
		const char * hash = nullptr;
		if ( PageExport( view, e.format, name, &text ) != kPageOk || PageHashText( text, &hash ) != kPageOk ) {
			return false;
		}
		std::printf( "%s: %zu bytes, hash %s\n", e.label, std::strlen( text ), hash );
	}
	for ( int which : { kPageCameraCall, kPageCameraRender, kPageCameraWindows } ) {
		const char * text = nullptr;
		if ( PageCamera( view, which, name, &text ) != kPageOk ) {
			return false;
		}
		std::printf( "%s\n", text );
	}
	return true;
}

// the error the page shows for a map text
int CheckMap( const char * path, const char * name ) {
	FILE * f = std::fopen( path, "rb" );
	if ( f == nullptr ) {
		std::fprintf( stderr, "web_walk_hash: cannot read %s\n", path );
		return 1;
	}
	std::string text;
	char buffer[4096];
	for ( size_t n; ( n = std::fread( buffer, 1, sizeof( buffer ), f ) ) > 0; ) {
		text.append( buffer, n );
	}
	std::fclose( f );
	PageView * view = nullptr;
	if ( PageCreate( nullptr, &view ) != kPageOk ) {
		return 1;
	}
	const PageCode code = PageLoadMap( view, text.c_str(), name );
	int line = 0;
	int column = 0;
	const char * why = "";
	PageError( view, &line, &column, &why );
	std::printf( "%s\n", code == kPageOk ? "ok" : why );
	return PageDestroy( view ) == kPageOk && code == kPageOk ? 0 : 1;
}

int main( int argc, char ** argv ) {
	if ( argc == 4 && std::strcmp( argv[1], "map" ) == 0 ) {
		return CheckMap( argv[2], argv[3] );
	}
	Args a;
	if ( !ParseArgs( argc, argv, a ) ) {
		return Usage();
	}
	const char * text = nullptr;
	if ( a.side > 0 ? PageGenerateMaze( a.side, a.seed, &text ) != kPageOk : PageSampleText( &text ) != kPageOk ) {
		return Usage();
	}
	PageView * view = nullptr;
	if ( PageCreate( a.module, &view ) != kPageOk ) {
		std::fprintf( stderr, "web_walk_hash: cannot load the module\n" );
		return 1;
	}
	if ( PageSetView( view, a.width, a.height, a.rays, a.fov ) != kPageOk || PageLoadMap( view, text, a.mapName.c_str() ) != kPageOk ) {
		return Fail( view, "map" );
	}

	std::vector<double> poses;
	if ( a.posesFile != nullptr ) {
		FILE * f = std::fopen( a.posesFile, "r" );
		if ( f == nullptr ) {
			PageDestroy( view );
			std::fprintf( stderr, "web_walk_hash: cannot read %s\n", a.posesFile );
			return 1;
		}
		double p[3];
		while ( std::fscanf( f, "%lf %lf %lf", &p[0], &p[1], &p[2] ) == 3 ) {
			poses.insert( poses.end(), p, p + 3 );
		}
		std::fclose( f );
	} else {
		const double * walk = nullptr;
		int n = 0;
		if ( PagePlanWalk( view, a.moves, &walk, &n ) != kPageOk ) {
			return Fail( view, "walk" );
		}
		poses.assign( walk, walk + 3 * n );
	}

	std::string folded;
	long total = 0;
	const size_t frames = poses.size() / 3;
	for ( size_t i = 0; i < frames; i++ ) {
		int count = 0;
		const char * hash = nullptr;
		if ( !Frame( view, poses[3 * i], poses[3 * i + 1], poses[3 * i + 2], count, hash ) ) {
			return Fail( view, "query" );
		}
		if ( a.posesFile != nullptr ) {
			std::printf( "%d %s\n", count, hash );
		} else if ( a.frames ) {
			std::printf( "%zu %.17g %.17g %.17g %d %s\n", i, poses[3 * i], poses[3 * i + 1], poses[3 * i + 2], count, hash );
		}
		folded += hash;
		total += count;
	}
	if ( a.posesFile == nullptr ) {
		const char * hash = nullptr;
		PageHashText( folded.c_str(), &hash );
		std::printf( "%s: %zu frames, %ld quads, hash %s\n", a.mapName.c_str(), frames, total, hash );
	}
	if ( a.exports && !PrintExports( view ) ) {
		return Fail( view, "exports" );
	}
	if ( PageDestroy( view ) != kPageOk ) {
		std::fprintf( stderr, "web_walk_hash: the host still held values after the walk\n" );
		return 1;
	}
	return 0;
}

/*
===============================================================================

	web_frame_time: the time of a frame (PageSetPose, then PageQuery: the
	module's query and the stand-in host's values) over the left-hand walk
	of a map, so that the WebAssembly build can be held against the native
	one on the same frames (bench/run runs both).

		web_frame_time [--rays N] [--moves N] [--rounds R] sample | generated SIDE [SEED]

	Prints "MAP: N frames, R rounds, median frame T us, spread C %": the
	median over R rounds (15 unless given) of a round's mean frame, and the
	rounds' coefficient of variation; a round before them warms up. Exit
	status 0, 1 when the module or the map failed, 2 for bad usage. Counted
	by callgrind, two runs that differ only in R differ by the frames'
	instructions alone (bench/frame_instructions.py).

===============================================================================
*/
#include "PageInterface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main( int argc, char ** argv ) {
	int rays = 640;
	int moves = 120;
	int rounds = 15;
	int i = 1;
	for ( ; i + 1 < argc && std::strncmp( argv[i], "--", 2 ) == 0; i += 2 ) {
		const int v = std::atoi( argv[i + 1] );
		if ( std::strcmp( argv[i], "--rays" ) == 0 && v >= 1 && v <= 100000 ) {
			rays = v;
		} else if ( std::strcmp( argv[i], "--moves" ) == 0 && v >= 1 && v <= 100000 ) {
			moves = v;
		} else if ( std::strcmp( argv[i], "--rounds" ) == 0 && v >= 1 && v <= 1000 ) {
			rounds = v;
		} else {
			std::fprintf( stderr, "web_frame_time: bad option %s\n", argv[i] );
			return 2;
		}
	}
	const char * text = nullptr;
	std::string name = i < argc ? argv[i] : "";
	if ( name == "sample" && i + 1 == argc ) {
		PageSampleText( &text );
	} else if ( name == "generated" && i + 2 <= argc && i + 3 >= argc ) {
		const int side = std::atoi( argv[i + 1] );
		const unsigned seed = i + 2 < argc ? static_cast<unsigned>( std::strtoul( argv[i + 2], nullptr, 10 ) ) : 1u;
		if ( side < 5 || side > 256 || PageGenerateMaze( side, seed, &text ) != kPageOk ) {
			std::fprintf( stderr, "web_frame_time: bad maze size\n" );
			return 2;
		}
		name += ' ';
		name += argv[i + 1];
	} else {
		std::fprintf( stderr, "usage: web_frame_time [--rays N] [--moves N] [--rounds R] sample | generated SIDE [SEED]\n" );
		return 2;
	}

	PageView * view = nullptr;
	if ( PageCreate( nullptr, &view ) != kPageOk ) {
		std::fprintf( stderr, "web_frame_time: cannot load the module\n" );
		return 1;
	}
	const double * walk = nullptr;
	int n = 0;
	if ( PageSetView( view, 640, 480, rays, 60.0 ) != kPageOk || PageLoadMap( view, text, name.c_str() ) != kPageOk ||
		PagePlanWalk( view, moves, &walk, &n ) != kPageOk || n <= 0 ) {
		PageDestroy( view );
		std::fprintf( stderr, "web_frame_time: the map or its walk failed\n" );
		return 1;
	}
	const std::vector<double> poses( walk, walk + 3 * n );

	std::vector<double> means;
	for ( int round = 0; round <= rounds; round++ ) {  // round 0 warms up and is not counted
		const auto start = std::chrono::steady_clock::now();
		for ( int f = 0; f < n; f++ ) {
			int count = 0;
			if ( PageSetPose( view, poses[3 * f], poses[3 * f + 1], poses[3 * f + 2] ) != kPageOk || PageQuery( view, &count ) != kPageOk ) {
				PageDestroy( view );
				std::fprintf( stderr, "web_frame_time: a query failed\n" );
				return 1;
			}
		}
		const double us = std::chrono::duration<double, std::micro>( std::chrono::steady_clock::now() - start ).count();
		if ( round > 0 ) {
			means.push_back( us / n );
		}
	}
	std::vector<double> sorted = means;
	std::sort( sorted.begin(), sorted.end() );
	double sum = 0.0, sq = 0.0;
	for ( double m : means ) {
		sum += m;
		sq += m * m;
	}
	const double mean = sum / rounds;
	const double cv = std::sqrt( std::max( 0.0, sq / rounds - mean * mean ) ) / mean;
	std::printf( "%s: %d frames, %d rounds, median frame %.2f us, spread %.1f %%\n", name.c_str(), n, rounds, sorted[rounds / 2], 100.0 * cv );
	return PageDestroy( view ) == kPageOk ? 0 : 1;
}

/*
===============================================================================

	The maze the tool tests build, made one way for all of them: a map
	parsed (a map that does not parse fails the test with the compiler's
	own words), compiled, a camera set up on it, and the module's records
	for that camera from one session opened and closed again.

===============================================================================
*/
#ifndef TESTS_TOOLS_MAZESCENE_H
#define TESTS_TOOLS_MAZESCENE_H

#include "tools/MazeMap.h"
#include "tools/MazeModel.h"
#include "tools/ViewSession.h"
#include "tools/ViewSetup.h"

#include "standin/Module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tools_test {

inline tools::MazeMap ParseMap( const char * text ) {
	tools::MazeMap map;
	tools::MapError err;
	EXPECT_TRUE( tools::ParseMazeMap( text, map, err ) ) << tools::FormatMapError( "map", err );
	return map;
}

struct Scene {
	tools::MazeMap map;
	tools::MazeModel model;
	tools::ViewSetup setup;
};

// the map compiled with options, the camera set up by view
inline Scene MakeScene( const char * mapText, const tools::ViewOptions & view, const tools::MazeOptions & options = tools::MazeOptions() ) {
	Scene s;
	s.map = ParseMap( mapText );
	tools::CompileMaze( s.map, options, s.model );
	std::string why;
	EXPECT_TRUE( tools::MakeViewSetup( s.map, s.model, view, s.setup, why ) ) << why;
	return s;
}

// what the module beside the test returns for the scene's camera
inline std::vector<tools::QuadRecord> Query( const Scene & s ) {
	tools::ViewSession session;
	std::string why;
	std::vector<tools::QuadRecord> records;
	EXPECT_TRUE( session.Open( standin::DefaultModulePath(), why ) ) << why;
	EXPECT_TRUE( session.Load( s.model, s.setup, why ) ) << why;
	EXPECT_TRUE( session.QueryQuads( records, why ) ) << why;
	EXPECT_TRUE( session.Close( why ) ) << why;
	return records;
}

}

#endif

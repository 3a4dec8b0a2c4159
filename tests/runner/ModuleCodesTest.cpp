/*
===============================================================================

	The module codes: the runner's table is the authors' guide's table, row
	for row, and an error line on standard error carries the meaning while
	the transcript keeps the code alone.

===============================================================================
*/
#include "runner/ModuleCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST( ModuleCodes, TheGuidesTableIsTheRunnersTable ) {
	std::ifstream in( TARNWICK_SOURCE_DIR "/docs/movie-authors.md" );
	ASSERT_TRUE( in.good() );
	// | `0x80040002` | module | out of memory: ... |
	const std::regex row( "^\\| `(0x[0-9A-F]{8})` \\| ([^|]+) \\| (.+) \\|$" );
	std::vector<std::string> guide;
	std::string line;
	while ( std::getline( in, line ) ) {
		std::smatch m;
		if ( std::regex_match( line, m, row ) ) {
			guide.push_back( m[1].str() + " " + m[2].str() + " " + m[3].str() );
		}
	}
	std::vector<std::string> table;
	for ( size_t i = 0; i < runner::kModuleCodeCount; i++ ) {
		const runner::ModuleCode & c = runner::kModuleCodes[i];
		char code[16];
		std::snprintf( code, sizeof( code ), "0x%08X", static_cast<unsigned>( c.code ) );
		table.push_back( std::string( code ) + " " + c.source + " " + c.meaning );
	}
	EXPECT_EQ( guide, table );
	EXPECT_EQ( runner::ModuleCodeMeaning( static_cast<MoaError>( 0x80040006u ) ), std::string( "a declared argument is missing" ) );
	EXPECT_EQ( runner::ModuleCodeMeaning( static_cast<MoaError>( 0x12345678 ) ), nullptr );
}

}

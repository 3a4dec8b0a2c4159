/*
===============================================================================

	The picture formats' table: every format of one file a picture is
	written by its row's surface maker and encoder and comes out as a file
	of that format, each output name finds its row, and the READMEs list
	the formats the rows give.

===============================================================================
*/
#include "tools/OutputFile.h"
#include "tools/Pictures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using namespace tools;

namespace {

std::string ReadFile( const std::string & path ) {
	std::ifstream in( path, std::ios::binary );
	return std::string( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
}

// how a file of each format begins; a format added to the table needs its line here
const char * Signature( const char * name ) {
	static const struct {
		const char * name;
		const char * head;
	} kSignatures[] = { { "PNG", "\x89PNG\r\n\x1A\n" }, { "SVG", "<?xml" } };
	for ( const auto & s : kSignatures ) {
		if ( std::string( s.name ) == name ) {
			return s.head;
		}
	}
	return nullptr;
}

}

TEST( PictureFormats, EachSinglePictureFormatIsWrittenByItsRow ) {
	for ( const OutputFormat & f : kOutputFormats ) {
		if ( f.numbered || f.makeSurface == nullptr ) {
			continue;
		}
		SCOPED_TRACE( f.name );
		const char * head = Signature( f.name );
		ASSERT_NE( head, nullptr ) << "no signature for the format " << f.name;
		const std::string path = ::testing::TempDir() + "picture" + f.suffix;
		std::remove( path.c_str() );

		PictureFormat found;
		std::string why;
		ASSERT_TRUE( FormatOfOutput( f.command, "Picture" + std::string( f.suffix ), std::string(), found, why ) ) << why;
		EXPECT_EQ( found, f.format );

		OutputFile out;
		ASSERT_TRUE( out.Open( path, {}, why ) ) << why;
		const bool drawn = WritePicture(
			f.format, 8, 6, []( cairo_t * cr ) {
				cairo_set_source_rgb( cr, 1, 0, 0 );
				cairo_paint( cr );
			},
			out, why );
		ASSERT_TRUE( drawn ) << why;
		ASSERT_TRUE( out.Commit( why ) ) << why;
		EXPECT_EQ( ReadFile( path ).rfind( head, 0 ), 0u ) << path;
		std::remove( path.c_str() );
	}
}

TEST( PictureFormats, AFormatWithoutSinglePicturesIsRefused ) {
	for ( const OutputFormat & f : kOutputFormats ) {
		if ( !f.numbered && f.makeSurface != nullptr ) {
			continue;
		}
		SCOPED_TRACE( f.what );
		OutputFile out;
		std::string why;
		EXPECT_FALSE( WritePicture(
			f.format, 8, 6, []( cairo_t * ) {}, out, why ) );
		EXPECT_FALSE( why.empty() );
	}
}

// every README line that shows a picture command with its formats lists all of them, as the rows do,
// the archives' README names each command's formats, and the command line's conventions name the
// format each writes to standard output
TEST( PictureFormats, TheReadmeListsTheFormatsOfTheRows ) {
	const std::string readme = ReadFile( TARNWICK_SOURCE_DIR "/README.md" );
	ASSERT_FALSE( readme.empty() );
	for ( const char * command : { "render" } ) {
		SCOPED_TRACE( command );
		const std::string names = FormatNameList( command );
		std::istringstream lines( readme );
		std::string line;
		int listed = 0;
		while ( std::getline( lines, line ) ) {
			if ( line.find( std::string( "tarnwick " ) + command + " " ) == std::string::npos || line.find( " or " ) == std::string::npos ) {
				continue;
			}
			listed++;
			EXPECT_NE( line.find( names ), std::string::npos ) << "README: " << line << "\n  the formats are " << names;
		}
		EXPECT_GT( listed, 0 ) << "the README lists no formats of " << command;
	}
	// the archives' README: "`render` (a PNG or SVG ...", "`walk` (a GIF or PNG ..."
	const std::string archive = ReadFile( TARNWICK_SOURCE_DIR "/release/README.txt.in" );
	for ( const char * command : { "render", "walk" } ) {
		const std::string lead = std::string( "`" ) + command + "` (a ";
		const size_t at = archive.find( lead );
		ASSERT_NE( at, std::string::npos ) << "release/README.txt.in: no " << lead;
		const std::string names = FormatNameList( command );
		EXPECT_EQ( archive.substr( at + lead.size(), names.size() ), names ) << "release/README.txt.in: the formats of " << command;
		EXPECT_TRUE( std::isspace( static_cast<unsigned char>( archive[at + lead.size() + names.size()] ) ) ) << "release/README.txt.in: the formats of " << command;
	}
	const std::string conventions = ReadFile( TARNWICK_SOURCE_DIR "/docs/command-line.md" );
	for ( const char * command : { "render", "walk" } ) {
		const std::string toStandardOutput = std::string( "`" ) + command + " -o -` writes " + StandardOutputFormat( command ).name;
		EXPECT_NE( conventions.find( toStandardOutput ), std::string::npos ) << "docs/command-line.md: no " << toStandardOutput;
	}
}

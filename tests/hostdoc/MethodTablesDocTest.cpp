/*
===============================================================================

	The method tables of the documents read back against the interface's
	rows: docs/movie-authors.md names every script method with the
	arguments its line declares, and docs/embedding.md gives
	each method but forget its C function, declared in the C interface's
	header, with the names of the floats it takes. A new method row fails
	here until both documents have it.

===============================================================================
*/
#include "xtra/QuilScInterface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadSource( const std::string & path ) {
	std::ifstream in( TARNWICK_SOURCE_DIR + ( "/" + path ) );
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

std::string Trimmed( const std::string & s ) {
	const size_t b = s.find_first_not_of( ' ' );
	return b == std::string::npos ? std::string() : s.substr( b, s.find_last_not_of( ' ' ) - b + 1 );
}

// the cells of each row of the first table after the line heading, the header row left out
std::vector<std::vector<std::string>> TableAfter( const std::string & doc, const std::string & heading ) {
	std::vector<std::vector<std::string>> rows;
	const size_t at = doc.find( "\n" + heading + "\n" );
	if ( at == std::string::npos ) {
		return rows;
	}
	std::istringstream lines( doc.substr( at + 1 ) );
	std::string line;
	bool inTable = false;
	while ( std::getline( lines, line ) ) {
		if ( line.rfind( "|", 0 ) != 0 ) {
			if ( inTable ) {
				break;
			}
			continue;
		}
		inTable = true;
		std::vector<std::string> cells;
		std::istringstream row( line.substr( 1 ) );
		std::string cell;
		while ( std::getline( row, cell, '|' ) ) {
			cells.push_back( Trimmed( cell ) );
		}
		if ( cells[0].find( "---" ) == std::string::npos ) {
			rows.push_back( cells );
		}
	}
	if ( !rows.empty() ) {
		rows.erase( rows.begin() );
	}
	return rows;
}

struct Declared {
	std::string type;
	std::string name;
};

// the arguments a message-table line declares after `me`: "float alpha", ...
std::vector<Declared> DeclaredArgs( const std::string & line ) {
	std::vector<Declared> args;
	std::istringstream parts( line.substr( 0, line.find( " --" ) ) );
	std::string part;
	std::getline( parts, part, ',' );  // "name object me"
	while ( std::getline( parts, part, ',' ) ) {
		std::istringstream words( part );
		Declared d;
		words >> d.type >> d.name;
		args.push_back( d );
	}
	return args;
}

struct MethodRow {
	const char * method;  // the handler's spelling
	const char * name;
	const char * line;
};

// the row of the table that names the method in its first cell, or null
const std::vector<std::string> * RowOf( const std::vector<std::vector<std::string>> & rows, const char * name ) {
	for ( const auto & row : rows ) {
		if ( row.size() >= 3 && row[0] == std::string( "`" ) + name + "`" ) {
			return &row;
		}
	}
	return nullptr;
}

const MethodRow kRows[] = {
#define METHOD_ROW( method, name, lead, line ) { #method, name, line },
	QUILSC_METHODS( METHOD_ROW )
#undef METHOD_ROW
};

TEST( MethodTablesDoc, TheAuthorsGuideListsEveryMethodWithItsArguments ) {
	const auto rows = TableAfter( ReadSource( "docs/movie-authors.md" ), "## Methods" );
	EXPECT_EQ( rows.size(), std::size( kRows ) ) << "docs/movie-authors.md: one row a method";
	for ( const MethodRow & method : kRows ) {
		const std::vector<std::string> * row = RowOf( rows, method.name );
		ASSERT_NE( row, nullptr ) << "docs/movie-authors.md has no row for " << method.name;
		std::string args;
		for ( const Declared & d : DeclaredArgs( method.line ) ) {
			args += ( args.empty() ? "" : ", " ) + d.name;
		}
		EXPECT_EQ( ( *row )[1], args.empty() ? std::string() : "`" + args + "`" ) << method.name;
	}
}

TEST( MethodTablesDoc, TheEmbeddingGuideGivesEachMethodItsCFunction ) {
	const auto rows = TableAfter( ReadSource( "docs/embedding.md" ), "## The methods" );
	const std::string header = ReadSource( "core/TarnwickView.h" );
	std::vector<MethodRow> methods;
	for ( const MethodRow & r : kRows ) {
		if ( std::string( r.name ) != "forget" ) {	// answered by Call alone, nothing to compute
			methods.push_back( r );
		}
	}
	EXPECT_EQ( rows.size(), methods.size() ) << "docs/embedding.md: one row a method";
	for ( const MethodRow & method : methods ) {
		SCOPED_TRACE( method.name );
		const std::vector<std::string> * row = RowOf( rows, method.name );
		ASSERT_NE( row, nullptr ) << "docs/embedding.md has no row for " << method.name;
		const std::string function = std::string( "TnwView" ) + method.method;
		EXPECT_EQ( ( *row )[1].rfind( "`" + function + "( view, ", 0 ), 0u ) << ( *row )[1];
		EXPECT_NE( header.find( " TNW_CALL " + function + "( TnwView * view" ), std::string::npos ) << "core/TarnwickView.h declares no " << function;
		// a method of floats alone takes them as an array, named in the line's order
		const std::vector<Declared> args = DeclaredArgs( method.line );
		std::string floats;
		bool allFloats = !args.empty();
		for ( const Declared & d : args ) {
			allFloats = allFloats && d.type == "float";
			floats += ( floats.empty() ? "" : ", " ) + d.name;
		}
		if ( allFloats ) {
			EXPECT_EQ( ( *row )[2], std::to_string( args.size() ) + " floats: " + floats );
		}
	}
}

}

/*
===============================================================================

	The message table as the host must receive it, written out independently
	of the module's own copy, and that copy read back as the methods it
	declares (ExpectedMethods). Tests take their counts and names from here or
	from the interface description, never from a number of their own: the
	first selector past the table is ExpectedMethods().size().

===============================================================================
*/
#ifndef TESTS_BINDING_EXPECTEDMSGTABLE_H
#define TESTS_BINDING_EXPECTEDMSGTABLE_H

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

inline constexpr const char * kExpectedMsgTable =
	"xtra Tarnwick\n"
	"new object me, float alpha, float near, float far, float phi, float theta, float psi, float a, float b, float h\n"
	"forget object me -- don't call this\n"
	"-- Template handlers --\n"
	"newViewAndPos object me, float phi, float theta, float psi, float a, float b, float h -- set a new camera view point\n"
	"setPortParameters object me, float viewH, float viewV, float viewScale -- set the viewPort h, v offset and scale\n"
	"setModelVertices object me, object vertexList -- set the model vertex list\n"
	"setQuadDB object me, object quadDBList -- set the model quad database\n"
	"getQuadList object me -- get a list of transformed quads\n"
	"getQuadListByID object me, integer startQuadID, integer numQuads -- get a list of transformed quads starting at ID = startQuadID\n"
	"setGridParameters object me, integer dimx, integer dimy, float verticesScale, integer numRaysPerView -- set the maze-grid parameters of the maze\n"
	"setGridLookUpTable object me, object lookupList -- set the quad lookup table of the maze-grid\n";

// one method line of the expected table: its name and the arguments after `me`
struct ExpectedMethod {
	std::string name;
	std::vector<std::string> argTypes;
	std::vector<std::string> argNames;
};

// the methods of kExpectedMsgTable in selector order, read word by word:
// a method line is "name object me[, type name]... [-- comment]"; the xtra
// line and lines that are only a comment declare none
inline std::vector<ExpectedMethod> ExpectedMethods() {
	std::vector<ExpectedMethod> methods;
	std::istringstream lines( kExpectedMsgTable );
	std::string line;
	while ( std::getline( lines, line ) ) {
		line = line.substr( 0, line.find( "--" ) );
		std::istringstream words( line );
		ExpectedMethod m;
		std::string type, name;
		if ( !( words >> m.name ) || m.name == "xtra" || !( words >> type >> name ) ) {
			continue;
		}
		while ( words >> type >> name ) {  // "me," then ", type name" pairs
			if ( name.back() == ',' ) {
				name.pop_back();
			}
			m.argTypes.push_back( type );
			m.argNames.push_back( name );
		}
		methods.push_back( m );
	}
	return methods;
}

// lines of the expected table, each ended by a line feed
inline std::size_t ExpectedMsgTableLines() {
	std::size_t n = 0;
	for ( const char * p = kExpectedMsgTable; *p != '\0'; p++ ) {
		n += *p == '\n';
	}
	return n;
}

#endif

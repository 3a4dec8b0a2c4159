/*
===============================================================================

	The host's rule for names: Xtra names, method names, symbols and
	property keys compare without regard to ASCII letter case. Every piece
	of host-side code that matches a name (the loader, the runner's reader
	and session, the tools' view session) uses this one rule.

===============================================================================
*/
#ifndef STANDIN_NAMEFOLD_H
#define STANDIN_NAMEFOLD_H

#include <string>
#include <string_view>

namespace standin {

// the name with ASCII A-Z lowered; every other byte kept
inline std::string FoldName( std::string_view name ) {
	std::string s( name );
	for ( char & c : s ) {
		if ( c >= 'A' && c <= 'Z' ) {
			c = static_cast<char>( c - 'A' + 'a' );
		}
	}
	return s;
}

// true when the two names are the same under FoldName
inline bool SameName( std::string_view a, std::string_view b ) {
	if ( a.size() != b.size() ) {
		return false;
	}
	for ( size_t i = 0; i < a.size(); i++ ) {
		char x = a[i], y = b[i];
		if ( x >= 'A' && x <= 'Z' ) {
			x = static_cast<char>( x - 'A' + 'a' );
		}
		if ( y >= 'A' && y <= 'Z' ) {
			y = static_cast<char>( y - 'A' + 'a' );
		}
		if ( x != y ) {
			return false;
		}
	}
	return true;
}

}

#endif

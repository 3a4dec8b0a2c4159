/*
===============================================================================

	The one rule for the value of a numeric option, kept by every command:
	the value is written as it is, with nothing around it. An empty value,
	or one with a blank before or after it, is refused before it is read as
	a number, with the option named by the caller ("--heading: the value is
	empty"), so that no option reads an empty value as 0 or as not given.
	Header only, like the rest of this room.

===============================================================================
*/
#ifndef COMMAND_OPTIONVALUE_H
#define COMMAND_OPTIONVALUE_H

#include <string>

namespace command {

// why a numeric option's value is refused before it is read; empty when it is not
inline std::string BlankValueProblem( const std::string & value ) {
	if ( value.empty() ) {
		return "the value is empty";
	}
	const auto blank = []( char c ) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
	if ( blank( value.front() ) || blank( value.back() ) ) {
		return "'" + value + "' has a blank before or after it";
	}
	return std::string();
}

}

#endif

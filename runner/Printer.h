/*
===============================================================================

	The literal form of a host value, as a session transcript prints it.

	Integers in decimal; floats with four decimals (or, exact, the shortest
	decimal that reads back as the same double, with ".0" added when it
	would look like an integer); INF, -INF and NAN; "text"; #symbol; <Void>;
	[a, b] and [#k: v] with [] and [:] when empty; a view object as
	<Xtra child "NAME">.

	Floats are formatted with std::to_chars, never printf, so that every
	platform prints the same digits for the same double.

===============================================================================
*/
#ifndef RUNNER_PRINTER_H
#define RUNNER_PRINTER_H

#include "standin/Host.h"

#include <cstddef>
#include <string>

namespace runner {

constexpr size_t kMaxPrintBytes = 16 * 1024 * 1024;	 // the longest literal printed

struct PrintOptions {
	bool exact = false;					// shortest round-trip floats
	std::string xtraName = "Tarnwick";	// how view objects are named
	size_t maxBytes = kMaxPrintBytes;
};

// appends the literal form of v
void FormatFloat( double v, bool exact, std::string & out );

// appends the literal form of v to out; false, with out as it was, when the
// literal would be longer than options.maxBytes. Nested lists are walked
// without recursion.
bool FormatValue( const standin::Host & host, const MoaMmValue & v, const PrintOptions & options, std::string & out );

}

#endif

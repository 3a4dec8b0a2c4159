/*
	The printer: float forms, every value kind, and values too deep or too
	large to print in one piece.
*/
#include "runner/Printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace runner;

namespace {

TEST( Printer, FloatForms ) {
	struct Case {
		double v;
		const char * fixed;
		const char * exact;
	};
	// The fixed form rounds to four decimals, while the exact form has the shortest digits that
	// read back as the same double. So 1.5e-7 is 0.0000 in the one and 1.5e-07 in the other. A NaN
	// of either sign prints as NAN.
	const Case cases[] = {
		{ 370.0, "370.0000", "370.0" },
		{ -0.5, "-0.5000", "-0.5" },
		{ 1000000.0, "1000000.0000", "1e+06" },	 // shortest: the exponent form is shorter
		{ 0.1, "0.1000", "0.1" },
		{ 1e20, "100000000000000000000.0000", "1e+20" },
		{ 1.5e-7, "0.0000", "1.5e-07" },
		{ 2.00005, "2.0000", "2.00005" },  // the double lies just below 2.00005
		{ 3.141592653589793, "3.1416", "3.141592653589793" },
		{ 0.3f, "0.3000", "0.30000001192092896" },	// a single-precision result shows its own digits
		{ -3.0, "-3.0000", "-3.0" },
		{ std::numeric_limits<double>::max(), nullptr, "1.7976931348623157e+308" },
		{ std::numeric_limits<double>::infinity(), "INF", "INF" },
		{ -std::numeric_limits<double>::infinity(), "-INF", "-INF" },
		{ std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN" },
		{ -std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN" }
	};
	for ( const Case & c : cases ) {
		std::string fixed, exact;
		FormatFloat( c.v, false, fixed );
		FormatFloat( c.v, true, exact );
		if ( c.fixed != nullptr ) {
			EXPECT_EQ( fixed, c.fixed );
		} else {
			// The largest double has 309 digits before the point; the point and four decimals add
			// 5, 314 characters in all.
			EXPECT_EQ( fixed.size(), 309u + 5u );
		}
		EXPECT_EQ( exact, c.exact );
	}
}

class PrinterValues : public ::testing::Test {
protected:
	void TearDown() override {
		// Runs after each test of the fixture, so a test that forgets a release, or a printer that
		// keeps a reference, fails here.
		EXPECT_TRUE( host.alive().clean() );
	}
	// Takes over the caller's reference: v is released here, so a fresh value can be passed
	// straight in and must not be used again afterwards.
	std::string Print( MoaMmValue v, bool exact = false ) {
		PrintOptions options;
		options.exact = exact;
		std::string out;
		EXPECT_TRUE( FormatValue( host, v, options, out ) );
		host.release( v );
		return out;
	}
	standin::Host host;
};

TEST_F( PrinterValues, EveryKind ) {
	EXPECT_EQ( Print( host.makeInteger( -7 ) ), "-7" );
	EXPECT_EQ( Print( host.makeFloat( 2.5 ) ), "2.5000" );
	EXPECT_EQ( Print( host.makeFloat( 2.5 ), true ), "2.5" );
	EXPECT_EQ( Print( host.makeString( "abc" ) ), "\"abc\"" );
	EXPECT_EQ( Print( host.makeVoid() ), "<Void>" );
	EXPECT_EQ( Print( host.makeList() ), "[]" );
	EXPECT_EQ( Print( host.makePropList() ), "[:]" );

	MoaMmValue first = host.makeSymbol( "North" );
	EXPECT_EQ( Print( host.makeSymbol( "NORTH" ) ), "#North" );	 // the spelling first seen
	host.release( first );

	MoaMmValue list = host.makeList();
	MoaMmValue items[] = { host.makeInteger( 1 ), host.makeFloat( 2.5 ), host.makeSymbol( "a" ) };
	for ( MoaMmValue & v : items ) {
		host.append( list, v );
		host.release( v );
	}
	MoaMmValue plist = host.makePropList();
	MoaMmValue key = host.makeSymbol( "ID" );
	MoaMmValue seven = host.makeInteger( 7 );
	host.appendProp( plist, key, seven );
	host.appendProp( plist, list, list );  // keys may be any value
	host.release( key );
	host.release( seven );
	host.release( list );
	EXPECT_EQ( Print( plist ), "[#ID: 7, [1, 2.5000, #a]: [1, 2.5000, #a]]" );
}

// a list nested far deeper than any recursion could go is printed all the same
TEST_F( PrinterValues, DeepNestingWithoutRecursion ) {
	const int depth = 200000;
	MoaMmValue v = host.makeInteger( 0 );
	MoaMmValue key = host.makeSymbol( "k" );
	for ( int i = 0; i < depth; i++ ) {
		// The last i is 199999, an odd number, so the outermost value is a property list around a
		// list; that is why the text must begin with [#k: [[#k.
		MoaMmValue outer = ( i % 2 == 0 ) ? host.makeList() : host.makePropList();
		if ( i % 2 == 0 ) {
			host.append( outer, v );
		} else {
			host.appendProp( outer, key, v );
		}
		// The outer value now holds v, so handing on the reference this way leaves one release at
		// the end to free every level.
		host.release( v );
		v = outer;
	}
	host.release( key );
	PrintOptions options;
	std::string out;
	EXPECT_TRUE( FormatValue( host, v, options, out ) );
	EXPECT_EQ( out.substr( 0, 9 ), "[#k: [[#k" );
	EXPECT_EQ( out.substr( out.size() - 4 ), "]]]]" );
	host.release( v );
}

TEST_F( PrinterValues, RefusesALiteralBeyondTheLimit ) {
	MoaMmValue list = host.makeList();
	MoaMmValue n = host.makeInteger( 12345 );
	for ( int i = 0; i < 1000; i++ ) {
		host.append( list, n );
	}
	host.release( n );
	PrintOptions options;
	options.maxBytes = 1000;
	// A refused value must leave the old text in place, so out starts with something to lose.
	std::string out = "kept";
	EXPECT_FALSE( FormatValue( host, list, options, out ) );
	EXPECT_EQ( out, "kept" );
	// 1000 numbers of 5 digits, 999 separators of 2 bytes and 2 brackets make 5000 + 1998 + 2 =
	// 7000 bytes, so a text exactly at the limit is still accepted.
	options.maxBytes = 7000;
	EXPECT_TRUE( FormatValue( host, list, options, out ) );
	host.release( list );
}

}

/*
===============================================================================

	The range table of the tools' numeric options: every option that takes
	a number has a row and says its range in its help, is checked against
	it when its command runs, each range reads and checks as its form says,
	and the list of bounds in docs/command-line.md is the rows' in their
	order.

===============================================================================
*/
#include "tools/Commands.h"
#include "tools/CommandSupport.h"

#include "command/Exit.h"

#include <CLI/CLI.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tools::InRange;
using tools::RangeError;
using tools::RangeOf;
using tools::RangePhrase;

TEST( OptionRanges, EveryNumericOptionHasARowAndSaysItsRange ) {
	CLI::App app( "", "tarnwick" );
	command::Outcome outcome;
	tools::RegisterCommands( app, outcome );
	int numeric = 0;
	for ( const CLI::App * command : app.get_subcommands( []( const CLI::App * ) { return true; } ) ) {
		for ( const CLI::Option * option : command->get_options() ) {
			const std::string type = option->get_type_name();
			const std::string name = option->get_name( false, true );
			const tools::OptionRange * range = tools::FindRange( name );
			if ( type.rfind( "FLOAT", 0 ) == 0 || type.rfind( "INT", 0 ) == 0 || type.rfind( "UINT", 0 ) == 0 ) {
				EXPECT_NE( range, nullptr ) << command->get_name() << " " << name << " takes a number and has no row";
			}
			if ( range != nullptr ) {
				numeric++;
				const std::string help = option->get_description();
				const std::string said = " (" + RangePhrase( *range ) + ")";
				EXPECT_TRUE( help.size() > said.size() && help.compare( help.size() - said.size(), said.size(), said ) == 0 ) << command->get_name() << " " << name << ": " << help;
			}
		}
	}
	EXPECT_GT( numeric, 0 );
}

// a value just outside the row's range, as it is written on the command line
std::string OutsideValue( const tools::OptionRange & r ) {
	std::string one;
	switch ( r.form ) {
		case tools::RangeForm::Whole:
			one = std::to_string( static_cast<long long>( r.hi ) + 1 );
			break;
		case tools::RangeForm::FromBelow:
		case tools::RangeForm::SizeBelow:
			one = r.hi >= 1e9 ? "1e9" : std::to_string( static_cast<long long>( r.hi ) );
			break;
		case tools::RangeForm::Finite:
			one = "inf";
			break;
	}
	return r.pair != 0 ? one + r.pair + one : one;
}

// every option with a row is checked against it when the command runs, before any input is
// read: a value just outside its range is refused with the row's error
TEST( OptionRanges, EveryRangedOptionIsCheckedWhenTheCommandRuns ) {
	CLI::App all( "", "tarnwick" );
	command::Outcome unused;
	tools::RegisterCommands( all, unused );
	int checked = 0;
	for ( const CLI::App * command : all.get_subcommands( []( const CLI::App * ) { return true; } ) ) {
		for ( const CLI::Option * option : command->get_options() ) {
			const std::string name = option->get_name( false, true );
			const tools::OptionRange * range = tools::FindRange( name );
			if ( range == nullptr || range->option[1] != '-' ) {
				continue;  // the member options' range is their type's, which the parser keeps
			}
			SCOPED_TRACE( command->get_name() + " " + name );
			CLI::App app( "", "tarnwick" );
			command::Outcome outcome;
			tools::RegisterCommands( app, outcome );
			// maze takes --size only for a session script
			std::vector<std::string> args = { command->get_name(), name, OutsideValue( *range ) };
			if ( command->get_name() == "maze" ) {
				args.push_back( "--session" );
			}
			std::reverse( args.begin(), args.end() );
			app.parse( args );
			EXPECT_EQ( outcome.code, command::kExitBadInput );
			EXPECT_EQ( outcome.why, RangeError( *range ) );
			checked++;
		}
	}
	EXPECT_GT( checked, 0 );
}

TEST( OptionRanges, EachFormReadsAndChecksAsItSays ) {
	const double inf = std::numeric_limits<double>::infinity();
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const struct {
		const char * option;
		const char * phrase;
		double in[3];
		double out[3];
	} cases[] = {
		{ "--fov", "from 0.001 to below 180", { 0.001, 60, 179.99 }, { 180, 0.0009, nan } },
		{ "--scale", "from 1e-38 to below 1e9", { 1e-38, 100, 999999999 }, { 1e9, 1e-39, -1 } },
		{ "--rays", "from 1 to 100000", { 1, 128, 100000 }, { 0, 100001, 1.5 } },
		{ "--size", "whole numbers from 2x2 to 8192x8192", { 2, 640, 8192 }, { 1, 8193, 2.5 } },
		{ "--heading", "a finite number below 1e9 in size", { -999999999, 0, 1e8 }, { 1e9, -inf, nan } },
		{ "--pos", "two finite numbers", { -1e300, 0, 1e300 }, { inf, -inf, nan } },
		{ "--delay", "from 0 to 65535", { 0, 8, 65535 }, { -1, 65536, 0.5 } },
		{ "--floor-member", "from -2147483648 to 2147483647", { -2147483648.0, 0, 2147483647.0 }, { 2147483648.0, -2147483649.0, 0.5 } },
	};
	for ( const auto & c : cases ) {
		SCOPED_TRACE( c.option );
		EXPECT_EQ( RangePhrase( RangeOf( c.option ) ), c.phrase );
		EXPECT_EQ( tools::RangeError( RangeOf( c.option ) ).rfind( std::string( RangeOf( c.option ).option ) + " must be " + c.phrase, 0 ), 0u );
		for ( double v : c.in ) {
			EXPECT_TRUE( InRange( RangeOf( c.option ), v ) ) << v;
		}
		for ( double v : c.out ) {
			EXPECT_FALSE( InRange( RangeOf( c.option ), v ) ) << v;
		}
	}
}

TEST( OptionRanges, TheCommandLineGuideListsTheRows ) {
	std::ifstream in( TARNWICK_SOURCE_DIR "/docs/command-line.md" );
	ASSERT_TRUE( in.good() );
	std::string item;  // "- **Bounds before work**: ...", its lines joined by spaces
	std::string line;
	while ( std::getline( in, line ) ) {
		if ( line.rfind( "- **Bounds before work**", 0 ) == 0 || ( !item.empty() && line.rfind( "  ", 0 ) == 0 ) ) {
			item += ( item.empty() ? "" : " " ) + line.substr( line.find_first_not_of( ' ' ) );
		} else if ( !item.empty() ) {
			break;
		}
	}
	std::string expected;
	for ( const tools::OptionRange & r : tools::kOptionRanges ) {
		const std::string name = r.option[1] == '-' ? r.option : std::string( "--KIND" ) + r.option;
		expected += ( expected.empty() ? "" : ", " ) + ( "`" + name + "` " ) + RangePhrase( r );
	}
	EXPECT_NE( item.find( expected ), std::string::npos ) << "docs/command-line.md, Bounds before work, should list:\n"
														  << expected << "\nit says:\n"
														  << item;
}

}

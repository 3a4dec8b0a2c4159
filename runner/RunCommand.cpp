/*
===============================================================================

	The run subcommand.

	Fault injection counts every request the host sees, from loading the
	module on: --fail-alloc 1 refuses the class-info array, 2 the
	registration interface, and the later ones what the script's calls ask.

===============================================================================
*/
#include "RunCommand.h"

#include "CDoor.h"
#include "SessionRun.h"

#include "command/OptionValue.h"
#include "standin/CallerEnv.h"
#include "standin/ModuleFile.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

namespace runner {

namespace {

// the whole file, refusing one beyond the size limit; false with why
bool ReadFile( const std::string & path, std::string & text, std::string & why ) {
	const bool standardInput = path == "-";
	std::error_code ec;
	// On some platforms fopen opens a directory and only the read fails, so directories are turned
	// away first. The error_code form does not throw; a path that cannot be examined goes on to
	// fopen, which gives the reason.
	if ( !standardInput && std::filesystem::is_directory( path, ec ) ) {
		why = std::strerror( EISDIR );
		return false;
	}
	std::FILE * f = standardInput ? stdin : std::fopen( path.c_str(), "rb" );
	if ( f == nullptr ) {
		why = std::strerror( errno );
		return false;
	}
	text.clear();
	char buf[65536];
	bool ok = true;
	while ( true ) {
		size_t n = std::fread( buf, 1, sizeof( buf ), f );
		text.append( buf, n );
		// Tested after each block, so an oversized or endless input is dropped at most one buffer
		// beyond the limit.
		if ( text.size() > kMaxScriptBytes ) {
			why = "script too large (more than " + std::to_string( kMaxScriptBytes ) + " bytes)";
			ok = false;
			break;
		}
		// fread comes back short only at the end of the input or on an error, and ferror tells the
		// two apart.
		if ( n < sizeof( buf ) ) {
			if ( std::ferror( f ) ) {
				why = errno != 0 ? std::strerror( errno ) : "read error";
				ok = false;
			}
			break;
		}
	}
	// Standard input was not opened here, so it is left open.
	if ( !standardInput ) {
		std::fclose( f );
	}
	if ( text.compare( 0, 3, "\xEF\xBB\xBF" ) == 0 ) {
		text.erase( 0, 3 );	 // a UTF-8 byte-order mark, as some editors save one
	}
	return ok;
}

}

// Splits at the first x, and each half must be used up whole by from_chars: `640x480x2`, `640
// x480` and `+640x480` are refused, while `-640x480` gives -640 and 480. width and height are
// written only on success.
bool ParseStageSize( const std::string & text, int32_t & width, int32_t & height ) {
	size_t x = text.find_first_of( "xX" );
	if ( x == std::string::npos || x == 0 || x + 1 >= text.size() ) {
		return false;
	}
	const char * end = text.data() + text.size();
	int32_t w = 0;
	int32_t h = 0;
	auto rw = std::from_chars( text.data(), text.data() + x, w );
	auto rh = std::from_chars( text.data() + x + 1, end, h );
	if ( rw.ec != std::errc() || rw.ptr != text.data() + x || rh.ec != std::errc() || rh.ptr != end || w == 0 || h == 0 ) {
		return false;
	}
	width = w;
	height = h;
	return true;
}

// The order matters: environment, script and syntax are settled before the module is loaded, so
// bad input returns without touching it. After that come the load, the statements, the flush of
// the transcript and, on request, unloading and the leak report.
command::Outcome RunSessionOutcome( const RunOptions & options, std::ostream & out, std::ostream & err ) {
	using command::BadInput;
	std::string why;
	// the environment's name before a byte of the script is read
	if ( !standin::Module::setCallerEnv( options.fpEnv, why ) ) {
		return BadInput( "--fp-env: " + why );
	}
	std::string text;
	const std::string name = options.file == "-" ? std::string( "standard input" ) : options.file;
	if ( !ReadFile( options.file, text, why ) ) {
		return BadInput( "cannot read " + name + ": " + why );
	}
	// checked whole first, so that nothing runs when any of it is wrong; then run one line at a time
	SyntaxError syntax;
	if ( !ForEachStatement( text, syntax, []( Statement & ) {} ) ) {
		return BadInput( name + ":" + std::to_string( syntax.line ) + ":" + std::to_string( syntax.column ) + ": syntax error: " + syntax.message );
	}

	SessionConfig config;
	config.module = options.module.empty() ? standin::DefaultModulePath() : options.module;
	config.exact = options.exact;
	config.stageWidth = options.stageWidth;
	config.stageHeight = options.stageHeight;
	config.failAlloc = options.failAlloc;
	config.failValue = options.failValue;
	config.hollowConversion = options.hollowConversion;
	config.noPlayer = options.noPlayer;
	// readLists reads beside the script, as a movie's script reads beside the movie
	config.readsLists = true;
	// A script named without a folder has an empty parent path, the same value that standard input
	// gets.
	config.listsFolder = options.file == "-" ? std::string() : std::filesystem::path( options.file ).parent_path().string();
	SessionRun run( config );
	if ( !run.Load( why ) ) {
		std::string what = "cannot load module " + config.module + ": " + why;
		// Only a missing default module gets the list of places. A module named by the user, or
		// one that exists but does not load, keeps the short message with its reason.
		if ( options.module.empty() && standin::ModuleFileFault( config.module ) == "no such file" ) {
			// the module of the program: say every place it was looked for
			const std::vector<std::string> places = standin::DefaultModulePlaces();
			what = "cannot load module " + std::filesystem::path( config.module ).filename().string() + ": no such file in any place looked in: ";
			for ( size_t i = 0; i < places.size(); i++ ) {
				what += ( i > 0 ? ", " : "" ) + places[i];
			}
		}
		command::Outcome failed{ run.ExitCode( options.checkLeaks ), what };
		// The reason is printed here so that it stands before the leak report, then cleared so
		// that RunSession does not print it a second time.
		if ( options.checkLeaks ) {
			err << "tarnwick run: " << failed.why << '\n';
			failed.why.clear();
			run.ReportLeaks( err );
		}
		return failed;
	}
	if ( options.door == "c" ) {
		// Checked before Begin, so no statement runs through a door that lacks one of the methods;
		// the message names just the first one.
		const std::vector<std::string> missing = MethodsWithoutEntry( run.module()->methods() );
		if ( !missing.empty() ) {
			return command::Failed( "the C door has no entry for the module's method " + missing.front() );
		}
	}
	// The C door keeps a reference to this target for its method table and name, so this one must
	// be built first and outlive it. Both are built whichever door was chosen.
	ModuleTarget moduleTarget( *run.module() );
	// a view object of a host without a player is centred on the stage origin, as one on a 0 x 0 stage
	CDoorTarget cDoor( run.host(), moduleTarget, options.noPlayer ? 0 : options.stageWidth, options.noPlayer ? 0 : options.stageHeight );
	run.Begin( out, options.door == "c" ? &cDoor : nullptr, &err, name );
	int outputError = 0;
	// The same text passed this reader above, so the result is not looked at again.
	ForEachStatement( text, syntax, [&]( Statement & statement ) {
		// The callback has no way to stop the reader, so after a failed write the remaining
		// statements are still parsed but not run.
		if ( outputError == 0 ) {
			run.Run( statement );
			if ( !out ) {
				// errno is saved at once, before later calls can change it; EIO stands in when the
				// stream failed without setting it.
				outputError = errno != 0 ? errno : EIO;
			}
		}
	} );
	run.End();
	// Cleared so that a value found after the flush comes from the flush and not from some earlier
	// call.
	errno = 0;
	out.flush();
	if ( outputError == 0 && !out ) {
		outputError = errno;
	}
	// The flush can fail and leave errno at 0, so the stream itself is tested as well and EIO is
	// reported in that case.
	if ( outputError != 0 || !out ) {
		return command::Failed( std::string( "cannot write standard output: " ) + std::strerror( outputError != 0 ? outputError : EIO ) );
	}
	if ( options.checkLeaks ) {
		// Unloading comes before the report, so that whatever the module lets go of on its way out
		// is not listed as alive. A failed unload is only noted, and the report still follows.
		if ( !run.Unload( why ) ) {
			err << "tarnwick run: module not unloaded: " << why << '\n';
		}
		run.ReportLeaks( err );
	}
	// No reason is given, because the error lines and leaks have already gone to err.
	return command::Outcome{ run.ExitCode( options.checkLeaks ), std::string() };
}

int RunSession( const RunOptions & options, std::ostream & out, std::ostream & err ) {
	const command::Outcome outcome = RunSessionOutcome( options, out, err );
	// An empty reason means that there is nothing left to print, even if the code is not 0.
	if ( !outcome.why.empty() ) {
		err << "tarnwick run: " << outcome.why << '\n';
	}
	return outcome.code;
}

// The parser calls back after this function has returned, so options and stage live in shared
// pointers that the callback holds by value. outcome is held by reference and must outlive app.
void RegisterRunCommand( CLI::App & app, command::Outcome & outcome ) {
	// the one rule for a number's value, before the option's own
	const CLI::Validator strictNumber( command::BlankValueProblem, "" );
	// the N of a fault: 1 or more, digits only, within 64 bits
	const CLI::Validator firstOrLater( []( const std::string & s ) {
		uint64_t n = 0;
		// For an unsigned type from_chars takes no sign, so `-1` is refused, as are `0`, `1x` and
		// 18446744073709551616. An empty string returned from a check means that the value is
		// accepted.
		auto r = std::from_chars( s.data(), s.data() + s.size(), n );
		bool whole = !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
		return whole && n >= 1 ? std::string() : std::string( "must be a count from 1 to 18446744073709551615" );
	},
		"N>=1" );
	auto options = std::make_shared<RunOptions>();
	// Kept as text while parsing, so that the default can be shown in the help as it would be
	// typed; the callback turns it into numbers.
	auto stage = std::make_shared<std::string>( "640x480" );
	CLI::App * run = app.add_subcommand( "run", "Run a session script against the plug-in and print its transcript" );
	run->add_option( "FILE", options->file, "the session script (- for standard input)" )->required();
	run->add_flag( "--exact", options->exact, "print floats in their shortest round-trip form instead of 4 decimals" );
	run->add_option( "--stage", *stage, "stage size that the host reports when a view object is made, WxH (32-bit whole numbers other than 0; a negative one is a stage drawn right to left)" )
		->capture_default_str()
		->type_name( "WxH" )
		->check( strictNumber )
		->check( []( const std::string & s ) {
			// The numbers are thrown away here, as only the verdict counts.
			int32_t w, h;
			return ParseStageSize( s, w, h ) ? std::string() : std::string( "must be WxH, two whole numbers other than 0, e.g. 640x480" );
		} );
	run->add_flag( "--no-player", options->noPlayer,
		"the host offers no player, as one without a stage window: a view object has no stage to read and centres its picture on the stage origin" );
	// An empty name is refused because an empty module field stands for the default module.
	run->add_option( "--module", options->module, "the plug-in module to load (default: the one beside this program)" )->check( CLI::Validator( []( const std::string & s ) { return s.empty() ? std::string( "the module name is empty" ) : std::string(); }, "" ) );
	run->add_flag( "--check-leaks", options->checkLeaks,
		"at the end drop every view object, unload the module and fail (exit 3) if any host value, block or interface reference is alive" );
	run->add_option( "--fail-alloc", options->failAlloc,
		   "the host allocator refuses its N-th request (1-based, counted from loading the module on)" )
		->check( strictNumber )
		->check( firstOrLater );
	run->add_option( "--fail-value", options->failValue,
		   "the host's N-th value-creating operation fails (1-based)" )
		->check( strictNumber )
		->check( firstOrLater );
	run->add_option( "--hollow-conversion", options->hollowConversion,
		   "the host's N-th conversion of a value to a number (1-based) answers success and writes nothing" )
		->check( strictNumber )
		->check( firstOrLater );
	std::string envNames;  // "default, round-down, ..." and its words for the type, "{default,round-down,...}"
	std::string envWords;
	for ( const std::string & name : standin::CallerEnvNames() ) {
		envNames += ( envNames.empty() ? "" : ", " ) + name;
		envWords += ( envWords.empty() ? "" : "," ) + name;
	}
	run->add_option( "--fp-env", options->fpEnv,
		   "floating-point environment held around every call into the module: " + envNames + "; one the module does not give back is reported like a leak" )
		->capture_default_str()
		->check( CLI::Validator( []( const std::string & s ) {
			std::string why;
			// This check really sets the environment and is not just a test of the name.
			// RunSessionOutcome sets it again, since it can also be called without the command
			// line.
			return standin::Module::setCallerEnv( s, why ) ? std::string() : why;
		},
			"{" + envWords + "}" ) );
	run->add_option( "--door", options->door,
		   "the door the view objects are driven through: host, the module's scripting interface as a host calls it; "
		   "c, the view object's C interface (libtarnwick_view), with the same conversions; the transcripts agree" )
		->capture_default_str()
		->check( CLI::IsMember( { "host", "c" } ) );
	run->callback( [options, stage, &outcome]() {
		// The result can be ignored: a --stage value has passed the same function as a check, and
		// the default 640x480 is well formed.
		ParseStageSize( *stage, options->stageWidth, options->stageHeight );
		outcome = RunSessionOutcome( *options, std::cout, std::cerr );
	} );
}

}

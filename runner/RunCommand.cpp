/*
===============================================================================

	The run subcommand.

	Fault injection counts every request the host sees, from loading the
	module on: --fail-alloc 1 refuses the class-info array, 2 the
	registration interface, and the later ones what the script's calls ask.

===============================================================================
*/
#include "RunCommand.h"

#include "Session.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace runner {

namespace {

// the loaded module as a session sees it
class ModuleTarget : public ScriptTarget {
public:
	explicit						ModuleTarget( standin::Module & module ) : module( module ) {}
	const std::string &				xtraName() const override { return module.xtraName(); }
	const standin::Method *			findMethod( std::string_view name ) const override { return module.findMethod( name ); }
	MoaError						createObject( IMoaMmXScript ** out ) override { return module.createObject( out ); }
	MoaError						call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) override {
		return standin::Module::call( object, selector, args, nargs, result );
	}

private:
	standin::Module &				module;
};

// the whole file, refusing one beyond the size limit; false with why
bool ReadFile( const std::string & path, std::string & text, std::string & why ) {
	std::FILE * f = std::fopen( path.c_str(), "rb" );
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
		if ( text.size() > kMaxScriptBytes ) {
			why = "script too large (more than " + std::to_string( kMaxScriptBytes ) + " bytes)";
			ok = false;
			break;
		}
		if ( n < sizeof( buf ) ) {
			if ( std::ferror( f ) ) {
				why = errno != 0 ? std::strerror( errno ) : "read error";
				ok = false;
			}
			break;
		}
	}
	std::fclose( f );
	return ok;
}

}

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
	if ( rw.ec != std::errc() || rw.ptr != text.data() + x || rh.ec != std::errc() || rh.ptr != end ) {
		return false;
	}
	width = w;
	height = h;
	return true;
}

// false, with the report on err, when anything is still alive in the host
static bool ReportLeaks( standin::Host & host, std::ostream & err ) {
	const standin::Alive alive = host.alive();
	if ( alive.clean() ) {
		return true;
	}
	err << "leaks: " << alive.values << " values, " << alive.blocks << " blocks, " << alive.interfaces << " interface references\n";
	for ( const std::string & item : alive.items ) {
		err << item << '\n';
	}
	return false;
}

int RunSession( const RunOptions & options, std::ostream & out, std::ostream & err ) {
	std::string text;
	std::string why;
	if ( !ReadFile( options.file, text, why ) ) {
		err << "tarnwick: cannot read " << options.file << ": " << why << '\n';
		return 2;
	}
	Script script;
	SyntaxError syntax;
	if ( !ReadScript( text, script, syntax ) ) {
		err << options.file << ":" << syntax.line << ":" << syntax.column << ": syntax error: " << syntax.message << '\n';
		return 2;
	}

	if ( !standin::Module::setCallerEnv( options.fpEnv, why ) ) {
		err << "tarnwick: --fp-env: " << why << '\n';
		return 2;
	}
	standin::Host host;
	host.setStageRect( MoaRect{ 0, 0, options.stageHeight, options.stageWidth } );
	const std::string path = options.module.empty() ? standin::DefaultModulePath() : options.module;
	if ( options.failAlloc != 0 ) {
		host.failAllocAt( options.failAlloc );
	}
	if ( options.failValue != 0 ) {
		host.failValueAt( options.failValue );
	}
	std::unique_ptr<standin::Module> module = standin::Module::load( host, path, why );
	if ( module == nullptr ) {
		err << "tarnwick: cannot load module " << path << ": " << why << '\n';
		if ( options.checkLeaks && !ReportLeaks( host, err ) ) {
			return 3;
		}
		return 1;
	}

	PrintOptions print;
	print.exact = options.exact;
	print.xtraName = module->xtraName();
	ModuleTarget target( *module );
	size_t errors = 0;
	{
		Session session( host, target, print, out );
		session.Run( script );
		errors = session.Errors();
	}
	out.flush();

	if ( !options.checkLeaks ) {
		module.reset();
		return errors != 0 ? 1 : 0;
	}
	bool leaked = false;
	if ( !module->unload( why ) ) {
		err << "tarnwick: module not unloaded: " << why << '\n';
		leaked = true;
	}
	module.reset();
	if ( !ReportLeaks( host, err ) ) {
		leaked = true;
	}
	if ( leaked ) {
		return 3;
	}
	return errors != 0 ? 1 : 0;
}

void RegisterRunCommand( CLI::App & app, int & exitCode ) {
	// the N of a fault: 1 or more, digits only, within 64 bits
	const CLI::Validator firstOrLater( []( const std::string & s ) {
		uint64_t n = 0;
		auto r = std::from_chars( s.data(), s.data() + s.size(), n );
		bool whole = !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
		return whole && n >= 1 ? std::string() : std::string( "expected a count from 1 to 18446744073709551615" );
	}, "N>=1" );
	auto options = std::make_shared<RunOptions>();
	auto stage = std::make_shared<std::string>( "640x480" );
	CLI::App * run = app.add_subcommand( "run", "Run a session script against the plug-in and print its transcript" );
	run->add_option( "FILE", options->file, "the session script" )->required();
	run->add_flag( "--exact", options->exact, "print floats in their shortest round-trip form instead of 4 decimals" );
	run->add_option( "--stage", *stage, "stage size that the host reports when a view object is made, WxH" )
		->capture_default_str()
		->check( []( const std::string & s ) {
			int32_t w, h;
			return ParseStageSize( s, w, h ) ? std::string() : std::string( "expected WxH, e.g. 640x480" );
		} );
	run->add_option( "--module", options->module, "the plug-in module to load (default: the one beside this program)" );
	run->add_flag( "--check-leaks", options->checkLeaks,
		"at the end drop every view object, unload the module and fail (exit 3) if any host value, block or interface reference is alive" );
	run->add_option( "--fail-alloc", options->failAlloc,
		"the host allocator refuses its N-th request (1-based, counted from loading the module on)" )
		->check( firstOrLater );
	run->add_option( "--fail-value", options->failValue,
		"the host's N-th value-creating operation fails (1-based)" )
		->check( firstOrLater );
	run->add_option( "--fp-env", options->fpEnv,
		"floating-point environment held around every call into the module: default, round-down, round-up, toward-zero, "
		"ftz-daz, traps, all-traps, x87-24; one the module does not give back is reported like a leak" )
		->capture_default_str();
	run->callback( [options, stage, &exitCode]() {
		ParseStageSize( *stage, options->stageWidth, options->stageHeight );
		exitCode = RunSession( *options, std::cout, std::cerr );
	} );
}

}

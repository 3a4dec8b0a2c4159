/*
===============================================================================

	The session probe: the runner's steps, with a target that notes where
	each allocation of the session happens.

===============================================================================
*/
#include "SessionProbe.h"

#include "runner/RunCommand.h"
#include "runner/SessionRun.h"

#include <sstream>

namespace reliability {

namespace {

// the loaded module, observed: where each allocation happens
class ProbeTarget : public runner::ModuleTarget {
public:
	ProbeTarget( standin::Module & module, standin::Host & host, std::vector<AllocSite> & sites )
		: runner::ModuleTarget( module ), host( host ), sites( sites ) {}

	// The base class does the work; the note comes after it and before the error is returned, so
	// allocations of a failed creation are labelled too.
	MoaError createObject( IMoaMmXScript ** out ) override {
		const MoaError err = runner::ModuleTarget::createObject( out );
		Note( AllocSite::Creation );
		return err;
	}

	MoaError call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) override {
		const MoaError err = runner::ModuleTarget::call( object, selector, args, nargs, result );
		Note( AllocSite::Call );
		return err;
	}

private:
	// Labels every request made since the last note by growing sites to the host's counter. With 5
	// entries and a counter of 8, three entries of this site are added; with no new request, none.
	void Note( AllocSite site ) {
		while ( sites.size() < host.allocRequests() ) {
			sites.push_back( site );
		}
	}

	standin::Host & host;
	std::vector<AllocSite> & sites;
};

}

ProbeResult RunProbe( const runner::Script & script, const ProbeOptions & options ) {
	ProbeResult result;
	runner::SessionRun run( options );
	standin::Host & host = run.host();
	result.loaded = run.Load( result.why );
	result.loadAllocs = result.allocs = run.loadAllocs();
	result.loadValues = result.values = run.loadValues();
	// Loading's requests are filled in first, so that index k stays request k + 1 and the first
	// Note doesn't claim them for a creation or call.
	result.allocSites.assign( result.loadAllocs, AllocSite::Load );
	if ( !result.loaded ) {
		result.alive = host.alive();
		result.exitCode = run.ExitCode( true );
		return result;
	}

	{
		// The run is given pointers to out and target, so both live until End has finished; the
		// block then closes before the module is unloaded.
		ProbeTarget target( *run.module(), host, result.allocSites );
		std::ostringstream out;
		run.Begin( out, &target );
		std::vector<size_t> ends;
		for ( const runner::Statement & statement : script.statements ) {
			StatementTrace trace;
			trace.line = statement.line;
			trace.allocsBefore = host.allocRequests();
			trace.valuesBefore = host.valueCreations();
			run.Run( statement );
			// Only the end offset is kept here; the text is cut once the transcript is complete.
			ends.push_back( static_cast<size_t>( out.tellp() ) );
			trace.allocsAfter = host.allocRequests();
			trace.valuesAfter = host.valueCreations();
			result.statements.push_back( std::move( trace ) );
		}
		run.End();
		result.errors = run.Errors();
		result.transcript = out.str();
		// Each statement's part runs from the previous end to its own: ends 10, 10, 25 give 10
		// characters, none, then 15. Text written by End stays in the transcript but belongs to no
		// statement.
		size_t start = 0;
		for ( size_t i = 0; i < ends.size(); i++ ) {
			result.statements[i].output = result.transcript.substr( start, ends[i] - start );
			start = ends[i];
		}
	}
	result.allocs = host.allocRequests();
	result.values = host.valueCreations();
	result.conversions = host.conversions();
	// Asked before Unload, while the module can still be called.
	result.canUnload = run.module()->canUnloadNow();
	std::string why;
	result.unloaded = run.Unload( why );
	result.alive = host.alive();
	result.exitCode = run.ExitCode( true );
	return result;
}

// Options are written as they are read, so after a false return those named earlier are already
// changed.
bool ScriptArgs( const std::string & text, ProbeOptions & options, std::string & why ) {
	std::istringstream lines( text );
	std::string line;
	while ( std::getline( lines, line ) ) {
		// Matches at the start of the line only; an indented line is skipped.
		if ( line.rfind( "-- args:", 0 ) != 0 ) {
			continue;
		}
		std::istringstream words( line.substr( 8 ) );
		std::string word;
		while ( words >> word ) {
			if ( word == "--exact" ) {
				options.exact = true;
			} else if ( word == "--stage" ) {
				std::string size;
				words >> size;
				if ( !runner::ParseStageSize( size, options.stageWidth, options.stageHeight ) ) {
					why = "bad --stage " + size;
					return false;
				}
			} else if ( word == "--fail-alloc" || word == "--fail-value" || word == "--hollow-conversion" ) {
				// The number must be consumed, or the next pass would refuse it as an unknown
				// option.
				std::string n;
				words >> n;	 // the sweep chooses its own fault points
			} else {
				why = "unknown option " + word;
				return false;
			}
		}
	}
	return true;
}

}

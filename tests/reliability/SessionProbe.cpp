#include "SessionProbe.h"

#include "runner/RunCommand.h"
#include "runner/Session.h"
#include "standin/Module.h"
#include "xtra/QuilSc.h"
#include "xtra/QulXTR.h"

#include <memory>
#include <sstream>

namespace reliability {

namespace {

constexpr MoaUlong	kGuardAllocCap		= 16u * 1024u * 1024u;
constexpr int64_t	kGuardWalkBudget	= 200000;
constexpr MoaLong	kGuardMaxRays		= 2000;

// the view object behind a scripting interface of this module
ClQuilSc * RecordOf( IMoaMmXScript * iface ) {
	return reinterpret_cast<ClQuilSc *>( reinterpret_cast<XtraInterfaceObject *>( iface )->owner );
}

// the loaded module, observed: where each allocation happens, and the guards
class ProbeTarget : public runner::ScriptTarget {
public:
	ProbeTarget( standin::Module & module, standin::Host & host, bool guarded, std::vector<AllocSite> & sites )
		: module( module ), host( host ), guarded( guarded ), sites( sites ) {
		const standin::Method * m = module.findMethod( "getQuadList" );
		querySelector = m != nullptr ? m->selector : -1;
	}

	const std::string &				xtraName() const override { return module.xtraName(); }
	const standin::Method *			findMethod( std::string_view name ) const override { return module.findMethod( name ); }

	MoaError						createObject( IMoaMmXScript ** out ) override {
		const MoaError err = module.createObject( out );
		Note( AllocSite::Creation );
		return err;
	}

	MoaError						call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) override {
		if ( guarded && selector == querySelector && !Affordable( RecordOf( object ) ) ) {
			*result = MoaMmValue{ 0, 0 };
			return kMoaErr_NoErr;
		}
		const MoaError err = standin::Module::call( object, selector, args, nargs, result );
		Note( AllocSite::Call );
		return err;
	}

private:
	void							Note( AllocSite site ) {
		while ( sites.size() < host.allocRequests() ) {
			sites.push_back( site );
		}
	}

	// rays times the longest walk of a ray, over a grid that has a table
	static bool						Affordable( const ClQuilSc * record ) {
		if ( record->gridTable == nullptr || record->numRaysPerView <= 0 ) {
			return true;
		}
		const int64_t walk = static_cast<int64_t>( record->dimx ) + record->dimy + 2;
		return record->numRaysPerView <= kGuardMaxRays && ( walk <= 0 || record->numRaysPerView <= kGuardWalkBudget / walk );
	}

	standin::Module &				module;
	standin::Host &					host;
	bool							guarded;
	std::vector<AllocSite> &		sites;
	MoaLong							querySelector;
};

}

ProbeResult RunProbe( runner::Script & script, const ProbeOptions & options ) {
	ProbeResult result;
	standin::Host host;
	host.setStageRect( MoaRect{ 0, 0, options.stageHeight, options.stageWidth } );
	host.failAllocAt( options.failAlloc );
	host.failValueAt( options.failValue );
	std::unique_ptr<standin::Module> module = standin::Module::load( host, options.module, result.why );
	result.loadAllocs = result.allocs = host.allocRequests();
	result.loadValues = result.values = host.valueCreations();
	result.allocSites.assign( result.loadAllocs, AllocSite::Load );
	if ( module == nullptr ) {
		result.alive = host.alive();
		result.exitCode = result.alive.clean() ? 1 : 3;
		return result;
	}
	result.loaded = true;

	runner::PrintOptions print;
	print.exact = options.exact;
	print.xtraName = module->xtraName();
	{
		if ( options.guarded ) {
			host.setAllocLimit( kGuardAllocCap );		// larger blocks are refused
		}
		ProbeTarget target( *module, host, options.guarded, result.allocSites );
		std::ostringstream out;
		runner::Session session( host, target, print, out );
		std::vector<size_t> ends;
		for ( runner::Statement & statement : script.statements ) {
			StatementTrace trace;
			trace.line = statement.line;
			trace.allocsBefore = host.allocRequests();
			trace.valuesBefore = host.valueCreations();
			runner::Script one;
			one.statements.push_back( std::move( statement ) );
			session.Run( one );
			statement = std::move( one.statements[0] );
			ends.push_back( static_cast<size_t>( out.tellp() ) );
			trace.allocsAfter = host.allocRequests();
			trace.valuesAfter = host.valueCreations();
			result.statements.push_back( std::move( trace ) );
		}
		session.DropVariables();
		result.errors = session.Errors();
		result.transcript = out.str();
		size_t start = 0;
		for ( size_t i = 0; i < ends.size(); i++ ) {
			result.statements[i].output = result.transcript.substr( start, ends[i] - start );
			start = ends[i];
		}
	}
	result.allocs = host.allocRequests();
	result.values = host.valueCreations();
	result.canUnload = module->canUnloadNow();
	std::string why;
	result.unloaded = module->unload( why );
	module.reset();
	result.alive = host.alive();
	result.exitCode = !result.unloaded || !result.alive.clean() ? 3 : result.errors != 0 ? 1 : 0;
	return result;
}

bool ScriptArgs( const std::string & text, ProbeOptions & options, std::string & why ) {
	std::istringstream lines( text );
	std::string line;
	while ( std::getline( lines, line ) ) {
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
			} else if ( word == "--fail-alloc" || word == "--fail-value" ) {
				std::string n;
				words >> n;				// the sweep chooses its own fault points
			} else {
				why = "unknown option " + word;
				return false;
			}
		}
	}
	return true;
}

}

/*
===============================================================================

	The steps of a session run.

===============================================================================
*/
#include "SessionRun.h"

#include "command/Exit.h"

namespace runner {

SessionRun::SessionRun( const SessionConfig & config ) : config( config ) {
}

SessionRun::~SessionRun() {
	End();
}

bool SessionRun::Load( std::string & why ) {
	// MoaRect runs top, left, bottom, right, so the height comes before the width: the defaults
	// give 0, 0, 480, 640.
	hostServices.setStageRect( MoaRect{ 0, 0, config.stageHeight, config.stageWidth } );
	hostServices.failAllocAt( config.failAlloc );
	hostServices.failValueAt( config.failValue );
	hostServices.hollowConversionAt( config.hollowConversion );
	hostServices.withhold( standin::Service::Player, config.noPlayer );
	loaded = standin::Module::load( hostServices, config.module, why );
	// Taken before any statement runs, so they split loading from the session: if loading made 12
	// allocations, failAlloc 13 refuses the first one after it.
	allocsOfLoad = hostServices.allocRequests();
	valuesOfLoad = hostServices.valueCreations();
	wasLoaded = loaded != nullptr;
	return wasLoaded;
}

// Needs a Load that succeeded, since loaded is dereferenced unchecked.
void SessionRun::Begin( std::ostream & out, ScriptTarget * target, std::ostream * err, const std::string & fileName ) {
	PrintOptions print;
	print.exact = config.exact;
	print.xtraName = loaded->xtraName();
	moduleTarget = std::make_unique<ModuleTarget>( *loaded );
	session = std::make_unique<Session>( hostServices, target != nullptr ? *target : *moduleTarget, print, out );
	if ( err != nullptr ) {
		session->ReportTo( *err, fileName );
	}
	if ( config.readsLists ) {
		session->ReadListsFrom( config.listsFolder );
	}
}

void SessionRun::Run( const Statement & statement ) {
	session->Run( statement );
	// Copied out so that Errors and ExitCode still answer once End has destroyed the session.
	errors = session->Errors();
}

void SessionRun::Run( const Script & script ) {
	session->Run( script );
	errors = session->Errors();
}

void SessionRun::End() {
	// Unload and the destructor both come through here, so a repeated End must do nothing.
	if ( session != nullptr ) {
		session->DropVariables();
		errors = session->Errors();
		session.reset();
	}
	// Goes after the session, which holds a reference to it.
	moduleTarget.reset();
}

bool SessionRun::Unload( std::string & why ) {
	// View objects must go while the module that made them is still loaded.
	End();
	unloaded = loaded == nullptr || loaded->unload( why );
	loaded.reset();
	return unloaded;
}

int SessionRun::ExitCode( bool checkLeaks ) const {
	// Before Unload, a loaded module counts as a leak here.
	if ( checkLeaks && ( ( wasLoaded && !unloaded ) || !hostServices.alive().clean() ) ) {
		return command::kExitLeaks;
	}
	return !wasLoaded || errors != 0 ? command::kExitFailed : command::kExitDone;
}

bool SessionRun::ReportLeaks( std::ostream & err ) const {
	const standin::Alive alive = hostServices.alive();
	if ( alive.clean() ) {
		return true;
	}
	// Instances and misuses also make alive unclean, so all three counts can be 0 and only the
	// items tell why.
	err << "leaks: " << alive.values << " values, " << alive.blocks << " blocks, " << alive.interfaces << " interface references\n";
	for ( const std::string & item : alive.items ) {
		err << item << '\n';
	}
	return false;
}

}

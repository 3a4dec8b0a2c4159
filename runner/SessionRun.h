/*
===============================================================================

	The run of one session, as `tarnwick run` makes it, in observable steps:

		Load		the host's faults armed (counted from here on), the stage
					set, the module loaded and registered
		Begin		a session over the module, or over a target that stands
					between the session and the module
		Run			the statements, one at a time or all
		End			every variable and view object dropped
		Unload		the module unloaded, the host asked what is alive

	ExitCode gives what the runner exits with for the state reached
	(command/Exit.h): 1 the module did not load or an error line was
	printed, 3 with leak checks when something is alive or the module
	would not unload (wins over 1), 0 otherwise. The reliability probe and the session fuzzer run the same
	steps with their own observers.

===============================================================================
*/
#ifndef RUNNER_SESSIONRUN_H
#define RUNNER_SESSIONRUN_H

#include "Session.h"

#include "standin/Host.h"
#include "standin/Module.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace runner {

struct SessionConfig {
	std::string module;	 // path of the plug-in module
	bool exact = false;
	int32_t stageWidth = 640;
	int32_t stageHeight = 480;
	uint64_t failAlloc = 0;			// the N-th allocation of the session is refused; 0 off
	uint64_t failValue = 0;			// the N-th value-creating operation of the session fails; 0 off
	uint64_t hollowConversion = 0;	// the N-th conversion of the session succeeds without writing; 0 off
	bool noPlayer = false;			// the host offers no player: a view object has no stage to read
	bool readsLists = false;		// readLists may read files, of listsFolder ("" the current folder)
	std::string listsFolder;
};

// the loaded module as a session sees it; a probe derives from it to observe or guard calls
class ModuleTarget : public ScriptTarget {
public:
	explicit ModuleTarget( standin::Module & module ) : module( module ) {}
	const std::string & xtraName() const override { return module.xtraName(); }
	const standin::Method * findMethod( std::string_view name ) const override { return module.findMethod( name ); }
	MoaError createObject( IMoaMmXScript ** out ) override { return module.createObject( out ); }
	MoaError call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) override {
		return standin::Module::call( object, selector, args, nargs, result );
	}

protected:
	standin::Module & module;
};

class SessionRun {
public:
	explicit SessionRun( const SessionConfig & config );
	~SessionRun();
	SessionRun( const SessionRun & ) = delete;
	SessionRun & operator=( const SessionRun & ) = delete;

	bool Load( std::string & why );	 // false: the module is not loaded
	// the session writes its transcript to out; target null: the module itself
	// with err, runtime errors are also reported there as "FILE:LINE: error: what"
	void Begin( std::ostream & out, ScriptTarget * target = nullptr, std::ostream * err = nullptr,
		const std::string & fileName = std::string() );
	void Run( const Statement & statement );
	void Run( const Script & script );
	void End();						   // drops every variable; the session ends
	bool Unload( std::string & why );  // false: the module would not unload
	int ExitCode( bool checkLeaks ) const;
	// "leaks: V values, ..." and one line per item on err; false when something is alive
	bool ReportLeaks( std::ostream & err ) const;

	standin::Host & host() { return hostServices; }
	standin::Module * module() { return loaded.get(); }
	bool loadedModule() const { return wasLoaded; }
	uint64_t loadAllocs() const { return allocsOfLoad; }
	uint64_t loadValues() const { return valuesOfLoad; }
	size_t Errors() const { return errors; }

private:
	SessionConfig config;
	standin::Host hostServices;
	std::unique_ptr<standin::Module> loaded;
	std::unique_ptr<ModuleTarget> moduleTarget;
	std::unique_ptr<Session> session;
	bool wasLoaded = false;
	bool unloaded = false;
	uint64_t allocsOfLoad = 0;
	uint64_t valuesOfLoad = 0;
	size_t errors = 0;
};

}

#endif

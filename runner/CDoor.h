/*
===============================================================================

	The C door: a session target that drives the view object through its
	plain C interface (core/TarnwickView.h) instead of the module's
	scripting interface, the way an embedder's script engine would.

	The method table and the plug-in's name are the loaded module's, so a
	script finds the same methods by the same selectors. Each call converts
	its arguments with the host's value and list services exactly as the
	module's handlers do (a value that does not convert is what the module
	makes of it: the host's code for a scalar, 0 for a list element), calls
	the C interface, and builds each returned record as the same property
	list. The view's blocks come from the host's allocator, so the host's
	accounting sees them. A view object is an IMoaMmXScript of the runner's
	own, whose last Release frees the view. The door has one entry for each
	method by name; a module whose table has a method without an entry is
	refused (MethodsWithoutEntry) before a script runs.

===============================================================================
*/
#ifndef RUNNER_CDOOR_H
#define RUNNER_CDOOR_H

#include "Session.h"

#include "standin/Host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace runner {

class CDoorTarget : public ScriptTarget {
public:
	// module gives the method table; the stage size is the one the host reports
	CDoorTarget( standin::Host & host, ScriptTarget & module, int32_t stageWidth, int32_t stageHeight );
	const std::string & xtraName() const override { return module.xtraName(); }
	const standin::Method * findMethod( std::string_view name ) const override { return module.findMethod( name ); }
	MoaError createObject( IMoaMmXScript ** out ) override;
	MoaError call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) override;

private:
	standin::Host & host;
	ScriptTarget & module;
	int32_t stageWidth;
	int32_t stageHeight;
};

// the methods of a module's table the C door has no entry for (none: it drives them all)
std::vector<std::string> MethodsWithoutEntry( const std::vector<standin::Method> & methods );

}

#endif

/*
===============================================================================

	The module as a file of the platform: opened with dlopen natively and
	with LoadLibrary on Windows, its five exports found by name, closed
	again. A name without a folder is always a file of the current folder,
	never a library on the system's search path. On Windows the module's
	preferred base is occupied while it is opened, so the platform's loader
	must place it elsewhere and apply its relocations.

	Module (Module.h) is built on this: it reads the class table and the
	message table and delivers calls, whatever opened the module.

===============================================================================
*/
#ifndef STANDIN_MODULEFILE_H
#define STANDIN_MODULEFILE_H

#include "Module.h"

#include <string>

namespace standin {

// null on failure, with the reason in why: what is wrong with the file (ModuleFileFault, and then the
// platform's loader is never asked), else the loader's own words
void * OpenModuleFile( const std::string & path, std::string & why );
// what keeps the file at path from being a module this program loads, read from its headers as the
// platform's loader reads them: "no such file" (or the system's reason it cannot be read), "damaged:
// ..." (not a module file, or cut short of its sections), "wrong architecture: ..." (a module of another
// system or processor than this program's); "" when the headers are sound
std::string ModuleFileFault( const std::string & path );
void CloseModuleFile( void * handle );
// all five exports of an open module; false, with the first one missing in why
bool FindEntryPoints( void * handle, EntryPoints & entries, std::string & why );
// on Windows, true when the module opened from path is not at its preferred base; false elsewhere
bool ModuleFileRelocated( void * handle, const std::string & path );

}

#endif

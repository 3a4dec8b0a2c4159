/*
===============================================================================

	Loading a plug-in module the way the host does.

	load(): open the module (dlopen natively, LoadLibrary on Windows), find
	the five exports (or take them as given, from a module linked into the
	program, as in the WebAssembly build), read the class-info array,
	create an object of the registration class, build its IMoaRegister
	through DllGetInterface and call Register into the stand-in registry,
	then read the "msgTable" entry and number its declared methods in table
	order (comment lines skipped).

	createObject(): an object of the scripting class (class form, record of
	the declared size, header filled, create function), its IMoaMmXScript
	built through DllGetInterface; the host's own reference to the record is
	then dropped, so the interface's last Release destroys the record.

	unload(): refuses while DllCanUnloadNow says the module is in use.

	Every call into the module goes through CallModule (CallerEnv.h): under
	the caller's floating-point environment chosen with setCallerEnv,
	checked afterwards, and on 32-bit Windows on a stack off 16-byte
	alignment. On Windows the module is loaded away from its preferred base.

===============================================================================
*/
#ifndef STANDIN_MODULE_H
#define STANDIN_MODULE_H

#include "Host.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// the five entry points of a module, as the host finds them by name
struct EntryPoints {
	DllGetClassInfoFn getClassInfo = nullptr;
	DllGetClassFormFn getClassForm = nullptr;
	DllGetInterfaceFn getInterface = nullptr;
	DllCanUnloadNowFn canUnloadNow = nullptr;
	DllGetClassObjectFn getClassObject = nullptr;
};

struct Method {
	std::string name;  // as the message table spells it
	MoaLong selector;
	std::vector<std::string> argTypes;	// declared types after `me`, e.g. "float"
	std::vector<std::string> argNames;
};

class Module {
public:
	// null on failure, with the reason in why
	static std::unique_ptr<Module> load( Host & host, const std::string & path, std::string & why );
	// the same from entry points already in the program (none may be null); unload then closes nothing
	static std::unique_ptr<Module> load( Host & host, const EntryPoints & entries, std::string & why );
	~Module();	// unloads if still loaded

	const std::string & xtraName() const;  // "Tarnwick"
	const std::string & msgTable() const;  // the registered text, unchanged
	const std::vector<Method> & methods() const;
	const Method * findMethod( std::string_view name ) const;  // case-insensitive, null if none

	// a new view object, before `new` is delivered; out gets an interface reference the caller owns
	MoaError createObject( IMoaMmXScript ** out );

	// delivers one call: args[0] is `me`; result receives the call's result value (VOID if untouched)
	static MoaError call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result );

	MoaError canUnloadNow() const;
	// on Windows, true when the module was placed away from its preferred
	// base (load occupies that base first, so it always is); false elsewhere
	bool relocated() const;
	bool unload( std::string & why );

	// The floating-point environment a host holds while it calls into the
	// module, for every Module of the process (CallerEnv.h lists the names);
	// false, with why, for a name this build does not offer.
	static bool setCallerEnv( const std::string & name, std::string & why );

	// the five exports, for tests
	DllGetClassInfoFn getClassInfo = nullptr;
	DllGetClassFormFn getClassForm = nullptr;
	DllGetInterfaceFn getInterface = nullptr;
	DllCanUnloadNowFn canUnloadNowFn = nullptr;
	DllGetClassObjectFn getClassObject = nullptr;

	std::vector<XtraClassInfoEntry> classInfo;	// without the terminator

private:
	Module() = default;
	struct Impl;
	std::unique_ptr<Impl> impl;
};

// the module built beside the running program (Pellavon.so, or Pellavon.x32 on Windows): the first
// of DefaultModulePlaces that holds a file, else the first of them
std::string DefaultModulePath();
// every place the module is looked for, in order: beside the program, and on Windows its Xtras folder
std::vector<std::string> DefaultModulePlaces();

}

#endif

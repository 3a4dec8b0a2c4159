/*
===============================================================================

	The stand-in host's loader: takes the module's five exports (from the
	file ModuleFile.h opened, or handed over directly), reads its class
	table, registers it and reads its message table, creates view objects
	and delivers their calls under the caller's environment, and unloads it
	only when it says it may.

===============================================================================
*/
#include "Module.h"
#include "CallerEnv.h"
#include "ModuleFile.h"
#include "NameFold.h"

#include "../host/MoaIds.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace standin {

static constexpr MoaID kNullID = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
static constexpr size_t kMaxClassInfoEntries = 4096;  // a module that never terminates its array

static std::string Hex( MoaError err ) {
	char text[16];
	snprintf( text, sizeof( text ), "0x%08X", static_cast<unsigned>( err ) );
	return text;
}

static bool SameID( const MoaID & x, const MoaID & y ) {
	return memcmp( &x, &y, sizeof( MoaID ) ) == 0;
}

/*
===============================================================================

	Message table

===============================================================================
*/

static std::string Trim( std::string_view s ) {
	size_t b = 0;
	size_t e = s.size();
	while ( b < e && isspace( static_cast<unsigned char>( s[b] ) ) ) {
		b++;
	}
	while ( e > b && isspace( static_cast<unsigned char>( s[e - 1] ) ) ) {
		e--;
	}
	return std::string( s.substr( b, e - b ) );
}

/*
================
ParseMsgTable

First line "xtra NAME". Every further line "name object me, type arg, ...
-- comment" declares one method, numbered from 0 in table order; a line
that begins with "--" and a blank line declare nothing.
================
*/
static bool ParseMsgTable( const std::string & text, std::string & xtraName, std::vector<Method> & methods, std::string & why ) {
	std::vector<std::string> lines;
	size_t start = 0;
	while ( start < text.size() ) {
		size_t end = text.find( '\n', start );
		if ( end == std::string::npos ) {
			end = text.size();
		}
		lines.push_back( text.substr( start, end - start ) );
		start = end + 1;
	}
	if ( lines.empty() ) {
		why = "the message table is empty";
		return false;
	}

	const std::string first = Trim( lines[0] );
	if ( first.size() < 6 || first.compare( 0, 5, "xtra " ) != 0 ) {
		why = "the message table does not begin with \"xtra NAME\"";
		return false;
	}
	xtraName = Trim( std::string_view( first ).substr( 5 ) );

	methods.clear();
	for ( size_t n = 1; n < lines.size(); n++ ) {
		std::string line = Trim( lines[n] );
		if ( line.empty() || line.compare( 0, 2, "--" ) == 0 ) {
			continue;
		}
		const size_t comment = line.find( "--" );
		if ( comment != std::string::npos ) {
			line = Trim( std::string_view( line ).substr( 0, comment ) );
		}

		Method method;
		const size_t nameEnd = line.find_first_of( " \t" );
		method.name = line.substr( 0, nameEnd );
		method.selector = static_cast<MoaLong>( methods.size() );
		const std::string rest = nameEnd == std::string::npos ? std::string() : Trim( std::string_view( line ).substr( nameEnd ) );

		// the declared arguments, `object me` first
		bool sawMe = false;
		size_t argStart = 0;
		while ( argStart <= rest.size() && !rest.empty() ) {
			size_t argEnd = rest.find( ',', argStart );
			if ( argEnd == std::string::npos ) {
				argEnd = rest.size();
			}
			const std::string arg = Trim( std::string_view( rest ).substr( argStart, argEnd - argStart ) );
			const size_t space = arg.find_first_of( " \t" );
			if ( space == std::string::npos ) {
				why = "line " + std::to_string( n + 1 ) + " of the message table declares an argument without type and name";
				return false;
			}
			const std::string type = arg.substr( 0, space );
			const std::string name = Trim( std::string_view( arg ).substr( space ) );
			if ( !sawMe ) {
				if ( type != "object" || name != "me" ) {
					why = "line " + std::to_string( n + 1 ) + " of the message table does not declare `object me` first";
					return false;
				}
				sawMe = true;
			} else {
				method.argTypes.push_back( type );
				method.argNames.push_back( name );
			}
			argStart = argEnd + 1;
		}
		if ( !sawMe ) {
			why = "line " + std::to_string( n + 1 ) + " of the message table declares no `object me`";
			return false;
		}
		methods.push_back( std::move( method ) );
	}
	return true;
}

/*
===============================================================================

	Module

===============================================================================
*/

struct Module::Impl {
	Host & host;
	void * handle = nullptr;  // null for a module linked into the program
	std::string path;		  // the file it was loaded from
	std::string xtraName;
	std::string msgTable;
	std::vector<Method> methods;
	MoaID scriptClass = kNullID;  // the class that offers IMoaMmXScript

	explicit Impl( Host & host ) : host( host ) {}
};

// the class whose interface entry names iid; false when no class offers it
static bool ClassOffering( const std::vector<XtraClassInfoEntry> & classInfo, const MoaID & iid, MoaID & classID ) {
	for ( const XtraClassInfoEntry & e : classInfo ) {
		const MoaID entryIID = e.interfaceID;
		if ( SameID( entryIID, iid ) ) {
			classID = e.classID;
			return true;
		}
	}
	return false;
}

/*
================
Module::load
================
*/
std::unique_ptr<Module> Module::load( Host & host, const std::string & path, std::string & why ) {
	void * handle = OpenModuleFile( path, why );
	if ( handle == nullptr ) {
		return nullptr;
	}
	EntryPoints entries;
	std::unique_ptr<Module> module;
	if ( FindEntryPoints( handle, entries, why ) ) {
		module = load( host, entries, why );
	}
	if ( module == nullptr ) {
		if ( entries.canUnloadNow == nullptr || CallModule( "DllCanUnloadNow", entries.canUnloadNow ) == kMoaErr_NoErr ) {
			CloseModuleFile( handle );	// a module still in use stays open
		}
		return nullptr;
	}
	module->impl->handle = handle;
	module->impl->path = path;
	return module;
}

/*
================
Module::load

The entry points given: everything after finding the exports.
================
*/
std::unique_ptr<Module> Module::load( Host & host, const EntryPoints & entries, std::string & why ) {
	std::unique_ptr<Module> module( new Module() );
	module->impl = std::make_unique<Impl>( host );
	Impl & impl = *module->impl;
	if ( entries.getClassInfo == nullptr || entries.getClassForm == nullptr || entries.getInterface == nullptr || entries.canUnloadNow == nullptr || entries.getClassObject == nullptr ) {
		why = "an entry point of the module is missing";
		return nullptr;
	}
	module->getClassInfo = entries.getClassInfo;
	module->getClassForm = entries.getClassForm;
	module->getInterface = entries.getInterface;
	module->canUnloadNowFn = entries.canUnloadNow;
	module->getClassObject = entries.getClassObject;

	// class info: the array is the host's to give back
	XtraClassInfoEntry * array = nullptr;
	IMoaCalloc * calloc = host.calloc();
	MoaError err = CallModule( "DllGetClassInfo", module->getClassInfo, calloc, &array );
	if ( err != kMoaErr_NoErr || array == nullptr ) {
		why = "DllGetClassInfo failed with " + Hex( err );
		return nullptr;
	}
	for ( size_t i = 0; i < kMaxClassInfoEntries; i++ ) {
		const XtraClassInfoEntry e = array[i];
		if ( SameID( e.classID, kNullID ) && SameID( e.interfaceID, kNullID ) ) {
			break;
		}
		module->classInfo.push_back( e );
	}
	calloc->vtbl->freeBlock( calloc, array );

	MoaID regClass;
	if ( !ClassOffering( module->classInfo, IID_IMoaRegister, regClass ) ) {
		why = "no class of the module offers IMoaRegister";
		return nullptr;
	}
	if ( !ClassOffering( module->classInfo, IID_IMoaMmXScript, impl.scriptClass ) ) {
		why = "no class of the module offers IMoaMmXScript";
		return nullptr;
	}

	// registration: object, interface, Register, then both references dropped
	MoaLong size = 0;
	MoaCreateFn create = nullptr;
	MoaDestroyFn destroy = nullptr;
	err = CallModule( "DllGetClassForm", module->getClassForm, static_cast<const MoaID *>( &regClass ), &size, &create, &destroy );
	if ( err != kMoaErr_NoErr ) {
		why = "DllGetClassForm of the registration class failed with " + Hex( err );
		return nullptr;
	}
	MoaObjectHeader * inst = host.createInstance( size, destroy );
	if ( inst == nullptr ) {
		why = "the host could not make the registration object";
		return nullptr;
	}
	err = create != nullptr ? CallModule( "create", create, static_cast<void *>( inst ) ) : kMoaErr_NoErr;
	if ( err != kMoaErr_NoErr ) {
		host.discardInstance( inst, destroy );
		why = "creating the registration object failed with " + Hex( err );
		return nullptr;
	}
	void * out = nullptr;
	err = CallModule( "DllGetInterface", module->getInterface, static_cast<void *>( inst ), static_cast<const MoaID *>( &regClass ), &IID_IMoaRegister, &out );
	if ( err == kMoaErr_NoErr && out != nullptr ) {
		IMoaRegister * reg = static_cast<IMoaRegister *>( out );
		err = CallModule( "Register", reg->vtbl->Register, reg, host.cache(), host.xtraDict() );
		CallModule( "Release", reg->vtbl->Release, reg );
		if ( err != kMoaErr_NoErr ) {
			why = "Register failed with " + Hex( err );
		}
	} else {
		why = "DllGetInterface( IMoaRegister ) failed with " + Hex( err );
		if ( err == kMoaErr_NoErr ) {
			err = kMoaErr_NoInterface;
		}
	}
	inst->unknown.vtbl->Release( &inst->unknown );
	if ( err != kMoaErr_NoErr ) {
		return nullptr;
	}

	// the message table, as the registry holds it
	const Host::RegistryEntry * found = nullptr;
	for ( const Host::RegistryEntry & entry : host.registry() ) {
		if ( SameID( entry.classID, impl.scriptClass ) && SameID( entry.interfaceID, IID_IMoaMmXScript ) ) {
			for ( const Host::RegistryEntry::Value & v : entry.values ) {
				if ( v.key == "msgTable" ) {
					found = &entry;
					impl.msgTable = v.data.substr( 0, v.data.find( '\0' ) );
				}
			}
		}
	}
	if ( found == nullptr ) {
		why = "Register stored no \"msgTable\" for the scripting class";
		return nullptr;
	}
	if ( !ParseMsgTable( impl.msgTable, impl.xtraName, impl.methods, why ) ) {
		return nullptr;
	}
	return module;
}

Module::~Module() {
	std::string why;
	unload( why );
}

bool Module::relocated() const {
	return impl->handle != nullptr && ModuleFileRelocated( impl->handle, impl->path );
}

const std::string & Module::xtraName() const {
	return impl->xtraName;
}

const std::string & Module::msgTable() const {
	return impl->msgTable;
}

const std::vector<Method> & Module::methods() const {
	return impl->methods;
}

const Method * Module::findMethod( std::string_view name ) const {
	for ( const Method & m : impl->methods ) {
		if ( SameName( m.name, name ) ) {
			return &m;
		}
	}
	return nullptr;
}

/*
================
Module::createObject

A record whose create function fails is discarded with its destroy function,
which gives back whatever the create function obtained before it failed.
================
*/
MoaError Module::createObject( IMoaMmXScript ** out ) {
	*out = nullptr;
	if ( getClassForm == nullptr ) {
		return kMoaErr_NoClass;
	}
	Host & host = impl->host;
	MoaLong size = 0;
	MoaCreateFn create = nullptr;
	MoaDestroyFn destroy = nullptr;
	MoaError err = CallModule( "DllGetClassForm", getClassForm, static_cast<const MoaID *>( &impl->scriptClass ), &size, &create, &destroy );
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	MoaObjectHeader * inst = host.createInstance( size, destroy );
	if ( inst == nullptr ) {
		return kMoaErr_OutOfMem;
	}
	err = create != nullptr ? CallModule( "create", create, static_cast<void *>( inst ) ) : kMoaErr_NoErr;
	if ( err != kMoaErr_NoErr ) {
		host.discardInstance( inst, destroy );
		return err;
	}
	void * iface = nullptr;
	err = CallModule( "DllGetInterface", getInterface, static_cast<void *>( inst ), static_cast<const MoaID *>( &impl->scriptClass ), &IID_IMoaMmXScript, &iface );
	inst->unknown.vtbl->Release( &inst->unknown );	// the interface, if any, keeps the record alive
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	*out = static_cast<IMoaMmXScript *>( iface );
	return kMoaErr_NoErr;
}

MoaError Module::call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) {
	std::vector<MoaMmValue> argv;
	if ( args != nullptr && nargs > 0 ) {
		argv.assign( args, args + nargs );
	}
	MoaMmCallInfo callInfo;
	callInfo.methodSelector = selector;
	callInfo.nargs = static_cast<MoaLong>( argv.size() );
	callInfo.resultValue = MoaMmValue{ 0, 0 };
	callInfo.pArgs = argv.empty() ? nullptr : argv.data();
	const MoaError err = CallModule( "Call", object->vtbl->Call, object, &callInfo );
	if ( result != nullptr ) {
		*result = callInfo.resultValue;
	}
	return err;
}

bool Module::setCallerEnv( const std::string & name, std::string & why ) {
	return SetCallerEnv( name, why );
}

MoaError Module::canUnloadNow() const {
	if ( canUnloadNowFn == nullptr ) {
		return kMoaErr_NoErr;
	}
	return CallModule( "DllCanUnloadNow", canUnloadNowFn );
}

/*
================
Module::unload

A module with live interface objects stays loaded: their tables are inside it.
================
*/
bool Module::unload( std::string & why ) {
	if ( impl == nullptr || getClassForm == nullptr ) {
		return true;
	}
	const MoaError err = canUnloadNow();
	if ( err != kMoaErr_NoErr ) {
		why = "DllCanUnloadNow answered " + Hex( err );
		return false;
	}
	if ( impl->handle != nullptr ) {
		CloseModuleFile( impl->handle );
		impl->handle = nullptr;
	}
	getClassInfo = nullptr;
	getClassForm = nullptr;
	getInterface = nullptr;
	canUnloadNowFn = nullptr;
	getClassObject = nullptr;
	return true;
}

}

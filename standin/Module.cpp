/*
===============================================================================

	The stand-in host's loader: loads the module through its five exports
	(dlopen or LoadLibrary, or entry points handed over directly), reads its
	class table, registers it, creates view objects and delivers their calls
	under the caller's environment, and unloads it only when it says it may.

===============================================================================
*/
#include "Module.h"
#include "CallerEnv.h"
#include "NameFold.h"

#include "../host/MoaIds.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#if defined( _WIN32 )
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace standin {

// Brings a module into the process, runs its registration and drives the objects made from it.
// Loading by path finds the exports and passes them to the second load, which reads the class
// table, lets the registration class write to the host's registry, and parses the message table
// found there into numbered methods. Those numbers are the selectors that call hands to an object.
// Unloading asks the module first and clears the entry points afterwards, so getClassForm being
// null is the mark of an unloaded module for createObject and unload.
static constexpr MoaID kNullID = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
static constexpr size_t kMaxClassInfoEntries = 4096;  // a module that never terminates its array

/*
===============================================================================

	Platform loading

===============================================================================
*/

#if defined( _WIN32 )
// the base address and image size a 32-bit module asks for, from its PE
// header; false when the file is no such module
static bool PreferredBase( const std::string & path, uint32_t & base, uint32_t & size ) {
	FILE * f = fopen( path.c_str(), "rb" );
	if ( f == nullptr ) {
		return false;
	}
	unsigned char head[4096];
	const size_t n = fread( head, 1, sizeof( head ), f );
	fclose( f );
	uint32_t pe = 0;
	// The 4 bytes at 0x3C, which give the position of the PE header, are there only if 0x40 bytes
	// were read.
	if ( n < 0x40 ) {
		return false;
	}
	memcpy( &pe, head + 0x3C, 4 );
	// The optional header follows the 4-byte signature and the 20-byte file header. With pe at
	// 0x80 it starts at 0x98, the image base lies at 0xB4 and the image size at 0xD0.
	const size_t optional = static_cast<size_t>( pe ) + 24;
	// The bounds come first so that no later test reads past what was loaded. The bytes 0x0B 0x01
	// mark a 32-bit image; a 64-bit one has another mark and other field offsets.
	if ( pe > n || optional + 60 > n || memcmp( head + pe, "PE\0\0", 4 ) != 0 || head[optional] != 0x0B || head[optional + 1] != 0x01 ) {
		return false;
	}
	memcpy( &base, head + optional + 28, 4 );
	memcpy( &size, head + optional + 56, 4 );
	return true;
}
#endif

/*
	On Windows the module's preferred base is occupied first, so that the
	loader must place it elsewhere and apply its relocations, as it does in
	a host whose address space is already crowded.
*/
// a module is always a file: a name without a folder is one in the current folder, never a library search
static std::string AsFilePath( const std::string & path ) {
#if defined( _WIN32 )
	// A colon counts as a folder mark too, so a name with a drive letter is left as it is.
	return path.find_first_of( "/\\:" ) == std::string::npos ? ".\\" + path : path;
#else
	return path.find( '/' ) == std::string::npos ? "./" + path : path;
#endif
}

static void * OpenLibrary( const std::string & name, std::string & why ) {
	const std::string path = AsFilePath( name );
#if defined( _WIN32 )
	uint32_t base = 0;
	uint32_t size = 0;
	void * occupied = nullptr;
	if ( PreferredBase( path, base, size ) ) {
		// Only the address range is reserved and no memory is committed. If the range cannot be
		// had, the load goes ahead without it.
		occupied = VirtualAlloc( reinterpret_cast<void *>( static_cast<uintptr_t>( base ) ), size, MEM_RESERVE, PAGE_NOACCESS );
	}
	HMODULE h = LoadLibraryA( path.c_str() );
	// Read at once, because the VirtualFree below could replace the error of LoadLibrary.
	const DWORD error = GetLastError();
	if ( occupied != nullptr ) {
		VirtualFree( occupied, 0, MEM_RELEASE );
	}
	if ( h == nullptr ) {
		why = "LoadLibrary failed for " + path + " (error " + std::to_string( error ) + ")";
	}
	return reinterpret_cast<void *>( h );
#else
	// RTLD_NOW makes an unresolved symbol fail here, with a message, instead of at some later
	// call; RTLD_LOCAL keeps the module's symbols from serving libraries loaded after it.
	void * h = dlopen( path.c_str(), RTLD_NOW | RTLD_LOCAL );
	if ( h == nullptr ) {
		// Fetched once into a variable, since reading the message also clears it.
		const char * err = dlerror();
		why = "dlopen failed: " + std::string( err != nullptr ? err : path );
	}
	return h;
#endif
}

static void CloseLibrary( void * handle ) {
#if defined( _WIN32 )
	FreeLibrary( reinterpret_cast<HMODULE>( handle ) );
#else
	dlclose( handle );
#endif
}

template< class Fn >
static bool FindExport( void * handle, const char * name, Fn & out, std::string & why ) {
#if defined( _WIN32 )
	FARPROC p = GetProcAddress( reinterpret_cast<HMODULE>( handle ), name );
	out = reinterpret_cast<Fn>( reinterpret_cast<void ( * )()>( p ) );
#else
	void * p = dlsym( handle, name );
	out = reinterpret_cast<Fn>( p );
#endif
	// out has been set to null by then, so a missing export leaves no leftover address in its
	// entry point.
	if ( p == nullptr ) {
		why = std::string( "the module does not export " ) + name;
		return false;
	}
	return true;
}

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
	// The cast matters because isspace is undefined for negative char values. Carriage returns
	// count as space, so tables with either line ending parse alike.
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
	// Text that ends in a newline gives no extra empty line, and a last line without one is still
	// taken.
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
	// The line is already trimmed, so a bare "xtra" without a name is too short and is refused.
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
		// The first "--" ends the declaration wherever it stands in the line.
		const size_t comment = line.find( "--" );
		if ( comment != std::string::npos ) {
			line = Trim( std::string_view( line ).substr( 0, comment ) );
		}

		Method method;
		const size_t nameEnd = line.find_first_of( " \t" );
		method.name = line.substr( 0, nameEnd );
		// The number is the method's index in methods. Skipped lines take none, so adding a
		// comment to a table does not shift any selector.
		method.selector = static_cast<MoaLong>( methods.size() );
		const std::string rest = nameEnd == std::string::npos ? std::string() : Trim( std::string_view( line ).substr( nameEnd ) );

		// the declared arguments, `object me` first
		bool sawMe = false;
		size_t argStart = 0;
		// For "object me, integer n", 20 characters long, the comma is at 9, the second argument
		// starts at 10 and the next start is 21, which ends the loop. After a trailing comma the
		// start equals the size, so one empty argument is still seen and refused.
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
			// The `object me` argument is checked but not recorded, so argTypes[0] is the type of
			// the first real argument.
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
		// Reached without `object me` only when nothing follows the method name, as the loop does
		// not run then.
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
	// Held by reference, so the host must outlive the module.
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
	// The first matching entry in table order wins.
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
	void * handle = OpenLibrary( path, why );
	if ( handle == nullptr ) {
		return nullptr;
	}
	EntryPoints entries;
	std::unique_ptr<Module> module;
	// The search stops at the first missing export, so why names that one.
	if ( FindExport( handle, "DllGetClassInfo", entries.getClassInfo, why ) && FindExport( handle, "DllGetClassForm", entries.getClassForm, why ) && FindExport( handle, "DllGetInterface", entries.getInterface, why ) && FindExport( handle, "DllCanUnloadNow", entries.canUnloadNow, why ) && FindExport( handle, "DllGetClassObject", entries.getClassObject, why ) ) {
		// If this fails, the Module made inside is destroyed without closing the library, because
		// its handle is still null. Closing is left to the code below.
		module = load( host, entries, why );
	}
	if ( module == nullptr ) {
		// A null canUnloadNow means that none of the module's entry points has been called, so
		// there is no use to ask about.
		if ( entries.canUnloadNow == nullptr || CallModule( "DllCanUnloadNow", entries.canUnloadNow ) == kMoaErr_NoErr ) {
			CloseLibrary( handle );	 // a module still in use stays open
		}
		return nullptr;
	}
	// From here on the Module owns the library, and its unload closes it.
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
	// On every failure below, the destructor runs and asks the module whether it may go, but it
	// has no handle to close.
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
	// The module allocates its class array from this allocator, and the array goes back to the
	// same one below.
	IMoaCalloc * calloc = host.calloc();
	MoaError err = CallModule( "DllGetClassInfo", module->getClassInfo, calloc, &array );
	if ( err != kMoaErr_NoErr || array == nullptr ) {
		why = "DllGetClassInfo failed with " + Hex( err );
		return nullptr;
	}
	for ( size_t i = 0; i < kMaxClassInfoEntries; i++ ) {
		const XtraClassInfoEntry e = array[i];
		// Both IDs must be null to end the array; an entry with just one null ID is kept.
		if ( SameID( e.classID, kNullID ) && SameID( e.interfaceID, kNullID ) ) {
			break;
		}
		// Entries are copied so that the array can be given back before any of the later checks
		// returns.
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
	// The module supplies only the record size and the two functions; the record itself is made by
	// the host.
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
		// A record whose create function failed is discarded, not released like a finished object.
		host.discardInstance( inst, destroy );
		why = "creating the registration object failed with " + Hex( err );
		return nullptr;
	}
	void * out = nullptr;
	err = CallModule( "DllGetInterface", module->getInterface, static_cast<void *>( inst ), static_cast<const MoaID *>( &regClass ), &IID_IMoaRegister, &out );
	if ( err == kMoaErr_NoErr && out != nullptr ) {
		IMoaRegister * reg = static_cast<IMoaRegister *>( out );
		err = CallModule( "Register", reg->vtbl->Register, reg, host.cache(), host.xtraDict() );
		// Dropped whether or not Register succeeded; its result stays in err and is judged after
		// the record has been released too.
		CallModule( "Release", reg->vtbl->Release, reg );
		if ( err != kMoaErr_NoErr ) {
			why = "Register failed with " + Hex( err );
		}
	} else {
		why = "DllGetInterface( IMoaRegister ) failed with " + Hex( err );
		// Success without an interface is turned into an error, or the test below would let the
		// load go on with nothing registered.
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
	// The search does not stop at a match, so the last "msgTable" stored for the class is the one
	// used.
	for ( const Host::RegistryEntry & entry : host.registry() ) {
		if ( SameID( entry.classID, impl.scriptClass ) && SameID( entry.interfaceID, IID_IMoaMmXScript ) ) {
			for ( const Host::RegistryEntry::Value & v : entry.values ) {
				if ( v.key == "msgTable" ) {
					found = &entry;
					// The text is cut at the first NUL; without one, find returns npos and the
					// whole data is taken.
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

// The result is ignored: a module that refuses to go simply stays in the process, since closing it
// would pull code from under its live objects.
Module::~Module() {
	std::string why;
	unload( why );
}

bool Module::relocated() const {
#if defined( _WIN32 )
	uint32_t base = 0;
	uint32_t size = 0;
	// On Windows the module handle is its load address, so it can be compared with the base the
	// file asks for. A module given as entry points has no handle and answers false.
	return impl->handle != nullptr && PreferredBase( impl->path, base, size ) && reinterpret_cast<uintptr_t>( impl->handle ) != base;
#else
	return false;
#endif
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

// Names are compared through SameName, and null means there is no such method. The pointer leads
// into the module's own method list, so it must not outlive the Module.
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
	// After unload the entry points are null, and the request is refused here instead of jumping
	// into a closed library.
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
	// Released on failure as well, where it drops the reference the host made the record with.
	inst->unknown.vtbl->Release( &inst->unknown );	// the interface, if any, keeps the record alive
	if ( err != kMoaErr_NoErr ) {
		return err;
	}
	*out = static_cast<IMoaMmXScript *>( iface );
	return kMoaErr_NoErr;
}

// The object must not be null, as its table is read without a check. Arguments are passed in a
// copy, so a method that writes to its argument array does not touch the caller's.
MoaError Module::call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) {
	std::vector<MoaMmValue> argv;
	if ( args != nullptr && nargs > 0 ) {
		argv.assign( args, args + nargs );
	}
	MoaMmCallInfo callInfo;
	callInfo.methodSelector = selector;
	callInfo.nargs = static_cast<MoaLong>( argv.size() );
	// Zeroed beforehand so that a method that returns nothing leaves a defined result. It is
	// copied out whatever the error code is.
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
	// With no function to ask, nothing stands against unloading.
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
	// Makes a second unload harmless, including the one the destructor does after an explicit
	// call.
	if ( impl == nullptr || getClassForm == nullptr ) {
		return true;
	}
	const MoaError err = canUnloadNow();
	if ( err != kMoaErr_NoErr ) {
		why = "DllCanUnloadNow answered " + Hex( err );
		return false;
	}
	// A module given as entry points has no library to close; for it, only the pointers are
	// cleared.
	if ( impl->handle != nullptr ) {
		CloseLibrary( impl->handle );
		impl->handle = nullptr;
	}
	// Cleared so that no later call can jump into unmapped code. Names and methods were copied
	// into impl and can still be read.
	getClassInfo = nullptr;
	getClassForm = nullptr;
	getInterface = nullptr;
	canUnloadNowFn = nullptr;
	getClassObject = nullptr;
	return true;
}

/*
================
DefaultModulePath
================
*/
std::string DefaultModulePath() {
#if defined( _WIN32 )
	const char * fileName = "Pellavon.x32";
	char path[MAX_PATH];
	const DWORD n = GetModuleFileNameA( nullptr, path, MAX_PATH );
	// A length of MAX_PATH means the name was cut off, so it is treated as unknown.
	std::string exe = ( n > 0 && n < MAX_PATH ) ? std::string( path, n ) : std::string();
	const size_t slash = exe.find_last_of( "\\/" );
#else
	const char * fileName = "Pellavon.so";
	char path[4096];
	// readlink writes no terminator, so the string is built from the returned length.
	const ssize_t n = readlink( "/proc/self/exe", path, sizeof( path ) - 1 );
	std::string exe = n > 0 ? std::string( path, static_cast<size_t>( n ) ) : std::string();
	const size_t slash = exe.find_last_of( '/' );
#endif
	if ( slash == std::string::npos ) {
		// Without the program's folder only the bare name is left, which the loader then looks for
		// in the current folder.
		return fileName;
	}
#if defined( _WIN32 )
	// the release zip keeps the module in the Xtras folder an author copies
	const std::string beside = exe.substr( 0, slash + 1 ) + fileName;
	const std::string inXtras = exe.substr( 0, slash + 1 ) + "Xtras\\" + fileName;
	// The Xtras folder is chosen only when the module is absent beside the program and present
	// there. If it is in neither place, the path beside the program is returned and appears in the
	// load error.
	if ( GetFileAttributesA( beside.c_str() ) == INVALID_FILE_ATTRIBUTES && GetFileAttributesA( inXtras.c_str() ) != INVALID_FILE_ATTRIBUTES ) {
		return inXtras;
	}
	return beside;
#else
	return exe.substr( 0, slash + 1 ) + fileName;
#endif
}

}

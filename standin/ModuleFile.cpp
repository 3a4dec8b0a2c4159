/*
===============================================================================

	Opening the module's file with the platform's loader, finding its
	exports and closing it (ModuleFile.h).

===============================================================================
*/
#include "ModuleFile.h"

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
	if ( n < 0x40 ) {
		return false;
	}
	memcpy( &pe, head + 0x3C, 4 );
	const size_t optional = static_cast<size_t>( pe ) + 24;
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
	return path.find_first_of( "/\\:" ) == std::string::npos ? ".\\" + path : path;
#else
	return path.find( '/' ) == std::string::npos ? "./" + path : path;
#endif
}

void * OpenModuleFile( const std::string & name, std::string & why ) {
	const std::string path = AsFilePath( name );
#if defined( _WIN32 )
	uint32_t base = 0;
	uint32_t size = 0;
	void * occupied = nullptr;
	if ( PreferredBase( path, base, size ) ) {
		occupied = VirtualAlloc( reinterpret_cast<void *>( static_cast<uintptr_t>( base ) ), size, MEM_RESERVE, PAGE_NOACCESS );
	}
	HMODULE h = LoadLibraryA( path.c_str() );
	const DWORD error = GetLastError();
	if ( occupied != nullptr ) {
		VirtualFree( occupied, 0, MEM_RELEASE );
	}
	if ( h == nullptr ) {
		why = "LoadLibrary failed for " + path + " (error " + std::to_string( error ) + ")";
	}
	return reinterpret_cast<void *>( h );
#else
	void * h = dlopen( path.c_str(), RTLD_NOW | RTLD_LOCAL );
	if ( h == nullptr ) {
		const char * err = dlerror();
		why = "dlopen failed: " + std::string( err != nullptr ? err : path );
	}
	return h;
#endif
}

void CloseModuleFile( void * handle ) {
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
	if ( p == nullptr ) {
		why = std::string( "the module does not export " ) + name;
		return false;
	}
	return true;
}

bool FindEntryPoints( void * handle, EntryPoints & entries, std::string & why ) {
	return FindExport( handle, "DllGetClassInfo", entries.getClassInfo, why ) && FindExport( handle, "DllGetClassForm", entries.getClassForm, why ) &&
		FindExport( handle, "DllGetInterface", entries.getInterface, why ) && FindExport( handle, "DllCanUnloadNow", entries.canUnloadNow, why ) &&
		FindExport( handle, "DllGetClassObject", entries.getClassObject, why );
}

bool ModuleFileRelocated( void * handle, const std::string & path ) {
#if defined( _WIN32 )
	uint32_t base = 0;
	uint32_t size = 0;
	return PreferredBase( path, base, size ) && reinterpret_cast<uintptr_t>( handle ) != base;
#else
	(void)handle;
	(void)path;
	return false;
#endif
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
	std::string exe = ( n > 0 && n < MAX_PATH ) ? std::string( path, n ) : std::string();
	const size_t slash = exe.find_last_of( "\\/" );
#else
	const char * fileName = "Pellavon.so";
	char path[4096];
	const ssize_t n = readlink( "/proc/self/exe", path, sizeof( path ) - 1 );
	std::string exe = n > 0 ? std::string( path, static_cast<size_t>( n ) ) : std::string();
	const size_t slash = exe.find_last_of( '/' );
#endif
	if ( slash == std::string::npos ) {
		return fileName;
	}
#if defined( _WIN32 )
	// the release zip keeps the module in the Xtras folder an author copies
	const std::string beside = exe.substr( 0, slash + 1 ) + fileName;
	const std::string inXtras = exe.substr( 0, slash + 1 ) + "Xtras\\" + fileName;
	if ( GetFileAttributesA( beside.c_str() ) == INVALID_FILE_ATTRIBUTES && GetFileAttributesA( inXtras.c_str() ) != INVALID_FILE_ATTRIBUTES ) {
		return inXtras;
	}
	return beside;
#else
	return exe.substr( 0, slash + 1 ) + fileName;
#endif
}

}

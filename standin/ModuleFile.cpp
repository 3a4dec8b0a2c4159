/*
===============================================================================

	Opening the module's file with the platform's loader, finding its
	exports and closing it (ModuleFile.h).

===============================================================================
*/
#include "ModuleFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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

/*
===============================================================================

	The module file's headers, as the platform's loader reads them

===============================================================================
*/

namespace {

// what a module file's headers say: its kind, processor and word size, and the bytes its contents need
struct ModuleHeader {
	enum Kind {
		Unknown,
		Pe,
		Elf
	} kind = Unknown;
	uint32_t machine = 0;  // PE: the COFF machine; ELF: e_machine
	int bits = 0;		   // 32 or 64
	uint64_t needed = 0;   // the file's size its section (and program) tables call for
};

uint32_t Little( const unsigned char * p, int bytes ) {
	uint32_t v = 0;
	for ( int i = bytes - 1; i >= 0; i-- ) {
		v = ( v << 8 ) | p[i];
	}
	return v;
}

uint64_t Little64( const unsigned char * p ) {
	return static_cast<uint64_t>( Little( p, 4 ) ) | ( static_cast<uint64_t>( Little( p + 4, 4 ) ) << 32 );
}

// the headers of the first bytes of a file; false when they are no module's
bool ReadModuleHeader( const unsigned char * head, size_t n, ModuleHeader & out ) {
	if ( n >= 0x40 && head[0] == 'M' && head[1] == 'Z' ) {
		const uint32_t pe = Little( head + 0x3C, 4 );
		if ( pe > n || n - pe < 24 || std::memcmp( head + pe, "PE\0\0", 4 ) != 0 ) {
			return false;
		}
		out.kind = ModuleHeader::Pe;
		out.machine = Little( head + pe + 4, 2 );
		out.bits = out.machine == 0x8664 || out.machine == 0xAA64 ? 64 : 32;
		const uint32_t sections = Little( head + pe + 6, 2 );
		const size_t table = static_cast<size_t>( pe ) + 24 + Little( head + pe + 20, 2 );
		out.needed = table + 40ull * sections;
		for ( uint32_t i = 0; i < sections && table + 40ull * ( i + 1 ) <= n; i++ ) {
			const unsigned char * section = head + table + 40 * i;
			const uint64_t end = static_cast<uint64_t>( Little( section + 20, 4 ) ) + Little( section + 16, 4 );
			out.needed = end > out.needed ? end : out.needed;
		}
		return true;
	}
	if ( n >= 64 && std::memcmp( head, "\x7F"
									   "ELF",
						4 ) == 0 &&
		( head[4] == 1 || head[4] == 2 ) ) {
		out.kind = ModuleHeader::Elf;
		out.bits = head[4] == 1 ? 32 : 64;
		out.machine = Little( head + 18, 2 );
		const bool wide = out.bits == 64;
		const uint64_t phoff = wide ? Little64( head + 32 ) : Little( head + 28, 4 );
		const uint64_t shoff = wide ? Little64( head + 40 ) : Little( head + 32, 4 );
		const uint32_t phentsize = Little( head + ( wide ? 54 : 42 ), 2 );
		const uint32_t phnum = Little( head + ( wide ? 56 : 44 ), 2 );
		const uint32_t shentsize = Little( head + ( wide ? 58 : 46 ), 2 );
		const uint32_t shnum = Little( head + ( wide ? 60 : 48 ), 2 );
		out.needed = shoff + static_cast<uint64_t>( shentsize ) * shnum;
		for ( uint32_t i = 0; i < phnum && phoff + static_cast<uint64_t>( phentsize ) * ( i + 1 ) <= n; i++ ) {
			const unsigned char * ph = head + phoff + static_cast<uint64_t>( phentsize ) * i;
			const uint64_t end = wide ? Little64( ph + 8 ) + Little64( ph + 32 ) : static_cast<uint64_t>( Little( ph + 4, 4 ) ) + Little( ph + 16, 4 );
			out.needed = end > out.needed ? end : out.needed;
		}
		return true;
	}
	return false;
}

// "a 64-bit x86-64 Windows module", "a 32-bit x86 ELF library"
std::string HeaderPhrase( const ModuleHeader & h ) {
	std::string processor;
	switch ( h.kind == ModuleHeader::Pe ? h.machine : h.machine + 0x10000 ) {
		case 0x14C: processor = "x86"; break;
		case 0x8664: processor = "x86-64"; break;
		case 0xAA64: processor = "ARM64"; break;
		case 0x1C4: processor = "ARM"; break;
		case 0x10003: processor = "x86"; break;
		case 0x1003E: processor = "x86-64"; break;
		case 0x100B7: processor = "ARM64"; break;
		case 0x10028: processor = "ARM"; break;
		default: processor = "machine " + std::to_string( h.machine ); break;
	}
	return "a " + std::to_string( h.bits ) + "-bit " + processor + ( h.kind == ModuleHeader::Pe ? " Windows module" : " ELF library" );
}

// the first bytes of a file (up to the size of head) and its whole size; false with why when it cannot be read
bool ReadHead( const std::string & path, unsigned char * head, size_t size, size_t & n, uint64_t & fileSize, std::string & why ) {
	FILE * f = fopen( path.c_str(), "rb" );
	if ( f == nullptr ) {
		why = errno == ENOENT ? std::string( "no such file" ) : std::string( std::strerror( errno ) );
		return false;
	}
	n = fread( head, 1, size, f );
	fileSize = n;
	if ( n == size && fseek( f, 0, SEEK_END ) == 0 ) {
		const long end = ftell( f );
		fileSize = end > 0 ? static_cast<uint64_t>( end ) : n;
	}
	fclose( f );
	return true;
}

// the running program's own file
std::string ProgramPath() {
#if defined( _WIN32 )
	char path[MAX_PATH];
	const DWORD n = GetModuleFileNameA( nullptr, path, MAX_PATH );
	return n > 0 && n < MAX_PATH ? std::string( path, n ) : std::string();
#else
	char path[4096];
	const ssize_t n = readlink( "/proc/self/exe", path, sizeof( path ) - 1 );
	return n > 0 ? std::string( path, static_cast<size_t>( n ) ) : std::string();
#endif
}

}

std::string ModuleFileFault( const std::string & path ) {
	static unsigned char head[65536];
	size_t n = 0;
	uint64_t fileSize = 0;
	std::string why;
	std::error_code ec;
	if ( std::filesystem::is_directory( path, ec ) ) {
		return "a folder, not a module file";
	}
	if ( !ReadHead( path, head, sizeof( head ), n, fileSize, why ) ) {
		return why;
	}
	ModuleHeader module;
	if ( !ReadModuleHeader( head, n, module ) ) {
		return "damaged: not a module file (" + std::to_string( fileSize ) + " bytes; unpack it again)";
	}
	if ( module.needed > fileSize ) {
		return "damaged: cut short, " + std::to_string( fileSize ) + " of the " + std::to_string( module.needed ) + " bytes its sections need (unpack it again)";
	}
	ModuleHeader self;
	const std::string program = ProgramPath();
	uint64_t programSize = 0;
	if ( !program.empty() && ReadHead( program, head, sizeof( head ), n, programSize, why ) && ReadModuleHeader( head, n, self ) &&
		( self.kind != module.kind || self.machine != module.machine || self.bits != module.bits ) ) {
		std::string plural = HeaderPhrase( self ).substr( 2 );
		plural += "s";
		return "wrong architecture: " + HeaderPhrase( module ) + ", and this program loads " + plural;
	}
	return std::string();
}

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
	// a file that is no sound module is refused before the loader maps it: a section cut short
	// would be mapped past the end of the file, and reading it would crash the program
	const std::string fault = ModuleFileFault( path );
	if ( !fault.empty() ) {
		why = fault == "no such file" ? fault + " " + path : fault;	 // a bare name is a file of the current folder
		return nullptr;
	}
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
		// 126 for a sound file: the loader found it, but not a library it imports
		why = "LoadLibrary failed for " + path + " (error " + std::to_string( error ) + ")" + ( error == 126 ? ": a library the module imports is missing" : "" );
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
DefaultModulePlaces
================
*/
std::vector<std::string> DefaultModulePlaces() {
#if defined( _WIN32 )
	const char * fileName = "Pellavon.x32";
#else
	const char * fileName = "Pellavon.so";
#endif
	const std::string exe = ProgramPath();
	const size_t slash = exe.find_last_of( "\\/" );
	if ( slash == std::string::npos ) {
		return { fileName };
	}
	const std::string folder = exe.substr( 0, slash + 1 );
#if defined( _WIN32 )
	// the release zip keeps the module in the Xtras folder an author copies
	return { folder + fileName, folder + "Xtras\\" + fileName };
#else
	return { folder + fileName };
#endif
}

std::string DefaultModulePath() {
	const std::vector<std::string> places = DefaultModulePlaces();
	for ( const std::string & place : places ) {
		std::error_code ec;
		if ( std::filesystem::exists( place, ec ) ) {
			return place;
		}
	}
	return places.front();
}

}

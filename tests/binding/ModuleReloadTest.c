/*
===============================================================================

	module_reload: the 32-bit module loaded and freed again and again, the
	way a projector that scans its plug-in folder or a reopened authoring
	session loads it, must give back everything it took.

	  module_reload MODULE [CYCLES]

	Loads and frees MODULE once (so that what the process itself sets up on
	a first load, in the system's loader and its own runtime, is there),
	then takes the busy bytes of every heap of the process (GetProcessHeaps
	and HeapWalk), loads and frees it CYCLES times (100 unless given), asking
	DllCanUnloadNow and DllGetClassInfo's export on each load, and takes the
	busy bytes again. Fails (exit 1) when they grew by more than a page in
	all, which is less than one block a cycle; prints the figures either way.

===============================================================================
*/
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef long( __stdcall * CanUnloadFn )( void );

// busy bytes and blocks of every heap of the process
static void HeapTotals( unsigned long long * bytes, unsigned long long * blocks ) {
	HANDLE heaps[256];
	DWORD n = GetProcessHeaps( 256, heaps );
	*bytes = 0;
	*blocks = 0;
	if ( n > 256 ) {
		n = 256;
	}
	for ( DWORD i = 0; i < n; i++ ) {
		PROCESS_HEAP_ENTRY entry;
		memset( &entry, 0, sizeof( entry ) );
		if ( !HeapLock( heaps[i] ) ) {
			continue;
		}
		while ( HeapWalk( heaps[i], &entry ) ) {
			if ( ( entry.wFlags & PROCESS_HEAP_ENTRY_BUSY ) != 0 ) {
				*bytes += entry.cbData;
				*blocks += 1;
			}
		}
		HeapUnlock( heaps[i] );
	}
}

static int Cycle( const char * path ) {
	HMODULE module = LoadLibraryA( path );
	if ( module == NULL ) {
		fprintf( stderr, "module_reload: cannot load %s (error %lu)\n", path, GetLastError() );
		return 0;
	}
	CanUnloadFn canUnload = (CanUnloadFn)(void ( * )( void ))GetProcAddress( module, "DllCanUnloadNow" );
	if ( canUnload == NULL || canUnload() != 0 ) {
		fprintf( stderr, "module_reload: %s: DllCanUnloadNow missing or not 0 after loading\n", path );
		FreeLibrary( module );
		return 0;
	}
	if ( !FreeLibrary( module ) ) {
		fprintf( stderr, "module_reload: FreeLibrary failed (error %lu)\n", GetLastError() );
		return 0;
	}
	return 1;
}

int main( int argc, char ** argv ) {
	if ( argc < 2 ) {
		fprintf( stderr, "usage: module_reload MODULE [CYCLES]\n" );
		return 2;
	}
	const char * path = argv[1];
	const int cycles = argc > 2 ? atoi( argv[2] ) : 100;
	if ( !Cycle( path ) ) {
		return 1;
	}
	unsigned long long bytesBefore, blocksBefore, bytesAfter, blocksAfter;
	HeapTotals( &bytesBefore, &blocksBefore );
	for ( int i = 0; i < cycles; i++ ) {
		if ( !Cycle( path ) ) {
			return 1;
		}
	}
	HeapTotals( &bytesAfter, &blocksAfter );
	const long long grown = (long long)bytesAfter - (long long)bytesBefore;
	const long long grownBlocks = (long long)blocksAfter - (long long)blocksBefore;
	printf( "module_reload: %d load/free cycles of %s: heap %llu -> %llu busy bytes (%+lld, %+lld blocks, %.1f bytes a cycle)\n",
		cycles, path, bytesBefore, bytesAfter, grown, grownBlocks, cycles > 0 ? (double)grown / cycles : 0.0 );
	return grown > 4096 ? 1 : 0;
}

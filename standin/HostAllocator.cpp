/*
===============================================================================

	The stand-in host's allocator: IMoaCalloc. Every block is counted until
	it is given back; a request can be refused by number or by size.

===============================================================================
*/
#include "HostState.h"

#include <cstdlib>

namespace standin {
namespace hoststate {

// Serves a module's memory requests from malloc while blocks maps each live address to its size
// and liveBytes holds the sum of those sizes. Allocate counts a request and records its size
// before it may refuse it, so refused requests keep their number.
void * HostState::Allocate( MoaUlong size ) {
	opCalls[Op_allocate]++;
	allocCount++;
	sizes.push_back( size );
	if ( failAllocN != 0 && allocCount == failAllocN ) {
		return nullptr;
	}
	if ( allocLimit != 0 && size > allocLimit ) {
		return nullptr;
	}
	// A request for 0 bytes still gets a block of its own, entered with size 0.
	void * block = std::malloc( size != 0 ? size : 1 );
	if ( block == nullptr ) {
		return nullptr;
	}
	std::memset( block, kPatternByte, size );
	blocks.emplace( block, size );
	liveBytes += size;
	return block;
}

MoaError HostState::FreeBlock( void * block ) {
	opCalls[Op_freeBlock]++;
	if ( block == nullptr ) {
		return kMoaErr_NoErr;
	}
	// Looking the address up first keeps a second free of the same block away from std::free.
	auto it = blocks.find( block );
	if ( it == blocks.end() ) {
		Misuse( "freeBlock: %p is not a live block (freed twice, or never allocated)", block );
		return kHostErr_BadValue;
	}
	// The size must be read before erase invalidates the iterator.
	liveBytes -= it->second;
	blocks.erase( it );
	std::free( block );
	return kMoaErr_NoErr;
}

void * MOA_CALL CallocAllocate( IMoaCalloc * self, MoaUlong size ) {
	return StateOf( self )->Allocate( size );
}

MoaError MOA_CALL CallocFreeBlock( IMoaCalloc * self, void * block ) {
	return StateOf( self )->FreeBlock( block );
}
const IMoaCallocVtbl kCallocVtbl = {
	SvcQueryInterface<IMoaCalloc>, SvcAddRef<IMoaCalloc>, SvcRelease<IMoaCalloc>,
	CallocAllocate, CallocFreeBlock
};

}
}

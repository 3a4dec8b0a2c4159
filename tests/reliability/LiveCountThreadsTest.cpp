// The module's count of live interface objects when two threads build and
// release interface objects of two owners at once, as an embedder that runs
// two movies on two threads does: the count must come back to 0, so that
// DllCanUnloadNow lets the module go. Each owner and its interface objects
// stay on one thread; the owners here count their references atomically
// themselves, so only the module's shared count is under test.
#include "xtra/QulReg.h"
#include "xtra/QulXTR.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

struct Owner {
	MoaObjectHeader header;
	std::atomic<long> refs{ 1 };
};

MoaError MOA_CALL OwnerQuery( IMoaUnknown *, const MoaID *, void ** out ) {
	*out = nullptr;
	return kMoaErr_NoInterface;
}
MoaUlong MOA_CALL OwnerAddRef( IMoaUnknown * self ) {
	return static_cast<MoaUlong>( ++reinterpret_cast<Owner *>( self )->refs );
}
MoaUlong MOA_CALL OwnerRelease( IMoaUnknown * self ) {
	return static_cast<MoaUlong>( --reinterpret_cast<Owner *>( self )->refs );
}
const IMoaUnknownVtbl kOwnerVtbl = { OwnerQuery, OwnerAddRef, OwnerRelease };

MoaError MOA_CALL CallocQuery( IMoaCalloc *, const MoaID *, void ** out ) {
	*out = nullptr;
	return kMoaErr_NoInterface;
}
MoaUlong MOA_CALL CallocRef( IMoaCalloc * ) { return 1; }
void * MOA_CALL CallocAllocate( IMoaCalloc *, MoaUlong size ) { return std::malloc( size ); }
MoaError MOA_CALL CallocFree( IMoaCalloc *, void * block ) {
	std::free( block );
	return kMoaErr_NoErr;
}
const IMoaCallocVtbl kCallocVtbl = { CallocQuery, CallocRef, CallocRef, CallocAllocate, CallocFree };
IMoaCalloc gCalloc = { &kCallocVtbl };

void BuildAndRelease( Owner * owner, int rounds ) {
	for ( int i = 0; i < rounds; i++ ) {
		void * out = nullptr;
		if ( Build_ClQulReg_IMoaRegister( owner, &out ) != kMoaErr_NoErr ) {
			return;
		}
		IMoaUnknown * iface = static_cast<IMoaUnknown *>( out );
		iface->vtbl->Release( iface );
	}
}

TEST( LiveCount, TwoThreadsOnTwoOwnersLeaveTheModuleUnloadable ) {
	Owner owners[2];
	for ( Owner & o : owners ) {
		o.header.unknown.vtbl = &kOwnerVtbl;
		o.header.pCallback = nullptr;
		o.header.pCalloc = &gCalloc;
	}
	const MoaLong before = DllgXtraInterfaceCount;
	constexpr int kRounds = 1000000;
	std::thread first( BuildAndRelease, &owners[0], kRounds );
	std::thread second( BuildAndRelease, &owners[1], kRounds );
	first.join();
	second.join();
	EXPECT_EQ( DllgXtraInterfaceCount, before );
	EXPECT_EQ( DllCanUnloadNow(), before == 0 ? kMoaErr_NoErr : kMoaErr_InUse );
	EXPECT_EQ( owners[0].refs.load(), 1 );
	EXPECT_EQ( owners[1].refs.load(), 1 );
}

}

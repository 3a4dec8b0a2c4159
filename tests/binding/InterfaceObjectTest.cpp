// Interface objects: their reference counts mirrored on the owner, their
// memory from the owner's allocator, and the module-wide count of live ones.
#include "standin/Host.h"
#include "xtra/QulReg.h"
#include "xtra/QulXTR.h"
#include "xtra/QuilSc.h"
#include "host/MoaIds.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

struct Builder {
	const char * name;
	MoaBuildFn build;
};

// the two interface classes behave identically
const Builder kBuilders[] = {
	{ "scripting", Build_ClQuilSc_IMoaMmXScript },
	{ "registration", Build_ClQulReg_IMoaRegister }
};

// one cast serves both classes, which holds only while each interface object begins with the
// layout of IMoaUnknown
IMoaUnknown * AsUnknown( void * iface ) {
	return static_cast<IMoaUnknown *>( iface );
}

// an owner made by the stand-in host, which counts the calls it receives
struct Owner {
	standin::Host host;
	MoaObjectHeader * inst = nullptr;

	Owner() { inst = host.createInstance( sizeof( ClQuilSc ), nullptr ); }
	uint64_t addRefs() const { return host.hostCalls( "AddRef:object" ); }
	uint64_t releases() const { return host.hostCalls( "Release:object" ); }
	MoaLong ownerCount() const { return inst->hostRefCount; }
	// gives back the reference createInstance left with the host; without an interface on it the
	// instance is gone afterwards, so read ownerCount() first
	void drop() { inst->unknown.vtbl->Release( &inst->unknown ); }
};

}

TEST( InterfaceObject, OwnerReferencesMirrorEveryInterfaceReference ) {
	enum Step {
		AddRef,
		Release
	};
	// Building costs two owner references, each further AddRef one more, and the last Release
	// gives back two. Third case: 2 + 2 = 4 AddRefs, and three Releases plus the extra one make 4.
	struct Case {
		std::vector<Step> steps;
		std::vector<MoaUlong> results;
		uint64_t addRefs;  // owner calls at the end
		uint64_t releases;
	} cases[] = {
		{ { Release }, { 0 }, 2, 2 },
		{ { AddRef, Release, Release }, { 2, 1, 0 }, 3, 3 },
		{ { AddRef, AddRef, Release, Release, Release }, { 2, 3, 2, 1, 0 }, 4, 4 }
	};
	for ( const Builder & b : kBuilders ) {
		for ( const Case & c : cases ) {
			SCOPED_TRACE( b.name );
			Owner owner;
			const MoaLong liveBefore = DllgXtraInterfaceCount;
			void * out = nullptr;
			ASSERT_EQ( b.build( owner.inst, &out ), kMoaErr_NoErr );
			ASSERT_NE( out, nullptr );
			EXPECT_EQ( owner.addRefs(), 2u );
			EXPECT_EQ( owner.ownerCount(), 3 );
			EXPECT_EQ( DllgXtraInterfaceCount, liveBefore + 1 );
			EXPECT_EQ( DllCanUnloadNow(), kMoaErr_InUse );

			IMoaUnknown * iface = AsUnknown( out );
			std::vector<MoaUlong> results;
			MoaLong refCount = 1;
			for ( Step s : c.steps ) {
				results.push_back( s == AddRef ? iface->vtbl->AddRef( iface ) : iface->vtbl->Release( iface ) );
				refCount = static_cast<MoaLong>( results.back() );
				// at zero the rule below stops holding: the extra owner reference goes too,
				// leaving 1 where the formula would give 2
				if ( refCount > 0 ) {
					// n interface references account for n + 1 owner references
					EXPECT_EQ( owner.ownerCount(), 1 + refCount + 1 );
				}
			}
			EXPECT_EQ( results, c.results );
			EXPECT_EQ( owner.addRefs(), c.addRefs );
			EXPECT_EQ( owner.releases(), c.releases );
			EXPECT_EQ( owner.ownerCount(), 1 );
			EXPECT_EQ( DllgXtraInterfaceCount, liveBefore );
			EXPECT_EQ( DllCanUnloadNow(), kMoaErr_NoErr );
			EXPECT_EQ( owner.host.alive().blocks, 0u );	 // the object went back to the owner's allocator
			owner.drop();
			EXPECT_TRUE( owner.host.alive().clean() );
		}
	}
}

TEST( InterfaceObject, TwoInterfacesForOneOwnerKeepItAliveSeparately ) {
	for ( const Builder & b : kBuilders ) {
		SCOPED_TRACE( b.name );
		Owner owner;
		const MoaLong liveBefore = DllgXtraInterfaceCount;
		void * first = nullptr;
		void * second = nullptr;
		ASSERT_EQ( b.build( owner.inst, &first ), kMoaErr_NoErr );
		ASSERT_EQ( b.build( owner.inst, &second ), kMoaErr_NoErr );
		EXPECT_NE( first, second );
		EXPECT_EQ( DllgXtraInterfaceCount, liveBefore + 2 );
		// 1 for the host and 2 for each interface; the steps below take the count through 4, 5, 3
		// and 2 to 0, where the instance goes, so no second drop() may follow
		EXPECT_EQ( owner.ownerCount(), 5 );

		// the host lets go first: the interfaces alone keep the owner
		owner.drop();
		EXPECT_EQ( owner.host.alive().instances, 1u );
		EXPECT_EQ( AsUnknown( first )->vtbl->AddRef( AsUnknown( first ) ), 2u );
		EXPECT_EQ( AsUnknown( second )->vtbl->Release( AsUnknown( second ) ), 0u );
		EXPECT_EQ( DllgXtraInterfaceCount, liveBefore + 1 );
		EXPECT_EQ( DllCanUnloadNow(), kMoaErr_InUse );
		EXPECT_EQ( AsUnknown( first )->vtbl->Release( AsUnknown( first ) ), 1u );
		EXPECT_EQ( owner.host.alive().instances, 1u );
		EXPECT_EQ( AsUnknown( first )->vtbl->Release( AsUnknown( first ) ), 0u );
		EXPECT_EQ( DllgXtraInterfaceCount, liveBefore );
		EXPECT_EQ( DllCanUnloadNow(), kMoaErr_NoErr );
		EXPECT_TRUE( owner.host.alive().clean() );
	}
}

TEST( InterfaceObject, QueryInterfaceIsTheOwnersAnswer ) {
	for ( const Builder & b : kBuilders ) {
		SCOPED_TRACE( b.name );
		Owner owner;
		void * out = nullptr;
		ASSERT_EQ( b.build( owner.inst, &out ), kMoaErr_NoErr );
		IMoaUnknown * iface = AsUnknown( out );
		// both out pointers start from the same non-null value, so they must agree whether the
		// owner writes to its argument or leaves it alone
		void * answer = &owner;
		const MoaError ownerErr = owner.inst->unknown.vtbl->QueryInterface( &owner.inst->unknown, &IID_IMoaMmXScript, &answer );
		void * viaIface = &owner;
		EXPECT_EQ( iface->vtbl->QueryInterface( iface, &IID_IMoaMmXScript, &viaIface ), ownerErr );
		EXPECT_EQ( viaIface, answer );
		EXPECT_EQ( owner.host.hostCalls( "QueryInterface:object" ), 2u );
		iface->vtbl->Release( iface );
		owner.drop();
		EXPECT_TRUE( owner.host.alive().clean() );
	}
}

TEST( InterfaceObject, RefusedAllocationLeavesNoTrace ) {
	for ( const Builder & b : kBuilders ) {
		SCOPED_TRACE( b.name );
		Owner owner;
		const MoaLong liveBefore = DllgXtraInterfaceCount;
		// the position is absolute and creating the owner may already have used some requests, so
		// the next one is the current total plus 1
		owner.host.failAllocAt( owner.host.allocRequests() + 1 );
		void * out = &owner;
		EXPECT_EQ( b.build( owner.inst, &out ), kMoaErr_OutOfMem );
		EXPECT_EQ( out, nullptr );
		EXPECT_EQ( owner.addRefs(), 0u );
		EXPECT_EQ( owner.releases(), 0u );
		EXPECT_EQ( DllgXtraInterfaceCount, liveBefore );
		EXPECT_EQ( DllCanUnloadNow(), kMoaErr_NoErr );
		owner.drop();
		EXPECT_TRUE( owner.host.alive().clean() );
	}
}

namespace {

// a new handler takes no arguments, so the count has to live outside the test; it is reset for
// each case
int gHandlerCalls = 0;

void HandlerThatReturns() {
	gHandlerCalls++;  // the refusal was a one-off: returning lets the request be retried
}

void HandlerThatGivesUp() {
	gHandlerCalls++;
	throw std::bad_alloc();
}

}

// Only one request is refused, so a handler that returns leads to a second request that succeeds.
// With no handler, or one that throws, the caller gets a null block after one request and no
// exception.
TEST( ModuleAllocation, RetriesThroughAnInstalledNewHandler ) {
	struct Case {
		const char * name;
		std::new_handler handler;
		bool block;			// a block comes back
		uint64_t requests;	// allocate calls made
	} cases[] = {
		{ "none installed", nullptr, false, 1 },
		{ "handler returns", HandlerThatReturns, true, 2 },
		{ "handler throws", HandlerThatGivesUp, false, 1 }
	};
	for ( const Case & c : cases ) {
		SCOPED_TRACE( c.name );
		standin::Host host;
		gHandlerCalls = 0;
		host.failAllocAt( host.allocRequests() + 1 );
		const uint64_t before = host.allocRequests();
		std::new_handler previous = std::set_new_handler( c.handler );
		void * block = Dll_MBNew( 24, host.calloc() );
		// the handler is process-wide: it is put back before the checks, whose own allocations
		// must not run into it
		std::set_new_handler( previous );

		EXPECT_EQ( block != nullptr, c.block );
		EXPECT_EQ( host.allocRequests() - before, c.requests );
		EXPECT_EQ( gHandlerCalls, c.handler != nullptr ? 1 : 0 );
		if ( block != nullptr ) {
			Dll_MBDelete( block, host.calloc() );
		}
		EXPECT_TRUE( host.alive().clean() );
	}
}

// Interface references under stress: objects of both classes made, their
// interfaces built, added to and dropped in random order, with some builds
// refused by the allocator, checked after every step against a model of the
// owners' reference counts. Once through the module's code linked in, once
// through the built module loaded the way the host loads it.
#include "standin/Module.h"
#include "xtra/QulXTR.h"
#include "xtra/XtraIds.h"
#include "host/MoaIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// the module's entry points as the host reaches them, and what it can see of the module
struct Entry {
	DllGetClassFormFn getClassForm;
	DllGetInterfaceFn getInterface;
	DllCanUnloadNowFn canUnloadNow;
	const MoaLong * liveCount;	// the module's count of interface objects, where the test can read it
};

struct ClassOf {
	const MoaID * classID;
	const MoaID * interfaceID;
};

const ClassOf kClasses[] = {
	{ &CLSID_ClQulReg, &IID_IMoaRegister },
	{ &CLSID_ClQuilSc, &IID_IMoaMmXScript }
};

struct OwnerModel {
	MoaObjectHeader * inst;
	int cls;
	bool hostRef;  // the creator's own reference, not yet dropped
	bool dead;
};

struct InterfaceModel {
	IMoaUnknown * iface;
	size_t owner;
	MoaLong refs;
};

class Stress {
public:
	Stress( standin::Host & host, const Entry & entry, uint32_t seed ) : host( host ), entry( entry ), rng( seed ) {}

	void Step( size_t maxOwners );
	void DropAll();
	void Verify( const char * after );
	size_t Built() const { return built; }
	size_t Refused() const { return refused; }

private:
	uint32_t Pick( uint32_t n ) { return static_cast<uint32_t>( rng() % n ); }
	MoaLong Expected( size_t owner ) const;
	void NewOwner();
	void Build();
	void AddRef();
	void Release( size_t i );
	void DropHostRef( size_t owner );
	void Query();
	std::vector<size_t> LiveOwners() const;

	standin::Host & host;
	Entry entry;
	std::mt19937 rng;
	std::vector<OwnerModel> owners;
	std::vector<InterfaceModel> ifaces;
	size_t built = 0;
	size_t refused = 0;
};

// the owner references its creator and its interfaces account for: n + 1 for each live interface of count n
MoaLong Stress::Expected( size_t owner ) const {
	MoaLong n = owners[owner].hostRef ? 1 : 0;
	for ( const InterfaceModel & i : ifaces ) {
		if ( i.owner == owner ) {
			n += i.refs + 1;
		}
	}
	return n;
}

std::vector<size_t> Stress::LiveOwners() const {
	std::vector<size_t> live;
	for ( size_t i = 0; i < owners.size(); i++ ) {
		if ( !owners[i].dead ) {
			live.push_back( i );
		}
	}
	return live;
}

void Stress::NewOwner() {
	const int cls = static_cast<int>( Pick( 2 ) );
	MoaLong size = 0;
	MoaCreateFn create = nullptr;
	MoaDestroyFn destroy = nullptr;
	ASSERT_EQ( entry.getClassForm( kClasses[cls].classID, &size, &create, &destroy ), kMoaErr_NoErr );
	MoaObjectHeader * inst = host.createInstance( size, destroy );
	ASSERT_NE( inst, nullptr );
	ASSERT_EQ( create( inst ), kMoaErr_NoErr );
	owners.push_back( OwnerModel{ inst, cls, true, false } );
}

void Stress::Build() {
	const std::vector<size_t> live = LiveOwners();
	if ( live.empty() ) {
		return;
	}
	const size_t o = live[Pick( static_cast<uint32_t>( live.size() ) )];
	OwnerModel & owner = owners[o];
	const MoaLong before = owner.inst->hostRefCount;
	const uint64_t ownerCallsBefore = host.hostCalls( "AddRef:object" ) + host.hostCalls( "Release:object" );
	void * out = reinterpret_cast<void *>( 1 );

	const uint32_t kind = Pick( 10 );
	if ( kind == 0 ) {
		// the other class's interface: not offered, the out pointer not written
		const MoaError err = entry.getInterface( owner.inst, kClasses[owner.cls].classID, kClasses[1 - owner.cls].interfaceID, &out );
		EXPECT_EQ( err, kMoaErr_NoInterface );
		EXPECT_EQ( out, reinterpret_cast<void *>( 1 ) );
		EXPECT_EQ( owner.inst->hostRefCount, before );
		return;
	}
	if ( kind == 1 ) {
		host.failAllocAt( host.allocRequests() + 1 );
	}
	const MoaError err = entry.getInterface( owner.inst, kClasses[owner.cls].classID, kClasses[owner.cls].interfaceID, &out );
	host.failAllocAt( 0 );
	if ( kind == 1 ) {
		// a refused build leaves no trace: no interface, no owner call, no count
		refused++;
		EXPECT_EQ( err, kMoaErr_OutOfMem );
		EXPECT_EQ( out, nullptr );
		EXPECT_EQ( owner.inst->hostRefCount, before );
		EXPECT_EQ( host.hostCalls( "AddRef:object" ) + host.hostCalls( "Release:object" ), ownerCallsBefore );
		return;
	}
	ASSERT_EQ( err, kMoaErr_NoErr );
	ASSERT_NE( out, nullptr );
	EXPECT_EQ( reinterpret_cast<XtraInterfaceObject *>( out )->owner, owner.inst );
	for ( const InterfaceModel & i : ifaces ) {
		EXPECT_NE( i.iface, out ) << "every build makes a new interface object";
	}
	ifaces.push_back( InterfaceModel{ static_cast<IMoaUnknown *>( out ), o, 1 } );
	built++;
}

void Stress::AddRef() {
	if ( ifaces.empty() ) {
		return;
	}
	InterfaceModel & i = ifaces[Pick( static_cast<uint32_t>( ifaces.size() ) )];
	EXPECT_EQ( i.iface->vtbl->AddRef( i.iface ), static_cast<MoaUlong>( i.refs + 1 ) );
	i.refs++;
}

void Stress::Release( size_t n ) {
	InterfaceModel i = ifaces[n];
	if ( i.refs == 1 ) {
		ifaces.erase( ifaces.begin() + static_cast<std::ptrdiff_t>( n ) );	// gone once released
	} else {
		ifaces[n].refs--;
	}
	EXPECT_EQ( i.iface->vtbl->Release( i.iface ), static_cast<MoaUlong>( i.refs - 1 ) );
}

void Stress::DropHostRef( size_t o ) {
	owners[o].hostRef = false;
	owners[o].inst->unknown.vtbl->Release( &owners[o].inst->unknown );
}

void Stress::Query() {
	if ( ifaces.empty() ) {
		return;
	}
	const InterfaceModel & i = ifaces[Pick( static_cast<uint32_t>( ifaces.size() ) )];
	IMoaUnknown * owner = &owners[i.owner].inst->unknown;
	void * viaInterface = reinterpret_cast<void *>( 1 );
	void * viaOwner = reinterpret_cast<void *>( 1 );
	const MoaError a = i.iface->vtbl->QueryInterface( i.iface, &IID_IMoaCalloc, &viaInterface );
	const MoaError b = owner->vtbl->QueryInterface( owner, &IID_IMoaCalloc, &viaOwner );
	EXPECT_EQ( a, b );
	EXPECT_EQ( viaInterface, viaOwner );
}

void Stress::Step( size_t maxOwners ) {
	const uint32_t op = Pick( 100 );
	if ( op < 8 && LiveOwners().size() < maxOwners ) {
		NewOwner();
	} else if ( op < 35 ) {
		Build();
	} else if ( op < 60 ) {
		AddRef();
	} else if ( op < 92 ) {
		if ( !ifaces.empty() ) {
			Release( Pick( static_cast<uint32_t>( ifaces.size() ) ) );
		}
	} else if ( op < 97 ) {
		std::vector<size_t> held;
		for ( size_t o : LiveOwners() ) {
			if ( owners[o].hostRef ) {
				held.push_back( o );
			}
		}
		if ( !held.empty() ) {
			DropHostRef( held[Pick( static_cast<uint32_t>( held.size() ) )] );
		}
	} else {
		Query();
	}
	Verify( "a step" );
}

// every remaining reference dropped, in random order
void Stress::DropAll() {
	while ( true ) {
		std::vector<size_t> held;
		for ( size_t o : LiveOwners() ) {
			if ( owners[o].hostRef ) {
				held.push_back( o );
			}
		}
		if ( ifaces.empty() && held.empty() ) {
			break;
		}
		if ( !ifaces.empty() && ( held.empty() || Pick( 4 ) != 0 ) ) {
			Release( Pick( static_cast<uint32_t>( ifaces.size() ) ) );
		} else {
			DropHostRef( held[Pick( static_cast<uint32_t>( held.size() ) )] );
		}
		Verify( "dropping everything" );
	}
}

void Stress::Verify( const char * after ) {
	SCOPED_TRACE( after );
	size_t liveOwners = 0;
	for ( size_t o = 0; o < owners.size(); o++ ) {
		if ( owners[o].dead ) {
			continue;
		}
		const MoaLong expected = Expected( o );
		if ( expected == 0 ) {
			owners[o].dead = true;	// its last reference went: the host has destroyed it
			continue;
		}
		liveOwners++;
		ASSERT_EQ( owners[o].inst->hostRefCount, expected ) << "owner " << o;
	}
	const standin::Alive alive = host.alive();
	// an owner lives exactly as long as it has references, no longer and no shorter
	ASSERT_EQ( alive.instances, liveOwners );
	// every interface object is one block of its owner's allocator; nothing else is allocated here
	ASSERT_EQ( alive.blocks, ifaces.size() );
	ASSERT_EQ( alive.misuses, 0u ) << ( alive.items.empty() ? std::string() : alive.items.back() );
	if ( entry.liveCount != nullptr ) {
		ASSERT_EQ( *entry.liveCount, static_cast<MoaLong>( ifaces.size() ) );
	}
	ASSERT_EQ( entry.canUnloadNow(), ifaces.empty() ? kMoaErr_NoErr : kMoaErr_InUse );
}

struct Case {
	uint32_t seed;
	int steps;
	size_t maxOwners;
};

// many owners with few interfaces each; few owners with many; one owner only
const Case kCases[] = {
	{ 1, 3000, 24 },
	{ 2, 3000, 3 },
	{ 3, 1500, 1 }
};

void RunCases( standin::Host & host, const Entry & entry ) {
	for ( const Case & c : kCases ) {
		SCOPED_TRACE( "seed " + std::to_string( c.seed ) );
		Stress stress( host, entry, c.seed );
		for ( int i = 0; i < c.steps && !::testing::Test::HasFatalFailure(); i++ ) {
			stress.Step( c.maxOwners );
		}
		if ( ::testing::Test::HasFatalFailure() ) {
			return;
		}
		stress.DropAll();
		EXPECT_GT( stress.Built(), 100u );
		EXPECT_GT( stress.Refused(), 5u );
	}
}

}

TEST( RefCountStress, ModuleCodeKeepsOwnersAliveExactlyAsLongAsTheirReferences ) {
	standin::Host host;
	const MoaLong liveBefore = DllgXtraInterfaceCount;
	ASSERT_EQ( liveBefore, 0 );
	const Entry entry = { DllGetClassForm, DllGetInterface, DllCanUnloadNow, &DllgXtraInterfaceCount };
	RunCases( host, entry );
	EXPECT_EQ( DllgXtraInterfaceCount, 0 );
	EXPECT_EQ( DllCanUnloadNow(), kMoaErr_NoErr );
	const standin::Alive alive = host.alive();
	EXPECT_TRUE( alive.clean() ) << ( alive.items.empty() ? std::string() : alive.items.front() );
}

TEST( RefCountStress, LoadedModuleKeepsOwnersAliveExactlyAsLongAsTheirReferences ) {
	standin::Host host;
	std::string why;
	std::unique_ptr<standin::Module> module = standin::Module::load( host, standin::DefaultModulePath(), why );
	ASSERT_NE( module, nullptr ) << why;
	ASSERT_EQ( module->canUnloadNow(), kMoaErr_NoErr );
	const Entry entry = { module->getClassForm, module->getInterface, module->canUnloadNowFn, nullptr };
	RunCases( host, entry );
	EXPECT_EQ( module->canUnloadNow(), kMoaErr_NoErr );
	EXPECT_TRUE( module->unload( why ) ) << why;
	module.reset();
	const standin::Alive alive = host.alive();
	EXPECT_TRUE( alive.clean() ) << ( alive.items.empty() ? std::string() : alive.items.front() );
}

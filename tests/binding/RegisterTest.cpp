// Registration: the message table published in the host's registry.
#include "ExpectedMsgTable.h"

#include "standin/Host.h"
#include "xtra/QulReg.h"
#include "xtra/QulXTR.h"
#include "host/MoaIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST( Register, StoresTheMessageTableForTheScriptClass ) {
	constexpr MoaError kRefused = static_cast<MoaError>( 0x80049001u );
	struct Case {
		const char * name;
		MoaError failNew;
		MoaError failStore;
		bool hollowNew;	 // newRegistryEntry answers 0 with no entry
		MoaError result;
		int hostCalls;	// newRegistryEntry + storeEntryValue
		bool stored;
	} cases[] = {
		{ "normal", 0, 0, false, kMoaErr_NoErr, 2, true },
		{ "newRegistryEntry fails", kRefused, 0, false, kRefused, 1, false },
		{ "newRegistryEntry gives nothing", 0, 0, true, kMoaErr_NoInterface, 1, false },
		{ "storeEntryValue fails", 0, kRefused, false, kRefused, 2, false }
	};
	for ( const Case & c : cases ) {
		SCOPED_TRACE( c.name );
		standin::Host host;
		host.failNewRegistryEntry( c.failNew );
		host.failStoreEntryValue( c.failStore );
		host.hollowNewRegistryEntry( c.hollowNew );

		MoaObjectHeader * inst = host.createInstance( sizeof( ClQulReg ), MoaDestroy_ClQulReg );
		ASSERT_EQ( MoaCreate_ClQulReg( inst ), kMoaErr_NoErr );
		void * out = nullptr;
		ASSERT_EQ( DllGetInterface( inst, &CLSID_ClQulReg, &IID_IMoaRegister, &out ), kMoaErr_NoErr );
		IMoaRegister * reg = static_cast<IMoaRegister *>( out );

		EXPECT_EQ( reg->vtbl->Register( reg, host.cache(), host.xtraDict() ), c.result );
		EXPECT_EQ( host.registryCalls(), c.hostCalls );
		// storeEntryValue needs an entry to write to, so it is called only after newRegistryEntry
		// delivered one; a store that is refused still counts as one call
		EXPECT_EQ( host.hostCalls( "storeEntryValue" ), c.failNew != 0 || c.hollowNew ? 0u : 1u );

		// set by a value, not by an entry, because a refused store can leave an entry with nothing
		// in it
		bool stored = false;
		for ( const standin::Host::RegistryEntry & entry : host.registry() ) {
			for ( const standin::Host::RegistryEntry::Value & v : entry.values ) {
				stored = true;
				EXPECT_TRUE( MoaSameID( entry.classID, CLSID_ClQuilSc ) );
				EXPECT_TRUE( MoaSameID( entry.interfaceID, IID_IMoaMmXScript ) );
				EXPECT_EQ( v.key, "msgTable" );
				EXPECT_EQ( v.type, 9 );
				EXPECT_EQ( v.size, 0 );
				EXPECT_EQ( v.data, std::string( kExpectedMsgTable ) );
				EXPECT_EQ( static_cast<size_t>( std::count( v.data.begin(), v.data.end(), '\n' ) ), ExpectedMsgTableLines() );
				EXPECT_EQ( v.data.back(), '\n' );
			}
		}
		EXPECT_EQ( stored, c.stored );

		// the interface holds references on the instance, so both must be released before the
		// module can report that it may be unloaded
		reg->vtbl->Release( reg );
		inst->unknown.vtbl->Release( &inst->unknown );
		EXPECT_EQ( DllCanUnloadNow(), kMoaErr_NoErr );
		EXPECT_TRUE( host.alive().clean() ) << ( host.alive().items.empty() ? "" : host.alive().items[0] );
	}
}

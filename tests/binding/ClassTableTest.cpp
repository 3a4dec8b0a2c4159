// The class table as the host reads it through the exports.
#include "standin/Host.h"
#include "xtra/QulReg.h"
#include "xtra/QulXTR.h"
#include "xtra/QuilSc.h"
#include "host/MoaIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Appends the low size bytes of v, lowest byte first, so 0x1000040 with size 4 becomes 40 00 00
// 01. size must not exceed 4: a shift by 32 or more on a 32-bit value is undefined.
void PutWord( std::vector<uint8_t> & bytes, uint32_t v, int size ) {
	for ( int i = 0; i < size; i++ ) {
		bytes.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
	}
}

// Adds 16 bytes: 4 + 2 + 2 for the numeric fields, then data4 as it stands, since single bytes
// have no byte order.
void PutID( std::vector<uint8_t> & bytes, const MoaID & id ) {
	PutWord( bytes, id.data1, 4 );
	PutWord( bytes, id.data2, 2 );
	PutWord( bytes, id.data3, 2 );
	bytes.insert( bytes.end(), id.data4, id.data4 + 8 );
}

// One table entry is 40 bytes: class identifier (16), class flags (4), interface identifier (16),
// interface flags (4). The class flags are the same in each entry; only the interface flags are
// passed in.
void PutEntry( std::vector<uint8_t> & bytes, const MoaID & cls, const MoaID & iid, uint32_t interfaceFlags ) {
	PutID( bytes, cls );
	PutWord( bytes, 0x1000040, 4 );
	PutID( bytes, iid );
	PutWord( bytes, interfaceFlags, 4 );
}

}

TEST( ClassInfo, FiveEntriesInTableOrderByteForByte ) {
	standin::Host host;
	XtraClassInfoEntry * array = nullptr;
	ASSERT_EQ( DllGetClassInfo( host.calloc(), &array ), kMoaErr_NoErr );
	ASSERT_NE( array, nullptr );
	// back() on an empty list is undefined, so this has to stop the test first.
	ASSERT_FALSE( host.allocSizes().empty() );
	// Five entries of 40 bytes, the terminator included.
	EXPECT_EQ( host.allocSizes().back(), 200u );

	std::vector<uint8_t> expected;
	PutEntry( expected, CLSID_ClQulReg, IID_IMoaClassFactory, 1 );
	PutEntry( expected, CLSID_ClQulReg, IID_IMoaRegister, 0x1000040 );
	PutEntry( expected, CLSID_ClQuilSc, IID_IMoaClassFactory, 1 );
	PutEntry( expected, CLSID_ClQuilSc, IID_IMoaMmXScript, 0x1000040 );
	// Both the comparison below and the terminator's offset rely on four entries filling exactly
	// 160 bytes.
	ASSERT_EQ( expected.size(), 160u );
	EXPECT_EQ( memcmp( array, expected.data(), expected.size() ), 0 );

	// terminator: both identifiers null, its flags mean nothing
	const uint8_t * end = reinterpret_cast<const uint8_t *>( array ) + 160;
	const uint8_t zeros[16] = {};
	EXPECT_EQ( memcmp( end, zeros, 16 ), 0 );
	// The second identifier starts 20 bytes in, after the 16-byte class identifier and its 4 bytes
	// of flags, which are skipped.
	EXPECT_EQ( memcmp( end + 20, zeros, 16 ), 0 );

	// The array belongs to the caller and goes back to the allocator that supplied it; until then
	// the host would still count it as alive.
	host.calloc()->vtbl->freeBlock( host.calloc(), array );
	EXPECT_TRUE( host.alive().clean() );
}

TEST( ClassInfo, RefusedAllocationLeavesNull ) {
	standin::Host host;
	// Requests are counted from the host's start, so one more than the present count is the next
	// request.
	host.failAllocAt( host.allocRequests() + 1 );
	// Starts as a non-null address that is never read through, so a null afterwards proves the
	// export cleared it.
	XtraClassInfoEntry * array = reinterpret_cast<XtraClassInfoEntry *>( &host );
	EXPECT_EQ( DllGetClassInfo( host.calloc(), &array ), kMoaErr_OutOfMem );
	EXPECT_EQ( array, nullptr );
	EXPECT_TRUE( host.alive().clean() );
}

TEST( ClassForm, AnswersForTheTwoClassesOnly ) {
	const MoaID unknown = { 0x5B1C7A40u, 0x2E9Du, 0x4F61u, { 0xA3, 0x17, 0x6C, 0x50, 0x8E, 0x2B, 0x91, 0x03 } };
	struct Case {
		const MoaID * cls;
		MoaError err;
		MoaLong size;
		MoaCreateFn create;
		MoaDestroyFn destroy;
	} cases[] = {
		{ &CLSID_ClQulReg, kMoaErr_NoErr, static_cast<MoaLong>( sizeof( MoaObjectHeader ) ), MoaCreate_ClQulReg, MoaDestroy_ClQulReg },
		{ &CLSID_ClQuilSc, kMoaErr_NoErr, static_cast<MoaLong>( sizeof( ClQuilSc ) ), MoaCreate_ClQuilSc, MoaDestroy_ClQuilSc },
		{ &unknown, kMoaErr_NoClass, -7, nullptr, nullptr },
		{ &IID_IMoaMmXScript, kMoaErr_NoClass, -7, nullptr, nullptr }
	};
	for ( const Case & c : cases ) {
		// No record can have a negative size, so finding -7 afterwards shows that a refusal left
		// the caller's value alone.
		MoaLong size = -7;
		MoaCreateFn create = nullptr;
		MoaDestroyFn destroy = nullptr;
		EXPECT_EQ( DllGetClassForm( c.cls, &size, &create, &destroy ), c.err );
		EXPECT_EQ( size, c.size );
		EXPECT_EQ( create, c.create );
		EXPECT_EQ( destroy, c.destroy );
	}
}

// The same kind of bare record serves every row, so the outcome depends on the two identifiers
// alone. The class factory interface is listed in the class table, yet asking for it here is
// refused.
TEST( ClassInterface, OnlyTheInterfaceOfTheNamedClassIsBuilt ) {
	struct Case {
		const MoaID * cls;
		const MoaID * iid;
		MoaError err;
		const void * vtbl;	// table of the built object, or null
	} cases[] = {
		{ &CLSID_ClQulReg, &IID_IMoaRegister, kMoaErr_NoErr, &ClQulReg_IMoaRegister_Vtbl },
		{ &CLSID_ClQuilSc, &IID_IMoaMmXScript, kMoaErr_NoErr, &ClQuilSc_IMoaMmXScript_GuardedVtbl },
		{ &CLSID_ClQuilSc, &IID_IMoaRegister, kMoaErr_NoInterface, nullptr },
		{ &CLSID_ClQulReg, &IID_IMoaMmXScript, kMoaErr_NoInterface, nullptr },
		{ &CLSID_ClQulReg, &IID_IMoaClassFactory, kMoaErr_NoInterface, nullptr },
		{ &IID_IMoaRegister, &IID_IMoaRegister, kMoaErr_NoInterface, nullptr }
	};
	for ( const Case & c : cases ) {
		standin::Host host;
		// a bare header is enough: building an interface touches nothing else
		MoaObjectHeader * inst = host.createInstance( sizeof( ClQuilSc ), nullptr );
		void * sentinel = &host;
		// On refusal out must keep this address: unlike the class-info export, this one does not
		// clear it.
		void * out = sentinel;
		EXPECT_EQ( DllGetInterface( inst, c.cls, c.iid, &out ), c.err );
		if ( c.vtbl == nullptr ) {
			EXPECT_EQ( out, sentinel );
			EXPECT_EQ( DllCanUnloadNow(), kMoaErr_NoErr );
		} else {
			ASSERT_NE( out, sentinel );
			XtraInterfaceObject * obj = static_cast<XtraInterfaceObject *>( out );
			EXPECT_EQ( obj->vtbl, c.vtbl );
			EXPECT_EQ( obj->owner, inst );
			EXPECT_EQ( obj->refCount, 1 );
			// One live interface object is enough to keep the module in use; the record by itself
			// is not, as the refused rows show.
			EXPECT_EQ( DllCanUnloadNow(), kMoaErr_InUse );
			IMoaUnknown * iface = static_cast<IMoaUnknown *>( out );
			// A result of 0 means the object is gone, so obj and its fields must be read before
			// this point.
			EXPECT_EQ( iface->vtbl->Release( iface ), 0u );
			EXPECT_EQ( DllCanUnloadNow(), kMoaErr_NoErr );
		}
		// Gives up the test's own reference from createInstance, which must happen before the host
		// is checked for leftovers.
		inst->unknown.vtbl->Release( &inst->unknown );
		EXPECT_TRUE( host.alive().clean() );
	}
}

TEST( ClassObject, RefusesEverything ) {
	const MoaID * ids[] = { nullptr, &CLSID_ClQulReg, &CLSID_ClQuilSc };
	for ( const MoaID * id : ids ) {
		void * out = nullptr;
		EXPECT_EQ( DllGetClassObject( id, &IID_IMoaClassFactory, &out ), kMoaErr_NoClass );
		EXPECT_EQ( out, nullptr );
	}
	// With a null out pointer the refusal has to return without writing a result.
	EXPECT_EQ( DllGetClassObject( nullptr, nullptr, nullptr ), kMoaErr_NoClass );
}

TEST( EqualID, ComparesAllFourWords ) {
	const MoaID base = CLSID_ClQuilSc;
	// The bytes picked are the first and last of each 4-byte word: 0 and 3, 4 and 7, 8 and 11, 12
	// and 15. A comparison that skipped a word would fail two rows.
	struct Case {
		int byte;  // byte to change, -1 none
		MoaBool equal;
	} cases[] = { { -1, 1 }, { 0, 0 }, { 3, 0 }, { 4, 0 }, { 7, 0 }, { 8, 0 }, { 11, 0 }, { 12, 0 }, { 15, 0 } };
	for ( const Case & c : cases ) {
		MoaID other = base;
		if ( c.byte >= 0 ) {
			// Flipping one bit changes the byte whatever its value, so the copy is sure to differ.
			reinterpret_cast<uint8_t *>( &other )[c.byte] ^= 0x01;
		}
		// Equality must give exactly 1, not merely non-zero, and the same answer with the
		// arguments swapped.
		EXPECT_EQ( MoaEqualID( &base, &other ), c.equal ) << "byte " << c.byte;
		EXPECT_EQ( MoaEqualID( &other, &base ), c.equal ) << "byte " << c.byte;
	}
}

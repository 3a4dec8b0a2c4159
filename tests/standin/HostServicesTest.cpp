/*
	The stand-in host's other services: the allocator, the callback's
	interfaces, player/movie/stage, objects of a module's classes, the
	registry, and the leak report that tests end with.
*/
#include "standin/Host.h"
#include "host/MoaIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace standin;

namespace {

bool HasItem( const Alive & a, const std::string & text ) {
	for ( const std::string & item : a.items ) {
		if ( item.find( text ) != std::string::npos ) {
			return true;
		}
	}
	return false;
}

std::string Items( const Alive & a ) {
	std::string all;
	for ( const std::string & item : a.items ) {
		all += item + "\n";
	}
	return all;
}

template<typename I>
I * Query( IMoaCallback * cb, const MoaID & iid, MoaError * err = nullptr ) {
	// Starts as a non-null junk pointer, so a null answer shows that the host itself cleared it on
	// a refusal.
	void * out = reinterpret_cast<void *>( 1 );
	MoaError e = cb->vtbl->QueryInterface( cb, &iid, &out );
	if ( err != nullptr ) {
		*err = e;
	}
	return static_cast<I *>( out );
}

TEST( HostAllocator, RefusesOnlyTheNthRequestAndCountsBlocks ) {
	Host host;
	IMoaCalloc * c = host.calloc();
	host.failAllocAt( 2 );
	void * a = c->vtbl->allocate( c, 40 );
	void * b = c->vtbl->allocate( c, 12 );
	// A request for 0 bytes still gets a block of its own, which must be freed: it counts in
	// blocks but adds nothing to bytes, hence 2 blocks and 40 bytes below.
	void * d = c->vtbl->allocate( c, 0 );
	ASSERT_NE( a, nullptr );
	EXPECT_EQ( b, nullptr );
	ASSERT_NE( d, nullptr );
	std::memset( a, 0xAB, 40 );
	EXPECT_EQ( host.allocRequests(), 3u );
	EXPECT_EQ( host.allocSizes(), ( std::vector<MoaUlong>{ 40, 12, 0 } ) );
	Alive live = host.alive();
	EXPECT_EQ( live.blocks, 2u );
	EXPECT_EQ( live.bytes, 40u );

	EXPECT_EQ( c->vtbl->freeBlock( c, a ), 0 );
	EXPECT_EQ( c->vtbl->freeBlock( c, d ), 0 );
	EXPECT_TRUE( host.alive().clean() );

	// freed twice, or never the host's: reported, not a crash
	int local = 0;
	EXPECT_NE( c->vtbl->freeBlock( c, a ), 0 );
	EXPECT_NE( c->vtbl->freeBlock( c, &local ), 0 );
	EXPECT_EQ( host.alive().misuses, 2u );
	EXPECT_EQ( host.hostCalls( "freeBlock" ), 4u );
}

TEST( HostAllocator, RefusesRequestsAboveItsLimitAndCountsThem ) {
	Host host;
	IMoaCalloc * c = host.calloc();
	EXPECT_EQ( c->vtbl->allocate( c, kDefaultAllocLimit + 1 ), nullptr );
	// The limit is inclusive: with 64 set, a request for 65 is refused and one for 64 is served.
	host.setAllocLimit( 64 );
	EXPECT_EQ( c->vtbl->allocate( c, 65 ), nullptr );
	void * block = c->vtbl->allocate( c, 64 );
	ASSERT_NE( block, nullptr );
	EXPECT_EQ( host.allocRequests(), 3u );	// refused requests are counted like the others
	c->vtbl->freeBlock( c, block );
	EXPECT_TRUE( host.alive().clean() );
}

// gives back an interface through its own table (the slot types differ per interface)
template<typename I>
void ReleaseAs( void * iface ) {
	static_cast<I *>( iface )->vtbl->Release( static_cast<I *>( iface ) );
}

TEST( HostCallback, HandsOutCountedInterfacesAndWithholdsOnRequest ) {
	struct Offered {
		Service service;
		const MoaID * iid;
		const char * name;
		// A plain function pointer, so that rows with different interface types fit in one table.
		void ( *release )( void * );
	};
	const Offered offered[] = {
		{ Service::Value, &IID_IMoaMmValue, "IMoaMmValue", ReleaseAs<IMoaMmValue> },
		{ Service::List, &IID_IMoaMmList, "IMoaMmList", ReleaseAs<IMoaMmList> },
		{ Service::Player, &IID_IMoaDrPlayer, "IMoaDrPlayer", ReleaseAs<IMoaDrPlayer> },
		{ Service::Calloc, &IID_IMoaCalloc, "IMoaCalloc", ReleaseAs<IMoaCalloc> },
		{ Service::Cache, &IID_IMoaCache, "IMoaCache", ReleaseAs<IMoaCache> }
	};
	for ( const Offered & o : offered ) {
		SCOPED_TRACE( o.name );
		// A new host for each row, so the count of one interface with refs=1 can come from this
		// query alone.
		Host host;
		MoaError err = 0;
		void * u = Query<void>( host.callback(), *o.iid, &err );
		ASSERT_NE( u, nullptr );
		EXPECT_EQ( err, 0 );
		EXPECT_EQ( host.alive().interfaces, 1u );
		EXPECT_TRUE( HasItem( host.alive(), std::string( "interface " ) + o.name + " refs=1" ) );
		o.release( u );
		EXPECT_TRUE( host.alive().clean() );

		host.withhold( o.service );
		EXPECT_EQ( Query<void>( host.callback(), *o.iid, &err ), nullptr );
		EXPECT_NE( err, 0 );
		for ( const Offered & rest : offered ) {  // the others are still given
			if ( rest.service != o.service ) {
				void * r = Query<void>( host.callback(), *rest.iid );
				ASSERT_NE( r, nullptr );
				rest.release( r );
			}
		}
		host.withhold( o.service, false );
		u = Query<void>( host.callback(), *o.iid );
		ASSERT_NE( u, nullptr );
		o.release( u );
		EXPECT_TRUE( host.alive().clean() );
	}

	Host host;
	MoaError err = 0;
	EXPECT_EQ( Query<void>( host.callback(), IID_IMoaMmXScript, &err ), nullptr );
	EXPECT_NE( err, 0 );
	IMoaMmList * list = host.listServices();
	// listServices lends the host's pointer without adding a reference, so this Release has
	// nothing to give back; it is still counted as a call.
	list->vtbl->Release( list );  // the host's own reference is not the caller's
	EXPECT_EQ( host.alive().misuses, 1u );
	EXPECT_EQ( host.hostCalls( "Release:IMoaMmList" ), 1u );
}

constexpr MoaLong kPattern = static_cast<MoaLong>( 0xA5A5A5A5u );  // a 32-bit out the host did not write

// reads the stage the way a view object's creation does, trusting no out
// of a failed step; the code of the first failing step
MoaError ReadStage( Host & host, MoaRect * rect ) {
	IMoaDrPlayer * player = Query<IMoaDrPlayer>( host.callback(), IID_IMoaDrPlayer );
	IMoaDrMovie * movie = nullptr;
	IMoaDrStage * stage = nullptr;
	MoaError err = player->vtbl->currentMovie( player, &movie );
	// A failed step may leave junk in its out pointer. Without the reset the code below would call
	// Release through it.
	if ( err != 0 ) {
		movie = nullptr;
	}
	if ( err == 0 && movie != nullptr ) {
		err = movie->vtbl->movieStage( movie, &stage );
		if ( err != 0 ) {
			stage = nullptr;
		}
	}
	// Catches a step that reports success but hands out null, for the movie as well as the stage,
	// since without a movie the stage was never asked for. The -1 is this function's own code.
	if ( err == 0 && stage == nullptr ) {
		err = -1;
	}
	if ( err == 0 ) {
		err = stage->vtbl->stageRect( stage, rect );
	}
	// Reached on every path, so whatever was obtained before a failure is released, in the reverse
	// of the order it was obtained.
	if ( stage != nullptr ) {
		stage->vtbl->Release( stage );
	}
	if ( movie != nullptr ) {
		movie->vtbl->Release( movie );
	}
	player->vtbl->Release( player );
	return err;
}

TEST( HostStage, ReportsItsRectangleAndFailsAStepOnRequest ) {
	Host host;
	MoaRect rect = { -1, -1, -1, -1 };
	EXPECT_EQ( ReadStage( host, &rect ), 0 );
	EXPECT_EQ( rect.top, 0 );
	EXPECT_EQ( rect.left, 0 );
	EXPECT_EQ( rect.bottom, 480 );
	EXPECT_EQ( rect.right, 640 );
	host.setStageRect( MoaRect{ 10, 20, 110, 661 } );
	EXPECT_EQ( ReadStage( host, &rect ), 0 );
	EXPECT_EQ( rect.right, 661 );
	EXPECT_TRUE( host.alive().clean() );

	const MoaError code = static_cast<MoaError>( 0x80049999u );
	struct Case {
		StageStep step;
		// The expected Release calls for the movie and the stage: a step that fails hands out
		// nothing, so just the interfaces obtained before it are given back.
		uint64_t movies;
		uint64_t stages;
	};
	const Case cases[] = {
		{ StageStep::CurrentMovie, 0, 0 },
		{ StageStep::MovieStage, 1, 0 },
		{ StageStep::StageRect, 1, 1 }
	};
	for ( const Case & c : cases ) {
		Host h;
		h.failStage( c.step, code );
		MoaRect r = { 7, 7, 7, 7 };
		EXPECT_EQ( ReadStage( h, &r ), code );
		// Only the last step receives the rectangle. If an earlier one fails, r keeps the 7 it
		// started with.
		EXPECT_EQ( r.right, c.step == StageStep::StageRect ? kPattern : 7 );  // a failed step leaves the pattern in its out
		EXPECT_EQ( h.hostCalls( "Release:IMoaDrMovie" ), c.movies );
		EXPECT_EQ( h.hostCalls( "Release:IMoaDrStage" ), c.stages );
		EXPECT_TRUE( h.alive().clean() ) << Items( h.alive() );
		h.failStage( c.step, 0 );
		EXPECT_EQ( ReadStage( h, &r ), 0 );
	}
}

TEST( HostStage, AHollowStepAnswersSuccessWithNothing ) {
	struct Case {
		StageStep step;
		// What ReadStage returns. For the movie and the stage it is the -1 it makes up for a null
		// pointer, but a hollow stageRect passes as success and the pattern ends up in the
		// caller's rectangle.
		MoaError err;
		MoaLong right;
	};
	const Case cases[] = {
		{ StageStep::CurrentMovie, -1, 7 },	   // null movie
		{ StageStep::MovieStage, -1, 7 },	   // null stage
		{ StageStep::StageRect, 0, kPattern }  // a rectangle never written
	};
	for ( const Case & c : cases ) {
		Host h;
		h.hollowStage( c.step );
		MoaRect r = { 7, 7, 7, 7 };
		EXPECT_EQ( ReadStage( h, &r ), c.err );
		EXPECT_EQ( r.right, c.right );
		EXPECT_TRUE( h.alive().clean() ) << Items( h.alive() );
	}
	Host h;
	h.hollow( Service::Player );
	// Any non-null pointer will do, so that the null checked below must have been written by the
	// host.
	void * out = &h;
	EXPECT_EQ( h.callback()->vtbl->QueryInterface( h.callback(), &IID_IMoaDrPlayer, &out ), 0 );
	EXPECT_EQ( out, nullptr );
}

// Only the n-th conversion is hollow, whatever its value's kind: it answers
// success and leaves its output as it was; the others convert as always.
TEST( HostConversions, AHollowConversionAnswersSuccessAndWritesNothing ) {
	Host h;
	IMoaMmValue * mv = h.valueServices();
	MoaMmValue seven = h.makeInteger( 7 );
	MoaMmValue word = h.makeSymbol( "word" );
	// The count is absolute and includes conversions already made. None has been made here, so the
	// second of the four below is the hollow one.
	h.hollowConversionAt( h.conversions() + 2 );
	MoaLong i = 1;
	double f = 1.0;
	EXPECT_EQ( mv->vtbl->valueToInteger( mv, &seven, &i ), 0 );
	EXPECT_EQ( i, 7 );
	EXPECT_EQ( mv->vtbl->valueToFloat( mv, &word, &f ), 0 );  // hollow: a symbol "converts", nothing written
	EXPECT_EQ( f, 1.0 );
	// The same call again, no longer hollow: a symbol is not a number, and the refused conversion
	// still counts toward the total of 4.
	EXPECT_EQ( mv->vtbl->valueToFloat( mv, &word, &f ), kHostErr_BadType );
	i = 1;
	EXPECT_EQ( mv->vtbl->valueToInteger( mv, &seven, &i ), 0 );
	EXPECT_EQ( i, 7 );
	EXPECT_EQ( h.conversions(), 4u );
	h.release( seven );
	h.release( word );
	EXPECT_TRUE( h.alive().clean() ) << Items( h.alive() );
}

TEST( HostAllocator, BlocksHoldThePatternNotZeros ) {
	Host host;
	const unsigned char * block = static_cast<const unsigned char *>( host.calloc()->vtbl->allocate( host.calloc(), 16 ) );
	for ( size_t i = 0; i < 16; i++ ) {
		EXPECT_EQ( block[i], 0xA5 );
	}
	host.calloc()->vtbl->freeBlock( host.calloc(), const_cast<unsigned char *>( block ) );
	EXPECT_TRUE( host.alive().clean() ) << Items( host.alive() );
}

int gDestroyed = 0;
void MOA_CALL CountDestroy( void * instance ) {
	gDestroyed++;
	EXPECT_NE( static_cast<MoaObjectHeader *>( instance )->pCallback, nullptr );  // still whole while destroyed
}

TEST( HostInstances, LastReleaseDestroysAndFreesTheRecord ) {
	Host host;
	// Reset because the counter is a global: the destroy function gets nothing but the instance
	// and has nowhere else to count.
	gDestroyed = 0;
	// The 64 bytes include the header, so the module's own part is what remains after sizeof(
	// MoaObjectHeader ).
	MoaObjectHeader * inst = host.createInstance( 64, CountDestroy );
	ASSERT_NE( inst, nullptr );
	EXPECT_EQ( inst->pCallback, host.callback() );
	EXPECT_EQ( inst->pCalloc, host.calloc() );
	EXPECT_EQ( inst->hostRefCount, 1 );
	const unsigned char * body = reinterpret_cast<const unsigned char *>( inst ) + sizeof( MoaObjectHeader );
	for ( size_t i = 0; i < 64 - sizeof( MoaObjectHeader ); i++ ) {
		ASSERT_EQ( body[i], 0xA5 );	 // the module must set what it uses
	}
	void * out = reinterpret_cast<void *>( 1 );
	EXPECT_NE( inst->unknown.vtbl->QueryInterface( &inst->unknown, &IID_IMoaUnknown, &out ), 0 );
	EXPECT_EQ( out, nullptr );

	EXPECT_EQ( inst->unknown.vtbl->AddRef( &inst->unknown ), 2u );
	EXPECT_EQ( inst->unknown.vtbl->Release( &inst->unknown ), 1u );
	EXPECT_EQ( host.alive().instances, 1u );
	EXPECT_TRUE( HasItem( host.alive(), "instance " ) );
	// The count reaches 0: CountDestroy runs once, then the record is freed. From here on inst is
	// just an address and must not be read through.
	EXPECT_EQ( inst->unknown.vtbl->Release( &inst->unknown ), 0u );
	EXPECT_EQ( gDestroyed, 1 );
	EXPECT_TRUE( host.alive().clean() );

	// a record whose creation failed is freed at once
	MoaObjectHeader * failed = host.createInstance( 32, nullptr );
	// Copied while a record is alive, since the stray Release at the end needs the table and can
	// no longer fetch it from a freed record.
	const IMoaUnknownVtbl * objectVtbl = failed->unknown.vtbl;
	host.discardInstance( failed, CountDestroy );
	EXPECT_EQ( gDestroyed, 2 );
	EXPECT_TRUE( host.alive().clean() );

	// a Release of a record that is gone is a misuse, and reads nothing of it
	objectVtbl->Release( &inst->unknown );
	EXPECT_EQ( host.alive().misuses, 1u );
	EXPECT_EQ( gDestroyed, 2 );
}

TEST( HostRegistry, RecordsEntriesAndFailsOnRequest ) {
	Host host;
	IMoaCache * cache = host.cache();
	const MoaID cls = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
	IMoaDict * entry = nullptr;
	ASSERT_EQ( cache->vtbl->newRegistryEntry( cache, host.xtraDict(), &cls, &IID_IMoaMmXScript, &entry ), 0 );
	ASSERT_NE( entry, nullptr );
	char text[] = "xtra Tarnwick\nnew object me\n";
	// For a C string the size is passed as 0 and the text ends at its terminator; the 0 is stored
	// as given.
	ASSERT_EQ( entry->vtbl->storeEntryValue( entry, kMoaDictType_CString, text, 0, "msgTable" ), 0 );
	text[0] = 'X';	// the host keeps its own copy
	// The zero in the middle would end a C string, so the size of 3 has to decide how much is
	// copied. The expected value below needs its explicit length for the same reason.
	const uint8_t bytes[3] = { 1, 0, 2 };
	ASSERT_EQ( entry->vtbl->storeEntryValue( entry, 3, bytes, 3, "raw" ), 0 );

	ASSERT_EQ( host.registry().size(), 1u );
	const Host::RegistryEntry & e = host.registry()[0];
	EXPECT_TRUE( MoaSameID( e.classID, cls ) );
	EXPECT_TRUE( MoaSameID( e.interfaceID, IID_IMoaMmXScript ) );
	ASSERT_EQ( e.values.size(), 2u );
	EXPECT_EQ( e.values[0].key, "msgTable" );
	EXPECT_EQ( e.values[0].type, kMoaDictType_CString );
	EXPECT_EQ( e.values[0].size, 0 );
	EXPECT_EQ( e.values[0].data, "xtra Tarnwick\nnew object me\n" );
	EXPECT_EQ( e.values[1].data, std::string( "\1\0\2", 3 ) );
	// One new entry and two stored values. The two calls that fail later are counted as well,
	// which makes 5.
	EXPECT_EQ( host.registryCalls(), 3 );
	EXPECT_TRUE( host.alive().clean() );  // the entry is the cache's

	const MoaError code = static_cast<MoaError>( 0x80047777u );
	host.failStoreEntryValue( code );
	EXPECT_EQ( entry->vtbl->storeEntryValue( entry, kMoaDictType_CString, "x", 0, "k" ), code );
	host.failNewRegistryEntry( code );
	// Starts as a real entry, so the pattern found afterwards proves that the failed call
	// overwrote it.
	IMoaDict * none = entry;
	EXPECT_EQ( cache->vtbl->newRegistryEntry( cache, host.xtraDict(), &cls, &IID_IMoaMmXScript, &none ), code );
	uintptr_t pattern;
	memset( &pattern, 0xA5, sizeof( pattern ) );
	EXPECT_EQ( reinterpret_cast<uintptr_t>( none ), pattern );	// not written: the pattern
	EXPECT_EQ( host.registry().size(), 1u );
	EXPECT_EQ( host.registry()[0].values.size(), 2u );
	EXPECT_EQ( host.registryCalls(), 5 );
}

TEST( HostAccounting, ReportsLeakedValueBlockAndInterface ) {
	Host host;
	IMoaMmList * L = host.listServices();
	MoaMmValue list = { 0, 0 }, one = host.makeInteger( 1 ), two = host.makeSymbol( "Two" );
	L->vtbl->newList( L, &list );
	L->vtbl->appendToList( L, &list, &one );
	L->vtbl->appendToList( L, &list, &two );
	host.release( one );
	host.release( two );
	void * block = host.calloc()->vtbl->allocate( host.calloc(), 24 );
	IMoaMmValue * held = Query<IMoaMmValue>( host.callback(), IID_IMoaMmValue );
	ASSERT_NE( block, nullptr );
	ASSERT_NE( held, nullptr );

	Alive a = host.alive();
	EXPECT_FALSE( a.clean() );
	// The report names the list once, with its element count, and does not add its two elements as
	// leaks of their own.
	EXPECT_EQ( a.values, 1u );
	EXPECT_EQ( a.blocks, 1u );
	EXPECT_EQ( a.bytes, 24u );
	EXPECT_EQ( a.interfaces, 1u );
	EXPECT_EQ( a.misuses, 0u );
	EXPECT_EQ( a.items.size(), 3u ) << Items( a );
	EXPECT_TRUE( HasItem( a, "list (2 elements) refs=1" ) ) << Items( a );
	EXPECT_TRUE( HasItem( a, "24 bytes" ) ) << Items( a );
	EXPECT_TRUE( HasItem( a, "interface IMoaMmValue refs=1" ) ) << Items( a );

	// each alone makes the host unclean
	held->vtbl->Release( held );
	EXPECT_FALSE( host.alive().clean() );
	host.calloc()->vtbl->freeBlock( host.calloc(), block );
	EXPECT_FALSE( host.alive().clean() );
	host.release( list );
	EXPECT_TRUE( host.alive().clean() ) << Items( host.alive() );
}

TEST( HostAccounting, ValuesInACycleOfListsAreReported ) {
	Host host;
	MoaMmValue a = host.makeList(), b = host.makeList();
	host.append( a, b );
	host.append( b, a );
	// After these two releases each list is held only by the other, so neither count can reach 0.
	// The report has to point out the cycle, as no later release will free them.
	host.release( a );
	host.release( b );
	Alive left = host.alive();
	EXPECT_EQ( left.values, 2u );
	EXPECT_TRUE( HasItem( left, "cycle" ) ) << Items( left );
}

TEST( HostAccounting, DestroyingAHostWithThingsAliveIsSafe ) {
	// On the heap so that it can be destroyed in the middle of the test, with a list, a block, an
	// instance and an interface still held.
	auto host = std::make_unique<Host>();
	MoaMmValue list = host->makeList(), n = host->makeInteger( 3 );
	host->append( list, n );
	host->calloc()->vtbl->allocate( host->calloc(), 100 );
	MoaObjectHeader * inst = host->createInstance( 40, nullptr );
	const IMoaUnknownVtbl * objectVtbl = inst->unknown.vtbl;
	Query<IMoaMmList>( host->callback(), IID_IMoaMmList );
	host.reset();
	// Made before the stray Release, because the misuse is recorded in whichever host is alive at
	// that moment.
	Host next;
	objectVtbl->Release( &inst->unknown );	// gone with its host: a misuse of the live one
	EXPECT_EQ( next.alive().misuses, 1u );
}

}

/*
===============================================================================

	The stand-in host's services: the callback that hands out every other
	interface, the player with its movie and stage, the registry's cache and
	dictionaries, and the objects of a module's classes.

===============================================================================
*/
#include "HostState.h"
#include "CallerEnv.h"

#include "../host/MoaIds.h"

#include <cstdlib>

namespace standin {
namespace hoststate {

// Implements the interfaces a module calls, starting from the callback's QueryInterface. From
// there one path runs from player to movie to stage to its rectangle, another from cache to a new
// registry entry to the dictionary that fills it. Service interfaces are records inside a
// HostState, so their methods reach the host through the record; objects of a module's classes are
// looked up in InstanceOwners instead. The HostState constructor ties records to function tables,
// and the destructor frees what is left.
const MoaID * const kIfaceIDs[If_Count] = {
	&IID_IMoaCallback, &IID_IMoaCalloc, &IID_IMoaMmValue, &IID_IMoaMmList, &IID_IMoaDrPlayer, &IID_IMoaDrMovie,
	&IID_IMoaDrStage, &IID_IMoaCache, &IID_IMoaDict, nullptr
};

// A static inside the function is built at first use, so a host created during static
// initialisation of another file still finds it ready.
std::vector<HostState *> & LiveHosts() {
	static std::vector<HostState *> hosts;
	return hosts;
}

// Keyed by the record's address. The object functions look up their self pointer directly, which
// works because the interface pointer and the MoaObjectHeader pointer are the same address.
std::unordered_map<const void *, HostState *> & InstanceOwners() {
	static std::unordered_map<const void *, HostState *> owners;
	return owners;
}

// ---- IMoaCallback ----

MoaError MOA_CALL CallbackQueryInterface( IMoaCallback * self, const MoaID * iid, void ** out ) {
	HostState * s = StateOf( self );
	s->slotCalls[If_Callback][Slot_QueryInterface]++;
	if ( out == nullptr ) {
		s->Misuse( "QueryInterface:IMoaCallback: null out" );
		return kMoaErr_NoInterface;
	}
	*out = nullptr;
	if ( iid == nullptr ) {
		s->Misuse( "QueryInterface:IMoaCallback: null identifier" );
		return kMoaErr_NoInterface;
	}
	// service is the index into withheld and hollowService; -1 marks an offer that neither fault
	// can touch.
	struct Offer {
		const MoaID * iid;
		int service;
		void * iface;
		uint32_t * refs;
	};
	// Built on each call because the entries point into this host's records. A request for
	// IMoaUnknown gets the callback itself.
	const Offer offers[] = {
		{ &IID_IMoaMmValue, static_cast<int>( Service::Value ), &s->valueObj.iface, &s->valueObj.refs },
		{ &IID_IMoaMmList, static_cast<int>( Service::List ), &s->listObj.iface, &s->listObj.refs },
		{ &IID_IMoaDrPlayer, static_cast<int>( Service::Player ), &s->playerObj.iface, &s->playerObj.refs },
		{ &IID_IMoaCalloc, static_cast<int>( Service::Calloc ), &s->callocObj.iface, &s->callocObj.refs },
		{ &IID_IMoaCache, static_cast<int>( Service::Cache ), &s->cacheObj.iface, &s->cacheObj.refs },
		{ &IID_IMoaCallback, -1, &s->callbackObj.iface, &s->callbackObj.refs },
		{ &IID_IMoaUnknown, -1, &s->callbackObj.iface, &s->callbackObj.refs }
	};
	for ( const Offer & o : offers ) {
		if ( !MoaSameID( *iid, *o.iid ) ) {
			continue;
		}
		// Tested before hollow, so a service with both faults set is refused.
		if ( o.service >= 0 && s->withheld[o.service] ) {
			return kMoaErr_NoInterface;
		}
		// out is already null from above, and no reference is counted because none is handed out.
		if ( o.service >= 0 && s->hollowService[o.service] ) {
			return kMoaErr_NoErr;
		}
		( *o.refs )++;
		*out = o.iface;
		return kMoaErr_NoErr;
	}
	return kMoaErr_NoInterface;
}

// ---- player, movie, stage ----

// a step of reading the stage that hands out the next interface: failed,
// hollow (success with a null interface) or the next interface referenced
template<typename I>
MoaError NextStageStep( HostState * s, Op op, StageStep step, IfaceObj<I> & next, I ** out ) {
	// Counted before any check, so failed and hollow calls show in hostCalls too.
	s->opCalls[op]++;
	if ( out == nullptr ) {
		s->Misuse( "%s: null out", kOpNames[op] );
		return kHostErr_BadValue;
	}
	const MoaError failure = s->failStageCode[static_cast<int>( step )];
	if ( failure != 0 ) {
		// Leaves a non-null pointer behind, so a caller that tests the pointer instead of the
		// returned code does not get away with it.
		LeavePattern( out );
		return failure;
	}
	if ( s->hollowStep[static_cast<int>( step )] ) {
		*out = nullptr;
		return kMoaErr_NoErr;
	}
	// Each successful call adds a reference, even for the same movie or stage: two calls need two
	// releases.
	next.refs++;
	*out = &next.iface;
	return kMoaErr_NoErr;
}

MoaError MOA_CALL PlayerCurrentMovie( IMoaDrPlayer * self, IMoaDrMovie ** out ) {
	HostState * s = StateOf( self );
	return NextStageStep( s, Op_currentMovie, StageStep::CurrentMovie, s->movieObj, out );
}

MoaError MOA_CALL MovieStage( IMoaDrMovie * self, IMoaDrStage ** out ) {
	HostState * s = StateOf( self );
	return NextStageStep( s, Op_movieStage, StageStep::MovieStage, s->stageObj, out );
}

MoaError MOA_CALL StageRect( IMoaDrStage * self, MoaRect * out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_stageRect]++;
	if ( out == nullptr ) {
		s->Misuse( "stageRect: null out" );
		return kHostErr_BadValue;
	}
	// A rectangle has no null form, so a hollow answer here is success with the pattern bytes left
	// in out.
	if ( s->failStageCode[static_cast<int>( StageStep::StageRect )] != 0 || s->hollowStep[static_cast<int>( StageStep::StageRect )] ) {
		LeavePattern( out );
		return s->hollowStep[static_cast<int>( StageStep::StageRect )] ? kMoaErr_NoErr : s->failStageCode[static_cast<int>( StageStep::StageRect )];
	}
	*out = s->stage;
	return kMoaErr_NoErr;
}

// ---- registry ----

MoaError MOA_CALL CacheNewRegistryEntry( IMoaCache * self, IMoaDict * xtraDict, const MoaID * classID, const MoaID * interfaceID, IMoaDict ** out ) {
	HostState * s = StateOf( self );
	s->opCalls[Op_newRegistryEntry]++;
	(void)xtraDict;
	if ( classID == nullptr || interfaceID == nullptr || out == nullptr ) {
		s->Misuse( "newRegistryEntry: null argument" );
		return kHostErr_BadValue;
	}
	if ( s->failNewEntry != 0 ) {
		LeavePattern( out );
		return s->failNewEntry;
	}
	if ( s->hollowNewEntry ) {
		*out = nullptr;
		return kMoaErr_NoErr;
	}
	Host::RegistryEntry entry;
	entry.classID = *classID;
	entry.interfaceID = *interfaceID;
	s->registry.push_back( std::move( entry ) );
	// Copying the plug-in's own dictionary record brings its function table, state and id along.
	// The copied reference count belongs to that other record and is reset. Handing this
	// dictionary out counts no reference, so a Release without an earlier AddRef is reported as a
	// misuse.
	std::unique_ptr<IfaceObj<IMoaDict>> dict( new IfaceObj<IMoaDict>( s->xtraDictObj ) );
	dict->refs = 0;
	// An index, not a pointer, because registry may move its entries when it grows.
	dict->entry = static_cast<int>( s->registry.size() - 1 );
	*out = &dict->iface;
	// The host owns the record until it is destroyed. It is held by pointer, so the address given
	// to the module stays the same as entryDicts grows.
	s->entryDicts.push_back( std::move( dict ) );
	return kMoaErr_NoErr;
}

MoaError MOA_CALL DictStoreEntryValue( IMoaDict * self, MoaLong type, const void * data, MoaLong size, const char * key ) {
	IfaceObj<IMoaDict> * dict = ObjOf( self );
	HostState * s = dict->state;
	s->opCalls[Op_storeEntryValue]++;
	// An injected failure comes before the argument check, so a bad call made under it is not
	// reported as a misuse.
	if ( s->failStore != 0 ) {
		return s->failStore;
	}
	// Null data is accepted for an empty value that is not a C string. For a C string size is not
	// looked at, so a negative one passes.
	if ( key == nullptr || ( data == nullptr && ( type == kMoaDictType_CString || size > 0 ) ) || ( type != kMoaDictType_CString && size < 0 ) ) {
		s->Misuse( "storeEntryValue: null or negative argument" );
		return kHostErr_BadValue;
	}
	Host::RegistryEntry::Value value;
	value.type = type;
	value.key = key;
	value.size = size;
	if ( type == kMoaDictType_CString ) {
		// Read up to the terminator; size is stored as given but does not limit the text.
		value.data = static_cast<const char *>( data );
	} else if ( size > 0 ) {
		// Copies exactly size bytes, zeros among them.
		value.data.assign( static_cast<const char *>( data ), static_cast<size_t>( size ) );
	}
	// The plug-in's own dictionary has entry -1 and writes to xtraEntry, the others to the
	// registry entry they were made for.
	Host::RegistryEntry & entry = dict->entry < 0 ? s->xtraEntry : s->registry[dict->entry];
	entry.values.push_back( std::move( value ) );
	return kMoaErr_NoErr;
}

// ---- objects of a module's classes ----

MoaError MOA_CALL ObjectQueryInterface( IMoaUnknown * self, const MoaID * iid, void ** out ) {
	(void)iid;
	// The table is asked before the record is touched, because self may point to memory already
	// freed. The same holds for AddRef and Release below.
	auto it = InstanceOwners().find( self );
	if ( it != InstanceOwners().end() ) {
		it->second->slotCalls[If_Object][Slot_QueryInterface]++;
	}
	if ( out != nullptr ) {
		*out = nullptr;
	}
	return kMoaErr_NoInterface;
}

MoaUlong MOA_CALL ObjectAddRef( IMoaUnknown * self ) {
	auto it = InstanceOwners().find( self );
	if ( it == InstanceOwners().end() ) {
		// With no owner to charge, the misuse goes to the newest live host, and is dropped when
		// there is none.
		if ( !LiveHosts().empty() ) {
			LiveHosts().back()->Misuse( "AddRef:object of %p, which is no live object", static_cast<void *>( self ) );
		}
		return 0;
	}
	it->second->slotCalls[If_Object][Slot_AddRef]++;
	MoaObjectHeader * hdr = reinterpret_cast<MoaObjectHeader *>( self );
	return static_cast<MoaUlong>( ++hdr->hostRefCount );
}

MoaUlong MOA_CALL ObjectRelease( IMoaUnknown * self ) {
	auto it = InstanceOwners().find( self );
	if ( it == InstanceOwners().end() ) {
		if ( !LiveHosts().empty() ) {
			LiveHosts().back()->Misuse( "Release:object of %p, which is no live object", static_cast<void *>( self ) );
		}
		return 0;
	}
	HostState * s = it->second;
	s->slotCalls[If_Object][Slot_Release]++;
	MoaObjectHeader * hdr = reinterpret_cast<MoaObjectHeader *>( self );
	// The count is already 0 while the destroy function runs, so a Release from inside it without
	// a matching AddRef ends here.
	if ( hdr->hostRefCount <= 0 ) {
		s->Misuse( "Release:object of %p with no reference left", static_cast<void *>( self ) );
		return 0;
	}
	if ( --hdr->hostRefCount > 0 ) {
		return static_cast<MoaUlong>( hdr->hostRefCount );
	}
	// The record may be freed by this call, so the count is not read again and 0 is returned
	// outright.
	s->ReleaseInstance( hdr );
	return 0;
}

// The tables are filled by position, so the functions must stand in the order of the slots in each
// table type. The callback has its own QueryInterface because it hands out other interfaces, where
// SvcQueryInterface answers with self alone.
const IMoaCallbackVtbl kCallbackVtbl = {
	CallbackQueryInterface, SvcAddRef<IMoaCallback>, SvcRelease<IMoaCallback>
};
const IMoaDrPlayerVtbl kPlayerVtbl = {
	SvcQueryInterface<IMoaDrPlayer>, SvcAddRef<IMoaDrPlayer>, SvcRelease<IMoaDrPlayer>, PlayerCurrentMovie
};
const IMoaDrMovieVtbl kMovieVtbl = {
	SvcQueryInterface<IMoaDrMovie>, SvcAddRef<IMoaDrMovie>, SvcRelease<IMoaDrMovie>, MovieStage
};
const IMoaDrStageVtbl kStageVtbl = {
	SvcQueryInterface<IMoaDrStage>, SvcAddRef<IMoaDrStage>, SvcRelease<IMoaDrStage>, StageRect
};
const IMoaCacheVtbl kCacheVtbl = {
	SvcQueryInterface<IMoaCache>, SvcAddRef<IMoaCache>, SvcRelease<IMoaCache>, CacheNewRegistryEntry
};
const IMoaDictVtbl kDictVtbl = {
	SvcQueryInterface<IMoaDict>, SvcAddRef<IMoaDict>, SvcRelease<IMoaDict>, DictStoreEntryValue
};
// The shared Svc functions would read an IfaceObj behind self; a module's object has a
// MoaObjectHeader there, so it needs functions of its own.
const IMoaUnknownVtbl kObjectVtbl = {
	ObjectQueryInterface, ObjectAddRef, ObjectRelease
};

// Sets each member, since IfaceObj has no default values. An entry of -1 suits the plug-in's
// dictionary and goes unread for the other interfaces.
template<typename I, typename V>
void InitIface( IfaceObj<I> & obj, const V * vtbl, HostState * state, IfaceId id ) {
	obj.iface.vtbl = vtbl;
	obj.state = state;
	obj.id = id;
	obj.refs = 0;
	obj.entry = -1;
}

// The records keep a pointer to this host, so a HostState must stay at the address where it was
// built.
HostState::HostState() {
	InitIface( callbackObj, &kCallbackVtbl, this, If_Callback );
	InitIface( callocObj, &kCallocVtbl, this, If_Calloc );
	InitIface( valueObj, &kValueVtbl, this, If_Value );
	InitIface( listObj, &kListVtbl, this, If_List );
	InitIface( playerObj, &kPlayerVtbl, this, If_Player );
	InitIface( movieObj, &kMovieVtbl, this, If_Movie );
	InitIface( stageObj, &kStageVtbl, this, If_Stage );
	InitIface( cacheObj, &kCacheVtbl, this, If_Cache );
	InitIface( xtraDictObj, &kDictVtbl, this, If_Dict );
	xtraEntry.classID = IID_NULL;
	xtraEntry.interfaceID = IID_NULL;
	LiveHosts().push_back( this );
}

// Whatever is still alive is freed without calling into a module, which
// may already be gone: records of its classes and wrapped interfaces are
// dropped, not destroyed or released.
HostState::~HostState() {
	// The address leaves the process-wide table before it is freed, so a late Release from a
	// module is reported rather than followed.
	for ( auto & inst : instances ) {
		InstanceOwners().erase( inst.first );
		std::free( inst.first );
	}
	for ( auto & block : blocks ) {
		std::free( block.first );
	}
	std::vector<HostState *> & hosts = LiveHosts();
	// Searched for rather than popped, because hosts need not be destroyed in the reverse order of
	// their creation.
	for ( size_t i = 0; i < hosts.size(); i++ ) {
		if ( hosts[i] == this ) {
			hosts.erase( hosts.begin() + static_cast<std::ptrdiff_t>( i ) );
			break;
		}
	}
}

void HostState::ReleaseInstance( MoaObjectHeader * hdr ) {
	auto it = instances.find( hdr );
	// A destroy function may take a reference to its own object and give it back, which brings the
	// count to 0 a second time. dying stops that from destroying and freeing the record twice.
	if ( it == instances.end() || it->second.dying ) {
		return;
	}
	FreeInstance( hdr, true );
}

// hdr must be in instances, as the lookup is not checked. With callDestroy false the record is
// freed without running any of the module's code.
void HostState::FreeInstance( MoaObjectHeader * hdr, bool callDestroy ) {
	auto it = instances.find( hdr );
	// Must be set before the destroy function is called, as ReleaseInstance relies on it during
	// that call.
	it->second.dying = true;
	MoaDestroyFn destroy = it->second.destroy;
	if ( callDestroy && destroy != nullptr ) {
		CallModule( "destroy", destroy, static_cast<void *>( hdr ) );  // may call back into the host
	}
	// Erased by key, not through it: if the destroy function causes instances to be added, the
	// table may rehash and the iterator is no longer valid.
	instances.erase( hdr );
	// Both tables forget the address before it is freed, because malloc may hand it out again for
	// a new object.
	InstanceOwners().erase( hdr );
	std::free( hdr );
}

}
}

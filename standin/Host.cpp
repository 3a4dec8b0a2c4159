/*
===============================================================================

	The stand-in host's public face: the interfaces it hands out, objects of
	a module's classes, and the host-side view of values.

===============================================================================
*/
#include "HostState.h"
#include "CallerEnv.h"

#include <cstdlib>
#include <cstring>

namespace standin {

using namespace hoststate;

Host::Host() : impl( new Impl ) {
	ReportCallerEnvTo( this );
}

// Withdraws this host only if it is still the one being reported to. An older host going away
// leaves a newer one registered, but when the newest goes, no older one takes its place.
Host::~Host() {
	ForgetCallerEnvHost( this );
}

IMoaCallback * Host::callback() {
	return &impl->callbackObj.iface;
}

IMoaCalloc * Host::calloc() {
	return &impl->callocObj.iface;
}

IMoaMmValue * Host::valueServices() {
	return &impl->valueObj.iface;
}

IMoaMmList * Host::listServices() {
	return &impl->listObj.iface;
}

IMoaCache * Host::cache() {
	return &impl->cacheObj.iface;
}

IMoaDict * Host::xtraDict() {
	return &impl->xtraDictObj.iface;
}

MoaObjectHeader * Host::createInstance( MoaLong size, MoaDestroyFn destroy ) {
	// Compared as signed numbers before the cast, so a zero or negative size gives a bare header
	// instead of wrapping to a huge request.
	size_t bytes = size > static_cast<MoaLong>( sizeof( MoaObjectHeader ) ) ? static_cast<size_t>( size ) : sizeof( MoaObjectHeader );
	MoaObjectHeader * hdr = static_cast<MoaObjectHeader *>( std::malloc( bytes ) );
	if ( hdr == nullptr ) {
		return nullptr;
	}
	// The pattern goes in first and the header fields over it, so whatever the module's create
	// function does not set reads as 0xA5 bytes, not as zeros.
	std::memset( static_cast<void *>( hdr ), kPatternByte, bytes );
	hdr->unknown.vtbl = &kObjectVtbl;
	hdr->pCallback = &impl->callbackObj.iface;
	hdr->pCalloc = &impl->callocObj.iface;
	hdr->hostRefCount = 1;
	// Stored as a HostState pointer, so code reading it back must take it as that type, not as
	// Impl.
	hdr->hostData = static_cast<HostState *>( impl.get() );
	impl->instances.emplace( hdr, Instance{ destroy, bytes, false } );
	InstanceOwners()[hdr] = impl.get();
	return hdr;
}

void Host::discardInstance( MoaObjectHeader * instance, MoaDestroyFn destroy ) {
	auto it = impl->instances.find( instance );
	if ( it == impl->instances.end() ) {
		impl->Misuse( "discardInstance of %p, which is no live object", static_cast<void *>( instance ) );
		return;
	}
	// The record is already being torn down, so a discard arriving from inside its own destroy
	// must not free it a second time.
	if ( it->second.dying ) {
		return;
	}
	// Replaces the function given at creation. With null, the record is freed without calling into
	// the module.
	it->second.destroy = destroy;
	impl->FreeInstance( instance, true );
}

const std::vector<Host::RegistryEntry> & Host::registry() const {
	return impl->registry;
}

void Host::setStageRect( const MoaRect & rect ) {
	impl->stage = rect;
}

MoaMmValue Host::makeVoid() {
	return kVoid;
}

MoaMmValue Host::makeInteger( MoaLong v ) {
	MoaMmValue out;
	// NewValue gives no cell when the creation fails. The payload is then skipped and out is
	// returned as NewValue left it, a pattern the other make functions share.
	if ( Cell * c = impl->NewValue( ValueKind::Integer, out ) ) {
		c->i = v;
	}
	return out;
}

MoaMmValue Host::makeFloat( double v ) {
	MoaMmValue out;
	if ( Cell * c = impl->NewValue( ValueKind::Float, out ) ) {
		c->f = v;
	}
	return out;
}

MoaMmValue Host::makeSymbol( std::string_view name ) {
	// The name is interned before the value is made, so it keeps its number even if NewValue then
	// fails.
	MoaMmSymbol sym = impl->Intern( name );
	MoaMmValue out;
	if ( Cell * c = impl->NewValue( ValueKind::Symbol, out ) ) {
		c->i = sym;
	}
	return out;
}

MoaMmValue Host::makeString( std::string_view text ) {
	MoaMmValue out;
	if ( Cell * c = impl->NewValue( ValueKind::String, out ) ) {
		// Copied by length, so the view needs no terminator and zero bytes inside the text are
		// kept.
		c->text.assign( text.data(), text.size() );
	}
	return out;
}

MoaMmValue Host::makeList() {
	MoaMmValue out;
	impl->NewValue( ValueKind::List, out );
	return out;
}

MoaMmValue Host::makePropList() {
	MoaMmValue out;
	impl->NewValue( ValueKind::PropList, out );
	return out;
}

MoaMmValue Host::makeObject( IMoaMmXScript * iface ) {
	if ( iface == nullptr ) {
		return kVoid;
	}
	MoaMmValue out;
	if ( Cell * c = impl->NewValue( ValueKind::Object, out ) ) {
		// No AddRef here: the value takes over the reference the caller held.
		c->obj = iface;
	}
	return out;
}

void Host::append( MoaMmValue & list, const MoaMmValue & v ) {
	if ( impl->Append( &list, &v, "append" ) == kHostErr_NotList ) {
		impl->Misuse( "append: not a linear list" );
	}
}

bool Host::holds( const MoaMmValue & v, const MoaMmValue & list ) {
	const Cell * c = impl->Peek( list );
	// OrderBelow tries to place v below the list in the nesting order, and its refusal means that
	// the list is v or lies inside it. It may reorder cells, which is why this query is not const.
	return c != nullptr && !impl->OrderBelow( v, c );
}

void Host::appendProp( MoaMmValue & propList, const MoaMmValue & key, const MoaMmValue & v ) {
	if ( impl->AppendProp( &propList, &key, &v, "appendProp" ) == kHostErr_NotList ) {
		impl->Misuse( "appendProp: not a property list" );
	}
}

MoaMmValue Host::retain( const MoaMmValue & v ) {
	bool bad;
	Cell * c = impl->Lookup( v, "retain", bad );
	// VOID and a stale or foreign value both end here, and the caller gets VOID with no reference
	// added.
	if ( c == nullptr ) {
		return kVoid;
	}
	c->refs++;
	return v;
}

void Host::release( MoaMmValue & v ) {
	impl->ReleaseValue( v, "release" );
	// Clearing the variable makes a second release of it harmless. Bitwise copies elsewhere still
	// carry the old value and are not cleared.
	v = kVoid;
}

ValueKind Host::kind( const MoaMmValue & v ) const {
	// VOID has no cell, so it must be tested before Peek or it would come out as Invalid.
	if ( IsVoid( v ) ) {
		return ValueKind::Void;
	}
	const Cell * c = impl->Peek( v );
	return c == nullptr ? ValueKind::Invalid : c->kind;
}

MoaLong Host::integerOf( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	// Nothing is converted: a float 2.5 gives 0, not 2. Check kind first to tell that from a real
	// integer 0.
	return c != nullptr && c->kind == ValueKind::Integer ? c->i : 0;
}

double Host::floatOf( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	if ( c == nullptr ) {
		return 0.0;
	}
	if ( c->kind == ValueKind::Float ) {
		return c->f;
	}
	return c->kind == ValueKind::Integer ? static_cast<double>( c->i ) : 0.0;
}

std::string Host::symbolName( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	// Symbol numbers start at 1, so number 1 is found at symNames[0].
	return c != nullptr && c->kind == ValueKind::Symbol ? impl->symNames[c->i - 1] : std::string();
}

std::string Host::stringOf( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	return c != nullptr && c->kind == ValueKind::String ? c->text : std::string();
}

IMoaMmXScript * Host::objectOf( const MoaMmValue & v ) const {
	const Cell * c = impl->Peek( v );
	return c != nullptr && c->kind == ValueKind::Object ? c->obj : nullptr;
}

size_t Host::count( const MoaMmValue & list ) const {
	const Cell * c = impl->Peek( list );
	if ( c == nullptr ) {
		return 0;
	}
	if ( c->kind == ValueKind::List ) {
		return c->elems.size();
	}
	// A property list keeps keys and values alternating in elems, so six elements are three
	// entries.
	return c->kind == ValueKind::PropList ? c->elems.size() / 2 : 0;
}

const MoaMmValue & Host::elementAt( const MoaMmValue & list, size_t i ) const {
	const Cell * c = impl->Peek( list );
	if ( c == nullptr ) {
		return kVoid;
	}
	if ( c->kind == ValueKind::List ) {
		return i < c->elems.size() ? c->elems[i] : kVoid;
	}
	if ( c->kind == ValueKind::PropList ) {
		// Entry i has its key at 2 * i and its value just after: for i = 2, elems[4] and elems[5].
		// The reference points into the list's own storage, so do not hold it across an append or
		// a release of the list.
		return i < c->elems.size() / 2 ? c->elems[2 * i + 1] : kVoid;
	}
	return kVoid;
}

const MoaMmValue & Host::keyAt( const MoaMmValue & propList, size_t i ) const {
	const Cell * c = impl->Peek( propList );
	if ( c == nullptr || c->kind != ValueKind::PropList || i >= c->elems.size() / 2 ) {
		return kVoid;
	}
	return c->elems[2 * i];
}

bool Host::sameSymbol( const MoaMmValue & x, const MoaMmValue & y ) const {
	const Cell * a = impl->Peek( x );
	const Cell * b = impl->Peek( y );
	// Comparing numbers is enough because interning ignores case and gives both spellings the same
	// one. Two values that are not symbols are never the same here, even two VOIDs.
	return a != nullptr && b != nullptr && a->kind == ValueKind::Symbol && b->kind == ValueKind::Symbol && a->i == b->i;
}

}

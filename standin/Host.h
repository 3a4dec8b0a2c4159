/*
===============================================================================

	The stand-in host: the services a plug-in module expects of the authoring
	environment, built so that the module can be run and tested anywhere.

	It offers the module the interfaces of host/ (callback, allocator, value
	and list services, player/movie/stage, registry) and offers host-side
	code (tests, the session runner, tools) a C++ view of the same values.
	It counts everything it hands out: live values, live blocks and live
	interface references, so that a test can end by checking that nothing is
	alive. Faults can be injected: the N-th allocation refused, the N-th
	value-creating operation failed, a service withheld, a stage step failed.

	VOID is the all-zero value { 0, 0 }; releasing it does nothing.

	Values: integer, float (double), symbol, string, void, linear list,
	property list and object (a view object's scripting interface). Every
	value but VOID is a counted reference; a bitwise copy is the same value;
	a list holds its own reference to what is appended. Symbols are interned
	and compared case-insensitively, keeping the spelling first seen.

	Strict like a host the module does not control: every record and block
	it hands out is filled with the byte 0xA5, and an operation that fails
	leaves that pattern in the out-parameter it did not write (getAt and
	getProp give VOID, QueryInterface a null interface, as their contracts
	say). A fault can make a service answer success with nothing, and a
	conversion answer success without writing its output.

	Conversions: integer and float convert to float; only integer converts
	to integer; every other conversion fails with kHostErr_BadType and leaves
	the pattern in its output. countElements of a non-list is 0, of a property
	list its number of entries (getAt on it gives the i-th value). getAt and
	getProp of a missing element fail with kHostErr_NoElement and give VOID.

	Not thread-safe: everything runs on one thread, like the real host.

===============================================================================
*/
#ifndef STANDIN_HOST_H
#define STANDIN_HOST_H

#include "../host/MoaDrPlayer.h"
#include "../host/MoaMmValue.h"
#include "../host/MoaRegistry.h"
#include "../host/MoaXtra.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// codes the stand-in host returns (the module passes them through)
constexpr MoaError kHostErr_BadType = static_cast<MoaError>( 0x80041001u );	   // conversion of a value of another kind
constexpr MoaError kHostErr_NoElement = static_cast<MoaError>( 0x80041002u );  // getAt / getProp of a missing element
constexpr MoaError kHostErr_Injected = static_cast<MoaError>( 0x80041003u );   // a value operation failed on request
constexpr MoaError kHostErr_BadValue = static_cast<MoaError>( 0x80041004u );   // a released or foreign value was used
constexpr MoaError kHostErr_NotList = static_cast<MoaError>( 0x80041005u );	   // append to a value that is no such list

// the largest block the host gives by default (a 32-bit host's address space
// holds no larger one); larger requests are refused
constexpr MoaUlong kDefaultAllocLimit = 0x40000000u;

enum class ValueKind {
	Void,
	Integer,
	Float,
	Symbol,
	String,
	List,
	PropList,
	Object,
	Invalid
};

// valueType codes given to the module
constexpr MoaLong kTypeVoid = 0, kTypeInteger = 1, kTypeFloat = 2, kTypeSymbol = 3, kTypeString = 4,
				  kTypeList = 5, kTypePropList = 6, kTypeObject = 7;

// services a test can withhold from IMoaCallback::QueryInterface
enum class Service {
	Value,
	List,
	Player,
	Calloc,
	Cache
};

// steps of reading the stage size that a test can make fail
enum class StageStep {
	CurrentMovie,
	MovieStage,
	StageRect
};

// what is still alive, for leak checks
struct Alive {
	size_t values = 0;	// counted value references outstanding
	size_t blocks = 0;	// allocator blocks not given back
	size_t bytes = 0;
	size_t interfaces = 0;			 // references to host interfaces not released
	size_t instances = 0;			 // objects made by createInstance not destroyed
	size_t misuses = 0;				 // stale or foreign values used, double frees, bad releases
	std::vector<std::string> items;	 // one line per leaked or misused item
	bool clean() const { return values == 0 && blocks == 0 && interfaces == 0 && instances == 0 && misuses == 0; }
};

class Host {
public:
	Host();
	~Host();
	Host( const Host & ) = delete;
	Host & operator=( const Host & ) = delete;

	// ---- interfaces handed to a module (pointers owned by the host; QueryInterface AddRefs) ----
	IMoaCallback * callback();
	IMoaCalloc * calloc();
	IMoaMmValue * valueServices();	// not AddRef'd: for host-side code
	IMoaMmList * listServices();	// not AddRef'd: for host-side code
	IMoaCache * cache();			// the registry's cache
	IMoaDict * xtraDict();			// the dictionary handed to Register

	// ---- host objects (instances of a module's classes) ----
	// A record of size bytes filled with the pattern byte 0xA5, whose header
	// is filled (callback, allocator, reference count 1). When its count falls to 0 the host calls
	// destroy (if not null) and frees the record.
	MoaObjectHeader * createInstance( MoaLong size, MoaDestroyFn destroy );
	// frees a record whose create function failed, calling destroy if given
	void discardInstance( MoaObjectHeader * instance, MoaDestroyFn destroy );

	// ---- registry ----
	struct RegistryEntry {
		MoaID classID;
		MoaID interfaceID;
		struct Value {
			MoaLong type;
			std::string key;
			std::string data;
			MoaLong size;
		};
		std::vector<Value> values;
	};
	const std::vector<RegistryEntry> & registry() const;
	void failNewRegistryEntry( MoaError code );		// 0: off
	void failStoreEntryValue( MoaError code );		// 0: off
	void hollowNewRegistryEntry( bool on = true );	// newRegistryEntry answers 0 with a null dictionary
	int registryCalls() const;						// newRegistryEntry + storeEntryValue calls made

	// ---- configuration and faults ----
	void setStageRect( const MoaRect & rect );		  // default 0, 0, 480, 640
	void failStage( StageStep step, MoaError code );  // 0: off
	void withhold( Service service, bool withheld = true );
	// a service that answers success with nothing: QueryInterface of it gives 0 and a null interface
	void hollow( Service service, bool on = true );
	// a stage step that answers 0 with nothing: currentMovie and movieStage a
	// null interface, stageRect a rectangle it did not write (the pattern)
	void hollowStage( StageStep step, bool on = true );
	void failAllocAt( uint64_t n );		   // refuse the n-th allocate (1-based, only that one); 0 off
	void setAllocLimit( MoaUlong bytes );  // refuse any larger request, like a 32-bit host; 0 no limit
	void failValueAt( uint64_t n );		   // fail the n-th value-creating operation; 0 off
	// the n-th conversion (valueToInteger or valueToFloat, 1-based) answers 0
	// and writes nothing into its output, whatever the value; 0 off
	void hollowConversionAt( uint64_t n );
	uint64_t conversions() const;					   // valueToInteger and valueToFloat calls so far
	uint64_t allocRequests() const;					   // allocate calls so far
	uint64_t valueCreations() const;				   // value-creating operations so far
	const std::vector<MoaUlong> & allocSizes() const;  // sizes asked for, in order
	// Calls of one named operation so far. An interface's own operation goes
	// by its slot name ("releaseValue", "freeBlock", "currentMovie",
	// "storeEntryValue"); the three opening slots by slot and interface,
	// e.g. "QueryInterface:IMoaCallback", "AddRef:IMoaMmList",
	// "Release:IMoaDrMovie", "Release:IMoaDict", and "Release:object" for the
	// objects of createInstance. Unknown names count 0.
	uint64_t hostCalls( std::string_view operation ) const;
	// a misuse seen by host-side code outside the services (the loader's
	// checks of a call into the module), reported like the host's own
	void noteMisuse( std::string_view line );

	// ---- accounting ----
	// values counts references held from outside the value table (a list's
	// own references to its elements are not counted), plus one for every
	// value kept alive only by a cycle of lists; items name those values,
	// then blocks, interfaces, instances and the misuses seen
	Alive alive() const;

	// ---- host-side values (each make* gives a new reference the caller releases) ----
	MoaMmValue makeVoid();
	MoaMmValue makeInteger( MoaLong v );
	MoaMmValue makeFloat( double v );
	MoaMmValue makeSymbol( std::string_view name );
	MoaMmValue makeString( std::string_view text );
	MoaMmValue makeList();
	MoaMmValue makePropList();
	// wraps a scripting interface; the value takes over the caller's reference
	// and Releases it when the value's last reference goes
	MoaMmValue makeObject( IMoaMmXScript * iface );
	void append( MoaMmValue & list, const MoaMmValue & v );	 // list holds its own reference
	// true when v is list or holds it at any depth, so that appending v would put list inside
	// itself; in time bounded by what must be reordered, not by the size of v
	bool holds( const MoaMmValue & v, const MoaMmValue & list );
	void appendProp( MoaMmValue & propList, const MoaMmValue & key, const MoaMmValue & v );
	MoaMmValue retain( const MoaMmValue & v );	// one more reference to the same value
	void release( MoaMmValue & v );				// drops one reference; v becomes VOID

	ValueKind kind( const MoaMmValue & v ) const;  // Invalid for a stale or foreign value
	MoaLong integerOf( const MoaMmValue & v ) const;
	double floatOf( const MoaMmValue & v ) const;
	std::string symbolName( const MoaMmValue & v ) const;  // spelling first seen
	std::string stringOf( const MoaMmValue & v ) const;
	IMoaMmXScript * objectOf( const MoaMmValue & v ) const;					  // not AddRef'd
	size_t count( const MoaMmValue & list ) const;							  // elements of a list or entries of a property list
	const MoaMmValue & elementAt( const MoaMmValue & list, size_t i ) const;  // 0-based, borrowed
	const MoaMmValue & keyAt( const MoaMmValue & propList, size_t i ) const;  // 0-based, borrowed
	bool sameSymbol( const MoaMmValue & x, const MoaMmValue & y ) const;

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

}

#endif

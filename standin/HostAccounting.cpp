/*
===============================================================================

	The stand-in host's accounting and fault injection: what is alive, how
	often each operation was called, misuses, and the faults a test asks for.

===============================================================================
*/
#include "HostState.h"

#include <cstdarg>
#include <cstdio>

namespace standin {

namespace hoststate {

// Keeps a host's counters and fault settings and turns them into what a test can read. The host's
// operations raise the counters and call Misuse as they run, while the Host setters store a
// number, a code or a flag that later operations consult. hostCalls finds a counter by name
// through the three tables below, so each table must keep the order of its enum in HostState.h.
// alive compares reference counts with what lists hold and builds its report without changing the
// host.
const char * const kIfaceNames[If_Count] = {
	"IMoaCallback", "IMoaCalloc", "IMoaMmValue", "IMoaMmList", "IMoaDrPlayer", "IMoaDrMovie", "IMoaDrStage",
	"IMoaCache", "IMoaDict", "object"
};
const char * const kSlotNames[Slot_Count] = { "QueryInterface", "AddRef", "Release" };
// A name missing at the end would leave a null pointer here, which hostCalls would then compare
// with a string.
const char * const kOpNames[Op_Count] = {
	"allocate", "freeBlock",
	"symbolFromString", "symbolToValue", "integerToValue", "floatToValue",
	"valueToInteger", "valueToFloat", "valueType", "releaseValue",
	"newList", "newPropList", "appendToList", "appendProp", "countElements", "getAt", "getProp",
	"currentMovie", "movieStage", "stageRect",
	"newRegistryEntry", "storeEntryValue"
};

// The count goes up even when the text is dropped, so alive can still tell how many misuses went
// unlisted past the first 1000.
void HostState::Misuse( const char * fmt, ... ) {
	misuses++;
	if ( misuseLines.size() >= kMaxItemLines ) {
		return;
	}
	// A longer message is cut to 255 characters and the terminator.
	char buf[256];
	va_list ap;
	va_start( ap, fmt );
	vsnprintf( buf, sizeof( buf ), fmt, ap );
	va_end( ap );
	misuseLines.push_back( std::string( "misuse: " ) + buf );
}

// Fires once, by exact match: with failValueN at 3 the third creation fails and the fourth
// succeeds. CreateValue calls this after its null check, so a call with a null out uses up no
// number.
bool HostState::InjectValueFailure() {
	valueCount++;
	return failValueN != 0 && valueCount == failValueN;
}

bool HostState::HollowConversion() {
	conversionCount++;
	return hollowConversionN != 0 && conversionCount == hollowConversionN;
}

}

using namespace hoststate;

// Stays in force for later calls until set back to 0.
void Host::failNewRegistryEntry( MoaError code ) {
	impl->failNewEntry = code;
}

void Host::failStoreEntryValue( MoaError code ) {
	impl->failStore = code;
}

void Host::hollowNewRegistryEntry( bool on ) {
	impl->hollowNewEntry = on;
}

// Refused calls are included, since both operations count themselves before they check anything.
int Host::registryCalls() const {
	return static_cast<int>( impl->opCalls[Op_newRegistryEntry] + impl->opCalls[Op_storeEntryValue] );
}

void Host::failStage( StageStep step, MoaError code ) {
	impl->failStageCode[static_cast<int>( step )] = code;
}

// Affects later queries to the callback; an interface already handed out keeps working.
void Host::withhold( Service service, bool withheld ) {
	impl->withheld[static_cast<int>( service )] = withheld;
}

void Host::hollow( Service service, bool on ) {
	impl->hollowService[static_cast<int>( service )] = on;
}

void Host::hollowStage( StageStep step, bool on ) {
	impl->hollowStep[static_cast<int>( step )] = on;
}

// Numbers run from the host's creation, not from this call: to refuse the next request, pass
// allocRequests() + 1. 0 turns the fault off.
void Host::failAllocAt( uint64_t n ) {
	impl->failAllocN = n;
}

void Host::setAllocLimit( MoaUlong bytes ) {
	impl->allocLimit = bytes;
}

void Host::failValueAt( uint64_t n ) {
	impl->failValueN = n;
}

void Host::hollowConversionAt( uint64_t n ) {
	impl->hollowConversionN = n;
}

uint64_t Host::conversions() const {
	return impl->conversionCount;
}

uint64_t Host::allocRequests() const {
	return impl->allocCount;
}

uint64_t Host::valueCreations() const {
	return impl->valueCount;
}

// Request n is at index n - 1, refused ones included. The reference is to the live vector, so
// later allocations show up in it.
const std::vector<MoaUlong> & Host::allocSizes() const {
	return impl->sizes;
}
// Takes an operation such as "getAt", or slot and interface such as "AddRef:IMoaCache". An unknown
// name gives 0, the same answer as an operation that was not called.
uint64_t Host::hostCalls( std::string_view operation ) const {
	for ( int i = 0; i < Op_Count; i++ ) {
		if ( operation == kOpNames[i] ) {
			return impl->opCalls[i];
		}
	}
	size_t colon = operation.find( ':' );
	if ( colon == std::string_view::npos ) {
		return 0;
	}
	std::string_view slot = operation.substr( 0, colon );
	std::string_view iface = operation.substr( colon + 1 );
	for ( int i = 0; i < If_Count; i++ ) {
		if ( iface != kIfaceNames[i] ) {
			continue;
		}
		for ( int j = 0; j < Slot_Count; j++ ) {
			if ( slot == kSlotNames[j] ) {
				return impl->slotCalls[i][j];
			}
		}
	}
	return 0;
}

void Host::noteMisuse( std::string_view line ) {
	// The text goes in as an argument, so a percent sign in it is not read as a format, and the
	// length is passed because a string_view need not end in a zero.
	impl->Misuse( "%.*s", static_cast<int>( line.size() ), line.data() );
}

/*
	Values held only by lists are not reported one by one: a leaked list is
	one line however many elements it holds. values counts the references
	held from outside the value table, plus one for each value kept alive
	only by a cycle of lists.
*/
Alive Host::alive() const {
	const HostState & s = *impl;
	Alive a;
	std::vector<std::string> lines;

	// held[i] is how many list elements refer to cell i. A value with refs 3 that sits in two
	// lists has one reference outside, and that one is reported.
	std::vector<uint32_t> held( s.cells.size(), 0 );
	for ( const Cell & c : s.cells ) {
		if ( c.serial == 0 ) {
			continue;
		}
		for ( const MoaMmValue & e : c.elems ) {
			// CellIndex needs a value that names a cell, so elements without one are passed over.
			if ( s.Peek( e ) != nullptr ) {
				held[CellIndex( e )]++;
			}
		}
	}
	std::vector<bool> reached( s.cells.size(), false );
	std::vector<uint32_t> work;
	for ( size_t i = 0; i < s.cells.size(); i++ ) {
		const Cell & c = s.cells[i];
		if ( c.serial == 0 || c.refs <= held[i] ) {
			continue;
		}
		uint32_t outside = c.refs - held[i];
		a.values += outside;
		lines.push_back( "value #" + std::to_string( c.serial ) + " " + s.Describe( c ) + " refs=" + std::to_string( outside ) );
		work.push_back( static_cast<uint32_t>( i ) );
	}
	// Marks what the externally held values reach. The explicit stack keeps deep nesting off the
	// call stack, and the reached test ends the walk on a cycle.
	while ( !work.empty() ) {
		uint32_t n = work.back();
		work.pop_back();
		if ( reached[n] ) {
			continue;
		}
		reached[n] = true;
		for ( const MoaMmValue & e : s.cells[n].elems ) {
			if ( s.Peek( e ) != nullptr ) {
				work.push_back( CellIndex( e ) );
			}
		}
	}
	// A live cell that was not reached has its references inside lists that nothing outside holds,
	// which leaves a cycle. Each such cell adds one.
	for ( size_t i = 0; i < s.cells.size(); i++ ) {
		const Cell & c = s.cells[i];
		if ( c.serial != 0 && !reached[i] && c.refs <= held[i] ) {
			a.values++;
			lines.push_back( "value #" + std::to_string( c.serial ) + " " + s.Describe( c ) + " kept alive only by a cycle of lists" );
		}
	}

	a.blocks = s.blocks.size();
	a.bytes = s.liveBytes;
	for ( const auto & block : s.blocks ) {
		char buf[64];
		snprintf( buf, sizeof( buf ), "block %p %lu bytes", block.first, static_cast<unsigned long>( block.second ) );
		lines.push_back( buf );
	}

	struct Counted {
		const char * name;
		uint32_t refs;
	};
	std::vector<Counted> ifaces = {
		{ kIfaceNames[If_Callback], s.callbackObj.refs },
		{ kIfaceNames[If_Calloc], s.callocObj.refs },
		{ kIfaceNames[If_Value], s.valueObj.refs },
		{ kIfaceNames[If_List], s.listObj.refs },
		{ kIfaceNames[If_Player], s.playerObj.refs },
		{ kIfaceNames[If_Movie], s.movieObj.refs },
		{ kIfaceNames[If_Stage], s.stageObj.refs },
		{ kIfaceNames[If_Cache], s.cacheObj.refs },
		{ kIfaceNames[If_Dict], s.xtraDictObj.refs }
	};
	for ( const auto & dict : s.entryDicts ) {
		ifaces.push_back( { kIfaceNames[If_Dict], dict->refs } );
	}
	for ( const Counted & c : ifaces ) {
		if ( c.refs > 0 ) {
			// Adds up references, not records: one interface with refs 3 counts as 3.
			a.interfaces += c.refs;
			lines.push_back( std::string( "interface " ) + c.name + " refs=" + std::to_string( c.refs ) );
		}
	}

	a.instances = s.instances.size();
	for ( const auto & inst : s.instances ) {
		char buf[96];
		snprintf( buf, sizeof( buf ), "instance %p %lu bytes refs=%ld", static_cast<void *>( inst.first ),
			static_cast<unsigned long>( inst.second.size ), static_cast<long>( inst.first->hostRefCount ) );
		lines.push_back( buf );
	}

	a.misuses = s.misuses;
	// With 1003 lines the first 1000 stay, followed by "... and 3 more". The totals in a were
	// taken before the cut.
	if ( lines.size() > kMaxItemLines ) {
		size_t more = lines.size() - kMaxItemLines;
		lines.resize( kMaxItemLines );
		lines.push_back( "... and " + std::to_string( more ) + " more" );
	}
	a.items = std::move( lines );
	// Misuses are added after the cut, so a long list of leaks cannot push them out.
	a.items.insert( a.items.end(), s.misuseLines.begin(), s.misuseLines.end() );
	if ( s.misuses > s.misuseLines.size() ) {
		a.items.push_back( "... and " + std::to_string( s.misuses - s.misuseLines.size() ) + " more misuses" );
	}
	return a;
}

// ---- host-side values ----
}

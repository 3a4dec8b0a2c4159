/*
===============================================================================

	Structured fuzzing of one view object: the input bytes become a sequence
	of script calls, with arbitrary selectors, argument counts and argument
	values (wrong kinds, NaN and infinite floats, huge and negative counts,
	deep and nested lists, the object itself), delivered through Call the
	way the host delivers them. The first bytes choose the host's faults: the
	allocation to refuse, the value-creating operation to fail, a withheld
	service, a failing stage step, a conversion that writes nothing.
	CallEncoding.h gives the byte form.

	Every input must end with nothing alive: no value, block, interface
	reference or object, no misuse seen by the host, and no interface object
	left in the module. Anything else aborts, so that the fuzzer keeps it.

	Bounds kept by the harness (the module itself is not told of them):
	- lists of at most 63 elements, 8 levels deep (256 in a chain of
	  one-element lists), and a budget of values per input;
	- the allocator refuses requests above kAllocCap, as a host with a
	  32-bit address space would, so that a grid of 10000 x 10000 cells is
	  refused rather than cleared in the fuzzer's memory;
	- getQuadList is not delivered while a grid table exists and there are
	  more than kMaxRays rays, or the rays times the longest walk exceed
	  kWalkBudget: the sweep is linear in both, and 2^31 rays are slow,
	  not wrong.

===============================================================================
*/
#include "standin/Host.h"
#include "xtra/QuilSc.h"
#include "xtra/QulXTR.h"

#include "CallEncoding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace fuzzcalls;

constexpr MoaUlong kAllocCap = 16u * 1024u * 1024u;
constexpr int64_t kWalkBudget = 200000;
constexpr MoaLong kMaxRays = 2000;
constexpr int kValueBudget = 20000;

const MoaMmValue kVoid = { 0, 0 };

// turns input bytes into host values; every value made is the caller's
class ValueMaker {
public:
	ValueMaker( standin::Host & host, Reader & in, IMoaMmXScript * self )
		: host( host ), in( in ), self( self ) {}

	MoaMmValue Any( int depth );

private:
	bool Spend() { return budget-- > 0; }

	standin::Host & host;
	Reader & in;
	IMoaMmXScript * self;
	int budget = kValueBudget;
};

MoaMmValue ValueMaker::Any( int depth ) {
	if ( !Spend() || in.AtEnd() ) {
		return kVoid;
	}
	const int kind = in.U8() % 16;
	if ( depth >= kMaxDepth && kind >= Kind_List && kind <= Kind_Deep ) {
		return kVoid;
	}
	switch ( kind ) {
		case Kind_Void: return kVoid;
		case Kind_Int32: return host.makeInteger( static_cast<MoaLong>( in.U32() ) );
		case Kind_IntIndex: return host.makeInteger( kIntegers[in.U8() % kNumIntegers] );
		case Kind_FloatIndex: return host.makeFloat( kFloats[in.U8() % kNumFloats] );
		case Kind_Float64: return host.makeFloat( in.F64() );
		case Kind_FloatSmall: return host.makeFloat( static_cast<int16_t>( in.U16() ) / 256.0 );
		case Kind_NameIndex: return host.makeSymbol( kNames[in.U8() % kNumNames] );
		case Kind_Symbol: return host.makeSymbol( in.Str() );
		case Kind_String: return host.makeString( in.Str() );
		case Kind_List: {
			MoaMmValue list = host.makeList();
			const int n = in.Length();
			for ( int i = 0; i < n; i++ ) {
				MoaMmValue e = Any( depth + 1 );
				host.append( list, e );
				host.release( e );
			}
			return list;
		}
		case Kind_PropList: {
			MoaMmValue list = host.makePropList();
			const int n = in.Length();
			for ( int i = 0; i < n; i++ ) {
				MoaMmValue key = Any( kMaxDepth );
				MoaMmValue value = Any( depth + 1 );
				host.appendProp( list, key, value );
				host.release( key );
				host.release( value );
			}
			return list;
		}
		case Kind_Deep: {
			const int levels = 1 + in.U8();
			MoaMmValue v = Any( kMaxDepth );
			for ( int i = 0; i < levels && Spend(); i++ ) {
				MoaMmValue outer = host.makeList();
				host.append( outer, v );
				host.release( v );
				v = outer;
			}
			return v;
		}
		case Kind_Self:
			self->vtbl->AddRef( self );	 // the value takes this reference over
			return host.makeObject( self );
		default: return host.makeInteger( static_cast<int8_t>( in.U8() ) );
	}
}

MoaLong ReadSelector( Reader & in ) {
	const uint8_t b = in.U8();
	if ( b < 240 ) {
		return b % kNumSelectors;
	}
	return b < 250 ? kOutsideSelectors[b - 240] : static_cast<MoaLong>( in.U32() );
}

int ReadCount( Reader & in, MoaLong selector ) {
	const int declared = static_cast<MoaUlong>( selector ) < static_cast<MoaUlong>( kNumSelectors ) ? kQuilScMethods[selector].declaredArgs : 0;
	const uint8_t b = in.U8();
	if ( b >= 128 ) {
		return b - 128 < kMaxArgs ? b - 128 : kMaxArgs;
	}
	switch ( b % 8 ) {
		case 6: return in.U8() % ( declared + 1 );
		case 7: return declared + 1 + in.U8() % 4;
		default: return declared;
	}
}

// false when delivering a getQuadList now would only cost time
bool QueryAffordable( const ClQuilSc * record ) {
	if ( record->gridTable == nullptr || record->numRaysPerView <= 0 ) {
		return true;
	}
	const int64_t walk = static_cast<int64_t>( record->dimx ) + record->dimy + 2;
	return record->numRaysPerView <= kMaxRays && ( walk <= 0 || record->numRaysPerView <= kWalkBudget / walk );
}

void Fail( const standin::Host & host, const char * what ) {
	const standin::Alive alive = host.alive();
	std::fprintf( stderr, "fuzz_calls: %s (interface objects %d; alive: %zu values, %zu blocks, %zu interfaces, %zu objects, %zu misuses)\n",
		what, static_cast<int>( DllgXtraInterfaceCount ), alive.values, alive.blocks, alive.interfaces, alive.instances, alive.misuses );
	for ( const std::string & item : alive.items ) {
		std::fprintf( stderr, "  %s\n", item.c_str() );
	}
	std::abort();
}

void RunCalls( standin::Host & host, Reader & in ) {
	// faults chosen by the input
	const uint8_t failAlloc = in.U8();
	const uint16_t failValue = in.U16();
	const uint8_t faults = in.U8();
	if ( failAlloc < 64 ) {
		host.failAllocAt( failAlloc );	// 0: none
	}
	if ( failValue < 8192 ) {
		host.failValueAt( failValue );
	}
	switch ( faults & 7 ) {
		case 1:
			host.withhold( standin::Service::Player );
			break;
		case 2:
			host.failStage( static_cast<standin::StageStep>( ( faults >> 3 ) % 3 ), static_cast<MoaError>( 0x80049999u ) );
			break;
		case 3:
			if ( ( faults & 0x18 ) == 0 ) {
				host.withhold( ( faults & 0x20 ) != 0 ? standin::Service::Value : standin::Service::List );
			}
			break;
		case 4: {
			MoaRect rect;
			rect.top = static_cast<MoaLong>( in.U32() );
			rect.left = static_cast<MoaLong>( in.U32() );
			rect.bottom = static_cast<MoaLong>( in.U32() );
			rect.right = static_cast<MoaLong>( in.U32() );
			host.setStageRect( rect );
			break;
		}
		case 5:
			host.hollowConversionAt( 1u + ( faults >> 3 ) );  // one of the first 32 conversions writes nothing
			break;
		default:
			break;
	}

	// the view object, made the way the host makes one
	MoaObjectHeader * inst = host.createInstance( sizeof( ClQuilSc ), MoaDestroy_ClQuilSc );
	if ( inst == nullptr ) {
		return;
	}
	if ( MoaCreate_ClQuilSc( inst ) != kMoaErr_NoErr ) {
		host.discardInstance( inst, MoaDestroy_ClQuilSc );
		return;
	}
	void * out = nullptr;
	const MoaError built = Build_ClQuilSc_IMoaMmXScript( inst, &out );
	inst->unknown.vtbl->Release( &inst->unknown );	// the interface, if any, keeps the record alive
	if ( built != kMoaErr_NoErr ) {
		if ( out != nullptr ) {
			Fail( host, "a failed build gave an interface" );
		}
		return;
	}
	IMoaMmXScript * self = static_cast<IMoaMmXScript *>( out );
	const ClQuilSc * record = reinterpret_cast<const ClQuilSc *>( inst );

	ValueMaker make( host, in, self );
	self->vtbl->AddRef( self );
	MoaMmValue me = host.makeObject( self );
	for ( int call = 0; call < kMaxCalls && !in.AtEnd(); call++ ) {
		const MoaLong selector = ReadSelector( in );
		const int count = ReadCount( in, selector );
		std::vector<MoaMmValue> args;
		args.push_back( me );
		for ( int i = 0; i < count; i++ ) {
			args.push_back( make.Any( 0 ) );
		}
		if ( selector != kSelGetQuadList || QueryAffordable( record ) ) {
			MoaMmCallInfo ci;
			ci.methodSelector = selector;
			ci.nargs = static_cast<MoaLong>( args.size() );
			ci.resultValue = kVoid;
			ci.pArgs = args.data();
			self->vtbl->Call( self, &ci );
			host.release( ci.resultValue );	 // the result is the host's
		}
		for ( size_t i = 1; i < args.size(); i++ ) {
			host.release( args[i] );
		}
	}
	host.release( me );
	self->vtbl->Release( self );
}

}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t * data, size_t size ) {
	fuzzcalls::Reader in( data, size );
	standin::Host host;
	host.setAllocLimit( kAllocCap );
	RunCalls( host, in );
	if ( DllgXtraInterfaceCount != 0 ) {
		Fail( host, "interface objects left alive" );
	}
	if ( !host.alive().clean() ) {
		Fail( host, "host resources left alive" );
	}
	return 0;
}

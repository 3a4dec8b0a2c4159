/*
===============================================================================

	BenchHost: value and list services as cheap as a host can make them,
	for measuring the module's own share of a call.

	Arguments are read straight out of arrays the benchmark owns (a vertex
	list, a quad list, a grid lookup list, numbers), without building any
	host value: a value names an array element by its two words. Values the
	module creates are no-ops: every list is the same empty list, appends
	are counted and dropped, releases do nothing. So a call made through a
	BenchHost costs the module's own work plus one indirect call per host
	operation, and nothing else.

	A view object is switched to a BenchHost with UseBenchHost for a scope;
	it is made, loaded and destroyed with the stand-in host's allocator and
	cached values, which the BenchHost never touches.

===============================================================================
*/
#ifndef BENCH_BENCHHOST_H
#define BENCH_BENCHHOST_H

#include "standin/Host.h"
#include "xtra/QuilSc.h"

#include <cstdint>

namespace bench {

class BenchHost {
public:
	BenchHost();
	BenchHost( const BenchHost & ) = delete;
	BenchHost & operator=( const BenchHost & ) = delete;

	IMoaMmValue * values() { return &valueIface.iface; }
	IMoaMmList * lists() { return &listIface.iface; }

	// ---- argument values ----
	MoaMmValue number( double v ) const;  // a float argument (the module keeps singles)
	MoaMmValue integer( MoaLong v ) const;
	// vertex list over xyz triples, vertex n at xyz[3 * (n - 1)]
	MoaMmValue vertexList( const float * xyz, MoaLong count );
	// quad database over records of five integers: vertex1 .. vertex4, membRef
	MoaMmValue quadList( const MoaLong * fields, MoaLong count );
	// lookup list over cells of six integers in GridCell order (north .. roof),
	// cell (x, y) at cells[6 * ((x - 1) * dimy + (y - 1))]
	MoaMmValue lookupList( const MoaLong * cells, MoaLong dimx, MoaLong dimy );

	// ---- what the module built ----
	uint64_t records = 0;  // property lists made (one per emitted quad)
	uint64_t appends = 0;  // appendToList and appendProp calls

	// ---- used by the service functions ----
	struct ValueIface {
		IMoaMmValue iface;
		BenchHost * owner;
	};
	struct ListIface {
		IMoaMmList iface;
		BenchHost * owner;
	};

	const float * vertXYZ = nullptr;
	MoaLong vertCount = 0;
	const MoaLong * quadFields = nullptr;
	MoaLong quadCount = 0;
	const MoaLong * cellFields = nullptr;
	MoaLong dimx = 0;
	MoaLong dimy = 0;

private:
	ValueIface valueIface;
	ListIface listIface;
};

/*
	Points a view object's value and list services at a BenchHost for the
	life of the scope, and back at the stand-in's when it ends.
*/
class UseBenchHost {
public:
	UseBenchHost( ClQuilSc * record, BenchHost & bench ) : record( record ) {
		savedValue = record->pMmValue;
		savedList = record->pMmList;
		record->pMmValue = bench.values();
		record->pMmList = bench.lists();
	}
	~UseBenchHost() {
		record->pMmValue = savedValue;
		record->pMmList = savedList;
	}
	UseBenchHost( const UseBenchHost & ) = delete;
	UseBenchHost & operator=( const UseBenchHost & ) = delete;

private:
	ClQuilSc * record;
	IMoaMmValue * savedValue;
	IMoaMmList * savedList;
};

/*
	One script call delivered through the view object's Call, with the
	arguments in a fixed array: nothing is allocated to make the call.
*/
struct ScriptCall {
	static constexpr int kMaxArgs = 9;
	MoaMmValue args[kMaxArgs + 1] = {};
	MoaMmCallInfo info = {};

	MoaError invoke( ClQuilSc_IMoaMmXScript * iface, MoaLong selector, const MoaMmValue * argv, int argc ) {
		args[0] = MoaMmValue{ 0, 0 };
		for ( int i = 0; i < argc && i < kMaxArgs; i++ ) {
			args[i + 1] = argv[i];
		}
		info.methodSelector = selector;
		info.nargs = argc + 1;
		info.resultValue = MoaMmValue{ 0, 0 };
		info.pArgs = args;
		return iface->vtbl->Call( iface, &info );
	}
};

}

#endif

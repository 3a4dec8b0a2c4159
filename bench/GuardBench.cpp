/*
===============================================================================

	The cost of the floating-point guard at the module's entries.

	guard/call/unguarded and guard/call/guarded: Call with `forget`, which
	does nothing, on an interface object with the plain table
	ClQuilSc_IMoaMmXScript_Vtbl and on one with the table the host is given,
	whose slots save the caller's SSE control word, set the module's, call
	the plain slot and restore the caller's. The difference is the guard's
	cost per call.

	guard/port/...: the same for setPortParameters with three numbers read
	through a BenchHost, a call that does floating point. Call reaches the
	handler through the object's own table, so the guarded one passes the
	guard twice (Call, then the handler's slot).

===============================================================================
*/
#include "BenchHost.h"

#include "standin/Host.h"
#include "xtra/QuilSc.h"

#include <benchmark/benchmark.h>

namespace bench {

namespace {

struct GuardScene {
	standin::Host host;
	BenchHost bench;
	ClQuilSc * record = nullptr;
	ClQuilSc_IMoaMmXScript * iface = nullptr;  // built: the guarded table
	ClQuilSc_IMoaMmXScript plain = {};		   // the same object through the plain table

	GuardScene() {
		MoaObjectHeader * inst = host.createInstance( sizeof( ClQuilSc ), MoaDestroy_ClQuilSc );
		MoaCreate_ClQuilSc( inst );
		void * out = nullptr;
		Build_ClQuilSc_IMoaMmXScript( inst, &out );
		iface = static_cast<ClQuilSc_IMoaMmXScript *>( out );
		record = reinterpret_cast<ClQuilSc *>( inst );
		plain = ClQuilSc_IMoaMmXScript{ &ClQuilSc_IMoaMmXScript_Vtbl, record, 1 };
		inst->unknown.vtbl->Release( &inst->unknown );
	}
	~GuardScene() {
		iface->vtbl->Release( iface );
	}
};

GuardScene & Scene() {
	static GuardScene scene;
	return scene;
}

void CallLoop( benchmark::State & state, ClQuilSc_IMoaMmXScript * iface, MoaMmValue * args, MoaLong selector, MoaLong nargs ) {
	MoaMmCallInfo info = {};
	info.methodSelector = selector;
	info.nargs = nargs;
	info.pArgs = args;
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( iface->vtbl->Call( iface, &info ) );
	}
}

void CallForget( benchmark::State & state, bool guarded ) {
	GuardScene & s = Scene();
	MoaMmValue args[1] = { { 0, 0 } };
	CallLoop( state, guarded ? s.iface : &s.plain, args, 1, 1 );
}

void CallPort( benchmark::State & state, bool guarded ) {
	GuardScene & s = Scene();
	UseBenchHost use( s.record, s.bench );
	MoaMmValue args[4] = { { 0, 0 }, s.bench.number( 320.0 ), s.bench.number( 240.0 ), s.bench.number( 1.0 ) };
	CallLoop( state, guarded ? s.iface : &s.plain, args, 3, 4 );
}

}

BENCHMARK_CAPTURE( CallForget, unguarded, false )->Name( "guard/call/unguarded" )->Repetitions( 5 )->ReportAggregatesOnly( true );
BENCHMARK_CAPTURE( CallForget, guarded, true )->Name( "guard/call/guarded" )->Repetitions( 5 )->ReportAggregatesOnly( true );
BENCHMARK_CAPTURE( CallPort, unguarded, false )->Name( "guard/port/unguarded" )->Repetitions( 5 )->ReportAggregatesOnly( true );
BENCHMARK_CAPTURE( CallPort, guarded, true )->Name( "guard/port/guarded" )->Repetitions( 5 )->ReportAggregatesOnly( true );

}

/*
===============================================================================

	A view object made the way the host makes one, for tests that look
	inside the record: instance from the stand-in host, create function,
	scripting interface built, host's own reference dropped. Destroyed by
	the interface's last Release.

===============================================================================
*/
#ifndef SUPPORT_VIEWOBJECT_H
#define SUPPORT_VIEWOBJECT_H

#include "standin/Host.h"
#include "xtra/QuilSc.h"

#include <initializer_list>
#include <vector>

namespace testing_support {

class ViewObject {
public:
	explicit ViewObject( standin::Host & host ) : host( host ) {
		MoaObjectHeader * inst = host.createInstance( sizeof( ClQuilSc ), MoaDestroy_ClQuilSc );
		createResult = MoaCreate_ClQuilSc( inst );
		void * out = nullptr;
		buildResult = Build_ClQuilSc_IMoaMmXScript( inst, &out );
		iface = static_cast<ClQuilSc_IMoaMmXScript *>( out );
		record = reinterpret_cast<ClQuilSc *>( inst );
		inst->unknown.vtbl->Release( &inst->unknown );	// the interface keeps it alive
	}
	~ViewObject() {
		if ( iface != nullptr ) {
			iface->vtbl->Release( iface );
		}
	}
	ViewObject( const ViewObject & ) = delete;
	ViewObject & operator=( const ViewObject & ) = delete;

	// delivers one call; args are the declared arguments (borrowed), `me` is VOID
	MoaError call( MoaLong selector, std::initializer_list<MoaMmValue> args, MoaMmValue * result = nullptr ) {
		return call( selector, std::vector<MoaMmValue>( args ), result );
	}
	MoaError call( MoaLong selector, const std::vector<MoaMmValue> & args, MoaMmValue * result = nullptr ) {
		std::vector<MoaMmValue> argv;
		argv.push_back( MoaMmValue{ 0, 0 } );
		argv.insert( argv.end(), args.begin(), args.end() );
		MoaMmCallInfo ci{};
		ci.methodSelector = selector;
		ci.nargs = static_cast<MoaLong>( argv.size() );
		ci.resultValue = MoaMmValue{ 0, 0 };
		ci.pArgs = argv.data();
		MoaError err = iface->vtbl->Call( iface, &ci );
		if ( result != nullptr ) {
			*result = ci.resultValue;
		}
		return err;
	}

	standin::Host & host;
	ClQuilSc * record = nullptr;
	ClQuilSc_IMoaMmXScript * iface = nullptr;
	MoaError createResult = 0;
	MoaError buildResult = 0;
};

}

#endif

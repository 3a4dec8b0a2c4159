/*
===============================================================================

	Module entry points and the class table.

	The host learns everything about the module through the five exports:
	the classes and their interfaces (DllGetClassInfo), the size and the
	create and destroy functions of a class (DllGetClassForm), an interface
	built for an instance (DllGetInterface) and whether the module may be
	unloaded (DllCanUnloadNow). DllGetClassObject refuses every request.

	Every answer comes from one constant table of two classes, each with one
	interface, visited by Dll_XtraWalkClassTable. Each export keeps its walk
	state in a record of its own on the stack; nothing here is shared but the
	table. No export throws: each returns a 32-bit code.

===============================================================================
*/
#include "QulXTR.h"
#include "QulReg.h"
#include "QuilSc.h"
#include "../host/MoaIds.h"

#include <cstring>

void * gXtraFileRef = nullptr;

static constexpr MoaUlong kXtraClassFlags = 0x1000040;
static constexpr MoaUlong kXtraInterfaceFlags = 0x1000040;
static constexpr MoaUlong kXtraFactoryFlags = 1;  // interfaceFlags of a class entry

// one class of the module with its one interface
struct XtraClassRow {
	const MoaID * classID;
	MoaUlong classFlags;
	MoaLong instanceSize;  // whole instance record, header included
	MoaCreateFn create;
	MoaDestroyFn destroy;
	const MoaID * interfaceID;
	MoaUlong interfaceFlags;
	MoaBuildFn build;
};

// table order is the order of every walk and of the class-info array
static const XtraClassRow xtraClassTable[] = {
	{ &CLSID_ClQulReg, kXtraClassFlags, static_cast<MoaLong>( sizeof( ClQulReg ) ), MoaCreate_ClQulReg, MoaDestroy_ClQulReg,
		&IID_IMoaRegister, kXtraInterfaceFlags, Build_ClQulReg_IMoaRegister },
	{ &CLSID_ClQuilSc, kXtraClassFlags, static_cast<MoaLong>( sizeof( ClQuilSc ) ), MoaCreate_ClQuilSc, MoaDestroy_ClQuilSc,
		&IID_IMoaMmXScript, kXtraInterfaceFlags, Build_ClQuilSc_IMoaMmXScript }
};
static constexpr int kXtraNumClasses = sizeof( xtraClassTable ) / sizeof( xtraClassTable[0] );

/*
================
MoaEqualID
================
*/
MoaBool MoaEqualID( const MoaID * first, const MoaID * second ) {
	uint32_t x[4];
	uint32_t y[4];
	memcpy( x, first, sizeof( x ) );
	memcpy( y, second, sizeof( y ) );
	for ( int i = 0; i < 4; i++ ) {
		if ( x[i] != y[i] ) {
			return 0;
		}
	}
	return 1;
}

/*
================
Dll_XtraWalkClassTable
================
*/
MoaLong Dll_XtraWalkClassTable( const MoaID * classFilter, XtraClassCallback classFn, XtraInterfaceCallback interfaceFn, void * user ) {
	for ( int i = 0; i < kXtraNumClasses; i++ ) {
		const XtraClassRow & row = xtraClassTable[i];
		if ( classFilter != nullptr && !MoaEqualID( row.classID, classFilter ) ) {
			continue;
		}
		if ( classFn != nullptr ) {
			const MoaLong result = classFn( row.classID, row.classFlags, row.instanceSize, row.create, row.destroy, user );
			if ( result != 0 ) {
				return result;
			}
		}
		if ( interfaceFn != nullptr ) {
			const MoaLong result = interfaceFn( row.classID, row.classFlags, row.interfaceID, row.interfaceFlags, row.build, user );
			if ( result != 0 ) {
				return result;
			}
		}
	}
	return 0;
}

/*
===============================================================================

	Walk records and callbacks, one set per export

===============================================================================
*/

struct _XtraGetClassFormRec {
	MoaLong * instanceSize;
	MoaCreateFn * create;
	MoaDestroyFn * destroy;
	MoaBool found;
};

struct _XtraGetClassInterfaceRec {
	const MoaID * interfaceID;
	MoaBuildFn build;
};

struct _XtraGetClassInfoRec {
	MoaLong count;
	XtraClassInfoEntry * cursor;  // null while only counting
};

static MoaLong Dll_XtraGetClassForm( const MoaID *, MoaUlong, MoaLong instanceSize, MoaCreateFn create, MoaDestroyFn destroy, void * user ) {
	_XtraGetClassFormRec * rec = static_cast<_XtraGetClassFormRec *>( user );
	*rec->instanceSize = instanceSize;
	*rec->create = create;
	*rec->destroy = destroy;
	rec->found = 1;
	return 1;
}

static MoaLong Dll_XtraGetClassInterface( const MoaID *, MoaUlong, const MoaID * interfaceID, MoaUlong, MoaBuildFn build, void * user ) {
	_XtraGetClassInterfaceRec * rec = static_cast<_XtraGetClassInterfaceRec *>( user );
	if ( !MoaEqualID( interfaceID, rec->interfaceID ) ) {
		return 0;
	}
	rec->build = build;
	return 1;
}

static void Dll_XtraFillEntry( XtraClassInfoEntry * entry, const MoaID & classID, MoaUlong classFlags, const MoaID & interfaceID, MoaUlong interfaceFlags ) {
	XtraClassInfoEntry e;
	e.classID = classID;
	e.classFlags = classFlags;
	e.interfaceID = interfaceID;
	e.interfaceFlags = interfaceFlags;
	memcpy( entry, &e, sizeof( e ) );
}

static MoaLong Dll_XtraGcfInfo( const MoaID * classID, MoaUlong classFlags, MoaLong, MoaCreateFn, MoaDestroyFn, void * user ) {
	_XtraGetClassInfoRec * rec = static_cast<_XtraGetClassInfoRec *>( user );
	rec->count++;
	if ( rec->cursor != nullptr ) {
		Dll_XtraFillEntry( rec->cursor, *classID, classFlags, IID_IMoaClassFactory, kXtraFactoryFlags );
		rec->cursor++;
	}
	return 0;
}

static MoaLong Dll_XtraGciInfo( const MoaID * classID, MoaUlong classFlags, const MoaID * interfaceID, MoaUlong interfaceFlags, MoaBuildFn, void * user ) {
	_XtraGetClassInfoRec * rec = static_cast<_XtraGetClassInfoRec *>( user );
	rec->count++;
	if ( rec->cursor != nullptr ) {
		Dll_XtraFillEntry( rec->cursor, *classID, classFlags, *interfaceID, interfaceFlags );
		rec->cursor++;
	}
	return 0;
}

/*
===============================================================================

	Exports

===============================================================================
*/

/*
================
DllGetClassInfo

The array, one class entry and one entry per interface for each class, then
a terminator, is allocated from the caller's allocator and belongs to the
caller from then on.
================
*/
XTRA_EXPORT MoaError MOA_CALL DllGetClassInfo( IMoaCalloc * allocator, XtraClassInfoEntry ** out ) {
	_XtraGetClassInfoRec rec;
	rec.count = 0;
	rec.cursor = nullptr;
	Dll_XtraWalkClassTable( nullptr, Dll_XtraGcfInfo, Dll_XtraGciInfo, &rec );

	const MoaUlong bytes = static_cast<MoaUlong>( rec.count + 1 ) * sizeof( XtraClassInfoEntry );
	XtraClassInfoEntry * array = static_cast<XtraClassInfoEntry *>( allocator->vtbl->allocate( allocator, bytes ) );
	*out = array;
	if ( array == nullptr ) {
		return kMoaErr_OutOfMem;
	}

	rec.count = 0;
	rec.cursor = array;
	Dll_XtraWalkClassTable( nullptr, Dll_XtraGcfInfo, Dll_XtraGciInfo, &rec );

	// the terminator's flags mean nothing; zero rather than leave the block's bytes
	Dll_XtraFillEntry( rec.cursor, IID_NULL, 0, IID_NULL, 0 );
	return kMoaErr_NoErr;
}

/*
================
DllGetClassForm

The outputs are written only for a class of the table.
================
*/
XTRA_EXPORT MoaError MOA_CALL DllGetClassForm( const MoaID * classID, MoaLong * instanceSize, MoaCreateFn * create, MoaDestroyFn * destroy ) {
	_XtraGetClassFormRec rec;
	rec.instanceSize = instanceSize;
	rec.create = create;
	rec.destroy = destroy;
	rec.found = 0;
	Dll_XtraWalkClassTable( classID, Dll_XtraGetClassForm, nullptr, &rec );
	return rec.found ? kMoaErr_NoErr : kMoaErr_NoClass;
}

/*
================
DllGetInterface

Every call builds a new interface object for the instance; out is written
only when the class offers the interface.
================
*/
XTRA_EXPORT MoaError MOA_CALL DllGetInterface( void * instance, const MoaID * classID, const MoaID * interfaceID, void ** out ) {
	_XtraGetClassInterfaceRec rec;
	rec.interfaceID = interfaceID;
	rec.build = nullptr;
	Dll_XtraWalkClassTable( classID, nullptr, Dll_XtraGetClassInterface, &rec );
	if ( rec.build == nullptr ) {
		return kMoaErr_NoInterface;
	}
	return rec.build( instance, out );
}

XTRA_EXPORT MoaError MOA_CALL DllCanUnloadNow( void ) {
	return __atomic_load_n( &DllgXtraInterfaceCount, __ATOMIC_SEQ_CST ) == 0 ? kMoaErr_NoErr : kMoaErr_InUse;
}

XTRA_EXPORT MoaError MOA_CALL DllGetClassObject( const MoaID *, const MoaID *, void ** ) {
	return kMoaErr_NoClass;
}

#if defined( _WIN32 )
/*
================
DllMain

The runtime's start-up calls it for every reason; the handle is kept for
whoever needs the module's own file later.
================
*/
extern "C" int MOA_CALL DllMain( void * module, unsigned long reason, void * reserved );

extern "C" int MOA_CALL DllMain( void * module, unsigned long, void * ) {
	gXtraFileRef = module;
	return 1;
}
#endif

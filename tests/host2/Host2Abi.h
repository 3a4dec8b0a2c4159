/*
===============================================================================

	Host2Abi.h: the binary interface between a host and the plug-in module,
	declared a second time, in plain C, by a host that shares no header with
	the module or with the project's own stand-in host.

	Everything here is a table: records with their offsets, and each
	interface's slots in order with their shapes. A reader checks the
	project's description of the host interface against these tables row by
	row; the static asserts pin each table to the binary layout.

	Conventions of every interface: a pointer to a record whose first member
	is its table of slots; each slot takes the interface first; the first
	three slots are QueryInterface, AddRef, Release. Every slot and export
	uses the platform's standard calling convention for components
	(__stdcall on 32-bit Windows, the C convention elsewhere). Codes are
	signed 32-bit, 0 success.

===============================================================================
*/
#ifndef HOST2_ABI_H
#define HOST2_ABI_H

#include <stddef.h>
#include <stdint.h>

#if defined( _WIN32 ) && defined( __i386__ )
#define H2_CALL __stdcall
#else
#define H2_CALL
#endif

typedef int32_t H2Long;
typedef uint32_t H2Ulong;
typedef int32_t H2Error;
typedef int32_t H2Symbol;

/*
	Records
	| record       | field          | offset | size | meaning                                   |
	|--------------|----------------|--------|------|-------------------------------------------|
	| H2Value      | a, b           | 0, 4   | 8    | the host's opaque script value            |
	| H2ID         | words[4]       | 0      | 16   | class or interface identifier (GUID)      |
	| H2CallInfo   | selector       | 0      | 4    | method number, message-table order        |
	|              | nargs          | 4      | 4    | elements of args, `me` included           |
	|              | result         | 8      | 8    | the call's result value                   |
	|              | args           | 16     | ptr  | [0] `me`, [i] the i-th declared argument  |
	| H2Header     | unknown        | 0      | ptr  | the object's own component (its table)    |
	|              | callback       | 1 ptr  | ptr  | IMoaCallback                              |
	|              | calloc         | 2 ptr  | ptr  | IMoaCalloc                                |
	|              | hostRefs       | 3 ptr  | 4    | host's own                                |
	|              | hostData       | 4 ptr  | ptr  | host's own                                |
	| H2ClassInfo  | classID        | 0      | 16   | packed, 40 bytes an entry                 |
	|              | classFlags     | 16     | 4    |                                           |
	|              | interfaceID    | 20     | 16   | IID_IMoaClassFactory in a class entry     |
	|              | interfaceFlags | 36     | 4    | 1 in a class entry                        |
*/
typedef struct H2Value {
	uint32_t a;
	uint32_t b;
} H2Value;

typedef struct H2ID {
	uint32_t words[4];
} H2ID;

typedef struct H2CallInfo {
	H2Long selector;
	H2Long nargs;
	H2Value result;
	H2Value * args;
} H2CallInfo;

struct H2Unknown;
struct H2Callback;
struct H2Calloc;

typedef struct H2Header {
	struct H2Unknown * unknownTable;  // the record itself is the component: its first member is its table
	struct H2Callback * callback;
	struct H2Calloc * calloc;
	H2Long hostRefs;
	void * hostData;
} H2Header;

#pragma pack( push, 1 )
typedef struct H2ClassInfo {
	H2ID classID;
	H2Ulong classFlags;
	H2ID interfaceID;
	H2Ulong interfaceFlags;
} H2ClassInfo;
#pragma pack( pop )

_Static_assert( sizeof( H2Value ) == 8, "a value is 8 bytes" );
_Static_assert( sizeof( H2ID ) == 16, "an identifier is 16 bytes" );
_Static_assert( offsetof( H2CallInfo, nargs ) == 4, "call record" );
_Static_assert( offsetof( H2CallInfo, result ) == 8, "call record" );
_Static_assert( offsetof( H2CallInfo, args ) == 16, "call record" );
_Static_assert( offsetof( H2Header, callback ) == sizeof( void * ), "object header" );
_Static_assert( offsetof( H2Header, calloc ) == 2 * sizeof( void * ), "object header" );
_Static_assert( sizeof( H2ClassInfo ) == 40, "class-info entry" );
_Static_assert( offsetof( H2ClassInfo, interfaceID ) == 20, "class-info entry" );
_Static_assert( offsetof( H2ClassInfo, interfaceFlags ) == 36, "class-info entry" );

/*
	Slot tables, in slot order. "direct" slots return their result itself.
	| interface      | slot | name             | passes                          | gives                      |
	|----------------|------|------------------|---------------------------------|----------------------------|
	| (every one)    | 0    | QueryInterface   | iid, out                        | interface or null          |
	|                | 1    | AddRef           |                                 | new count, direct          |
	|                | 2    | Release          |                                 | new count, direct          |
	| IMoaCallback   | -    | (the three only) |                                 |                            |
	| IMoaCalloc     | 3    | allocate         | size                            | block or null, direct      |
	|                | 4    | freeBlock        | block                           |                            |
	| IMoaMmValue    | 3    | symbolFromString | NUL-terminated name, out        | symbol                     |
	|                | 4    | symbolToValue    | symbol, out                     | new value                  |
	|                | 5    | integerToValue   | 32-bit integer, out             | new value                  |
	|                | 6    | floatToValue     | 64-bit float, out               | new value                  |
	|                | 7    | valueToInteger   | value, out                      | 32-bit integer             |
	|                | 8    | valueToFloat     | value, out                      | 64-bit float               |
	|                | 9    | valueType        | value, out                      | type code (1 integer)      |
	|                | 10   | releaseValue     | value                           |                            |
	| IMoaMmList     | 3    | newList          | out                             | new linear list            |
	|                | 4    | newPropList      | out                             | new property list          |
	|                | 5    | appendToList     | list, value                     |                            |
	|                | 6    | appendProp       | property list, key, value       |                            |
	|                | 7    | countElements    | list                            | count, direct              |
	|                | 8    | getAt            | list, 1-based index, out        | new value                  |
	|                | 9    | getProp          | property list, key, out         | new value                  |
	| IMoaMmXScript  | 3    | Call             | call record                     |                            |
	Values go by address, symbols, integers and floats by value.
*/
#define H2_UNKNOWN_SLOTS( Self ) \
	H2Error( H2_CALL * QueryInterface )( Self * self, const H2ID * iid, void ** out ); \
	H2Ulong( H2_CALL * AddRef )( Self * self ); \
	H2Ulong( H2_CALL * Release )( Self * self );

typedef struct H2Unknown H2Unknown;
typedef struct H2UnknownTable {
	H2_UNKNOWN_SLOTS( H2Unknown )
} H2UnknownTable;
struct H2Unknown {
	const H2UnknownTable * table;
};

typedef struct H2Callback H2Callback;
typedef struct H2CallbackTable {
	H2_UNKNOWN_SLOTS( H2Callback )
} H2CallbackTable;
struct H2Callback {
	const H2CallbackTable * table;
};

typedef struct H2Calloc H2Calloc;
typedef struct H2CallocTable {
	H2_UNKNOWN_SLOTS( H2Calloc )
	void *( H2_CALL * allocate )( H2Calloc * self, H2Ulong size );
	H2Error( H2_CALL * freeBlock )( H2Calloc * self, void * block );
} H2CallocTable;
struct H2Calloc {
	const H2CallocTable * table;
};

typedef struct H2ValueServices H2ValueServices;
typedef struct H2ValueTable {
	H2_UNKNOWN_SLOTS( H2ValueServices )
	H2Error( H2_CALL * symbolFromString )( H2ValueServices * self, const char * name, H2Symbol * out );
	H2Error( H2_CALL * symbolToValue )( H2ValueServices * self, H2Symbol symbol, H2Value * out );
	H2Error( H2_CALL * integerToValue )( H2ValueServices * self, H2Long v, H2Value * out );
	H2Error( H2_CALL * floatToValue )( H2ValueServices * self, double v, H2Value * out );
	H2Error( H2_CALL * valueToInteger )( H2ValueServices * self, const H2Value * v, H2Long * out );
	H2Error( H2_CALL * valueToFloat )( H2ValueServices * self, const H2Value * v, double * out );
	H2Error( H2_CALL * valueType )( H2ValueServices * self, const H2Value * v, H2Long * out );
	H2Error( H2_CALL * releaseValue )( H2ValueServices * self, H2Value * v );
} H2ValueTable;
struct H2ValueServices {
	const H2ValueTable * table;
};

typedef struct H2ListServices H2ListServices;
typedef struct H2ListTable {
	H2_UNKNOWN_SLOTS( H2ListServices )
	H2Error( H2_CALL * newList )( H2ListServices * self, H2Value * out );
	H2Error( H2_CALL * newPropList )( H2ListServices * self, H2Value * out );
	H2Error( H2_CALL * appendToList )( H2ListServices * self, H2Value * list, const H2Value * value );
	H2Error( H2_CALL * appendProp )( H2ListServices * self, H2Value * propList, const H2Value * key, const H2Value * value );
	H2Long( H2_CALL * countElements )( H2ListServices * self, const H2Value * list );
	H2Error( H2_CALL * getAt )( H2ListServices * self, const H2Value * list, H2Long index, H2Value * out );
	H2Error( H2_CALL * getProp )( H2ListServices * self, const H2Value * propList, const H2Value * key, H2Value * out );
} H2ListTable;
struct H2ListServices {
	const H2ListTable * table;
};

typedef struct H2Script H2Script;
typedef struct H2ScriptTable {
	H2_UNKNOWN_SLOTS( H2Script )
	H2Error( H2_CALL * Call )( H2Script * self, H2CallInfo * call );
} H2ScriptTable;
struct H2Script {
	const H2ScriptTable * table;
};

#define H2_SLOT sizeof( void ( * )( void ) )
_Static_assert( sizeof( H2UnknownTable ) == 3 * H2_SLOT, "IMoaUnknown" );
_Static_assert( sizeof( H2CallocTable ) == 5 * H2_SLOT, "IMoaCalloc" );
_Static_assert( sizeof( H2ValueTable ) == 11 * H2_SLOT, "IMoaMmValue" );
_Static_assert( offsetof( H2ValueTable, releaseValue ) == 10 * H2_SLOT, "IMoaMmValue" );
_Static_assert( sizeof( H2ListTable ) == 10 * H2_SLOT, "IMoaMmList" );
_Static_assert( offsetof( H2ListTable, getProp ) == 9 * H2_SLOT, "IMoaMmList" );
_Static_assert( sizeof( H2ScriptTable ) == 4 * H2_SLOT, "IMoaMmXScript" );

/*
	Exports of the module, by name
	| export            | passes                                              | gives                     |
	|-------------------|-----------------------------------------------------|---------------------------|
	| DllGetClassInfo   | IMoaCalloc, out                                     | class-info array (caller's) |
	| DllGetClassForm   | class ID, out size, out create, out destroy         | instance size and functions |
	| DllGetInterface   | instance, class ID, interface ID, out               | a new interface object    |
	| DllCanUnloadNow   |                                                     | 0, or in use              |
	| DllGetClassObject | class ID, interface ID, out                         | always refused            |
	create(instance) returns a code; destroy(instance) returns nothing.
*/
typedef H2Error( H2_CALL * H2CreateFn )( void * instance );
typedef void( H2_CALL * H2DestroyFn )( void * instance );
typedef H2Error( H2_CALL * H2GetClassInfoFn )( H2Calloc * calloc, H2ClassInfo ** out );
typedef H2Error( H2_CALL * H2GetClassFormFn )( const H2ID * classID, H2Long * size, H2CreateFn * create, H2DestroyFn * destroy );
typedef H2Error( H2_CALL * H2GetInterfaceFn )( void * instance, const H2ID * classID, const H2ID * interfaceID, void ** out );
typedef H2Error( H2_CALL * H2CanUnloadNowFn )( void );

/*
	Interface identifiers (the host's): the first word, then
	0x61004D6F 0x0000158C 0x006E7254 + (n << 24), as four little-endian words, n the row number.
	| n  | interface         |    | n  | interface           |
	|----|-------------------|----|----|---------------------|
	| 1  | IMoaUnknown       |    | 8  | IMoaDrStage         |
	| 2  | IMoaCallback      |    | 9  | IMoaCache           |
	| 3  | IMoaCalloc        |    | 10 | IMoaDict            |
	| 4  | IMoaMmValue       |    | 11 | IMoaMmXScript       |
	| 5  | IMoaMmList        |    | 12 | IMoaRegister        |
	| 6  | IMoaDrPlayer      |    | 13 | IMoaClassFactory    |
	| 7  | IMoaDrMovie       |    |    |                     |
	IID_NULL is sixteen zero bytes.
*/
static inline H2ID H2InterfaceID( unsigned n ) {
	H2ID id = { { 0x7A3E0000u + n, 0x61004D6Fu, 0x0000158Cu, 0x006E7254u | ( (uint32_t)n << 24 ) } };
	return id;
}
enum {
	kH2_IUnknown = 1,
	kH2_ICallback = 2,
	kH2_ICalloc = 3,
	kH2_IValue = 4,
	kH2_IList = 5,
	kH2_IPlayer = 6,
	kH2_IScript = 11,
	kH2_IClassFactory = 13
};

// codes
#define H2_ERR_OUT_OF_MEMORY ( (H2Error)0x80040002u )
#define H2_ERR_NO_INTERFACE ( (H2Error)0x80040004u )
#define H2_ERR_MISSING_ARG ( (H2Error)0x80040006u )	 // the module's: a declared argument is missing
#define H2_TYPE_INTEGER 1							 // the one type code a module relies on

#endif

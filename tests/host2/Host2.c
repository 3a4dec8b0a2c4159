/*
===============================================================================

	host2: a second host, in plain C, for the real plug-in module. It shares
	nothing with the project's stand-in host: its own declarations
	(Host2Abi.h), its own values, its own accounting.

	  host2 --count                       the number of scenes
	  host2 --script N                    scene N as a session script
	  host2 MODULE N [TRANSCRIPT]         plays scene N against MODULE and
	                                      compares every record with the
	                                      transcript of `tarnwick run --exact`

	Its values are 8 bytes that name a cell of its own table: the first word
	0x40000000 plus the cell's index, the second a check word of the cell's
	generation. All-zero names no cell; the value services read it as the
	integer 0, as a host whose zero value is an integer would, and count it.
	Every value a service hands to the module is a new reference of the
	module's: an element fetched by getAt or getProp is a handle of its own,
	and the module releases each one once. Argument values stay the host's.

	Strict: every out-value a service leaves unwritten (a failed conversion,
	getAt or getProp) holds the poison value {0x0BADBAD0, 0x0BADBAD0} or
	poison bytes, every block it hands out is filled with 0x6B, and the
	call's result value holds the poison value until a method makes a list
	in it. It counts:
	  bad releases   releaseValue of a value that is not alive or that the
	                 module does not own (an argument, a released value);
	  made-up values a value reaching a service that this host never made,
	                 or that is no longer alive;
	and at the end of a scene, values, blocks, service references and
	objects still alive. The run fails unless all of them are 0, the
	module can be unloaded, and every record equals the transcript's.

	A transcript is compared statement by statement: an error line by its
	code (a failed conversion is the host's own code in each host: the
	stand-in's 0x80041xxx there, 0x80049xxx here; every other code must be
	equal), a printed list token by token, integers by value and floats by
	their bits (the transcript's shortest round-trip form read back).

===============================================================================
*/
#include "Host2Abi.h"
#include "Host2Scenes.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined( _WIN32 )
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// ---- codes this host answers with ----
#define H2_ERR_BAD_TYPE ( (H2Error)0x80049001u )
#define H2_ERR_NO_ELEMENT ( (H2Error)0x80049002u )
#define H2_ERR_BAD_VALUE ( (H2Error)0x80049003u )
#define H2_ERR_NOT_LIST ( (H2Error)0x80049004u )

// Cannot pass for a live value: masked with 0xFFF00000 it gives 0x0BA00000, not H2_VALUE_TAG, so
// Find rejects it.
#define H2_POISON_WORD 0x0BADBAD0u
#define H2_POISON_BYTE 0x6B
#define H2_VALUE_TAG 0x40000000u
// The index shares a 32-bit word with the tag. 1 << 20 cells need 20 bits, which is exactly what
// Find's mask 0x000FFFFF keeps. A larger table would let indices run into the tag bits.
#define H2_MAX_CELLS ( 1u << 20 )

// ---- accounting ----
static struct {
	// Each of these four counters must be 0 at the end for Scene to report success; `lines` only
	// limits the output of Note.
	unsigned long badReleases;
	unsigned long madeUp;
	unsigned long foreignBlocks;  // freeBlock of a block this host did not give
	unsigned long problems;		  // other misuses: a touched result, a wrong owner count
	int lines;					  // diagnostic lines printed
} gCount;

// Prints at most 40 diagnostics per run. Callers raise their counter before calling, so a misuse
// is still counted after the printing has stopped.
static void Note( const char * fmt, ... ) {
	if ( gCount.lines++ >= 40 ) {
		return;
	}
	va_list ap;
	va_start( ap, fmt );
	fprintf( stderr, "host2: " );
	vfprintf( stderr, fmt, ap );
	fprintf( stderr, "\n" );
	va_end( ap );
}

// ---- values ----
typedef enum Kind {
	K_Free,
	K_Integer,
	K_Float,
	K_Symbol,
	K_String,
	K_List,
	K_PropList,
	K_Object,
	K_Ref  // a handle of the module's on an element: the element is kept alive by it
} Kind;

// One slot of the value table. `kind` decides which of the other fields mean anything, and K_Free
// marks a slot that NewCell may reuse. The slot itself is not given back to the heap; only what it
// points to is freed.
typedef struct Cell {
	Kind kind;
	int moduleOwned;  // made by a service for the module; else the host's own
	// Outlives the cell's contents: it goes up once when the cell is filled and once when it is
	// freed. A first life has generation 1, the next one 3, so a value kept from an earlier life
	// no longer fits.
	uint32_t gen;
	int refs;		   // references held by lists and handles, plus one for the cell's owner
	H2Long i;		   // integer, symbol
	double f;		   // float
	char * text;	   // string
	uint32_t * items;  // list: cell indices; property list: key, value pairs
	int count, cap;	   // items used and allocated
	H2Script * object;
	uint32_t target;  // K_Ref: the element
} Cell;

// NewCell may move this array with realloc. Code that can reach NewCell has to keep cell indices
// and not Cell pointers across the call.
static Cell * gCells;
static uint32_t gNumCells;
static uint32_t gLiveCells;

// Multiplying by an odd number and then xoring are both reversible modulo 2^32, so two different
// generations cannot share a check word. Generation 1 gives 0x9E3779B1 ^ 0x9E3779B9 = 0x00000008.
static uint32_t CheckWord( uint32_t gen ) {
	return ( gen * 2654435761u ) ^ 0x9E3779B9u;
}

// Encodes the cell's present generation, so it has to be called while the cell is alive. The first
// value ever made in cell 0 is {0x40000000, 0x00000008}.
static H2Value ValueOf( uint32_t index ) {
	H2Value v = { H2_VALUE_TAG | index, CheckWord( gCells[index].gen ) };
	return v;
}

static H2Value Poison( void ) {
	H2Value v = { H2_POISON_WORD, H2_POISON_WORD };
	return v;
}

// Returns a cell with one reference, which belongs to the caller: it is either handed to the
// module through ValueOf or dropped with ReleaseCell. The lowest free slot is reused first, and
// the table grows by one cell only when none is free.
static uint32_t NewCell( Kind kind, int moduleOwned ) {
	uint32_t index = gNumCells;
	for ( uint32_t k = 0; k < gNumCells; k++ ) {
		if ( gCells[k].kind == K_Free ) {
			index = k;
			break;
		}
	}
	if ( index == gNumCells ) {
		if ( gNumCells == H2_MAX_CELLS ) {
			fprintf( stderr, "host2: value table full\n" );
			exit( 3 );
		}
		gCells = (Cell *)realloc( gCells, ( gNumCells + 1 ) * sizeof( Cell ) );
		// realloc leaves the new cell's bytes undefined; the generation has to start from a known
		// 0 before it is raised below.
		memset( &gCells[gNumCells], 0, sizeof( Cell ) );
		gNumCells++;
	}
	Cell * c = &gCells[index];
	// Saved across the memset. If the generation restarted at 0, an old value of this slot would
	// match its new contents.
	const uint32_t gen = c->gen + 1;
	memset( c, 0, sizeof( *c ) );
	c->gen = gen;
	c->kind = kind;
	c->moduleOwned = moduleOwned;
	c->refs = 1;
	gLiveCells++;
	return index;
}

static void ReleaseCell( uint32_t index );

// Everything needed later is copied out first, because releasing an item or an object can come
// back into this table. By then the cell is already K_Free with a new generation, so Find refuses
// any value that still names it.
static void FreeCell( uint32_t index ) {
	Cell * c = &gCells[index];
	const Kind kind = c->kind;
	uint32_t * items = c->items;
	const int count = c->count;
	char * text = c->text;
	H2Script * object = c->object;
	const uint32_t target = c->target;
	c->kind = K_Free;
	c->items = NULL;
	c->text = NULL;
	c->gen++;
	gLiveCells--;
	free( text );
	// Gives back the reference Append took for each item, which may free nested lists in turn. An
	// item listed twice holds two references and is released twice.
	for ( int k = 0; k < count; k++ ) {
		ReleaseCell( items[k] );
	}
	free( items );
	// The cell owned one reference on the scripting interface. Dropping it runs the module's code,
	// which may call this host's services.
	if ( kind == K_Object && object != NULL ) {
		object->table->Release( object );
	}
	// A handle kept its element alive. If the list that held the element is gone already, this
	// frees the element.
	if ( kind == K_Ref ) {
		ReleaseCell( target );
	}
}

// Drops one reference and frees the cell on the last one. It makes no check that the cell is
// alive, so the caller must own the reference it gives up.
static void ReleaseCell( uint32_t index ) {
	if ( --gCells[index].refs == 0 ) {
		FreeCell( index );
	}
}

// the cell a value names, or -1: a value this host never made, or one no longer alive
static int64_t Find( const H2Value * v ) {
	// The tag test also turns away the all-zero value and the poison value, so both are reported
	// as not made here.
	if ( v == NULL || ( v->a & 0xFFF00000u ) != H2_VALUE_TAG ) {
		return -1;
	}
	const uint32_t index = v->a & 0x000FFFFFu;
	// The range test comes first, as the index is the module's word and must not reach gCells
	// unchecked. The generation test then catches a value whose slot has been freed and given to
	// something else.
	if ( index >= gNumCells || gCells[index].kind == K_Free || CheckWord( gCells[index].gen ) != v->b ) {
		return -1;
	}
	return index;
}

// Lets the conversions recognise the one value that is readable although it names no cell.
static int IsZero( const H2Value * v ) {
	return v != NULL && v->a == 0 && v->b == 0;
}

// the cell behind a value the module hands in (a handle's element); -1, counted, for a made-up one
static int64_t Use( const H2Value * v, const char * op ) {
	// Find rejects all-zero as well, so a conversion that accepts zero still gets it counted by
	// calling here.
	int64_t index = Find( v );
	if ( index < 0 ) {
		gCount.madeUp++;
		Note( "%s: a value this host never made or no longer has: {0x%08X, 0x%08X}", op, v != NULL ? (unsigned)v->a : 0u,
			v != NULL ? (unsigned)v->b : 0u );
		return -1;
	}
	// Lists store resolved cells and not handles, so an element is not a handle itself and this
	// takes one step at most. ReleaseValue must use Find instead, or it would release the element
	// in place of the handle.
	while ( gCells[index].kind == K_Ref ) {
		index = gCells[index].target;
	}
	return index;
}

// The list takes a reference of its own and the caller keeps the one it had. Property lists use
// the same array, with a key and its value appended by two calls.
static void Append( uint32_t list, uint32_t item ) {
	Cell * c = &gCells[list];
	if ( c->count == c->cap ) {
		// Capacity goes 0, 4, 8, 16 and so on; realloc of the initial NULL behaves as malloc.
		c->cap = c->cap == 0 ? 4 : 2 * c->cap;
		c->items = (uint32_t *)realloc( c->items, (size_t)c->cap * sizeof( uint32_t ) );
	}
	c->items[c->count++] = item;
	gCells[item].refs++;
}

// ---- symbols ----
static char ** gSymbols;
// Symbols are not reference counted. A symbol is 1000 plus its index here, so its number stays the
// same until the process ends.
static int gNumSymbols;

// Names match without regard to case, and the first spelling seen is the one kept: after "Abc",
// "abc" yields the same number and prints as Abc. A name that is only the beginning of another
// does not match, since both strings must end together.
static H2Symbol Intern( const char * name ) {
	for ( int k = 0; k < gNumSymbols; k++ ) {
		const char * p = gSymbols[k];
		const char * q = name;
		while ( *p != '\0' && tolower( (unsigned char)*p ) == tolower( (unsigned char)*q ) ) {
			p++;
			q++;
		}
		if ( *p == '\0' && *q == '\0' ) {
			return 1000 + k;
		}
	}
	gSymbols = (char **)realloc( gSymbols, (size_t)( gNumSymbols + 1 ) * sizeof( char * ) );
	gSymbols[gNumSymbols] = (char *)malloc( strlen( name ) + 1 );
	strcpy( gSymbols[gNumSymbols], name );
	return 1000 + gNumSymbols++;
}

// The module can pass a number that Intern never gave out, so the range is checked before the
// table is read.
static const char * SymbolName( H2Symbol s ) {
	return s >= 1000 && s < 1000 + gNumSymbols ? gSymbols[s - 1000] : "?";
}

// ---- blocks ----
static void ** gBlocks;
// The blocks still out, in no particular order. gNumBlocks must be back at 0 at the end of a
// scene.
static int gNumBlocks, gCapBlocks;

// Every block is recorded so that FreeBlock can tell this host's blocks from others. A request for
// 0 bytes gets one byte, so it still returns a distinct pointer that can be freed.
static void * H2_CALL Allocate( H2Calloc * self, H2Ulong size ) {
	(void)self;
	void * block = malloc( size == 0 ? 1 : size );
	if ( block == NULL ) {
		return NULL;
	}
	memset( block, H2_POISON_BYTE, size == 0 ? 1 : size );
	if ( gNumBlocks == gCapBlocks ) {
		gCapBlocks = gCapBlocks == 0 ? 16 : 2 * gCapBlocks;
		gBlocks = (void **)realloc( gBlocks, (size_t)gCapBlocks * sizeof( void * ) );
	}
	gBlocks[gNumBlocks++] = block;
	return block;
}

// Only a recorded pointer reaches free. A second free of a block, or a null pointer, finds no
// entry and is counted and refused.
static H2Error H2_CALL FreeBlock( H2Calloc * self, void * block ) {
	(void)self;
	for ( int k = 0; k < gNumBlocks; k++ ) {
		if ( gBlocks[k] == block ) {
			// The last entry moves into the gap, which keeps the array dense without shifting it;
			// order has no meaning here.
			gBlocks[k] = gBlocks[--gNumBlocks];
			free( block );
			return 0;
		}
	}
	gCount.foreignBlocks++;
	Note( "freeBlock: a block this host did not give: %p", block );
	return H2_ERR_BAD_VALUE;
}

// ---- services: their references, the callback, the allocator ----
static int gServiceRefs;

static int SameID( const H2ID * x, const H2ID * y ) {
	return memcmp( x, y, sizeof( H2ID ) ) == 0;
}

static H2Error H2_CALL CallocQuery( H2Calloc * self, const H2ID * iid, void ** out );
// One count serves all four service interfaces, since the interfaces are static objects that are
// never destroyed. The count exists to show references the module failed to return.
static H2Ulong H2_CALL ServiceAddRef( void * self ) {
	(void)self;
	return (H2Ulong)++gServiceRefs;
}
static H2Ulong H2_CALL ServiceRelease( void * self ) {
	(void)self;
	// Without this test an extra Release would push the count below zero and could cancel out a
	// reference leaked elsewhere.
	if ( gServiceRefs == 0 ) {
		gCount.problems++;
		Note( "Release of a service interface that holds no reference" );
		return 0;
	}
	return (H2Ulong)--gServiceRefs;
}

// These wrappers exist for their types: each table wants a function taking its own interface
// pointer, and all of them end in the one shared count.
static H2Ulong H2_CALL CallbackAddRef( H2Callback * self ) { return ServiceAddRef( self ); }
static H2Ulong H2_CALL CallbackRelease( H2Callback * self ) { return ServiceRelease( self ); }
static H2Ulong H2_CALL CallocAddRef( H2Calloc * self ) { return ServiceAddRef( self ); }
static H2Ulong H2_CALL CallocRelease( H2Calloc * self ) { return ServiceRelease( self ); }
static H2Ulong H2_CALL ValueAddRef( H2ValueServices * self ) { return ServiceAddRef( self ); }
static H2Ulong H2_CALL ValueRelease( H2ValueServices * self ) { return ServiceRelease( self ); }
static H2Ulong H2_CALL ListAddRef( H2ListServices * self ) { return ServiceAddRef( self ); }
static H2Ulong H2_CALL ListRelease( H2ListServices * self ) { return ServiceRelease( self ); }

// The table pointers of these four objects are set at the start of Scene, before the module is
// loaded and can call through them.
static H2Callback gCallback;
static H2Calloc gCalloc;
static H2ValueServices gValues;
static H2ListServices gLists;

// Any of the four interfaces can be asked for any other, as every query function ends here. A
// successful answer carries a new reference that the module has to release.
static H2Error Offer( const H2ID * iid, void ** out ) {
	if ( out == NULL ) {
		return H2_ERR_BAD_VALUE;
	}
	const struct {
		unsigned n;
		void * iface;
	} offers[] = { { kH2_ICallback, &gCallback }, { kH2_ICalloc, &gCalloc }, { kH2_IValue, &gValues }, { kH2_IList, &gLists } };
	for ( size_t k = 0; k < sizeof( offers ) / sizeof( offers[0] ); k++ ) {
		const H2ID id = H2InterfaceID( offers[k].n );
		if ( SameID( iid, &id ) ) {
			// Counted here directly; the module's Release on the interface it received takes it
			// off again.
			gServiceRefs++;
			*out = offers[k].iface;
			return 0;
		}
	}
	*out = NULL;  // no player: this host has no stage to offer
	return H2_ERR_NO_INTERFACE;
}

static H2Error H2_CALL CallbackQuery( H2Callback * self, const H2ID * iid, void ** out ) {
	(void)self;
	return Offer( iid, out );
}
static H2Error H2_CALL CallocQuery( H2Calloc * self, const H2ID * iid, void ** out ) {
	(void)self;
	return Offer( iid, out );
}
static H2Error H2_CALL ValueQuery( H2ValueServices * self, const H2ID * iid, void ** out ) {
	(void)self;
	return Offer( iid, out );
}
static H2Error H2_CALL ListQuery( H2ListServices * self, const H2ID * iid, void ** out ) {
	(void)self;
	return Offer( iid, out );
}

// ---- the value services ----
static H2Error Made( uint32_t index, H2Value * out, const char * op ) {
	// With nowhere to store the value, no one could ever release it, so the cell is freed at once.
	// FreeCell may be called directly because a cell just made holds only its first reference.
	if ( out == NULL ) {
		gCount.problems++;
		Note( "%s: null out", op );
		FreeCell( index );
		return H2_ERR_BAD_VALUE;
	}
	*out = ValueOf( index );
	return 0;
}

static H2Error H2_CALL SymbolFromString( H2ValueServices * self, const char * name, H2Symbol * out ) {
	(void)self;
	*out = Intern( name );
	return 0;
}

// Like the other makers of values below, it marks the cell as owned by the module, so the module
// must hand it to releaseValue once or it is still alive at the end.
static H2Error H2_CALL SymbolToValue( H2ValueServices * self, H2Symbol symbol, H2Value * out ) {
	(void)self;
	const uint32_t c = NewCell( K_Symbol, 1 );
	gCells[c].i = symbol;
	return Made( c, out, "symbolToValue" );
}

static H2Error H2_CALL IntegerToValue( H2ValueServices * self, H2Long v, H2Value * out ) {
	(void)self;
	const uint32_t c = NewCell( K_Integer, 1 );
	gCells[c].i = v;
	return Made( c, out, "integerToValue" );
}

static H2Error H2_CALL FloatToValue( H2ValueServices * self, double v, H2Value * out ) {
	(void)self;
	const uint32_t c = NewCell( K_Float, 1 );
	gCells[c].f = v;
	return Made( c, out, "floatToValue" );
}

// Strict about types: a float is refused with H2_ERR_BAD_TYPE and not rounded, while a value that
// names no live cell gives H2_ERR_BAD_VALUE.
static H2Error H2_CALL ValueToInteger( H2ValueServices * self, const H2Value * v, H2Long * out ) {
	(void)self;
	if ( IsZero( v ) ) {
		// Called for its accounting alone; the -1 it returns is not needed.
		Use( v, "valueToInteger" );
		*out = 0;  // this host's all-zero value reads as the integer 0
		return 0;
	}
	const int64_t c = Use( v, "valueToInteger" );
	if ( c >= 0 && gCells[c].kind == K_Integer ) {
		*out = gCells[c].i;
		return 0;
	}
	// A module that ignores the error code goes on with 0x6B bytes, which shows up in its results
	// where a plausible 0 would not.
	memset( out, H2_POISON_BYTE, sizeof( *out ) );
	return c < 0 ? H2_ERR_BAD_VALUE : H2_ERR_BAD_TYPE;
}

// Differs from ValueToInteger in one way: an integer is accepted too and widened, so 3 is read as
// 3.0.
static H2Error H2_CALL ValueToFloat( H2ValueServices * self, const H2Value * v, double * out ) {
	(void)self;
	if ( IsZero( v ) ) {
		Use( v, "valueToFloat" );
		*out = 0.0;
		return 0;
	}
	const int64_t c = Use( v, "valueToFloat" );
	if ( c >= 0 && gCells[c].kind == K_Integer ) {
		*out = (double)gCells[c].i;
		return 0;
	}
	if ( c >= 0 && gCells[c].kind == K_Float ) {
		*out = gCells[c].f;
		return 0;
	}
	memset( out, H2_POISON_BYTE, sizeof( *out ) );
	return c < 0 ? H2_ERR_BAD_VALUE : H2_ERR_BAD_TYPE;
}

// All-zero gets no special reading here: it fails like any other value that names no cell,
// although the two conversions read it as zero.
static H2Error H2_CALL ValueType( H2ValueServices * self, const H2Value * v, H2Long * out ) {
	(void)self;
	const int64_t c = Use( v, "valueType" );
	if ( c < 0 ) {
		memset( out, H2_POISON_BYTE, sizeof( *out ) );
		return H2_ERR_BAD_VALUE;
	}
	// Indexed by Kind, so the entries must stay in the order of that enum. The first and last
	// stand for K_Free and K_Ref, which Use does not return.
	static const H2Long codes[] = { 0, H2_TYPE_INTEGER, 2, 3, 4, 5, 6, 7, 0 };
	*out = codes[gCells[c].kind];
	return 0;
}

static H2Error H2_CALL ReleaseValue( H2ValueServices * self, H2Value * v ) {
	(void)self;
	const int64_t c = Find( v );
	if ( c < 0 ) {
		gCount.badReleases++;
		Note( "releaseValue: a value that is not alive or was never made: {0x%08X, 0x%08X}", v != NULL ? (unsigned)v->a : 0u,
			v != NULL ? (unsigned)v->b : 0u );
		return H2_ERR_BAD_VALUE;
	}
	// Arguments are made with moduleOwned 0, and a result list is set to 0 once Play takes it
	// over. Releasing one of them here would take away a reference the host still counts on.
	if ( !gCells[c].moduleOwned ) {
		gCount.badReleases++;
		Note( "releaseValue: a value of the host's (an argument or the host's own)" );
		return H2_ERR_BAD_VALUE;
	}
	// Gives up the module's reference. A value that was also appended to a list stays alive
	// through the reference the list holds.
	ReleaseCell( (uint32_t)c );
	return 0;
}

// ---- the list services ----
static H2Error H2_CALL NewList( H2ListServices * self, H2Value * out ) {
	(void)self;
	// The new list is the module's until it leaves it in a call's result value; a list it keeps to
	// itself it must release.
	return Made( NewCell( K_List, 1 ), out, "newList" );
}

static H2Error H2_CALL NewPropList( H2ListServices * self, H2Value * out ) {
	(void)self;
	return Made( NewCell( K_PropList, 1 ), out, "newPropList" );
}

// Both values are resolved before either is judged, so two bad ones are counted as two. What gets
// stored is the element behind a handle, so the module may release the handle afterwards without
// affecting the list.
static H2Error H2_CALL AppendToList( H2ListServices * self, H2Value * list, const H2Value * value ) {
	(void)self;
	const int64_t l = Use( list, "appendToList" );
	const int64_t v = Use( value, "appendToList" );
	if ( l < 0 || v < 0 ) {
		return H2_ERR_BAD_VALUE;
	}
	if ( gCells[l].kind != K_List ) {
		return H2_ERR_NOT_LIST;
	}
	Append( (uint32_t)l, (uint32_t)v );
	return 0;
}

// Key and value go in as two neighbouring items, which keeps the item count even. An existing key
// is not looked for, so repeating one adds a second pair, and getProp goes on finding the first.
static H2Error H2_CALL AppendProp( H2ListServices * self, H2Value * propList, const H2Value * key, const H2Value * value ) {
	(void)self;
	const int64_t l = Use( propList, "appendProp" );
	const int64_t k = Use( key, "appendProp" );
	const int64_t v = Use( value, "appendProp" );
	if ( l < 0 || k < 0 || v < 0 ) {
		return H2_ERR_BAD_VALUE;
	}
	if ( gCells[l].kind != K_PropList ) {
		return H2_ERR_NOT_LIST;
	}
	Append( (uint32_t)l, (uint32_t)k );
	Append( (uint32_t)l, (uint32_t)v );
	return 0;
}

// A property list with 6 items has 3 elements, as it stores pairs. A value that is no list, or
// names no live cell, counts as 0 elements.
static H2Long H2_CALL CountElements( H2ListServices * self, const H2Value * list ) {
	(void)self;
	const int64_t l = Use( list, "countElements" );
	if ( l < 0 ) {
		return 0;
	}
	if ( gCells[l].kind == K_List ) {
		return gCells[l].count;
	}
	return gCells[l].kind == K_PropList ? gCells[l].count / 2 : 0;
}

// a new handle of the module's on an element
static H2Error Fetched( uint32_t element, H2Value * out ) {
	// The handle is a cell of its own, so each fetch has to be released separately. The reference
	// taken on the element keeps it readable even if the list is released before the handle.
	const uint32_t h = NewCell( K_Ref, 1 );
	gCells[h].target = element;
	gCells[element].refs++;
	*out = ValueOf( h );
	return 0;
}

// Indices start at 1. In a property list the value of pair n sits at items[2n - 1]: index 2 reads
// items[3], with its key at items[2].
static H2Error H2_CALL ListGetAt( H2ListServices * self, const H2Value * list, H2Long index, H2Value * out ) {
	(void)self;
	const int64_t l = Use( list, "getAt" );
	if ( l >= 0 && gCells[l].kind == K_List && index >= 1 && index <= gCells[l].count ) {
		return Fetched( gCells[l].items[index - 1], out );
	}
	if ( l >= 0 && gCells[l].kind == K_PropList && index >= 1 && index <= gCells[l].count / 2 ) {
		return Fetched( gCells[l].items[2 * index - 1], out );
	}
	*out = Poison();
	return l < 0 ? H2_ERR_BAD_VALUE : H2_ERR_NO_ELEMENT;
}

// Searches the pairs in order and returns the first whose key matches. Symbols are compared by
// number, and since Intern ignores case, so does this lookup.
static H2Error H2_CALL ListGetProp( H2ListServices * self, const H2Value * propList, const H2Value * key, H2Value * out ) {
	(void)self;
	const int64_t l = Use( propList, "getProp" );
	const int64_t k = Use( key, "getProp" );
	if ( l >= 0 && k >= 0 && gCells[l].kind == K_PropList && gCells[k].kind == K_Symbol ) {
		for ( int p = 0; p + 1 < gCells[l].count; p += 2 ) {
			// Points into gCells, which Fetched may move by making a cell; it must not be read
			// after that call.
			const Cell * name = &gCells[gCells[l].items[p]];
			if ( name->kind == K_Symbol && name->i == gCells[k].i ) {
				return Fetched( gCells[l].items[p + 1], out );
			}
		}
	}
	*out = Poison();
	return l < 0 || k < 0 ? H2_ERR_BAD_VALUE : H2_ERR_NO_ELEMENT;
}

// The initialisers are positional, so their order has to follow the table declarations in
// Host2Abi.h entry by entry.
static const H2CallbackTable kCallbackTable = { CallbackQuery, CallbackAddRef, CallbackRelease };
static const H2CallocTable kCallocTable = { CallocQuery, CallocAddRef, CallocRelease, Allocate, FreeBlock };
static const H2ValueTable kValueTable = { ValueQuery, ValueAddRef, ValueRelease, SymbolFromString, SymbolToValue, IntegerToValue,
	FloatToValue, ValueToInteger, ValueToFloat, ValueType, ReleaseValue };
static const H2ListTable kListTable = { ListQuery, ListAddRef, ListRelease, NewList, NewPropList, AppendToList, AppendProp, CountElements,
	ListGetAt, ListGetProp };

// ---- objects of the module's classes ----
typedef struct Instance {
	// NULL marks a free slot; ObjectRelease clears it and MakeObject looks for it.
	H2Header * header;
	H2DestroyFn destroy;
} Instance;
static Instance gInstances[8];
static int gLiveInstances;

// The host's side of the object offers no interfaces; the scripting interface comes from the
// module's getInterface.
static H2Error H2_CALL ObjectQuery( H2Unknown * self, const H2ID * iid, void ** out ) {
	(void)self;
	(void)iid;
	*out = NULL;
	return H2_ERR_NO_INTERFACE;
}
// The count lives in the header at the start of the object's own block, so the object's address
// doubles as its H2Unknown pointer.
static H2Ulong H2_CALL ObjectAddRef( H2Unknown * self ) {
	H2Header * h = (H2Header *)self;
	return (H2Ulong)++h->hostRefs;
}
// The last release destroys the object: the module's destroy runs first, while the block and its
// slot are still valid, and only then is the block freed.
static H2Ulong H2_CALL ObjectRelease( H2Unknown * self ) {
	H2Header * h = (H2Header *)self;
	if ( h->hostRefs <= 0 ) {
		gCount.problems++;
		Note( "Release of an object that holds no reference" );
		return 0;
	}
	// Copied to a local because the header is gone by the time the count is returned.
	const H2Long refs = --h->hostRefs;
	if ( refs == 0 ) {
		for ( int k = 0; k < 8; k++ ) {
			if ( gInstances[k].header == h ) {
				if ( gInstances[k].destroy != NULL ) {
					gInstances[k].destroy( h );
				}
				gInstances[k].header = NULL;
				gLiveInstances--;
				// Goes through the host's own allocator, so the object's block leaves the same
				// books it was entered in by MakeObject.
				FreeBlock( &gCalloc, h );
				break;
			}
		}
	}
	return (H2Ulong)refs;
}
static const H2UnknownTable kObjectTable = { ObjectQuery, ObjectAddRef, ObjectRelease };

// ---- script literals: the scenes' arguments ----
typedef struct Parser {
	// Points into the scene's text and moves forward as literals are read; nothing is copied or
	// owned.
	const char * p;
	int failed;
} Parser;

static void Skip( Parser * ps ) {
	while ( *ps->p == ' ' ) {
		ps->p++;
	}
}

// a host-owned value for the literal at ps->p
static uint32_t Literal( Parser * ps ) {
	// Every path returns a cell with one reference for the caller, even when parsing fails, so
	// callers can append and release it without a special case.
	Skip( ps );
	const char * p = ps->p;
	if ( *p == '[' ) {
		ps->p++;
		Skip( ps );
		// The empty property list "[:]" is recognised before the loop, because a ':' with no key
		// in front of it would fail as a literal.
		if ( ps->p[0] == ':' && ps->p[1] == ']' ) {
			ps->p += 2;
			return NewCell( K_PropList, 0 );
		}
		if ( *ps->p == ']' ) {
			ps->p++;
			return NewCell( K_List, 0 );
		}
		// The kind of list is unknown until the first item has been read. In "[1, 2]" a ','
		// follows the 1 and makes a list; in "[#a: 1]" a ':' follows #a and makes a property list.
		uint32_t list = 0;
		int prop = -1;
		for ( ;; ) {
			const uint32_t item = Literal( ps );
			Skip( ps );
			if ( prop < 0 ) {
				prop = *ps->p == ':';
				list = NewCell( prop ? K_PropList : K_List, 0 );
			}
			Append( list, item );
			// Append has taken its own reference, so giving up the one from Literal leaves the
			// list as the item's only owner.
			ReleaseCell( item );
			if ( prop ) {
				// Reached for each key. A property list whose later entry lacks its ':' is
				// rejected, which keeps the items in pairs.
				if ( *ps->p != ':' ) {
					ps->failed = 1;
					return list;
				}
				ps->p++;
				const uint32_t value = Literal( ps );
				Append( list, value );
				ReleaseCell( value );
				Skip( ps );
			}
			if ( *ps->p == ',' ) {
				ps->p++;
				continue;
			}
			if ( *ps->p == ']' ) {
				ps->p++;
				return list;
			}
			ps->failed = 1;
			return list;
		}
	}
	if ( *p == '#' ) {
		const char * start = ++ps->p;
		while ( isalnum( (unsigned char)*ps->p ) || *ps->p == '_' ) {
			ps->p++;
		}
		char name[64];
		// Names are cut to 63 characters, the same limit that Push and TokensOfText apply, so a
		// long name is cut alike on both sides of a comparison.
		const size_t n = (size_t)( ps->p - start ) < sizeof( name ) - 1 ? (size_t)( ps->p - start ) : sizeof( name ) - 1;
		memcpy( name, start, n );
		name[n] = '\0';
		const uint32_t c = NewCell( K_Symbol, 0 );
		gCells[c].i = Intern( name );
		return c;
	}
	// The text runs to the next quote; there are no escape sequences.
	if ( *p == '"' ) {
		const char * start = ++ps->p;
		while ( *ps->p != '"' && *ps->p != '\0' ) {
			ps->p++;
		}
		const uint32_t c = NewCell( K_String, 0 );
		gCells[c].text = (char *)malloc( (size_t)( ps->p - start ) + 1 );
		memcpy( gCells[c].text, start, (size_t)( ps->p - start ) );
		gCells[c].text[ps->p - start] = '\0';
		if ( *ps->p == '"' ) {
			ps->p++;
		}
		return c;
	}
	char * end = NULL;
	// Looks past the sign and digits to pick the type: "-3.5" stops at '.', and "2e3" at 'e', so
	// both are floats, while "12" stops at its end and is an integer.
	const char * q = p + ( *p == '-' ? 1 : 0 );
	while ( isdigit( (unsigned char)*q ) ) {
		q++;
	}
	if ( *q == '.' || *q == 'e' || *q == 'E' ) {
		const uint32_t c = NewCell( K_Float, 0 );
		gCells[c].f = strtod( p, &end );
		ps->p = end;
		return c;
	}
	const long long v = strtoll( p, &end, 10 );
	// No number was found and ps->p has not moved. The argument loop in Play could then repeat on
	// the same character, and its limit of 32 cells is what ends it.
	if ( end == p ) {
		ps->failed = 1;
		return NewCell( K_Integer, 0 );
	}
	ps->p = end;
	const uint32_t c = NewCell( K_Integer, 0 );
	gCells[c].i = (H2Long)v;
	return c;
}

// ---- records: what each statement printed, as tokens ----
typedef enum TokKind {
	T_Open,
	T_Close,
	T_Integer,
	T_Float,
	T_Symbol,
	T_Void,
	T_Other
} TokKind;

// `kind` says which payload counts: `i` for integers, `f` for floats, `text` for symbols. The
// other kinds carry none.
typedef struct Token {
	TokKind kind;
	long long i;
	double f;
	char text[64];
} Token;

// A growing array whose owner must free `t`; an all-zero Tokens is a valid empty one.
typedef struct Tokens {
	Token * t;
	int n, cap;
} Tokens;

static void Push( Tokens * ts, TokKind kind, long long i, double f, const char * text ) {
	if ( ts->n == ts->cap ) {
		ts->cap = ts->cap == 0 ? 64 : 2 * ts->cap;
		ts->t = (Token *)realloc( ts->t, (size_t)ts->cap * sizeof( Token ) );
	}
	Token * t = &ts->t[ts->n++];
	t->kind = kind;
	t->i = i;
	t->f = f;
	snprintf( t->text, sizeof( t->text ), "%s", text != NULL ? text : "" );
}

// Flattens a value into the same sequence TokensOfText makes from its printed form. Separators
// leave no token on either side, so [#a: 1] is open, symbol a, integer 1, close in both.
static void TokensOf( uint32_t c, Tokens * ts, int * records, int depth ) {
	// Stays valid through the recursion, because nothing in this walk makes a cell and so gCells
	// does not move.
	const Cell * cell = &gCells[c];
	switch ( cell->kind ) {
		case K_List:
		case K_PropList:
			Push( ts, T_Open, 0, 0.0, NULL );
			for ( int k = 0; k < cell->count; k++ ) {
				TokensOf( cell->items[k], ts, records, depth + 1 );
			}
			// Only the items of the outermost list count as records; what is nested inside them
			// does not.
			if ( depth == 0 ) {
				*records += cell->count;
			}
			Push( ts, T_Close, 0, 0.0, NULL );
			break;
		case K_Integer: Push( ts, T_Integer, cell->i, 0.0, NULL ); break;
		case K_Float: Push( ts, T_Float, 0, cell->f, NULL ); break;
		case K_Symbol: Push( ts, T_Symbol, 0, 0.0, SymbolName( cell->i ) ); break;
		case K_Ref: TokensOf( cell->target, ts, records, depth ); break;
		default: Push( ts, T_Other, 0, 0.0, NULL ); break;
	}
}

// the tokens of a transcript's printed value
static void TokensOfText( const char * s, Tokens * ts ) {
	while ( *s != '\0' && *s != '\n' ) {
		if ( *s == '[' ) {
			Push( ts, T_Open, 0, 0.0, NULL );
			s++;
		} else if ( *s == ']' ) {
			Push( ts, T_Close, 0, 0.0, NULL );
			s++;
		} else if ( *s == ',' || *s == ':' || *s == ' ' ) {
			// Separators are dropped, so the spacing of the transcript has no influence on the
			// comparison.
			s++;
		} else if ( *s == '#' ) {
			const char * start = ++s;
			while ( isalnum( (unsigned char)*s ) || *s == '_' ) {
				s++;
			}
			char name[64];
			const size_t n = (size_t)( s - start ) < sizeof( name ) - 1 ? (size_t)( s - start ) : sizeof( name ) - 1;
			memcpy( name, start, n );
			name[n] = '\0';
			Push( ts, T_Symbol, 0, 0.0, name );
		} else if ( strncmp( s, "<Void>", 6 ) == 0 ) {
			Push( ts, T_Void, 0, 0.0, NULL );
			s += 6;
		} else {
			const char * start = s;
			// A number ends at a separator or a closing bracket, which is left for the next turn
			// of the loop so that it yields its own token.
			while ( *s != '\0' && *s != '\n' && *s != ',' && *s != ']' && *s != ' ' ) {
				s++;
			}
			char num[64];
			const size_t n = (size_t)( s - start ) < sizeof( num ) - 1 ? (size_t)( s - start ) : sizeof( num ) - 1;
			memcpy( num, start, n );
			num[n] = '\0';
			// These spellings contain neither '.' nor a lower-case 'e' nor 'E', so they have to be
			// caught before the test that tells floats from integers.
			if ( strcmp( num, "NAN" ) == 0 ) {
				Push( ts, T_Float, 0, strtod( "nan", NULL ), NULL );
			} else if ( strcmp( num, "INF" ) == 0 || strcmp( num, "-INF" ) == 0 ) {
				Push( ts, T_Float, 0, num[0] == '-' ? -strtod( "inf", NULL ) : strtod( "inf", NULL ), NULL );
			} else if ( strpbrk( num, ".eE" ) != NULL ) {
				// A '.' or an exponent makes it a float. So 1.0 and 1 give tokens of different
				// kinds and do not match, even though they are equal as numbers.
				Push( ts, T_Float, 0, strtod( num, NULL ), NULL );
			} else {
				Push( ts, T_Integer, strtoll( num, NULL, 10 ), 0.0, NULL );
			}
		}
	}
}

// Comparing bits is stricter than ==: 0.0 and -0.0 are different here. NaN is the exception, and
// any two of them are the same.
static int SameBits( double x, double y ) {
	if ( x != x && y != y ) {
		return 1;  // the transcript prints every NaN alike
	}
	return memcmp( &x, &y, sizeof( double ) ) == 0;
}

// `where` receives the first token that differs. If one sequence is just the beginning of the
// other, it is the shorter length: 3 tokens against 5 give 3 and a result of 0.
static int SameTokens( const Tokens * a, const Tokens * b, int * where ) {
	const int n = a->n < b->n ? a->n : b->n;
	for ( int k = 0; k < n; k++ ) {
		const Token * x = &a->t[k];
		const Token * y = &b->t[k];
		// Brackets, void and other tokens are equal once their kinds are; only the three kinds
		// below have a payload to compare.
		int same = x->kind == y->kind;
		if ( same && x->kind == T_Integer ) {
			same = x->i == y->i;
		} else if ( same && x->kind == T_Float ) {
			same = SameBits( x->f, y->f );
		} else if ( same && x->kind == T_Symbol ) {
			same = strcmp( x->text, y->text ) == 0;
		}
		if ( !same ) {
			*where = k;
			return 0;
		}
	}
	*where = n;
	return a->n == b->n;
}

static void PrintTokens( const Tokens * ts ) {
	for ( int k = 0; k < ts->n; k++ ) {
		const Token * t = &ts->t[k];
		switch ( t->kind ) {
			case T_Open: printf( "[" ); break;
			case T_Close: printf( "] " ); break;
			case T_Integer: printf( "%lld ", t->i ); break;
			// Shown in decimal and as raw bits, since SameBits can reject two floats that look
			// alike when printed.
			case T_Float: {
				uint64_t bits;
				memcpy( &bits, &t->f, sizeof( bits ) );
				printf( "%.17g(0x%016llx) ", t->f, (unsigned long long)bits );
				break;
			}
			case T_Symbol: printf( "#%s ", t->text ); break;
			case T_Void: printf( "<Void> " ); break;
			default: printf( "? " ); break;
		}
	}
	printf( "\n" );
}

// ---- the module ----
typedef struct Module {
#if defined( _WIN32 )
	HMODULE handle;
#else
	void * handle;
#endif
	H2GetClassInfoFn getClassInfo;
	H2GetClassFormFn getClassForm;
	H2GetInterfaceFn getInterface;
	H2CanUnloadNowFn canUnloadNow;
	H2ID scriptClass;
} Module;

static void * Export( Module * m, const char * name ) {
#if defined( _WIN32 )
	return (void *)GetProcAddress( m->handle, name );
#else
	return dlsym( m->handle, name );
#endif
}

// The allocator's table must be set before this is called, because DllGetClassInfo is handed
// gCalloc. Returns 0 after printing the reason when any step fails.
static int Load( Module * m, const char * path ) {
#if defined( _WIN32 )
	m->handle = LoadLibraryA( path );
#else
	// RTLD_NOW resolves the module's symbols at once, so a missing one fails the load here and not
	// in the middle of a scene.
	m->handle = dlopen( path, RTLD_NOW | RTLD_LOCAL );
#endif
	if ( m->handle == NULL ) {
		fprintf( stderr, "host2: cannot load %s\n", path );
		return 0;
	}
	m->getClassInfo = (H2GetClassInfoFn)Export( m, "DllGetClassInfo" );
	m->getClassForm = (H2GetClassFormFn)Export( m, "DllGetClassForm" );
	m->getInterface = (H2GetInterfaceFn)Export( m, "DllGetInterface" );
	m->canUnloadNow = (H2CanUnloadNowFn)Export( m, "DllCanUnloadNow" );
	if ( m->getClassInfo == NULL || m->getClassForm == NULL || m->getInterface == NULL || m->canUnloadNow == NULL ) {
		fprintf( stderr, "host2: %s lacks an entry point\n", path );
		return 0;
	}
	// the class that offers the scripting interface, from the class-info array
	H2ClassInfo * info = NULL;
	if ( m->getClassInfo( &gCalloc, &info ) != 0 || info == NULL ) {
		fprintf( stderr, "host2: DllGetClassInfo failed\n" );
		return 0;
	}
	const H2ID script = H2InterfaceID( kH2_IScript );
	const H2ID none = { { 0, 0, 0, 0 } };
	int found = 0;
	// The array ends at an entry with an all-zero class ID, and no more than 16 entries are read.
	// The ID is copied out, as the array is freed right after the loop.
	for ( int k = 0; k < 16 && !SameID( &info[k].classID, &none ); k++ ) {
		if ( SameID( &info[k].interfaceID, &script ) ) {
			m->scriptClass = info[k].classID;
			found = 1;
		}
	}
	FreeBlock( &gCalloc, info );  // the caller's from now on
	if ( !found ) {
		fprintf( stderr, "host2: no class offers the scripting interface\n" );
	}
	return found;
}

static void Unload( Module * m ) {
#if defined( _WIN32 )
	FreeLibrary( m->handle );
#else
	dlclose( m->handle );
#endif
}

// a new view object and its scripting interface, wrapped in a host value; -1 when the host could not make it
static int64_t MakeObject( Module * m, H2Error * code ) {
	// The call sequence is: ask for the size and the create and destroy functions, allocate, fill
	// the header, create, ask for the interface. `code` is left holding the answer of the last
	// module call made.
	H2Long size = 0;
	H2CreateFn create = NULL;
	H2DestroyFn destroy = NULL;
	*code = m->getClassForm( &m->scriptClass, &size, &create, &destroy );
	// The host writes an H2Header at the start of the block, so a smaller object cannot be
	// accepted.
	if ( *code != 0 || size < (H2Long)sizeof( H2Header ) ) {
		return -1;
	}
	// The block comes filled with 0x6B and only the header is set below, so a field that create
	// leaves unset does not happen to read as zero.
	H2Header * h = (H2Header *)Allocate( &gCalloc, (H2Ulong)size );
	// The header is complete and the instance registered before create runs, so the module can
	// already use the callback and allocator from there.
	h->unknownTable = (H2Unknown *)&kObjectTable;
	h->callback = &gCallback;
	h->calloc = &gCalloc;
	h->hostRefs = 1;
	h->hostData = NULL;
	int slot = 0;
	while ( gInstances[slot].header != NULL ) {
		slot++;
	}
	gInstances[slot].header = h;
	gInstances[slot].destroy = destroy;
	gLiveInstances++;
	*code = create( h );
	if ( *code != 0 ) {
		// Drops the only reference, which runs destroy, frees the block and clears the slot, just
		// as in an ordinary release.
		ObjectRelease( (H2Unknown *)h );
		return -1;
	}
	void * iface = NULL;
	const H2ID script = H2InterfaceID( kH2_IScript );
	*code = m->getInterface( h, &m->scriptClass, &script, &iface );
	// If getInterface failed and nothing else holds the object, this takes the count from 1 to 0
	// and destroys it.
	ObjectRelease( (H2Unknown *)h );  // the interface object holds the object from now on
	if ( *code != 0 || iface == NULL ) {
		return -1;
	}
	// The cell takes over the interface's reference; FreeCell releases it when the cell goes.
	const uint32_t c = NewCell( K_Object, 0 );
	gCells[c].object = (H2Script *)iface;
	return c;
}

// ---- a scene ----
static const char * const kMethods[] = { "new", "forget", "newViewAndPos", "setPortParameters", "setModelVertices", "setQuadDB",
	"getQuadList", "getQuadListByID", "setGridParameters", "setGridLookUpTable" };

// What one statement produced, in the form Scene compares. The caller frees `tokens.t`, which
// stays NULL when nothing was pushed.
typedef struct Outcome {
	int printed;  // the transcript has a line for the statement
	int failed;
	H2Error code;
	Tokens tokens;
	int records;
} Outcome;

// statement text: "[put ]method(args)"
static int Play( Module * m, int64_t * object, const char * statement, Outcome * out ) {
	// Returning 0 means the scene cannot go on: an unreadable statement or a missing result list.
	// An error code from the module is an ordinary outcome and returns 1, so that Scene can
	// compare it with the transcript.
	memset( out, 0, sizeof( *out ) );
	const int put = strncmp( statement, "put ", 4 ) == 0;
	const char * s = put ? statement + 4 : statement;
	const char * open = strchr( s, '(' );
	int selector = -1;
	for ( int k = 0; k < 10; k++ ) {
		// The length must match too, or "getQuadListByID" would be taken for the 11-character
		// "getQuadList". The position in kMethods is the selector passed to the module, so that
		// order matters.
		if ( strlen( kMethods[k] ) == (size_t)( open - s ) && strncmp( s, kMethods[k], (size_t)( open - s ) ) == 0 ) {
			selector = k;
		}
	}
	if ( open == NULL || selector < 0 ) {
		fprintf( stderr, "host2: cannot read the statement %s\n", statement );
		return 0;
	}

	if ( selector == 0 ) {
		// The old object is released before a new one is made, so the two are not alive together
		// on the host's account.
		if ( *object >= 0 ) {
			ReleaseCell( (uint32_t)*object );
			*object = -1;
		}
		H2Error code = 0;
		*object = MakeObject( m, &code );
		// An object that could not be made is reported as a failed statement, the same as when the
		// call to `new` itself fails further down.
		if ( *object < 0 ) {
			out->printed = out->failed = 1;
			out->code = code;
			return 1;
		}
	}
	if ( *object < 0 ) {
		fprintf( stderr, "host2: %s without a view object\n", statement );
		return 0;
	}

	// the arguments, `me` first
	uint32_t cells[32];
	int nargs = 1;
	// Borrowed: the object's reference stays with `object` from one statement to the next and is
	// not given up after the call.
	cells[0] = (uint32_t)*object;
	Parser ps = { open + 1, 0 };
	Skip( &ps );
	while ( *ps.p != ')' && *ps.p != '\0' && nargs < 32 ) {
		cells[nargs++] = Literal( &ps );
		Skip( &ps );
		if ( *ps.p == ',' ) {
			ps.p++;
		}
		Skip( &ps );
	}
	if ( ps.failed ) {
		fprintf( stderr, "host2: cannot read the arguments of %s\n", statement );
		return 0;
	}
	H2Value * args = (H2Value *)malloc( (size_t)nargs * sizeof( H2Value ) );  // exactly nargs: nothing to read past them
	for ( int k = 0; k < nargs; k++ ) {
		args[k] = ValueOf( cells[k] );
	}
	H2CallInfo call;
	call.selector = selector;
	call.nargs = nargs;
	// The poison marks the result as untouched. After the call it shows whether the method wrote
	// there at all.
	call.result = Poison();
	call.args = args;
	// Taken out before the call, since the module may make values during it and so move gCells.
	H2Script * iface = gCells[*object].object;
	const H2Error code = iface->table->Call( iface, &call );
	// Starts at 1 to spare the object in cells[0]. An argument that the module put into its result
	// list survives this, because the list holds its own reference.
	for ( int k = 1; k < nargs; k++ ) {
		ReleaseCell( cells[k] );
	}
	free( args );

	// 6 and 7 are getQuadList and getQuadListByID in kMethods, the two methods that answer with a
	// list.
	const int hasResult = selector == 6 || selector == 7;
	const int untouched = call.result.a == H2_POISON_WORD && call.result.b == H2_POISON_WORD;
	if ( code != 0 ) {
		out->printed = out->failed = 1;
		out->code = code;
		if ( selector == 0 ) {
			ReleaseCell( (uint32_t)*object );  // a failed new leaves no object
			*object = -1;
		}
	} else if ( hasResult ) {
		// Find and not Use: the result must be the new list itself, and a handle on some element
		// of another list is not accepted. A result left as poison fails here too.
		const int64_t list = Find( &call.result );
		if ( list < 0 || gCells[list].kind != K_List || !gCells[list].moduleOwned ) {
			gCount.problems++;
			Note( "%s: no new list in the result value", statement );
			return 0;
		}
		gCells[list].moduleOwned = 0;  // the host's from now on
		TokensOf( (uint32_t)list, &out->tokens, &out->records, 0 );
		// The list's only remaining owner lets go after the tokens are taken. Any item still alive
		// afterwards is held by a reference the module did not release.
		ReleaseCell( (uint32_t)list );
		out->printed = put;
	} else {
		out->printed = put;
		// Matches the "<Void>" that a transcript prints for a method without a result.
		Push( &out->tokens, T_Void, 0, 0.0, NULL );
	}
	// Applies to failed calls of the list methods as well: the result value may change only when a
	// list is returned successfully.
	if ( ( code != 0 || !hasResult ) && !untouched ) {
		gCount.problems++;
		Note( "%s: the result value was written: {0x%08X, 0x%08X}", statement, (unsigned)call.result.a, (unsigned)call.result.b );
	}
	return 1;
}

// Ignores the low 12 bits: 0x80041002 and 0x80049001 both count as a host's own code and are
// treated as equal, whatever the exact reason was.
static int IsHostCode( H2Error code ) {
	const uint32_t c = (uint32_t)code;
	return ( c & 0xFFFFF000u ) == 0x80041000u || ( c & 0xFFFFF000u ) == 0x80049000u;
}

// Returns the exit status of the process: 0 only if the records match and the accounts balance,
// otherwise 1. `n` has to be in range already; main checks it.
static int Scene( const char * path, int n, const char * transcriptPath ) {
	const Host2Scene * scene = &kHost2Scenes[n];
	// Must precede Load, where the module makes its first calls back into the host.
	gCallback.table = &kCallbackTable;
	gCalloc.table = &kCallocTable;
	gValues.table = &kValueTable;
	gLists.table = &kListTable;

	FILE * transcript = NULL;
	if ( transcriptPath != NULL ) {
		transcript = fopen( transcriptPath, "rb" );
		if ( transcript == NULL ) {
			fprintf( stderr, "host2: cannot read %s\n", transcriptPath );
			return 1;
		}
	}

	Module m;
	memset( &m, 0, sizeof( m ) );
	if ( !Load( &m, path ) ) {
		return 1;
	}
	int64_t object = -1;
	int statements = 0, records = 0, compared = 0, differ = 0;
	for ( int k = 0; scene->statements[k] != NULL; k++ ) {
		Outcome o;
		if ( !Play( &m, &object, scene->statements[k], &o ) ) {
			return 1;
		}
		statements++;
		records += o.records;
		// A statement with nothing printed has no line in the transcript, so reading one here
		// would shift every later comparison.
		if ( !o.printed ) {
			free( o.tokens.t );
			continue;
		}
		printf( "%s %d: %s\n  ", scene->name, k + 1, scene->statements[k] );
		if ( o.failed ) {
			printf( "error 0x%08X\n", (unsigned)o.code );
		} else {
			PrintTokens( &o.tokens );
		}
		if ( transcript != NULL ) {
			// One line holds one printed result, and a quad list can be long; the buffer takes up
			// to 65535 characters.
			char line[1 << 16];
			if ( fgets( line, sizeof( line ), transcript ) == NULL ) {
				differ++;
				printf( "  DIFFERS: the transcript ends here\n" );
			} else if ( strncmp( line, "-- error: ", 10 ) == 0 ) {
				// Finds the code after the message and steps over the colon and the space, so that
				// strtoul starts at "0x", a prefix it accepts in base 16.
				const char * hex = strstr( line, ": 0x" );
				const H2Error theirs = hex != NULL ? (H2Error)strtoul( hex + 2, NULL, 16 ) : 0;
				// An error line matches only a failed statement, with either the same code or two
				// codes that both belong to a host.
				const int same = o.failed && ( theirs == o.code || ( IsHostCode( theirs ) && IsHostCode( o.code ) ) );
				compared++;
				if ( !same ) {
					differ++;
					printf( "  DIFFERS from the transcript: %s", line );
				}
			} else {
				Tokens theirs = { NULL, 0, 0 };
				TokensOfText( strncmp( line, "-- ", 3 ) == 0 ? line + 3 : line, &theirs );
				int where = 0;
				compared++;
				// A value in the transcript against an error here differs at token 0, since
				// SameTokens is then not called.
				if ( o.failed || !SameTokens( &o.tokens, &theirs, &where ) ) {
					differ++;
					printf( "  DIFFERS from the transcript at token %d: %s", where, line );
				}
				free( theirs.t );
			}
		}
		free( o.tokens.t );
	}
	// The last object must go before the module is asked whether it can be unloaded, or it would
	// still have one alive.
	if ( object >= 0 ) {
		ReleaseCell( (uint32_t)object );
	}
	// Asked while the module is still loaded; after Unload the function pointer leads nowhere.
	const H2Error canUnload = m.canUnloadNow();
	Unload( &m );
	if ( transcript != NULL ) {
		// Both sides must end together: a line left over means the transcript holds a result that
		// this run did not print.
		char line[256];
		if ( fgets( line, sizeof( line ), transcript ) != NULL ) {
			differ++;
			printf( "  DIFFERS: the transcript has more lines: %s", line );
		}
		fclose( transcript );
	}

	// The state at the end, as opposed to the misuses counted along the way, which `ok` adds
	// below.
	const int clean = gLiveCells == 0 && gNumBlocks == 0 && gServiceRefs == 0 && gLiveInstances == 0 && canUnload == 0;
	printf( "host2: scene %s: %d statements, %d records, %d printed results compared, %d differ; bad releases %lu, made-up values %lu, "
			"foreign blocks %lu, other misuses %lu; alive at the end: %u values, %d blocks, %d service references, %d objects; "
			"DllCanUnloadNow 0x%08X\n",
		scene->name, statements, records, compared, differ, gCount.badReleases, gCount.madeUp, gCount.foreignBlocks, gCount.problems,
		gLiveCells, gNumBlocks, gServiceRefs, gLiveInstances, (unsigned)canUnload );
	const int ok = differ == 0 && gCount.badReleases == 0 && gCount.madeUp == 0 && gCount.foreignBlocks == 0 && gCount.problems == 0 && clean;
	return ok ? 0 : 1;
}

// Writes the scene so that the transcript made from it has a line for the same statements that
// Play marks as printed. Here the object is the variable v.
static void Script( int n ) {
	const Host2Scene * scene = &kHost2Scenes[n];
	printf( "-- args: --exact --no-player\n" );
	printf( "-- scene %s of the second host (host2 --script %d)\n", scene->name, n );
	for ( int k = 0; scene->statements[k] != NULL; k++ ) {
		const char * s = scene->statements[k];
		if ( strncmp( s, "new(", 4 ) == 0 ) {
			const char * args = s + 4;
			// The remaining text keeps its own closing parenthesis. "new()" leaves ")" and needs
			// no separator, while "new(1)" leaves "1)" and gets ", " before it.
			printf( "v = new(xtra \"Tarnwick\"%s%s\n", *args == ')' ? "" : ", ", args );
		} else if ( strncmp( s, "put ", 4 ) == 0 ) {
			printf( "put v.%s\n", s + 4 );
		} else {
			printf( "v.%s\n", s );
		}
	}
}

// Exit status 2 stands for a wrong command line, which keeps it apart from the 1 of a scene that
// failed and the 3 of a full value table.
int main( int argc, char ** argv ) {
	if ( argc == 2 && strcmp( argv[1], "--count" ) == 0 ) {
		printf( "%d\n", H2_NUM_SCENES );
		return 0;
	}
	if ( argc == 3 && strcmp( argv[1], "--script" ) == 0 ) {
		const int n = atoi( argv[2] );
		if ( n < 0 || n >= H2_NUM_SCENES ) {
			return 2;
		}
		Script( n );
		return 0;
	}
	// Comes after the option tests, because "--script N" also has three arguments and would
	// otherwise be taken for a module path.
	if ( argc == 3 || argc == 4 ) {
		const int n = atoi( argv[2] );
		if ( n < 0 || n >= H2_NUM_SCENES ) {
			return 2;
		}
		return Scene( argv[1], n, argc == 4 ? argv[3] : NULL );
	}
	fprintf( stderr, "usage: host2 --count | --script N | MODULE N [TRANSCRIPT]\n" );
	return 2;
}

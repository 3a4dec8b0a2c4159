/*
===============================================================================

	Host2DocTest: docs/host-interface.md read against the second host's own
	declarations (Host2Abi.h), which share nothing with host/ or xtra/.
	host_interface_doc_tests holds the document to the project's
	declarations; this holds it to a host written without them, so that
	the three must agree. Row by row, by name: each slot's place in every
	table host2 declares, each field's offset and size in the call record,
	the object header and the class-info entry, the records' sizes, the
	identifiers and codes host2 uses, and the calling convention. Built
	natively and for 32-bit Windows (run under Wine): each build checks the
	document's figures for its own pointer size.

	  host2_doc_tests      exits 0 when every row agrees, else 1 and one
	                       line on stderr for each row that does not

===============================================================================
*/
#include "Host2Abi.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int gFailures;

static void Fail( const char * fmt, ... ) {
	va_list ap;
	va_start( ap, fmt );
	fprintf( stderr, "host2_doc_tests: " );
	vfprintf( stderr, fmt, ap );
	fprintf( stderr, "\n" );
	va_end( ap );
	gFailures++;
}

// ---- the document ----
static char * gDoc;	   // as written: its tables, one row a line
static char * gProse;  // every run of white space one blank: its sentences, whatever their line breaks

static int ReadDoc( const char * path ) {
	FILE * f = fopen( path, "rb" );
	if ( f == NULL ) {
		return 0;
	}
	size_t size = 0;
	size_t cap = 1 << 16;
	gDoc = (char *)malloc( cap + 1 );
	size_t got;
	while ( ( got = fread( gDoc + size, 1, cap - size, f ) ) > 0 ) {
		size += got;
		if ( size == cap ) {
			cap *= 2;
			gDoc = (char *)realloc( gDoc, cap + 1 );
		}
	}
	fclose( f );
	gDoc[size] = '\0';
	gProse = (char *)malloc( size + 1 );
	size_t n = 0;
	for ( const char * p = gDoc; *p != '\0'; p++ ) {
		const int blank = *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n';
		if ( !blank ) {
			gProse[n++] = *p;
		} else if ( n > 0 && gProse[n - 1] != ' ' ) {
			gProse[n++] = ' ';
		}
	}
	gProse[n] = '\0';
	return size > 0;
}

// whether the document says text, printf'd with one unsigned figure
static int Says( const char * format, unsigned figure ) {
	char text[256];
	snprintf( text, sizeof( text ), format, figure );
	return strstr( gProse, text ) != NULL;
}

#define MAX_ROWS 24
#define MAX_CELLS 6
#define MAX_CELL 200

typedef struct Table {
	int rows;
	int cells[MAX_ROWS];
	char cell[MAX_ROWS][MAX_CELLS][MAX_CELL];  // trimmed, a `name` cell without its backticks
} Table;

static void AddRow( Table * t, const char * line, size_t length ) {
	if ( t->rows == MAX_ROWS ) {
		Fail( "a table of more than %d rows", MAX_ROWS );
		return;
	}
	const int r = t->rows++;
	t->cells[r] = 0;
	size_t start = 1;
	for ( size_t i = 1; i < length && t->cells[r] < MAX_CELLS; i++ ) {
		if ( line[i] != '|' || line[i - 1] == '\\' ) {
			continue;
		}
		size_t b = start, e = i;
		while ( b < e && line[b] == ' ' ) {
			b++;
		}
		while ( e > b && line[e - 1] == ' ' ) {
			e--;
		}
		if ( e - b >= 2 && line[b] == '`' && line[e - 1] == '`' && memchr( line + b + 1, '`', e - b - 2 ) == NULL ) {
			b++;
			e--;
		}
		char * cell = t->cell[r][t->cells[r]++];
		const size_t n = e - b < MAX_CELL - 1 ? e - b : MAX_CELL - 1;
		memcpy( cell, line + b, n );
		cell[n] = '\0';
		start = i + 1;
	}
}

// the body of the first table after the line that starts with heading; 0 when there is none
static int TableAfter( const char * heading, Table * t ) {
	memset( t, 0, sizeof( *t ) );
	char key[128];
	snprintf( key, sizeof( key ), "\n%s", heading );
	const char * p = strstr( gDoc, key );
	if ( p == NULL ) {
		return 0;
	}
	int inTable = 0, header = 1;
	for ( p++; *p != '\0'; ) {
		const char * end = strchr( p, '\n' );
		const size_t length = end != NULL ? (size_t)( end - p ) : strlen( p );
		if ( *p == '|' ) {
			inTable = 1;
			int rule = 0;
			for ( size_t i = 0; i + 2 < length; i++ ) {
				rule |= p[i] == '-' && p[i + 1] == '-' && p[i + 2] == '-';
			}
			if ( header ) {
				header = 0;
			} else if ( !rule ) {
				AddRow( t, p, length );
			}
		} else if ( inTable ) {
			break;
		}
		p += length + ( end != NULL );
	}
	return t->rows > 0;
}

// a figure of the document's tables in bytes: "16", "ptr", "2 ptr", "3 ptr + 4"; -1 for anything else
static long Bytes( const char * s ) {
	char * end;
	long n = strtol( s, &end, 10 );
	if ( end == s ) {
		n = 1;
	} else if ( *end == '\0' ) {
		return n;
	} else if ( *end++ != ' ' ) {
		return -1;
	}
	if ( strncmp( end, "ptr", 3 ) != 0 ) {
		return -1;
	}
	n *= (long)sizeof( void * );
	end += 3;
	if ( *end == '\0' ) {
		return n;
	}
	if ( strncmp( end, " + ", 3 ) != 0 ) {
		return -1;
	}
	char * last;
	const long m = strtol( end + 3, &last, 10 );
	return last != end + 3 && *last == '\0' ? n + m : -1;
}

// ---- host2's declarations ----
typedef struct Member {
	const char * name;
	size_t offset;
	size_t size;
} Member;
#define MEMBER( T, m ) \
	{ #m, offsetof( T, m ), sizeof( ( (T *)0 )->m ) }
#define UNKNOWN_MEMBERS( T ) MEMBER( T, QueryInterface ), MEMBER( T, AddRef ), MEMBER( T, Release )

static const Member * Find( const Member * members, const char * name ) {
	for ( ; members->name != NULL; members++ ) {
		if ( strcmp( members->name, name ) == 0 ) {
			return members;
		}
	}
	return NULL;
}

// ---- slot tables ----
// Every table host2 declares, each slot of it listed. The document gives
// the three slots of IMoaUnknown once, as the first three of every table;
// a table that inherits them lists only its own after them. IMoaCallback
// has no slot of its own: the document says so in a sentence.
static const struct {
	const char * name;
	const char * heading;  // the line before the document's table; NULL: no table of its own
	const char * prose;	   // or a sentence of the document about it
	int inherits;		   // the document's table starts at slot 3
	size_t tableSize;
	Member slots[12];
} kInterfaces[] = {
	{ "IMoaUnknown", "`IMoaUnknown` (", NULL, 0, sizeof( H2UnknownTable ), { UNKNOWN_MEMBERS( H2UnknownTable ) } },
	{ "IMoaCallback", NULL, "`IMoaCallback`: only `QueryInterface`", 1, sizeof( H2CallbackTable ), { UNKNOWN_MEMBERS( H2CallbackTable ) } },
	{ "IMoaCalloc", "`IMoaCalloc`:", NULL, 1, sizeof( H2CallocTable ),
		{ UNKNOWN_MEMBERS( H2CallocTable ), MEMBER( H2CallocTable, allocate ), MEMBER( H2CallocTable, freeBlock ) } },
	{ "IMoaMmValue", "`IMoaMmValue`:", NULL, 1, sizeof( H2ValueTable ),
		{ UNKNOWN_MEMBERS( H2ValueTable ), MEMBER( H2ValueTable, symbolFromString ), MEMBER( H2ValueTable, symbolToValue ),
			MEMBER( H2ValueTable, integerToValue ), MEMBER( H2ValueTable, floatToValue ), MEMBER( H2ValueTable, valueToInteger ),
			MEMBER( H2ValueTable, valueToFloat ), MEMBER( H2ValueTable, valueType ), MEMBER( H2ValueTable, releaseValue ) } },
	{ "IMoaMmList", "`IMoaMmList`:", NULL, 1, sizeof( H2ListTable ),
		{ UNKNOWN_MEMBERS( H2ListTable ), MEMBER( H2ListTable, newList ), MEMBER( H2ListTable, newPropList ), MEMBER( H2ListTable, appendToList ),
			MEMBER( H2ListTable, appendProp ), MEMBER( H2ListTable, countElements ), MEMBER( H2ListTable, getAt ),
			MEMBER( H2ListTable, getProp ) } },
	// the module's table: host2 declares the slots a host calls; the
	// document's other rows are reached through Call only
	{ "IMoaMmXScript", "`ClQuilSc_IMoaMmXScript`", NULL, 0, sizeof( H2ScriptTable ),
		{ UNKNOWN_MEMBERS( H2ScriptTable ), MEMBER( H2ScriptTable, Call ) } },
};

static void CheckSlots( void ) {
	Table unknown;
	if ( !TableAfter( kInterfaces[0].heading, &unknown ) ) {
		Fail( "no table of IMoaUnknown's slots" );
		return;
	}
	for ( size_t k = 0; k < sizeof( kInterfaces ) / sizeof( kInterfaces[0] ); k++ ) {
		const char * name = kInterfaces[k].name;
		const Member * slots = kInterfaces[k].slots;
		size_t count = 0;
		while ( slots[count].name != NULL ) {
			count++;
		}
		if ( count * H2_SLOT != kInterfaces[k].tableSize ) {
			Fail( "%s: host2's table has %u slots, %u listed here", name, (unsigned)( kInterfaces[k].tableSize / H2_SLOT ), (unsigned)count );
		}
		Table own;
		memset( &own, 0, sizeof( own ) );
		if ( kInterfaces[k].heading != NULL && !TableAfter( kInterfaces[k].heading, &own ) ) {
			Fail( "%s: no table after \"%s\"", name, kInterfaces[k].heading );
		}
		if ( kInterfaces[k].prose != NULL && !Says( kInterfaces[k].prose, 0 ) ) {
			Fail( "%s: the document does not say \"%s\"", name, kInterfaces[k].prose );
		}
		int seen[12] = { 0 };
		const Table * tables[2] = { kInterfaces[k].inherits ? &unknown : NULL, &own };
		for ( int t = 0; t < 2; t++ ) {
			for ( int r = 0; tables[t] != NULL && r < tables[t]->rows; r++ ) {
				const char( *row )[MAX_CELL] = tables[t]->cell[r];
				if ( tables[t]->cells[r] < 4 ) {
					Fail( "%s: a row of %d cells", name, tables[t]->cells[r] );
					continue;
				}
				const Member * slot = Find( slots, row[1] );
				if ( slot == NULL ) {
					if ( strstr( row[3], "reached through `Call` only" ) == NULL ) {
						Fail( "%s: the document's slot %s %s is not in host2's table", name, row[0], row[1] );
					}
					continue;
				}
				seen[slot - slots]++;
				if ( Bytes( row[0] ) * (long)H2_SLOT != (long)slot->offset ) {
					Fail( "%s: %s is slot %s in the document, slot %u in host2's table", name, row[1], row[0], (unsigned)( slot->offset / H2_SLOT ) );
				}
			}
		}
		for ( size_t s = 0; s < count; s++ ) {
			if ( seen[s] != 1 ) {
				Fail( "%s: host2's slot %s is in the document %d times", name, slots[s].name, seen[s] );
			}
		}
	}
}

// ---- records ----
// The document's field names are the project's; host2 names some of them
// its own way. A name missing here is the same in both.
static const struct {
	const char * doc;
	const char * host2;
} kFieldNames[] = {
	{ "methodSelector", "selector" },
	{ "resultValue", "result" },
	{ "pArgs", "args" },
	{ "unknown", "unknownTable" },
	{ "pCallback", "callback" },
	{ "pCalloc", "calloc" },
	{ "hostRefCount", "hostRefs" },
};

static const char * Host2Name( const char * doc ) {
	for ( size_t k = 0; k < sizeof( kFieldNames ) / sizeof( kFieldNames[0] ); k++ ) {
		if ( strcmp( kFieldNames[k].doc, doc ) == 0 ) {
			return kFieldNames[k].host2;
		}
	}
	return doc;
}

// each record host2 declares, with the fields the document's table gives
static const struct {
	const char * name;	// starts the document's paragraph about it, before its table
	int table;
	int perBuild;  // its size differs between Pellavon.x32 and the native module
	size_t size;
	Member fields[6];
} kRecords[] = {
	{ "`MoaMmValue`", 0, 0, sizeof( H2Value ), { { NULL, 0, 0 } } },
	{ "`XtraClassInfoEntry`", 1, 0, sizeof( H2ClassInfo ),
		{ MEMBER( H2ClassInfo, classID ), MEMBER( H2ClassInfo, classFlags ), MEMBER( H2ClassInfo, interfaceID ),
			MEMBER( H2ClassInfo, interfaceFlags ) } },
	{ "`MoaMmCallInfo`", 1, 1, sizeof( H2CallInfo ),
		{ MEMBER( H2CallInfo, selector ), MEMBER( H2CallInfo, nargs ), MEMBER( H2CallInfo, result ), MEMBER( H2CallInfo, args ) } },
	{ "`MoaObjectHeader`", 1, 1, sizeof( H2Header ),
		{ MEMBER( H2Header, unknownTable ), MEMBER( H2Header, callback ), MEMBER( H2Header, calloc ), MEMBER( H2Header, hostRefs ),
			MEMBER( H2Header, hostData ) } },
};

// whether the paragraph that starts with name, up to its table, says text
static int SaysOf( const char * name, const char * text ) {
	char start[64];
	snprintf( start, sizeof( start ), "%s, ", name );
	const char * p = strstr( gProse, start );
	if ( p == NULL ) {
		return 0;
	}
	const char * end = strchr( p, '|' );
	const char * at = strstr( p, text );
	return at != NULL && ( end == NULL || at < end );
}

static void CheckRecords( void ) {
	const int x32 = sizeof( void * ) == 4;
	if ( !Says( x32 ? "the size of a pointer (%u in `Pellavon.x32`" : "%u in the native `Pellavon.so`", (unsigned)sizeof( void * ) ) ) {
		Fail( "the document's ptr is not %u bytes in this build", (unsigned)sizeof( void * ) );
	}
	for ( size_t k = 0; k < sizeof( kRecords ) / sizeof( kRecords[0] ); k++ ) {
		const char * name = kRecords[k].name;
		const unsigned bytes = (unsigned)kRecords[k].size;
		char size[64];
		if ( !kRecords[k].perBuild ) {
			snprintf( size, sizeof( size ), "%s, %u bytes", name, bytes );
		} else {
			snprintf( size, sizeof( size ), x32 ? "(%u bytes in `Pellavon.x32`" : "`Pellavon.x32`, %u natively)", bytes );
		}
		if ( !SaysOf( name, size ) ) {
			Fail( "%s: host2's is %u bytes; the document does not say \"%s\"", name, bytes, size );
		}
		if ( !kRecords[k].table ) {
			continue;
		}
		const Member * fields = kRecords[k].fields;
		Table table;
		if ( !TableAfter( name, &table ) ) {
			Fail( "%s: no table", name );
			continue;
		}
		int seen[6] = { 0 };
		for ( int r = 0; r < table.rows; r++ ) {
			const char( *row )[MAX_CELL] = table.cell[r];
			const Member * field = table.cells[r] >= 3 ? Find( fields, Host2Name( row[2] ) ) : NULL;
			if ( field == NULL ) {
				Fail( "%s: the document's field %s is not in host2's record", name, table.cells[r] >= 3 ? row[2] : "(none)" );
				continue;
			}
			seen[field - fields]++;
			if ( Bytes( row[0] ) != (long)field->offset || Bytes( row[1] ) != (long)field->size ) {
				Fail( "%s: %s at %s, %s bytes in the document; at %u, %u bytes in host2's %s", name, row[2], row[0], row[1],
					(unsigned)field->offset, (unsigned)field->size, field->name );
			}
		}
		for ( int f = 0; fields[f].name != NULL; f++ ) {
			if ( seen[f] != 1 ) {
				Fail( "%s: host2's field %s is in the document %d times", name, fields[f].name, seen[f] );
			}
		}
	}
}

// ---- identifiers ----
// the ones host2 uses: its numbered interfaces, and the null identifier
// that ends the class-info array
static const struct {
	const char * name;
	unsigned n;	 // 0: IID_NULL
} kIdentifiers[] = {
	{ "IID_NULL", 0 },
	{ "IID_IMoaUnknown", kH2_IUnknown },
	{ "IID_IMoaCallback", kH2_ICallback },
	{ "IID_IMoaCalloc", kH2_ICalloc },
	{ "IID_IMoaMmValue", kH2_IValue },
	{ "IID_IMoaMmList", kH2_IList },
	{ "IID_IMoaDrPlayer", kH2_IPlayer },
	{ "IID_IMoaMmXScript", kH2_IScript },
	{ "IID_IMoaClassFactory", kH2_IClassFactory },
};

// the document's layout of an identifier's 16 bytes
typedef struct DocID {
	uint32_t data1;
	uint16_t data2;
	uint16_t data3;
	uint8_t data4[8];
} DocID;
_Static_assert( sizeof( DocID ) == sizeof( H2ID ), "an identifier is 16 bytes in either layout" );

static void CheckIdentifiers( void ) {
	Table table;
	if ( !TableAfter( "16 bytes in GUID layout", &table ) ) {
		Fail( "no table of identifiers" );
		return;
	}
	for ( size_t k = 0; k < sizeof( kIdentifiers ) / sizeof( kIdentifiers[0] ); k++ ) {
		const H2ID none = { { 0, 0, 0, 0 } };
		const H2ID id = kIdentifiers[k].n == 0 ? none : H2InterfaceID( kIdentifiers[k].n );
		DocID d;
		memcpy( &d, &id, sizeof( d ) );
		char bytes[80];
		snprintf( bytes, sizeof( bytes ), "0x%08X|0x%04X|0x%04X|%02X %02X %02X %02X %02X %02X %02X %02X", (unsigned)d.data1, (unsigned)d.data2,
			(unsigned)d.data3, d.data4[0], d.data4[1], d.data4[2], d.data4[3], d.data4[4], d.data4[5], d.data4[6], d.data4[7] );
		int found = 0;
		for ( int r = 0; r < table.rows; r++ ) {
			const char( *row )[MAX_CELL] = table.cell[r];
			if ( table.cells[r] != 5 || strcmp( row[0], kIdentifiers[k].name ) != 0 ) {
				continue;
			}
			found = 1;
			char written[sizeof( table.cell[0] )];
			snprintf( written, sizeof( written ), "%s|%s|%s|%s", row[1], row[2], row[3], row[4] );
			if ( strcmp( written, bytes ) != 0 ) {
				Fail( "%s: %s in the document, %s in host2", row[0], written, bytes );
			}
		}
		if ( !found ) {
			Fail( "%s: not in the document's table", kIdentifiers[k].name );
		}
	}
}

// ---- codes ----
// each code host2 knows, in a sentence or a cell of the document that gives it
static const struct {
	H2Error code;
	int failure;
	const char * text;
} kCodes[] = {
	{ H2_ERR_OUT_OF_MEMORY, 1, "0x%08X when the array cannot be allocated" },
	{ H2_ERR_NO_INTERFACE, 1, "without either, creation returns 0x%08X" },
	{ H2_ERR_MISSING_ARG, 1, "fails the call with 0x%08X" },
	{ H2_TYPE_INTEGER, 0, "`valueType` | `const MoaMmValue *`, `int32 * out` | %u for an integer |" },
};

static void CheckCodes( void ) {
	if ( sizeof( H2Error ) != 4 || !Says( "Results are 32-bit codes (0 success, a set high bit a failure)", 0 ) ) {
		Fail( "codes: 32 bits, a failure's high bit set" );
	}
	for ( size_t k = 0; k < sizeof( kCodes ) / sizeof( kCodes[0] ); k++ ) {
		if ( !Says( kCodes[k].text, (unsigned)kCodes[k].code ) ) {
			Fail( "host2's 0x%08X: the document does not say \"%s\" with it", (unsigned)kCodes[k].code, kCodes[k].text );
		}
		if ( kCodes[k].failure && kCodes[k].code >= 0 ) {
			Fail( "host2's 0x%08X is no failure", (unsigned)kCodes[k].code );
		}
	}
}

// ---- calling convention ----
// The document: in Pellavon.x32 every export and every slot, both ways, is
// stdcall; the native module uses the platform's default. host2 declares
// every slot and export with H2_CALL, whose convention is part of the
// function's type there: one that differs is another type.
#if defined( _WIN32 ) && defined( __i386__ )
#define DOC_CALL __attribute__( ( stdcall ) )
static const char kConvention[] = "every slot of every table, in both directions, is **stdcall** (the callee pops its arguments)";
typedef void( __attribute__( ( cdecl ) ) * CdeclFn )( void );
typedef void( DOC_CALL * DocFn )( void );
_Static_assert( _Generic( (CdeclFn)0, DocFn : 0, default : 1 ), "the convention is part of a function's type" );
#else
#define DOC_CALL
static const char kConvention[] = "The native `Pellavon.so` uses the platform's default convention.";
typedef void( DOC_CALL * DocFn )( void );
#endif
typedef void( H2_CALL * Host2Fn )( void );
_Static_assert( _Generic( (Host2Fn)0, DocFn : 1, default : 0 ), "host2's slots and exports use the document's calling convention" );

static void CheckConvention( void ) {
	if ( !Says( kConvention, 0 ) ) {
		Fail( "the document does not say \"%s\"", kConvention );
	}
}

int main( void ) {
	if ( !ReadDoc( TARNWICK_HOST_INTERFACE_DOC ) ) {
		Fail( "cannot read %s", TARNWICK_HOST_INTERFACE_DOC );
		return 1;
	}
	CheckSlots();
	CheckRecords();
	CheckIdentifiers();
	CheckCodes();
	CheckConvention();
	free( gDoc );
	free( gProse );
	if ( gFailures != 0 ) {
		fprintf( stderr, "host2_doc_tests: %d rows of docs/host-interface.md disagree with Host2Abi.h\n", gFailures );
		return 1;
	}
	return 0;
}

// docs/host-interface.md is read as a program that loads the module would
// read it: each table of slots, the records' offsets and the identifiers
// must be what host/ and xtra/ declare, so the document cannot drift.
#include "host/MoaDrPlayer.h"
#include "host/MoaIds.h"
#include "host/MoaMmValue.h"
#include "host/MoaRegistry.h"
#include "xtra/QuilSc.h"
#include "xtra/QuilScInterface.h"
#include "xtra/QulReg.h"
#include "xtra/XtraIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the whole document into one string. A file that cannot be opened gives an empty string
// rather than an error, so it is left to the tests to notice.
std::string ReadDoc() {
	std::ifstream in( TARNWICK_HOST_INTERFACE_DOC );
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// Splits one table row at its pipes and trims the blanks around each cell. The scan starts at 1 to
// step over the leading pipe, and a cell is stored only when its closing pipe is reached, so text
// after the last pipe, a carriage return for instance, is dropped. "| a | b |" gives "a" and "b".
std::vector<std::string> Cells( const std::string & row ) {
	std::vector<std::string> cells;
	std::string cell;
	for ( size_t i = 1; i < row.size(); i++ ) {
		// A pipe after a backslash belongs to the cell's text. It stays in the cell together with
		// its backslash.
		if ( row[i] == '|' && row[i - 1] != '\\' ) {
			size_t b = cell.find_first_not_of( ' ' );
			size_t e = cell.find_last_not_of( ' ' );
			// A cell of blanks only has no first non-blank, and substr from npos would throw, so
			// it becomes an empty string. Its place is kept because callers pick cells by index.
			cells.push_back( b == std::string::npos ? std::string() : cell.substr( b, e - b + 1 ) );
			cell.clear();
		} else {
			cell += row[i];
		}
	}
	return cells;
}

// the rows of the first table after the line that starts with heading
std::vector<std::vector<std::string>> TableAfter( const std::string & doc, const std::string & heading ) {
	std::vector<std::vector<std::string>> rows;
	// The newline in the key makes the heading match only at the start of a line, not where the
	// same name turns up inside a sentence.
	size_t at = doc.find( "\n" + heading );
	if ( at == std::string::npos ) {
		return rows;
	}
	std::istringstream lines( doc.substr( at + 1 ) );
	std::string line;
	bool inTable = false;
	// Lines between the heading and the table are passed over. Once a row has been seen, the first
	// line without a leading pipe ends the table, so a later table is not joined to it.
	while ( std::getline( lines, line ) ) {
		if ( line.rfind( "|", 0 ) == 0 ) {
			inTable = true;
			// Drops the rule under the header. A body row with three hyphens in a row anywhere
			// would be dropped as well, and the row counts in the tests would then differ.
			if ( line.find( "---" ) == std::string::npos ) {
				rows.push_back( Cells( line ) );
			}
		} else if ( inTable ) {
			break;
		}
	}
	if ( !rows.empty() ) {
		rows.erase( rows.begin() );	 // the header
	}
	return rows;
}

// Takes off one outer pair of backticks. The length test keeps a lone backtick, which is both
// first and last character, as it is.
std::string Unquote( const std::string & s ) {
	return s.size() >= 2 && s.front() == '`' && s.back() == '`' ? s.substr( 1, s.size() - 2 ) : s;
}

// a figure of the tables in bytes: "16", "ptr", "2 ptr", "3 ptr + 4"; -1 for anything else
long Bytes( const std::string & s ) {
	// Group 1 is a plain number, group 2 the count before ptr with its blank, group 4 the number
	// added at the end.
	static const std::regex figure( "([0-9]+)|([0-9]+ )?ptr( \\+ ([0-9]+))?" );
	std::smatch m;
	if ( !std::regex_match( s, m, figure ) ) {
		return -1;
	}
	if ( m[1].matched ) {
		return std::stol( m[1] );
	}
	// No count means one pointer, and stol stops at the blank in group 2. "3 ptr + 4" comes to 3 *
	// 8 + 4 = 28 with 8-byte pointers and 3 * 4 + 4 = 16 with 4-byte ones.
	const long n = m[2].matched ? std::stol( m[2] ) : 1;
	return n * long( sizeof( void * ) ) + ( m[4].matched ? std::stol( m[4] ) : 0 );
}

// Pairs a member's name, spelled as in the declaration, with its place in the table: byte offset
// over slot size, so the fourth slot is 3.
#define SLOT( vtbl, name ) \
	{ #name, offsetof( vtbl, name ) / MOA_SLOT_SIZE }

// the slots of the scripting interface, its handlers from the interface's rows: a new
// method's slot must be in the document
std::map<std::string, size_t> ScriptSlots() {
	std::map<std::string, size_t> slots = { SLOT( ClQuilSc_IMoaMmXScriptVtbl, QueryInterface ), SLOT( ClQuilSc_IMoaMmXScriptVtbl, AddRef ),
		SLOT( ClQuilSc_IMoaMmXScriptVtbl, Release ), SLOT( ClQuilSc_IMoaMmXScriptVtbl, Call ) };
// XCH is pasted onto the method before SLOT turns its argument into a string, so the key is the
// full member name and must appear that way in the document.
#define HANDLER_SLOT( method, name, lead, line ) slots.insert( SLOT( ClQuilSc_IMoaMmXScriptVtbl, XCH##method ) );
	QUILSC_HANDLER_METHODS( HANDLER_SLOT )
#undef HANDLER_SLOT
	return slots;
}

// Checks both ways: the row count must equal the number of declared slots, and each row must name
// a declared slot and give its index.
TEST( HostInterfaceDoc, SlotTablesAreTheDeclaredOrder ) {
	const std::string doc = ReadDoc();
	// Stops here when the document could not be read, instead of reporting every table as missing.
	ASSERT_FALSE( doc.empty() );
	const struct {
		const char * heading;
		std::map<std::string, size_t> slots;
	} tables[] = {
		{ "`ClQuilSc_IMoaMmXScript`", ScriptSlots() },
		{ "`ClQulReg_IMoaRegister`", { SLOT( ClQulReg_IMoaRegisterVtbl, QueryInterface ), SLOT( ClQulReg_IMoaRegisterVtbl, AddRef ), SLOT( ClQulReg_IMoaRegisterVtbl, Release ), SLOT( ClQulReg_IMoaRegisterVtbl, Register ) } },
		{ "`IMoaUnknown`", { SLOT( IMoaUnknownVtbl, QueryInterface ), SLOT( IMoaUnknownVtbl, AddRef ), SLOT( IMoaUnknownVtbl, Release ) } },
		{ "`IMoaCalloc`", { SLOT( IMoaCallocVtbl, allocate ), SLOT( IMoaCallocVtbl, freeBlock ) } },
		{ "`IMoaMmValue`", { SLOT( IMoaMmValueVtbl, symbolFromString ), SLOT( IMoaMmValueVtbl, symbolToValue ), SLOT( IMoaMmValueVtbl, integerToValue ), SLOT( IMoaMmValueVtbl, floatToValue ), SLOT( IMoaMmValueVtbl, valueToInteger ), SLOT( IMoaMmValueVtbl, valueToFloat ), SLOT( IMoaMmValueVtbl, valueType ), SLOT( IMoaMmValueVtbl, releaseValue ) } },
		{ "`IMoaMmList`", { SLOT( IMoaMmListVtbl, newList ), SLOT( IMoaMmListVtbl, newPropList ), SLOT( IMoaMmListVtbl, appendToList ), SLOT( IMoaMmListVtbl, appendProp ), SLOT( IMoaMmListVtbl, countElements ), SLOT( IMoaMmListVtbl, getAt ), SLOT( IMoaMmListVtbl, getProp ) } },
	};
	for ( const auto & t : tables ) {
		const auto rows = TableAfter( doc, t.heading );
		// The count also settles which slots a table lists. IMoaCalloc has two entries above, so
		// its table must leave out the three of IMoaUnknown, while the two module tables must
		// include them.
		EXPECT_EQ( rows.size(), t.slots.size() ) << t.heading;
		for ( const auto & row : rows ) {
			ASSERT_GE( row.size(), 2u ) << t.heading;
			const std::string name = Unquote( row[1] );
			const auto it = t.slots.find( name );
			// Has to be fatal, since the next line dereferences the iterator.
			ASSERT_NE( it, t.slots.end() ) << t.heading << ": " << name << " is not a slot of the table";
			EXPECT_EQ( row[0], std::to_string( it->second ) ) << t.heading << ": " << name;
		}
	}
	// the one-slot tables written in prose: slot 3 each
	EXPECT_EQ( offsetof( IMoaDrPlayerVtbl, currentMovie ), 3 * MOA_SLOT_SIZE );
	EXPECT_EQ( offsetof( IMoaDrMovieVtbl, movieStage ), 3 * MOA_SLOT_SIZE );
	EXPECT_EQ( offsetof( IMoaDrStageVtbl, stageRect ), 3 * MOA_SLOT_SIZE );
	EXPECT_EQ( offsetof( IMoaCacheVtbl, newRegistryEntry ), 3 * MOA_SLOT_SIZE );
	EXPECT_EQ( offsetof( IMoaDictVtbl, storeEntryValue ), 3 * MOA_SLOT_SIZE );
	// These interfaces have no table to parse, so the sentence itself is searched for. Rewording
	// it in the document means changing the string here.
	EXPECT_NE( doc.find( "`IMoaDrPlayer` slot 3 `currentMovie(" ), std::string::npos );
	EXPECT_NE( doc.find( "`IMoaCache` slot 3 `newRegistryEntry(" ), std::string::npos );
}

// Offsets are compared in bytes after Bytes has applied this build's pointer size, so one table
// written in ptr units serves both 32-bit and 64-bit builds.
TEST( HostInterfaceDoc, RecordOffsetsAreTheDeclaredOnes ) {
	const std::string doc = ReadDoc();
	const struct {
		const char * heading;
		std::map<std::string, size_t> offsets;
	} records[] = {
		{ "`XtraClassInfoEntry`", { { "classID", offsetof( XtraClassInfoEntry, classID ) }, { "classFlags", offsetof( XtraClassInfoEntry, classFlags ) }, { "interfaceID", offsetof( XtraClassInfoEntry, interfaceID ) }, { "interfaceFlags", offsetof( XtraClassInfoEntry, interfaceFlags ) } } },
		{ "`MoaMmCallInfo`", { { "methodSelector", offsetof( MoaMmCallInfo, methodSelector ) }, { "nargs", offsetof( MoaMmCallInfo, nargs ) }, { "resultValue", offsetof( MoaMmCallInfo, resultValue ) }, { "pArgs", offsetof( MoaMmCallInfo, pArgs ) } } },
		{ "`MoaObjectHeader`", { { "unknown", offsetof( MoaObjectHeader, unknown ) }, { "pCallback", offsetof( MoaObjectHeader, pCallback ) }, { "pCalloc", offsetof( MoaObjectHeader, pCalloc ) }, { "hostRefCount", offsetof( MoaObjectHeader, hostRefCount ) }, { "hostData", offsetof( MoaObjectHeader, hostData ) } } },
	};
	for ( const auto & r : records ) {
		const auto rows = TableAfter( doc, r.heading );
		EXPECT_EQ( rows.size(), r.offsets.size() ) << r.heading;
		for ( const auto & row : rows ) {
			ASSERT_GE( row.size(), 3u );
			const std::string field = Unquote( row[2] );
			// Fatal, because at() below would throw for a field that is not declared.
			ASSERT_TRUE( r.offsets.count( field ) ) << r.heading << ": " << field;
			EXPECT_EQ( Bytes( row[0] ), long( r.offsets.at( field ) ) ) << r.heading << ": " << field << " at " << row[0];
		}
	}
	// Selectors count from 0, so the last is one less than kNumSelectors. Adding a selector fails
	// this until the document's range is updated.
	EXPECT_NE( doc.find( "| `methodSelector` | 0 to " + std::to_string( kNumSelectors - 1 ) + " in message-table order" ), std::string::npos )
		<< "the selectors run from 0 to " << kNumSelectors - 1;
	// A fixed figure, not scaled by pointer size: the entry must be 40 bytes in every build.
	EXPECT_EQ( sizeof( XtraClassInfoEntry ), 40u );
	// the header: three pointers the module reads, at their places
	EXPECT_EQ( offsetof( MoaObjectHeader, pCallback ), sizeof( void * ) );
	EXPECT_EQ( offsetof( MoaObjectHeader, pCalloc ), 2 * sizeof( void * ) );
	// Used only to word the failure message; the search below picks its sentence by pointer size
	// on its own.
	const std::string native = sizeof( void * ) == 8 ? "natively" : "in `Pellavon.x32`";
	const std::string size = std::to_string( sizeof( ClQuilSc ) );
	// each build reads its own figure of the sentence "`ClQuilSc` is N bytes in `Pellavon.x32` (M natively)"
	EXPECT_NE( doc.find( sizeof( void * ) == 8 ? " (" + size + " natively)." : "`ClQuilSc` is " + size + " bytes in `Pellavon.x32`" ), std::string::npos )
		<< "the instance size of ClQuilSc " << native << " is " << size;
}

TEST( HostInterfaceDoc, IdentifiersAreTheDeclaredOnes ) {
	const auto rows = TableAfter( ReadDoc(), "16 bytes in GUID layout" );
	const std::map<std::string, MoaID> ids = {
		{ "IID_NULL", IID_NULL },
		{ "IID_IMoaUnknown", IID_IMoaUnknown },
		{ "IID_IMoaCallback", IID_IMoaCallback },
		{ "IID_IMoaCalloc", IID_IMoaCalloc },
		{ "IID_IMoaMmValue", IID_IMoaMmValue },
		{ "IID_IMoaMmList", IID_IMoaMmList },
		{ "IID_IMoaDrPlayer", IID_IMoaDrPlayer },
		{ "IID_IMoaDrMovie", IID_IMoaDrMovie },
		{ "IID_IMoaDrStage", IID_IMoaDrStage },
		{ "IID_IMoaCache", IID_IMoaCache },
		{ "IID_IMoaDict", IID_IMoaDict },
		{ "IID_IMoaMmXScript", IID_IMoaMmXScript },
		{ "IID_IMoaRegister", IID_IMoaRegister },
		{ "IID_IMoaClassFactory", IID_IMoaClassFactory },
		{ "CLSID_ClQulReg", CLSID_ClQulReg },
		{ "CLSID_ClQuilSc", CLSID_ClQuilSc },
	};
	// With the name lookup below, this makes a new identifier need an entry both here and in the
	// document.
	EXPECT_EQ( rows.size(), ids.size() );
	for ( const auto & row : rows ) {
		// The name, the three leading numbers and the eight trailing bytes as one cell.
		ASSERT_EQ( row.size(), 5u );
		const std::string name = Unquote( row[0] );
		ASSERT_TRUE( ids.count( name ) ) << name;
		const MoaID & id = ids.at( name );
		char text[80];
		// Upper-case hex padded with zeros, so a data1 of 0x1A must be written 0x0000001A in the
		// document. The text takes 48 characters, which fits the buffer.
		std::snprintf( text, sizeof( text ), "0x%08X|0x%04X|0x%04X|%02X %02X %02X %02X %02X %02X %02X %02X", id.data1, id.data2, id.data3,
			id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7] );
		// Compared as text, not as numbers: letter case, padding and the single blanks between the
		// last eight bytes all count. Only the name cell is unquoted, so backticks around a figure
		// would fail.
		EXPECT_EQ( row[1] + "|" + row[2] + "|" + row[3] + "|" + row[4], text ) << name;
	}
}

}

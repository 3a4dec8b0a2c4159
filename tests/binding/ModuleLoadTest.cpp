// The built module (Pellavon.so, or Pellavon.x32 under Wine) loaded and used
// the way the host uses it: only through its five exports.
#include "ExpectedMsgTable.h"

#include "standin/Module.h"
#include "standin/ModuleFile.h"
#include "host/MoaIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using standin::Host;
using standin::Module;

namespace {

constexpr MoaMmValue kVoid = { 0, 0 };

// A failed load is recorded here but does not stop the test, since gtest's ASSERT macros cannot be
// used in a function that returns a value. The caller must check for null before going on.
std::unique_ptr<Module> LoadModule( Host & host ) {
	std::string why;
	std::unique_ptr<Module> module = Module::load( host, standin::DefaultModulePath(), why );
	EXPECT_NE( module, nullptr ) << standin::DefaultModulePath() << ": " << why;
	return module;
}

// The reference to each number is released once it is appended, so the caller has just the list to
// release.
MoaMmValue NumberList( Host & host, std::initializer_list<double> numbers, bool integers ) {
	MoaMmValue list = host.makeList();
	for ( double x : numbers ) {
		MoaMmValue v = integers ? host.makeInteger( static_cast<MoaLong>( x ) ) : host.makeFloat( x );
		host.append( list, v );
		host.release( v );
	}
	return list;
}

// Takes over the references in items: nested lists such as NumberList's results are passed
// straight in and must not be released again by the caller.
MoaMmValue ListOf( Host & host, std::vector<MoaMmValue> items ) {
	MoaMmValue list = host.makeList();
	for ( MoaMmValue & v : items ) {
		host.append( list, v );
		host.release( v );
	}
	return list;
}

// one script call: `me` first, then the declared arguments, which stay the caller's
MoaError Deliver( const Module & module, IMoaMmXScript * object, const MoaMmValue & me, const char * method,
	std::vector<MoaMmValue> args, MoaMmValue * result = nullptr ) {
	const standin::Method * m = module.findMethod( method );
	EXPECT_NE( m, nullptr ) << method;
	// An unknown name has already failed the test; returning here keeps the null method from being
	// read below.
	if ( m == nullptr ) {
		return -1;
	}
	// args is a copy, so the caller's vector keeps its size. The count passed on includes `me`:
	// "forget" with no arguments is delivered with a count of 1.
	args.insert( args.begin(), me );
	MoaMmValue ignored = kVoid;
	// Whatever lands in ignored is not released, so a call that answers with a list must pass a
	// result of its own and release it.
	return Module::call( object, m->selector, args.data(), static_cast<MoaLong>( args.size() ), result != nullptr ? result : &ignored );
}

}

TEST( ModuleLoad, RegistersAndNumbersTheDeclaredMethods ) {
	// Declared before the module so that it outlives it: locals are destroyed in reverse order.
	Host host;
	std::unique_ptr<Module> module = LoadModule( host );
	ASSERT_NE( module, nullptr );

	EXPECT_EQ( module->xtraName(), "Tarnwick" );
	EXPECT_EQ( module->msgTable(), kExpectedMsgTable );
	// Stops the test on a wrong count, because entries 1 and 3 are read next.
	ASSERT_EQ( module->classInfo.size(), 4u );
	EXPECT_TRUE( MoaSameID( module->classInfo[1].interfaceID, IID_IMoaRegister ) );
	EXPECT_TRUE( MoaSameID( module->classInfo[3].interfaceID, IID_IMoaMmXScript ) );

	const std::vector<ExpectedMethod> expected = ExpectedMethods();
	ASSERT_EQ( module->methods().size(), expected.size() );
	for ( size_t i = 0; i < expected.size(); i++ ) {
		EXPECT_EQ( module->methods()[i].name, expected[i].name );
		// Selectors are positions in the table counted from 0: "new" is 0, "forget" 1 and
		// "setGridLookUpTable" 9.
		EXPECT_EQ( module->methods()[i].selector, static_cast<MoaLong>( i ) );
		EXPECT_EQ( module->methods()[i].argTypes, expected[i].argTypes ) << expected[i].name;
		EXPECT_EQ( module->methods()[i].argNames, expected[i].argNames ) << expected[i].name;
	}
	// Written out by hand, so these rows do not depend on how ExpectedMethods splits the table.
	// "NEW" in capitals also checks that the lookup ignores letter case.
	struct Args {
		const char * method;
		std::vector<std::string> types;
		std::vector<std::string> names;
	} args[] = {
		{ "NEW", std::vector<std::string>( 9, "float" ), { "alpha", "near", "far", "phi", "theta", "psi", "a", "b", "h" } },
		{ "forget", {}, {} },
		{ "getQuadListByID", { "integer", "integer" }, { "startQuadID", "numQuads" } },
		{ "setGridParameters", { "integer", "integer", "float", "integer" }, { "dimx", "dimy", "verticesScale", "numRaysPerView" } },
		{ "setGridLookUpTable", { "object" }, { "lookupList" } }
	};
	for ( const Args & a : args ) {
		const standin::Method * m = module->findMethod( a.method );
		ASSERT_NE( m, nullptr ) << a.method;
		EXPECT_EQ( m->argTypes, a.types ) << a.method;
		EXPECT_EQ( m->argNames, a.names ) << a.method;
	}
	// "Template" is the first word of a line that is wholly a comment; a reader that missed the
	// leading dashes would list it as a method.
	EXPECT_EQ( module->findMethod( "Template" ), nullptr );
#if defined( _WIN32 )
	EXPECT_TRUE( module->relocated() );	 // its preferred base was taken: the loader applied its relocations
#endif

	// the registration object and the class-info array are gone again
	EXPECT_EQ( host.registry().size(), 1u );
	EXPECT_EQ( module->canUnloadNow(), kMoaErr_NoErr );
	EXPECT_TRUE( host.alive().clean() );
	std::string why;
	EXPECT_TRUE( module->unload( why ) ) << why;
}

// The first case fails before a module is open. The other two open the real file, with an empty
// suffix, and fail when the host refuses a step of the registration.
TEST( ModuleLoad, FailuresAreReportedAndLeaveNothingBehind ) {
	constexpr MoaError kRefused = static_cast<MoaError>( 0x80049001u );
	struct Case {
		const char * name;
		const char * suffix;  // appended to the module's path
		MoaError failNew;
		MoaError failStore;
	} cases[] = {
		{ "no such file", ".missing", 0, 0 },
		{ "newRegistryEntry refused", "", kRefused, 0 },
		{ "storeEntryValue refused", "", 0, kRefused }
	};
	for ( const Case & c : cases ) {
		SCOPED_TRACE( c.name );
		Host host;
		// Set before the load, because registration runs inside Module::load. A code of 0 refuses
		// nothing.
		host.failNewRegistryEntry( c.failNew );
		host.failStoreEntryValue( c.failStore );
		std::string why;
		EXPECT_EQ( Module::load( host, standin::DefaultModulePath() + c.suffix, why ), nullptr );
		EXPECT_FALSE( why.empty() );
		EXPECT_TRUE( host.alive().clean() ) << ( host.alive().items.empty() ? "" : host.alive().items[0] );
	}
}

// a copy of the module, changed by change, in a file of the test's own
std::string ChangedModule( const char * name, const std::function<void( std::string & )> & change ) {
	// Binary mode matters on Windows, where text mode would change line endings and could stop
	// early at a control byte.
	std::ifstream in( standin::DefaultModulePath(), std::ios::binary );
	// The extra parentheses around the first iterator keep this from being parsed as a function
	// declaration.
	std::string bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	change( bytes );
	const std::string path = ( std::filesystem::temp_directory_path() / name ).string();
	// The temporary stream is closed at the end of this statement, so the file is complete before
	// its path is returned.
	std::ofstream( path, std::ios::binary ) << bytes;
	return path;
}

TEST( ModuleLoad, AFileThatIsNoSoundModuleIsNamedAndNeverLoaded ) {
	const std::string module = standin::DefaultModulePath();
	const struct {
		std::string path;
		const char * fault;	 // the start of ModuleFileFault's words; "" for none
	} cases[] = {
		{ module, "" },
		{ module + ".missing", "no such file" },
		{ std::filesystem::temp_directory_path().string(), "a folder, not a module file" },
		{ ChangedModule( "tw-text.x", []( std::string & b ) { b = "[#dimx: 3]\n"; } ), "damaged: not a module file (11 bytes" },
		{ ChangedModule( "tw-empty.x", []( std::string & b ) { b.clear(); } ), "damaged: not a module file (0 bytes" },
		{ ChangedModule( "tw-half.x", []( std::string & b ) { b.resize( b.size() / 2 ); } ), "damaged: cut short, " },
		// another processor: a PE's COFF machine, an ELF's e_machine
		{ ChangedModule( "tw-other.x", []( std::string & b ) {
			 // A PE file keeps the offset of its header at 0x3C, low byte first, and the machine
			 // field follows a 4-byte signature: bytes 0x80 and 0x00 give 128 + 0 + 4 = 132. The
			 // casts keep a byte of 0x80 or more from turning negative. In an ELF file the field
			 // is at 18.
			 const size_t at = b.compare( 0, 2, "MZ" ) == 0 ? static_cast<unsigned char>( b[0x3C] ) + 256u * static_cast<unsigned char>( b[0x3D] ) + 4 : 18;
			 // Low byte first, so the field reads 0x00B7. The file keeps its length, so it does
			 // not also count as cut short.
			 b[at] = static_cast<char>( 0xB7 );
			 b[at + 1] = 0;
		 } ),
			"wrong architecture: a " }
	};
	for ( const auto & c : cases ) {
		SCOPED_TRACE( c.path );
		const std::string fault = standin::ModuleFileFault( c.path );
		// Compares the opening words alone, since the rest varies with the file. The text case
		// holds 11 bytes, its line feed included.
		EXPECT_EQ( fault.substr( 0, std::strlen( c.fault ) ), c.fault ) << fault;
		if ( *c.fault == '\0' ) {
			continue;
		}
		Host host;
		std::string why;
		EXPECT_EQ( Module::load( host, c.path, why ), nullptr );
		// The loader's reason must carry the same words that ModuleFileFault gave for the path.
		EXPECT_NE( why.find( fault ), std::string::npos ) << why;
		EXPECT_TRUE( host.alive().clean() );
	}
	// The changed copies were all written while the table was built and are needed until the loop
	// ends. The error_code overload does not throw for a file that cannot be removed.
	for ( const char * name : { "tw-text.x", "tw-empty.x", "tw-half.x", "tw-other.x" } ) {
		std::error_code ec;
		std::filesystem::remove( std::filesystem::temp_directory_path() / name, ec );
	}
}

TEST( ModuleLoad, ViewObjectLivesFromNewToItsLastRelease ) {
	Host host;
	std::unique_ptr<Module> module = LoadModule( host );
	ASSERT_NE( module, nullptr );

	IMoaMmXScript * object = nullptr;
	ASSERT_EQ( module->createObject( &object ), kMoaErr_NoErr );
	ASSERT_NE( object, nullptr );
	// One live view object is enough to make the module refuse unloading.
	EXPECT_EQ( module->canUnloadNow(), kMoaErr_InUse );
	MoaMmValue me = host.makeObject( object );	// the script's reference from now on

	// new: a quarter-turn field of view, camera at the origin looking along +z
	std::vector<MoaMmValue> camera;
	// In the table's order: alpha (pi / 2), near, far, then phi, theta, psi, a, b and h.
	for ( double x : { 1.5707963267948966, 1.0, 100.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 } ) {
		camera.push_back( host.makeFloat( x ) );
	}
	EXPECT_EQ( Deliver( *module, object, me, "new", camera ), kMoaErr_NoErr );

	// a host code from a failed conversion comes back unchanged
	MoaMmValue symbol = host.makeSymbol( "notANumber" );
	// Copies the values without taking new references, so the camera's are released once, below,
	// and the symbol separately.
	std::vector<MoaMmValue> badCamera = camera;
	badCamera[0] = symbol;
	EXPECT_EQ( Deliver( *module, object, me, "new", badCamera ), standin::kHostErr_BadType );
	host.release( symbol );
	for ( MoaMmValue & v : camera ) {
		host.release( v );
	}

	std::vector<MoaMmValue> port = { host.makeFloat( 320.0 ), host.makeFloat( 240.0 ), host.makeFloat( 100.0 ) };
	EXPECT_EQ( Deliver( *module, object, me, "setPortParameters", port ), kMoaErr_NoErr );
	for ( MoaMmValue & v : port ) {
		host.release( v );
	}

	MoaMmValue verts = ListOf( host, { NumberList( host, { -1, -1, 5 }, false ), NumberList( host, { 1, -1, 5 }, false ), NumberList( host, { 1, 1, 5 }, false ), NumberList( host, { -1, 1, 5 }, false ) } );
	EXPECT_EQ( Deliver( *module, object, me, "setModelVertices", { verts } ), kMoaErr_NoErr );
	// Released before the query, so the answer cannot depend on the caller's reference to the
	// list.
	host.release( verts );
	// Vertex numbers count from 1 in the list above; the fifth number, 101, comes back as the
	// record's membRef.
	MoaMmValue quads = ListOf( host, { NumberList( host, { 1, 2, 3, 4, 101 }, true ) } );
	EXPECT_EQ( Deliver( *module, object, me, "setQuadDB", { quads } ), kMoaErr_NoErr );
	host.release( quads );

	MoaMmValue first = host.makeInteger( 1 );
	// numQuads counts the quads after the first one, so a start of 1 with 0 more gives exactly one
	// record.
	MoaMmValue zero = host.makeInteger( 0 );
	MoaMmValue result = kVoid;
	EXPECT_EQ( Deliver( *module, object, me, "getQuadListByID", { first, zero }, &result ), kMoaErr_NoErr );
	host.release( first );
	host.release( zero );
	ASSERT_EQ( host.kind( result ), standin::ValueKind::List );
	ASSERT_EQ( host.count( result ), 1u );
	// record, and corner below, refer into result, which must stay unreleased until the last of
	// them is read.
	const MoaMmValue & record = host.elementAt( result, 0 );
	ASSERT_EQ( host.kind( record ), standin::ValueKind::PropList );
	ASSERT_EQ( host.count( record ), 4u );
	EXPECT_EQ( host.symbolName( host.keyAt( record, 0 ) ), "ID" );
	EXPECT_EQ( host.integerOf( host.elementAt( record, 0 ) ), 1 );
	EXPECT_EQ( host.symbolName( host.keyAt( record, 3 ) ), "membRef" );
	EXPECT_EQ( host.integerOf( host.elementAt( record, 3 ) ), 101 );
	// corner 1 at x -1, y -1, five units ahead: left of and below the centre
	const MoaMmValue & corner = host.elementAt( host.elementAt( record, 1 ), 0 );
	// At 90 degrees the view factor is 1, so x is 320 + 100 * (-1 / 5) = 300. Stage y grows
	// downward: 240 - 100 * (-1 / 5) = 260.
	EXPECT_NEAR( host.floatOf( host.elementAt( corner, 0 ) ), 300.0, 1e-3 );
	EXPECT_NEAR( host.floatOf( host.elementAt( corner, 1 ) ), 260.0, 1e-3 );
	host.release( result );

	// forget and a selector beyond the table are answered without effect
	EXPECT_EQ( Deliver( *module, object, me, "forget", {} ), kMoaErr_NoErr );
	MoaMmValue untouched = kVoid;
	// The ten methods have selectors 0 to 9, so this is 10. It goes through Module::call directly,
	// because Deliver needs a name from the table.
	const MoaLong pastTheTable = static_cast<MoaLong>( ExpectedMethods().size() );
	EXPECT_EQ( Module::call( object, pastTheTable, &me, 1, &untouched ), kMoaErr_NoErr );
	EXPECT_EQ( host.kind( untouched ), standin::ValueKind::Void );

	std::string why;
	// The refused unload must leave the module open, since releasing `me` next still runs its
	// code.
	EXPECT_FALSE( module->unload( why ) );	// the object's table lives in the module
	host.release( me );						// the last reference: the record is destroyed
	EXPECT_EQ( module->canUnloadNow(), kMoaErr_NoErr );
	EXPECT_TRUE( host.alive().clean() ) << ( host.alive().items.empty() ? "" : host.alive().items[0] );
	EXPECT_TRUE( module->unload( why ) ) << why;
}

TEST( ModuleLoad, AFailedCreationIsDiscardedWithoutLeaks ) {
	Host host;
	std::unique_ptr<Module> module = LoadModule( host );
	ASSERT_NE( module, nullptr );
	// Withheld after loading, so registration succeeds and the failure falls within createObject.
	host.withhold( standin::Service::List );
	// Starts as a non-null pointer that is never followed, so the null check below proves that
	// createObject cleared it.
	IMoaMmXScript * object = reinterpret_cast<IMoaMmXScript *>( &host );
	EXPECT_EQ( module->createObject( &object ), kMoaErr_NoInterface );
	EXPECT_EQ( object, nullptr );
	// A half-made object still counted by the module would give kMoaErr_InUse here.
	EXPECT_EQ( module->canUnloadNow(), kMoaErr_NoErr );
	EXPECT_TRUE( host.alive().clean() ) << ( host.alive().items.empty() ? "" : host.alive().items[0] );
}

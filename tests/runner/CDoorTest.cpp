/*
	The C door against the module's own method table: every method the
	loaded module declares has an entry of the door, and a method the door
	lacks is named, so that a new method of the module cannot be driven
	silently as a no-op through the C door.
*/
#include "runner/CDoor.h"
#include "standin/Host.h"
#include "standin/Module.h"
#include "xtra/QulXTR.h"

#include <gtest/gtest.h>

namespace {

const standin::EntryPoints kLinked = { DllGetClassInfo, DllGetClassForm, DllGetInterface, DllCanUnloadNow, DllGetClassObject };

TEST( CDoor, HasAnEntryForEveryMethodOfTheLoadedModule ) {
	standin::Host host;
	std::string why;
	std::unique_ptr<standin::Module> module = standin::Module::load( host, kLinked, why );
	ASSERT_NE( module, nullptr ) << why;
	ASSERT_FALSE( module->methods().empty() );
	EXPECT_EQ( runner::MethodsWithoutEntry( module->methods() ), std::vector<std::string>() );

	// a method the door does not know, in any spelling of the module's own, is named
	std::vector<standin::Method> more = module->methods();
	more.push_back( { "setFogColour", static_cast<MoaLong>( more.size() ), { "integer" }, { "rgb" } } );
	more.push_back( { "GETQUADLIST", static_cast<MoaLong>( more.size() ), {}, {} } );
	EXPECT_EQ( runner::MethodsWithoutEntry( more ), std::vector<std::string>{ "setFogColour" } );
	module.reset();
	EXPECT_EQ( host.alive().values + host.alive().blocks + host.alive().interfaces, 0u );
}

}

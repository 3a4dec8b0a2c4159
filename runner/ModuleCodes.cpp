/*
===============================================================================

	The table of module codes.

===============================================================================
*/
#include "ModuleCodes.h"

#include "core/TarnwickView.h"
#include "standin/Host.h"

namespace runner {

// Pairs error codes with the side that makes them and a short meaning, and finds a meaning by its
// code. The lookup scans the rows in order, so a code listed twice would get the meaning of the
// earlier row.
const ModuleCode kModuleCodes[] = {
	{ kMoaErr_OutOfMem, "module", "out of memory: the host refused a block or a value" },
	{ kMoaErr_InUse, "module", "the module is still in use: interface objects are alive" },
	{ kMoaErr_NoInterface, "module", "interface not offered, or a view object made without the value or list service" },
	{ kMoaErr_NoClass, "module", "class not in the class table" },
	{ kTnwErrMissingArg, "module", "a declared argument is missing" },
	{ standin::kHostErr_BadType, "stand-in host", "an argument of the wrong kind: a float where an integer is declared, a list, a symbol, ..." },
	{ standin::kHostErr_NoElement, "stand-in host", "no such element in a list" },
	{ standin::kHostErr_Injected, "stand-in host", "a value operation failed on request (--fail-value)" },
	{ standin::kHostErr_BadValue, "stand-in host", "a released or foreign value was used" },
	{ standin::kHostErr_NotList, "stand-in host", "not a list of that kind" },
};

// Counted here because the header declares the array without a bound, so sizeof works only where
// the rows are visible.
const size_t kModuleCodeCount = sizeof( kModuleCodes ) / sizeof( kModuleCodes[0] );

// The text returned is a string literal that the caller must not free, and null has to be checked
// for before printing.
const char * ModuleCodeMeaning( MoaError code ) {
	for ( const ModuleCode & c : kModuleCodes ) {
		if ( c.code == code ) {
			return c.meaning;
		}
	}
	return nullptr;
}

}

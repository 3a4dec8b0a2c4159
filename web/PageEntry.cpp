/*
===============================================================================

	The page's program: nothing but the C interface, which the page calls
	through the exported Page functions once the runtime is ready.

===============================================================================
*/
#include "PageInterface.h"

int main() {
	return 0;
}

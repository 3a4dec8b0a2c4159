/*
===============================================================================

	The page's program: nothing but the C interface, which the page calls
	through the exported Tw functions once the runtime is ready.

===============================================================================
*/
#include "TarnwickWeb.h"

int main() {
	return 0;
}

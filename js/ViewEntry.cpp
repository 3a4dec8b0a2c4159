/*
	The WebAssembly build of the view object's C interface has nothing of
	its own: the library's functions are the module's exports, named in
	CMakeLists.txt and taken from the static library. This file only makes
	a program of it.
*/
#include "core/TarnwickView.h"

static_assert( sizeof( TnwQuad ) == 80, "TarnwickView.mjs reads records of 80 bytes" );

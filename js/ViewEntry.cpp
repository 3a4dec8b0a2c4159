/*
	The WebAssembly build of the view object's C interface has nothing of
	its own: the library's functions are the module's exports, named from
	the header in CMakeLists.txt and taken from the static library. This
	file only makes a program of it, and checks that the records lie where
	TarnwickView.mjs reads them (TarnwickViewLayout.h, made from the header).
*/
#include "core/TarnwickView.h"

#include "TarnwickViewLayout.h"

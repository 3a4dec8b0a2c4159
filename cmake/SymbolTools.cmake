# The tools that read a built file's symbols and exports, chosen once for
# every check that reads them (the module's exports and imports, the view
# library's exports, no x87 code, stripped release binaries):
#   TARNWICK_SYMBOL_MODE  native (an ELF file, read with nm -D) or win32 (a
#                         PE file, read from its export table with objdump)
#   TARNWICK_SYMBOL_TOOL  the tool of that mode
#   TARNWICK_NM           nm for the build's objects and binaries
#   TARNWICK_OBJDUMP      objdump for the build's binaries
# include( cmake/SymbolTools.cmake ) in each CMakeLists whose checks read them.

if ( TARNWICK_WIN32 )
	find_program( TARNWICK_NM NAMES i686-w64-mingw32-nm nm REQUIRED )
	find_program( TARNWICK_OBJDUMP NAMES i686-w64-mingw32-objdump objdump REQUIRED )
	set( TARNWICK_SYMBOL_MODE win32 )
	set( TARNWICK_SYMBOL_TOOL ${TARNWICK_OBJDUMP} )
else()
	find_program( TARNWICK_NM NAMES nm REQUIRED )
	find_program( TARNWICK_OBJDUMP NAMES objdump REQUIRED )
	set( TARNWICK_SYMBOL_MODE native )
	set( TARNWICK_SYMBOL_TOOL ${TARNWICK_NM} )
endif()

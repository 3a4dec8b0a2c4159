# Cross-build for 32-bit Windows with MinGW-w64; tests run under Wine.
set( CMAKE_SYSTEM_NAME Windows )
set( CMAKE_SYSTEM_PROCESSOR i686 )
# TARNWICK_MINGW_THREADS picks the compilers of one thread model (win32 or
# posix); by default the system's choice. The benchmark suite needs posix:
# Google Benchmark uses std::thread, which the win32 model lacks.
if ( TARNWICK_MINGW_THREADS )
	set( CMAKE_C_COMPILER i686-w64-mingw32-gcc-${TARNWICK_MINGW_THREADS} )
	set( CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${TARNWICK_MINGW_THREADS} )
else()
	set( CMAKE_C_COMPILER i686-w64-mingw32-gcc )
	set( CMAKE_CXX_COMPILER i686-w64-mingw32-g++ )
endif()
set( CMAKE_RC_COMPILER i686-w64-mingw32-windres )
set( CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 )
set( CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER )
set( CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY )
set( CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY )
set( CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY )
set( CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run )

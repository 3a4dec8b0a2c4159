# The ES package as an application takes it: npm pack makes the tarball, an
# application of its own installs it (from the file: no registry), the typed
# example is checked by tsc --strict against the installed declarations and
# compiled, and node runs it from the installed package.
#   cmake -DNPM= -DTSC= -DNODE= -DPACKAGE=DIR -DEXAMPLE=example.mts -DWORK=DIR -P PackageTest.cmake
function( run what )
	execute_process( COMMAND ${ARGN} WORKING_DIRECTORY ${cwd} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err )
	if ( NOT rc EQUAL 0 )
		message( FATAL_ERROR "${what} failed (${rc}):\n${out}${err}" )
	endif()
	set( out "${out}" PARENT_SCOPE )
endfunction()

file( REMOVE_RECURSE ${WORK} )
file( MAKE_DIRECTORY ${WORK}/app )
set( cwd ${WORK} )
run( "npm pack" ${NPM} pack ${PACKAGE} --pack-destination ${WORK} --loglevel=error )
string( STRIP "${out}" tarball )
string( REGEX REPLACE ".*\n" "" tarball "${tarball}" )
if ( NOT EXISTS ${WORK}/${tarball} )
	message( FATAL_ERROR "npm pack made no tarball (it said '${out}')" )
endif()
execute_process( COMMAND ${CMAKE_COMMAND} -E tar tzf ${WORK}/${tarball} OUTPUT_VARIABLE listing )
foreach ( f package.json TarnwickView.mjs TarnwickView.d.mts TarnwickViewFacts.mjs tarnwick-view-wasm.mjs tarnwick_view.wasm LICENSE )
	if ( NOT listing MATCHES "package/${f}\n" )
		message( FATAL_ERROR "the tarball ${tarball} has no ${f}:\n${listing}" )
	endif()
endforeach()

file( WRITE ${WORK}/app/package.json "{ \"name\": \"typed-example\", \"private\": true, \"type\": \"module\" }\n" )
set( cwd ${WORK}/app )
run( "npm install of the tarball" ${NPM} install --offline --no-audit --no-fund --loglevel=error ${WORK}/${tarball} )
file( COPY ${EXAMPLE} DESTINATION ${WORK}/app )
get_filename_component( example ${EXAMPLE} NAME )
run( "tsc --strict" ${TSC} --strict --target es2022 --module node16 --moduleResolution node16 --lib es2022,dom
	--outDir out ${example} )
string( REGEX REPLACE "\\.mts$" ".mjs" compiled "${example}" )
run( "the typed example" ${NODE} --no-experimental-fetch out/${compiled} )
if ( NOT out MATCHES "^ok: " )
	message( FATAL_ERROR "the typed example said: ${out}" )
endif()
message( STATUS "${tarball}: ${out}" )

// The standalone tarnwick_view.wasm under node, without emscripten's glue:
// it imports nothing, exports the C interface with malloc and free, gives
// the sample maze's records exactly as examples/embed/embed.c prints them
// natively (through TarnwickView.mjs over the bare instance), and the plain
// example of docs/embedding.md reads the same record as the ES module.
//   node StandaloneTest.mjs BUILD/js EXPECTED
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [ dir, expectedPath ] = process.argv.slice( 2 );
const { tarnwickViewOf, loadTarnwickView } = await import( pathToFileURL( path.join( dir, 'tarnwick-view', 'TarnwickView.mjs' ) ) );
const { readSampleMaze, runSample } = await import( pathToFileURL( path.join( dir, 'SampleMaze.mjs' ) ) );
const { firstRecord } = await import( new URL( './StandaloneExample.mjs', import.meta.url ) );

let failed = 0;
const check = ( ok, what ) => {
	if ( !ok ) {
		console.error( `FAIL: ${what}` );
		failed++;
	}
};

const bytes = readFileSync( path.join( dir, 'tarnwick_view.wasm' ) );
const module = new WebAssembly.Module( bytes );
const imports = WebAssembly.Module.imports( module );
check( imports.length === 0, `the module imports ${imports.map( i => `${i.module}.${i.name}` ).join( ', ' )}` );
const exported = WebAssembly.Module.exports( module ).map( e => e.name );
for ( const name of [ 'memory', 'malloc', 'free', 'TnwViewCreate', 'TnwViewGetQuadList', 'TnwViewVersion', 'TnwViewCodeText' ] ) {
	check( exported.includes( name ), `the module does not export ${name}` );
}
console.log( `tarnwick_view.wasm: ${bytes.length} bytes, ${imports.length} imports, exports ${exported.filter( n => n.startsWith( 'Tnw' ) ).length} Tnw functions` );

const maze = readSampleMaze( readFileSync( path.join( dir, 'SampleMaze.h' ), 'utf8' ) );
const instance = new WebAssembly.Instance( module, {} );
const sample = {};
const actual = runSample( tarnwickViewOf( instance ), maze, sample );
check( actual === readFileSync( expectedPath, 'utf8' ), `the sample's records differ from ${expectedPath}:\n${actual}` );
const digestPath = path.join( path.dirname( expectedPath ), 'records-digest.txt' );
const digest = readFileSync( digestPath, 'utf8' ).split( /\s/ )[0];
check( sample.digest === digest, `the sample's records digest to ${sample.digest}, ${digestPath} says ${digest}` );
console.log( `the sample's records: ${sample.digest}, as natively` );

// the plain example against the ES module's build: the same bits
const plain = await firstRecord( bytes );
const tarnwick = await loadTarnwickView();
const view = tarnwick.createView( 640, 480 );
view.new( [ 1.5707964, 1, 10, 0, 0, 0, 0, 0, 0 ] );
view.setModelVertices( [ [ -1, -1, 3 ], [ 1, -1, 3 ], [ 1, 1, 3 ], [ -1, 1, 3 ] ] );
view.setQuadDB( [ [ 1, 2, 3, 4, 77 ] ] );
const r = view.getQuadListByID( 1, 0 ).records[0];
view.free();
check( plain.code === 0 && plain.record !== null, `the plain example's query gave ${plain.code}` );
const same = plain.record && plain.record.id === r.id && plain.record.membRef === r.membRef && Object.is( plain.record.depth, r.depth ) &&
	plain.record.behind === r.behind && plain.record.corners.every( ( c, i ) => Object.is( c[0], r.quad[i][0] ) && Object.is( c[1], r.quad[i][1] ) );
check( same, `the plain example read ${JSON.stringify( plain.record )}, the ES module ${JSON.stringify( r )}` );

if ( failed !== 0 ) {
	process.exit( 1 );
}
console.log( 'tarnwick_view.wasm: all checks passed' );

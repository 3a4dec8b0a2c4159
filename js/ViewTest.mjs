// TarnwickView.mjs under node: the sample maze gives exactly what
// examples/embed/embed.c prints natively (examples/embed/expected.txt), a
// short count stores what it was given, and views do not share state.
//   node ViewTest.mjs BUILD/js EXPECTED
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [ dir, expectedPath ] = process.argv.slice( 2 );
const { loadTarnwickView, kTnwErrMissingArg } = await import( pathToFileURL( path.join( dir, 'TarnwickView.mjs' ) ) );
const { readSampleMaze, runSample } = await import( pathToFileURL( path.join( dir, 'SampleMaze.mjs' ) ) );

let failed = 0;
const check = ( ok, what ) => {
	if ( !ok ) {
		console.error( `FAIL: ${what}` );
		failed++;
	}
};

const tarnwick = await loadTarnwickView();
const maze = readSampleMaze( readFileSync( path.join( dir, 'SampleMaze.h' ), 'utf8' ) );
const actual = runSample( tarnwick, maze );
check( actual === readFileSync( expectedPath, 'utf8' ), `the sample's records differ from ${expectedPath}:\n${actual}` );

// two views at once: the second's camera does not move the first's records
const a = tarnwick.createView( 640, 480 );
const b = tarnwick.createView( 640, 480 );
for ( const v of [ a, b ] ) {
	v.new( [ 1.5707964, 1, 10, 0, 0, 0, 0, 0, 0 ] );
	v.setModelVertices( [ [ -1, -1, 3 ], [ 1, -1, 3 ], [ 1, 1, 3 ], [ -1, 1, 3 ] ] );
	v.setQuadDB( [ [ 1, 2, 3, 4, 77 ] ] );
}
const before = a.getQuadListByID( 1, 0 ).records[0];
check( b.newViewAndPos( [ 3.14159, 0, 0, 0, 0, 0 ] ) === 0, 'newViewAndPos' );
check( b.getQuadListByID( 1, 0 ).records[0].behind === 15, 'the turned view sees the quad behind it' );
check( JSON.stringify( a.getQuadListByID( 1, 0 ).records[0] ) === JSON.stringify( before ), 'a view kept its records' );
// a short count: the port's first value alone moves x, and the call says values were missing
check( a.setPortParameters( [ 330 ] ) === kTnwErrMissingArg, 'a short count is kTnwErrMissingArg' );
const moved = a.getQuadListByID( 1, 0 ).records[0];
check( moved.quad[0][0] === before.quad[0][0] + 10 && moved.quad[0][1] === before.quad[0][1], 'viewH alone was stored' );
check( before.membRef === 77 && before.id === 1, 'the record carries its ID and member reference' );
a.free();
b.free();

if ( failed !== 0 ) {
	process.exit( 1 );
}
console.log( 'TarnwickView.mjs: all checks passed' );

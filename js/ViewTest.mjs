// TarnwickView.mjs under node: the sample maze gives exactly what
// examples/embed/embed.c prints natively (examples/embed/expected.txt), a
// short count stores what it was given, views do not share state, and bad
// input follows the module's one rule (the table below, printed as it runs).
//   node ViewTest.mjs BUILD/js EXPECTED
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [ dir, expectedPath ] = process.argv.slice( 2 );
const { loadTarnwickView, kTnwOk, kTnwErrMissingArg, kTnwErrBadArgument, kTnwErrOutOfMem } =
	await import( pathToFileURL( path.join( dir, 'tarnwick-view', 'TarnwickView.mjs' ) ) );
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
const sample = {};
const actual = runSample( tarnwick, maze, sample );
check( actual === readFileSync( expectedPath, 'utf8' ), `the sample's records differ from ${expectedPath}:\n${actual}` );
const digestPath = path.join( path.dirname( expectedPath ), 'records-digest.txt' );
const digest = readFileSync( digestPath, 'utf8' ).split( /\s/ )[0];
check( sample.digest === digest, `the sample's records digest to ${sample.digest}, ${digestPath} says ${digest}` );

// one quad 3 units in front of the camera
const kCamera = [ 1.5707964, 1, 10, 0, 0, 0, 0, 0, 0 ];
const kVerts = [ [ -1, -1, 3 ], [ 1, -1, 3 ], [ 1, 1, 3 ], [ -1, 1, 3 ] ];
const oneQuad = ( membRef = 77 ) => {
	const v = tarnwick.createView( 640, 480 );
	v.new( kCamera );
	v.setModelVertices( kVerts );
	v.setQuadDB( [ [ 1, 2, 3, 4, membRef ] ] );
	return v;
};
const quad1 = v => v.getQuadListByID( 1, 0 ).records[0];

// two views at once: the second's camera does not move the first's records
const a = oneQuad();
const b = oneQuad();
const before = quad1( a );
check( b.newViewAndPos( [ 3.14159, 0, 0, 0, 0, 0 ] ) === 0, 'newViewAndPos' );
check( quad1( b ).behind === 15, 'the turned view sees the quad behind it' );
check( JSON.stringify( quad1( a ) ) === JSON.stringify( before ), 'a view kept its records' );
// a short count: the port's first value alone moves x, and the call says values were missing
check( a.setPortParameters( [ 330 ] ) === kTnwErrMissingArg, 'a short count is kTnwErrMissingArg' );
const moved = quad1( a );
check( moved.quad[0][0] === before.quad[0][0] + 10 && moved.quad[0][1] === before.quad[0][1], 'viewH alone was stored' );
check( before.membRef === 77 && before.id === 1, 'the record carries its ID and member reference' );
a.free();
b.free();

// Bad input, one row a kind: what the call gives (a code, or the error it
// throws), and what the view holds after it (each row on a fresh view).
const outcome = fn => {
	try {
		const r = fn();
		return typeof r === 'object' ? `code ${r.code}, ${r.records.length} records` : `code ${r}`;
	} catch ( e ) {
		return e.constructor.name;
	}
};
const name = code => ( { [kTnwOk]: 'kTnwOk', [kTnwErrBadArgument]: 'kTnwErrBadArgument', [kTnwErrMissingArg]: 'kTnwErrMissingArg',
	[kTnwErrOutOfMem]: 'kTnwErrOutOfMem' } )[code];
const code = c => `code ${c}`;
const x0 = before.quad[0][0];
const rows = [
	// the values of a number method
	{ what: 'new( 5 ): not an array', call: v => v.new( 5 ), gives: 'TypeError' },
	{ what: "setPortParameters( [ 330, '1', 1 ] ): a string", call: v => v.setPortParameters( [ 330, '1', 1 ] ), gives: code( kTnwErrBadArgument ),
	  after: v => quad1( v ).quad[0][0] === x0 + 10, holds: 'viewH stored, the rest not' },
	{ what: 'setPortParameters( [ NaN, 240, 1 ] ): NaN is a float', call: v => v.setPortParameters( [ NaN, 240, 1 ] ), gives: code( kTnwOk ),
	  after: v => Number.isNaN( quad1( v ).quad[0][0] ), holds: 'x is NaN' },
	{ what: 'setPortParameters( [ 320, 240, 1, 9 ] ): an extra value', call: v => v.setPortParameters( [ 320, 240, 1, 9 ] ), gives: code( kTnwOk ),
	  after: v => quad1( v ).quad[0][0] === x0, holds: 'the three stored' },
	{ what: 'setGridParameters( [ 2, 2.5, 1, 4 ] ): a fraction', call: v => v.setGridParameters( [ 2, 2.5, 1, 4 ] ), gives: code( kTnwErrBadArgument ) },
	{ what: 'setGridParameters( [ 2 ** 31, 2, 1, 4 ] ): out of range', call: v => v.setGridParameters( [ 2 ** 31, 2, 1, 4 ] ), gives: code( kTnwErrBadArgument ) },
	{ what: 'setGridParameters( [ NaN, 2, 1, 4 ] ): NaN', call: v => v.setGridParameters( [ NaN, 2, 1, 4 ] ), gives: code( kTnwErrBadArgument ) },
	// the elements of a list
	{ what: 'setQuadDB( [ [ 1, 2, 3, 4, 77.5 ] ] ): a fraction in a list', call: v => v.setQuadDB( [ [ 1, 2, 3, 4, 77.5 ] ] ), gives: code( kTnwOk ),
	  after: v => quad1( v ).membRef === 0, holds: 'membRef 0' },
	{ what: 'setQuadDB( [ [ 1, 2, 3, 4, 2 ** 32 + 77 ] ] ): out of range in a list', call: v => v.setQuadDB( [ [ 1, 2, 3, 4, 2 ** 32 + 77 ] ] ),
	  gives: code( kTnwOk ), after: v => quad1( v ).membRef === 0, holds: 'membRef 0, not 77' },
	{ what: "setQuadDB( [ [ 1, 2, 3, 4, '77' ] ] ): a string in a list", call: v => v.setQuadDB( [ [ 1, 2, 3, 4, '77' ] ] ), gives: code( kTnwOk ),
	  after: v => quad1( v ).membRef === 0, holds: 'membRef 0' },
	{ what: 'setQuadDB( [ [ 1, 2, 3 ] ] ): fields missing', call: v => v.setQuadDB( [ [ 1, 2, 3 ] ] ), gives: code( kTnwOk ),
	  after: v => quad1( v ).behind === 8, holds: 'vertex4 0: the corner names no vertex' },
	{ what: 'setQuadDB( [ 5 ] ): a quad not an array', call: v => v.setQuadDB( [ 5 ] ), gives: 'TypeError',
	  after: v => quad1( v ).membRef === 77, holds: 'the database unchanged' },
	{ what: "setModelVertices( [ ...3 of them, [ -1, 'a', 3 ] ] ): a string coordinate", call: v => v.setModelVertices( [ ...kVerts.slice( 0, 3 ), [ -1, 'a', 3 ] ] ),
	  gives: code( kTnwOk ), after: v => quad1( v ).quad[3][1] === 240, holds: 'y 0: corner 4 at the stage\'s middle height' },
	{ what: 'setModelVertices( [ [ 0, 0, 3 ], null ] ): a vertex not an array', call: v => v.setModelVertices( [ [ 0, 0, 3 ], null ] ), gives: 'TypeError',
	  after: v => quad1( v ).quad[0][0] === x0, holds: 'the model unchanged' },
	{ what: 'setModelVertices( new Array( 4e8 ) ): too large for the memory', call: v => v.setModelVertices( new Array( 4e8 ) ), gives: 'RangeError',
	  after: v => quad1( v ).quad[0][0] === x0, holds: 'the model unchanged' },
	{ what: 'setGridLookUpTable( [ [ 5 ] ] ): a cell not an object', call: v => v.setGridLookUpTable( [ [ 5 ] ] ), gives: 'TypeError' },
	{ what: 'setGridLookUpTable( [ [ null, { floor: 1.5 } ] ] ): empty cells', call: v => v.setGridLookUpTable( [ [ null, { floor: 1.5 } ] ] ),
	  gives: code( kTnwOk ) },
	// a query's integers, and a freed view
	{ what: 'getQuadListByID( 1.5, 0 ): a fraction', call: v => v.getQuadListByID( 1.5, 0 ), gives: `code ${kTnwErrBadArgument}, 0 records` },
	{ what: "getQuadListByID( '1', 0 ): a string", call: v => v.getQuadListByID( '1', 0 ), gives: `code ${kTnwErrBadArgument}, 0 records` },
	{ what: 'getQuadListByID( 1, 2 ** 31 ): out of range', call: v => v.getQuadListByID( 1, 2 ** 31 ), gives: `code ${kTnwErrBadArgument}, 0 records` },
	{ what: 'getQuadList() of a freed view', call: v => ( v.free(), v.getQuadList() ), gives: `code ${kTnwErrBadArgument}, 0 records` },
	{ what: 'new() of a freed view', call: v => ( v.free(), v.new( kCamera ) ), gives: code( kTnwErrBadArgument ) },
	{ what: 'createView( 640.5, 480 ): a fraction', call: () => tarnwick.createView( 640.5, 480 ), gives: 'TypeError' },
];
for ( const row of rows ) {
	const v = oneQuad();
	const got = outcome( () => row.call( v ) );
	const held = row.after ? row.after( v ) : true;
	const shown = got.replace( /code (-?\d+)/, ( m, c ) => name( Number( c ) ) ?? m );
	console.log( `${row.what.padEnd( 66 )} -> ${shown}${row.holds ? `; ${row.holds}` : ''}` );
	check( got === row.gives && held, `${row.what}: gave ${got}, not ${row.gives}${held ? '' : `, or the view does not hold: ${row.holds}`}` );
	v.free();
}

if ( failed !== 0 ) {
	process.exit( 1 );
}
console.log( 'TarnwickView.mjs: all checks passed' );

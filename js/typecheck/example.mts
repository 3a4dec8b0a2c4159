// A typed application of the package, as its users write one: checked by
// tsc --strict against the package's declarations (so a wrong declaration
// fails), then run by node from the installed package.
import { loadTarnwickView, kTnwOk, kTnwErrBadArgument } from 'tarnwick-view';
import type { Code, QueryResult, QuadRecord, View } from 'tarnwick-view';

const tarnwick = await loadTarnwickView();
const view: View = tarnwick.createView( 640, 480 );
const codes: Code[] = [
	view.new( [ 1.5707964, 1, 10, 0, 0, 0, 0, 0, 0 ] ),
	view.setModelVertices( [ [ -1, -1, 3 ], [ 1, -1, 3 ], [ 1, 1, 3 ], [ -1, 1, 3 ] ] ),
	view.setQuadDB( [ [ 1, 2, 3, 4, 77 ] ] ),
];
const result: QueryResult = view.getQuadListByID( 1, 0 );
const first: QuadRecord | undefined = result.records[0];
const x: number = first ? first.quad[0][0] : NaN;
// the declarations are no silent any: each of these is an error they must report
// @ts-expect-error: start is a number
view.getQuadListByID( '1', 0 );
// @ts-expect-error: a record has no field of that name
void first?.corners;
// @ts-expect-error: the code is a number, not a string
const wrong: string = view.setPortParameters( [ 320, 240, 1 ] );
void wrong;
view.free();
const freed: QueryResult = view.getQuadList();
const ok = codes.every( c => c === kTnwOk ) && result.code === kTnwOk && first?.membRef === 77 &&
	Number.isFinite( x ) && freed.code === kTnwErrBadArgument && freed.records.length === 0;
console.log( `${ok ? 'ok' : 'FAILED'}: version ${tarnwick.version()}, ${result.records.length} record, ` +
	`a freed view: ${tarnwick.codeText( freed.code )}` );
if ( !ok ) {
	throw new Error( 'the typed example did not get what it should' );
}

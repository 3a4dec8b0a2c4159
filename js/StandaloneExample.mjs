/*
	StandaloneExample.mjs: the standalone tarnwick_view.wasm in plain
	WebAssembly, as docs/embedding.md shows it: no glue, no imports. The
	host allocates the input arrays with the module's malloc, lays them out
	as the header's records (32-bit: every int and float 4 bytes, little
	endian, a TnwQuad 80 bytes with its corners as doubles from byte 16),
	and reads the records the view owns.
		node StandaloneExample.mjs tarnwick_view.wasm
*/
import { readFileSync } from 'node:fs';

export async function firstRecord( bytes ) {
	const { instance } = await WebAssembly.instantiate( bytes, {} );	// nothing to import
	const m = instance.exports;
	m._initialize();	// the C runtime's start, once
	const data = () => new DataView( m.memory.buffer );	// again after every call: memory may grow

	const out = m.malloc( 8 );	// TnwView *, or a record pointer and a count
	m.TnwViewCreate( 0, 640, 480, out );	// allocator NULL: the module's malloc and free
	const view = data().getUint32( out, true );

	const camera = m.malloc( 9 * 4 );	// alpha, near, far, phi, theta, psi, a, b, h
	[ 1.5707964, 1, 10, 0, 0, 0, 0, 0, 0 ].forEach( ( v, i ) => data().setFloat32( camera + 4 * i, v, true ) );
	m.TnwViewNew( view, camera, 9 );
	const verts = m.malloc( 4 * 12 );	// TnwVertex: x, y, z
	[ -1, -1, 3, 1, -1, 3, 1, 1, 3, -1, 1, 3 ].forEach( ( v, i ) => data().setFloat32( verts + 4 * i, v, true ) );
	m.TnwViewSetModelVertices( view, verts, 4 );
	const quad = m.malloc( 20 );	// TnwQuadDef: vertex1 .. vertex4, membRef
	[ 1, 2, 3, 4, 77 ].forEach( ( v, i ) => data().setInt32( quad + 4 * i, v, true ) );
	m.TnwViewSetQuadDB( view, quad, 1 );
	[ camera, verts, quad ].forEach( p => m.free( p ) );	// read during the call only

	const code = m.TnwViewGetQuadListByID( view, 1, 0, out, out + 4 );
	const d = data();
	const p = d.getUint32( out, true );	// NULL and 0 when the query failed
	const record = d.getInt32( out + 4, true ) === 0 ? null : {
		id: d.getInt32( p, true ),
		membRef: d.getInt32( p + 4, true ),
		depth: d.getFloat32( p + 8, true ),
		behind: d.getUint32( p + 12, true ),
		corners: [ 0, 1, 2, 3 ].map( c => [ d.getFloat64( p + 16 + 16 * c, true ), d.getFloat64( p + 24 + 16 * c, true ) ] ),
	};
	m.TnwViewFree( view );	// the records go with it
	m.free( out );
	return { code, record };
}

if ( import.meta.url === `file://${process.argv[1]}` ) {
	console.log( JSON.stringify( await firstRecord( readFileSync( process.argv[2] ) ) ) );
}

/*
	TarnwickView.mjs: the view object of Tarnwick for JavaScript, an ES
	module over the C interface (TarnwickView.h) compiled to WebAssembly.
	It computes what the plug-in module computes, bit for bit.

		import { loadTarnwickView } from './TarnwickView.mjs';
		const tarnwick = await loadTarnwickView();
		const view = tarnwick.createView( 640, 480 );
		view.new( [ alpha, near, far, phi, theta, psi, a, b, h ] );
		view.setModelVertices( [ [ x, y, z ], ... ] );
		view.setQuadDB( [ [ v1, v2, v3, v4, membRef ], ... ] );
		view.setGridParameters( [ dimx, dimy, verticesScale, numRaysPerView ] );
		view.setGridLookUpTable( [ [ { north, south, east, west, floor, roof }, ... ], ... ] );
		const { code, records } = view.getQuadList();
		view.free();

	Every method returns the C interface's code (kTnwOk, 0, on success).
	The number methods store the first values.length values, as a script's
	arguments are stored, and return kTnwErrMissingArg when fewer than the
	method declares were given. Records are plain objects, copied out of
	the view: { id, quad: [ [ x, y ] x 4 ], depth, membRef, behind }.
	A view holds WebAssembly memory until free(); views are independent.
*/
import TarnwickViewWasm from './tarnwick-view-wasm.mjs';

export const kTnwOk = 0;
export const kTnwErrOutOfMem = -2147221502;	   // 0x80040002
export const kTnwErrBadArgument = -2147221500; // 0x80040004
export const kTnwErrMissingArg = -2147221498;  // 0x80040006

// record layouts of TarnwickView.h (the core pins them with static_assert)
const kQuadBytes = 80;	 // id, membRef, depth, behind, then corners[4][2] as doubles at 16
const kCellFields = [ 'north', 'south', 'east', 'west', 'floor', 'roof' ];

class View {
	constructor( wasm, handle ) {
		this.wasm = wasm;
		this.handle = handle;
	}

	// count values of type ('float' or 'i32') in a fresh block, freed after fn
	withArray( values, type, fn ) {
		const w = this.wasm;
		const bytes = Math.max( values.length, 1 ) * 4;
		const p = w._malloc( bytes );
		values.forEach( ( v, i ) => w.setValue( p + 4 * i, v, type ) );
		try {
			return fn( p );
		} finally {
			w._free( p );
		}
	}

	floats( fn, values ) {
		return this.withArray( values, 'float', p => fn( this.handle, p, values.length ) );
	}

	new( values ) { return this.floats( this.wasm._TnwViewNew, values ); }
	newViewAndPos( values ) { return this.floats( this.wasm._TnwViewNewViewAndPos, values ); }
	setPortParameters( values ) { return this.floats( this.wasm._TnwViewSetPortParameters, values ); }

	setModelVertices( vertices ) {
		const flat = [];
		for ( const v of vertices ) {
			flat.push( v[0] ?? 0, v[1] ?? 0, v[2] ?? 0 );
		}
		return this.withArray( flat, 'float', p => this.wasm._TnwViewSetModelVertices( this.handle, p, vertices.length ) );
	}

	setQuadDB( quads ) {
		const flat = [];
		for ( const q of quads ) {
			for ( let k = 0; k < 5; k++ ) {
				flat.push( q[k] | 0 );
			}
		}
		return this.withArray( flat, 'i32', p => this.wasm._TnwViewSetQuadDB( this.handle, p, quads.length ) );
	}

	// [ dimx, dimy, verticesScale, numRaysPerView ], the first values.length of them
	setGridParameters( values ) {
		const w = this.wasm;
		const p = w._malloc( 16 );
		[ 'i32', 'i32', 'float', 'i32' ].forEach( ( type, i ) => w.setValue( p + 4 * i, i < values.length ? values[i] : 0, type ) );
		try {
			return w._TnwViewSetGridParameters( this.handle, p, values.length );
		} finally {
			w._free( p );
		}
	}

	// columns of cells, cells objects with any of the six keys (missing keys are 0)
	setGridLookUpTable( columns ) {
		const rows = columns.reduce( ( m, c ) => Math.max( m, c.length ), 0 );
		const flat = new Array( columns.length * rows * 6 ).fill( 0 );
		columns.forEach( ( column, i ) => column.forEach( ( cell, j ) => kCellFields.forEach( ( key, k ) => {
			flat[( i * rows + j ) * 6 + k] = ( cell && cell[key] ) | 0;
		} ) ) );
		return this.withArray( flat, 'i32', p => this.wasm._TnwViewSetGridLookUpTable( this.handle, p, columns.length, rows ) );
	}

	query( fn ) {
		const w = this.wasm;
		const out = w._malloc( 8 );
		try {
			const code = fn( out, out + 4 );
			const base = w.getValue( out, 'i32' );
			const count = w.getValue( out + 4, 'i32' );
			const records = [];
			for ( let r = 0; r < count; r++ ) {
				const p = base + r * kQuadBytes;
				const quad = [];
				for ( let c = 0; c < 4; c++ ) {
					quad.push( [ w.getValue( p + 16 + 16 * c, 'double' ), w.getValue( p + 24 + 16 * c, 'double' ) ] );
				}
				records.push( {
					id: w.getValue( p, 'i32' ),
					quad,
					depth: w.getValue( p + 8, 'float' ),
					membRef: w.getValue( p + 4, 'i32' ),
					behind: w.getValue( p + 12, 'i32' ) >>> 0,
				} );
			}
			return { code, records };
		} finally {
			w._free( out );
		}
	}

	getQuadList() {
		return this.query( ( records, count ) => this.wasm._TnwViewGetQuadList( this.handle, records, count ) );
	}

	getQuadListByID( start, count ) {
		return this.query( ( records, n ) => this.wasm._TnwViewGetQuadListByID( this.handle, start | 0, count | 0, records, n ) );
	}

	free() {
		if ( this.handle !== 0 ) {
			this.wasm._TnwViewFree( this.handle );
			this.handle = 0;
		}
	}
}

class TarnwickView {
	constructor( wasm ) {
		this.wasm = wasm;
	}

	// a new view for a stage of width x height pixels; throws when the view cannot be made
	createView( stageWidth, stageHeight ) {
		const w = this.wasm;
		const out = w._malloc( 4 );
		try {
			const code = w._TnwViewCreate( 0, stageWidth | 0, stageHeight | 0, out );
			if ( code !== kTnwOk ) {
				throw new Error( `TnwViewCreate: 0x${( code >>> 0 ).toString( 16 ).toUpperCase()}` );
			}
			return new View( w, w.getValue( out, 'i32' ) );
		} finally {
			w._free( out );
		}
	}
}

// the WebAssembly instantiated once per call. Under node the factory of this
// emscripten names __dirname, which an ES module does not have; the
// WebAssembly is inside the file, so the folder is all it needs.
export async function loadTarnwickView() {
	const node = typeof process === 'object' && typeof process.versions === 'object' && typeof process.versions.node === 'string';
	if ( node && typeof globalThis.__dirname === 'undefined' ) {
		globalThis.__dirname = decodeURIComponent( new URL( '.', import.meta.url ).pathname );
	}
	return new TarnwickView( await TarnwickViewWasm() );
}

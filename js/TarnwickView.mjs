/*
	TarnwickView.mjs: the view object of Tarnwick for JavaScript, an ES
	module over the C interface (TarnwickView.h) compiled to WebAssembly.
	It computes what the plug-in module computes, bit for bit.

		import { loadTarnwickView } from 'tarnwick-view';
		const tarnwick = await loadTarnwickView();
		const view = tarnwick.createView( 640, 480 );
		view.new( [ alpha, near, far, phi, theta, psi, a, b, h ] );
		view.setModelVertices( [ [ x, y, z ], ... ] );
		view.setQuadDB( [ [ v1, v2, v3, v4, membRef ], ... ] );
		view.setGridParameters( [ dimx, dimy, verticesScale, numRaysPerView ] );
		view.setGridLookUpTable( [ [ { north, south, east, west, floor, roof }, ... ], ... ] );
		const { code, records } = view.getQuadList();
		view.free();

	loadTarnwickView() runs the WebAssembly of this package (emscripten's
	build); tarnwickViewOf( instance ) runs the same methods over an
	instance of the standalone tarnwick_view.wasm.

	Every method returns the C interface's code (kTnwOk, 0, on success). The
	number methods store the first values.length values, as a script's
	arguments are stored, and return kTnwErrMissingArg when fewer than the
	method declares were given; values past the declared number are not
	read. Records are plain objects, copied out of the view:
	{ id, quad: [ [ x, y ] x 4 ], depth, membRef, behind }. A failed query
	gives no records: { code, records: [] }.

	Input, one rule for every method:
	- an argument that must be an array (the values, the vertices, the
	  quads, the columns, each vertex, quad and column) and is not one, or
	  a cell that is no object (undefined and null are empty cells): a
	  TypeError, and the view is unchanged;
	- a float (the camera, the port, a coordinate, verticesScale): any
	  number, NaN and the infinities included, rounded to single precision;
	- an integer (dimx, dimy, numRaysPerView, a quad's field, a cell's
	  field, start, count): a number that is an integer from -2^31 to
	  2^31 - 1; a fraction, NaN, an infinity, a number out of that range or
	  anything but a number does not convert (never rounded or wrapped);
	- a value that does not convert, among a method's values: the values
	  before it are stored, as the plug-in does with a script's argument it
	  cannot read, and the method returns kTnwErrBadArgument
	  (getQuadListByID: no query, no records); inside a list (a vertex, a
	  quad, a cell) it is 0, as a missing element is, as the plug-in reads
	  such a list element;
	- an input whose array cannot be had in the WebAssembly memory: a
	  RangeError, and the view is unchanged; blocks the view itself cannot
	  have: kTnwErrOutOfMem, as the C interface says.
	A view holds WebAssembly memory until free(); views are independent.
*/
import { codes, functions, layouts } from './TarnwickViewFacts.mjs';

export const { kTnwOk, kTnwErrOutOfMem, kTnwErrBadArgument, kTnwErrMissingArg, kTnwErrMisaligned } = codes;

const kInt32Min = -2147483648;
const kInt32Max = 2147483647;
const kMaxBlock = 2147483647;	// no block of 32-bit WebAssembly memory can be larger
const kCellFields = Object.keys( layouts.TnwCell.fields );

const isList = v => Array.isArray( v ) || ( ArrayBuffer.isView( v ) && !( v instanceof DataView ) );
const kind = v => ( v === null ? 'null' : Array.isArray( v ) ? 'an array' : typeof v );
const needList = ( v, what ) => {
	if ( !isList( v ) ) {
		throw new TypeError( `${what} must be an array, not ${kind( v )}` );
	}
};
// a float, or undefined when v does not convert
const asFloat = v => ( typeof v === 'number' ? Math.fround( v ) : undefined );
// an int32, or undefined when v does not convert
const asInt = v => ( Number.isInteger( v ) && v >= kInt32Min && v <= kInt32Max ? v : undefined );

// what a module instance offers: its functions by C name, malloc, free and its memory
class Calls {
	constructor( fn, buffer ) {
		this.fn = fn;
		this.buffer = buffer;
	}
	data() { return new DataView( this.buffer() ); }

	// a block of bytes for fill( data, p ), freed after use( p ); RangeError when it cannot be had
	withBlock( bytes, fill, use ) {
		const p = bytes <= kMaxBlock ? this.fn.malloc( Math.max( bytes, 1 ) ) : 0;
		if ( p === 0 ) {
			throw new RangeError( `no room for an input of ${bytes} bytes in the WebAssembly memory` );
		}
		try {
			fill( this.data(), p );
			return use( p );
		} finally {
			this.fn.free( p );
		}
	}

	cString( p ) {
		const bytes = new Uint8Array( this.buffer() );
		let end = p;
		while ( bytes[end] !== 0 ) {
			end++;
		}
		return new TextDecoder().decode( bytes.subarray( p, end ) );
	}
}

const put = ( data, p, type, v ) => {
	if ( type === 'f32' ) {
		data.setFloat32( p, v, true );
	} else {
		data.setInt32( p, v, true );
	}
};

class View {
	constructor( calls, handle ) {
		this.calls = calls;
		this.handle = handle;
	}

	// the first of values converted by types in turn, stopping at one that does not convert
	scalars( values, types, what, call ) {
		needList( values, what );
		const n = Math.min( values.length, types.length );
		const converted = [];
		for ( let i = 0; i < n; i++ ) {
			const v = types[i] === 'f32' ? asFloat( values[i] ) : asInt( values[i] );
			if ( v === undefined ) {
				break;
			}
			converted.push( v );
		}
		const code = this.calls.withBlock( types.length * 4,
			( data, p ) => converted.forEach( ( v, i ) => put( data, p + 4 * i, types[i], v ) ),
			p => call( this.handle, p, converted.length ) );
		return converted.length < n ? kTnwErrBadArgument : code;
	}

	// count records of bytes each, each filled by fill( data, p, element ) from a list
	records( list, what, layout, fill, call ) {
		needList( list, what );
		const count = list.length;
		return this.calls.withBlock( count * layout.bytes, ( data, p ) => {
			for ( let i = 0; i < count; i++ ) {
				fill( data, p + i * layout.bytes, list[i], i );
			}
		}, p => call( this.handle, p, count ) );
	}

	new( values ) {
		return this.scalars( values, Array( 9 ).fill( 'f32' ), 'new: the values', this.calls.fn.TnwViewNew );
	}
	newViewAndPos( values ) {
		return this.scalars( values, Array( 6 ).fill( 'f32' ), 'newViewAndPos: the values', this.calls.fn.TnwViewNewViewAndPos );
	}
	setPortParameters( values ) {
		return this.scalars( values, Array( 3 ).fill( 'f32' ), 'setPortParameters: the values', this.calls.fn.TnwViewSetPortParameters );
	}
	setGridParameters( values ) {
		const f = layouts.TnwGrid.fields;
		const types = [ f.dimx.type, f.dimy.type, f.verticesScale.type, f.numRaysPerView.type ];
		return this.scalars( values, types, 'setGridParameters: the values', this.calls.fn.TnwViewSetGridParameters );
	}

	setModelVertices( vertices ) {
		const f = layouts.TnwVertex.fields;
		return this.records( vertices, 'setModelVertices: the vertices', layouts.TnwVertex, ( data, p, v, i ) => {
			needList( v, `setModelVertices: vertex ${i + 1}` );
			[ f.x, f.y, f.z ].forEach( ( field, k ) => data.setFloat32( p + field.offset, asFloat( v[k] ) ?? 0, true ) );
		}, this.calls.fn.TnwViewSetModelVertices );
	}

	setQuadDB( quads ) {
		const f = layouts.TnwQuadDef.fields;
		return this.records( quads, 'setQuadDB: the quads', layouts.TnwQuadDef, ( data, p, q, i ) => {
			needList( q, `setQuadDB: quad ${i + 1}` );
			[ f.vertex1, f.vertex2, f.vertex3, f.vertex4, f.membRef ].forEach(
				( field, k ) => data.setInt32( p + field.offset, asInt( q[k] ) ?? 0, true ) );
		}, this.calls.fn.TnwViewSetQuadDB );
	}

	// columns of cells, cell (x, y) is columns[x - 1][y - 1]; a short column is padded with empty cells
	setGridLookUpTable( columns ) {
		needList( columns, 'setGridLookUpTable: the columns' );
		columns.forEach( ( c, i ) => needList( c, `setGridLookUpTable: column ${i + 1}` ) );
		const rows = columns.reduce( ( m, c ) => Math.max( m, c.length ), 0 );
		const layout = layouts.TnwCell;
		const fields = layout.fields;
		return this.calls.withBlock( columns.length * rows * layout.bytes, ( data, p ) => {
			columns.forEach( ( column, i ) => {
				for ( let j = 0; j < rows; j++ ) {
					const cell = column[j];
					if ( cell !== undefined && cell !== null && typeof cell !== 'object' ) {
						throw new TypeError( `setGridLookUpTable: cell (${i + 1}, ${j + 1}) must be an object, not ${kind( cell )}` );
					}
					const at = p + ( i * rows + j ) * layout.bytes;
					for ( const key of kCellFields ) {
						data.setInt32( at + fields[key].offset, asInt( cell?.[key] ) ?? 0, true );
					}
				}
			} );
		}, p => this.calls.fn.TnwViewSetGridLookUpTable( this.handle, p, columns.length, rows ) );
	}

	// runs a query with its two outputs (a record pointer and a count, cleared
	// first), and copies out the records it gave
	query( call ) {
		let code = kTnwErrBadArgument;
		let base = 0;
		let count = 0;
		this.calls.withBlock( 8, ( data, p ) => {
			data.setInt32( p, 0, true );
			data.setInt32( p + 4, 0, true );
		}, p => {
			code = call( p, p + 4 );
			const data = this.calls.data();
			base = data.getUint32( p, true );
			count = data.getInt32( p + 4, true );
		} );
		const records = [];
		if ( base === 0 || count <= 0 ) {
			return { code, records };
		}
		const data = this.calls.data();
		const f = layouts.TnwQuad.fields;
		for ( let r = 0; r < count; r++ ) {
			const p = base + r * layouts.TnwQuad.bytes;
			const corner = c => [ data.getFloat64( p + f.corners.offset + 16 * c, true ), data.getFloat64( p + f.corners.offset + 16 * c + 8, true ) ];
			records.push( {
				id: data.getInt32( p + f.id.offset, true ),
				quad: [ corner( 0 ), corner( 1 ), corner( 2 ), corner( 3 ) ],
				depth: data.getFloat32( p + f.depth.offset, true ),
				membRef: data.getInt32( p + f.membRef.offset, true ),
				behind: data.getUint32( p + f.behind.offset, true ),
			} );
		}
		return { code, records };
	}

	getQuadList() {
		return this.query( ( records, count ) => this.calls.fn.TnwViewGetQuadList( this.handle, records, count ) );
	}

	getQuadListByID( start, count ) {
		const s = asInt( start );
		const n = asInt( count );
		if ( s === undefined || n === undefined ) {
			return { code: kTnwErrBadArgument, records: [] };
		}
		return this.query( ( records, num ) => this.calls.fn.TnwViewGetQuadListByID( this.handle, s, n, records, num ) );
	}

	free() {
		if ( this.handle !== 0 ) {
			this.calls.fn.TnwViewFree( this.handle );
			this.handle = 0;
		}
	}
}

class TarnwickView {
	constructor( calls ) {
		this.calls = calls;
	}

	// a new view for a stage of width x height pixels (integers, as the integer rule says);
	// throws a TypeError for a bad size and an Error when the view cannot be made
	createView( stageWidth, stageHeight ) {
		const w = asInt( stageWidth );
		const h = asInt( stageHeight );
		if ( w === undefined || h === undefined ) {
			throw new TypeError( `createView: the stage size must be two 32-bit integers, not ${stageWidth} x ${stageHeight}` );
		}
		let code = kTnwOk;
		let handle = 0;
		this.calls.withBlock( 4, ( data, p ) => data.setInt32( p, 0, true ), p => {
			code = this.calls.fn.TnwViewCreate( 0, w, h, p );
			handle = this.calls.data().getUint32( p, true );
		} );
		if ( code !== kTnwOk ) {
			throw new Error( `TnwViewCreate: ${this.codeText( code )} (0x${( code >>> 0 ).toString( 16 ).toUpperCase()})` );
		}
		return new View( this.calls, handle );
	}

	// the library's version, major * 10000 + minor * 100 + patch
	version() { return this.calls.fn.TnwViewVersion(); }

	// the text of a code
	codeText( code ) { return this.calls.cString( this.calls.fn.TnwViewCodeText( code | 0 ) >>> 0 ); }
}

// the functions of an instance by their C names, from names as the instance spells them
function callsOf( named, buffer ) {
	const fn = { malloc: named( 'malloc' ), free: named( 'free' ) };
	for ( const name of functions ) {
		fn[name] = named( name );
		if ( typeof fn[name] !== 'function' ) {
			throw new TypeError( `the WebAssembly module has no function ${name}` );
		}
	}
	return new Calls( fn, buffer );
}

const started = new WeakSet();

// the methods over an instance of the standalone tarnwick_view.wasm (no
// imports): its start function runs once, here, if it has not yet run
export function tarnwickViewOf( instance ) {
	const e = instance.exports;
	if ( typeof e._initialize === 'function' && !started.has( instance ) ) {
		started.add( instance );
		e._initialize();
	}
	return new TarnwickView( callsOf( name => e[name], () => e.memory.buffer ) );
}

// the WebAssembly of this package, instantiated once per call. Under node
// the factory of this emscripten names __dirname, which an ES module does
// not have; the WebAssembly is inside the file, so the folder is all it needs.
export async function loadTarnwickView() {
	const node = typeof process === 'object' && typeof process.versions === 'object' && typeof process.versions.node === 'string';
	if ( node && typeof globalThis.__dirname === 'undefined' ) {
		globalThis.__dirname = decodeURIComponent( new URL( '.', import.meta.url ).pathname );
	}
	const { default: TarnwickViewWasm } = await import( './tarnwick-view-wasm.mjs' );
	const wasm = await TarnwickViewWasm();
	return new TarnwickView( callsOf( name => wasm[`_${name}`], () => wasm.HEAPU8.buffer ) );
}

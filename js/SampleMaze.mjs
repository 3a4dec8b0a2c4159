/*
	SampleMaze.mjs: the sample maze of examples/embed/SampleMaze.h read
	from that file's text, and the run examples/embed/embed.c makes of it,
	written the way that program prints it. The tests of TarnwickView.mjs
	(node and the browser) compare this run with the C program's output.
*/

// the arrays of SampleMaze.h, by name: numbers in the order written
export function readSampleMaze( text ) {
	const arrays = {};
	const re = /static const \w+ (\w+)(?:\[[^\]]*\])? = \{([\s\S]*?)\};/g;
	let m;
	while ( ( m = re.exec( text ) ) !== null ) {
		arrays[m[1]] = m[2].match( /-?[0-9][0-9.e+-]*/g ).map( Number );
	}
	const defines = {};
	for ( const d of text.matchAll( /#define (\w+) (\d+)/g ) ) {
		defines[d[1]] = Number( d[2] );
	}
	const group = ( flat, n ) => Array.from( { length: flat.length / n }, ( _, i ) => flat.slice( i * n, i * n + n ) );
	const keys = [ 'north', 'south', 'east', 'west', 'floor', 'roof' ];
	const cells = group( arrays.kSampleCells, 6 ).map( c => Object.fromEntries( keys.map( ( k, i ) => [ k, c[i] ] ) ) );
	const columns = group( cells, defines.kSampleRows );
	return {
		camera: arrays.kSampleCamera,
		grid: arrays.kSampleGrid,
		vertices: group( arrays.kSampleVertices, 3 ),
		quads: group( arrays.kSampleQuads, 5 ),
		columns,
	};
}

// printf's %.4f for the numbers of these records
const fixed = x => x.toFixed( 4 );

// FNV-1a (32 bits) of records laid out as the header's TnwQuad, 80 bytes
// each (examples/embed/records-digest.txt, checked natively by core_view_tests)
export function recordsDigest( records, h = 0x811c9dc5 ) {
	const data = new DataView( new ArrayBuffer( 80 ) );
	for ( const q of records ) {
		data.setInt32( 0, q.id, true );
		data.setInt32( 4, q.membRef, true );
		data.setFloat32( 8, q.depth, true );
		data.setUint32( 12, q.behind, true );
		q.quad.forEach( ( [ x, y ], c ) => {
			data.setFloat64( 16 + 16 * c, x, true );
			data.setFloat64( 24 + 16 * c, y, true );
		} );
		for ( let i = 0; i < 80; i++ ) {
			h = Math.imul( h ^ data.getUint8( i ), 0x01000193 ) >>> 0;
		}
	}
	return h;
}

// what embed.c prints, line by line; out.digest is the digest of the records of both queries
export function runSample( tarnwick, maze, out = {} ) {
	const lines = [];
	const view = tarnwick.createView( 640, 480 );
	try {
		const camera = maze.camera.map( Math.fround );
		const codes = [
			view.new( camera ),
			view.setPortParameters( [ 320, 240, 320 ] ),
			view.setModelVertices( maze.vertices ),
			view.setQuadDB( maze.quads ),
			view.setGridParameters( maze.grid ),
			view.setGridLookUpTable( maze.columns ),
		];
		if ( codes.some( c => c !== 0 ) ) {
			throw new Error( `a setter failed: ${codes}` );
		}
		let { code, records } = view.getQuadList();
		if ( code !== 0 ) {
			throw new Error( `getQuadList: ${code}` );
		}
		out.digest = recordsDigest( records );
		lines.push( `${records.length} quads seen from the start of the sample maze` );
		for ( const q of records ) {
			lines.push( `#ID ${q.id} #membRef ${q.membRef} #depth ${fixed( q.depth )} #quad` +
				q.quad.map( ( [ x, y ] ) => ` [${fixed( x )}, ${fixed( y )}]` ).join( '' ) );
		}
		const turned = camera.slice( 3 );
		turned[0] = Math.fround( maze.camera[3] + 1.5707963267948966 );
		if ( view.newViewAndPos( turned ) !== 0 ) {
			throw new Error( 'newViewAndPos failed' );
		}
		( { code, records } = view.getQuadList() );
		out.digest = `0x${recordsDigest( records, out.digest ).toString( 16 ).padStart( 8, '0' )}`;
		lines.push( `${records.length} quads seen after a quarter turn` );
	} finally {
		view.free();
	}
	return lines.join( '\n' ) + '\n';
}

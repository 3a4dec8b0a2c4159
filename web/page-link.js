/*
	A maze shared by a link: the URL fragment holds the maze and the
	camera, so that opening the link shows the same view.
		#maze=SIDE,SEED&at=X,Y,HEADING	a generated maze
		#map=TEXT&at=X,Y,HEADING		one's own map: its text deflated
										(raw DEFLATE), in base64url
	The camera's numbers are written as JavaScript prints them, the
	shortest text that reads back as the same double. Where the browser
	cannot deflate, TEXT is the plain UTF-8 in base64url, under text=.
*/
'use strict';

const PageLink = ( function () {
	const base64url = ( bytes ) => {
		let s = '';
		for ( let i = 0; i < bytes.length; i += 0x8000 ) {
			s += String.fromCharCode.apply( null, bytes.subarray( i, i + 0x8000 ) );
		}
		return btoa( s ).replace( /\+/g, '-' ).replace( /\//g, '_' ).replace( /=+$/, '' );
	};
	const unbase64url = ( text ) => {
		const s = atob( text.replace( /-/g, '+' ).replace( /_/g, '/' ) );
		const bytes = new Uint8Array( s.length );
		for ( let i = 0; i < s.length; i++ ) {
			bytes[ i ] = s.charCodeAt( i );
		}
		return bytes;
	};
	const through = async ( bytes, stream ) => new Uint8Array( await new Response( new Blob( [ bytes ] ).stream().pipeThrough( stream ) ).arrayBuffer() );
	const canDeflate = typeof CompressionStream === 'function' && typeof DecompressionStream === 'function';

	// maze: { side, seed } or { text }; pose: { x, y, heading }
	async function make( maze, pose ) {
		let part;
		if ( maze.text !== undefined ) {
			const bytes = new TextEncoder().encode( maze.text );
			part = canDeflate ? 'map=' + base64url( await through( bytes, new CompressionStream( 'deflate-raw' ) ) ) : 'text=' + base64url( bytes );
		} else {
			part = 'maze=' + maze.side + ',' + maze.seed;
		}
		return '#' + part + '&at=' + pose.x + ',' + pose.y + ',' + pose.heading;
	}

	// { maze, pose } of a fragment (pose null when it has none), or null for a fragment that is no link
	async function read( fragment ) {
		const fields = new Map( fragment.replace( /^#/, '' ).split( '&' ).filter( ( f ) => f.includes( '=' ) )
			.map( ( f ) => [ f.slice( 0, f.indexOf( '=' ) ), f.slice( f.indexOf( '=' ) + 1 ) ] ) );
		let maze = null;
		if ( fields.has( 'maze' ) ) {
			const [ side, seed ] = fields.get( 'maze' ).split( ',' ).map( Number );
			if ( Number.isInteger( side ) && Number.isInteger( seed ) && seed >= 0 ) {
				maze = { side, seed };
			}
		} else if ( fields.has( 'map' ) && canDeflate ) {
			const bytes = await through( unbase64url( fields.get( 'map' ) ), new DecompressionStream( 'deflate-raw' ) );
			maze = { text: new TextDecoder().decode( bytes ) };
		} else if ( fields.has( 'text' ) ) {
			maze = { text: new TextDecoder().decode( unbase64url( fields.get( 'text' ) ) ) };
		}
		if ( !maze ) {
			return null;
		}
		let pose = null;
		if ( fields.has( 'at' ) ) {
			const [ x, y, heading ] = fields.get( 'at' ).split( ',' ).map( Number );
			if ( [ x, y, heading ].every( Number.isFinite ) ) {
				pose = { x, y, heading };
			}
		}
		return { maze, pose };
	}

	return { make, read };
}() );

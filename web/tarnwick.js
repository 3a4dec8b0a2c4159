/*
	The walk page: calls the C interface of tarnwick-core.js (TarnwickWeb.h)
	and draws what it hands back. The quads are the records the module
	returned, in the renderer's paint order and colours (TwPaintList); the
	inset shows the grid, the camera, its rays and the cells whose quads came
	back. Nothing of the module or the tools is done again here.

	For tests the page publishes window.tarnwickState:
		ready			the module is loaded and the first frame drawn
		pose			{ x, y, heading } of the last frame
		quadCount		records the last query returned; drawn, leftOut
		recordsHash		FNV-1a 64 of the last frame's records (16 hex digits)
		poses, hashes, counts	every frame since the map was loaded, in order
		frameMs, frameTimes	milliseconds of the last frames (query and drawing)
		error			{ line, column, text } of a refused map, else null
		view			{ width, height, rays, fov }
		inset			{ x0, y0, cell } of the top-down inset, in canvas pixels
		camera			the last `tarnwick render` options copied
*/
'use strict';

( function () {
	const TW = {
		OK: 0, BAD_MAP: 2, BLOCKED: 5,
		RECORD_SIZE: 11,
		SHAPE_SIZE: 15, SHAPE_FILL: 1, SHAPE_EDGE: 4, SHAPE_CORNERS: 7,
		INSET_SIZE: 3,
		RAYS: 128, FOV: 60,
		STEP: 0.25, TURN: 15,		// cells per step, degrees per turn
	};

	const state = window.tarnwickState = {
		ready: false, pose: null, quadCount: 0, drawn: 0, leftOut: 0, recordsHash: '',
		poses: [], hashes: [], counts: [], frameMs: 0, frameTimes: [], error: null,
		view: null, inset: null, camera: '', mapName: 'sample',
	};

	const el = ( id ) => document.getElementById( id );
	const canvas = el( 'view' );
	const ctx = canvas.getContext( '2d' );
	const editor = el( 'map-text' );
	const gutter = el( 'gutter' );
	const errorBox = el( 'map-error' );
	const statusLine = el( 'status' );

	let core = null;
	let view = 0;
	let scratch = 0;			// out parameters: 8 slots of 8 bytes
	let colours = null;			// { members: Map(ref -> [r, g, b]), cells: [[r, g, b] x 4] }
	let mapCells = null;		// { cells: Uint8Array, width, height }
	let mapImage = null;		// the inset's cells, drawn once per map and size
	let pending = 0;

	/* ---------------- the C interface ---------------- */

	const slot = ( i ) => scratch + 8 * i;
	const i32 = ( p ) => core.HEAP32[ p >> 2 ];
	const u32 = ( p ) => core.HEAPU32[ p >> 2 ];
	const f64 = ( p ) => core.HEAPF64[ p >> 3 ];
	const doubles = ( p, n ) => core.HEAPF64.slice( p >> 3, ( p >> 3 ) + n );

	function withString( text, fn ) {
		const n = core.lengthBytesUTF8( text ) + 1;
		const p = core._malloc( n );
		core.stringToUTF8( text, p, n );
		try {
			return fn( p );
		} finally {
			core._free( p );
		}
	}

	function check( code, what ) {
		if ( code !== TW.OK ) {
			throw new Error( what + ' failed with code ' + code + ': ' + lastError().text );
		}
	}

	function lastError() {
		if ( core._TwError( view, slot( 0 ), slot( 1 ), slot( 2 ) ) !== TW.OK ) {
			return { line: 0, column: 0, text: '' };		// no view yet
		}
		return { line: i32( slot( 0 ) ), column: i32( slot( 1 ) ), text: core.UTF8ToString( u32( slot( 2 ) ) ) };
	}

	function readColours() {
		check( core._TwColourTable( slot( 0 ), slot( 1 ) ), 'TwColourTable' );
		const table = u32( slot( 0 ) );
		const count = i32( slot( 1 ) );
		const members = new Map();
		const cells = [];
		// TwColour: int key, int isCell, double r, g, b, const char * name (40 bytes in wasm32)
		for ( let i = 0; i < count; i++ ) {
			const p = table + 40 * i;
			const rgb = [ f64( p + 8 ), f64( p + 16 ), f64( p + 24 ) ];
			if ( i32( p + 4 ) ) {
				cells[ i32( p ) ] = rgb;
			} else {
				members.set( i32( p ), rgb );
			}
		}
		core._TwBackground( slot( 0 ), slot( 1 ), slot( 2 ) );
		return { members, cells, background: [ f64( slot( 0 ) ), f64( slot( 1 ) ), f64( slot( 2 ) ) ] };
	}

	function readMap() {
		check( core._TwMapCells( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'TwMapCells' );
		const width = i32( slot( 1 ) );
		const height = i32( slot( 2 ) );
		const p = u32( slot( 0 ) );
		return { cells: core.HEAPU8.slice( p, p + width * height ), width, height };
	}

	function pose() {
		check( core._TwGetPose( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'TwGetPose' );
		return { x: f64( slot( 0 ) ), y: f64( slot( 1 ) ), heading: f64( slot( 2 ) ) };
	}

	/* ---------------- drawing ---------------- */

	const css = ( c, scale = 1, alpha = 1 ) =>
		'rgba(' + c.map( ( v ) => Math.round( Math.min( 1, v * scale ) * 255 ) ).join( ',' ) + ',' + alpha + ')';

	function drawView( shapes, count ) {
		const w = canvas.width;
		ctx.fillStyle = css( colours.background );
		ctx.fillRect( 0, 0, w, canvas.height );
		ctx.lineWidth = Math.max( 1, w / 640 );
		ctx.lineJoin = 'round';
		for ( let i = 0; i < count; i++ ) {
			const s = i * TW.SHAPE_SIZE;
			const c = s + TW.SHAPE_CORNERS;
			ctx.beginPath();
			ctx.moveTo( shapes[ c ], shapes[ c + 1 ] );
			for ( let k = 1; k < 4; k++ ) {
				ctx.lineTo( shapes[ c + 2 * k ], shapes[ c + 2 * k + 1 ] );
			}
			ctx.closePath();
			ctx.fillStyle = css( [ shapes[ s + TW.SHAPE_FILL ], shapes[ s + TW.SHAPE_FILL + 1 ], shapes[ s + TW.SHAPE_FILL + 2 ] ] );
			ctx.fill();
			ctx.strokeStyle = css( [ shapes[ s + TW.SHAPE_EDGE ], shapes[ s + TW.SHAPE_EDGE + 1 ], shapes[ s + TW.SHAPE_EDGE + 2 ] ] );
			ctx.stroke();
		}
	}

	// the same placement as the renderer's inset: top right, 42 % of the shorter side
	function insetGeometry() {
		const w = canvas.width;
		const h = canvas.height;
		const margin = Math.max( 4, w / 80 );
		const cell = Math.min( w, h ) * 0.42 / Math.max( mapCells.width, mapCells.height );
		return { margin, cell, x0: w - margin - cell * mapCells.width, y0: margin };
	}

	function mapPicture( g ) {
		const image = document.createElement( 'canvas' );
		image.width = Math.ceil( g.cell * mapCells.width );
		image.height = Math.ceil( g.cell * mapCells.height );
		const ic = image.getContext( '2d' );
		for ( let row = 0; row < mapCells.height; row++ ) {
			for ( let column = 0; column < mapCells.width; column++ ) {
				ic.fillStyle = css( colours.cells[ mapCells.cells[ row * mapCells.width + column ] ], 1, 0.9 );
				ic.fillRect( column * g.cell, row * g.cell, g.cell, g.cell );
			}
		}
		return image;
	}

	function drawInset( p ) {
		const g = insetGeometry();
		const px = ( gx ) => g.x0 + ( gx - 1 ) * g.cell;
		const py = ( gy ) => g.y0 + ( mapCells.height + 1 - gy ) * g.cell;
		state.inset = { x0: g.x0, y0: g.y0, cell: g.cell };
		ctx.save();
		ctx.fillStyle = 'rgba(0,0,0,0.6)';
		ctx.fillRect( g.x0 - g.margin * 0.5, g.y0 - g.margin * 0.5, g.cell * mapCells.width + g.margin, g.cell * mapCells.height + g.margin );
		if ( mapImage === null || mapImage.cell !== g.cell ) {
			mapImage = { cell: g.cell, image: mapPicture( g ) };
		}
		ctx.drawImage( mapImage.image, g.x0, g.y0 );

		check( core._TwInset( view, slot( 0 ), slot( 1 ) ), 'TwInset' );
		const inset = doubles( u32( slot( 0 ) ), i32( slot( 1 ) ) * TW.INSET_SIZE );
		check( core._TwRecords( view, slot( 0 ), slot( 1 ) ), 'TwRecords' );
		const records = doubles( u32( slot( 0 ) ), i32( slot( 1 ) ) * TW.RECORD_SIZE );
		const n = inset.length / TW.INSET_SIZE;

		ctx.fillStyle = 'rgba(89,179,255,0.45)';
		for ( let i = 0; i < n; i++ ) {
			const kind = inset[ 3 * i ];
			if ( kind === 0 || kind === 1 ) {
				ctx.fillRect( px( inset[ 3 * i + 1 ] ), py( inset[ 3 * i + 2 ] + 1 ), g.cell, g.cell );
			}
		}

		check( core._TwRayEnds( view, slot( 0 ), slot( 1 ) ), 'TwRayEnds' );
		const rays = doubles( u32( slot( 0 ) ), i32( slot( 1 ) ) * 2 );
		ctx.lineWidth = Math.max( 0.5, g.cell * 0.04 );
		ctx.strokeStyle = 'rgba(255,242,115,0.35)';
		ctx.beginPath();
		for ( let i = 0; i < rays.length; i += 2 ) {
			ctx.moveTo( px( p.x ), py( p.y ) );
			ctx.lineTo( px( rays[ i ] ), py( rays[ i + 1 ] ) );
		}
		ctx.stroke();

		// walls that came back, drawn just inside their open cell
		const inside = 0.11;
		ctx.lineWidth = Math.max( 1.5, g.cell * 0.22 );
		ctx.lineCap = 'butt';
		for ( let i = 0; i < n; i++ ) {
			const kind = inset[ 3 * i ];
			const gx = inset[ 3 * i + 1 ];
			const gy = inset[ 3 * i + 2 ];
			let a;
			switch ( kind ) {
				case 2: a = [ gx, gy + 1 - inside, gx + 1, gy + 1 - inside ]; break;
				case 3: a = [ gx + 1 - inside, gy, gx + 1 - inside, gy + 1 ]; break;
				case 4: a = [ gx, gy + inside, gx + 1, gy + inside ]; break;
				case 5: a = [ gx + inside, gy, gx + inside, gy + 1 ]; break;
				default: continue;
			}
			const c = colours.members.get( records[ i * TW.RECORD_SIZE + 10 ] ) || [ 0.5, 0.5, 0.5 ];
			ctx.strokeStyle = css( c, 1.25 );
			ctx.beginPath();
			ctx.moveTo( px( a[ 0 ] ), py( a[ 1 ] ) );
			ctx.lineTo( px( a[ 2 ] ), py( a[ 3 ] ) );
			ctx.stroke();
		}

		// the camera and its heading
		const radians = p.heading * Math.PI / 180;
		ctx.strokeStyle = ctx.fillStyle = css( [ 0.95, 0.2, 0.15 ] );
		ctx.lineWidth = Math.max( 1, g.cell * 0.12 );
		ctx.beginPath();
		ctx.moveTo( px( p.x ), py( p.y ) );
		ctx.lineTo( px( p.x + 0.6 * Math.sin( radians ) ), py( p.y + 0.6 * Math.cos( radians ) ) );
		ctx.stroke();
		ctx.beginPath();
		ctx.arc( px( p.x ), py( p.y ), Math.max( 2, g.cell * 0.25 ), 0, 2 * Math.PI );
		ctx.fill();
		ctx.restore();
	}

	const fmt = ( v ) => ( Math.round( v * 100 ) / 100 ).toFixed( 2 );

	function frame() {
		const t0 = performance.now();
		check( core._TwQuery( view, slot( 0 ) ), 'TwQuery' );
		const quadCount = i32( slot( 0 ) );
		check( core._TwPaintList( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'TwPaintList' );
		const drawn = i32( slot( 1 ) );
		const leftOut = i32( slot( 2 ) );
		drawView( doubles( u32( slot( 0 ) ), drawn * TW.SHAPE_SIZE ), drawn );
		const p = pose();
		drawInset( p );
		check( core._TwRecordsHash( view, slot( 0 ) ), 'TwRecordsHash' );
		const hash = core.UTF8ToString( u32( slot( 0 ) ) );
		const ms = performance.now() - t0;

		Object.assign( state, { pose: p, quadCount, drawn, leftOut, recordsHash: hash, frameMs: ms } );
		state.poses.push( p );
		state.hashes.push( hash );
		state.counts.push( quadCount );
		state.frameTimes.push( ms );
		if ( state.frameTimes.length > 200 ) {
			state.frameTimes.shift();
		}
		const recent = state.frameTimes.slice( -30 ).sort( ( a, b ) => a - b );
		const median = recent[ recent.length >> 1 ];
		statusLine.textContent = 'x ' + fmt( p.x ) + '  y ' + fmt( p.y ) + '  heading ' + fmt( p.heading ) + '°  ·  ' +
			quadCount + ' quads returned, ' + drawn + ' drawn' + ( leftOut ? ', ' + leftOut + ' behind the camera' : '' ) +
			'  ·  ' + median.toFixed( 2 ) + ' ms per frame  ·  ' + mapCells.width + ' × ' + mapCells.height + ' cells';
	}

	/* ---------------- the map ---------------- */

	function showLines( badLine ) {
		const n = editor.value.split( '\n' ).length;
		let html = '';
		for ( let i = 1; i <= n; i++ ) {
			html += i === badLine ? '<span class="bad">' + i + '</span>\n' : i + '\n';
		}
		gutter.innerHTML = html;
		gutter.scrollTop = editor.scrollTop;
	}

	function loadMap( text, name ) {
		const code = withString( text, ( t ) => withString( name, ( n ) => core._TwLoadMap( view, t, n ) ) );
		if ( code === TW.BAD_MAP ) {
			state.error = lastError();
			errorBox.textContent = state.error.text;
			errorBox.hidden = false;
			showLines( state.error.line );
			return false;
		}
		check( code, 'TwLoadMap' );
		state.error = null;
		state.mapName = name;
		errorBox.hidden = true;
		showLines( 0 );
		mapCells = readMap();
		mapImage = null;
		state.poses = [];
		state.hashes = [];
		state.counts = [];
		el( 'map-name' ).textContent = name;
		el( 'map-size' ).textContent = mapCells.width + ' × ' + mapCells.height;
		frame();
		return true;
	}

	function setEditor( text, name ) {
		editor.value = text;
		loadMap( text, name );
	}

	function libraryText( fn ) {
		check( fn( slot( 0 ) ), 'text' );
		return core.UTF8ToString( u32( slot( 0 ) ) );
	}

	/* ---------------- size, keys, buttons ---------------- */

	function resize() {
		const pane = el( 'view-pane' );
		const w = Math.max( 2, Math.floor( pane.clientWidth ) );
		const h = Math.max( 2, Math.floor( pane.clientHeight ) );
		if ( canvas.width === w && canvas.height === h && state.view ) {
			return;
		}
		canvas.width = w;
		canvas.height = h;
		check( core._TwSetView( view, w, h, TW.RAYS, TW.FOV ), 'TwSetView' );
		state.view = { width: w, height: h, rays: TW.RAYS, fov: TW.FOV };
		mapImage = null;
		if ( mapCells ) {
			frame();
		}
	}

	const keys = {
		ArrowUp: [ TW.STEP, 0 ], KeyW: [ TW.STEP, 0 ],
		ArrowDown: [ -TW.STEP, 0 ], KeyS: [ -TW.STEP, 0 ],
		ArrowLeft: [ 0, -TW.TURN ], KeyA: [ 0, -TW.TURN ],
		ArrowRight: [ 0, TW.TURN ], KeyD: [ 0, TW.TURN ],
	};

	function onKey( event ) {
		const move = keys[ event.code ] || keys[ event.key ];
		if ( !move || event.target === editor || !mapCells ) {
			return;
		}
		event.preventDefault();
		const code = core._TwWalk( view, move[ 0 ], move[ 1 ] );
		if ( code !== TW.BLOCKED ) {
			check( code, 'TwWalk' );
		}
		frame();
	}

	function cameraOptions() {
		const p = state.pose;
		const v = state.view;
		// JavaScript prints the shortest text that reads back as the same double
		return 'tarnwick render' + ( state.mapName === 'sample' ? '' : ' MAP.txt' ) + ' --pos ' + p.x + ',' + p.y +
			' --heading ' + p.heading + ' --fov ' + v.fov + ' --rays ' + v.rays + ' --size ' + v.width + 'x' + v.height;
	}

	function copyCamera() {
		state.camera = cameraOptions();
		const done = () => { statusLine.textContent = 'copied: ' + state.camera; };
		if ( navigator.clipboard && window.isSecureContext ) {
			navigator.clipboard.writeText( state.camera ).then( done, () => fallbackCopy( done ) );
		} else {
			fallbackCopy( done );
		}
	}

	function fallbackCopy( done ) {
		const t = document.createElement( 'textarea' );
		t.value = state.camera;
		document.body.appendChild( t );
		t.select();
		try {
			document.execCommand( 'copy' );
		} catch ( e ) {
			// the text is still in the status line to copy by hand
		}
		t.remove();
		done();
	}

	function savePng() {
		canvas.toBlob( ( blob ) => {
			const a = document.createElement( 'a' );
			a.href = URL.createObjectURL( blob );
			a.download = 'tarnwick-view.png';
			document.body.appendChild( a );
			a.click();
			a.remove();
			setTimeout( () => URL.revokeObjectURL( a.href ), 1000 );
		}, 'image/png' );
	}

	function wire() {
		window.addEventListener( 'keydown', onKey );
		window.addEventListener( 'resize', resize );
		editor.addEventListener( 'input', () => {
			clearTimeout( pending );
			showLines( state.error ? state.error.line : 0 );
			pending = setTimeout( () => loadMap( editor.value, state.mapName === 'sample' ? '<editor>' : state.mapName ), 200 );
		} );
		editor.addEventListener( 'scroll', () => { gutter.scrollTop = editor.scrollTop; } );
		const pane = el( 'editor-pane' );
		for ( const target of [ pane, canvas ] ) {
			target.addEventListener( 'dragover', ( e ) => { e.preventDefault(); pane.classList.add( 'dropping' ); } );
			target.addEventListener( 'dragleave', () => pane.classList.remove( 'dropping' ) );
			target.addEventListener( 'drop', ( e ) => {
				e.preventDefault();
				pane.classList.remove( 'dropping' );
				const file = e.dataTransfer.files[ 0 ];
				if ( file ) {
					file.text().then( ( text ) => setEditor( text, file.name ) );
				}
			} );
		}
		el( 'save-png' ).addEventListener( 'click', savePng );
		el( 'copy-camera' ).addEventListener( 'click', copyCamera );
		el( 'load-sample' ).addEventListener( 'click', () => setEditor( libraryText( core._TwSampleText ), 'sample' ) );
		el( 'load-generated' ).addEventListener( 'click', () =>
			setEditor( libraryText( ( p ) => core._TwGenerateMaze( 255, 7, p ) ), 'generated-255.txt' ) );
	}

	/* ---------------- start ---------------- */

	TarnwickCore().then( ( instance ) => {
		core = instance;
		scratch = core._malloc( 64 );
		check( core._TwCreate( 0, slot( 0 ) ), 'TwCreate' );
		view = u32( slot( 0 ) );
		colours = readColours();
		wire();
		resize();
		setEditor( libraryText( core._TwSampleText ), 'sample' );
		canvas.focus();
		state.ready = true;
	} ).catch( ( e ) => {
		statusLine.textContent = 'the module did not start: ' + e.message;
		state.failure = String( e );
	} );

	// for tests and the console
	function paintList() {
		check( core._TwPaintList( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'TwPaintList' );
		const d = doubles( u32( slot( 0 ) ), i32( slot( 1 ) ) * TW.SHAPE_SIZE );
		const shapes = [];
		for ( let s = 0; s < d.length; s += TW.SHAPE_SIZE ) {
			shapes.push( { record: d[ s ], fill: Array.from( d.slice( s + TW.SHAPE_FILL, s + TW.SHAPE_FILL + 3 ) ),
				corners: Array.from( d.slice( s + TW.SHAPE_CORNERS, s + TW.SHAPE_CORNERS + 8 ) ) } );
		}
		return shapes;
	}

	window.tarnwick = {
		loadMap: ( text, name ) => { editor.value = text; return loadMap( text, name ); },
		cameraOptions,
		paintList,
		mapSize: () => ( { width: mapCells.width, height: mapCells.height } ),
	};
}() );

/*
	The walk page: calls the C interface of tarnwick-page.js (PageInterface.h)
	and draws what it hands back. The quads are the records the module
	returned, in the renderer's paint order and colours, with those that
	have a corner behind the camera cut at the near plane (PagePaintList); the
	inset shows the grid around the camera, its rays and the cells whose
	quads came back. Nothing of the module or the tools is done again here;
	the codes and layouts are TarnwickLayout, made from the header at build
	time (tarnwick-layout.js).

	The canvas has the device's pixels (its CSS size times
	devicePixelRatio). Held keys move the camera on every animation frame,
	at SPEED cells and TURN_SPEED degrees per second.

	For tests the page publishes window.tarnwickState:
		ready			the module is loaded and the first frame drawn
		pose			{ x, y, heading } of the last frame
		quadCount		records the last query returned; drawn, leftOut, cut
		recordsHash		FNV-1a 64 of the last frame's records (16 hex digits)
		poses, hashes, counts	every frame since the map was loaded, in order
		bare			with measureBare set: the share of bare background of every
						frame, outside the inset
		frameMs, frameTimes	milliseconds of the last frames (query and drawing)
		queryTimes, drawTimes, intervals	of the last frames apart: the module's query with
						the lists, the drawing, and the time since the frame before
						while walking
		textures		whether the view is drawn with the members' images (else flat colours)
		renderer		the WebGL renderer that draws the images, or '' for none
		insetShown		whether the inset and its legend are shown
		exitReached		whether the camera stands on an exit cell
		link			the last shared link (the page's address with its fragment)
		error			{ line, column, text } of a refused map, else null
		view			{ width, height, rays, fov, ratio } (width and height in device pixels)
		inset			{ x0, y0, cell, column0, row0, columns, rows } of the top-down inset
		camera			the last command Copy camera gave (for the platform at hand)
		cameraCall		the last movie call Copy camera gave: newViewAndPos(gView, ...)
		platform		'windows' or 'posix': which command Copy camera gives
		mapName			the map's file name: the sample's, a dropped file's, or untitled-map.txt for typed text
		exported		{ name, text } of the last export (lists, session or JSON)
		dropRefused		the last dropped file's refusal, or null
		longestPause	the longest time between two animation frames while a map was generated
*/
'use strict';

( function () {
	const L = TarnwickLayout;
	const PAGE = {
		RAYS: 128, FOV: 60,
		SPEED: 2.5,				// cells per second
		TURN_SPEED: 90,			// degrees per second
		INSET_CELLS: 41,		// the most cells the inset shows each way, around the camera
		SAMPLE_NAME: 'sample-maze.txt',	// the built-in sample is examples/sample-maze.txt
		UNTITLED_NAME: 'untitled-map.txt',	// a map typed or pasted over the sample or a generated one
	};

	const state = window.tarnwickState = {
		ready: false, pose: null, quadCount: 0, drawn: 0, leftOut: 0, cut: 0, recordsHash: '',
		poses: [], hashes: [], counts: [], bare: [], measureBare: false, frameMs: 0, frameTimes: [], error: null,
		view: null, inset: null, camera: '', cameraCall: '', mapName: PAGE.SAMPLE_NAME, edited: false, busy: false, longestPause: 0,
		platform: /Win/.test( navigator.platform || navigator.userAgent ) ? 'windows' : 'posix', exported: null, dropRefused: null,
		queryTimes: [], drawTimes: [], intervals: [], textures: false, renderer: '', insetShown: true, exitReached: false, link: '',
	};

	const el = ( id ) => document.getElementById( id );
	const canvas = el( 'view' );
	const ctx = canvas.getContext( '2d' );
	const editor = el( 'map-text' );
	const gutter = el( 'gutter' );
	const errorBox = el( 'map-error' );
	const errorMark = el( 'error-mark' );
	const statusLine = el( 'status' );

	let core = null;
	let view = 0;
	let scratch = 0;			// out parameters: 8 slots of 8 bytes
	let colours = null;			// { members: Map(ref -> [r, g, b]), cells: [[r, g, b] x 4], background }
	let mapCells = null;		// { cells: Uint8Array, width, height }
	let mapImage = null;		// the map, one pixel a cell, made once per map
	let mapText = '';			// the text the current map was loaded from
	let pending = 0;
	let textured = null;		// PageTextures renderer, null without WebGL
	let source = null;			// { side, seed } of a generated maze while it is not edited
	let lastFrameAt = 0;		// performance.now() of the last frame drawn while walking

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
		if ( code !== L.Ok ) {
			throw new Error( what + ' failed with code ' + code + ': ' + lastError().text );
		}
	}

	function lastError() {
		if ( core._PageError( view, slot( 0 ), slot( 1 ), slot( 2 ) ) !== L.Ok ) {
			return { line: 0, column: 0, text: '' };		// no view yet
		}
		return { line: i32( slot( 0 ) ), column: i32( slot( 1 ) ), text: core.UTF8ToString( u32( slot( 2 ) ) ) };
	}

	function readColours() {
		check( core._PageColourTable( slot( 0 ), slot( 1 ) ), 'PageColourTable' );
		const table = u32( slot( 0 ) );
		const count = i32( slot( 1 ) );
		const members = new Map();
		const cells = [];
		for ( let i = 0; i < count; i++ ) {
			const p = table + L.ColourBytes * i;
			const rgb = [ f64( p + L.ColourRed ), f64( p + L.ColourGreen ), f64( p + L.ColourBlue ) ];
			if ( i32( p + L.ColourIsCell ) ) {
				cells[ i32( p + L.ColourKey ) ] = rgb;
			} else {
				members.set( i32( p + L.ColourKey ), rgb );
			}
		}
		core._PageBackground( slot( 0 ), slot( 1 ), slot( 2 ) );
		return { members, cells, background: [ f64( slot( 0 ) ), f64( slot( 1 ) ), f64( slot( 2 ) ) ] };
	}

	function readMap() {
		check( core._PageMapCells( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'PageMapCells' );
		const width = i32( slot( 1 ) );
		const height = i32( slot( 2 ) );
		const p = u32( slot( 0 ) );
		return { cells: core.HEAPU8.slice( p, p + width * height ), width, height };
	}

	function pose() {
		check( core._PageGetPose( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'PageGetPose' );
		return { x: f64( slot( 0 ) ), y: f64( slot( 1 ) ), heading: f64( slot( 2 ) ) };
	}

	/* ---------------- drawing ---------------- */

	const byte = ( v, scale = 1 ) => Math.round( Math.min( 1, v * scale ) * 255 );
	const css = ( c, scale = 1, alpha = 1 ) => 'rgba(' + c.map( ( v ) => byte( v, scale ) ).join( ',' ) + ',' + alpha + ')';

	function drawView( shapes, count ) {
		if ( state.textures && textured && drawTextured( shapes, count ) ) {
			return;
		}
		const w = canvas.width;
		ctx.fillStyle = css( colours.background );
		ctx.fillRect( 0, 0, w, canvas.height );
		ctx.lineWidth = Math.max( 1, w / 640 );
		ctx.lineJoin = 'round';
		for ( let i = 0; i < count; i++ ) {
			const s = i * L.ShapeSize;
			const c = s + L.ShapeCorners;
			const corners = shapes[ s + L.ShapeCount ];
			ctx.beginPath();
			ctx.moveTo( shapes[ c ], shapes[ c + 1 ] );
			for ( let k = 1; k < corners; k++ ) {
				ctx.lineTo( shapes[ c + 2 * k ], shapes[ c + 2 * k + 1 ] );
			}
			ctx.closePath();
			ctx.fillStyle = css( [ shapes[ s + L.ShapeFill ], shapes[ s + L.ShapeFill + 1 ], shapes[ s + L.ShapeFill + 2 ] ] );
			ctx.fill();
			ctx.strokeStyle = css( [ shapes[ s + L.ShapeEdge ], shapes[ s + L.ShapeEdge + 1 ], shapes[ s + L.ShapeEdge + 2 ] ] );
			ctx.stroke();
		}
	}

	// top right, 42 % of the shorter side; on a large map a window of INSET_CELLS around the camera
	function insetGeometry( p ) {
		const w = canvas.width;
		const h = canvas.height;
		const margin = Math.max( 4, w / 80 );
		const columns = Math.min( mapCells.width, PAGE.INSET_CELLS );
		const rows = Math.min( mapCells.height, PAGE.INSET_CELLS );
		const cell = Math.min( w, h ) * 0.42 / Math.max( columns, rows );
		// the map column and row of the camera's cell, the window kept on the map
		const cameraColumn = Math.floor( p.x ) - 1;
		const cameraRow = mapCells.height - Math.floor( p.y );
		const column0 = Math.max( 0, Math.min( mapCells.width - columns, cameraColumn - ( columns >> 1 ) ) );
		const row0 = Math.max( 0, Math.min( mapCells.height - rows, cameraRow - ( rows >> 1 ) ) );
		return { margin, cell, columns, rows, column0, row0, x0: w - margin - cell * columns, y0: margin };
	}

	function mapPicture() {
		const image = document.createElement( 'canvas' );
		image.width = mapCells.width;
		image.height = mapCells.height;
		const ic = image.getContext( '2d' );
		const data = ic.createImageData( mapCells.width, mapCells.height );
		const rgba = colours.cells.map( ( c ) => c.map( ( v ) => byte( v ) ) );
		for ( let i = 0; i < mapCells.cells.length; i++ ) {
			const c = rgba[ mapCells.cells[ i ] ];
			data.data.set( [ c[ 0 ], c[ 1 ], c[ 2 ], 230 ], 4 * i );		// 0.9 opacity
		}
		ic.putImageData( data, 0, 0 );
		return image;
	}

	function drawInset( p ) {
		if ( !state.insetShown ) {
			state.inset = null;
			return;
		}
		const g = insetGeometry( p );
		// grid x of map column c is c + 1; grid y of map row r is height - r
		const px = ( gx ) => g.x0 + ( gx - 1 - g.column0 ) * g.cell;
		const py = ( gy ) => g.y0 + ( mapCells.height - g.row0 + 1 - gy ) * g.cell;
		state.inset = { x0: g.x0, y0: g.y0, cell: g.cell, column0: g.column0, row0: g.row0, columns: g.columns, rows: g.rows };
		ctx.save();
		ctx.fillStyle = 'rgba(0,0,0,0.6)';
		ctx.fillRect( g.x0 - g.margin * 0.5, g.y0 - g.margin * 0.5, g.cell * g.columns + g.margin, g.cell * g.rows + g.margin );
		if ( mapImage === null ) {
			mapImage = mapPicture();
		}
		ctx.imageSmoothingEnabled = false;
		ctx.drawImage( mapImage, g.column0, g.row0, g.columns, g.rows, g.x0, g.y0, g.cell * g.columns, g.cell * g.rows );
		ctx.beginPath();
		ctx.rect( g.x0, g.y0, g.cell * g.columns, g.cell * g.rows );
		ctx.clip();

		check( core._PageInset( view, slot( 0 ), slot( 1 ) ), 'PageInset' );
		const inset = doubles( u32( slot( 0 ) ), i32( slot( 1 ) ) * L.InsetSize );
		check( core._PageRecords( view, slot( 0 ), slot( 1 ) ), 'PageRecords' );
		const records = doubles( u32( slot( 0 ) ), i32( slot( 1 ) ) * L.RecordSize );
		const n = inset.length / L.InsetSize;

		ctx.fillStyle = 'rgba(89,179,255,0.45)';
		for ( let i = 0; i < n; i++ ) {
			const e = i * L.InsetSize;
			const kind = inset[ e + L.InsetKind ];
			if ( kind === L.KindFloor || kind === L.KindRoof ) {
				ctx.fillRect( px( inset[ e + L.InsetGridX ] ), py( inset[ e + L.InsetGridY ] + 1 ), g.cell, g.cell );
			}
		}

		check( core._PageRayEnds( view, slot( 0 ), slot( 1 ) ), 'PageRayEnds' );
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
			const e = i * L.InsetSize;
			const gx = inset[ e + L.InsetGridX ];
			const gy = inset[ e + L.InsetGridY ];
			let a;
			switch ( inset[ e + L.InsetKind ] ) {
				case L.KindNorth: a = [ gx, gy + 1 - inside, gx + 1, gy + 1 - inside ]; break;
				case L.KindEast: a = [ gx + 1 - inside, gy, gx + 1 - inside, gy + 1 ]; break;
				case L.KindSouth: a = [ gx, gy + inside, gx + 1, gy + inside ]; break;
				case L.KindWest: a = [ gx + inside, gy, gx + inside, gy + 1 ]; break;
				default: continue;
			}
			const c = colours.members.get( records[ i * L.RecordSize + L.RecordMembRef ] ) || [ 0.5, 0.5, 0.5 ];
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

	// the share of the view outside the inset that is bare background
	function bareShare() {
		const w = canvas.width;
		const h = canvas.height;
		const data = ctx.getImageData( 0, 0, w, h ).data;
		const bg = colours.background.map( ( v ) => byte( v ) );
		const g = state.inset;
		const ix0 = g ? Math.floor( g.x0 - g.cell ) : w;
		const iy1 = g ? Math.ceil( g.y0 + g.cell * ( g.rows + 1 ) ) : -1;
		let bare = 0;
		let total = 0;
		for ( let y = 0; y < h; y++ ) {
			for ( let x = 0; x < w; x++ ) {
				if ( x >= ix0 && y <= iy1 ) {
					continue;
				}
				total++;
				const i = 4 * ( y * w + x );
				if ( data[ i ] === bg[ 0 ] && data[ i + 1 ] === bg[ 1 ] && data[ i + 2 ] === bg[ 2 ] ) {
					bare++;
				}
			}
		}
		return total ? bare / total : 0;
	}

	const fmt = ( v ) => v.toFixed( 2 );

	function frame( walking ) {
		const t0 = performance.now();
		check( core._PageQuery( view, slot( 0 ) ), 'PageQuery' );
		const quadCount = i32( slot( 0 ) );
		check( core._PagePaintList( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'PagePaintList' );
		const drawn = i32( slot( 1 ) );
		const leftOut = i32( slot( 2 ) );
		const shapes = doubles( u32( slot( 0 ) ), drawn * L.ShapeSize );
		const p = pose();
		check( core._PageRecordsHash( view, slot( 0 ) ), 'PageRecordsHash' );
		const hash = core.UTF8ToString( u32( slot( 0 ) ) );
		const t1 = performance.now();
		let cut = 0;
		for ( let i = 0; i < drawn; i++ ) {
			cut += shapes[ i * L.ShapeSize + L.ShapeCut ];
		}
		drawView( shapes, drawn );
		drawInset( p );
		const t2 = performance.now();
		const ms = t2 - t0;
		keep( state.queryTimes, t1 - t0 );
		keep( state.drawTimes, t2 - t1 );
		if ( walking && lastFrameAt ) {
			keep( state.intervals, t0 - lastFrameAt );
		}
		lastFrameAt = walking ? t0 : 0;
		showPlace( p );

		Object.assign( state, { pose: p, quadCount, drawn, leftOut, cut, recordsHash: hash, frameMs: ms } );
		state.poses.push( p );
		state.hashes.push( hash );
		state.counts.push( quadCount );
		if ( state.measureBare ) {
			state.bare.push( bareShare() );
		}
		state.frameTimes.push( ms );
		if ( state.frameTimes.length > 200 ) {
			state.frameTimes.shift();
		}
		const interval = state.intervals.length ? median( state.intervals ).toFixed( 1 ) + ' ms between frames' : 'still';
		statusLine.textContent = 'x ' + fmt( p.x ) + '  y ' + fmt( p.y ) + '  heading ' + fmt( p.heading ) + '°  ·  ' +
			quadCount + ' quads returned, ' + drawn + ' drawn' + ( cut ? ' (' + cut + ' cut at the near plane)' : '' ) +
			( leftOut ? ', ' + leftOut + ' left out' : '' ) + '  ·  query ' + median( state.queryTimes ).toFixed( 2 ) +
			' ms, drawing ' + median( state.drawTimes ).toFixed( 2 ) + ' ms, ' + interval;
	}

	// the median of the last 30
	function median( list ) {
		const recent = list.slice( -30 ).sort( ( a, b ) => a - b );
		return recent.length ? recent[ recent.length >> 1 ] : 0;
	}

	function keep( list, ms ) {
		list.push( ms );
		if ( list.length > 200 ) {
			list.shift();
		}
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

	// the error's cell in the editor: a box over its line and column
	function placeErrorMark() {
		const e = state.error;
		if ( !e || e.line < 1 || e.column < 1 ) {
			errorMark.hidden = true;
			return;
		}
		const style = getComputedStyle( editor );
		const probe = document.createElement( 'canvas' ).getContext( '2d' );
		probe.font = style.font;
		const charWidth = probe.measureText( 'M' ).width;
		const lineHeight = parseFloat( style.lineHeight );
		const left = editor.offsetLeft + parseFloat( style.paddingLeft ) + ( e.column - 1 ) * charWidth - editor.scrollLeft;
		const top = editor.offsetTop + parseFloat( style.paddingTop ) + ( e.line - 1 ) * lineHeight - editor.scrollTop;
		Object.assign( errorMark.style, { left: left + 'px', top: top + 'px', width: charWidth + 'px', height: lineHeight + 'px' } );
		errorMark.dataset.line = e.line;
		errorMark.dataset.column = e.column;
		errorMark.hidden = false;
	}

	function showHeader() {
		el( 'map-name' ).textContent = state.mapName + ( state.edited ? ' (edited)' : '' );
		el( 'map-size' ).textContent = mapCells ? mapCells.width + ' × ' + mapCells.height : '';
	}

	// shows a refused map's error; false when the map was refused
	function mapAccepted( code ) {
		if ( code === L.BadMap ) {
			state.error = lastError();
			errorBox.textContent = state.error.text;
			errorBox.hidden = false;
			showLines( state.error.line );
			scrollToError();
			placeErrorMark();
			return false;
		}
		check( code, 'PageLoadMap' );
		return true;
	}

	function loadMap( text, name, edited ) {
		const code = withString( text, ( t ) => withString( name, ( n ) => core._PageLoadMap( view, t, n ) ) );
		if ( !mapAccepted( code ) ) {
			return false;
		}
		mapLoaded( text, name, edited );
		return true;
	}

	function mapLoaded( text, name, edited ) {
		source = null;
		state.error = null;
		state.mapName = name;
		state.edited = edited;
		mapText = text;
		errorBox.hidden = true;
		errorMark.hidden = true;
		showLines( 0 );
		mapCells = readMap();
		mapImage = null;
		state.poses = [];
		state.hashes = [];
		state.counts = [];
		state.bare = [];
		showHeader();
		frame();
	}

	function setEditor( text, name ) {
		if ( state.busy ) {
			return;
		}
		editor.value = text;
		loadMap( text, name, false );
	}

	function libraryText( fn ) {
		check( fn( slot( 0 ) ), 'text' );
		return core.UTF8ToString( u32( slot( 0 ) ) );
	}

	// a generated maze loaded in steps (PageLoadMapBegin, PageLoadMapStep), one a task, so that the page
	// keeps answering in between; the view keeps its last picture until the map is in
	function generate( side, seed ) {
		if ( state.busy ) {
			return Promise.resolve();
		}
		state.busy = true;
		state.longestPause = 0;
		state.pauses = [];
		held.clear();
		statusLine.textContent = 'generating a ' + side + ' × ' + side + ' maze…';
		let last = performance.now();
		let watching = true;
		const watch = ( t ) => {
			state.longestPause = Math.max( state.longestPause, t - last );
			state.pauses.push( Math.round( t - last ) );
			last = t;
			if ( watching ) {
				requestAnimationFrame( watch );
			}
		};
		requestAnimationFrame( watch );
		const name = 'generated-' + side + '.txt';
		const later = ( fn ) => new Promise( ( resolve ) => setTimeout( () => resolve( fn() ), 0 ) );
		let text = '';
		let left = 0;
		const step = () => later( () => {
			check( core._PageLoadMapStep( view, slot( 0 ) ), 'PageLoadMapStep' );
			left = i32( slot( 0 ) );
			statusLine.textContent = 'generating a ' + side + ' × ' + side + ' maze… ' + left + ' steps to go';
			return left > 0 ? step() : later( () => {
				mapLoaded( text, name, false );
				source = { side, seed };
			} );
		} );
		return later( () => { text = libraryText( ( p ) => core._PageGenerateMaze( side, seed, p ) ); } )
			.then( () => later( () => { editor.value = text; } ) )
			.then( () => later( () => {
				const code = withString( text, ( t ) => withString( name, ( n ) => core._PageLoadMapBegin( view, t, n, slot( 0 ) ) ) );
				mapCells = null;		// no map in the view until the last step
				check( code, 'PageLoadMapBegin' );
				return step();
			} ) )
			.catch( ( e ) => { statusLine.textContent = 'the maze could not be made: ' + e.message; } )
			.finally( () => {
				state.busy = false;
				requestAnimationFrame( () => { watching = false; } );
				resize();
			} );
	}

	/* ---------------- the author's map and what they take away ---------------- */

	// the name of a map typed or pasted into the editor: a file's or a renamed map's own, else untitled
	function typedMapName() {
		return state.mapName === PAGE.SAMPLE_NAME || /^generated-/.test( state.mapName ) ? PAGE.UNTITLED_NAME : state.mapName;
	}

	// the name the map is saved under and the commands name: none for the built-in sample as it is
	function mapFileName() {
		return state.mapName === PAGE.SAMPLE_NAME && !state.edited ? '' : state.mapName.replace( /[^A-Za-z0-9._-]/g, '_' );
	}

	// "my-maze.txt" -> "my-maze" + ending
	function exportName( ending ) {
		return ( mapFileName() || PAGE.SAMPLE_NAME ).replace( /\.[^.]*$/, '' ) + ending;
	}

	function renameMap() {
		const name = window.prompt( 'Name of this map (the file Save map writes, and the commands name)', state.mapName );
		if ( name && name.trim() ) {
			state.mapName = name.trim();
			showHeader();
		}
	}

	// a file's bytes as a map's text: false for what is no text (a NUL byte, or bytes that are not UTF-8)
	function textOfFile( bytes ) {
		if ( bytes.includes( 0 ) ) {
			return null;
		}
		try {
			return new TextDecoder( 'utf-8', { fatal: true } ).decode( bytes );
		} catch ( e ) {
			return null;
		}
	}

	// a dropped file becomes the map only when it loads; otherwise the editor, the view and the name stay
	function dropMap( file ) {
		if ( state.busy ) {
			return;
		}
		file.arrayBuffer().then( ( buffer ) => {
			const refuse = ( why ) => {
				state.dropRefused = why;
				errorBox.textContent = why + ' (the map in the editor is unchanged)';
				errorBox.hidden = false;
			};
			const text = textOfFile( new Uint8Array( buffer ) );
			if ( text === null ) {
				refuse( file.name + ': not a text map' );
				return;
			}
			const code = withString( text, ( t ) => withString( file.name, ( n ) => core._PageLoadMap( view, t, n ) ) );
			if ( code === L.BadMap ) {
				refuse( lastError().text );
				return;
			}
			check( code, 'PageLoadMap' );
			state.dropRefused = null;
			editor.value = text;
			mapLoaded( text, file.name, false );
		} );
	}

	// the error's line and column brought into the editor's view, when they are outside it
	function scrollToError() {
		const e = state.error;
		if ( !e || e.line < 1 || e.column < 1 ) {
			return;
		}
		const style = getComputedStyle( editor );
		const probe = document.createElement( 'canvas' ).getContext( '2d' );
		probe.font = style.font;
		const charWidth = probe.measureText( 'M' ).width;
		const lineHeight = parseFloat( style.lineHeight );
		const x = ( e.column - 1 ) * charWidth;
		const y = ( e.line - 1 ) * lineHeight;
		const width = editor.clientWidth - parseFloat( style.paddingLeft ) - parseFloat( style.paddingRight );
		const height = editor.clientHeight - parseFloat( style.paddingTop ) - parseFloat( style.paddingBottom );
		if ( x < editor.scrollLeft || x + charWidth > editor.scrollLeft + width ) {
			editor.scrollLeft = Math.max( 0, x - width / 2 );
		}
		if ( y < editor.scrollTop || y + lineHeight > editor.scrollTop + height ) {
			editor.scrollTop = Math.max( 0, y - height / 2 );
		}
		gutter.scrollTop = editor.scrollTop;
	}

	// PageExport's text: what `tarnwick maze` writes for the map with the view's options
	function exportText( format ) {
		return withString( mapFileName(), ( n ) => {
			check( core._PageExport( view, format, n, slot( 0 ) ), 'PageExport' );
			return core.UTF8ToString( u32( slot( 0 ) ) );
		} );
	}

	function exportMap( format ) {
		if ( state.busy || !mapCells ) {
			return;		// no map in the view while one is being made
		}
		const endings = { [ L.ExportLingo ]: '-lists.txt', [ L.ExportSession ]: '.ls', [ L.ExportJson ]: '.json' };
		const text = exportText( format );
		const name = exportName( endings[ format ] );
		state.exported = { name, text };
		if ( format === L.ExportSession ) {
			frame();		// the camera was snapped to the pose the session names
		}
		download( new Blob( [ text ], { type: 'text/plain' } ), name );
		statusLine.textContent = 'saved ' + name + ', as tarnwick maze ' + ( mapFileName() || '' ) + ' writes it';
	}

	function saveMap() {
		download( new Blob( [ mapText ], { type: 'text/plain' } ), mapFileName() || PAGE.SAMPLE_NAME );
	}

	// PageCamera's text: the camera snapped to the pose it names
	function cameraText( which ) {
		return withString( mapFileName(), ( n ) => {
			check( core._PageCamera( view, which, n, slot( 0 ) ), 'PageCamera' );
			return core.UTF8ToString( u32( slot( 0 ) ) );
		} );
	}

	// the movie's call for the pose, and the command for the platform at hand that shows the same view
	function cameraOptions() {
		state.cameraCall = cameraText( L.CameraCall );
		state.camera = cameraText( state.platform === 'windows' ? L.CameraWindows : L.CameraRender );
		frame();
		return state.cameraCall + '\n' + state.camera;
	}

	function copyCamera() {
		if ( state.busy || !mapCells ) {
			return;
		}
		const text = cameraOptions();
		const name = mapFileName();
		const done = () => {
			statusLine.textContent = 'copied: ' + state.cameraCall + '   ' + state.camera + ( name ? '   (Save map writes ' + name + ')' : '' );
		};
		if ( navigator.clipboard && window.isSecureContext ) {
			navigator.clipboard.writeText( text ).then( done, () => fallbackCopy( text, done ) );
		} else {
			fallbackCopy( text, done );
		}
	}

	function fallbackCopy( text, done ) {
		const t = document.createElement( 'textarea' );
		t.value = text;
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

	/* ---------------- size, keys, buttons ---------------- */

	function resize() {
		if ( state.busy ) {
			return;		// once the map is in
		}
		const pane = el( 'view-pane' );
		const ratio = window.devicePixelRatio || 1;
		const w = Math.max( 2, Math.min( 8192, Math.round( pane.clientWidth * ratio ) ) );
		const h = Math.max( 2, Math.min( 8192, Math.round( pane.clientHeight * ratio ) ) );
		if ( canvas.width === w && canvas.height === h && state.view ) {
			return;
		}
		canvas.width = w;
		canvas.height = h;
		check( core._PageSetView( view, w, h, PAGE.RAYS, PAGE.FOV ), 'PageSetView' );
		state.view = { width: w, height: h, rays: PAGE.RAYS, fov: PAGE.FOV, ratio };
		if ( mapCells ) {
			frame();
		}
	}

	// [forward, turn, right] per second of each key held; with mouse look A and D strafe
	const keys = {
		ArrowUp: [ 1, 0, 0 ], KeyW: [ 1, 0, 0 ],
		ArrowDown: [ -1, 0, 0 ], KeyS: [ -1, 0, 0 ],
		ArrowLeft: [ 0, -1, 0 ], KeyA: [ 0, -1, 0 ],
		ArrowRight: [ 0, 1, 0 ], KeyD: [ 0, 1, 0 ],
		KeyQ: [ 0, 0, -1 ], KeyE: [ 0, 0, 1 ],
	};
	const lookKeys = { KeyA: [ 0, 0, -1 ], KeyD: [ 0, 0, 1 ] };
	const held = new Map();		// key code -> whether it has moved the camera yet
	let lastTick = 0;
	let ticking = false;
	let looked = 0;				// degrees the mouse turned since the last frame
	let fixedStep = 0;			// seconds a frame, for tests; 0: the time between frames

	function tick( t ) {
		if ( ( held.size === 0 && looked === 0 ) || !mapCells ) {
			ticking = false;
			lastFrameAt = 0;
			return;
		}
		// at most a tenth of a second a frame, so a step stays well within a cell; a tap moves one 60th
		const dt = fixedStep || Math.min( 0.1, Math.max( 1 / 60, ( t - lastTick ) / 1000 ) );
		lastTick = t;
		const lookMode = PageControls.locked( canvas );
		let forward = 0;
		let turn = 0;
		let right = 0;
		for ( const [ code, moved ] of held ) {
			const k = ( lookMode && lookKeys[ code ] ) || keys[ code ];
			forward += k[ 0 ];
			turn += k[ 1 ];
			right += k[ 2 ];
			if ( moved === 'released' ) {
				held.delete( code );
			} else {
				held.set( code, true );
			}
		}
		forward = Math.max( -1, Math.min( 1, forward ) ) * PAGE.SPEED * dt;
		turn = Math.max( -1, Math.min( 1, turn ) ) * PAGE.TURN_SPEED * dt + Math.max( -360, Math.min( 360, looked ) );
		looked = 0;
		right = Math.max( -1, Math.min( 1, right ) ) * PAGE.SPEED * dt;
		if ( forward !== 0 && right !== 0 ) {		// diagonally no faster than straight on
			forward *= Math.SQRT1_2;
			right *= Math.SQRT1_2;
		}
		const code = right === 0 ? core._PageWalk( view, forward, turn ) : core._PageStep( view, forward, right, turn );
		if ( code !== L.Blocked ) {
			check( code, 'PageWalk' );
		}
		frame( true );
		requestAnimationFrame( tick );
	}

	function startTicking() {
		if ( !ticking ) {
			ticking = true;
			lastTick = performance.now();
			requestAnimationFrame( tick );
		}
	}

	function keyOf( event ) {
		return keys[ event.code ] ? event.code : keys[ event.key ] ? event.key : null;
	}

	// a key (or what stands for one) held down
	function press( code ) {
		if ( !mapCells || state.busy ) {
			return;
		}
		if ( !held.has( code ) ) {
			held.set( code, false );
		}
		startTicking();
	}

	// a key let go before any frame moved it still moves the camera once
	function release( code ) {
		if ( !held.has( code ) ) {
			return;
		}
		if ( held.get( code ) === true ) {
			held.delete( code );
		} else {
			held.set( code, 'released' );
		}
	}

	function look( degrees ) {
		if ( mapCells && !state.busy ) {
			looked += degrees;
			startTicking();
		}
	}

	function onKeyDown( event ) {
		const code = keyOf( event );
		if ( !code || !mapCells ) {
			return;
		}
		if ( event.target === editor ) {
			showWalkNote( true );
			return;
		}
		if ( event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement ) {
			return;
		}
		event.preventDefault();
		press( code );
	}

	function onKeyUp( event ) {
		const code = keyOf( event );
		if ( code ) {
			release( code );
		}
	}

	function download( blob, name ) {
		const a = document.createElement( 'a' );
		a.href = URL.createObjectURL( blob );
		a.download = name;
		document.body.appendChild( a );
		a.click();
		a.remove();
		setTimeout( () => URL.revokeObjectURL( a.href ), 1000 );
	}

	function savePng() {
		canvas.toBlob( ( blob ) => download( blob, 'tarnwick-view.png' ), 'image/png' );
	}


	function wire() {
		window.addEventListener( 'keydown', onKeyDown );
		window.addEventListener( 'keyup', onKeyUp );
		window.addEventListener( 'blur', () => held.clear() );
		window.addEventListener( 'resize', resize );
		editor.addEventListener( 'input', () => {
			clearTimeout( pending );
			showLines( state.error ? state.error.line : 0 );
			pending = setTimeout( () => {
				const name = typedMapName();
				return state.busy || loadMap( editor.value, name, name !== PAGE.UNTITLED_NAME );
			}, 200 );
		} );
		editor.addEventListener( 'scroll', () => {
			gutter.scrollTop = editor.scrollTop;
			placeErrorMark();
		} );
		const pane = el( 'editor-pane' );
		for ( const target of [ pane, canvas ] ) {
			target.addEventListener( 'dragover', ( e ) => { e.preventDefault(); pane.classList.add( 'dropping' ); } );
			target.addEventListener( 'dragleave', () => pane.classList.remove( 'dropping' ) );
			target.addEventListener( 'drop', ( e ) => {
				e.preventDefault();
				pane.classList.remove( 'dropping' );
				const files = Array.from( e.dataTransfer.files );
				const images = files.filter( ( f ) => f.type.startsWith( 'image/' ) );
				const file = files.find( ( f ) => !f.type.startsWith( 'image/' ) );
				if ( images.length ) {
					dropImages( images );
				}
				if ( file ) {
					dropMap( file );
				}
			} );
		}
		el( 'save-png' ).addEventListener( 'click', savePng );
		el( 'save-map' ).addEventListener( 'click', saveMap );
		el( 'copy-camera' ).addEventListener( 'click', copyCamera );
		el( 'export' ).addEventListener( 'change', ( e ) => {
			const formats = { lingo: L.ExportLingo, session: L.ExportSession, json: L.ExportJson };
			if ( e.target.value in formats ) {
				exportMap( formats[ e.target.value ] );
			}
			e.target.value = '';
		} );
		el( 'map-name' ).addEventListener( 'click', renameMap );
		el( 'load-sample' ).addEventListener( 'click', () => setEditor( libraryText( core._PageSampleText ), PAGE.SAMPLE_NAME ) );
		el( 'load-generated' ).addEventListener( 'click', generateAsAsked );
		wireExtras();
	}

	/* ---------------- images, overlays, links ---------------- */

	let memberRefs = new Map();		// member kind name -> member reference

	function readTexels( count ) {
		check( core._PageTexels( view, slot( 0 ), slot( 1 ) ), 'PageTexels' );
		return doubles( u32( slot( 0 ) ), Math.min( count, i32( slot( 1 ) ) ) * L.TexelSize );
	}

	// false when the renderer has lost its context: the view is then drawn flat from now on
	function drawTextured( shapes, count ) {
		const picture = textured.draw( L, shapes, readTexels( count ), count, canvas.width, canvas.height, colours.background );
		if ( picture === null ) {
			textured = null;
			state.textures = false;
			el( 'textures' ).disabled = true;
			showTextureButton();
			return false;
		}
		ctx.drawImage( picture, 0, 0 );
		return true;
	}

	// the built-in member images into the renderer; the view drawn with them where WebGL serves
	function startTextures() {
		check( core._PageColourTable( slot( 0 ), slot( 1 ) ), 'PageColourTable' );
		const table = u32( slot( 0 ) );
		for ( let i = 0; i < i32( slot( 1 ) ); i++ ) {
			const row = table + L.ColourBytes * i;
			if ( !i32( row + L.ColourIsCell ) ) {
				memberRefs.set( core.UTF8ToString( u32( row + L.ColourName ) ), i32( row + L.ColourKey ) );
			}
		}
		try {
			textured = PageTextures.create();
		} catch ( e ) {
			textured = null;
		}
		if ( !textured ) {
			el( 'textures' ).disabled = true;
			el( 'textures' ).title = 'This browser has no WebGL: the view is drawn in flat colours';
			return;
		}
		state.renderer = textured.renderer;
		for ( const ref of memberRefs.values() ) {
			if ( core._PageMemberImage( ref, slot( 0 ), slot( 1 ), slot( 2 ) ) === L.Ok ) {
				const w = i32( slot( 1 ) );
				const h = i32( slot( 2 ) );
				const p = u32( slot( 0 ) );
				textured.setImage( ref, new ImageData( new Uint8ClampedArray( core.HEAPU8.slice( p, p + 4 * w * h ) ), w, h ) );
			}
		}
		state.textures = true;
		showTextureButton();
	}

	function showTextureButton() {
		el( 'textures' ).textContent = state.textures ? 'Flat colours' : 'Images';
	}

	function setTextures( on ) {
		state.textures = Boolean( on ) && textured !== null;
		showTextureButton();
		if ( mapCells ) {
			frame();
		}
		return state.textures;
	}

	function showInset( on ) {
		state.insetShown = Boolean( on );
		el( 'inset-toggle' ).textContent = state.insetShown ? 'Hide map' : 'Show map';
		if ( mapCells ) {
			frame();
		}
	}

	// an author's image for a member kind ("north", "floor", ...): false for a name no member has
	function setMemberImage( name, image ) {
		const ref = memberRefs.get( name );
		if ( ref === undefined || !textured ) {
			return false;
		}
		textured.setImage( ref, image );
		if ( mapCells ) {
			frame();
		}
		return true;
	}

	// image files dropped on the page, each named by its member kind (north.png, floor.jpg, ...)
	function dropImages( files ) {
		const names = [];
		const refused = [];
		const loads = files.map( ( file ) => {
			const name = file.name.replace( /\.[^.]*$/, '' ).toLowerCase();
			if ( !memberRefs.has( name ) ) {
				refused.push( file.name );
				return Promise.resolve();
			}
			return createImageBitmap( file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' } ).then( ( bitmap ) => {
				setMemberImage( name, bitmap );
				names.push( name );
			}, () => refused.push( file.name ) );
		} );
		return Promise.all( loads ).then( () => {
			statusLine.textContent = ( names.length ? 'your images for ' + names.join( ', ' ) : 'no image taken' ) +
				( refused.length ? '; not a member image: ' + refused.join( ', ' ) + ' (name a file by its member: ' +
					Array.from( memberRefs.keys() ).join( ', ' ) + ')' : '' );
		} );
	}

	// the exit reached, and the legend kept under the inset
	function showPlace( p ) {
		const column = Math.floor( p.x ) - 1;
		const row = mapCells.height - Math.floor( p.y );
		const kind = column >= 0 && column < mapCells.width && row >= 0 && row < mapCells.height ? mapCells.cells[ row * mapCells.width + column ] : 0;
		state.exitReached = kind === EXIT_CELL;
		el( 'exit-note' ).hidden = !state.exitReached;
		const legend = el( 'legend' );
		legend.hidden = !state.insetShown || !state.inset;
		if ( !legend.hidden ) {
			const ratio = state.view ? state.view.ratio : 1;
			const g = state.inset;
			legend.style.top = ( g.y0 + g.cell * g.rows + g.cell ) / ratio + 'px';
			legend.style.right = ( canvas.width - g.x0 - g.cell * g.columns ) / ratio + 'px';
		}
	}
	const EXIT_CELL = 3;

	function fillLegend() {
		const swatch = ( rgb ) => 'rgb(' + rgb.map( ( v ) => byte( v ) ).join( ',' ) + ')';
		const rows = [
			[ swatch( colours.cells[ 0 ] ), 'solid' ], [ swatch( colours.cells[ 1 ] ), 'open' ],
			[ swatch( colours.cells[ 2 ] ), 'marked' ], [ swatch( colours.cells[ EXIT_CELL ] ), 'exit' ],
			[ 'rgb(89,179,255)', 'seen this frame' ], [ 'rgb(255,242,115)', 'rays' ], [ 'rgb(242,51,38)', 'you' ],
		];
		const legend = el( 'legend' );
		legend.textContent = '';
		for ( const [ colour, text ] of rows ) {
			const item = document.createElement( 'span' );
			const mark = document.createElement( 'i' );
			mark.style.background = colour;
			item.append( mark, text );
			legend.append( item );
		}
	}

	function showWalkNote( on ) {
		el( 'walk-note' ).hidden = !on;
	}

	function generateAsAsked() {
		const number = ( id, lo, hi, fallback ) => {
			const v = Math.round( Number( el( id ).value ) );
			return Number.isFinite( v ) ? Math.max( lo, Math.min( hi, v ) ) : fallback;
		};
		const side = number( 'gen-side', 5, 256, 255 );
		const seed = number( 'gen-seed', 0, 4294967295, 7 );
		el( 'gen-side' ).value = side;
		el( 'gen-seed' ).value = seed;
		return generate( side, seed );
	}

	// the page's address with the maze and the camera in its fragment, copied
	function shareLink() {
		const maze = source && !state.edited ? source : { text: mapText };
		return PageLink.make( maze, state.pose ).then( ( fragment ) => {
			history.replaceState( null, '', fragment );
			state.link = location.href;
			const done = () => { statusLine.textContent = 'link copied: ' + state.link; };
			if ( navigator.clipboard && window.isSecureContext ) {
				navigator.clipboard.writeText( state.link ).then( done, done );
			} else {
				done();
			}
			return state.link;
		} );
	}

	// a shared link: its maze, then its camera
	function openLink( fragment ) {
		if ( !fragment || fragment === '#' ) {
			return Promise.resolve();
		}
		return PageLink.read( fragment ).then( ( link ) => {
			if ( !link ) {
				return;
			}
			let loaded;
			if ( link.maze.text !== undefined ) {
				editor.value = link.maze.text;
				loaded = Promise.resolve( loadMap( link.maze.text, 'shared-map.txt', false ) );
			} else {
				el( 'gen-side' ).value = link.maze.side;
				el( 'gen-seed' ).value = link.maze.seed;
				loaded = generateAsAsked();
			}
			return loaded.then( ( accepted ) => {
				if ( accepted !== false && link.pose && mapCells ) {
					check( core._PageSetPose( view, link.pose.x, link.pose.y, link.pose.heading ), 'PageSetPose' );
					frame();
				}
			} );
		} ).catch( ( e ) => {
			statusLine.textContent = 'the link could not be opened: ' + e.message;
		} );
	}

	function wireExtras() {
		fillLegend();
		el( 'textures' ).addEventListener( 'click', () => setTextures( !state.textures ) );
		el( 'inset-toggle' ).addEventListener( 'click', () => showInset( !state.insetShown ) );
		el( 'share-link' ).addEventListener( 'click', shareLink );
		editor.addEventListener( 'focus', () => showWalkNote( true ) );
		editor.addEventListener( 'blur', () => showWalkNote( false ) );
		canvas.addEventListener( 'pointerdown', () => {
			canvas.focus();
			showWalkNote( false );
		} );
		PageControls.wire( { canvas, pad: el( 'pad' ), lockButton: el( 'mouse-look' ), press, release, look } );
		window.addEventListener( 'touchstart', () => document.body.classList.add( 'touched' ), { once: true, passive: true } );
		window.addEventListener( 'hashchange', () => {
			if ( location.href !== state.link ) {
				openLink( location.hash );
			}
		} );
	}

	// for tests and the console
	function texels() {
		check( core._PagePaintList( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'PagePaintList' );
		const d = readTexels( i32( slot( 1 ) ) );
		const list = [];
		for ( let t = 0; t < d.length; t += L.TexelSize ) {
			list.push( { membRef: d[ t + L.TexelMembRef ], light: d[ t + L.TexelLight ],
				corners: Array.from( d.slice( t + L.TexelCorners, t + L.TexelSize ) ) } );
		}
		return list;
	}

	/* ---------------- start ---------------- */

	TarnwickCore().then( ( instance ) => {
		core = instance;
		scratch = core._malloc( 64 );
		check( core._PageCreate( 0, slot( 0 ) ), 'PageCreate' );
		view = u32( slot( 0 ) );
		colours = readColours();
		startTextures();
		wire();
		resize();
		setEditor( libraryText( core._PageSampleText ), PAGE.SAMPLE_NAME );
		canvas.focus();
		return openLink( location.hash );
	} ).then( () => {
		state.ready = true;
	} ).catch( ( e ) => {
		statusLine.textContent = 'the module did not start: ' + e.message;
		state.failure = String( e );
	} );

	// for tests and the console
	function paintList() {
		check( core._PagePaintList( view, slot( 0 ), slot( 1 ), slot( 2 ) ), 'PagePaintList' );
		const d = doubles( u32( slot( 0 ) ), i32( slot( 1 ) ) * L.ShapeSize );
		const shapes = [];
		for ( let s = 0; s < d.length; s += L.ShapeSize ) {
			const n = d[ s + L.ShapeCount ];
			shapes.push( { record: d[ s ], fill: Array.from( d.slice( s + L.ShapeFill, s + L.ShapeFill + 3 ) ),
				cut: d[ s + L.ShapeCut ] === 1, corners: Array.from( d.slice( s + L.ShapeCorners, s + L.ShapeCorners + 2 * n ) ) } );
		}
		return shapes;
	}

	function planWalk( maxMoves ) {
		check( core._PagePlanWalk( view, maxMoves, slot( 0 ), slot( 1 ) ), 'PagePlanWalk' );
		const d = doubles( u32( slot( 0 ) ), i32( slot( 1 ) ) * 3 );
		const poses = [];
		for ( let i = 0; i < d.length; i += 3 ) {
			poses.push( { x: d[ i ], y: d[ i + 1 ], heading: d[ i + 2 ] } );
		}
		return poses;
	}

	window.tarnwick = {
		loadMap: ( text, name ) => { editor.value = text; return loadMap( text, name, false ); },
		setPose: ( x, y, heading ) => { check( core._PageSetPose( view, x, y, heading ), 'PageSetPose' ); frame(); },
		setClip: ( on ) => { check( core._PageSetClip( view, on ? 1 : 0 ), 'PageSetClip' ); frame(); },
		planWalk,
		cameraOptions,
		exportText,
		setPlatform: ( platform ) => { state.platform = platform; },
		paintList,
		mapSize: () => ( { width: mapCells.width, height: mapCells.height } ),
		mapCells: () => mapCells,
		sampleText: () => libraryText( core._PageSampleText ),
		generateText: ( side, seed ) => libraryText( ( p ) => core._PageGenerateMaze( side, seed, p ) ),
		wallMargin: L.WallMargin / 100,
		texels,
		setTextures,
		showInset,
		setImage: ( name, image ) => setMemberImage( name, image ),
		fixedStep: ( seconds ) => { fixedStep = seconds || 0; },
		shareLink,
		dragKeys: PageControls.dragKeys,
		deadZone: PageControls.DEAD_ZONE,
		memberRef: ( name ) => memberRefs.get( name ),
		loseContext: () => textured && textured.lose(),
	};
}() );

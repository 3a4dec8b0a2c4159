/*
	The walk page's textured view: the paint list's shapes drawn through
	WebGL, each with its member's image laid on in perspective. A shape's
	corners go to the GPU with their distance from the camera as w, so the
	image coordinates are interpolated in perspective (straight lines of
	an image stay straight on a wall seen at any angle); the image is
	multiplied by the shape's light, as the flat fill is. Shapes are drawn
	in the paint list's order, far to near, over the background.

	PageTextures.create() gives null where the browser has no WebGL; the
	page then keeps to flat colours. Images are made a power of two each
	way (for mipmaps), at most MAX_SIDE.
*/
'use strict';

const PageTextures = ( function () {
	const MAX_SIDE = 1024;

	const VERTEX = `
		attribute vec2 stage;
		attribute vec3 uvd;
		uniform vec2 size;
		varying vec2 uv;
		void main() {
			vec2 ndc = vec2( stage.x / size.x * 2.0 - 1.0, 1.0 - stage.y / size.y * 2.0 );
			gl_Position = vec4( ndc * uvd.z, 0.0, uvd.z );
			uv = uvd.xy;
		}`;
	const FRAGMENT = `
		precision highp float;
		uniform sampler2D image;
		uniform float light;
		varying vec2 uv;
		void main() {
			gl_FragColor = vec4( texture2D( image, uv ).rgb * light, 1.0 );
		}`;

	const powerOfTwo = ( n ) => Math.min( MAX_SIDE, 2 ** Math.ceil( Math.log2( Math.max( 1, n ) ) ) );

	function compile( gl, type, source ) {
		const s = gl.createShader( type );
		gl.shaderSource( s, source );
		gl.compileShader( s );
		if ( !gl.getShaderParameter( s, gl.COMPILE_STATUS ) ) {
			throw new Error( 'shader: ' + gl.getShaderInfoLog( s ) );
		}
		return s;
	}

	function create() {
		const canvas = document.createElement( 'canvas' );
		const gl = canvas.getContext( 'webgl', { antialias: false, alpha: false, depth: false, preserveDrawingBuffer: false } );
		if ( !gl ) {
			return null;
		}
		const program = gl.createProgram();
		gl.attachShader( program, compile( gl, gl.VERTEX_SHADER, VERTEX ) );
		gl.attachShader( program, compile( gl, gl.FRAGMENT_SHADER, FRAGMENT ) );
		gl.linkProgram( program );
		if ( !gl.getProgramParameter( program, gl.LINK_STATUS ) ) {
			return null;
		}
		const at = { stage: gl.getAttribLocation( program, 'stage' ), uvd: gl.getAttribLocation( program, 'uvd' ) };
		const size = gl.getUniformLocation( program, 'size' );
		const light = gl.getUniformLocation( program, 'light' );
		const buffer = gl.createBuffer();
		let lost = false;		// the context taken away (the GPU reset, too many contexts): the page goes flat
		canvas.addEventListener( 'webglcontextlost', () => { lost = true; } );
		const images = new Map();		// member reference -> texture
		let vertices = new Float32Array( 0 );

		// source: anything texImage2D takes (an ImageData, a canvas, an ImageBitmap)
		function setImage( membRef, source ) {
			const w = powerOfTwo( source.width );
			const h = powerOfTwo( source.height );
			let pixels = source;
			if ( w !== source.width || h !== source.height ) {
				const c = document.createElement( 'canvas' );
				c.width = w;
				c.height = h;
				const cc = c.getContext( '2d' );
				if ( source instanceof ImageData ) {
					const raw = document.createElement( 'canvas' );
					raw.width = source.width;
					raw.height = source.height;
					raw.getContext( '2d' ).putImageData( source, 0, 0 );
					cc.drawImage( raw, 0, 0, w, h );
				} else {
					cc.drawImage( source, 0, 0, w, h );
				}
				pixels = c;
			}
			const t = images.get( membRef ) || gl.createTexture();
			gl.bindTexture( gl.TEXTURE_2D, t );
			gl.pixelStorei( gl.UNPACK_FLIP_Y_WEBGL, false );
			gl.pixelStorei( gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false );
			gl.pixelStorei( gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE );		// the image's own numbers, as a movie shows them
			gl.texImage2D( gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, pixels );
			gl.generateMipmap( gl.TEXTURE_2D );
			gl.texParameteri( gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR );
			gl.texParameteri( gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR );
			gl.texParameteri( gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE );
			gl.texParameteri( gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE );
			images.set( membRef, t );
		}

		/*
			shapes and texels: the page program's paint list and its image
			coordinates (L.ShapeSize and L.TexelSize doubles a shape); a shape
			whose member has no image, or that has no image coordinates (a
			light of 0), is filled with its flat colour. Returns the canvas, or null once the context is lost.
		*/
		function draw( L, shapes, texels, count, width, height, background ) {
			if ( lost || gl.isContextLost() ) {
				return null;
			}
			if ( canvas.width !== width || canvas.height !== height ) {
				canvas.width = width;
				canvas.height = height;
			}
			gl.viewport( 0, 0, width, height );
			gl.clearColor( background[ 0 ], background[ 1 ], background[ 2 ], 1 );
			gl.clear( gl.COLOR_BUFFER_BIT );
			const need = count * L.ShapeMaxCorners * 5;
			if ( vertices.length < need ) {
				vertices = new Float32Array( need );
			}
			const runs = [];
			let n = 0;
			for ( let i = 0; i < count; i++ ) {
				const s = i * L.ShapeSize;
				const t = i * L.TexelSize;
				const corners = shapes[ s + L.ShapeCount ];
				const image = images.get( texels[ t + L.TexelMembRef ] );
				if ( !image || !( texels[ t + L.TexelLight ] > 0 ) ) {
					runs.push( { first: n, corners, flat: true, fill: [ shapes[ s + L.ShapeFill ], shapes[ s + L.ShapeFill + 1 ], shapes[ s + L.ShapeFill + 2 ] ] } );
				} else {
					runs.push( { first: n, corners, image, light: texels[ t + L.TexelLight ] } );
				}
				for ( let k = 0; k < corners; k++ ) {
					const v = 5 * ( n + k );
					const c = t + L.TexelCorners + 3 * k;
					vertices[ v ] = shapes[ s + L.ShapeCorners + 2 * k ];
					vertices[ v + 1 ] = shapes[ s + L.ShapeCorners + 2 * k + 1 ];
					vertices[ v + 2 ] = texels[ c ];
					vertices[ v + 3 ] = texels[ c + 1 ];
					vertices[ v + 4 ] = texels[ c + 2 ] > 0 ? texels[ c + 2 ] : 1;
				}
				n += corners;
			}
			gl.useProgram( program );
			gl.bindBuffer( gl.ARRAY_BUFFER, buffer );
			gl.bufferData( gl.ARRAY_BUFFER, vertices.subarray( 0, 5 * n ), gl.STREAM_DRAW );
			gl.enableVertexAttribArray( at.stage );
			gl.enableVertexAttribArray( at.uvd );
			gl.vertexAttribPointer( at.stage, 2, gl.FLOAT, false, 20, 0 );
			gl.vertexAttribPointer( at.uvd, 3, gl.FLOAT, false, 20, 8 );
			gl.uniform2f( size, width, height );
			gl.activeTexture( gl.TEXTURE0 );
			for ( const r of runs ) {
				if ( r.flat ) {
					// a one-texel image of the fill, at full light
					gl.bindTexture( gl.TEXTURE_2D, solid( r.fill ) );
					gl.uniform1f( light, 1 );
				} else {
					gl.bindTexture( gl.TEXTURE_2D, r.image );
					gl.uniform1f( light, r.light );
				}
				gl.drawArrays( gl.TRIANGLE_FAN, r.first, r.corners );
			}
			return canvas;
		}

		let solidTexture = null;
		function solid( rgb ) {
			if ( !solidTexture ) {
				solidTexture = gl.createTexture();
				gl.bindTexture( gl.TEXTURE_2D, solidTexture );
				gl.texParameteri( gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST );
				gl.texParameteri( gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST );
			}
			gl.bindTexture( gl.TEXTURE_2D, solidTexture );
			const b = rgb.map( ( v ) => Math.round( Math.min( 1, v ) * 255 ) );
			gl.texImage2D( gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array( [ b[ 0 ], b[ 1 ], b[ 2 ], 255 ] ) );
			return solidTexture;
		}

		// for tests: the context lost as a GPU reset loses it
		function lose() {
			const e = gl.getExtension( 'WEBGL_lose_context' );
			if ( e ) {
				e.loseContext();
			}
		}

		return { setImage, draw, lose, renderer: gl.getParameter( gl.RENDERER ) };
	}

	return { create };
}() );

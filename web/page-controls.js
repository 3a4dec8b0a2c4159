/*
	The walk page's controls beyond the keyboard. Each stands for held
	keys, so that every way of walking goes through the same steps (and
	keeps the same margin from the walls):
		the on-screen pad	each button holds its key while pressed
		a drag on the view	past DEAD_ZONE CSS pixels up or down holds the key
							forward or back, left or right the turn
		mouse look			with the pointer locked to the view, the mouse turns
							(LOOK degrees a pixel) and A and D strafe
	PageControls.wire( options ) with options:
		canvas, pad, lockButton	the elements
		press( code ), release( code )	hold and let go of a key (KeyboardEvent codes)
		look( degrees )		a turn from the mouse
*/
'use strict';

const PageControls = ( function () {
	const DEAD_ZONE = 14;
	const LOOK = 0.2;

	function wirePad( o ) {
		for ( const button of o.pad.querySelectorAll( 'button[data-key]' ) ) {
			const code = button.dataset.key;
			let down = false;
			const up = () => {
				if ( down ) {
					down = false;
					button.classList.remove( 'held' );
					o.release( code );
				}
			};
			button.addEventListener( 'pointerdown', ( e ) => {
				e.preventDefault();
				if ( button.setPointerCapture ) {
					button.setPointerCapture( e.pointerId );
				}
				if ( !down ) {
					down = true;
					button.classList.add( 'held' );
					o.press( code );
				}
			} );
			button.addEventListener( 'pointerup', up );
			button.addEventListener( 'pointercancel', up );
			button.addEventListener( 'lostpointercapture', up );
			button.addEventListener( 'contextmenu', ( e ) => e.preventDefault() );
		}
	}

	// the keys a drag from its start by (dx, dy) CSS pixels stands for
	function dragKeys( dx, dy ) {
		const keys = new Set();
		if ( dy < -DEAD_ZONE ) {
			keys.add( 'ArrowUp' );
		} else if ( dy > DEAD_ZONE ) {
			keys.add( 'ArrowDown' );
		}
		if ( dx > DEAD_ZONE ) {
			keys.add( 'ArrowRight' );
		} else if ( dx < -DEAD_ZONE ) {
			keys.add( 'ArrowLeft' );
		}
		return keys;
	}

	function wireDrag( o ) {
		const drags = new Map();		// pointer id -> { x, y, keys }
		const locked = () => document.pointerLockElement === o.canvas;
		const update = ( d, keys ) => {
			for ( const k of d.keys ) {
				if ( !keys.has( k ) ) {
					o.release( k );
				}
			}
			for ( const k of keys ) {
				if ( !d.keys.has( k ) ) {
					o.press( k );
				}
			}
			d.keys = keys;
		};
		o.canvas.addEventListener( 'pointerdown', ( e ) => {
			if ( locked() || ( e.pointerType === 'mouse' && e.button !== 0 ) ) {
				return;
			}
			if ( o.canvas.setPointerCapture ) {
				o.canvas.setPointerCapture( e.pointerId );
			}
			drags.set( e.pointerId, { x: e.clientX, y: e.clientY, keys: new Set() } );
		} );
		o.canvas.addEventListener( 'pointermove', ( e ) => {
			const d = drags.get( e.pointerId );
			if ( d ) {
				update( d, dragKeys( e.clientX - d.x, e.clientY - d.y ) );
			}
		} );
		const end = ( e ) => {
			const d = drags.get( e.pointerId );
			if ( d ) {
				update( d, new Set() );
				drags.delete( e.pointerId );
			}
		};
		for ( const type of [ 'pointerup', 'pointercancel', 'lostpointercapture' ] ) {
			o.canvas.addEventListener( type, end );
		}
	}

	function wireLook( o ) {
		o.lockButton.addEventListener( 'click', () => {
			if ( o.canvas.requestPointerLock ) {
				o.canvas.focus();
				o.canvas.requestPointerLock();
			}
		} );
		document.addEventListener( 'mousemove', ( e ) => {
			if ( document.pointerLockElement === o.canvas && e.movementX ) {
				o.look( e.movementX * LOOK );
			}
		} );
	}

	function wire( o ) {
		o.canvas.style.touchAction = 'none';
		o.pad.style.touchAction = 'none';
		wirePad( o );
		wireDrag( o );
		wireLook( o );
	}

	return { wire, dragKeys, DEAD_ZONE, LOOK, locked: ( canvas ) => document.pointerLockElement === canvas };
}() );

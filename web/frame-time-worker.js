// web_frame_time in a worker of the browser: the same program, maze, poses
// and host values as under node, its arguments from the page's message.
// Each line it prints goes to the page as { line }, and when main has
// returned { status } with its exit status; an abort is { error }.
'use strict';

self.onmessage = ( event ) => {
	self.Module = {
		arguments: event.data.arguments,
		print: ( text ) => self.postMessage( { line: text } ),
		printErr: ( text ) => self.postMessage( { line: text, stderr: true } ),
		// emscripten calls this after main, with its exit status in EXITSTATUS
		postRun: [ () => self.postMessage( { status: self.EXITSTATUS } ) ],
		onAbort: ( what ) => self.postMessage( { error: String( what ) } ),
	};
	try {
		importScripts( 'web_frame_time.js' );
	} catch ( e ) {
		self.postMessage( { error: String( e ) } );
	}
};

// TypeScript declarations of TarnwickView.mjs, the view object of Tarnwick
// over its C interface in WebAssembly. Every method's rule for bad input is
// the module's (TarnwickView.mjs): what does not fit the types below throws
// a TypeError, refuses with kTnwErrBadArgument, or reads as 0.

/** 0: success */
export declare const kTnwOk: 0;
/** 0x80040002 as a signed 32-bit value: the view could not have a block */
export declare const kTnwErrOutOfMem: number;
/** 0x80040004: a value that does not convert, a freed view */
export declare const kTnwErrBadArgument: number;
/** 0x80040006: fewer values than the method declares */
export declare const kTnwErrMissingArg: number;
/** 0x80040007: the allocator gave a misaligned block */
export declare const kTnwErrMisaligned: number;

/** one of the codes above */
export type Code = number;

/** one maze cell: six 1-based quad IDs, a missing key 0 */
export interface Cell {
	north?: number;
	south?: number;
	east?: number;
	west?: number;
	floor?: number;
	roof?: number;
}

/** a corner on the stage: x, y */
export type Corner = [ number, number ];

/** one output quad record: corners in vertex1 .. vertex4 order */
export interface QuadRecord {
	id: number;
	quad: [ Corner, Corner, Corner, Corner ];
	depth: number;
	membRef: number;
	/** bit c: corner c lies behind the camera (or names no vertex) and reads [0, 0] */
	behind: number;
}

/** a query's code and its records; no records when it failed */
export interface QueryResult {
	code: Code;
	records: QuadRecord[];
}

export interface View {
	/**
	 * alpha, near, far, phi, theta, psi, a, b, h: the first values.length stored.
	 * @returns kTnwOk, kTnwErrMissingArg (fewer than 9), kTnwErrBadArgument (a value not a number)
	 * @throws TypeError when values is not an array
	 */
	"new"( values: ArrayLike<number> ): Code;
	/** phi, theta, psi, a, b, h; codes and throws as "new" */
	newViewAndPos( values: ArrayLike<number> ): Code;
	/** viewH, viewV, viewScale; codes and throws as "new" */
	setPortParameters( values: ArrayLike<number> ): Code;
	/**
	 * vertex n is vertices[n - 1]: [x, y, z], a missing coordinate 0.
	 * @returns kTnwOk, kTnwErrOutOfMem (the model is then empty)
	 * @throws TypeError when vertices or a vertex is not an array; RangeError when the input has no room
	 */
	setModelVertices( vertices: ArrayLike<ArrayLike<number>> ): Code;
	/** quad n is quads[n - 1]: [vertex1, vertex2, vertex3, vertex4, membRef]; codes and throws as setModelVertices */
	setQuadDB( quads: ArrayLike<ArrayLike<number>> ): Code;
	/** [dimx, dimy, verticesScale, numRaysPerView], the first values.length stored; codes and throws as "new" */
	setGridParameters( values: ArrayLike<number> ): Code;
	/** cell (x, y) is columns[x - 1][y - 1]; codes and throws as setModelVertices (a cell not an object: TypeError) */
	setGridLookUpTable( columns: ArrayLike<ArrayLike<Cell | null | undefined>> ): Code;
	/** the quads the camera sees; never throws */
	getQuadList(): QueryResult;
	/** quads start .. start + count, within the database; kTnwErrBadArgument and no records for a non-integer */
	getQuadListByID( start: number, count: number ): QueryResult;
	/** gives the view's memory back; later calls give kTnwErrBadArgument */
	free(): void;
}

export interface TarnwickView {
	/**
	 * a new view for a stage of width x height pixels.
	 * @throws TypeError for a size that is no 32-bit integer; Error when the view cannot be made
	 */
	createView( stageWidth: number, stageHeight: number ): View;
	/** the library's version: major * 10000 + minor * 100 + patch */
	version(): number;
	/** the text of a code ("unknown code" for none of them) */
	codeText( code: Code ): string;
}

/** the package's own WebAssembly, instantiated; rejects when it cannot be */
export declare function loadTarnwickView(): Promise<TarnwickView>;
/**
 * the methods over an instance of the standalone tarnwick_view.wasm.
 * @throws TypeError when the instance lacks a function of the C interface
 */
export declare function tarnwickViewOf( instance: WebAssembly.Instance ): TarnwickView;

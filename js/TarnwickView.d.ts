// TypeScript declarations of TarnwickView.mjs, the view object of Tarnwick
// over its C interface in WebAssembly.

export declare const kTnwOk: 0;
export declare const kTnwErrOutOfMem: number;	  // 0x80040002 as a signed 32-bit value
export declare const kTnwErrBadArgument: number; // 0x80040004
export declare const kTnwErrMissingArg: number;  // 0x80040006

export type Code = number;

export interface Cell {
	north?: number;
	south?: number;
	east?: number;
	west?: number;
	floor?: number;
	roof?: number;
}

// one output quad record: corners in vertex1 .. vertex4 order, stage x and y
export interface QuadRecord {
	id: number;
	quad: [ [ number, number ], [ number, number ], [ number, number ], [ number, number ] ];
	depth: number;
	membRef: number;
	behind: number; // bit c: corner c lies behind the camera and reads [0, 0]
}

export interface QueryResult {
	code: Code;
	records: QuadRecord[];
}

export interface View {
	// alpha, near, far, phi, theta, psi, a, b, h: the first values.length stored
	new( values: number[] ): Code;
	// phi, theta, psi, a, b, h
	newViewAndPos( values: number[] ): Code;
	// viewH, viewV, viewScale
	setPortParameters( values: number[] ): Code;
	// vertex n is vertices[n - 1]: [x, y, z]
	setModelVertices( vertices: ArrayLike<number>[] ): Code;
	// quad n is quads[n - 1]: [vertex1, vertex2, vertex3, vertex4, membRef]
	setQuadDB( quads: ArrayLike<number>[] ): Code;
	// [dimx, dimy, verticesScale, numRaysPerView], the first values.length stored
	setGridParameters( values: number[] ): Code;
	// columns of cells: cell (x, y) is columns[x - 1][y - 1]
	setGridLookUpTable( columns: Cell[][] ): Code;
	getQuadList(): QueryResult;
	// quads start .. start + count, within the database
	getQuadListByID( start: number, count: number ): QueryResult;
	// gives the view's memory back; the view is unusable after
	free(): void;
}

export interface TarnwickView {
	createView( stageWidth: number, stageHeight: number ): View;
}

export declare function loadTarnwickView(): Promise<TarnwickView>;

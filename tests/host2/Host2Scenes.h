/*
===============================================================================

	Host2Scenes.h: the scenes the second host plays, one table that gives
	both its own calls and the session script `tarnwick run --exact` reads
	for the same scene (host2 --script N prints it).

	A statement is written as a session script line without the object:
	"new(ARGS)" makes the view object v, "METHOD(ARGS)" calls a method on it
	and "put METHOD(ARGS)" also prints the result. ARGS are script literals:
	integers, floats (with a point), #symbols, "strings", [lists] and
	[#key: value] property lists. Every scene runs on a stage of 0 x 0, so
	that the host's stage and a host without a player place the picture
	alike (viewH = viewV = 0, viewScale = 1).

===============================================================================
*/
#ifndef HOST2_SCENES_H
#define HOST2_SCENES_H

#define H2_FULL_NEW "new(1.5707963267948966, 1, 3, 0, 0, 0, 1, 2, 3)"
#define H2_GRID_NEW "new(1.5707963267948966, 1, 100, 0.3, 0, 0, 2.5, 2.5, 0.5)"
#define H2_GRID_VERTS \
	"setModelVertices([[1, 0, 1], [2, 0, 1], [2, 0, 2], [1, 0, 2], [1, 1, 1], [2, 1, 1], [2, 1, 2], " \
	"[1, 1, 2], [3, 0, 3], [3, 1, 3], [1.5, 0.5, 4], [4, 1, 4]])"
#define H2_GRID_QUADS \
	"setQuadDB([[1, 2, 3, 4, 11], [5, 6, 7, 8, 12], [1, 2, 6, 5, 13], [2, 3, 7, 6, 14], [3, 4, 8, 7, 15], " \
	"[4, 1, 5, 8, 16], [9, 10, 11, 12, 17], [12, 11, 10, 9, 18], [1, 9, 10, 5, 19], [3, 9, 12, 7, 20]])"

typedef struct Host2Scene {
	const char * name;
	const char * statements[24];  // null-terminated
} Host2Scene;

static const Host2Scene kHost2Scenes[] = {
	{ "camera",
		{ H2_FULL_NEW, "setPortParameters(320, 240, 100)", "setModelVertices([[2, 3, 5], [2, 3.5, 4], [1, 1, 1], [-1, 0.25, 2]])",
			"setQuadDB([[1, 2, 3, 1, 101], [2, 2, 2, 2, 102], [4, 3, 2, 1, -7]])", "put getQuadListByID(1, 2)",
			"newViewAndPos(0.3, 0.1, 0.05, 1, 2, 3)", "put getQuadListByID(0, 5)", "forget()", "put getQuadListByID(2, 0)",
			"setPortParameters(0.5, -0.25, 10000000000.0)", "put getQuadListByID(1, 2)", 0 } },
	{ "new-short", { "new(1.5707963267948966, 1, 3)", 0 } },
	{ "new-none", { "new()", 0 } },
	{ "new-wrong-type", { "new(1.5707963267948966, 1, 3, #north, 0, 0, 1, 2, 3)", 0 } },
	{ "calls-short",
		{ H2_FULL_NEW, "setModelVertices([[2, 3, 5], [2, 3.5, 4]])", "setQuadDB([[1, 1, 1, 1, 7], [2, 2, 2, 2, 8]])",
			"setPortParameters(10, 20)", "put getQuadListByID(1, 1)", "newViewAndPos(0.5)", "put getQuadListByID(1, 1)",
			"newViewAndPos()", "put getQuadListByID(1)", "put getQuadListByID()", "setGridParameters(2, 2)",
			"setGridParameters()", "setGridLookUpTable()", "put getQuadList()", "setModelVertices()",
			"put getQuadListByID(1, 1)", "setQuadDB()", "put getQuadListByID(1, 1)", 0 } },
	{ "calls-long",
		{ "new(1.5707963267948966, 1, 3, 0, 0, 0, 1, 2, 3, 99, #extra)", "setPortParameters(100, 50, 10, 4)",
			"setModelVertices([[1, 2, 5], [0, 0, 4]], 5)", "setQuadDB([[1, 2, 1, 2, 9]], #x)", "put getQuadListByID(1, 0, 7)",
			"newViewAndPos(0.1, 0, 0, 1, 2, 3, [1], \"s\")", "put getQuadList(5)", "setGridParameters(1, 1, 1, 2, 3)",
			"put getQuadListByID(1, 0, #more)", 0 } },
	{ "wrong-types",
		{ H2_FULL_NEW, "setPortParameters(#a, 1, 1)", "setPortParameters(320, \"240\", 1)", "setPortParameters(320, 240, [1])",
			"newViewAndPos(0, 0, [0], 1, 2, 3)", "setModelVertices([[2, 3, 5]])", "setQuadDB([[1, 1, 1, 1, 5]])",
			"put getQuadListByID(1.0, 0)", "put getQuadListByID(1, \"0\")", "put getQuadListByID(#one, 0)",
			"setGridParameters(2, 2.0, 1, 4)", "setGridParameters(2, 2, #s, 4)", "setGridParameters(2, 2, 1, 4.5)",
			"setModelVertices(#maze)", "put getQuadListByID(1, 0)",
			"setModelVertices([[1, #y, \"z\"], 7, [1.5], [], [2, 3, 5, 9]])",
			"setQuadDB([[1, 2.0, \"3\", 4, #m], 5, [4, 4, 4, 4], [], [5, 5, 5, 5, 55, 66]])", "put getQuadListByID(1, 5)",
			"setQuadDB(\"none\")", "put getQuadListByID(1, 5)", 0 } },
	{ "range",
		{ H2_FULL_NEW, "setPortParameters(320, 240, 100)", "setModelVertices([[2, 3, 5], [2, 3.5, 4], [1, 1, 1]])",
			"setQuadDB([[1, 1, 1, 1, 1], [2, 2, 2, 2, 2], [3, 3, 3, 3, 3], [1, 2, 3, 1, 4]])", "put getQuadListByID(0, 2)",
			"put getQuadListByID(-5, 6)", "put getQuadListByID(3, -1)", "put getQuadListByID(9, 2147483647)",
			"put getQuadListByID(2147483647, 2147483647)", "put getQuadListByID(-2147483647, -1)", "put getQuadListByID(4, 0)",
			0 } },
	{ "grid",
		{ H2_GRID_NEW, "setPortParameters(320, 240, 320)", H2_GRID_VERTS, H2_GRID_QUADS, "setGridParameters(4, 4, 1.0, 24)",
			"setGridLookUpTable([[[#floor: 1, #roof: 2], [#floor: 1, #west: 3], [#north: 4], [#floor: 1]], "
			"[[#floor: 1, #south: 5], [#floor: 1, #roof: 2, #east: 6, #extra: 9], [#floor: 1], [#north: 7]], "
			"[[#floor: 1], [#east: 8, #floor: 1], [#floor: 1], [#roof: 2]], "
			"[[#west: 9], [#floor: 1], [#floor: 10], [#north: 4, #south: 5, #east: 6, #west: 3]]])",
			"put getQuadList()", "newViewAndPos(2.1, 0, 0, 2.5, 2.5, 0.5)", "put getQuadList()",
			"newViewAndPos(-1.2, 0.2, 0.1, 2.2, 3.7, 0.5)", "put getQuadList()", "setGridParameters(4, 4, 1.0, 0)",
			"put getQuadList()", 0 } },
	{ "grid-lookups",
		{ H2_GRID_NEW, "setPortParameters(320, 240, 320)", H2_GRID_VERTS, H2_GRID_QUADS, "setGridParameters(5, 5, 1.0, 12)",
			"setGridLookUpTable([#column, [[#north: 5.0, #floor: \"1\"], [#floor: 1, #roof: 2], 3, [1, 2, 3], [#floor: 1]], "
			"[[:], [#Floor: 1, #ROOF: 2], [#floor: 1, #west: 7], [#roof: 2], [#floor: 1]], "
			"[[#floor: 1], [#floor: 3], [#floor: 1, #extra: 3], [#floor: 1, #east: 8]], [[#floor: 1]], [[#floor: 1]]])",
			"put getQuadList()", "newViewAndPos(1.7, 0, 0, 2.5, 2.5, 0.5)", "put getQuadList()",
			"setGridLookUpTable([[[#floor: 1]], [[#floor: 1], [#floor: 1]], [[#floor: 1], [#roof: 2], [#east: 3]]])",
			"put getQuadList()", "setGridLookUpTable(#maze)", "put getQuadList()", "setGridParameters(0, 0, 1.0, 4)",
			"setGridLookUpTable([[[#floor: 1]]])", "put getQuadList()", 0 } },
};

#define H2_NUM_SCENES ( (int)( sizeof( kHost2Scenes ) / sizeof( kHost2Scenes[0] ) ) )

#endif

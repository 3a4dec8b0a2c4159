// The message table as the host must receive it, written out independently
// of the module's own copy.
#ifndef TESTS_BINDING_EXPECTEDMSGTABLE_H
#define TESTS_BINDING_EXPECTEDMSGTABLE_H

inline constexpr const char * kExpectedMsgTable =
	"xtra Tarnwick\n"
	"new object me, float alpha, float near, float far, float phi, float theta, float psi, float a, float b, float h\n"
	"forget object me -- don't call this\n"
	"-- Template handlers --\n"
	"newViewAndPos object me, float phi, float theta, float psi, float a, float b, float h -- set a new camera view point\n"
	"setPortParameters object me, float viewH, float viewV, float viewScale -- set the viewPort h, v offset and scale\n"
	"setModelVertices object me, object vertexList -- set the model vertex list\n"
	"setQuadDB object me, object quadDBList -- set the model quad database\n"
	"getQuadList object me -- get a list of transformed quads\n"
	"getQuadListByID object me, integer startQuadID, integer numQuads -- get a list of transformed quads starting at ID = startQuadID\n"
	"setGridParameters object me, integer dimx, integer dimy, float verticesScale, integer numRaysPerView -- set the maze-grid parameters of the maze\n"
	"setGridLookUpTable object me, object lookupList -- set the quad lookup table of the maze-grid\n";

#endif

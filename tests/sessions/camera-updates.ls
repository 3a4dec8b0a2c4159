-- newViewAndPos and setPortParameters after new: what each stores, what it
-- recomputes, and what a failing argument leaves.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101]])
v.setPortParameters(320, 240, 100)
put v.getQuadListByID(1, 0)
-- the third argument fails: heading and elevation are stored, nothing is
-- recomputed, so the transformed vertices still follow the first camera
put v.newViewAndPos(1, 0.5, #x, 9, 9, 9)
put v.getQuadListByID(1, 0)
-- the port takes effect from the next query, with the same vertices
v.setPortParameters(0, 0, 1)
put v.getQuadListByID(1, 0)
-- the second argument fails: viewH is stored, viewV and viewScale keep theirs
put v.setPortParameters(100, VOID, 5)
put v.getQuadListByID(1, 0)
-- the camera 1 lower: 3 - y becomes 2 - y, the model follows at once
v.newViewAndPos(0, 0, 0, 1, 2, 2)
put v.getQuadListByID(1, 0)
-- newViewAndPos before any model: the matrix is built, the model set later
-- is transformed with it
w = new(xtra "Tarnwick", PI / 2, 1, 3, 0.3, -0.2, 0.1, 5, 6, 7)
put w.newViewAndPos(0, 0, 0, 1, 2, 3)
w.setModelVertices([[2, 3.5, 4]])
w.setQuadDB([[1, 1, 1, 1, 7]])
w.setPortParameters(320, 240, 100)
put w.getQuadListByID(1, 0)

-- Making view objects: both forms of new, arguments as integers or floats,
-- and what a failed new leaves behind (nothing: the half-made object is
-- dropped and the variable keeps its old value).
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
put v
w = xtra("tarnwick").new(1.5707963267948966, 1.0, 3.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0)
put [v, w]
-- the same camera either way; the default stage of 640x480 puts the centre at 320, 240
model = [[1, 3, 3], [2, 3.5, 4]]
quads = [[1, 1, 1, 1, 101], [2, 2, 2, 2, 102]]
v.setModelVertices(model)
v.setQuadDB(quads)
w.setModelVertices(model)
w.setQuadDB(quads)
put v.getQuadListByID(1, 1)
put w.getQuadListByID(1, 1)
-- arguments past the ninth are delivered and ignored
u = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3, 99, #extra)
u.setModelVertices(model)
u.setQuadDB(quads)
put u.getQuadListByID(2, 0)
-- a new whose fourth argument is no number fails with the host's code
old = u
old = new(xtra "Tarnwick", PI / 2, 1, 3, #north, 0, 0, 1, 2, 3)
put old
-- too few arguments: the missing ones are VOID
put new(xtra "Tarnwick")
put xtra("Tarnwick").new(PI / 2, 1, 3, 0, 0, 0, 1, 2)
-- forget does nothing and the object stays usable
put v.forget()
put v.getQuadListByID(2, 0)
-- the setters give no result
put v.setPortParameters(320, 240, 1)
put v.setModelVertices(model)
put v.setQuadDB(quads)
put v.newViewAndPos(0, 0, 0, 1, 2, 3)
put v.setGridParameters(2, 2, 10, 0)
put v.setGridLookUpTable([])
-- a query without rays is empty
put v.getQuadList()

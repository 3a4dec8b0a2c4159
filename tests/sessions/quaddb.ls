-- The quad database: five integers per quad, replaced whole by every call.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setPortParameters(320, 240, 100)
-- quads may come before the vertices: their indices are looked up when a
-- quad is emitted. Vertex 1 maps to (320, 240), vertex 2 to (370, 215).
put v.setQuadDB([[1, 1, 1, 1, 101], [2, 2, 2, 2, 102], [1, 2, 1, 2, 103]])
v.setModelVertices([[1, 3, 3], [2, 3.5, 4]])
put v.getQuadListByID(1, 2)
-- a smaller second database leaves nothing of the first
v.setQuadDB([[2, 1, 2, 1, 201]])
put v.getQuadListByID(1, 5)
-- items after the fifth are not read; member references pass unchanged
v.setQuadDB([[1, 1, 1, 1, 0, 99, 98], [1, 1, 1, 1, -5], [1, 1, 1, 1, 2147483647]])
put v.getQuadListByID(1, 2)
-- indices are stored as given; a corner on a vertex the model does not have
-- reads like one behind the camera, and a missing or non-integer item is 0
v.setQuadDB([[1, 2, 3, 0, 7], [1, 2], [1, 2, -1, 1.5, 9]])
put v.getQuadListByID(1, 2)
-- an empty list empties the database
put v.setQuadDB([])
put v.getQuadListByID(1, 0)

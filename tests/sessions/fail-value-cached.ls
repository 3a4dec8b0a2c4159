-- args: --fail-value 1
-- The first value the plug-in makes is the float 0.0 that a view object keeps
-- for corners behind the camera. Its making fails, so such a corner holds
-- the VOID that the host gave instead.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3.5, 4], [1, 3, 1]])
v.setQuadDB([[1, 2, 1, 2, 101]])
put v.getQuadListByID(1, 0)

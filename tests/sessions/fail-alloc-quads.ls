-- args: --fail-alloc 6
-- Blocks asked for: 1 the class-info array and 2 the registration interface
-- (loading the module), 3 the interface of v, 4 and 5 the vertex arrays, 6 the
-- quad database, which is refused: the old database is gone, the new one is
-- empty, and the call reports nothing.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3.5, 4]])
put v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)
v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)

-- args: --fail-alloc 4
-- Blocks asked for: 1 the interface of v, 2 and 3 the vertex arrays, 4 the
-- quad database, which is refused: the old database is gone, the new one is
-- empty, and the call reports nothing.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3.5, 4]])
put v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)
v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)

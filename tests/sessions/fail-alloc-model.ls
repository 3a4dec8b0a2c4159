-- args: --fail-alloc 3
-- Blocks asked for: 1 the interface of v, 2 and 3 the vertex arrays. The
-- transformed array is refused: the call still reports nothing and the
-- model is empty, so the quad's vertex is not in it.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
put v.setModelVertices([[2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)
-- the next model replaces the half-made one
v.setModelVertices([[2, 3.5, 4]])
put v.getQuadListByID(1, 0)

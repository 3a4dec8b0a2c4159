-- args: --fail-alloc 5
-- Blocks asked for: 1 the class-info array and 2 the registration interface
-- (loading the module), 3 the interface of v, 4 and 5 the vertex arrays. The
-- transformed array is refused: the call still reports nothing and the
-- model is empty, so the quad's vertex is not in it.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
put v.setModelVertices([[2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)
-- the next model replaces the half-made one
v.setModelVertices([[2, 3.5, 4]])
put v.getQuadListByID(1, 0)

-- args: --fail-alloc 5
-- Blocks asked for: 1 the interface of v, 2 and 3 the vertex arrays, 4 the
-- quad database, 5 the grid table, which is refused: the view object has no
-- grid and a query that casts rays finds nothing. The camera stands in cell
-- (2, 1); its ray stops at the east wall 2 of that cell.
v = new(xtra "Tarnwick", 1.0, 1, 3, 1.5707963265, PI / 2, 0, 25, 15, 0)
v.setModelVertices([[0, -100, 0]])
v.setQuadDB([[1, 1, 1, 1, 101], [1, 1, 1, 1, 102]])
v.setGridParameters(2, 2, 10, 1)
put v.setGridLookUpTable([[[:], [:]], [[#floor: 1, #east: 2], [:]]])
put v.getQuadList()
v.setGridLookUpTable([[[:], [:]], [[#floor: 1, #east: 2], [:]]])
put v.getQuadList()

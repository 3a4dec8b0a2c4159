-- args: --fail-alloc 7
-- Blocks asked for: 1 the class-info array and 2 the registration interface
-- (loading the module), 3 the interface of v, 4 and 5 the vertex arrays, 6 the
-- quad database, 7 the grid table, which is refused: the view object has no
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

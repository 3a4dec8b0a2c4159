-- The lookup table: one column list per grid x, one cell property list per
-- grid y, keys #north #south #east #west #floor #roof holding quad IDs. The
-- camera stands in cell (1, 1) of a grid 3 by 2 (cells 10 wide) and casts one
-- ray due east (angle 0.01): it tests the east wall of (1, 1), enters (2, 1),
-- tests its east wall and ends before column 3. Every quad reads [0.0, 0.0].
e = [:]
g = new(xtra "Tarnwick", 0.5, 1, 3, 1.8107963265, PI / 2, 0, 15, 15, 0)
g.setModelVertices([[0, -100, 0]])
g.setQuadDB([[1, 1, 1, 1, 101], [1, 1, 1, 1, 102], [1, 1, 1, 1, 103], [1, 1, 1, 1, 104], [1, 1, 1, 1, 105], [1, 1, 1, 1, 106], [1, 1, 1, 1, 107], [1, 1, 1, 1, 108], [1, 1, 1, 1, 109], [1, 1, 1, 1, 110]])
-- before any grid parameters: a table of one cell, nothing read, no error
put g.setGridLookUpTable([[[#east: 1]]])
put g.getQuadList()
-- the parameters change the grid's size: the table must be made again
g.setGridParameters(3, 2, 10, 1)
put g.getQuadList()
-- a float or a string counts as no quad; keys match whatever their case;
-- other keys, cells past the second and columns past the third are ignored
g.setGridLookUpTable([[[#east: 5.0, #floor: 9], e], [[#FLOOR: 3, #roof: "4", #colour: 7], e, [#floor: 8]], [e, e], [[#floor: 10]]])
put g.getQuadList()
-- a cell that is no property list has no quads
g.setGridLookUpTable([[7, e], [[#floor: 3, #east: 6], e], [e, e]])
put g.getQuadList()
g.setGridLookUpTable([[[#east: "1"], e], [[6, 6, 6, 6, 6, 6], e], [e, e]])
put g.getQuadList()
-- a column that is no list, or a short one, leaves its cells without quads
g.setGridLookUpTable([5, [[#floor: 3, #east: 6]], []])
put g.getQuadList()
-- parameters that fail to convert: those before the fault are stored, those
-- after it are not (the cell size stays 10 and one ray is cast)
put g.setGridParameters(3, #two, 20, 4)
put g.getQuadList()
put g.setGridParameters(3, 2, 10, 1.5)
put g.getQuadList()
-- a camera outside the grid, or a cell size of 0, casts nothing
g.newViewAndPos(1.8107963265, PI / 2, 0, 5, 15, 0)
put g.getQuadList()
g.newViewAndPos(1.8107963265, PI / 2, 0, 45, 15, 0)
put g.getQuadList()
g.newViewAndPos(1.8107963265, PI / 2, 0, 15, 15, 0)
g.setGridParameters(3, 2, 0, 1)
put g.getQuadList()
g.setGridParameters(3, 2, 10, 1)
put g.getQuadList()

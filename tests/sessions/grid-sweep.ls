-- The sweep: four rays across a field of view of 1.0, from its left edge
-- (counter-clockwise of the view direction) clockwise, at the centre + 0.5,
-- + 0.25, + 0 and - 0.25. Heading 0 looks along +y (north); the camera stands
-- at a = 25, b = 21 in cell (2, 2) of a grid 5 by 6 of cells 10 wide. Cell
-- (x, y) has the floor quad 6 (x - 1) + y; every quad reads [0.0, 0.0]
-- (its vertex is behind the camera) with member reference 100 + ID.
v = new(xtra "Tarnwick", 1.0, 1, 3, 0, PI / 2, 0, 25, 21, 0)
v.setModelVertices([[0, -100, 0]])
v.setQuadDB([[1, 1, 1, 1, 101], [1, 1, 1, 1, 102], [1, 1, 1, 1, 103], [1, 1, 1, 1, 104], [1, 1, 1, 1, 105], [1, 1, 1, 1, 106], [1, 1, 1, 1, 107], [1, 1, 1, 1, 108], [1, 1, 1, 1, 109], [1, 1, 1, 1, 110], [1, 1, 1, 1, 111], [1, 1, 1, 1, 112], [1, 1, 1, 1, 113], [1, 1, 1, 1, 114], [1, 1, 1, 1, 115], [1, 1, 1, 1, 116], [1, 1, 1, 1, 117], [1, 1, 1, 1, 118], [1, 1, 1, 1, 119], [1, 1, 1, 1, 120], [1, 1, 1, 1, 121], [1, 1, 1, 1, 122], [1, 1, 1, 1, 123], [1, 1, 1, 1, 124], [1, 1, 1, 1, 125], [1, 1, 1, 1, 126], [1, 1, 1, 1, 127], [1, 1, 1, 1, 128], [1, 1, 1, 1, 129], [1, 1, 1, 1, 130], [1, 1, 1, 1, 131], [1, 1, 1, 1, 132], [1, 1, 1, 1, 133], [1, 1, 1, 1, 134], [1, 1, 1, 1, 135]])
v.setGridParameters(5, 6, 10, 4)
v.setGridLookUpTable([[[#floor: 1], [#floor: 2], [#floor: 3], [#floor: 4], [#floor: 5], [#floor: 6]], [[#floor: 7], [#floor: 8], [#floor: 9], [#floor: 10], [#floor: 11], [#floor: 12]], [[#floor: 13], [#floor: 14], [#floor: 15], [#floor: 16], [#floor: 17], [#floor: 18]], [[#floor: 19], [#floor: 20], [#floor: 21], [#floor: 22], [#floor: 23], [#floor: 24]], [[#floor: 25], [#floor: 26], [#floor: 27], [#floor: 28], [#floor: 29], [#floor: 30]]])
-- ray 1 (west of north, tangent -1.83): cells (2, 3), (1, 3), (1, 4), then the west edge
-- ray 2 (tangent -3.92): (2, 3), (2, 4), (1, 4), (1, 5), then row 6, never entered
-- ray 3 (just east of north): (2, 3), (2, 4), (2, 5)
-- ray 4 (tangent 3.92): (2, 3), (2, 4), (3, 4), (3, 5)
-- each floor once, at its first sighting; never the camera's own floor 8
put v.getQuadList()
-- two rays, 0.5 apart: the table stays valid when only the ray count changes
v.setGridParameters(5, 6, 10, 2)
put v.getQuadList()
-- no rays at all
v.setGridParameters(5, 6, 10, -3)
put v.getQuadList()
-- walls on the north side of row 3 stop every ray there
v.setGridParameters(5, 6, 10, 4)
v.setGridLookUpTable([[[#floor: 1], [#floor: 2], [#floor: 3, #north: 31], [#floor: 4], [#floor: 5], [#floor: 6]], [[#floor: 7], [#floor: 8], [#floor: 9, #north: 32], [#floor: 10], [#floor: 11], [#floor: 12]], [[#floor: 13], [#floor: 14], [#floor: 15, #north: 33], [#floor: 16], [#floor: 17], [#floor: 18]], [[#floor: 19], [#floor: 20], [#floor: 21, #north: 34], [#floor: 22], [#floor: 23], [#floor: 24]], [[#floor: 25], [#floor: 26], [#floor: 27, #north: 35], [#floor: 28], [#floor: 29], [#floor: 30]]])
put v.getQuadList()

-- The grid's worked example: cells 10 units wide, 8 by 8, the camera at
-- a = 25, b = 15 in cell (2, 1), one ray at angle 0.5 (tangent about 0.55).
-- The camera looks straight up (elevation pi/2) and the model's only vertex
-- lies below it, behind the camera, so every quad reads [0.0, 0.0] with depth
-- 1000000 and the lists show just which quads were seen, in order.
v = new(xtra "Tarnwick", 1.0, 1, 3, 1.5707963265, PI / 2, 0, 25, 15, 0)
v.setModelVertices([[0, -100, 0]])
-- quad n has member reference 100 + n
v.setQuadDB([[1, 1, 1, 1, 101], [1, 1, 1, 1, 102], [1, 1, 1, 1, 103], [1, 1, 1, 1, 104], [1, 1, 1, 1, 105], [1, 1, 1, 1, 106], [1, 1, 1, 1, 107], [1, 1, 1, 1, 108], [1, 1, 1, 1, 109], [1, 1, 1, 1, 110], [1, 1, 1, 1, 111], [1, 1, 1, 1, 112], [1, 1, 1, 1, 113], [1, 1, 1, 1, 114], [1, 1, 1, 1, 115], [1, 1, 1, 1, 116], [1, 1, 1, 1, 117], [1, 1, 1, 1, 118], [1, 1, 1, 1, 119], [1, 1, 1, 1, 120], [1, 1, 1, 1, 121], [1, 1, 1, 1, 122], [1, 1, 1, 1, 123], [1, 1, 1, 1, 124], [1, 1, 1, 1, 125], [1, 1, 1, 1, 126], [1, 1, 1, 1, 127], [1, 1, 1, 1, 128], [1, 1, 1, 1, 129], [1, 1, 1, 1, 130], [1, 1, 1, 1, 131], [1, 1, 1, 1, 132], [1, 1, 1, 1, 133], [1, 1, 1, 1, 134], [1, 1, 1, 1, 135], [1, 1, 1, 1, 136], [1, 1, 1, 1, 137], [1, 1, 1, 1, 138], [1, 1, 1, 1, 139], [1, 1, 1, 1, 140], [1, 1, 1, 1, 141], [1, 1, 1, 1, 142], [1, 1, 1, 1, 143], [1, 1, 1, 1, 144], [1, 1, 1, 1, 145], [1, 1, 1, 1, 146], [1, 1, 1, 1, 147], [1, 1, 1, 1, 148], [1, 1, 1, 1, 149], [1, 1, 1, 1, 150], [1, 1, 1, 1, 151], [1, 1, 1, 1, 152], [1, 1, 1, 1, 153], [1, 1, 1, 1, 154], [1, 1, 1, 1, 155], [1, 1, 1, 1, 156], [1, 1, 1, 1, 157], [1, 1, 1, 1, 158], [1, 1, 1, 1, 159], [1, 1, 1, 1, 160], [1, 1, 1, 1, 161], [1, 1, 1, 1, 162], [1, 1, 1, 1, 163], [1, 1, 1, 1, 164]])
-- no rays yet: the query is empty, with or without a grid
put v.getQuadList()
put v.setGridParameters(8, 8, 10, 1)
e = [:]
empty = [e, e, e, e, e, e, e, e]
-- column 2 holds the camera's cell (2, 1); column 3 the cells that the ray enters
col2 = [[#floor: 6, #roof: 7], e, e, e, e, e, e, e]
col3 = [[#floor: 1, #roof: 2], [#floor: 3, #roof: 4, #east: 5], e, e, e, e, e, e]
put v.setGridLookUpTable([empty, col2, col3, empty, empty, empty, empty, empty])
-- the ray leaves (2, 1) east into (3, 1): floor 1, roof 2; leaves (3, 1)
-- north into (3, 2): floor 3, roof 4; and stops at the east wall 5 of (3, 2).
-- The floor and roof of the camera's own cell are never seen.
put v.getQuadList()
-- every query starts afresh
put v.getQuadList()
v.forget()
put v.getQuadList()
-- a roof without a floor shows nothing; a floor without a roof shows the floor
col3 = [[#roof: 2], [#floor: 3, #east: 5], e, e, e, e, e, e]
v.setGridLookUpTable([empty, col2, col3, empty, empty, empty, empty, empty])
put v.getQuadList()
-- no walls and a floor in every cell (quad 8 (x - 1) + y in cell (x, y)): the
-- ray crosses the grid east-north-east until it would enter the last column
v.setGridLookUpTable([[[#floor: 1], [#floor: 2], [#floor: 3], [#floor: 4], [#floor: 5], [#floor: 6], [#floor: 7], [#floor: 8]], [[#floor: 9], [#floor: 10], [#floor: 11], [#floor: 12], [#floor: 13], [#floor: 14], [#floor: 15], [#floor: 16]], [[#floor: 17], [#floor: 18], [#floor: 19], [#floor: 20], [#floor: 21], [#floor: 22], [#floor: 23], [#floor: 24]], [[#floor: 25], [#floor: 26], [#floor: 27], [#floor: 28], [#floor: 29], [#floor: 30], [#floor: 31], [#floor: 32]], [[#floor: 33], [#floor: 34], [#floor: 35], [#floor: 36], [#floor: 37], [#floor: 38], [#floor: 39], [#floor: 40]], [[#floor: 41], [#floor: 42], [#floor: 43], [#floor: 44], [#floor: 45], [#floor: 46], [#floor: 47], [#floor: 48]], [[#floor: 49], [#floor: 50], [#floor: 51], [#floor: 52], [#floor: 53], [#floor: 54], [#floor: 55], [#floor: 56]], [[#floor: 57], [#floor: 58], [#floor: 59], [#floor: 60], [#floor: 61], [#floor: 62], [#floor: 63], [#floor: 64]]])
put v.getQuadList()

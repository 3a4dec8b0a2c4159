-- Edge cases of the ray walk. Every camera looks straight up, so the one
-- vertex (below it) is behind the camera and every quad reads [0.0, 0.0]
-- with depth 1000000; quad n has member reference 100 + n. Cells are 10 wide.
e = [:]
quads = [[1, 1, 1, 1, 101], [1, 1, 1, 1, 102], [1, 1, 1, 1, 103], [1, 1, 1, 1, 104], [1, 1, 1, 1, 105], [1, 1, 1, 1, 106], [1, 1, 1, 1, 107], [1, 1, 1, 1, 108], [1, 1, 1, 1, 109], [1, 1, 1, 1, 110], [1, 1, 1, 1, 111], [1, 1, 1, 1, 112], [1, 1, 1, 1, 113], [1, 1, 1, 1, 114], [1, 1, 1, 1, 115]]
v = new(xtra "Tarnwick", 0.5, 1, 3, 0, PI / 2, 0, 25, 15, 0)
v.setModelVertices([[0, -100, 0]])
v.setQuadDB(quads)
v.setGridParameters(4, 4, 10, 1)
v.setGridLookUpTable([[e, e, e, e], [[#north: 1, #east: 2], [#south: 3, #west: 4], e, e], [e, e, e, e], [e, e, e, e]])
-- a ray that meets a corner of its cell exactly leaves through the y side:
-- at angle pi/4 from (25, 15) it meets (30, 20), north of (2, 1) ...
v.newViewAndPos(1.0353981634, PI / 2, 0, 25, 15, 0)
put v.getQuadList()
-- ... and at angle -3pi/4 from (21, 21) it meets (20, 20), south of (2, 2)
v.newViewAndPos(4.1769908165, PI / 2, 0, 21, 21, 0)
put v.getQuadList()

-- a wall entered only as east of (2, 2) stops rays going east out of (2, 2)
-- but not rays going west out of (3, 2), which test west of (3, 2)
v.setGridLookUpTable([[e, [#floor: 6], e, e], [e, [#east: 5, #floor: 7], e, e], [e, [#floor: 8], e, e], [e, [#east: 14, #floor: 15], e, e]])
v.newViewAndPos(1.8107963265, PI / 2, 0, 25, 25, 0)
put v.getQuadList()
v.newViewAndPos(-1.3107963271, PI / 2, 0, 35, 25, 0)
put v.getQuadList()
-- the last column is never entered: going east from (3, 2) the ray ends
-- without seeing the floor or the east wall of (4, 2) ...
v.newViewAndPos(1.8107963265, PI / 2, 0, 35, 25, 0)
put v.getQuadList()
-- ... but a camera standing in it sees its east wall
v.newViewAndPos(1.8107963265, PI / 2, 0, 45, 25, 0)
put v.getQuadList()

-- the single-precision value nearest pi/2 lies just past 1.5707963265, in
-- the north-west quadrant, with a tangent near -2.3e7: the ray goes north at
-- once, unless the camera stands on the west boundary of its cell
p = new(xtra "Tarnwick", 1e-8, 1, 3, 0, PI / 2, 0, 25, 15, 0)
p.setModelVertices([[0, -100, 0]])
p.setQuadDB(quads)
p.setGridParameters(4, 4, 10, 1)
p.setGridLookUpTable([[e, e, e, e], [[#north: 9, #west: 10], e, e, e], [e, e, e, e], [e, e, e, e]])
put p.getQuadList()
p.newViewAndPos(0, PI / 2, 0, 20, 15, 0)
put p.getQuadList()

-- a grid one column wide: a ray going east ends at the camera's own cell
n = new(xtra "Tarnwick", 0.5, 1, 3, 1.8107963265, PI / 2, 0, 15, 15, 0)
n.setModelVertices([[0, -100, 0]])
n.setQuadDB(quads)
n.setGridParameters(1, 3, 10, 1)
n.setGridLookUpTable([[[#east: 11], [#floor: 12, #roof: 13], e]])
put n.getQuadList()
-- going north (angle 1.4) it enters (1, 2) and stops before row 3
n.newViewAndPos(0.4207963265, PI / 2, 0, 15, 15, 0)
put n.getQuadList()

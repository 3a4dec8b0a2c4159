-- The first camera: field of view pi/2, near 1, far 3, no turn, standing at
-- a = 1, b = 2, h = 3. Its matrix rows are (1, 0, 0, -1), (0, -1, 0, 3),
-- (0, 0, -2, 7), (0, 0, 1, -2), so a vertex (x, y, z) becomes
-- (x - 1, 3 - y, 7 - 2z, z - 2).
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
-- vertices: (0, 0, 1, 1), (0, 0, -3, 3), (1, -0.5, -1, 2), (1, 0, -3, 3),
-- (0, 0, 5, -1) behind the camera, (0, 0, 3, 0) in the camera plane
v.setModelVertices([[1, 3, 3], [1, 3, 5], [2, 3.5, 4], [2, 3, 5], [1, 3, 1], [1, 3, 2]])
-- quads 1 to 6 sit on one vertex each, so that their corners show that
-- vertex on the stage and their depth is viewScale times its z'
v.setQuadDB([[1, 1, 1, 1, 101], [2, 2, 2, 2, 102], [3, 3, 3, 3, 103], [4, 4, 4, 4, 104], [5, 5, 5, 5, 105], [6, 6, 6, 6, 106], [1, 2, 3, 4, 107], [1, 2, 3, 5, 108]])
-- stage x = viewH + viewScale x'/w', stage y = viewV + viewScale y'/w'
v.setPortParameters(320, 240, 100)
put v.getQuadListByID(1, 0)
put v.getQuadListByID(2, 0)
put v.getQuadListByID(3, 0)
put v.getQuadListByID(4, 0)
-- behind the camera and in its plane: [0.0, 0.0], contributing 1000000 each
put v.getQuadListByID(5, 0)
put v.getQuadListByID(6, 0)
-- four different corners: the depth is viewScale times their mean z'
put v.getQuadListByID(7, 0)
-- 25 * (1 - 3 - 1 + 1000000) = 24999925, which single precision rounds to 24999924
put v.getQuadListByID(8, 0)

-- near 10, far 30: z' = 30 - 2z, so the vertices below have z' 1, 2, 3, 4;
-- with viewScale 2 the depth is 2 * (1 + 2 + 3 + 4) / 4 = 5
d = new(xtra "Tarnwick", PI / 2, 10, 30, 0, 0, 0, 0, 0, 0)
d.setModelVertices([[0, 0, 14.5], [0, 0, 14], [0, 0, 13.5], [0, 0, 13], [0, 0, -1]])
d.setQuadDB([[1, 2, 3, 4, 1], [1, 2, 3, 5, 2]])
d.setPortParameters(320, 240, 2)
put d.getQuadListByID(1, 0)
-- the fourth corner behind the camera instead: 0.5 * (1 + 2 + 3 + 1000000)
put d.getQuadListByID(2, 0)

-- another camera, moved to the first one's place: the same matrix and the
-- same transformed vertices
c = new(xtra "Tarnwick", PI / 2, 1, 3, 0.3, -0.2, 0.1, 5, 6, 7)
c.setModelVertices([[1, 3, 3], [1, 3, 5], [2, 3.5, 4]])
c.setQuadDB([[1, 1, 1, 1, 1], [2, 2, 2, 2, 2], [3, 3, 3, 3, 3]])
c.setPortParameters(320, 240, 100)
c.newViewAndPos(0, 0, 0, 1, 2, 3)
put c.getQuadListByID(1, 2)

-- args: --exact --stage 67108867x480
-- Numbers at the edges of single precision, which a host's floating-point
-- settings would change if the module did not keep its own: the suite runs
-- this under each of them and the transcript must stay this one.
-- A stage 2^26 + 3 pixels wide: its half, 2^25 + 1, has no single; the
-- nearest even one is 2^25. The camera stands at the origin looking along z.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 0, 0, 0)
v.setModelVertices([[0, 0, 1], [1e-39, 0, 1], [0, -1e-39, 1], [0.5, 0.25, 2]])
v.setQuadDB([[1, 1, 1, 1, 101], [2, 2, 2, 2, 102], [3, 3, 3, 3, 103], [4, 4, 4, 4, 104]])
put v.getQuadListByID(1, 1)
-- denormal coordinates keep their value on the way through the transform
v.setPortParameters(0, 0, 1)
put v.getQuadListByID(2, 2)
-- a denormal scale: the stage coordinates are its multiples, the depth too
v.setPortParameters(0, 0, 1e-39)
put v.getQuadListByID(4, 1)
-- near = far: the depth scale and offset are infinite, the depth is no number
n = new(xtra "Tarnwick", PI / 2, 2, 2, 0, 0, 0, 0, 0, 0)
n.setModelVertices([[0, 0, 1]])
n.setQuadDB([[1, 1, 1, 1, 101]])
n.setPortParameters(0, 0, 1)
put n.getQuadListByID(1, 1)
-- a field of view of 0: the projection scale is infinite
z = new(xtra "Tarnwick", 0, 1, 3, 0, 0, 0, 0, 0, 0)
z.setModelVertices([[0, 0, 1], [0.5, 0.25, 2]])
z.setQuadDB([[1, 1, 1, 1, 101], [2, 2, 2, 2, 102]])
z.setPortParameters(0, 0, 1)
put z.getQuadListByID(1, 2)
-- no rays (the angle step is 0 / 0) and a cell edge of 0 (the camera cell
-- is 25 / 0 or 0 / 0): nothing is cast
put z.setGridParameters(2, 2, 10, 0)
put z.getQuadList()
g = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 25, 25, 0)
put g.setGridParameters(2, 2, 0, 4)
put g.getQuadList()
put v.setGridParameters(2, 2, 0, 4)
put v.getQuadList()
-- a 4 by 4 grid with floor 1 in every cell: the camera in cell (2, 2) sees
-- quad 1 once. 1e39 has no single: the camera's x becomes infinite, every corner reads
-- as behind the camera, and no cell holds the camera
g.setModelVertices([[0, 0, 1]])
g.setQuadDB([[1, 1, 1, 1, 101]])
g.setGridParameters(4, 4, 10, 4)
c = [[#floor: 1], [#floor: 1], [#floor: 1], [#floor: 1]]
g.setGridLookUpTable([c, c, c, c])
put g.getQuadList()
g.newViewAndPos(0, 0, 0, 1e39, 0, 0)
put g.getQuadListByID(1, 1)
put g.getQuadList()
g.setPortParameters(1e39, -1e39, 1)
g.newViewAndPos(0, 0, 0, 0, 0, 0)
put g.getQuadListByID(1, 1)

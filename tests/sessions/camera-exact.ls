-- args: --exact
-- Stage coordinates are doubles formed from single-precision values; --exact
-- shows every digit. With w' = 3, 1/w' is the float 0.3333333432674408.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3, 5], [2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101], [2, 2, 2, 2, 102]])
v.setPortParameters(320, 240, 100)
put v.getQuadListByID(1, 1)
v.setPortParameters(320, 240, 1)
put v.getQuadListByID(1, 0)

-- args: --stage 1025x769
-- The stage size read when the object is made sets the centre of the image:
-- half the width and half the height, each an integer division.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[1, 3, 3], [2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101], [2, 2, 2, 2, 102]])
put v.getQuadListByID(1, 1)

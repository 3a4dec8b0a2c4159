-- Heading pi/2: the camera looks along +x and the screen's right is -z;
-- model up is up on the stage (smaller stage y).
v = new(xtra "Tarnwick", PI / 2, 1, 3, PI / 2, 0, 0, 0, 0, 0)
-- straight ahead, to the right, to the left, above
v.setModelVertices([[2, 0, 0], [2, 0, -2], [2, 0, 2], [2, 1, 0]])
v.setQuadDB([[1, 2, 3, 4, 9]])
v.setPortParameters(320, 240, 100)
put v.getQuadListByID(1, 0)
-- turned to heading 0 and standing at b = -2, the camera looks along +z:
-- the vertex that was on the right now lies in the camera plane
v.newViewAndPos(0, 0, 0, 0, -2, 0)
put v.getQuadListByID(1, 0)

-- getQuadListByID(start, n): quads start to start + n inclusive (n + 1 of
-- them), cut short by the database; a start beyond it is pulled back to the
-- last quad. Ten quads, all on one vertex at the centre of the stage.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[1, 3, 3]])
v.setQuadDB([[1, 1, 1, 1, 101], [1, 1, 1, 1, 102], [1, 1, 1, 1, 103], [1, 1, 1, 1, 104], [1, 1, 1, 1, 105], [1, 1, 1, 1, 106], [1, 1, 1, 1, 107], [1, 1, 1, 1, 108], [1, 1, 1, 1, 109], [1, 1, 1, 1, 110]])
put v.getQuadListByID(3, 2)
put v.getQuadListByID(3, 0)
put v.getQuadListByID(3, -1)
put v.getQuadListByID(8, 5)
put v.getQuadListByID(12, 4)
put v.getQuadListByID(1, 9)
-- every query starts afresh: the same quad again
put v.getQuadListByID(3, 0)
put v.getQuadListByID(12, -1)
put v.getQuadListByID(10, 0)
-- a start below 1 begins at quad 1; a count that would pass the 32-bit range ends at the last quad
put v.getQuadListByID(0, 2)
put v.getQuadListByID(-5, 6)
put v.getQuadListByID(9, 2147483647)
-- both arguments must be integers
put v.getQuadListByID(#three, 1)
put v.getQuadListByID(3, 1.0)
put v.getQuadListByID("3", 1)
put v.getQuadListByID()

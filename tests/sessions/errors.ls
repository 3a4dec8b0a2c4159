-- Runtime errors: each prints one error line, abandons its statement and the
-- script goes on with the next line.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101]])
v.setPortParameters(320, 240, 100)
-- the script's own faults
put q
x = q
put x
put v.flyAway(1)
put flyAway(v)
put getQuadList(5)
put getQuadList("v")
put [1, 2].getQuadList()
put getQuadList()
put 1 / 0
put 2147483647 + 1
put 46341 * 46341
put -(-2147483647 - 1)
put #a + 1
put -[1]
w = new(xtra "Elsewhere")
put [1, q, 3]
put 1
-- arguments that the host cannot convert: the method's own error code
put v.getQuadListByID(#one, 0)
put v.getQuadListByID(1.0, 0)
put v.getQuadListByID("1", 0)
put v.getQuadListByID(1)
put v.setPortParameters(320, "240", 100)
put v.newViewAndPos(0, 0, [0], 1, 2, 3)
put v.setGridParameters(8, 8, #ten, 1)
put v.setGridParameters(8, 8, 10, 1.5)
-- methods that read lists report nothing for a value of another kind
put v.setGridLookUpTable(#maze)
-- extra arguments are delivered and ignored
put v.getQuadListByID(1, 0, 99, #more)
put getQuadListByID(v, 1, 0)
-- after all of it the object still answers; method names are case-insensitive
put v.GETQUADLISTBYID(1, 0)
put v.setQuadDB("none")
put v.getQuadListByID(1, 0)

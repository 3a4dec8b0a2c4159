-- exit: 2
-- The whole script is read before any of it runs: the missing bracket on
-- line 7 is reported with its line and column, and nothing is printed.
put 1
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
put v
put v.getQuadListByID(1, [2, 3)
put 2

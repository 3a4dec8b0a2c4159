-- A grid table the host cannot give is refused, and the object is left
-- without a grid: 13001 x 13001 cells need just under 4 GiB, more than the
-- host gives in one block; 100001 x 100001 cells do not fit 32 bits and are
-- never asked for. Each query then returns the empty list.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 15, 15, 3)
v.setGridParameters(13000, 13000, 10, 1)
v.setGridLookUpTable([])
put v.getQuadList()
v.setGridParameters(100000, 100000, 10, 1)
v.setGridLookUpTable([])
put v.getQuadList()

-- args: --fail-value 8
-- Values made: 1 to 5 the view object's cached float and symbols, 6 the
-- result list, 7 the first record, 8 its ID, which fails: the record keeps
-- the VOID that the host gave instead.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)
put v.getQuadListByID(1, 0)

-- args: --fail-value 6
-- Values made: 1 to 5 the view object's cached float and symbols, 6 the
-- result list of the first query, which fails: the query still succeeds and
-- its result is the VOID that the host gave; the records made for it are
-- dropped. The next query is whole.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)
put v.getQuadListByID(1, 0)

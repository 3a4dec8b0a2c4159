-- args: --stage -641x-481
-- A stage whose right edge lies left of its left edge: the halves truncate
-- toward zero, so -641 gives -320 (not -321) and -481 gives -240.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[1, 3, 3], [2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101], [2, 2, 2, 2, 102]])
put v.getQuadListByID(1, 1)

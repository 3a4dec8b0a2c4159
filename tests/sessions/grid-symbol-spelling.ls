-- A symbol is spelt as it is first made. A lookup list read with no cell
-- in reach (dims 0, or negative: no table) makes none of the cell keys, so
-- a script's own #NORTH keeps its capitals through either door; once a
-- cell is read, the keys exist in the module's spelling.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 15, 15, 3)
v.setGridLookUpTable([[[#floor: 1]]])
put #NORTH
v.setGridParameters(-1, 1, 10, 1)
v.setGridLookUpTable([[[#floor: 1]]])
put #SOUTH
v.setGridParameters(1, 1, 10, 1)
v.setGridLookUpTable([[[#floor: 1]]])
put #East

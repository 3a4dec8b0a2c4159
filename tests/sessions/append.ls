-- append: a long list built one element a line, as the maze compiler's sessions build theirs
v = new(xtra "Tarnwick", PI / 2, 1.0, 100.0, 0.0, 0.0, 0.0, 1.5, 0.5, 0.5)
verts = []
append(verts, [0.0, 0.0, 0.0])
verts.append([1.0, 0.0, 0.0])
same = verts
append(same, [1.0, 1.0, 0.0])
put verts
v.setModelVertices(verts)
quads = []
append(quads, [1, 2, 3, 3, 7])
v.setQuadDB(quads)
put quads
-- what append refuses: a list inside itself, anything but a list
append(verts, verts)
append(verts, [1, [verts]])
p = [verts: 1]
append(verts, p)
append(7, 1)
append(verts)
put verts

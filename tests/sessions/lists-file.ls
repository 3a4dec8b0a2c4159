-- A movie's own lists file (tarnwick maze --lingo of an author's 12 x 9 map),
-- read as the movie's startMovie reads it, set up as its script does, and
-- looked at from a pose that Copy camera gave.
-- args: --exact
m = readLists("lists-file.txt")
put [m[#dimx], m[#dimy], count(m[#vertices]), count(m.getProp(#quads))]
put m[#start]
put m[#grid][4][2]
p = m[#projection]
s = m[#start]
gView = new(xtra "Tarnwick", p[#alpha], p[#near], p[#far], s[#phi], 0.0, 0.0, s[#a], s[#b], s[#h])
gView.setPortParameters(400.0, 250.0, 400.0)
gView.setModelVertices(m[#vertices])
gView.setQuadDB(m[#quads])
gView.setGridParameters(m[#dimx], m[#dimy], m[#verticesScale], m[#numRaysPerView])
gView.setGridLookUpTable(m[#grid])
newViewAndPos(gView, 0.8264134, 0.0, 0.0, 437.12, 261.88, 50.0)
put gView.getQuadList()
-- what a wrong key or index gives, as the host gives it
put getProp(m, #dimz)
put m[#quads][181]
put m[#grid][13]
put m[#dimz]
put readLists("missing-lists.txt")
put readLists("lists-file.ls")
m = VOID

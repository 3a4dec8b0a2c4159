-- A first view: a camera in a small maze, and the quads it sees.
--
--   tarnwick run examples/first-view.ls
--
-- Each "put" prints one line beginning with "--". A quad comes back as a
-- property list: its #ID, its four #quad corners as stage pixels [x, y],
-- a #depth (the larger, the nearer), and the #membRef given with the quad.

-- A view object: a field of view pi/2 wide, near and far planes at 1 and 100,
-- heading 0 (looking along +z, the maze's north), no elevation or roll,
-- standing at x = 14, z = 15 with the eye 5 above the floor (y is up).
v = new(xtra "Tarnwick", PI / 2, 1, 100, 0, 0, 0, 14, 15, 5)

-- The stage mapping: the centre of the 640 x 480 stage, and a scale that puts
-- the edges of the field of view at the left and right edges of the stage.
v.setPortParameters(320, 240, 320)

-- The model: six vertices, numbered from 1 in the order given.
v.setModelVertices([[10, 10, 30], [20, 10, 30], [20, 0, 30], [10, 0, 30], [10, 0, 20], [20, 0, 20]])

-- The quads: four vertex numbers and a member reference each. Quad 1 is a
-- wall at z = 30, quad 2 the floor in front of it.
v.setQuadDB([[1, 2, 3, 4, 31], [5, 6, 3, 4, 32]])

-- Any run of quads by ID: here quads 1 to 1 + 1.
put v.getQuadListByID(1, 1)

-- The maze: 2 by 3 cells, 10 units each, four rays per view. Cell (x, y)
-- covers 10x <= x < 10(x + 1) and 10y <= z < 10(y + 1), so the camera stands
-- in cell (1, 1). Cell (1, 2) has quad 2 for its floor and quad 1 for its
-- north wall; the other cells are empty.
v.setGridParameters(2, 3, 10, 4)
v.setGridLookUpTable([[[:], [#floor: 2, #north: 1], [:]], [[:], [:], [:]]])

-- What the camera sees, nearest first along each ray: the floor it looks
-- across, then the wall that stops the rays.
put v.getQuadList()

-- Three units forward: the same quads, larger on the stage.
v.newViewAndPos(0, 0, 0, 14, 18, 5)
put v.getQuadList()

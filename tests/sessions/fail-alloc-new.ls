-- args: --fail-alloc 3
-- The host allocator refuses its third request, the first block that the
-- script asks for (1 and 2 are the class-info array and the registration
-- interface of loading the module): the scripting interface of the first
-- view object. That new fails with out of
-- memory, the half-made object is dropped, and only that request fails.
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
put v
v = new(xtra "Tarnwick", PI / 2, 1, 3, 0, 0, 0, 1, 2, 3)
v.setModelVertices([[2, 3.5, 4]])
v.setQuadDB([[1, 1, 1, 1, 101]])
put v.getQuadListByID(1, 0)

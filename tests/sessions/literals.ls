-- Literal forms of every value kind, as the transcript prints them, and the
-- script's own arithmetic. No view object is made.
put 42
put -7
put 370.0
put -0.5
put 1000000.0
put 2e3
put 1.5E-2
put 0.1
put PI
put pi / 2
put "abc"
put ""
put #north
put #NORTH -- one symbol: the spelling first written is kept
put VOID
put []
put [:]
put [1, 2.5, #a]
put [#ID: 7, #depth: 5.0]
put [[1, [2, [3]]], [#k: [#j: []]], "x"]
put [1: "one", "two": 2, [3]: #three, 4.5: VOID]
put 1 + 2 * 3
put (1 + 2) * 3
put -(1 + 2) * 3
put 10 - 2 - 3
put 7 / 2
put -7 / 2
put 7 / -2
put 7 / 2.0
put 2 * PI
put 1 + 0.5
put 1e300 * 1e300
put -1e300 * 1e300
put 1e300 * 1e300 - 1e300 * 1e300
put 2147483647
put -2147483648
Put [2147483647 - 1, -2147483647 - 1]

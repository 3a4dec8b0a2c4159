-- args: --exact
-- Floats in their shortest round-trip form: ".0" is added where the digits
-- alone would read as an integer; integers are printed as they are.
put 370.0
put 0.1
put 1e20
put 1.5e-7
put -0.5
put 123456.0
put 1000000.0
put 0.1 + 0.2
put 2 / 3.0
put PI
put 1 / 3
put 1 / 3.0
put [1.0, [#a: 2.5], 42]
put -1e300 * 1e300

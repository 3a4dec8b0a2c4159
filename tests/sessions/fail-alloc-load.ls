-- args: --fail-alloc 1
-- exit: 1
-- The host allocator refuses its first request, the class-info array that
-- the host asks of the module when it loads it: the module cannot be
-- loaded, nothing of the script runs, and nothing is left alive.
put 1

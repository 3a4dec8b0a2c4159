-- args: --fail-alloc 2
-- exit: 1
-- The host allocator refuses its second request, the registration interface
-- that the host builds to call Register: the module is not registered, so
-- no script can use it; nothing is left alive.
put 1

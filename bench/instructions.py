#!/usr/bin/env python3
"""bench/instructions.py BINARY OUT.json NAME...: the instructions that one
iteration of each benchmark NAME takes, counted by callgrind, which counts
the same on a busy machine as on an idle one.

Each benchmark is run alone under callgrind twice, with
TARNWICK_BENCH_ITERATIONS=1 and =3 (a single run of exactly that many
iterations, bench/BenchMain.cpp); half the difference of the two totals is
one iteration, the program's start-up and the building of the scene
cancelling out. At most two runs at a time (JOBS, at most 2), so that the
counting never takes more than two processors. Writes {NAME: instructions}
to OUT.json; a benchmark that did not run is left out."""

import concurrent.futures
import json
import os
import re
import subprocess
import sys

LOW, HIGH = 1, 3


def collected(binary, name, iterations):
    env = dict(os.environ, TARNWICK_BENCH_ITERATIONS=str(iterations))
    pattern = "^" + name + "(/iterations:[0-9]+)?$"  # names are letters, digits, - and /
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", binary,
                          f"--benchmark_filter={pattern}"], env=env, capture_output=True, text=True)
    m = re.search(r"Collected : ([0-9]+)", run.stderr)
    if run.returncode != 0 or not m or name not in run.stdout:
        return None
    return int(m.group(1))


def count(binary, name):
    low, high = collected(binary, name, LOW), collected(binary, name, HIGH)
    return None if low is None or high is None else (high - low) / (HIGH - LOW)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    binary, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    jobs = max(1, min(2, int(os.environ.get("JOBS", "2"))))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        counts = dict(zip(names, pool.map(lambda n: count(binary, n), names)))
    missing = [n for n, c in counts.items() if c is None]
    if missing:
        print("instructions.py: not counted: " + ", ".join(missing), file=sys.stderr)
    with open(out, "w") as f:
        json.dump({n: c for n, c in counts.items() if c is not None}, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()

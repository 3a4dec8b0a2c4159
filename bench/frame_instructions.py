#!/usr/bin/env python3
"""bench/frame_instructions.py COMMAND... -- ARG...: the instructions one
frame of web_frame_time takes, counted by callgrind, which counts the same
on a busy machine as on an idle one.

COMMAND is the program (natively) or node and web_frame_time.js; ARG are
its map arguments. It runs twice under callgrind, with --rounds 2 and
--rounds 6: the difference of the two totals over 4 rounds of the walk's
frames is one frame, the start-up, the map, the walk's plan and the warm-up
round (where node compiles) cancelling out. Prints
"N instructions a frame (F frames)"; exit status 1 when a run failed."""

import re
import subprocess
import sys

LOW, HIGH = 2, 6


def collected(command, args, rounds):
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *command,
                          "--rounds", str(rounds), *args], capture_output=True, text=True)
    total = re.search(r"Collected : ([0-9]+)", run.stderr)
    frames = re.search(r": ([0-9]+) frames, ", run.stdout)
    if run.returncode != 0 or not total or not frames:
        sys.exit(f"frame_instructions: {' '.join(command)} failed:\n{run.stdout}{run.stderr[-2000:]}")
    return int(total.group(1)), int(frames.group(1))


def main():
    if "--" not in sys.argv[2:]:
        sys.exit(__doc__)
    cut = sys.argv.index("--", 2)
    command, args = sys.argv[1:cut], sys.argv[cut + 1:]
    low, frames = collected(command, args, LOW)
    high, _ = collected(command, args, HIGH)
    print(f"{(high - low) / ((HIGH - LOW) * frames):.0f} instructions a frame ({frames} frames)")


if __name__ == "__main__":
    main()

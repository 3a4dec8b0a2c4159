#!/usr/bin/env python3
"""Checks what bench/runs and bench/report.py make of their inputs: the
runs' Markdown table from logs of bench/run, and the target lines of the
views on threads from Google Benchmark's JSON. Run by ctest (bench_tables)
or alone: python3 bench/tables_test.py."""

import json
import os
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no caches beside the scripts


def load(name, path):
    """A script as a module (bench/runs has no .py to import it by)."""
    module = types.ModuleType(name)
    module.__file__ = path
    with open(path) as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


runs = load("bench_runs", os.path.join(HERE, "runs"))
report = load("bench_report", os.path.join(HERE, "report.py"))

# a run's log as bench/run prints it: the native suite, views on threads, the
# 32-bit suite, its frame against the native one, then WebAssembly
FIRST = """machine: Test CPU, 4 CPUs; pinned to CPU 3; 2027-01-01
load before the runs: 1.00 2.00 3.00
== native x86-64: running the suite (the console output goes to build/bench/bench.log)
== native x86-64 (Test CPU, 4 CPUs; pinned to CPU 3; 2027-01-01)
  walk perfect  256: module 900 Mcells/s
target walk-perfect-256-vs-strong-peer: 0.72 (goal >= 0.8) [cells per second] [cv 1.7%] [instructions a ray: peer 64.2, module 83.4, ratio 0.77]  <-- missed
target frame64-vs-lean-peer: 1.20 (goal >= 1.15) [lean] [cv 3.1%] [instructions a ray: peer 255.4, module 233.3, ratio 1.09]  <-- missed
target frame1024-over-frame64: 0.96 (goal <= 2) [module frame] [cv 3.1%]
target emit-linearity: not measured (goal >= 0.83)
== views on separate threads through the C interface, 2 .. 2 threads on CPUs 5,6 (the least busy)
target views-on-2-threads-per-core: 0.99 (goal >= 0.95) [processor time] [wall time 0.52 (cv 20.0%), 2 threads paired back to back with one alone, median of 11 pairs; threads on their processors 51.0 % of the wall time] [wall time held back by another job] [cv 0.8%]
== 32-bit Windows module (i686) under Wine
== 32-bit Windows module (i686) under Wine (Test CPU)
target walk-perfect-256-vs-strong-peer: 0.91 (goal >= 0.8) [cells per second] [cv 1.4%]
target frame64-vs-lean-peer: 1.04 (goal >= 1.15) [lean] [cv 2.7%]  <-- missed
target frame1024-over-frame64: 0.97 (goal <= 2) [module frame] [cv 2.7%]
target emit-linearity: 1.02 (goal >= 0.83) [module time a quad]
target wine-frame64-over-native: 1.15 (goal <= 1.2) [module frame, 640 rays, wall time] [cv 3.1%]
== WebAssembly (node v20) against native
target wasm-frame-over-native: 1.64 (goal <= 1.5) [frame; runs 1.60..1.70, rounds' cv <= 5.8%] [instructions a frame: native 180000, node 300000, 1.67]  <-- missed
target wasm-chromium-frame-over-native: not measured (a run failed)  <-- missed
load after the runs: 4.00 5.00 6.00
"""


def second_run():
    """The same run again, counted nowhere, without its WebAssembly figure and with the walk met."""
    text = FIRST.replace(" [instructions a ray: peer 64.2, module 83.4, ratio 0.77]", "")
    text = text.replace(" [instructions a ray: peer 255.4, module 233.3, ratio 1.09]", "")
    text = text.replace("0.72 (goal >= 0.8) [cells per second] [cv 1.7%]  <-- missed", "0.83 (goal >= 0.8) [cells per second] [cv 2.0%]")
    return "\n".join(line for line in text.splitlines() if "wasm" not in line) + "\n"


class RunsTable(unittest.TestCase):
    def setUp(self):
        self.text = runs.table([runs.parse(FIRST), runs.parse(second_run())])
        self.rows = {}
        for line in self.text.splitlines():
            cells = [c.strip() for c in line.strip("|").split("|")]
            if line.startswith("| ") and len(cells) == 6:
                self.rows[cells[0]] = cells

    def test_rows(self):
        cases = [
            # target: goal, native runs, instructions, Wine runs, met
            ("walk-perfect-256-vs-strong-peer", "≥ 0.8", "**0.72** ✗ (1.7) / 0.83 (2.0)", "64.2 / 83.4 (**0.77** ✗)",
             "0.91 (1.4) / 0.91 (1.4)", "**missed**: native 1; instructions"),
            ("frame64-vs-lean-peer", "≥ 1.15", "**1.20** ✗ (3.1) / **1.20** ✗ (3.1)", "255.4 / 233.3 (**1.09** ✗)",
             "**1.04** ✗ (2.7) / **1.04** ✗ (2.7)", "**missed**: native 1, 2; Wine 1, 2; instructions"),
            ("frame1024-over-frame64", "≤ 2", "0.96 (3.1) / 0.96 (3.1)", "—", "0.97 (2.7) / 0.97 (2.7)", "yes"),
            ("emit-linearity", "≥ 0.83", "**not measured** ✗ / **not measured** ✗", "—", "1.02 / 1.02", "**missed**: native 1, 2"),
            ("views-on-2-threads-per-core", "≥ 0.95", "0.99 (0.8; wall 0.52, on CPU 51.0 %) / 0.99 (0.8; wall 0.52, on CPU 51.0 %)",
             "—", "—", "yes"),
            # printed once a run, after the 32-bit suite: in the first columns
            ("wine-frame64-over-native", "≤ 1.2", "1.15 (3.1) / 1.15 (3.1)", "—", "—", "yes"),
            # a run that did not print a target did not measure it
            ("wasm-frame-over-native", "≤ 1.5", "**1.64** ✗ (5.8; runs 1.60..1.70) / **not measured** ✗",
             "native 180000 / node 300000 (**1.67** ✗)", "—", "**missed**: run 1, 2; instructions"),
            # a run that failed names no goal
            ("wasm-chromium-frame-over-native", "—", "**not measured** ✗ / **not measured** ✗", "—", "—", "**missed**: run 1, 2"),
        ]
        for name, goal, native, counts, wine, met in cases:
            with self.subTest(name=name):
                self.assertEqual(self.rows[name][1:], [goal, native, counts, wine, met])

    def test_rows_in_the_order_printed(self):
        self.assertEqual(list(self.rows)[1:], ["walk-perfect-256-vs-strong-peer", "frame64-vs-lean-peer", "frame1024-over-frame64",
                                               "emit-linearity", "views-on-2-threads-per-core", "wine-frame64-over-native",
                                               "wasm-frame-over-native", "wasm-chromium-frame-over-native"])

    def test_machine_load_and_processors(self):
        self.assertIn("Machine: Test CPU, 4 CPUs; pinned to CPU 3; 2027-01-01.", self.text)
        self.assertIn("run 1 1.00 2.00 3.00 / 4.00 5.00 6.00; run 2 1.00 2.00 3.00 / 4.00 5.00 6.00", self.text)
        self.assertIn("Views on threads on CPUs run 1 5,6; run 2 5,6.", self.text)


def threads_json(pairs):
    """Google Benchmark's JSON of threads/views, N threads: (cpu_scaling, scaling, on_cpu) as the medians."""
    out = []
    for n, (cpu, wall, held) in pairs.items():
        name = f"threads/views/64/640/{n}/iterations:1/manual_time"
        out.append({"name": name + "_median", "run_name": name, "run_type": "aggregate", "aggregate_name": "median",
                    "repetitions": 11, "cpu_scaling": cpu, "scaling": wall, "on_cpu": held, "one_thread": 2e5})
        out.append({"name": name + "_cv", "run_name": name, "run_type": "aggregate", "aggregate_name": "cv",
                    "repetitions": 11, "cpu_scaling": 0.01, "scaling": 0.2, "on_cpu": 0.1, "one_thread": 0.01})
    return {"benchmarks": out}


class ThreadsTargets(unittest.TestCase):
    def test_judged_on_processor_time_unless_the_threads_held_their_processors(self):
        cases = [
            # (processor-time ratio, wall-time ratio, share on the processors): missed, held back by load
            ((1.00, 0.99, 0.99), False, False),
            ((0.90, 0.90, 0.99), True, False),
            ((0.90, 0.50, 0.50), True, False),
            ((1.00, 0.52, 0.51), False, True),   # another job took a processor: load, not scaling
            ((1.00, 0.80, 0.99), True, False),   # the threads lost wall time on their processors
        ]
        for (figures, missed, load) in cases:
            with self.subTest(figures=figures):
                with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
                    json.dump(threads_json({3: figures}), f)
                try:
                    lines = report.threads_report(f.name)
                finally:
                    os.unlink(f.name)
                target = [line for line in lines if line.startswith("target views-on-3-threads-per-core: ")]
                self.assertEqual(len(target), 1, lines)
                self.assertTrue(target[0].startswith(f"target views-on-3-threads-per-core: {figures[0]:.2f} (goal >= 0.95)"))
                self.assertIn(f"[wall time {figures[1]:.2f} (cv 20.0%)", target[0])
                self.assertIn(f"on their processors {100 * figures[2]:.1f} %", target[0])
                self.assertIn("[cv 1.0%]", target[0])
                self.assertEqual(target[0].endswith("<-- missed"), missed)
                self.assertEqual("held back by another job" in target[0], load)

    def test_nothing_measured_is_a_target_not_measured(self):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump({"benchmarks": []}, f)
        try:
            self.assertEqual(report.threads_report(f.name), ["target views-on-threads-per-core: not measured (goal >= 0.95)"])
        finally:
            os.unlink(f.name)


if __name__ == "__main__":
    unittest.main()

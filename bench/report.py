#!/usr/bin/env python3
"""Reads the JSON output of tarnwick_bench and prints the measured ratios,
one line per target in the form `target NAME: RATIO (goal >= X)`.

Every time is the fastest of the repetitions of a benchmark (CPU time): on a
shared machine the fastest run is the one least disturbed by other work,
and both sides of every ratio are taken the same way in the same run.

With --plot FILE it also writes the series of the scaling curves in the
line format that bench_plot draws (see BenchPlot.cpp)."""

import argparse
import json
import sys
from collections import defaultdict

UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    with open(path) as f:
        data = json.load(f)
    best = {}
    counters = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        t = b["cpu_time"] * UNIT[b.get("time_unit", "ns")]
        if name not in best or t < best[name]:
            best[name] = t
            counters[name] = b
    return data.get("context", {}), best, counters


def llc_bytes(context):
    sizes = [c.get("size", 0) for c in context.get("caches", []) if c.get("type") in ("Unified", "Data")]
    return max(sizes) if sizes else 32 << 20


class Report:
    def __init__(self, best, counters):
        self.best = best
        self.counters = counters
        self.lines = []
        self.missing = []

    def t(self, name):
        if name not in self.best:
            self.missing.append(name)
            return None
        return self.best[name]

    def counter(self, name, key):
        return self.counters.get(name, {}).get(key)

    def target(self, name, ratio, goal, note=""):
        if ratio is None:
            self.lines.append(f"target {name}: not measured (goal >= {goal:g})")
            return
        mark = "" if ratio >= goal else "  <-- missed"
        self.lines.append(f"target {name}: {ratio:.2f} (goal >= {goal:g}){note}{mark}")


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def eigen_best(r, arg):
    ts = [x for x in (r.best.get(f"transform/eigen/{arg}"), r.best.get(f"transform/eigen-mapped/{arg}")) if x]
    return min(ts) if ts else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("json")
    ap.add_argument("--plot", help="write the plot series to this file")
    ap.add_argument("--machine", default="", help="machine description for the plot")
    args = ap.parse_args()

    context, best, counters = load(args.json)
    r = Report(best, counters)
    llc = llc_bytes(context)

    sizes = sorted({int(n.split("/")[2]) for n in best if n.startswith("transform/module/")})
    info = []

    # ---- vertex transform ----
    for n in (1 << 20, 1 << 22):
        label = f"{n >> 20}M"
        r.target(f"transform-vs-eigen-{label}", ratio(eigen_best(r, n), r.t(f"transform/module/{n}")), 1.0)
    big = [n for n in sizes if 28 * n > llc]
    for n in big:
        label = f"{n >> 20}M" if n >= 1 << 20 else f"{n >> 10}K"
        r.target(f"transform-vs-stream-{label}", ratio(r.t(f"transform/stream/{n}"), r.t(f"transform/module/{n}")), 0.8,
                 f" [{28 * n / 2**20:.0f} MiB > LLC {llc / 2**20:.0f} MiB]")
    for n in sizes:
        m = r.best.get(f"transform/module/{n}")
        e = eigen_best(r, n)
        s = r.best.get(f"transform/stream/{n}")
        snt = r.best.get(f"transform/stream-nt/{n}")
        if m:
            extra = f", vs non-temporal stream {snt / m:.2f}" if snt else ""
            info.append(f"transform {n:>8}: {m / n:.2f} ns/vertex; vs Eigen {e / m:.2f}, vs stream {s / m:.2f}{extra}")

    # ---- walk ----
    sides = sorted({int(n.split("/")[2]) for n in best if n.startswith("walk/module/")})
    for side in sides:
        mc = r.counter(f"walk/module/{side}", "cells")
        tc = r.counter(f"walk/textbook/{side}", "cells")
        mt, tt = r.best.get(f"walk/module/{side}"), r.best.get(f"walk/textbook/{side}")
        if mc and tc and mt and tt:
            info.append(f"walk {side:>4}: module {mc / mt * 1e3:.0f} Mcells/s, textbook {tc / tt * 1e3:.0f} Mcells/s, "
                        f"{mc / 5120:.0f} cells a ray")
    if sides:
        side = max(sides)
        mc = r.counter(f"walk/module/{side}", "cells")
        tc = r.counter(f"walk/textbook/{side}", "cells")
        mt, tt = r.t(f"walk/module/{side}"), r.t(f"walk/textbook/{side}")
        rate = None if None in (mc, tc, mt, tt) else (mc / mt) / (tc / tt)
        r.target(f"walk-vs-textbook-{side}", rate, 1.0, " [cells per second]")

    # ---- emission ----
    e1, e100 = r.t("emit/module/1000"), r.t("emit/module/100000")
    lin = None if None in (e1, e100) else (e1 / 1000) / (e100 / 100000)
    r.target("emit-linearity", lin, round(1 / 1.2, 2), " [module time a quad at 1,000 / at 100,000 quads]")
    for n in (1000, 3000, 10000, 30000, 100000):
        m, h = r.best.get(f"emit/module/{n}"), r.best.get(f"emit/host/{n}")
        if m and h:
            info.append(f"emit {n:>6}: module {m / n:.0f} ns/quad, stand-in host values {max(h - m, 0) / n:.0f} ns/quad")

    # ---- frame ----
    fm = r.t("frame/module/64/640")
    tb = r.t("frame/textbook/64/640")
    eg = [x for x in (r.best.get("frame/eigen/64"), r.best.get("frame/eigen-mapped/64")) if x]
    budget = None if tb is None or not eg else tb + min(eg)
    r.target("frame64-vs-textbook+eigen", ratio(budget, fm), 0.5,
             " [(textbook 640 rays + Eigen transform) / module frame]")
    if fm and budget:
        info.append(f"frame 64x64/640: module {fm / 1e3:.1f} us, textbook {tb / 1e3:.1f} us + Eigen {min(eg) / 1e3:.1f} us")
    for rays in (320, 640, 1280):
        for side in (16, 32, 64, 128, 256, 512, 1024):
            m, h = r.best.get(f"frame/module/{side}/{rays}"), r.best.get(f"frame/host/{side}/{rays}")
            if m and h:
                q = r.counter(f"frame/module/{side}/{rays}", "quads") or 0
                info.append(f"frame {side:>4}/{rays:<4}: module {m / 1e3:8.1f} us, host values {max(h - m, 0) / 1e3:7.1f} us, "
                            f"{q:.0f} quads")

    for line in info:
        print("  " + line)
    for line in r.lines:
        print(line)
    if r.missing:
        print("missing benchmarks: " + ", ".join(sorted(set(r.missing))), file=sys.stderr)

    if args.plot:
        write_plot(args.plot, r, sizes, sides, args.machine)


def write_plot(path, r, sizes, sides, machine):
    out = []
    out.append("size 1600 1100")
    out.append("title Tarnwick module benchmarks (fastest of the repetitions, one run)")
    out.append("subtitle " + machine)

    out.append("panel Vertex transform|vertices|million vertices per second|1|0")
    for label, key, colour, style in (("TransformVerts (double sums)", "module", 0, ""),
                                      ("Eigen, single precision", "eigen", 1, ""),
                                      ("streaming kernel (12 B in, 16 B out)", "stream", 2, ""),
                                      ("streaming kernel, non-temporal stores", "stream-nt", 2, "|dash")):
        out.append(f"series {label}|{colour}{style}")
        for n in sizes:
            t = eigen_best(r, n) if key == "eigen" else r.best.get(f"transform/{key}/{n}")
            if t:
                out.append(f"point {n} {n / t * 1e3:.3f}")

    out.append("panel Ray walk, 640 rays x 8 poses, no emission|grid side (cells)|million cells per second|1|0")
    for label, key, colour in (("module query", "module", 0), ("textbook traversal", "textbook", 1)):
        out.append(f"series {label}|{colour}")
        for side in sides:
            c, t = r.counter(f"walk/{key}/{side}", "cells"), r.best.get(f"walk/{key}/{side}")
            if c and t:
                out.append(f"point {side} {c / t * 1e3:.3f}")

    out.append("panel Frame: newViewAndPos + getQuadList|maze side (cells)|microseconds per frame|1|1")
    for rays, colour in ((320, 0), (1280, 1)):
        out.append(f"series module, {rays} rays|{colour}")
        for side in (16, 32, 64, 128, 256, 512, 1024):
            m = r.best.get(f"frame/module/{side}/{rays}")
            if m:
                out.append(f"point {side} {m / 1e3:.3f}")
        out.append(f"series stand-in host values, {rays} rays|{colour}|dash")
        for side in (16, 32, 64, 128, 256, 512, 1024):
            m, h = r.best.get(f"frame/module/{side}/{rays}"), r.best.get(f"frame/host/{side}/{rays}")
            if m and h and h > m:
                out.append(f"point {side} {(h - m) / 1e3:.3f}")

    out.append("panel Emission by quad ID, each quad once|quads emitted|nanoseconds per quad|1|1")
    for label, colour, pick in (("module (duplicate test and record)", 0, lambda m, h: m),
                                ("stand-in host value building", 1, lambda m, h: h - m)):
        out.append(f"series {label}|{colour}")
        for n in (1000, 3000, 10000, 30000, 100000):
            m, h = r.best.get(f"emit/module/{n}"), r.best.get(f"emit/host/{n}")
            if m and h and pick(m, h) > 0:
                out.append(f"point {n} {pick(m, h) / n:.3f}")

    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

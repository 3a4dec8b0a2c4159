#!/usr/bin/env python3
"""Reads the JSON output of tarnwick_bench and prints the measured ratios,
one line per target in the form `target NAME: RATIO (goal >= X)`.

Every time is the median of the repetitions of a benchmark, as Google
Benchmark aggregates them (CPU time, or with --time real wall time: under
Wine the process times tick in 1/64 s); both sides of every ratio come from the
same run. The spread of the repetitions (their coefficient of variation)
is printed beside the figures, so a disturbed run shows as one.

With --instructions FILE (bench/instructions.py's counts under callgrind,
which a busy machine does not disturb) every target whose two sides were
counted shows, beside its time ratio, the instructions of both sides a
vertex or a ray and their ratio, and is met only when both ratios meet
its goal.

With --plot FILE it also draws the scaling curves with matplotlib.

With --threads the JSON is that of the views on threads
(bench/ThreadsBench.cpp, TARNWICK_BENCH_THREADS): a target a number of
threads, judged on each thread's frames a second of its own processor
time against one thread's alone on the same processors (the median of the
pairs), with the same in wall time and the share of the time the threads
held their processors beside it. Another job that takes a thread off its
processor lowers the wall figure and that share, not the processor-time
figure; a wall figure short of the goal while the threads held their
processors is a miss too."""

import argparse
import json
import re
import sys

UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

WALKS = (("empty", 1024), ("sparse", 1024), ("solid30", 64), ("perfect", 256))
FRAME_SIDES = (16, 32, 64, 128, 256, 512, 1024)
EMIT_COUNTS = (1000, 3000, 10000, 30000, 100000)


def load(path, key):
    with open(path) as f:
        data = json.load(f)
    median, counters, spread = {}, {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        t = b[key] * UNIT[b.get("time_unit", "ns")]
        if b.get("aggregate_name") == "median":
            median[name] = t
            counters[name] = b
        elif b.get("aggregate_name") == "cv":
            spread[name] = b[key]
    return data.get("context", {}), median, counters, spread


def llc_bytes(context):
    sizes = [c.get("size", 0) for c in context.get("caches", []) if c.get("type") in ("Unified", "Data")]
    return max(sizes) if sizes else 32 << 20


def items(name):
    """What one iteration of a benchmark does: vertices, or rays (eight poses of 640 for a walk)."""
    parts = name.split("/")
    if parts[0] == "transform":
        return int(parts[2]), "a vertex"
    if parts[0] == "walk":
        return 8 * 640, "a ray"
    if parts[0] == "frame":
        return int(parts[3]), "a ray"
    return None, ""


class Report:
    def __init__(self, median, counters, spread, instructions=None):
        self.instructions = instructions or {}
        self.median = median
        self.counters = counters
        self.spread = spread
        self.lines = []
        self.missing = []

    def t(self, name):
        if name not in self.median:
            self.missing.append(name)
            return None
        return self.median[name]

    def get(self, name):
        return self.median.get(name)

    def counter(self, name, key):
        return self.counters.get(name, {}).get(key)

    def cv(self, *names):
        vals = [self.spread[n] for n in names if n in self.spread]
        return max(vals) if vals else None

    def per_item(self, name):
        """The instructions of one vertex or ray of a benchmark, when counted."""
        n, unit = items(name)
        c = self.instructions.get(name)
        return (None, unit) if c is None or not n else (c / n, unit)

    def target(self, name, ratio, goal, note="", cv=None, at_most=False, counted=None):
        """counted: (peer, module) benchmark names whose instructions are compared as the times are"""
        rel = "<=" if at_most else ">="
        if ratio is None:
            self.lines.append(f"target {name}: not measured (goal {rel} {goal:g})")
            return
        met = ratio <= goal if at_most else ratio >= goal
        counts = ""
        if counted:
            (peer, unit), (module, _) = self.per_item(counted[0]), self.per_item(counted[1])
            if peer and module:
                iratio = peer / module
                met = met and (iratio <= goal if at_most else iratio >= goal)
                counts = f" [instructions {unit}: peer {peer:.1f}, module {module:.1f}, ratio {iratio:.2f}]"
        mark = "" if met else "  <-- missed"
        spread = "" if cv is None else f" [cv {100 * cv:.1f}%]"
        self.lines.append(f"target {name}: {ratio:.2f} (goal {rel} {goal:g}){note}{spread}{counts}{mark}")


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def eigen_best(r, n, strong=True):
    """The faster of Eigen's two forms (a product per vertex, or of the whole mapped array):
    the strong peer (AVX2 and FMA, aligned arrays), or as built for the module (a reference)."""
    kind = "eigen-strong" if strong else "eigen"
    ts = [x for x in (r.get(f"transform/{kind}/{n}"), r.get(f"transform/{kind}-mapped/{n}")) if x]
    return min(ts) if ts else None


def eigen_best_name(r, n):
    """The benchmark of the faster form of the strong Eigen peer."""
    names = [f"transform/eigen-strong/{n}", f"transform/eigen-strong-mapped/{n}"]
    timed = [x for x in names if r.get(x)]
    return min(timed, key=r.get) if timed else names[0]


def walk_rate(r, subject, kind, side):
    name = f"walk/{subject}/{kind}/{side}"
    c, t = r.counter(name, "cells"), r.get(name)
    return None if not c or not t else c / t * 1e3      # million cells per second


def threads_report(path, goal=0.95):
    """The target lines of the views on threads, from their medians and spreads."""
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        m = re.match(r"threads/([a-z-]+)/64/640/([0-9]+)(/|$)", b.get("run_name", ""))
        if not m or b.get("run_type") != "aggregate" or b.get("error_occurred"):
            continue
        runs.setdefault((m.group(1), int(m.group(2))), {})[b.get("aggregate_name")] = b
    lines = []
    for (kind, n), agg in sorted(runs.items(), key=lambda kv: (kv[0][0] != "views", kv[0])):
        med, cv = agg.get("median"), agg.get("cv", {})
        if not med:
            continue
        cpu, wall, held = med["cpu_scaling"], med["scaling"], med["on_cpu"]
        pairs = med.get("repetitions", 0)
        spread, wall_spread = 100 * cv.get("cpu_scaling", 0), 100 * cv.get("scaling", 0)
        detail = (f"[wall time {wall:.2f} (cv {wall_spread:.1f}%), {n} threads paired back to back with one alone, median of {pairs} pairs; "
                  f"threads on their processors {100 * held:.1f} % of the wall time]")
        if kind != "views":
            lines.append(f"  {kind} on {n} threads: {cpu:.2f} in processor time, {detail[1:-1]}")
            continue
        if n == 2 or not any(k == 2 for (_, k) in runs):
            lines.insert(0, f"  views on threads: one thread alone {med['one_thread'] / 1e3:.1f}k frames/s (wall time, median of the pairs)")
        missed = cpu < goal or (wall < goal and held >= 0.98)
        note = " [wall time held back by another job]" if wall < goal and not missed else ""
        mark = "  <-- missed" if missed else ""
        lines.append(f"target views-on-{n}-threads-per-core: {cpu:.2f} (goal >= {goal:g}) [each thread's frames a second of its own "
                     f"processor time over one thread's alone on the same processors] {detail}{note} [cv {spread:.1f}%]{mark}")
    if not lines:
        lines.append("target views-on-threads-per-core: not measured (goal >= 0.95)")
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("json")
    ap.add_argument("--plot", help="draw the scaling curves into this PNG file")
    ap.add_argument("--machine", default="", help="machine description for the plot")
    ap.add_argument("--title", default="Tarnwick module benchmarks")
    ap.add_argument("--instructions", help="bench/instructions.py's counts of the same benchmarks")
    ap.add_argument("--time", choices=("cpu", "real"), default="cpu",
                    help="which time to read: real under Wine, whose process times are too coarse")
    ap.add_argument("--threads", action="store_true", help="the JSON is that of the views on threads")
    args = ap.parse_args()

    if args.threads:
        for line in threads_report(args.json):
            print(line)
        return
    context, median, counters, spread = load(args.json, f"{args.time}_time")
    if not median:
        sys.exit("report.py: no medians in the output: run with --benchmark_repetitions of 2 or more")
    instructions = None
    if args.instructions:
        with open(args.instructions) as f:
            instructions = json.load(f)
    r = Report(median, counters, spread, instructions)
    llc = llc_bytes(context)
    sizes = sorted({int(n.split("/")[2]) for n in median if n.startswith("transform/module/")})
    info = []

    # ---- vertex transform ----
    for n in [n for n in sizes if 1 << 14 <= n <= 1 << 18]:
        label = f"{n >> 10}K"
        e, m = eigen_best(r, n), r.t(f"transform/module/{n}")
        r.target(f"transform-vs-strong-eigen-{label}", ratio(e, m), 0.8, " [faster form of Eigen built for AVX2+FMA, aligned]",
                 cv=r.cv(f"transform/eigen-strong/{n}", f"transform/eigen-strong-mapped/{n}", f"transform/module/{n}"),
                 counted=(eigen_best_name(r, n), f"transform/module/{n}"))
    for n in [n for n in sizes if n >= 1 << 14]:
        label = f"{n >> 20}M" if n >= 1 << 20 else f"{n >> 10}K"
        r.target(f"transform-vs-eigen-double-{label}", ratio(r.t(f"transform/eigen-double/{n}"), r.t(f"transform/module/{n}")), 1.5,
                 " [Eigen in double without FMA: the module's bits]",
                 cv=r.cv(f"transform/eigen-double/{n}", f"transform/module/{n}"),
                 counted=(f"transform/eigen-double/{n}", f"transform/module/{n}"))
    for n in [n for n in sizes if 28 * n > llc]:
        label = f"{n >> 20}M" if n >= 1 << 20 else f"{n >> 10}K"
        r.target(f"transform-vs-stream-{label}", ratio(r.t(f"transform/stream/{n}"), r.t(f"transform/module/{n}")), 0.8,
                 f" [{28 * n / 2**20:.0f} MiB > LLC {llc / 2**20:.0f} MiB]")
    for n in sizes:
        m, e, s = r.get(f"transform/module/{n}"), eigen_best(r, n), r.get(f"transform/stream/{n}")
        w = eigen_best(r, n, strong=False)
        if m and e and s and w:
            info.append(f"transform {n:>8}: {m / n:.2f} ns/vertex; vs strong Eigen {e / m:.2f}, "
                        f"vs Eigen as built for the module (reference) {w / m:.2f}, vs stream {s / m:.2f}")
        c = r.get(f"transform/conversions-only/{n}")
        if n >= 1 << 14 and c and e:
            info.append(f"transform {n:>8}: strong Eigen / the module's conversions and traffic alone, no arithmetic "
                        f"{e / c:.2f} (the module's kernel with its arithmetic taken out)")

    # ---- walk ----
    goals = {"empty": 0.9, "solid30": 0.9, "perfect": 0.8}
    for kind, side in WALKS:
        mr, pr, tr = (walk_rate(r, s, kind, side) for s in ("module", "peer", "textbook"))
        if mr and pr and tr:
            cells = r.counter(f"walk/module/{kind}/{side}", "cells") / 5120
            info.append(f"walk {kind:>7} {side:>4}: module {mr:.0f} Mcells/s, strong peer {pr:.0f} Mcells/s, "
                        f"textbook (reference) {tr:.0f} Mcells/s, {cells:.1f} cells a ray")
        if kind in goals:
            r.target(f"walk-{kind}-{side}-vs-strong-peer", ratio(mr, pr), goals[kind], " [cells per second]",
                     cv=r.cv(f"walk/module/{kind}/{side}", f"walk/peer/{kind}/{side}"),
                     counted=(f"walk/peer/{kind}/{side}", f"walk/module/{kind}/{side}"))
        elif mr is None or pr is None:
            r.missing.append(f"walk/*/{kind}/{side}")

    # ---- frame ----
    fm, fp = r.t("frame/module/64/640"), r.t("frame/peer/64/640")
    r.target("frame64-vs-strong-peer", ratio(fp, fm), 1.5,
             " [(strong Eigen + strong walk + same emission) / module frame, 640 rays]",
             cv=r.cv("frame/module/64/640", "frame/peer/64/640"), counted=("frame/peer/64/640", "frame/module/64/640"))
    for side in (64, 1024):
        m, lean = f"frame/module/{side}/640", f"frame/lean-peer/{side}/640"
        r.target(f"frame{side}-vs-lean-peer", ratio(r.t(lean), r.t(m)), 1.15,
                 " [(module camera + strong walk + module emission) / module frame, 640 rays]",
                 cv=r.cv(m, lean), counted=(lean, m))
    f1024 = r.t("frame/module/1024/640")
    r.target("frame1024-over-frame64", ratio(f1024, fm), 2.0, " [module frame, 640 rays: cost independent of the model]",
             cv=r.cv("frame/module/1024/640", "frame/module/64/640"), at_most=True)
    for side in (16, 64):
        for rays in (320, 640, 1280):
            m, p = r.get(f"frame/module/{side}/{rays}"), r.get(f"frame/peer/{side}/{rays}")
            t = r.get(f"frame/textbook-peer/{side}/{rays}")
            if m and p and t:
                info.append(f"frame {side:>4}/{rays:<4}: module {m / 1e3:7.1f} us, strong peer {p / 1e3:7.1f} us, peer / module {p / m:.2f}; "
                            f"textbook peer (reference) / module {t / m:.2f}")
    for rays in (320, 640, 1280):
        for side in FRAME_SIDES:
            m, h = r.get(f"frame/module/{side}/{rays}"), r.get(f"frame/host/{side}/{rays}")
            if m and h:
                q = r.counter(f"frame/module/{side}/{rays}", "quads") or 0
                info.append(f"frame {side:>4}/{rays:<4}: module {m / 1e3:8.1f} us, host values {max(h - m, 0) / 1e3:7.1f} us, "
                            f"{q:.0f} quads")

    # ---- emission ----
    e1, e100 = r.t("emit/module/1000"), r.t("emit/module/100000")
    lin = None if None in (e1, e100) else (e1 / 1000) / (e100 / 100000)
    r.target("emit-linearity", lin, round(1 / 1.2, 2), " [module time a quad at 1,000 / at 100,000 quads]")
    for n in EMIT_COUNTS:
        m, h = r.get(f"emit/module/{n}"), r.get(f"emit/host/{n}")
        if m and h:
            info.append(f"emit {n:>6}: module {m / n:.0f} ns/quad, stand-in host values {max(h - m, 0) / n:.0f} ns/quad")

    for line in info:
        print("  " + line)
    for line in r.lines:
        print(line)
    if r.missing:
        print("missing benchmarks: " + ", ".join(sorted(set(r.missing))), file=sys.stderr)

    if args.plot:
        plot(args.plot, r, sizes, args.machine, args.title)


def plot(path, r, sizes, machine, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(2, 2, figsize=(14, 9.5))
    fig.suptitle(f"{title} (median of the repetitions, one run)\n{machine}", fontsize=11)

    ax = axes[0][0]
    for label, key in (("TransformVerts (double sums)", "module"), ("Eigen, AVX2+FMA, aligned (faster form)", "eigen"),
                       ("Eigen in double, no FMA (the module's bits)", "eigen-double"),
                       ("streaming kernel (12 B in, 16 B out)", "stream"), ("streaming kernel, non-temporal", "stream-nt"),
                       ("module kernel without its arithmetic (reference)", "conversions-only")):
        get = (lambda n: eigen_best(r, n)) if key == "eigen" else (lambda n, key=key: r.get(f"transform/{key}/{n}"))
        pts = [(n, n / get(n) * 1e3) for n in sizes if get(n)]
        if pts:
            ax.plot(*zip(*pts), marker="o", label=label, linestyle="--" if key in ("stream-nt", "conversions-only") else "-")
    ax.set(title="Vertex transform", xlabel="vertices", ylabel="million vertices per second", xscale="log")

    ax = axes[0][1]
    labels = [f"{kind} {side}²" for kind, side in WALKS]
    xs = range(len(WALKS))
    for offset, subject, label in ((-0.27, "module", "module query"), (0.0, "peer", "strong walk peer (a loop a quadrant)"),
                                   (0.27, "textbook", "textbook traversal (reference)")):
        vals = [walk_rate(r, subject, kind, side) or 0 for kind, side in WALKS]
        ax.bar([x + offset for x in xs], vals, width=0.27, label=label)
    ax.set_xticks(list(xs), labels)
    ax.set(title="Ray walk, 640 rays x 8 poses, nothing emitted", ylabel="million cells per second")

    ax = axes[1][0]
    for rays in (320, 1280):
        pts = [(s, r.get(f"frame/module/{s}/{rays}") / 1e3) for s in FRAME_SIDES if r.get(f"frame/module/{s}/{rays}")]
        if pts:
            ax.plot(*zip(*pts), marker="o", label=f"module, {rays} rays")
        pts = [(s, (r.get(f"frame/host/{s}/{rays}") - r.get(f"frame/module/{s}/{rays}")) / 1e3) for s in FRAME_SIDES
               if r.get(f"frame/host/{s}/{rays}") and r.get(f"frame/module/{s}/{rays}")
               and r.get(f"frame/host/{s}/{rays}") > r.get(f"frame/module/{s}/{rays}")]
        if pts:
            ax.plot(*zip(*pts), marker=".", linestyle="--", label=f"stand-in host values, {rays} rays")
    for side in (16, 64):
        p = r.get(f"frame/peer/{side}/640")
        if p:
            ax.plot([side], [p / 1e3], marker="x", markersize=10, linestyle="none", color="black",
                    label="strong frame peer, 640 rays" if side == 16 else None)
    pts = [(s, r.get(f"frame/lean-peer/{s}/640") / 1e3) for s in (64, 1024) if r.get(f"frame/lean-peer/{s}/640")]
    if pts:
        ax.plot(*zip(*pts), marker="+", markersize=12, linestyle="none", color="red", label="lean frame peer, 640 rays")
    pts = [(s, r.get(f"frame/module/{s}/640") / 1e3) for s in (16, 64, 1024) if r.get(f"frame/module/{s}/640")]
    if pts:
        ax.plot(*zip(*pts), marker="s", linestyle=":", label="module, 640 rays")
    ax.set(title="Frame: newViewAndPos + getQuadList", xlabel="maze side (cells)", ylabel="microseconds per frame",
           xscale="log", yscale="log")

    ax = axes[1][1]
    for label, pick in (("module (duplicate test and record)", lambda m, h: m), ("stand-in host value building", lambda m, h: h - m)):
        pts = []
        for n in EMIT_COUNTS:
            m, h = r.get(f"emit/module/{n}"), r.get(f"emit/host/{n}")
            if m and h and pick(m, h) > 0:
                pts.append((n, pick(m, h) / n))
        if pts:
            ax.plot(*zip(*pts), marker="o", label=label)
    ax.set(title="Emission by quad ID, each quad once", xlabel="quads emitted", ylabel="nanoseconds per quad",
           xscale="log", yscale="log")

    for row in axes:
        for ax in row:
            ax.grid(True, which="both", alpha=0.3)
            ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


if __name__ == "__main__":
    main()

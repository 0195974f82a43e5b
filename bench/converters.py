#!/usr/bin/python3
"""Times the five converters against fig2dev on the same drawing and measures
their peak memory. Run through bench/converters.sh, which checks the tools.

Usage: converters.py PROGDIR [--records N] [--big N (0: no memory runs)] [--runs N] [--keep DIR]
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# The tablet of the drawing: the mouse default of table.inf.
WIDTH_MM, HEIGHT_MM = 240.0, 160.0
TABLE_INF = b"640\r\n448\r\n240\r\n160\r\n1\r\n"

# Fig units: 1200 per inch.
FIG_PER_MM = 1200 / 25.4

# Ours, the peer's output language, our output file, and the target ratio.
PAIRS = [
    ("brelvo", "ibmgl", "HPGL.TMP", 5),
    ("tamor", "dxf", "DXF.TMP", 3),
    ("kelin", "ps", "PS1.TMP", 2),
    ("sordan", "tiff", "TIFF.TMP", 50),
    ("pivel", "pcx", "pcx.tmp", 50),
]
VECTOR = {"brelvo", "tamor", "kelin"}
VECTOR_LIMIT_KB = 8 * 1024


def generate(n, seed=1):
    """A drawing of n records as a large traced plan: 70 % lines, half of
    them continuing the line before (walls), the rest rectangles, circles
    and arcs. Returns the zev.tmp bytes and the equivalent .fig text."""
    rnd = random.Random(seed)
    zev = []
    fig = ["#FIG 3.2", "Landscape", "Flush left", "Metric", "A4", "100.00", "Single", "-2", "1200 2"]

    def pt():
        return round(rnd.uniform(0, WIDTH_MM), 2), round(rnd.uniform(0, HEIGHT_MM), 2)

    def near(x, y, d):
        return (round(min(max(x + rnd.uniform(-d, d), 0), WIDTH_MM), 2),
                round(min(max(y + rnd.uniform(-d, d), 0), HEIGHT_MM), 2))

    def f(v):
        return int(round(v * FIG_PER_MM))

    last = None
    for _ in range(n):
        kind = rnd.random()
        if kind < 0.70:
            start = last if last and rnd.random() < 0.5 else pt()
            end = near(*start, 30)
            zev += ["L", "%.2f" % start[0], "%.2f" % start[1], "%.2f" % end[0], "%.2f" % end[1]]
            fig += ["2 1 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 2",
                    "\t%d %d %d %d" % (f(start[0]), f(start[1]), f(end[0]), f(end[1]))]
            last = end
            continue
        last = None
        if kind < 0.80:
            w, h = round(rnd.uniform(1, 40), 2), round(rnd.uniform(1, 40), 2)
            x1, y1 = round(rnd.uniform(0, WIDTH_MM - w), 2), round(rnd.uniform(0, HEIGHT_MM - h), 2)
            x2, y2 = round(x1 + w, 2), round(y1 + h, 2)
            zev += ["R", "%.2f" % x1, "%.2f" % y1, "%.2f" % x2, "%.2f" % y2]
            fig += ["2 2 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 5",
                    "\t%d %d %d %d %d %d %d %d %d %d" % (f(x1), f(y1), f(x2), f(y1), f(x2), f(y2),
                                                        f(x1), f(y2), f(x1), f(y1))]
        elif kind < 0.90:
            (cx, cy), r = pt(), round(rnd.uniform(0.5, 10), 2)
            zev += ["K", "%.2f" % cx, "%.2f" % cy, "%.2f" % r, "0", "0"]
            fig.append("1 3 0 1 0 7 50 -1 -1 0.000 1 0.0000 %d %d %d %d %d %d %d %d" %
                       (f(cx), f(cy), f(r), f(r), f(cx), f(cy), f(cx + r), f(cy)))
        else:
            (cx, cy), r = pt(), round(rnd.uniform(1, 20), 2)
            a1 = rnd.randrange(0, 360)
            a2 = a1 + rnd.randrange(10, 270)
            p = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a)))
                 for a in (a1, (a1 + a2) / 2, a2)]
            zev += ["B", "%.2f" % cx, "%.2f" % cy, str(a1), str(a2), "%.2f" % r,
                    "%.2f" % p[0][0], "%.2f" % p[0][1], "0", "0"]
            fig.append("5 1 0 1 0 7 50 -1 -1 0.000 0 1 0 0 %.3f %.3f %d %d %d %d %d %d" %
                       (cx * FIG_PER_MM, cy * FIG_PER_MM, f(p[0][0]), f(p[0][1]), f(p[1][0]), f(p[1][1]),
                        f(p[2][0]), f(p[2][1])))
    return ("\r\n".join(zev) + "\r\n").encode("ascii"), "\n".join(fig) + "\n"


def prepare(folder, zev_bytes):
    with open(os.path.join(folder, "table.inf"), "wb") as fh:
        fh.write(TABLE_INF)
    with open(os.path.join(folder, "start.inf"), "wb") as fh:
        fh.write(b"1\r\n")
    with open(os.path.join(folder, "zev.tmp"), "wb") as fh:
        fh.write(zev_bytes)


def run_once(argv, cwd, measure_memory=False):
    """Runs a command with no input; gives its wall time in seconds and, when
    asked, its peak resident memory in KB."""
    mem_file = os.path.join(cwd, ".peak")
    if measure_memory:
        argv = ["/usr/bin/time", "-f", "%M", "-o", mem_file] + argv
    t0 = time.perf_counter()
    p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s" % (" ".join(argv), p.returncode,
                                                        p.stderr.decode(errors="replace")))
    peak = None
    if measure_memory:
        with open(mem_file) as fh:
            peak = int(fh.read().split()[-1])
    return elapsed, peak


def best_of(runs, argv, cwd, output):
    best = None
    for _ in range(runs):
        if os.path.exists(os.path.join(cwd, output)):
            os.remove(os.path.join(cwd, output))
        t, _ = run_once(argv, cwd)
        best = t if best is None else min(best, t)
    if not os.path.exists(os.path.join(cwd, output)):
        sys.exit("%s wrote no %s" % (argv[0], output))
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--records", type=int, default=100_000)
    ap.add_argument("--big", type=int, default=1_000_000, help="records of the second memory run (0: no memory runs)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--keep", help="work in this folder and leave it")
    args = ap.parse_args()

    work = args.keep or tempfile.mkdtemp(prefix="zevbench.")
    os.makedirs(work, exist_ok=True)
    ours = os.path.join(work, "ours")
    peer = os.path.join(work, "peer")
    os.makedirs(ours, exist_ok=True)
    os.makedirs(peer, exist_ok=True)
    for name, *_ in PAIRS:
        shutil.copy(os.path.join(args.progdir, name), ours)

    print("Drawing: %d records (70 %% lines), tablet %g x %g mm; best of %d runs"
          % (args.records, WIDTH_MM, HEIGHT_MM, args.runs))
    zev_bytes, fig_text = generate(args.records)
    prepare(ours, zev_bytes)
    with open(os.path.join(peer, "plan.fig"), "w") as fh:
        fh.write(fig_text)

    print()
    print("%-8s %-18s %10s %10s %9s %8s" % ("ours", "peer", "ours [s]", "peer [s]", "ratio", "target"))
    missed = []
    for name, lang, output, target in PAIRS:
        t_ours = best_of(args.runs, ["./" + name], ours, output)
        t_peer = best_of(args.runs, ["fig2dev", "-L", lang, "plan.fig", "out." + lang], peer, "out." + lang)
        ratio = t_peer / t_ours
        ok = ratio >= target
        if not ok:
            missed.append(name)
        print("%-8s %-18s %10.3f %10.3f %8.1fx %6d x  %s" % (name, "fig2dev -L " + lang, t_ours, t_peer, ratio,
                                                          target, "ok" if ok else "MISSED"))

    if args.big <= 0:
        return finish(work, args.keep, missed)
    print()
    print("Peak resident memory [KB] (vector converters at most %d KB, not growing)" % VECTOR_LIMIT_KB)
    print("%-8s %12s %12s" % ("", "%d rec." % args.records, "%d rec." % args.big))
    peaks = {name: [] for name, *_ in PAIRS}
    for n, zb in ((args.records, zev_bytes), (args.big, None)):
        if zb is None:
            zb, _ = generate(n, seed=2)
        prepare(ours, zb)
        for name, _, output, _ in PAIRS:
            _, peak = run_once(["./" + name], ours, measure_memory=True)
            peaks[name].append(peak)
            os.remove(os.path.join(ours, output))
    for name, *_ in PAIRS:
        small, big = peaks[name]
        verdict = ""
        if name in VECTOR:
            # Growth beyond a few pages of noise counts as growing with the drawing.
            ok = big <= VECTOR_LIMIT_KB and small <= VECTOR_LIMIT_KB and big - small <= 256
            verdict = "ok" if ok else "MISSED"
            if not ok:
                missed.append(name + " memory")
        print("%-8s %12d %12d  %s" % (name, small, big, verdict))

    return finish(work, args.keep, missed)


def finish(work, keep, missed):
    if not keep:
        shutil.rmtree(work)
    print()
    print("All targets met." if not missed else "Missed: " + ", ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Times zevconv's SVG, PDF and PNG against fig2dev's of the same drawing,
written as a .fig by the converters' benchmark generator in the same run.
Run through bench/pages.sh, which checks the tools.

Both draw the PNG at 300 pixels per inch, antialiased: zevconv at its
default, fig2dev magnified from its 80 ppi (-m 3.75) with its strongest
smoothing (-S 4).

Usage: pages.py PROGDIR [--records N] [--runs N] [--keep DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from converters import HEIGHT_MM, TABLE_INF, WIDTH_MM, generate  # noqa: E402

TARGET = 3.0

# Our format, fig2dev's language and options.
PAIRS = [
    ("svg", "svg", []),
    ("pdf", "pdf", []),
    ("png", "png", ["-m", "3.75", "-S", "4"]),
]


def timed(argv, cwd):
    t0 = time.perf_counter()
    p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    t = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s" % (" ".join(argv), p.returncode,
                                                        p.stderr.decode(errors="replace")))
    return t


def best(runs, argv, cwd, output):
    t = None
    for _ in range(runs):
        path = os.path.join(cwd, output)
        if os.path.exists(path):
            os.remove(path)
        r = timed(argv, cwd)
        t = r if t is None else min(t, r)
        if not os.path.getsize(path):
            sys.exit("%s wrote an empty %s" % (argv[0], output))
    return t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--records", type=int, default=100_000)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--keep", help="work in this folder and leave it")
    args = ap.parse_args()

    work = args.keep or tempfile.mkdtemp(prefix="pagesbench.")
    os.makedirs(work, exist_ok=True)
    shutil.copy(os.path.join(args.progdir, "zevconv"), work)
    with open(os.path.join(work, "table.inf"), "wb") as fh:
        fh.write(TABLE_INF)
    zev, fig = generate(args.records)
    with open(os.path.join(work, "plan.zev"), "wb") as fh:
        fh.write(zev)
    with open(os.path.join(work, "plan.fig"), "w") as fh:
        fh.write(fig)

    print("Drawing: %d records (70 %% lines), tablet %g x %g mm; best of %d runs"
          % (args.records, WIDTH_MM, HEIGHT_MM, args.runs))
    print("PNG of both at 300 ppi, antialiased (fig2dev -m 3.75 -S 4)")
    print()
    print("%-6s %-28s %10s %10s %9s %8s" % ("ours", "peer", "ours [s]", "peer [s]", "ratio", "target"))
    missed = []
    for fmt, lang, extra in PAIRS:
        t_ours = best(args.runs, ["./zevconv", "-j", "1", "-t", "table.inf", "-f", fmt, "plan.zev"], work,
                      "plan." + fmt)
        t_peer = best(args.runs, ["fig2dev", "-L", lang] + extra + ["plan.fig", "peer." + fmt], work, "peer." + fmt)
        ratio = t_peer / t_ours
        ok = ratio >= TARGET
        if not ok:
            missed.append(fmt)
        peer = " ".join(["fig2dev -L", lang] + extra)
        print("%-6s %-28s %10.3f %10.3f %8.1fx %6.0f x  %s" % (fmt, peer, t_ours, t_peer, ratio, TARGET,
                                                              "ok" if ok else "MISSED"))
    if not args.keep:
        shutil.rmtree(work)
    print()
    print("All targets met." if not missed else "Missed: " + ", ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

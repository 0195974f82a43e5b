#!/usr/bin/python3
"""Peak resident memory of the five converters and zevconv on drawings of
100,000 and 1,000,000 records, measured in the same run: the ratio of the
two peaks shows whether memory grows with the drawing (flat: at most
FLAT_KB more at ten times the records). The raster converters also run
with a page memory of 4 KB, so that the page is painted in bands and the
drawing read once per band. Run through bench/memory.sh.

Usage: memory.py PROGDIR [--small N] [--big N] [--keep DIR]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

TABLE_INF = b"640\r\n448\r\n240\r\n160\r\n1\r\n"
WIDTH_MM, HEIGHT_MM = 240.0, 160.0
FLAT_KB = 1024

CONVERTERS = [("brelvo", "HPGL.TMP"), ("tamor", "DXF.TMP"), ("kelin", "PS1.TMP"),
              ("sordan", "TIFF.TMP"), ("pivel", "pcx.tmp")]


def drawing(n, seed):
    """n records as traced: 70 % lines (half continuing the one before),
    then rectangles, circles and arcs."""
    rnd = random.Random(seed)
    out = []

    def v(limit):
        return "%.2f" % rnd.uniform(0, limit)

    last = None
    for _ in range(n):
        k = rnd.random()
        if k < 0.7:
            x1, y1 = last if last and rnd.random() < 0.5 else (v(WIDTH_MM), v(HEIGHT_MM))
            x2, y2 = v(WIDTH_MM), v(HEIGHT_MM)
            out += ["L", x1, y1, x2, y2]
            last = (x2, y2)
            continue
        last = None
        if k < 0.8:
            out += ["R", v(WIDTH_MM), v(HEIGHT_MM), v(WIDTH_MM), v(HEIGHT_MM)]
        elif k < 0.9:
            out += ["K", v(WIDTH_MM), v(HEIGHT_MM), v(20), "0", "0"]
        else:
            a1 = rnd.randrange(0, 360)
            out += ["B", v(WIDTH_MM), v(HEIGHT_MM), str(a1), str(a1 + rnd.randrange(10, 270)), v(20),
                    "0", "0", "0", "0"]
    return ("\r\n".join(out) + "\r\n").encode("ascii")


def peak(argv, cwd, env=None):
    """Runs a command; answers its wall time and the peak resident memory in
    KB of it and the children it waited for."""
    mem = os.path.join(cwd, ".peak")
    full_env = dict(os.environ, **(env or {}))
    t0 = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", mem] + argv, cwd=cwd, env=full_env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s" % (" ".join(argv), p.returncode,
                                                        p.stderr.decode(errors="replace")))
    with open(mem) as fh:
        return elapsed, int(fh.read().split()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--small", type=int, default=100_000)
    ap.add_argument("--big", type=int, default=1_000_000)
    ap.add_argument("--keep", help="work in this folder and leave it")
    args = ap.parse_args()

    work = args.keep or tempfile.mkdtemp(prefix="zevmem.")
    os.makedirs(work, exist_ok=True)
    for name, _ in CONVERTERS:
        shutil.copy(os.path.join(args.progdir, name), work)
    shutil.copy(os.path.join(args.progdir, "zevconv"), work)
    with open(os.path.join(work, "table.inf"), "wb") as fh:
        fh.write(TABLE_INF)
    with open(os.path.join(work, "start.inf"), "wb") as fh:
        fh.write(b"1\r\n")

    runs = [(name, ["./" + name], output, None) for name, output in CONVERTERS]
    runs += [(name + " (bands)", ["./" + name], output, {"ZEVANORT_PAGE_MEMORY": "4096"})
             for name, output in CONVERTERS if name in ("sordan", "pivel")]
    runs.append(("zevconv -j 1", ["./zevconv", "-j", "1", "--force", "-t", "table.inf", "plan.zev"], None, None))

    results = {label: [] for label, *_ in runs}
    sizes = []
    for n, seed in ((args.small, 1), (args.big, 2)):
        data = drawing(n, seed)
        sizes.append((n, len(data)))
        for name in ("zev.tmp", "plan.zev"):
            with open(os.path.join(work, name), "wb") as fh:
                fh.write(data)
        for label, argv, output, env in runs:
            results[label].append(peak(argv, work, env))
            if output:
                os.remove(os.path.join(work, output))

    print("Peak resident memory [KB] and time [s]; drawings of %d records (%.1f MB) and %d records (%.1f MB)"
          % (sizes[0][0], sizes[0][1] / 1e6, sizes[1][0], sizes[1][1] / 1e6))
    print()
    print("%-16s %10s %10s %8s %9s %9s  %s" % ("", "%d" % args.small, "%d" % args.big, "ratio", "time", "time",
                                            "flat (at most %d KB more)" % FLAT_KB))
    grown = []
    for label, *_ in runs:
        (t_small, m_small), (t_big, m_big) = results[label]
        flat = m_big - m_small <= FLAT_KB
        if not flat:
            grown.append(label)
        print("%-16s %10d %10d %7.2fx %9.2f %9.2f  %s" % (label, m_small, m_big, m_big / m_small, t_small, t_big,
                                                       "yes" if flat else "NO"))
    if not args.keep:
        shutil.rmtree(work)
    print()
    print("Memory flat in every run." if not grown else "Memory grows with the drawing: " + ", ".join(grown))
    return 1 if grown else 0


if __name__ == "__main__":
    sys.exit(main())

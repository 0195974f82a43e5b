#!/usr/bin/python3
"""Times zevconv against the five converters and fig2dev, and measures its
peak memory per drawing. Run through bench/zevconv.sh, which checks the
tools. The drawings come from the converters' benchmark generator.

Usage: zevconv.py PROGDIR [--records N] [--batch N] [--batch-records N]
                  [--big N] [--runs N] [--keep DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from converters import PAIRS, TABLE_INF, generate, prepare, run_once  # noqa: E402

CONVERTERS = [name for name, *_ in PAIRS]
LANGUAGES = [lang for _, lang, *_ in PAIRS]
OUTPUTS = [out for _, _, out, _ in PAIRS]
EXTS = ["hgl", "dxf", "ps", "tif", "pcx"]
MEMORY_LIMIT_KB = 16 * 1024


def cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def timed(argv, cwd):
    t0 = time.perf_counter()
    p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    t = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s" % (" ".join(argv), p.returncode,
                                                        p.stderr.decode(errors="replace")))
    return t


def clean(folder, names):
    for n in names:
        path = os.path.join(folder, n)
        if os.path.exists(path):
            os.remove(path)


def best(runs, fn):
    return min(fn() for _ in range(runs))


def five_converters(folder):
    clean(folder, OUTPUTS)
    t0 = time.perf_counter()
    for name in CONVERTERS:
        run_once(["./" + name], folder)
    return time.perf_counter() - t0


def zevconv(folder, stems, jobs=None):
    clean(folder, ["%s.%s" % (s, e) for s in stems for e in EXTS])
    argv = ["./zevconv", "-t", "table.inf"]
    if jobs:
        argv += ["-j", str(jobs)]
    return timed(argv + ["%s.zev" % s for s in stems], folder)


def fig2dev(folder, stems, workers):
    """fig2dev in its five languages on each drawing, `workers` runs at once."""
    jobs = [(s, lang) for s in stems for lang in LANGUAGES]

    def one(job):
        s, lang = job
        timed(["fig2dev", "-L", lang, "%s.fig" % s, "%s.out.%s" % (s, lang)], folder)

    t0 = time.perf_counter()
    with ThreadPoolExecutor(max_workers=workers) as pool:
        list(pool.map(one, jobs))
    return time.perf_counter() - t0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--records", type=int, default=100_000)
    ap.add_argument("--batch", type=int, default=100, help="drawings of the batch")
    ap.add_argument("--batch-records", type=int, default=10_000)
    ap.add_argument("--big", type=int, default=1_000_000, help="records of the large memory run")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--keep", help="work in this folder and leave it")
    args = ap.parse_args()

    n = cores()
    work = args.keep or tempfile.mkdtemp(prefix="zevconvbench.")
    os.makedirs(work, exist_ok=True)
    one = os.path.join(work, "one")
    batch = os.path.join(work, "batch")
    for folder in (one, batch):
        os.makedirs(folder, exist_ok=True)
        for name in CONVERTERS + ["zevconv"]:
            shutil.copy(os.path.join(args.progdir, name), folder)
        with open(os.path.join(folder, "table.inf"), "wb") as fh:
            fh.write(TABLE_INF)

    print("Machine: %d cores; best of %d runs" % (n, args.runs))
    missed = []

    # 1. One drawing, all five formats.
    zev, fig = generate(args.records)
    prepare(one, zev)
    with open(os.path.join(one, "plan.zev"), "wb") as fh:
        fh.write(zev)
    with open(os.path.join(one, "plan.fig"), "w") as fh:
        fh.write(fig)
    t_five = best(args.runs, lambda: five_converters(one))
    t_one = best(args.runs, lambda: zevconv(one, ["plan"]))
    t_one_j1 = best(args.runs, lambda: zevconv(one, ["plan"], 1))
    t_fig_one = fig2dev(one, ["plan"], 1)
    for i, out in enumerate(OUTPUTS):
        with open(os.path.join(one, out), "rb") as a, open(os.path.join(one, "plan." + EXTS[i]), "rb") as b:
            if a.read() != b.read():
                sys.exit("plan.%s differs from %s" % (EXTS[i], out))
    target1 = 0.45 if n >= 4 else 0.70
    r1 = t_one / t_five
    ok1 = r1 <= target1
    if not ok1:
        missed.append("one drawing")

    # 2. The batch: -j all cores against -j 1.
    print("Generating %d drawings of %d records ..." % (args.batch, args.batch_records))
    stems = []
    for i in range(args.batch):
        z, f = generate(args.batch_records, seed=100 + i)
        stem = "d%03d" % i
        stems.append(stem)
        with open(os.path.join(batch, stem + ".zev"), "wb") as fh:
            fh.write(z)
        with open(os.path.join(batch, stem + ".fig"), "w") as fh:
            fh.write(f)
    t_b1 = best(args.runs, lambda: zevconv(batch, stems, 1))
    t_bn = best(args.runs, lambda: zevconv(batch, stems, n))
    t_fig_bn = fig2dev(batch, stems, n)
    speedup = t_b1 / t_bn
    target2 = max(0.7 * min(n, 8), 1.4 if n >= 2 else 1.0)
    ok2 = speedup >= target2
    if not ok2:
        missed.append("batch")

    # 3. Peak memory of one drawing at two sizes (the largest process of the
    # run: /usr/bin/time counts the children zevconv waited for).
    peaks = []
    for records, zb in ((args.records, zev), (args.big, None)):
        if zb is None:
            if records <= 0:
                break
            zb, _ = generate(records, seed=2)
        with open(os.path.join(one, "mem.zev"), "wb") as fh:
            fh.write(zb)
        clean(one, ["mem.%s" % e for e in EXTS])
        _, peak = run_once(["./zevconv", "-j", "1", "-t", "table.inf", "mem.zev"], one, measure_memory=True)
        peaks.append((records, peak))
    ok3 = all(p <= MEMORY_LIMIT_KB for _, p in peaks) and (len(peaks) < 2 or peaks[1][1] - peaks[0][1] <= 512)
    if not ok3:
        missed.append("memory")

    print()
    print("%-58s %9s %9s %9s" % ("measure", "value", "target", ""))
    print("%-58s %8.0f%% %8.0f%%  %s" % ("zevconv, 5 formats, 1 drawing / the 5 converters in turn", 100 * r1,
                                         100 * target1, "ok" if ok1 else "MISSED"))
    print("%-58s %8.1fx %8.1fx  %s" % ("%d drawings, -j %d against -j 1" % (args.batch, n), speedup, target2,
                                       "ok" if ok2 else "MISSED"))
    for records, peak in peaks:
        print("%-58s %6d KB %6d KB  %s" % ("peak memory, 1 drawing of %d records" % records, peak, MEMORY_LIMIT_KB,
                                           "ok" if ok3 else "MISSED"))
    print()
    print("Times [s]                                   ours   fig2dev (5 languages)")
    print("1 drawing of %-8d: zevconv            %7.3f  %7.3f" % (args.records, t_one, t_fig_one))
    print("                      zevconv -j 1       %7.3f" % t_one_j1)
    print("                      5 converters       %7.3f" % t_five)
    print("%d drawings of %-6d: -j 1               %7.3f" % (args.batch, args.batch_records, t_b1))
    print("                      -j %-2d / %2d at once %7.3f  %7.3f" % (n, n, t_bn, t_fig_bn))

    if not args.keep:
        shutil.rmtree(work)
    print()
    print("All targets met." if not missed else "Missed: " + ", ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

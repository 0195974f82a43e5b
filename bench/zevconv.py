#!/usr/bin/python3
"""Times zevconv against the five converters and fig2dev, and measures its
memory. Run through bench/zevconv.sh, which checks the tools. The drawings
come from the converters' benchmark generator.

1. One drawing (a plan and a round one), all five formats: zevconv at -j 1
   (one core, the resources of the five converters run one after another)
   and at its default (a child per core of the pinned set), against the
   five converters one after another, in the same rounds; beside them the
   floor of the five outputs (bench/floor.c: reading the drawing once and
   writing all five outputs' bytes), which no single process goes below.
2. A batch of drawings: the default -j against -j 1.
3. Memory: the sum over zevconv's processes of each one's peak (the parent
   and every child it starts), at -j 1 and at the default, at two sizes.

Every run is pinned to the same cores (--cpus, default the last two this
process may use); each time is the best of the rounds with the median
beside it.

Usage: zevconv.py PROGDIR [--records N] [--batch N] [--batch-records N]
                  [--big N] [--runs N] [--cpus LIST] [--keep DIR]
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
import timing  # noqa: E402
from converters import PAIRS, TABLE_INF, build_floor, generate, prepare  # noqa: E402

CONVERTERS = [name for name, *_ in PAIRS]
LANGUAGES = [lang for _, lang, *_ in PAIRS]
OUTPUTS = [out for _, _, out, _ in PAIRS]
EXTS = ["hgl", "dxf", "ps", "tif", "pcx"]
TARGET_J1 = 0.35
MEMORY_LIMIT_KB = 16 * 1024


def clean(folder, names):
    for n in names:
        path = os.path.join(folder, n)
        if os.path.exists(path):
            os.remove(path)


def five_converters(folder):
    t = 0.0
    for name in CONVERTERS:
        t += timing.run(["./" + name], folder)
    return t


def zevconv_argv(stems, jobs=None):
    argv = ["./zevconv", "-q", "-t", "table.inf"]
    if jobs:
        argv += ["-j", str(jobs)]
    return argv + ["%s.zev" % s for s in stems]


def fig2dev(folder, stems, workers):
    """fig2dev in its five languages on each drawing, `workers` runs at once."""
    jobs = [(s, lang) for s in stems for lang in LANGUAGES]

    def one(job):
        s, lang = job
        timing.run(["fig2dev", "-L", lang, "%s.fig" % s, "%s.out.%s" % (s, lang)], folder)

    t0 = time.perf_counter()
    with ThreadPoolExecutor(max_workers=workers) as pool:
        list(pool.map(one, jobs))
    return time.perf_counter() - t0


def peak_kb_sum(argv, cwd):
    """Runs a command and answers the sum over it and every process it
    starts of each one's peak resident memory (VmHWM), in KB, read from
    /proc while they run."""
    p = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    peaks = {}

    def tree(pid):
        out = [pid]
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as fh:
                for c in fh.read().split():
                    out += tree(int(c))
        except OSError:
            pass
        return out

    while p.poll() is None:
        for pid in tree(p.pid):
            try:
                with open("/proc/%d/status" % pid) as fh:
                    for line in fh:
                        if line.startswith("VmHWM:"):
                            peaks[pid] = max(peaks.get(pid, 0), int(line.split()[1]))
            except OSError:
                pass
        time.sleep(0.0005)
    if p.returncode != 0:
        sys.exit("%s failed with exit code %d" % (" ".join(argv), p.returncode))
    return sum(peaks.values()), len(peaks)


def one_drawing(args, work, folder, kind, floor_exe, pin, missed):
    zev, fig = generate(args.records, kind=kind)
    prepare(folder, zev)
    with open(os.path.join(folder, "plan.zev"), "wb") as fh:
        fh.write(zev)
    with open(os.path.join(folder, "plan.fig"), "w") as fh:
        fh.write(fig)
    outs = ["plan." + e for e in EXTS]

    # The same bytes as the converters, and their sizes for the floor.
    clean(folder, OUTPUTS + outs)
    five_converters(folder)
    timing.run(zevconv_argv(["plan"], 1), folder)
    total = 0
    for i, out in enumerate(OUTPUTS):
        with open(os.path.join(folder, out), "rb") as a, open(os.path.join(folder, outs[i]), "rb") as b:
            if a.read() != b.read():
                sys.exit("plan.%s differs from %s (%s drawing)" % (EXTS[i], out, kind))
        total += os.path.getsize(os.path.join(folder, out))
    floor_out = os.path.join(work, "floor.out")
    entries = [
        ("five", lambda: five_converters(folder)),
        ("j1", lambda: timing.run(zevconv_argv(["plan"], 1), folder)),
        ("default", lambda: timing.run(zevconv_argv(["plan"]), folder)),
        ("floor", lambda: timing.run([floor_exe, os.path.join(folder, "zev.tmp"), floor_out, str(total)], work)),
    ]
    t = timing.rounds(entries, args.runs, lambda _: clean(folder, OUTPUTS + outs + [floor_out]))
    t_fig = fig2dev(folder, ["plan"], 1)
    five = timing.best(t["five"])
    r1 = timing.best(t["j1"]) / five
    ok1 = r1 <= TARGET_J1
    if not ok1:
        missed.append("-j 1, %s drawing" % kind)
    print()
    print("%s drawing, %d records, all five formats (%.0f MB of output); best (median) of %d rounds [ms]"
          % (kind, args.records, total / 1e6, args.runs))
    print("  %-44s %17s" % ("the five converters one after another", timing.fmt_ms(t["five"])))
    print("  %-44s %17s %7.0f%% of them  (target %.0f%%)  %s" % (
        "zevconv -j 1", timing.fmt_ms(t["j1"]), 100 * r1, 100 * TARGET_J1, "ok" if ok1 else "MISSED"))
    print("  %-44s %17s %7.0f%% of them" % ("zevconv at its default (-j %d)" % len(pin.cpus),
                                              timing.fmt_ms(t["default"]), 100 * timing.best(t["default"]) / five))
    print("  %-44s %17s %7.0f%% of them; zevconv -j 1 is %.2fx it" % (
        "floor of the five outputs", timing.fmt_ms(t["floor"]), 100 * timing.best(t["floor"]) / five,
        timing.best(t["j1"]) / timing.best(t["floor"])))
    print("  %-44s %8.1f (one run)" % ("fig2dev, the five languages one after another", 1000 * t_fig))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--records", type=int, default=100_000)
    ap.add_argument("--kinds", default="plan,round")
    ap.add_argument("--batch", type=int, default=100, help="drawings of the batch (0: none)")
    ap.add_argument("--batch-records", type=int, default=10_000)
    ap.add_argument("--big", type=int, default=1_000_000, help="records of the large memory run (0: none)")
    ap.add_argument("--runs", type=int, default=timing.MIN_ROUNDS)
    timing.add_cpus_option(ap, 2)
    ap.add_argument("--keep", help="work in this folder and leave it")
    args = ap.parse_args()

    pin = timing.pin_from(args.cpus, 2)
    n = len(pin.cpus)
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
    missed = []
    try:
        print("zevconv of %s; %s" % (args.progdir, pin.describe()))
        floor_exe = build_floor(work)
        for kind in [k for k in args.kinds.split(",") if k]:
            one_drawing(args, work, one, kind, floor_exe, pin, missed)

        if args.batch > 0:
            print()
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
            outs = ["%s.%s" % (s, e) for s in stems for e in EXTS]
            t = timing.rounds([("j1", lambda: timing.run(zevconv_argv(stems, 1), batch)),
                               ("jn", lambda: timing.run(zevconv_argv(stems, n), batch))],
                              args.runs, lambda _: clean(batch, outs))
            t_fig = fig2dev(batch, stems, n)
            speedup = timing.best(t["j1"]) / timing.best(t["jn"])
            target = max(0.7 * min(n, 8), 1.4 if n >= 2 else 1.0)
            ok = speedup >= target
            if not ok:
                missed.append("batch")
            print("%d drawings of %d records, all five formats; best (median) of %d rounds [ms]"
                  % (args.batch, args.batch_records, args.runs))
            print("  %-44s %17s" % ("zevconv -j 1", timing.fmt_ms(t["j1"])))
            print("  %-44s %17s %7.1fx faster (target %.1fx)  %s" % (
                "zevconv -j %d" % n, timing.fmt_ms(t["jn"]), speedup, target, "ok" if ok else "MISSED"))
            print("  %-44s %8.1f (one run)" % ("fig2dev, %d runs at once" % n, 1000 * t_fig))

        print()
        print("Memory: the sum over zevconv's processes of each one's peak [KB] (at most %d KB, not growing)"
              % MEMORY_LIMIT_KB)
        sizes = [args.records] + ([args.big] if args.big > 0 else [])
        sums = {}
        for records in sizes:
            zb, _ = generate(records, seed=2)
            with open(os.path.join(one, "mem.zev"), "wb") as fh:
                fh.write(zb)
            for jobs in (1, None):
                clean(one, ["mem.%s" % e for e in EXTS])
                kb, procs = peak_kb_sum(zevconv_argv(["mem"], jobs), one)
                sums[(records, jobs)] = kb
                print("  %-44s %8d KB in %d processes" % (
                    "%d records, -j %s" % (records, jobs or "%d (default)" % n), kb, procs))
        ok = all(kb <= MEMORY_LIMIT_KB for kb in sums.values())
        if len(sizes) > 1:
            ok = ok and all(sums[(sizes[1], j)] - sums[(sizes[0], j)] <= 512 for j in (1, None))
        if not ok:
            missed.append("memory")
        print("  %s" % ("ok" if ok else "MISSED"))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print()
    return timing.verdict(missed)


if __name__ == "__main__":
    sys.exit(main())

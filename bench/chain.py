#!/usr/bin/python3
"""Times the launcher's conversion step on a large drawing: the real
launcher, disk-space check, open program and converters in a temporary
installation, headless. The tracing program is a stand-in that leaves the
drawing and the name HAUS, the save program one that notes the time it was
started and the sizes of the five work files. The step runs from the moment
"Einen Moment bitte ..." reaches the launcher's standard output to the start
of the save program. Each converter is timed alone as well, in the same
folder, to show where the time goes. Run through bench/chain.sh.

Usage: chain.py PROGDIR [--records N] [--runs N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import timing  # noqa: E402
from converters import TABLE_INF, generate  # noqa: E402

TARGET_S = 1.0
CONVERTERS = [("brelvo", "HPGL.TMP"), ("tamor", "DXF.TMP"), ("kelin", "PS1.TMP"), ("sordan", "TIFF.TMP"),
              ("pivel", "pcx.tmp")]
INSTALLED = ["zevanort", "nuvrak", "oeffnen", "brelvo", "tamor", "kelin", "sordan", "pivel", "ZEVANORT.box",
             "datei.box", "VERKNUPF.RZB"]

TABLET = """#!/bin/sh
cp "$ZEVBENCH_DRAWING" zev.tmp
printf 'HAUS\\r\\n' > speich.inf
"""
SPEICHER = """#!/bin/sh
date +%s.%N > "$ZEVBENCH_STAMP"
wc -c HPGL.TMP DXF.TMP PS1.TMP TIFF.TMP pcx.tmp > "$ZEVBENCH_SIZES"
"""


def write(path, data, mode=0o644):
    with open(path, "wb") as fh:
        fh.write(data if isinstance(data, bytes) else data.encode())
    os.chmod(path, mode)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--records", type=int, default=100_000)
    ap.add_argument("--runs", type=int, default=timing.MIN_ROUNDS)
    timing.add_cpus_option(ap)
    args = ap.parse_args()
    pin = timing.pin_from(args.cpus)

    work = tempfile.mkdtemp(prefix="zevbench.")
    try:
        prog = os.path.join(work, "c", "ZEVANORT")
        user = os.path.join(work, "e", "PLAENE")
        scripts = os.path.join(work, "skripte")
        for d in (prog, user, scripts):
            os.makedirs(d)
        for f in INSTALLED:
            shutil.copy2(os.path.join(args.progdir, f), prog)
        write(os.path.join(prog, "table.inf"), TABLE_INF)
        write(os.path.join(prog, "tablet"), TABLET, 0o755)
        write(os.path.join(prog, "speicher"), SPEICHER, 0o755)
        write(os.path.join(scripts, "oeffnen.txt"), "wait 1500\ntype n\n")
        drawing = os.path.join(work, "drawing.zev")
        write(drawing, generate(args.records)[0])
        stamp, sizes = os.path.join(work, "stamp"), os.path.join(work, "sizes")
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZEVANORT_")}
        env.update({"ZEVANORT_VIDEO": "headless", "ZEVANORT_GRAPHICS": "vga", "ZEVANORT_SCRIPT": scripts,
                    "ZEVANORT_DRIVES": "C=%s/c;E=%s/e" % (work, work), "ZEVANORT_PATH": "C:\\ZEVANORT",
                    "ZEVBENCH_DRAWING": drawing, "ZEVBENCH_STAMP": stamp, "ZEVBENCH_SIZES": sizes})

        # Each converter alone, in a folder of its own with the same drawing.
        solo = os.path.join(work, "solo")
        os.mkdir(solo)
        write(os.path.join(solo, "table.inf"), TABLE_INF)
        write(os.path.join(solo, "start.inf"), b"1\r\n")
        shutil.copy2(drawing, os.path.join(solo, "zev.tmp"))
        solo_env = {k: v for k, v in os.environ.items() if not k.startswith("ZEVANORT_")}
        for name, _ in CONVERTERS:
            shutil.copy2(os.path.join(args.progdir, name), solo)

        def chain_step():
            for f in (stamp, sizes):
                if os.path.exists(f):
                    os.remove(f)
            p = subprocess.Popen([os.path.join(prog, "zevanort")], cwd=user, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            said = None
            for line in p.stdout:
                if line.rstrip(b"\n") == b"Einen Moment bitte ..." and said is None:
                    said = time.time()
            err = p.stderr.read()
            p.wait()
            if said is None or not os.path.exists(stamp):
                sys.exit("the chain did not reach the save program:\n" + err.decode(errors="replace"))
            with open(sizes) as fh:
                counts = [int(l.split()[0]) for l in fh.read().splitlines()[:5]]
            if len(counts) != 5 or min(counts) == 0:
                sys.exit("a converter left no work file: %s" % counts)
            with open(stamp) as fh:
                return float(fh.read()) - said

        def alone(name, output):
            def run():
                if os.path.exists(os.path.join(solo, output)):
                    os.remove(os.path.join(solo, output))
                t = timing.run(["./" + name], solo, env=solo_env)
                if not os.path.getsize(os.path.join(solo, output)):
                    sys.exit("%s wrote an empty %s" % (name, output))
                return t
            return run

        entries = [("chain", chain_step)] + [(name, alone(name, output)) for name, output in CONVERTERS]
        times = timing.rounds(entries, args.runs)
        steps = times["chain"]

        median = statistics.median(steps)
        print("The launcher's conversion step (\"Einen Moment bitte ...\" to the save program's start),")
        print("a drawing of %d records (%d bytes), median of %d rounds after one to warm up; %s"
              % (args.records, os.path.getsize(drawing), args.runs, pin.describe()))
        print()
        print("%-26s %9s %9s %9s %9s %7s" % ("", "median", "fastest", "slowest", "target", "ratio"))
        print("%-26s %7.3f s %7.3f s %7.3f s  < %4.1f s %6.2fx  %s"
              % ("all five converters", median, min(steps), max(steps), TARGET_S, TARGET_S / median,
                 "met" if median < TARGET_S else "MISSED"))
        print()
        print("Each converter alone (median of the same rounds):")
        for name, _ in CONVERTERS:
            print("  %-8s %7.3f s" % (name, statistics.median(times[name])))
        print("  %-8s %7.3f s  (the chain adds %.3f s: starting the programs, the launcher's steps)"
              % ("sum", sum(statistics.median(times[n]) for n, _ in CONVERTERS),
                 median - sum(statistics.median(times[n]) for n, _ in CONVERTERS)))
        print()
        print("ratio: the target over the median (above 1 meets it).")
        print("All targets met." if median < TARGET_S else "Missed: the conversion step")
        return 0 if median < TARGET_S else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

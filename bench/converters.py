#!/usr/bin/python3
"""Times the five converters against their floor and against fig2dev, and
measures their peak memory. Run through bench/converters.sh, which checks
the tools.

The floor (bench/floor.c) reads the same drawing, parses every line as a
number and writes an output of the converter's size: what no converter can
go below. Each converter's time over its floor's, in the same rounds, is
the ratio with the targets (brelvo, tamor, kelin at most 1.5x, sordan and
pivel, which set pixels, at most 2.0x), on two drawings: a plan (70 % lines)
and a round one (mostly circles and arcs, which cost more per record).

Every run is pinned to the same cores; the programs of a table run in turn,
round by round, and each time is the best of the rounds with the median
beside it. --instructions counts instructions under callgrind instead (one
run each), for a ratio that a busy machine cannot blur. --compare DIR runs
the converters of another program directory in the same rounds (the
"before" of a change) and checks that they write the same bytes.

Usage: converters.py PROGDIR [--compare DIR] [--records N] [--big N]
                     [--kinds plan,round] [--runs N] [--cpus LIST]
                     [--instructions] [--no-floor] [--no-peer] [--no-memory]
                     [--keep DIR]
"""
import argparse
import filecmp
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import timing  # noqa: E402

# The tablet of the drawing: the mouse default of table.inf.
WIDTH_MM, HEIGHT_MM = 240.0, 160.0
TABLE_INF = b"640\r\n448\r\n240\r\n160\r\n1\r\n"

# Fig units: 1200 per inch.
FIG_PER_MM = 1200 / 25.4

# Ours, the peer's output language, our output file, and the target ratio
# of the peer's time over ours.
PAIRS = [
    ("brelvo", "ibmgl", "HPGL.TMP", 5),
    ("tamor", "dxf", "DXF.TMP", 3),
    ("kelin", "ps", "PS1.TMP", 2),
    ("sordan", "tiff", "TIFF.TMP", 50),
    ("pivel", "pcx", "pcx.tmp", 50),
]
OUTPUT = {name: out for name, _, out, _ in PAIRS}
# The most each converter may take over its floor.
FLOOR_TARGET = {"brelvo": 1.5, "tamor": 1.5, "kelin": 1.5, "sordan": 2.0, "pivel": 2.0}
RASTER = {"sordan", "pivel"}
VECTOR = {"brelvo", "tamor", "kelin"}
VECTOR_LIMIT_KB = 8 * 1024

# The share of each figure in a drawing of each kind: lines, rectangles,
# circles, arcs.
KINDS = {
    "plan": (0.70, 0.10, 0.10, 0.10),
    "round": (0.20, 0.00, 0.40, 0.40),
}


def generate(n, seed=1, kind="plan"):
    """A drawing of n records. A plan is a large traced plan: 70 % lines,
    half of them continuing the line before (walls), the rest rectangles,
    circles and arcs; a round drawing is mostly circles and arcs. Returns
    the zev.tmp bytes and the equivalent .fig text."""
    p_line, p_rect, p_circle, _ = KINDS[kind]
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
        k = rnd.random()
        if k < p_line:
            start = last if last and rnd.random() < 0.5 else pt()
            end = near(*start, 30)
            zev += ["L", "%.2f" % start[0], "%.2f" % start[1], "%.2f" % end[0], "%.2f" % end[1]]
            fig += ["2 1 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 2",
                    "\t%d %d %d %d" % (f(start[0]), f(start[1]), f(end[0]), f(end[1]))]
            last = end
            continue
        last = None
        if k < p_line + p_rect:
            w, h = round(rnd.uniform(1, 40), 2), round(rnd.uniform(1, 40), 2)
            x1, y1 = round(rnd.uniform(0, WIDTH_MM - w), 2), round(rnd.uniform(0, HEIGHT_MM - h), 2)
            x2, y2 = round(x1 + w, 2), round(y1 + h, 2)
            zev += ["R", "%.2f" % x1, "%.2f" % y1, "%.2f" % x2, "%.2f" % y2]
            fig += ["2 2 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 5",
                    "\t%d %d %d %d %d %d %d %d %d %d" % (f(x1), f(y1), f(x2), f(y1), f(x2), f(y2),
                                                        f(x1), f(y2), f(x1), f(y1))]
        elif k < p_line + p_rect + p_circle:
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
    t = timing.run(argv, cwd)
    peak = None
    if measure_memory:
        with open(mem_file) as fh:
            peak = int(fh.read().split()[-1])
    return t, peak


def remove(path):
    if os.path.exists(path):
        os.remove(path)


def build_floor(work):
    exe = os.path.join(work, "floor")
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor.c")
    subprocess.run(["cc", "-O2", "-o", exe, src], check=True)
    return exe


def folder_with(work, name, progdir):
    d = os.path.join(work, name)
    os.makedirs(d, exist_ok=True)
    for conv, *_ in PAIRS:
        shutil.copy(os.path.join(progdir, conv), d)
    return d


def floor_table(args, work, pin, floor_exe, kind, records, zev_bytes, missed):
    ours = folder_with(work, "ours", args.progdir)
    prepare(ours, zev_bytes)
    before = None
    if args.compare:
        before = folder_with(work, "before", args.compare)
        prepare(before, zev_bytes)
    drawing = os.path.join(ours, "zev.tmp")
    floor_out = os.path.join(work, "floor.out")

    # One run each for the output sizes (and the same bytes before and after).
    sizes = {}
    for name, *_ in PAIRS:
        out = os.path.join(ours, OUTPUT[name])
        remove(out)
        timing.run(["./" + name], ours)
        sizes[name] = os.path.getsize(out)
        if before:
            old = os.path.join(before, OUTPUT[name])
            remove(old)
            timing.run(["./" + name], before)
            if not filecmp.cmp(out, old, shallow=False):
                sys.exit("%s writes other bytes than %s/%s (%s, %d records)" % (name, args.compare, name, kind, records))
            remove(old)
        remove(out)

    def conv(folder, name):
        return lambda: timing.run(["./" + name], folder)

    def flo(name):
        return lambda: timing.run([floor_exe, drawing, floor_out, str(sizes[name])], work)

    measured = {}
    if args.instructions:
        for name, *_ in PAIRS:
            measured[(name, "ours")] = [timing.instructions(["./" + name], ours)]
            measured[(name, "floor")] = [timing.instructions([floor_exe, drawing, floor_out, str(sizes[name])], work)]
            if before:
                measured[(name, "before")] = [timing.instructions(["./" + name], before)]
            for f in (os.path.join(ours, OUTPUT[name]), floor_out) + ((os.path.join(before, OUTPUT[name]),) if before else ()):
                remove(f)
    else:
        entries = []
        for name, *_ in PAIRS:
            entries.append(((name, "ours"), conv(ours, name)))
            entries.append(((name, "floor"), flo(name)))
            if before:
                entries.append(((name, "before"), conv(before, name)))

        def clean(key):
            name, who = key
            remove(floor_out)
            remove(os.path.join(ours, OUTPUT[name]))
            if before:
                remove(os.path.join(before, OUTPUT[name]))

        measured = timing.rounds(entries, args.runs, clean)
        clean(("brelvo", "ours"))

    unit = "Minstr" if args.instructions else "ms"
    scale = 1e-6 if args.instructions else 1000

    def show(ts):
        if args.instructions:
            return "%10.1f" % (ts[0] * scale)
        return "%8.1f (%6.1f)" % (timing.best(ts) * scale, timing.median(ts) * scale)

    print()
    print("%s drawing, %d records (%.1f MB); %s" % (kind, records, len(zev_bytes) / 1e6,
                                                     "instructions (callgrind)" if args.instructions
                                                     else "best (median) of %d rounds" % args.runs))
    head = "%-8s %10s %17s %17s %13s %7s" % ("", "output", "ours [%s]" % unit, "floor [%s]" % unit,
                                             "ratio", "target")
    if before:
        head += " %17s %8s" % ("before [%s]" % unit, "ratio")
    print(head)
    for name, *_ in PAIRS:
        o, f = measured[(name, "ours")], measured[(name, "floor")]
        r_best = timing.best(o) / timing.best(f)
        r_med = timing.median(o) / timing.median(f)
        target = FLOOR_TARGET[name]
        ok = r_best <= target
        if not ok:
            missed.append("%s %s %d" % (name, kind, records))
        ratio = "%5.2fx" % r_best if args.instructions else "%5.2fx (%4.2f)" % (r_best, r_med)
        line = "%-8s %8.1fMB %17s %17s %13s %5.1fx  %s" % (name, sizes[name] / 1e6, show(o), show(f), ratio, target,
                                                            "ok" if ok else "MISSED")
        if before:
            b = measured[(name, "before")]
            line += " %17s %7.2fx" % (show(b), timing.best(b) / timing.best(f))
        print(line, flush=True)


def peer_table(args, work, pin, zev_bytes, fig_text, missed):
    """The converters against fig2dev on the same drawing; for the raster
    pair also fig2dev's Ghostscript stage alone (fig2dev writes PostScript
    into gs, which draws the pixels for netpbm), captured once through a gs
    in front of the real one and then run by itself."""
    ours = folder_with(work, "ours", args.progdir)
    prepare(ours, zev_bytes)
    peer = os.path.join(work, "peer")
    os.makedirs(peer, exist_ok=True)
    with open(os.path.join(peer, "plan.fig"), "w") as fh:
        fh.write(fig_text)

    # What fig2dev hands Ghostscript, for each raster language.
    gs_stage = {}
    real_gs = shutil.which("gs")
    shim = os.path.join(work, "shim")
    os.makedirs(shim, exist_ok=True)
    with open(os.path.join(shim, "gs"), "w") as fh:
        fh.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "$ZEVBENCH_GS/args"\n'
                 'tee "$ZEVBENCH_GS/in.ps" | exec %s "$@"\n' % real_gs)
    os.chmod(os.path.join(shim, "gs"), 0o755)
    for name, lang, *_ in PAIRS:
        if name not in RASTER:
            continue
        cap = os.path.join(work, "gs-" + lang)
        os.makedirs(cap, exist_ok=True)
        env = dict(os.environ, PATH=shim + os.pathsep + os.environ.get("PATH", ""), ZEVBENCH_GS=cap)
        timing.run(["fig2dev", "-L", lang, "plan.fig", "out." + lang], peer, env=env)
        with open(os.path.join(cap, "args")) as fh:
            gs_args = fh.read().splitlines()
        # Its pixels go to standard output ("-o -"): here to a file. Its
        # PostScript comes through a pipe, as from fig2dev (from a file on
        # standard input Ghostscript reads a few bytes at a time).
        with open(os.path.join(cap, "in.ps"), "rb") as fh:
            gs_stage[name] = ([real_gs] + gs_args, fh.read(), os.path.join(cap, "out.ppm"))

    entries = []
    for name, lang, output, _ in PAIRS:
        entries.append(((name, "ours"), (lambda n: lambda: timing.run(["./" + n], ours))(name)))
        entries.append(((name, "fig2dev"), (lambda l: lambda: timing.run(
            ["fig2dev", "-L", l, "plan.fig", "out." + l], peer))(lang)))
        if name in gs_stage:
            argv, inp, outp = gs_stage[name]
            entries.append(((name, "gs"), (lambda a, i, o: lambda: timing.run_fed(a, work, i, stdout=o))(
                argv, inp, outp)))
    times = timing.rounds(entries, args.runs, lambda key: remove(os.path.join(ours, OUTPUT[key[0]])))

    print()
    print("Against fig2dev %s, plan drawing of %d records; best (median) of %d rounds [ms]"
          % (subprocess.run(["fig2dev", "-V"], capture_output=True, text=True).stdout.split()[-1], args.records,
             args.runs))
    print("%-8s %-17s %17s %17s %9s %8s" % ("ours", "peer", "ours", "peer", "ratio", "target"))
    for name, lang, output, target in PAIRS:
        o, p = times[(name, "ours")], times[(name, "fig2dev")]
        ratio = timing.best(p) / timing.best(o)
        ok = ratio >= target
        if not ok:
            missed.append(name + " against fig2dev")
        print("%-8s %-17s %17s %17s %8.1fx %6d x  %s" % (name, "fig2dev -L " + lang, timing.fmt_ms(o),
                                                        timing.fmt_ms(p), ratio, target, "ok" if ok else "MISSED"))
        if (name, "gs") in times:
            g = times[(name, "gs")]
            rest = [max(a - b, 0) for a, b in zip(p, g)]  # the same round's
            print("%-8s %-17s %17s %17s %8.1fx" % ("", "  its gs stage", "", timing.fmt_ms(g),
                                                   timing.best(g) / timing.best(o)))
            print("%-8s %-17s %17s %17s %8.1fx" % ("", "  without gs", "", timing.fmt_ms(rest),
                                                   max(timing.best(rest), 1e-9) / timing.best(o)))
    print("(ratio: the peer's best time over ours; the gs stage is Ghostscript drawing fig2dev's PostScript,")
    print(" \"without gs\" fig2dev's own part and netpbm's: its time less that of the gs stage)")


def memory_table(args, work, zev_bytes, missed):
    ours = folder_with(work, "ours", args.progdir)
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--compare", help="another program directory, timed in the same rounds")
    ap.add_argument("--records", type=int, default=100_000)
    ap.add_argument("--big", type=int, default=1_000_000, help="records of the second size (0: one size only)")
    ap.add_argument("--kinds", default="plan,round")
    ap.add_argument("--only", help="these converters only (brelvo,tamor,...)")
    ap.add_argument("--runs", type=int, default=timing.MIN_ROUNDS)
    timing.add_cpus_option(ap)
    ap.add_argument("--instructions", action="store_true", help="count instructions under callgrind")
    ap.add_argument("--no-floor", action="store_true")
    ap.add_argument("--no-peer", action="store_true")
    ap.add_argument("--no-memory", action="store_true")
    ap.add_argument("--keep", help="work in this folder and leave it")
    args = ap.parse_args()
    if args.runs < timing.MIN_ROUNDS and not args.instructions:
        print("(fewer than %d rounds: the figures are rough)" % timing.MIN_ROUNDS)

    if args.only:
        keep = set(args.only.split(","))
        PAIRS[:] = [p for p in PAIRS if p[0] in keep]
    pin = timing.pin_from(args.cpus)
    work = args.keep or tempfile.mkdtemp(prefix="zevbench.")
    os.makedirs(work, exist_ok=True)
    missed = []
    try:
        print("Converters of %s%s; tablet %g x %g mm; %s" % (
            args.progdir, " against " + args.compare if args.compare else "", WIDTH_MM, HEIGHT_MM, pin.describe()))
        drawings = {}
        if not args.no_floor:
            floor_exe = build_floor(work)
            sizes = [args.records] + ([args.big] if args.big > 0 else [])
            for kind in [k for k in args.kinds.split(",") if k]:
                for n in sizes:
                    zev, fig = generate(n, kind=kind)
                    if kind == "plan" and n == args.records:
                        drawings["plan"] = (zev, fig)
                    floor_table(args, work, pin, floor_exe, kind, n, zev, missed)
        if not args.no_peer:
            zev, fig = drawings.get("plan") or generate(args.records)
            peer_table(args, work, pin, zev, fig, missed)
        if not args.no_memory and args.big > 0:
            zev, _ = drawings.get("plan") or generate(args.records)
            memory_table(args, work, zev, missed)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print()
    return timing.verdict(missed)


if __name__ == "__main__":
    sys.exit(main())

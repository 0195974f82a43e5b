#!/usr/bin/python3
"""Times zevconv's SVG, PDF and PNG against fig2dev's of the same drawing,
written as a .fig by the converters' benchmark generator in the same run.
Run through bench/pages.sh, which checks the tools.

Both draw the PNG at 300 pixels per inch, antialiased: zevconv at its
default, fig2dev magnified from its 80 ppi (-m 3.75) with its strongest
smoothing (-S 4). Every run is pinned to the same core; each round runs
every program once, in turn; each time is the best of the rounds with the
median beside it.

Usage: pages.py PROGDIR [--records N] [--runs N] [--cpus LIST] [--keep DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import timing  # noqa: E402
from converters import HEIGHT_MM, TABLE_INF, WIDTH_MM, generate  # noqa: E402

TARGET = 3.0

# Our format, fig2dev's language and options.
PAIRS = [
    ("svg", "svg", []),
    ("pdf", "pdf", []),
    ("png", "png", ["-m", "3.75", "-S", "4"]),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--records", type=int, default=100_000)
    ap.add_argument("--runs", type=int, default=timing.MIN_ROUNDS)
    timing.add_cpus_option(ap)
    ap.add_argument("--keep", help="work in this folder and leave it")
    args = ap.parse_args()
    pin = timing.pin_from(args.cpus)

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

    print("Drawing: %d records (70 %% lines), tablet %g x %g mm; best (median) of %d rounds; %s"
          % (args.records, WIDTH_MM, HEIGHT_MM, args.runs, pin.describe()))
    print("PNG of both at 300 ppi, antialiased (fig2dev -m 3.75 -S 4)")
    print()
    entries = []
    outputs = []
    for fmt, lang, extra in PAIRS:
        entries.append(((fmt, "ours"), (lambda f: lambda: timing.run(
            ["./zevconv", "-j", "1", "-q", "-t", "table.inf", "-f", f, "plan.zev"], work))(fmt)))
        entries.append(((fmt, "peer"), (lambda l, e, f: lambda: timing.run(
            ["fig2dev", "-L", l] + e + ["plan.fig", "peer." + f], work))(lang, extra, fmt)))
        outputs += ["plan." + fmt, "peer." + fmt]

    def clean(_):
        for o in outputs:
            if os.path.exists(os.path.join(work, o)):
                os.remove(os.path.join(work, o))

    t = timing.rounds(entries, args.runs, clean)
    print("%-6s %-28s %17s %17s %9s %8s" % ("ours", "peer", "ours [ms]", "peer [ms]", "ratio", "target"))
    missed = []
    for fmt, lang, extra in PAIRS:
        ratio = timing.best(t[(fmt, "peer")]) / timing.best(t[(fmt, "ours")])
        ok = ratio >= TARGET
        if not ok:
            missed.append(fmt)
        peer = " ".join(["fig2dev -L", lang] + extra)
        print("%-6s %-28s %17s %17s %8.1fx %6.0f x  %s" % (fmt, peer, timing.fmt_ms(t[(fmt, "ours")]),
                                                          timing.fmt_ms(t[(fmt, "peer")]), ratio, TARGET,
                                                          "ok" if ok else "MISSED"))
    if not args.keep:
        shutil.rmtree(work)
    print()
    return timing.verdict(missed)


if __name__ == "__main__":
    sys.exit(main())

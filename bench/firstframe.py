#!/usr/bin/python3
"""Times each interactive program from its start to its first presented
frame in a real window on a virtual X display (Xvfb). The window backend
tells that frame on standard error when ZEVANORT_FIRST_FRAME is set: the
line "ZEVANORT_FIRST_FRAME <program> <seconds since 1970>". The start is
taken just before the program is started; the difference is what a user
waits for the first picture. The floor is a bare SDL program
(bench/sdlfloor.c) that opens its window as the backend does and presents
one frame: each program's time over the floor's is what it adds. Every
program runs once per round, in turn, pinned to the same core; the median
of the rounds is the figure, the fastest and slowest beside it. Run
through bench/firstframe.sh, which builds the floor.

Usage: firstframe.py PROGDIR FLOOR [--runs N] [--cpus LIST]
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

TARGET_MS = 150.0
TABLE_INF = b"640\r\n448\r\n240\r\n160\r\n1\r\n"

# Each program with what its folder holds when it starts in a run, and its
# own settings. nuvrak runs without a mouse, so that it has a box to show.
PROGRAMS = [
    ("nuvrak", {"start.inf": b"1\r\n"}, {"ZEVANORT_MOUSE": "off"}),
    ("oeffnen", {"start.inf": b"1\r\n", "verz.inf": b"C:\\\r\nC:\\\r\n"}, {}),
    ("tablet", {"start.inf": b"1\r\n", "oef.inf": b"\r\n", "table.inf": TABLE_INF}, {}),
    ("speicher", {"start.inf": b"1\r\n", "speich.inf": b"HAUS\r\n", "verz.inf": b"C:\\\r\nC:\\\r\n"}, {}),
    ("setup", {"table.inf": TABLE_INF}, {}),
]
BOX_FILES = ["ZEVANORT.box", "datei.box"]


def first_frame_ms(folder, program, env):
    """One start: the milliseconds to the first presented frame."""
    t0 = time.time()
    p = subprocess.Popen(["./" + program], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    word, text = timing.stderr_word(p, "ZEVANORT_FIRST_FRAME", 10)
    stamp = float(word) if word is not None else None
    p.kill()
    p.wait()
    if stamp is None:
        sys.exit("%s told no first frame:\n%s" % (program, text.decode(errors="replace")))
    return (stamp - t0) * 1000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("floor", help="the bare SDL program (bench/sdlfloor.c built)")
    ap.add_argument("--runs", type=int, default=timing.MIN_ROUNDS)
    timing.add_cpus_option(ap)
    args = ap.parse_args()

    # The X server first, free to run on any core; the programs after it pinned.
    xvfb, display = timing.start_xvfb()
    pin = timing.pin_from(args.cpus)
    work = tempfile.mkdtemp(prefix="zevbench.")
    missed = []
    try:
        entries = []
        for program, files, settings in PROGRAMS:
            folder = os.path.join(work, program)
            os.mkdir(folder)
            shutil.copy2(os.path.join(args.progdir, program), folder)
            for f in BOX_FILES:
                shutil.copy2(os.path.join(args.progdir, f), folder)
            for name, data in files.items():
                with open(os.path.join(folder, name), "wb") as fh:
                    fh.write(data)
            env = {k: v for k, v in os.environ.items() if not k.startswith("ZEVANORT_")}
            env.update({"DISPLAY": display, "ZEVANORT_FIRST_FRAME": "1", "ZEVANORT_DRIVES": "C=" + folder})
            env.update(settings)
            entries.append((program, (lambda f, p, e: lambda: first_frame_ms(f, p, e))(folder, program, env)))
        floor_dir = os.path.join(work, "floor")
        os.mkdir(floor_dir)
        shutil.copy2(args.floor, os.path.join(floor_dir, "floor"))
        floor_env = dict(os.environ, DISPLAY=display)
        entries.append(("floor", lambda: first_frame_ms(floor_dir, "floor", floor_env)))
        times = timing.rounds(entries, args.runs)

        floor = statistics.median(times["floor"])
        print("First presented frame in a real window (Xvfb %s), %s; median of %d rounds after one to warm up,"
              % (display, pin.describe(), args.runs))
        print("each round every program once in turn")
        print()
        print("%-9s %10s %10s %10s %11s %7s %9s" % ("program", "median", "fastest", "slowest", "target", "ratio",
                                                   "/ floor"))
        for program, *_ in PROGRAMS + [("floor",)]:
            t = times[program]
            median = statistics.median(t)
            if program == "floor":
                print("%-9s %7.1f ms %7.1f ms %7.1f ms %11s %7s %8.2fx" % ("floor", median, min(t), max(t), "", "",
                                                                           1.0))
                continue
            ok = median < TARGET_MS
            if not ok:
                missed.append(program)
            print("%-9s %7.1f ms %7.1f ms %7.1f ms  < %4.0f ms %6.2fx %8.2fx  %s"
                  % (program, median, min(t), max(t), TARGET_MS, TARGET_MS / median, median / floor,
                     "met" if ok else "MISSED"))
        print()
        print("ratio: the target over the median (above 1 meets it); / floor: the median over the bare SDL")
        print("window's median (bench/sdlfloor.c), what the program adds to the first frame.")
        print("All targets met." if not missed else "Missed: " + ", ".join(missed))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        xvfb.terminate()
        xvfb.wait()
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

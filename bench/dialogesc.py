#!/usr/bin/python3
"""Times Esc in the file dialog in a real window on a virtual X display
(Xvfb): the dialog waits in its name field with its cursor blinking, xdotool
types Esc into the window, and the dialog tells on standard error when it
has returned (dialogdrive with DIALOGDRIVE_TIME). Each run waits a
different time before the key, so that Esc meets the cursor in every phase
of its blink. The time counts from just before xdotool starts, so its own
start is counted in: the figure is an upper bound. Run through
bench/dialog.sh.

Usage: dialogesc.py DIALOGDRIVE DATEI.BOX [--runs N]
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

TARGET_MS = 100.0


def one_run(drive, folder, env, pause_s):
    p = subprocess.Popen([drive, "1", "C:\\ZEICH\\*.HGL", ".HGL"], cwd=os.path.join(folder, "prog"), env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        if timing.stderr_word(p, "ZEVANORT_FIRST_FRAME", 10)[0] is None:
            sys.exit("the dialog showed no window")
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^ZEVANORT$", "windowfocus",
                        "--sync"], env=env, stdout=subprocess.DEVNULL, timeout=20, check=True)
        time.sleep(pause_s)
        t0 = time.time()
        subprocess.run(["xdotool", "key", "Escape"], env=env, timeout=20, check=True)
        stamp, _ = timing.stderr_word(p, "DIALOGDRIVE_RETURNED", 10)
        if stamp is None:
            sys.exit("the dialog did not return after Esc")
        return (float(stamp) - t0) * 1000
    finally:
        p.kill()
        p.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dialogdrive")
    ap.add_argument("boxfile")
    ap.add_argument("--runs", type=int, default=12)
    args = ap.parse_args()
    xvfb, display = timing.start_xvfb()
    work = tempfile.mkdtemp(prefix="zevesc.")
    try:
        os.makedirs(os.path.join(work, "prog"))
        os.makedirs(os.path.join(work, "zeich"))
        shutil.copy2(args.boxfile, os.path.join(work, "prog"))
        for i in range(40):
            open(os.path.join(work, "zeich", "P%03d.HGL" % i), "w").close()
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZEVANORT_")}
        env.update({"DISPLAY": display, "ZEVANORT_DRIVES": "C=" + work, "ZEVANORT_FIRST_FRAME": "1",
                    "DIALOGDRIVE_TIME": "1"})
        times = [one_run(args.dialogdrive, work, env, 0.5 + 0.61 * i / args.runs) for i in range(args.runs)]
        median = statistics.median(times)
        print("Esc in the file dialog's name field to the dialog's return, real window (Xvfb %s), %d runs:"
              % (display, args.runs))
        print("  median %.1f ms, fastest %.1f ms, slowest %.1f ms (xdotool's start included)"
              % (median, min(times), max(times)))
        print("  slowest / budget of %.0f ms: %.3f" % (TARGET_MS, max(times) / TARGET_MS))
        return 0 if max(times) < TARGET_MS else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())

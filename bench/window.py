#!/usr/bin/python3
"""Runs the chain in the launcher's one window on a virtual X display
(Xvfb), driven with xdotool: the title screen, tracing a line, "Speichern",
the converters and the format choice, left with "Beenden". The launcher
tells each program's first frame and the last frame of the program before
it on standard error (ZEVANORT_FIRST_FRAME); the gaps between them are what
the window shows nothing new while one program hands over to the next.
While the tracing program waits, the processor time of the launcher and
the tracing program together is taken over a few seconds. Run through
bench/window.sh.

Usage: window.py PROGDIR [--runs N]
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

GAP_TARGET_MS = 50.0
IDLE_TARGET = 0.7
FILES = ["zevanort", "nuvrak", "oeffnen", "tablet", "brelvo", "tamor", "kelin", "sordan", "pivel", "speicher",
         "ZEVANORT.box", "datei.box", "VERKNUPF.RZB", "table.inf"]


def xdo(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), capture_output=True,
                          text=True, timeout=30).stdout.strip()


def wait_title(display, window, title, limit=60):
    end = time.time() + limit
    while time.time() < end:
        if xdo(display, "getwindowname", window) == title:
            return True
        time.sleep(0.02)
    return False


def ticks(pid):
    """User and system time of a process and its threads, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def children(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        return [int(p) for p in f.read().split()]


def one_run(progdir, display, idle_s):
    root = tempfile.mkdtemp(prefix="zevwin")
    try:
        prog, user = os.path.join(root, "c", "ZEVANORT"), os.path.join(root, "e", "PLAENE")
        os.makedirs(prog)
        os.makedirs(user)
        for f in FILES:
            shutil.copy2(os.path.join(progdir, f), prog)
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZEVANORT_")}
        env.update(DISPLAY=display, ZEVANORT_DRIVES=f"C={root}/c;E={root}/e", ZEVANORT_PATH="C:\\ZEVANORT",
                   ZEVANORT_FIRST_FRAME="1")
        err = open(os.path.join(root, "err"), "w+")
        run = subprocess.Popen([os.path.join(prog, "zevanort")], cwd=user, env=env, stdout=subprocess.DEVNULL,
                               stderr=err, stdin=subprocess.DEVNULL)
        window = ""
        for _ in range(300):
            window = xdo(display, "search", "--onlyvisible", "--name", "^ZEVANORT$").split("\n")[0]
            if window:
                break
            time.sleep(0.05)
        if not window:
            sys.exit("no window")
        xdo(display, "windowfocus", "--sync", window)
        time.sleep(1.0)
        for _ in range(20):  # "Neu", until the tracing program has the window
            xdo(display, "key", "n")
            if wait_title(display, window, "ZEVANORT - Zeichnen", 2):
                break
        time.sleep(1.5)
        # Waiting in the tracing program: the launcher and the tracing program.
        pids = [run.pid] + children(run.pid)
        t0 = sum(ticks(p) for p in pids)
        time.sleep(idle_s)
        idle = (sum(ticks(p) for p in pids) - t0) / os.sysconf("SC_CLK_TCK") / idle_s * 100
        xdo(display, "mousemove", "--window", window, "100", "100", "click", "1")
        time.sleep(0.2)
        xdo(display, "mousemove", "--window", window, "200", "100", "click", "1")
        time.sleep(0.2)
        xdo(display, "key", "Escape")
        for _ in range(20):  # "Speichern", then the name field's preset
            xdo(display, "key", "s")
            time.sleep(0.5)
            xdo(display, "type", "HAUS")
            xdo(display, "key", "Return")
            if wait_title(display, window, "ZEVANORT - Speichern", 10):
                break
        time.sleep(1.0)
        for _ in range(20):  # "Beenden", and again in the reminder
            xdo(display, "key", "b")
            time.sleep(0.5)
            if run.poll() is not None:
                break
        run.wait(timeout=30)
        err.seek(0)
        frames = []
        for line in err:
            parts = line.split()
            if len(parts) == 3 and parts[0] in ("ZEVANORT_FIRST_FRAME", "ZEVANORT_LAST_FRAME"):
                frames.append((parts[0], parts[1], float(parts[2])))
        gaps = []
        for i in range(1, len(frames)):
            if frames[i - 1][0] == "ZEVANORT_LAST_FRAME" and frames[i][0] == "ZEVANORT_FIRST_FRAME":
                gaps.append((frames[i - 1][1], frames[i][1], (frames[i][2] - frames[i - 1][2]) * 1000))
        return gaps, idle
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("progdir")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--idle", type=float, default=5.0, help="seconds measured in the waiting tracing program")
    a = parser.parse_args()
    xvfb, display = timing.start_xvfb()
    try:
        by_step, idles = {}, []
        for _ in range(a.runs):
            gaps, idle = one_run(a.progdir, display, a.idle)
            idles.append(idle)
            for before, after, ms in gaps:
                by_step.setdefault(f"{before} -> {after}", []).append(ms)
        print(f"{'hand-over':<28} {'median ms':>10} {'worst ms':>9}  (target {GAP_TARGET_MS:.0f} ms)")
        worst = 0.0
        for step, ms in by_step.items():
            worst = max(worst, max(ms))
            print(f"{step:<28} {statistics.median(ms):>10.1f} {max(ms):>9.1f}")
        print(f"idle share of the run's processes in the tracing program: {statistics.median(idles):.2f} % of a "
              f"core (median of {len(idles)}, target {IDLE_TARGET} %)")
        print(f"worst gap {worst:.1f} ms: {'within' if worst <= GAP_TARGET_MS else 'OVER'} the target")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()

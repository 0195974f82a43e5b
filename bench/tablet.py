#!/usr/bin/python3
"""Times the tracing program on a large drawing, on the headless screen
(virtual time: the script's waits cost nothing, so the wall time is the
program's work). Each figure is the difference of two runs that differ only
in the operation measured, the median of the rounds each (every round runs
each script once, in turn, pinned to the same core), divided by the times
the operation was repeated. An operation far cheaper than the runs' own
spread is repeated many times; a difference still within the spread is
shown as such rather than as a figure.

With --memory, only a drawing opened and left again is measured (open,
first screen, write back, end) against the program's empty start: the peak
resident memory a record above the empty start (also with the search grid
built by a click) and the time above it, against their targets; --before
PROGDIR runs another build's program in the same rounds, and
--instructions counts the instructions of each run (callgrind), which a
busy machine does not change.

Usage: tablet.py PROGDIR [--records N] [--runs N] [--repeat N] [--cpus LIST]
       tablet.py PROGDIR --memory [--records N] [--runs N] [--before PROGDIR] [--instructions]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import timing  # noqa: E402

WIDTH_MM, HEIGHT_MM = 240.0, 160.0
TABLE_INF = b"640\r\n448\r\n240\r\n160\r\n1\r\n"
BUDGET_OPEN_S = 1.0
BUDGET_REDRAW_S = 0.100
TARGET_BYTES_PER_RECORD = 48
TARGET_OPEN_S = 0.3


def generate(n, seed=1):
    """n records as a traced plan: 70 % lines, half of them continuing the
    line before, the rest rectangles, circles and arcs up to 30 mm."""
    rnd = random.Random(seed)
    out = []

    def pt():
        return round(rnd.uniform(0, WIDTH_MM), 2), round(rnd.uniform(0, HEIGHT_MM), 2)

    def near(x, y, d):
        return (round(min(max(x + rnd.uniform(-d, d), 0), WIDTH_MM), 2),
                round(min(max(y + rnd.uniform(-d, d), 0), HEIGHT_MM), 2))

    last = None
    for _ in range(n):
        kind = rnd.random()
        if kind < 0.70:
            start = last if last and rnd.random() < 0.5 else pt()
            end = near(*start, 30)
            out += ["L", "%.2f" % start[0], "%.2f" % start[1], "%.2f" % end[0], "%.2f" % end[1]]
            last = end
        elif kind < 0.80:
            a, b = pt(), None
            b = near(*a, 30)
            out += ["R", "%.2f" % a[0], "%.2f" % a[1], "%.2f" % b[0], "%.2f" % b[1]]
            last = None
        elif kind < 0.90:
            c = pt()
            out += ["K", "%.2f" % c[0], "%.2f" % c[1], "%.2f" % rnd.uniform(1, 30), "0", "0"]
            last = None
        else:
            c = pt()
            a1 = round(rnd.uniform(0, 359), 2)
            out += ["B", "%.2f" % c[0], "%.2f" % c[1], "%g" % a1, "%g" % round(a1 + rnd.uniform(10, 300), 2),
                    "%.2f" % rnd.uniform(1, 30), "%.2f" % c[0], "%.2f" % c[1], "0", "0"]
            last = None
    return ("\r\n".join(out) + "\r\n").encode()


class Dir:
    def __init__(self, progdir):
        self.path = tempfile.mkdtemp(prefix="tabletbench.")
        for f in ("tablet", "ZEVANORT.box"):
            shutil.copy(os.path.join(progdir, f), self.path)
        self.write("table.inf", TABLE_INF)
        self.write("start.inf", b"1\r\n")
        self.laid = None  # the drawing PLAN.ZEV holds

    def write(self, name, data):
        with open(os.path.join(self.path, name), "wb") as f:
            f.write(data)

    def run(self, drawing, script):
        """The wall time of the program opening `drawing` (bytes, or None
        for a new one) under `script`."""
        return self.run_peak(drawing, script)[0]

    def prepare(self, drawing, script):
        """The files of a run; answers its environment. The last run's
        zev.tmp goes first, so that no run pays for putting away another's
        (a large one costs as much as a drawing's start)."""
        try:
            os.remove(os.path.join(self.path, "zev.tmp"))
        except FileNotFoundError:
            pass
        if drawing is None:
            self.write("oef.inf", b"\r\n")
        elif self.laid != id(drawing):
            self.write("PLAN.ZEV", drawing)
            self.laid = id(drawing)
        if drawing is not None:
            self.write("oef.inf", b"PLAN.ZEV\r\n")
        self.write("s.txt", ("wait 10\n" + script).encode())
        env = dict(os.environ, ZEVANORT_VIDEO="headless", ZEVANORT_GRAPHICS="vga", ZEVANORT_DRIVES="C=/",
                   ZEVANORT_SCRIPT=os.path.join(self.path, "s.txt"))
        env.pop("ZEVANORT_MOUSE", None)
        return env

    def instructions(self, drawing, script):
        """The instructions the program executes (callgrind)."""
        return timing.instructions([os.path.join(self.path, "tablet")], self.path, self.prepare(drawing, script))

    def run_peak(self, drawing, script):
        """The wall time and the peak resident memory in KB."""
        env = self.prepare(drawing, script)
        # Through /usr/bin/time: a child of this (large) process would count
        # the memory it had before its exec as its own peak.
        mem = os.path.join(self.path, ".peak")
        t = time.perf_counter()
        r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", mem, os.path.join(self.path, "tablet")], cwd=self.path,
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        t = time.perf_counter() - t
        if r.returncode != 0:
            raise SystemExit("tablet ended with %d: %s" % (r.returncode, r.stderr.decode()))
        with open(mem) as fh:
            return t, int(fh.read().split()[-1])

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def spread(ts):
    """Half the distance between the quartiles: how far a run strays."""
    q = statistics.quantiles(ts, n=4)
    return (q[2] - q[0]) / 2


def memory(a, pin, plan):
    """The drawing opened and left, against the empty start, for this build
    and the one of --before, in the same rounds."""
    builds = [("this build", a.progdir)] + ([("before", a.before)] if a.before else [])
    dirs = {label: Dir(progdir) for label, progdir in builds}
    peaks = {}

    def timed(label, kind, drawing, script):
        def fn():
            t, kb = dirs[label].run_peak(drawing, script)
            peaks.setdefault((label, kind), []).append(kb)
            return t
        return fn

    # "grid": a click in the select mode first, which builds the search grid.
    entries = []
    for label, _ in builds:
        entries += [((label, True), timed(label, True, None, "key e\n")),
                    ((label, False), timed(label, False, plan, "key e\n")),
                    ((label, "grid"), timed(label, "grid", plan, "key a\nclick 320 200\nwait 100\nkey e\n"))]
    try:
        t = timing.rounds(entries, a.runs)
    finally:
        for d in dirs.values():
            d.remove()
    print("tablet: a drawing of %d records (%.1f MB) opened, drawn, written back and left, against the empty start;"
          % (a.records, len(plan) / 1e6))
    print("best (median) of %d rounds; %s" % (a.runs, pin.describe()))
    print()
    print("%-12s %10s %10s %9s %9s %7s %7s  %15s %15s %7s %7s" % (
        "", "empty KB", "opened KB", "B/record", "B/r grid", "target", "ratio", "empty ms", "above ms", "target",
        "ratio"))
    for label, _ in builds:
        empty_kb, opened_kb = min(peaks[(label, True)]), min(peaks[(label, False)])
        per = (opened_kb - empty_kb) * 1024.0 / a.records
        per_grid = (min(peaks[(label, "grid")]) - empty_kb) * 1024.0 / a.records
        te, to = t[(label, True)], t[(label, False)]
        above = [o - e for o, e in zip(to, te)]
        print("%-12s %10d %10d %9.1f %9.1f %7d %7.2f  %15s %15s %7.0f %7.2f" % (
            label, empty_kb, opened_kb, per, per_grid, TARGET_BYTES_PER_RECORD,
            max(per, per_grid) / TARGET_BYTES_PER_RECORD, timing.fmt_ms(te), timing.fmt_ms(above),
            TARGET_OPEN_S * 1000, min(above) / TARGET_OPEN_S))
    print()
    print("B/record: (peak resident memory opened - empty) / records; B/r grid: the same with a click in the select")
    print("mode, which builds the search grid; above ms: opened - empty, round by round")
    if not a.instructions:
        return
    # Instructions do not depend on what else the machine does: the
    # comparison of the builds where the times are too noisy to tell.
    counts = {}
    dirs = {label: Dir(progdir) for label, progdir in builds}
    try:
        for label, _ in builds:
            counts[label] = [dirs[label].instructions(d, "key e\n") for d in (None, plan)]
    finally:
        for d in dirs.values():
            d.remove()
    print()
    print("%-12s %16s %16s %12s" % ("", "empty Minstr", "above Minstr", "to before"))
    for label, _ in builds:
        empty, opened = counts[label]
        above = opened - empty
        ratio = "%.2f" % (above / (counts["before"][1] - counts["before"][0])) if "before" in counts else "-"
        print("%-12s %16.1f %16.1f %12s" % (label, empty / 1e6, above / 1e6, ratio))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--records", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=timing.MIN_ROUNDS)
    ap.add_argument("--repeat", type=int, default=200, help="grid toggles and message boxes per run")
    timing.add_cpus_option(ap)
    ap.add_argument("--memory", action="store_true", help="only memory and time of opening, against targets")
    ap.add_argument("--before", help="with --memory: the program directory of another build, measured beside")
    ap.add_argument("--instructions", action="store_true",
                    help="with --memory: also the instructions of each run, under callgrind (slow)")
    a = ap.parse_args()
    pin = timing.pin_from(a.cpus)

    plan = generate(a.records)
    if a.memory:
        memory(a, pin, plan)
        return
    big = 20
    small_undos, toggles, boxes = 500, a.repeat, a.repeat
    leave = "key e\n"
    leave_changed = "key e\nwait 100\nkey j\n"
    # Undo takes back what was done since the drawing was opened: a figure
    # is traced first, and the undo of each is the difference of the runs
    # with and without it. A small line, and a rectangle over the whole area.
    small = "click 300 200\nclick 306 200\nkey Esc\n"
    large = "key r\nclick 1 12\nclick 638 436\nkey l\n"
    d = Dir(a.progdir)
    scripts = [
        ("empty", None, leave),
        ("opened", plan, leave),
        ("traced_small", plan, small * small_undos + leave_changed),
        ("undo_small", plan, (small + "key Backspace\n") * small_undos + leave_changed),
        ("traced_big", plan, large * big + leave_changed),
        ("undo_big", plan, (large + "key Backspace\n") * big + leave_changed),
        # An even number of toggles leaves the grid as it was.
        ("grid", plan, "key g\nwait 300\n" * (2 * (toggles // 2)) + leave),
        ("one_line", plan, small + leave_changed),
        ("box", plan, small + "key e\nwait 100\nkey n\nwait 300\n" * boxes + leave_changed),
    ]
    try:
        t = timing.rounds([(k, (lambda dr, sc: lambda: d.run(dr, sc))(dr, sc)) for k, dr, sc in scripts], a.runs)
    finally:
        d.remove()
    m = {k: statistics.median(v) for k, v in t.items()}

    print("tablet on a drawing of %d records (%.1f MB), median of %d rounds; %s"
          % (a.records, len(plan) / 1e6, a.runs, pin.describe()))
    rows = [
        ("open and draw the drawing, write it back, end", "opened", "empty", 1, BUDGET_OPEN_S),
        ("undo of a small figure (mends its box)", "undo_small", "traced_small", small_undos, BUDGET_REDRAW_S),
        ("undo of a figure over the whole area (redraws all)", "undo_big", "traced_big", big, BUDGET_REDRAW_S),
        ("grid on or off over the whole area", "grid", "opened", 2 * (toggles // 2), BUDGET_REDRAW_S),
        ("message box opened and closed over the drawing", "box", "one_line", boxes, BUDGET_REDRAW_S),
    ]
    print("%-52s %10s %10s %8s" % ("", "measured", "budget", "ratio"))
    for name, run, base, n, budget in rows:
        diff = m[run] - m[base]
        noise = spread(t[run]) + spread(t[base])
        if diff <= noise:
            print("%-52s %10s %7.0f ms %8s   (%d of them cost %.1f ms, within the runs' spread of %.1f ms)"
                  % (name, "< %.2f ms" % (max(noise, 0) * 1000 / n), budget * 1000, "-", n, diff * 1000,
                     noise * 1000))
            continue
        per = diff / n
        print("%-52s %7.2f ms %7.0f ms %8.3f" % (name, per * 1000, budget * 1000, per / budget))
    print("(program start and end without a drawing: %.1f ms)" % (m["empty"] * 1000))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Times the tracing program on a large drawing, on the headless screen
(virtual time: the script's waits cost nothing, so the wall time is the
program's work). Each figure is the difference of two runs that differ only
in the operation measured, the best of several runs each.

Usage: tablet.py PROGDIR [--records N] [--runs N]
"""
import argparse
import os
import random
import shutil
import subprocess
import tempfile
import time

WIDTH_MM, HEIGHT_MM = 240.0, 160.0
TABLE_INF = b"640\r\n448\r\n240\r\n160\r\n1\r\n"
BUDGET_OPEN_S = 1.0
BUDGET_REDRAW_S = 0.100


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


def big_rectangles(n):
    """Rectangles over the whole area: undoing one mends every pixel, which
    redraws the whole drawing."""
    return "".join("R\r\n0.00\r\n0.00\r\n239.00\r\n159.00\r\n" for _ in range(n)).encode()


class Dir:
    def __init__(self, progdir):
        self.path = tempfile.mkdtemp(prefix="tabletbench.")
        for f in ("tablet", "ZEVANORT.box"):
            shutil.copy(os.path.join(progdir, f), self.path)
        self.write("table.inf", TABLE_INF)
        self.write("start.inf", b"1\r\n")

    def write(self, name, data):
        with open(os.path.join(self.path, name), "wb") as f:
            f.write(data)

    def run(self, drawing, script, runs):
        """Best wall time of the program opening `drawing` (bytes, or None
        for a new one) under `script`."""
        if drawing is None:
            self.write("oef.inf", b"\r\n")
        else:
            self.write("PLAN.ZEV", drawing)
            self.write("oef.inf", b"PLAN.ZEV\r\n")
        self.write("s.txt", ("wait 10\n" + script).encode())
        env = dict(os.environ, ZEVANORT_VIDEO="headless", ZEVANORT_GRAPHICS="vga", ZEVANORT_DRIVES="C=/",
                   ZEVANORT_SCRIPT=os.path.join(self.path, "s.txt"))
        env.pop("ZEVANORT_MOUSE", None)
        best = None
        for _ in range(runs):
            t = time.perf_counter()
            r = subprocess.run([os.path.join(self.path, "tablet")], cwd=self.path, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            t = time.perf_counter() - t
            if r.returncode != 0:
                raise SystemExit("tablet ended with %d: %s" % (r.returncode, r.stderr.decode()))
            best = t if best is None else min(best, t)
        return best

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--records", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args()

    plan = generate(a.records)
    big = 20
    plan_big = plan + big_rectangles(big)
    small_undos, toggles, boxes = 500, 20, 20
    leave = "key e\n"
    leave_changed = "key e\nwait 100\nkey j\n"
    d = Dir(a.progdir)
    try:
        empty = d.run(None, leave, a.runs)
        opened = d.run(plan, leave, a.runs)
        opened_big = d.run(plan_big, leave, a.runs)
        undo_small = d.run(plan, "key Backspace\n" * small_undos + leave_changed, a.runs)
        undo_big = d.run(plan_big, "key Backspace\n" * big + leave_changed, a.runs)
        grid = d.run(plan, "key g\nwait 300\n" * toggles + leave, a.runs)
        box = d.run(plan, "key Backspace\n" + "key e\nwait 100\nkey n\nwait 300\n" * boxes + leave_changed, a.runs)
        one_undo = d.run(plan, "key Backspace\n" + leave_changed, a.runs)
    finally:
        d.remove()

    print("tablet on a drawing of %d records (%.1f MB), best of %d runs" % (a.records, len(plan) / 1e6, a.runs))
    rows = [
        ("open and draw the drawing, write it back, end", opened - empty, BUDGET_OPEN_S),
        ("undo of a small figure (mends its box)", (undo_small - opened) / small_undos, BUDGET_REDRAW_S),
        ("undo of a figure over the whole area (redraws all)", (undo_big - opened_big) / big, BUDGET_REDRAW_S),
        ("grid on or off over the whole area", (grid - opened) / toggles, BUDGET_REDRAW_S),
        ("message box opened and closed over the drawing", (box - one_undo) / boxes, BUDGET_REDRAW_S),
    ]
    print("%-52s %10s %10s %8s" % ("", "measured", "budget", "ratio"))
    for name, t, budget in rows:
        print("%-52s %8.1f ms %7.0f ms %8.3f" % (name, t * 1000, budget * 1000, t / budget))
    print("(program start and end without a drawing: %.1f ms)" % (empty * 1000))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Times zevconv over many drawings of one folder and zevbat over deep
folders, and prints how the times grow. Run through bench/scaling.sh.

Usage: scaling.py PROGDIR [--runs N] [--jobs N]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TABLE_INF = "640\r\n448\r\n240\r\n160\r\n1\r\n"
DRAWING = "L\r\n10\r\n10\r\n50\r\n30\r\nK\r\n120\r\n80\r\n25\r\n0\r\n0\r\n"


def timed(argv, cwd, env=None):
    t0 = time.perf_counter()
    p = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    t = time.perf_counter() - t0
    if p.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s" % (" ".join(argv[:3]), p.returncode,
                                                        p.stderr.decode(errors="replace")[-2000:]))
    return t


def drawings_folder(root, n):
    folder = os.path.join(root, "drawings%d" % n)
    os.mkdir(folder)
    with open(os.path.join(folder, "table.inf"), "w", newline="") as f:
        f.write(TABLE_INF)
    for i in range(n):
        with open(os.path.join(folder, "d%04d.zev" % i), "w", newline="") as f:
            f.write(DRAWING)
    return folder


def zevconv_argv(progdir, folder, jobs):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".zev"))
    return [os.path.join(progdir, "zevconv"), "-j", str(jobs), "-q", "--force", "-t", "table.inf"] + names


def zevconv_time(progdir, folder, jobs, runs):
    argv = zevconv_argv(progdir, folder, jobs)
    return min(timed(argv, folder) for _ in range(runs))


def stat_calls(progdir, folder, jobs):
    if not shutil.which("strace"):
        return None
    log = os.path.join(folder, "strace.txt")
    argv = ["strace", "-f", "-c", "-o", log] + zevconv_argv(progdir, folder, jobs)
    subprocess.run(argv, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    total = 0
    with open(log) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and re.fullmatch(r"(new)?fstatat|statx|stat|lstat|fstat", fields[-1]):
                total += int(fields[3])
    os.remove(log)
    return total


def zevbat_time(progdir, root, levels, runs):
    best = None
    for _ in range(runs):
        drive = tempfile.mkdtemp(dir=root)
        with open(os.path.join(drive, "deep.bat"), "w", newline="") as f:
            f.write("@ECHO OFF\r\n" + "MD A\r\nCD A\r\n" * levels)
        env = dict(os.environ, ZEVANORT_DRIVES="C=" + drive)
        t = timed([os.path.join(progdir, "zevbat"), "C:\\DEEP.BAT"], drive, env)
        remove(drive)
        best = t if best is None else min(best, t)
    return best


def remove(folder):
    # Deeper than Python's recursion: rm takes any depth.
    subprocess.run(["rm", "-rf", folder], check=False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("progdir")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=2)
    a = ap.parse_args()
    root = tempfile.mkdtemp(prefix="zevanort-scaling-")
    try:
        small, big = drawings_folder(root, 500), drawings_folder(root, 2000)
        t500 = zevconv_time(a.progdir, small, a.jobs, a.runs)
        t2000 = zevconv_time(a.progdir, big, a.jobs, a.runs)
        stats = stat_calls(a.progdir, small, a.jobs)
        d250 = zevbat_time(a.progdir, root, 250, a.runs)
        d1000 = zevbat_time(a.progdir, root, 1000, a.runs)
    finally:
        remove(root)
    print("zevconv -j %d, 5 formats, best of %d runs:" % (a.jobs, a.runs))
    print("  500 drawings   %7.2f s" % t500)
    print("  2000 drawings  %7.2f s   ratio %.2f (target at most 4.5)" % (t2000, t2000 / t500))
    if stats is not None:
        print("  stat calls for 500 drawings: %d" % stats)
    print("zevbat MD + CD, best of %d runs:" % a.runs)
    print("  250 levels     %7.3f s" % d250)
    print("  1000 levels    %7.3f s   ratio %.2f (target at most 4)" % (d1000, d1000 / d250))
    ok = t2000 / t500 <= 4.5 and d1000 / d250 <= 4
    print("both linear" if ok else "NOT LINEAR")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Times the DOS layer in large folders against an earlier build of it.
Run through bench/dosnames.sh.

Usage: dosnames.py TREE [--before REV] [--sizes N,N,...] [--brelvo-names N]
                        [--limit S] [--keep DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The last commit whose DOS layer made every alias anew on each call, by its
# position in the sorted folder.
BEFORE = "6635fc5"

TABLE_INF = b"640\r\n448\r\n240\r\n160\r\n1\r\n"
DRAWING = b"L\r\n10\r\n20\r\n30\r\n20\r\n"


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, **kw)


# Both sides are built alike: the same configuration, the same flags (the
# earlier commit knows no ZEV_FAST_START and links as it turns off).
CONFIGURE = ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF", "-DZEV_FAST_START=OFF"]


def build(src, build_dir):
    """The DOS library and brelvo of the source tree src, built in build_dir."""
    run(["cmake", "-S", src, "-B", build_dir] + CONFIGURE)
    run(["cmake", "--build", build_dir, "-j2", "--target", "zev_dos", "brelvo"])
    return build_dir


def build_before(tree, rev, work):
    """The DOS library and brelvo of an earlier commit, built in work."""
    src = os.path.join(work, "src-before")
    os.makedirs(src)
    archive = subprocess.run(["git", "-C", tree, "archive", rev], check=True, stdout=subprocess.PIPE).stdout
    subprocess.run(["tar", "-x", "-C", src], input=archive, check=True)
    return src, build(src, os.path.join(work, "build-before"))


def probe(src, build, out):
    run(["g++", "-O2", "-std=c++20", "-I" + os.path.join(src, "src"),
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "dosprobe.cpp"),
         os.path.join(build, "src", "platform", "dos", "libzev_dos.a"), "-o", out])
    return out


def make_folder(path, n, extra=()):
    os.makedirs(path, exist_ok=True)
    for i in range(n):
        with open(os.path.join(path, "zeichnung-nummer-%06d.zev" % i), "wb"):
            pass
    for name, data in extra:
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)
    time.sleep(0.2)  # let the folder settle, as a folder does between uses


def env_for(folder):
    env = dict(os.environ)
    env["ZEVANORT_DRIVES"] = "C=" + folder
    return env


def time_probe(exe, folder, limit):
    """The probe's measurements in ms; None for those not reached in time."""
    got = {"list": None, "open": None, "relist": None}
    try:
        p = subprocess.run([exe], cwd=folder, env=env_for(folder), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=limit, text=True)
        text = p.stdout
        if p.returncode != 0:
            sys.exit("probe failed in %s: %s" % (folder, p.stderr.strip()))
    except subprocess.TimeoutExpired as e:
        text = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
    for line in text.splitlines():
        k, v = line.split()
        got[k] = float(v)
    return got


def time_brelvo(exe, folder, limit):
    shutil.copy(exe, os.path.join(folder, "brelvo"))
    t0 = time.monotonic()
    try:
        subprocess.run([os.path.join(folder, "brelvo")], cwd=folder, env=env_for(folder), check=True,
                       stdout=subprocess.DEVNULL, timeout=limit)
    except subprocess.TimeoutExpired:
        return None
    ms = (time.monotonic() - t0) * 1000
    with open(os.path.join(folder, "HPGL.TMP"), "rb") as f:
        if f.read() != b"IN;\r\nSP1;\r\nPU400,5600;\r\nPD1200,5600;\r\nSP0;\r\n":
            sys.exit("brelvo wrote something else in " + folder)
    os.remove(os.path.join(folder, "HPGL.TMP"))
    time.sleep(0.2)
    return ms


def fmt(ms, limit):
    if ms is None:
        return "> %.0f s" % limit
    if ms < 1:
        return "%.3f ms" % ms
    return "%.1f ms" % ms if ms < 10000 else "%.1f s" % (ms / 1000)


def ratio(before, after, limit):
    if after is None:
        return "-"
    if before is None:
        return "> %.0fx" % (limit * 1000 / max(after, 0.001))
    return "%.0fx" % (before / max(after, 0.001))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tree")
    ap.add_argument("--before", default=BEFORE)
    ap.add_argument("--sizes", default="4000,12000,100000")
    ap.add_argument("--brelvo-names", type=int, default=20000)
    ap.add_argument("--limit", type=float, default=300)
    ap.add_argument("--keep")
    a = ap.parse_args()
    work = a.keep or tempfile.mkdtemp(prefix="dosnames.")
    os.makedirs(work, exist_ok=True)
    try:
        print("building the DOS layer of %s and of this tree alike ..." % a.before, flush=True)
        src_b, build_b = build_before(a.tree, a.before, work)
        build_a = build(a.tree, os.path.join(work, "build-after"))
        exe = {"before": probe(src_b, build_b, os.path.join(work, "probe-before")),
               "after": probe(a.tree, build_a, os.path.join(work, "probe-after"))}
        brelvo = {"before": os.path.join(build_b, "zevanort", "brelvo"),
                  "after": os.path.join(build_a, "zevanort", "brelvo")}
        print()
        print("%-38s %12s %12s %9s" % ("", "before", "after", "ratio"))
        for n in [int(s) for s in a.sizes.split(",") if s]:
            folder = os.path.join(work, "names-%d" % n)
            make_folder(folder, n)
            t = {k: time_probe(exe[k], folder, a.limit) for k in ("after", "before")}
            for what, label in (("list", "list"), ("open", "open after the listing"), ("relist", "list again")):
                b, f = t["before"][what], t["after"][what]
                print("%-38s %12s %12s %9s" % ("%d names: %s" % (n, label), fmt(b, a.limit), fmt(f, a.limit),
                                               ratio(b, f, a.limit)), flush=True)
            shutil.rmtree(folder)
        if a.brelvo_names:
            folder = os.path.join(work, "prog")
            make_folder(folder, a.brelvo_names, [("table.inf", TABLE_INF), ("zev.tmp", DRAWING)])
            t = {k: time_brelvo(brelvo[k], folder, a.limit) for k in ("after", "before")}
            print("%-38s %12s %12s %9s" % ("brelvo beside %d names" % a.brelvo_names,
                                           fmt(t["before"], a.limit), fmt(t["after"], a.limit),
                                           ratio(t["before"], t["after"], a.limit)))
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

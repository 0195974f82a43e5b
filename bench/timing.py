"""What the benchmarks share for fair times: every run pinned to the same
cores (taskset where present), the programs of a comparison run in turn
round by round (so that a slow moment of the machine hits all of them), and
the best and the median of the rounds; instruction counts under callgrind
where a quiet machine is needed for a ratio.
"""
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MIN_ROUNDS = 7


def affinity():
    try:
        return sorted(os.sched_getaffinity(0))
    except AttributeError:
        return list(range(os.cpu_count() or 1))


def default_cpus(count=1):
    """The last `count` cores this process may use: the same ones for every run."""
    cpus = affinity()
    return cpus[-count:] if count <= len(cpus) else cpus


def cpu_list(text):
    """"3" or "2,3" or "2-3" as a list of cores."""
    cpus = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            cpus += list(range(int(a), int(b) + 1))
        elif part:
            cpus.append(int(part))
    return cpus


class Pin:
    """Pins the benchmark and every program it runs to the same cores, as
    taskset does (the same call): the children inherit the pin, with no
    program in between whose start would count in their times."""

    def __init__(self, cpus):
        self.cpus = [c for c in cpus if c in affinity()] or affinity()
        os.sched_setaffinity(0, set(self.cpus))

    def describe(self):
        return "pinned to core%s %s" % ("s" if len(self.cpus) > 1 else "", ",".join(map(str, self.cpus)))


def add_cpus_option(ap, count=1):
    """The --cpus option of a benchmark that pins its runs (pin_from)."""
    which = {1: "the last one", 2: "the last two"}.get(count, "the last %d" % count)
    ap.add_argument("--cpus", help="cores to pin the runs to (default: %s this process may use)" % which)


def pin_from(cpus, count=1):
    """The pin of --cpus, or of the last `count` cores without it."""
    return Pin(cpu_list(cpus) if cpus else default_cpus(count))


def verdict(missed):
    """The last line of a benchmark with targets, and its exit code."""
    print("All targets met." if not missed else "Missed: " + ", ".join(missed))
    return 1 if missed else 0


def run(argv, cwd, env=None, stdin=None, stdout=None):
    """Runs a command and gives its wall time in seconds; a failure ends the
    benchmark."""
    out = open(stdout, "wb") if stdout else subprocess.DEVNULL
    inp = open(stdin, "rb") if stdin else subprocess.DEVNULL
    try:
        t0 = time.perf_counter()
        p = subprocess.run(argv, cwd=cwd, env=env, stdin=inp, stdout=out, stderr=subprocess.PIPE)
        t = time.perf_counter() - t0
    finally:
        if stdout:
            out.close()
        if stdin:
            inp.close()
    if p.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s" % (" ".join(argv), p.returncode,
                                                        p.stderr.decode(errors="replace")))
    return t


def run_fed(argv, cwd, data, stdout=None):
    """Runs a command with `data` on its standard input through a pipe, as a
    program that writes into it would feed it, and gives its wall time."""
    out = open(stdout, "wb") if stdout else subprocess.DEVNULL
    try:
        t0 = time.perf_counter()
        p = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=out, stderr=subprocess.PIPE)
        _, err = p.communicate(data)
        t = time.perf_counter() - t0
    finally:
        if stdout:
            out.close()
    if p.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s" % (" ".join(argv), p.returncode, err.decode(errors="replace")))
    return t


def rounds(entries, runs, before_each=None):
    """Runs every entry once per round, in turn, for `runs` rounds (and one
    round first that warms the caches and is not counted). An entry is
    (key, function giving a time in seconds). Answers key -> list of times."""
    times = {key: [] for key, _ in entries}
    for r in range(runs + 1):
        for key, fn in entries:
            if before_each:
                before_each(key)
            t = fn()
            if r > 0:
                times[key].append(t)
    return times


def best(ts):
    return min(ts)


def median(ts):
    return statistics.median(ts)


def fmt_ms(ts):
    """"best (median)" in milliseconds."""
    return "%8.1f (%7.1f)" % (1000 * best(ts), 1000 * median(ts))


def instructions(argv, cwd, env=None):
    """The instructions a command executes (callgrind, children not traced)."""
    if not shutil.which("valgrind"):
        sys.exit("valgrind is missing (apt-get install valgrind)")
    out = tempfile.NamedTemporaryFile(prefix="callgrind.", delete=False)
    out.close()
    try:
        p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.name] + list(argv), cwd=cwd,
                           env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if p.returncode != 0:
            sys.exit("%s failed under callgrind:\n%s" % (" ".join(argv), p.stderr.decode(errors="replace")))
        with open(out.name) as fh:
            for line in fh:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
    finally:
        os.remove(out.name)
    sys.exit("no instruction count from callgrind for " + " ".join(argv))


def start_xvfb():
    """A virtual X display of 1024 x 768 for the window benchmarks: the
    server and the display's name; no server ends the benchmark."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        c = os.read(r, 1)
        if not c:
            break
        number += c
    os.close(r)
    if not number.strip():
        sys.exit("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def stderr_word(p, word, limit_s):
    """Reads a child's standard error (a pipe) until a line starts with
    `word`, for at most limit_s seconds: that line's last word (None when
    none came) and the bytes read."""
    text = b""
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        ready, _, _ = select.select([p.stderr], [], [], 0.2)
        if not ready:
            continue
        chunk = os.read(p.stderr.fileno(), 4096)
        if not chunk:
            break
        text += chunk
        for line in text.decode(errors="replace").splitlines():
            words = line.split()
            if len(words) >= 2 and words[0] == word:
                return words[-1], text
    return None, text

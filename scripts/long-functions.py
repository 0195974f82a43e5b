#!/usr/bin/env python3
"""Lists the functions of the C++ sources that are longer than a limit.

    scripts/long-functions.py [--over N] [FOLDER|FILE...]

Scans every .cpp and .h file below the folders (default: src), and the files named, counts the
functions that are defined there (free functions, member functions defined
in a class, constructors; a lambda counts as part of the function that holds
it) and prints those of more than N lines (default 60), longest first, as
"LINES FILE:LINE NAME", then a line with both counts. A function's lines run
from the first line of its head to its closing brace.

The scan counts braces after taking out comments, strings, character
literals and preprocessor lines; it relies on the sources being formatted
with the repository's .clang-format, and needs no compiler.
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h")
CONTROL_WORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "alignof", "decltype", "static_assert"}


def strip_code(text):
    """Blanks out comments, string and character literals and preprocessor
    lines, keeping every newline so that line numbers stay right."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        if c == "\n":
            out.append(c)
            at_line_start = True
            i += 1
            continue
        if c in " \t":
            out.append(c)
            i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 40])
        if raw:
            close = ")" + raw.group(1) + '"'
            end = text.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append('""' + "".join("\n" for ch in text[i:end] if ch == "\n"))
            i = end
            continue
        if c in "\"'":
            # A quote right after a digit is a digit separator (1'000).
            if c == "'" and i > 0 and text[i - 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def function_name(head):
    """The name before the parameter list of a function head, or None when
    the head is no function (a control statement, an initializer)."""
    depth = 0
    for k, ch in enumerate(head):
        if ch == "<":
            depth += 1
        elif ch == ">" and depth > 0:
            depth -= 1
        elif ch == "(" and depth == 0:
            before = head[:k].rstrip()
            m = re.search(r"(operator\s*(?:\(\)|[^\w\s(]+|\w+)|~?[A-Za-z_]\w*(?:::~?[A-Za-z_]\w*)*)$", before)
            if not m:
                return None
            name = m.group(1)
            if name.split("::")[-1] in CONTROL_WORDS:
                return None
            if re.search(r"=\s*$", before[: m.start()]):
                return None
            return re.sub(r"\s+", "", name)
    return None


def scan(path):
    """Yields (first line, last line, name) for each function of the file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        code = strip_code(f.read())
    # Each open scope: its kind and, for a function, its name and first line.
    stack = []
    head_start = 0  # where the text before the next brace begins
    line = 1
    i = 0
    for i, ch in enumerate(code):
        if ch == "\n":
            line += 1
            continue
        if ch not in "{};":
            continue
        inside_function = any(kind == "function" for kind, _, _ in stack)
        if ch == ";":
            if not inside_function:
                head_start = i + 1
            continue
        if ch == "}":
            if stack:
                kind, name, first = stack.pop()
                if kind == "function":
                    yield first, line, name
            if not any(kind == "function" for kind, _, _ in stack):
                head_start = i + 1
            continue
        # An opening brace.
        if inside_function:
            stack.append(("block", None, 0))
            continue
        head = code[head_start:i]
        head = re.sub(r"^\s*(?:(?:public|private|protected)\s*:\s*)+", lambda m: " " * len(m.group(0)), head)
        text = " ".join(head.split())
        if re.match(r"^(?:inline\s+)?namespace\b|^extern\s*\"\"", text):
            kind = "namespace"
        elif re.match(r"^(?:template\s*<.*>\s*)?(?:class|struct|union|enum)\b[^(]*$", text):
            kind = "class"
        else:
            name = function_name(text) if ")" in text else None
            kind = "function" if name else "block"
        if kind == "function":
            offset = len(head) - len(head.lstrip())
            first = line - code[head_start + offset:i].count("\n")
            stack.append((kind, name, first))
        else:
            stack.append((kind, None, 0))
            head_start = i + 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--over", type=int, default=60, help="list functions of more than this many lines")
    parser.add_argument("folders", nargs="*", default=["src"])
    args = parser.parse_args()
    found = []
    for folder in args.folders:
        walk = [(os.path.dirname(folder), [], [os.path.basename(folder)])] if os.path.isfile(folder) else os.walk(folder)
        for root, dirs, files in walk:
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    path = os.path.join(root, name)
                    for first, last, fname in scan(path):
                        found.append((last - first + 1, path, first, fname))
    long_ones = sorted((f for f in found if f[0] > args.over), key=lambda f: (-f[0], f[1], f[2]))
    for length, path, first, fname in long_ones:
        print(f"{length:5d} {path}:{first} {fname}")
    print(f"{len(long_ones)} of {len(found)} functions over {args.over} lines")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Holds every C++ source of the tree to the layout of .clang-format.

Walks SOURCE_DIR for .cpp, .h and .c files (build trees and hidden folders
left out) and has clang-format check them. Prints each file that differs
with its first differing line and how to mend it; exits 1 when any differs,
0 when all hold.

usage: checkformat.py CLANG_FORMAT SOURCE_DIR
"""
import os
import subprocess
import sys

SUFFIXES = (".cpp", ".h", ".c")
SKIPPED = {"build"}


def listSources(root):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d not in SKIPPED)
        found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(SUFFIXES)]
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    clangFormat, root = sys.argv[1], sys.argv[2]
    style = "--style=file:" + os.path.join(root, ".clang-format")
    sources = listSources(root)
    bad = set()
    # clang-format checks a batch of files per run and names each place that
    # differs as "path:line:col: error: ..."; one line per file is printed.
    for start in range(0, len(sources), 200):
        run = subprocess.run([clangFormat, style, "--dry-run", "-Werror", *sources[start:start + 200]],
                             capture_output=True, text=True, errors="replace")
        for line in run.stderr.splitlines():
            if ": error:" in line:
                path, _, rest = line.partition(":")
                if path not in bad:
                    bad.add(path)
                    print(f"{os.path.relpath(path, root)}:{rest.split(':')[0]}: not in the layout of .clang-format")
        if run.returncode != 0 and not bad:
            print(run.stderr, file=sys.stderr)
            return 2
    if bad:
        print(f"{len(bad)} file(s) differ; mend with: clang-format -i <file>", file=sys.stderr)
        return 1
    print(f"{len(sources)} sources follow .clang-format")
    return 0


if __name__ == "__main__":
    sys.exit(main())

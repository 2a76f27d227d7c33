#!/usr/bin/env python3
"""Compiles the sources most likely to warn in the Release build with g++
-O3 -Werror, so that the Release build stays free of warnings without
compiling it whole.

g++'s warnings about string and buffer bounds (-Wstringop-overflow,
-Wstringop-truncation, -Wformat-truncation, -Warray-bounds) come from its
optimiser, which the test build's clang does not run the same way. The
sources checked are every source that copies C strings into fixed records
(copyFixedText, where strncpy warned before) and those where g++ saw bounds
in inlined copies of strings and vectors or in fixed line buffers before;
compiling every source would take CI's two processors about half an hour. Each is compiled
with the test build's include paths and the Release build's options; the
object is thrown away. Uses ccache when it is there.

Prints each source that warns with g++'s messages; exits 1 when any warns,
0 when none does.

usage: checkwarnings.py COMPILE_COMMANDS_JSON SOURCE_DIR [ONLY]
(ONLY: check just the sources whose path holds it)
"""
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

RISKY = re.compile(rb"\bcopyFixedText\b")
# Sources where g++ 12 reported bounds in inlined std::string and
# std::vector code, or in fixed line buffers.
KNOWN = [
    "tools/dump/chartroutine.cpp",
    "io/table/excelformats.cpp",
    "automation/pipelayouts.cpp",
    "framework/files/paths.cpp",
    "framework/files/drives.cpp",
    "framework/files/workfiles.cpp",
    "framework/files/desktopobjects.cpp",
    "io/table/difitems.cpp",
    "table/formularecalc.cpp",
    "graphics/drivers/postscript.cpp",
]
RELEASE_OPTIONS = ["-O3", "-DNDEBUG", "-Wall", "-Wextra", "-Wno-missing-field-initializers", "-Werror"]
JOBS = 2


def gccCommand(entry, compiler, headers):
    """The test build's command of a source made a g++ Release compile;
    `headers` maps the standard header sets the command includes to copies
    g++ reads without complaint."""
    words = shlex.split(entry["command"])
    out = list(compiler)
    i = 1
    while i < len(words):
        w = words[i]
        if w == "-Xclang":
            # "-Xclang -include -Xclang HEADER" is the standard header set as
            # text, which g++ reads as well; the clang pch itself is left out.
            if i + 3 < len(words) and words[i + 1] == "-include" and words[i + 2] == "-Xclang":
                out += ["-include", headers(words[i + 3])]
                i += 4
            elif i + 3 < len(words) and words[i + 2] == "-Xclang":
                i += 4
            else:
                i += 2
            continue
        if w == "-o":
            i += 2
            continue
        if w == "-include" and i + 1 < len(words):
            out += ["-include", headers(words[i + 1])]
            i += 2
            continue
        if w.startswith(("-I", "-isystem", "-D", "-std=")) or w in ("-fPIC",):
            out.append(w)
            if w == "-isystem":
                out.append(words[i + 1])
                i += 1
        i += 1
    return out + RELEASE_OPTIONS + ["-o", os.devnull, "-c", entry["file"]]


UNITY_INCLUDE = re.compile(r'^#include "([^"]+\.cpp)"', re.M)


def expandBatches(entries):
    """The test build compiles most library sources in batches (a unity
    build); a batch's command, with one of its sources instead of the batch,
    is that source's own command."""
    out = []
    for e in entries:
        if "/Unity/unity_" not in e["file"]:
            out.append(e)
            continue
        with open(e["file"]) as f:
            for source in UNITY_INCLUDE.findall(f.read()):
                out.append(dict(e, file=source))
    return out


def selectSources(entries, root):
    chosen = {}
    for e in expandBatches(entries):
        path = os.path.relpath(e["file"], root)
        if path.startswith(("tests", "build")) or not path.endswith(".cpp"):
            continue
        with open(e["file"], "rb") as f:
            text = f.read()
        if path in KNOWN or RISKY.search(text):
            chosen[path] = e
    return chosen


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    commands, root = sys.argv[1], os.path.realpath(sys.argv[2])
    gxx = shutil.which("g++")
    if not gxx:
        print("checkwarnings: g++ is missing (./setup installs build-essential)", file=sys.stderr)
        return 1
    ccache = shutil.which("ccache")
    compiler = [ccache, gxx] if ccache else [gxx]
    with open(commands) as f:
        entries = json.load(f)
    chosen = selectSources(entries, root)
    missing = [k for k in KNOWN if k not in chosen]
    if missing:
        print("checkwarnings: no compile command for " + ", ".join(missing), file=sys.stderr)
        return 1
    if len(sys.argv) == 4:
        chosen = {k: v for k, v in chosen.items() if sys.argv[3] in k}
    env = dict(os.environ, CCACHE_BASEDIR=root, CCACHE_NOHASHDIR="1")
    work = tempfile.TemporaryDirectory(prefix="checkwarnings-")
    copies = {}

    # The standard header set as clang's precompiled header reads it, without
    # the clang pragma that g++ would warn about.
    def headers(path):
        if path not in copies:
            copies[path] = os.path.join(work.name, "standard%d.h" % len(copies))
            with open(path) as f, open(copies[path], "w") as out:
                out.writelines(line for line in f if not line.startswith("#pragma clang"))
        return copies[path]

    def compile(item):
        path, entry = item
        run = subprocess.run(gccCommand(entry, compiler, headers), cwd=entry["directory"], capture_output=True, text=True,
                             errors="replace", env=env)
        return path, run.returncode, run.stderr

    for entry in chosen.values():
        gccCommand(entry, compiler, headers)  # the copies made before the threads start
    # The largest sources first, so that the two compilers end together
    # rather than one finishing a large file alone.
    order = sorted(chosen.items(), key=lambda item: (-os.path.getsize(item[1]["file"]), item[0]))
    bad = 0
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        for path, code, messages in pool.map(compile, order):
            if code != 0 or "warning:" in messages:
                bad += 1
                print("%s: g++ -O3 warns:\n%s" % (path, messages))
    print("checkwarnings: %d of %d sources compile without warnings" % (len(chosen) - bad, len(chosen)))
    work.cleanup()
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

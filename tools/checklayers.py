#!/usr/bin/env python3
"""Holds every #include of the sources against the layer table of the build.

A library's sources may include headers of their own folder and of the
folders of the libraries they depend on (directly or through those), and
every dependency must come earlier in the folder order. A test program may
include the tests' own helpers and the folders of the libraries it links.
Prints each offending include and exits 1; exits 0 when all hold.

A target may stand for a folder whose headers the build generates: the
folder "resources" is the resource_ids target, whose include root holds the
header of text identifiers that tools/qrc writes; an include of
"resources/stringids.h" needs a dependency on resource_ids like any other.

usage: checklayers.py BUILD/layers.txt SOURCE_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def readLayers(path):
    order, folderOf, deps, tests = [], {}, {}, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            kind, _, rest = line.strip().partition(" ")
            if kind == "order":
                order = rest.split()
            elif kind == "folder":
                name, folder = rest.split("=", 1)
                folderOf[name] = folder
            elif kind == "deps":
                name, listed = rest.split("=", 1)
                deps[name] = [d for d in listed.split(",") if d]
            elif kind == "test":
                name, folder, libs, sources = (rest.split("=", 3) + [""])[:4]
                tests.append((name, folder, tuple(d for d in libs.split(",") if d),
                              tuple(s for s in sources.split(",") if s)))
    return order, folderOf, deps, tests


def closure(targets, deps):
    seen, stack = set(), list(targets)
    while stack:
        t = stack.pop()
        if t in seen:
            continue
        seen.add(t)
        stack.extend(deps.get(t, []))
    return seen


def sourcesOf(root, folder, recursive=False):
    base = os.path.join(root, folder)
    if not os.path.isdir(base):
        return
    for dirpath, dirnames, filenames in os.walk(base):
        for name in sorted(filenames):
            if name.endswith((".h", ".cpp", ".c")):
                yield os.path.join(dirpath, name)
        if not recursive:
            break


def includesOf(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def main():
    layersPath, root = sys.argv[1], sys.argv[2]
    order, folderOf, deps, tests = readLayers(layersPath)
    rank = {folder: i for i, folder in enumerate(order)}
    targetOf = {folder: name for name, folder in folderOf.items()}
    faults = []

    for name, folder in folderOf.items():
        if folder not in rank:
            faults.append(f"{folder}: folder of {name} is missing from QAVO_FOLDERS")
            continue
        for dep in deps.get(name, []):
            depFolder = folderOf.get(dep)
            if depFolder and rank.get(depFolder, -1) >= rank[folder]:
                faults.append(f"{folder}: depends on {depFolder}, which is not below it")

    def check(path, allowedFolders, inTests, seen):
        if path in seen:
            return
        seen.add(path)
        rel = os.path.relpath(path, root)
        for header in includesOf(path):
            local = os.path.normpath(os.path.join(os.path.dirname(path), header))
            if os.path.isfile(local):
                # A header beside the file: a library's own, or a test helper
                # checked as part of the program that includes it.
                if inTests:
                    check(local, allowedFolders, inTests, seen)
                elif os.path.dirname(local) != os.path.dirname(path):
                    faults.append(f"{rel}: includes {header} by a relative path outside its folder")
                continue
            hfolder = os.path.dirname(header)
            if inTests and hfolder.split("/")[0] == "tests":
                check(os.path.join(root, header), allowedFolders, inTests, seen)
                continue
            if hfolder not in targetOf:
                faults.append(f"{rel}: includes {header}, which is in no library's folder")
            elif hfolder not in allowedFolders:
                faults.append(f"{rel}: includes {header}, but its target does not depend on {hfolder}")

    for name, folder in folderOf.items():
        allowed = {folderOf[t] for t in closure([name], deps) if t in folderOf}
        for path in sourcesOf(root, folder):
            check(path, allowed, False, set())

    # A test program is checked from its own .cpp files (paths from its
    # folder; all of the folder's when the table does not list them); the
    # helpers they include are checked with them.
    for name, folder, libs, own in sorted(set(tests)):
        allowed = {folderOf[t] for t in closure(libs, deps) if t in folderOf}
        paths = [os.path.normpath(os.path.join(root, folder, s)) for s in own] or sourcesOf(root, folder)
        for path in paths:
            if path.endswith((".cpp", ".c")) and os.path.isfile(path):
                check(path, allowed, True, set())

    faults[:] = sorted(set(faults))
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) break the layers" if faults else "every include follows the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

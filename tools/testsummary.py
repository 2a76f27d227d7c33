#!/usr/bin/env python3
"""Counts what one ctest run of the test build tried, case by case.

    testsummary.py RESULTS-DIR

RESULTS-DIR holds ctest.xml (ctest --output-junit) and one GoogleTest XML
file per test program run (<ctest test>.xml). A program's run counts as its
cases; any other CTest test (a fuzz target, a replay, a script) counts as
one. A program that failed without a failed case in its file (it crashed,
leaked, timed out or never wrote the file) counts as one failure of its own.
Prints the failed tests by name, the fuzz targets' count, and last the
closing line "tests: N passed, N failed, N skipped".
"""
import os
import sys
import xml.etree.ElementTree as ET


def read(path):
    try:
        return ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None


def main():
    results = sys.argv[1]
    runs = read(os.path.join(results, "ctest.xml"))
    if runs is None:
        print("testsummary: ctest wrote no results (%s)" % os.path.join(results, "ctest.xml"))
        print("tests: 0 passed, 1 failed")
        return 1
    passed = skipped = 0
    failed = []
    fuzz_ran = fuzz_failed = 0
    for run in runs.iter("testcase"):
        name = run.get("name", "")
        ok = run.get("status", "run") in ("run", "passed") and run.find("failure") is None
        if run.get("status") == "disabled" or run.find("skipped") is not None:
            skipped += 1
            continue
        if name.startswith("Fuzz.fuzz_"):
            fuzz_ran += 1
            fuzz_failed += 0 if ok else 1
        cases = read(os.path.join(results, name + ".xml"))
        if cases is None:
            if ok:
                passed += 1
            else:
                failed.append(name)
            continue
        own_failures = 0
        for case in cases.iter("testcase"):
            if case.get("result", "completed") == "suppressed" or case.get("status") == "notrun":
                continue
            if case.find("skipped") is not None or case.get("result") == "skipped":
                skipped += 1
                continue
            if case.find("failure") is not None:
                own_failures += 1
                failed.append("%s.%s (%s)" % (case.get("classname"), case.get("name"), name))
            else:
                passed += 1
        if not ok and own_failures == 0:
            failed.append("%s (ended without a failed case: crash, leak or time-out; see its output above)" % name)
    if failed:
        print("failed:")
        for name in failed:
            print("  " + name)
    print("fuzz targets: %d ran, %d failed" % (fuzz_ran, fuzz_failed))
    print("tests: %d passed, %d failed, %d skipped" % (passed, len(failed), skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The thumbnailer on graph files from elsewhere: previews that declare a
huge picture in few bytes (made by tests/fixtures/graph/make_hostile_previews.py)
and a FIFO. Each run ends within a second and a hundred megabytes; a
preview within the budget but a thousand times a thumbnail's size costs
little more memory than a small one (and, under the sanitizers of the test
build, a few tenths of a second).

Usage: hostile_thumbnails.py QAVO_LAUNCH FIXTURE_SCRIPT WORKDIR
"""
import os
import shutil
import struct
import subprocess
import sys
import time

LAUNCH, SCRIPT, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
FIXTURES = os.path.dirname(os.path.dirname(SCRIPT))
failures = []


def check(ok, what):
    print(("ok " if ok else "FAILED ") + what, flush=True)
    if not ok:
        failures.append(what)


def run(env, source, out):
    """The thumbnailer as a file manager runs it: exit status, seconds, peak
    resident megabytes and standard error."""
    start = time.monotonic()
    proc = subprocess.Popen([LAUNCH, "--thumbnail", "-s", "128", source, out], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = start + 30
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            proc.kill()
            pid, status, usage = os.wait4(proc.pid, 0)
            break
        time.sleep(0.005)
    seconds = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    return proc.returncode, seconds, usage.ru_maxrss / 1024.0, err


def within_budget_file(path):
    """2048 x 2048 pixels of run-length data (within the preview's budget,
    a thousand times a thumbnail)."""
    rows = b"\xff\x55" * (256 * 2048 // 63 + 1)
    palette = struct.pack("<ii", 0, 0xFFFFFF)
    record = struct.pack("<iHhhhiiih", len(rows), 101, 1, 1, 72, 256, 2048, 2048, len(palette)) + palette + rows
    with open(path, "wb") as f:
        f.write(struct.pack(">i", 0x21157007) + struct.pack(">hi", 1, len(record)) + record)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    files = os.path.join(WORK, "files")
    config = os.path.join(WORK, "config")
    os.makedirs(files)
    os.makedirs(config)
    subprocess.run([sys.executable, SCRIPT, files], check=True)
    env = dict(os.environ, XDG_CONFIG_HOME=config, HOME=WORK)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    out = os.path.join(WORK, "out.png")

    small = os.path.join(FIXTURES, "chart", "settings", "bar-chart.qgf")
    status, seconds, small_mb, err = run(env, small, out)
    check(status == 0 and os.path.exists(out), "an ordinary preview gives a thumbnail (%s)" % err.strip())
    os.remove(out)

    for name in ("rle-0.5mb.qgf", "rle-2.1mb.qgf", "rle-8.5mb.qgf", "raw-8mb.qgf"):
        status, seconds, mb, err = run(env, os.path.join(files, name), out)
        check(status == 1 and not os.path.exists(out), "%s: no thumbnail, status %d" % (name, status))
        check("too large" in err, "%s: says why: %s" % (name, err.strip()))
        check(seconds < 1.0 and mb < 100, "%s: ends in %.2f s with %.0f MB at the peak" % (name, seconds, mb))

    large = os.path.join(files, "within-budget.qgf")
    within_budget_file(large)
    status, seconds, mb, err = run(env, large, out)
    check(status == 0 and os.path.exists(out), "a large preview within the budget gives a thumbnail")
    check(seconds < 3.0 and mb < small_mb + 30,
          "and takes %.2f s and %.0f MB (an ordinary one %.0f MB)" % (seconds, mb, small_mb))

    fifo = os.path.join(files, "fifo.qgf")
    os.mkfifo(fifo)
    status, seconds, mb, err = run(env, fifo, out)
    check(status == 1 and seconds < 1.0, "a FIFO is refused at once: status %d in %.2f s" % (status, seconds))
    check(not os.listdir(config), "the settings directory stays empty: %s" % os.listdir(config))

    if failures:
        print("%d FAILED" % len(failures))
        sys.exit(1)
    print("all passed")


if __name__ == "__main__":
    main()

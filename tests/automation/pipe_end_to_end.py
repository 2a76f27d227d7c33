#!/usr/bin/python3
"""The automation pipe end to end: a client written from the protocol (little
endian, 6-byte header, the session id first in every payload) and a C program
linked with libqavorpc.so drive a headless "qavo -b".

Usage: pipe_end_to_end.py QAVO RPC_CLIENT_PROGRAM LIBQAVORPC WORKDIR [--benchmark | --graph]

--graph runs only the graph commands; QGFDUMP beside QAVO (tools/dump) reads
the documents they save.
"""
import os
import pwd
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

QAVO, CPROG, LIBSO, WORK = sys.argv[1:5]
BENCHMARK = "--benchmark" in sys.argv[5:]
GRAPH_ONLY = "--graph" in sys.argv[5:]
QGFDUMP = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(QAVO))), "tools", "dump", "qgfdump")
failures = []


def check(ok, what):
    print(("ok " if ok else "FAILED ") + what, flush=True)
    if not ok:
        failures.append(what)


# ---------------------------------------------------------------- the program


class Server:
    """A headless "qavo -b" with its own pipe, settings and work directories."""

    def __init__(self, name):
        self.root = os.path.join(WORK, name)
        shutil.rmtree(self.root, ignore_errors=True)
        for d in ("rt", "cfg", "files"):
            os.makedirs(os.path.join(self.root, d))
        os.chmod(os.path.join(self.root, "rt"), 0o700)
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.root, "rt")
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.root, "cfg")
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        self.socket = os.path.join(self.root, "rt", "qavo", "DOZODIZA")
        self.files = os.path.join(self.root, "files")
        self.proc = subprocess.Popen([QAVO, "-b"], cwd=self.files, env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.root, "stderr"), "w"))
        deadline = time.time() + 60
        while not os.path.exists(self.socket):
            if time.time() > deadline or self.proc.poll() is not None:
                raise SystemExit("qavo -b did not open its pipe")
            time.sleep(0.05)

    def path(self, name):
        return os.path.join(self.files, name)

    def threads(self):
        return len(os.listdir("/proc/%d/task" % self.proc.pid))

    def handles(self):
        return len(os.listdir("/proc/%d/fd" % self.proc.pid))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


class Progress:
    """The server's progress for a crowd of clients: the last time any of
    them got bytes. The crowd's bounds are on stalls, not on the total
    time, so that a loaded machine slows the crowd but fails it only when
    the server stops serving (a lost request, a deadlock)."""

    def __init__(self, stall):
        self.stall = stall
        self.last = time.monotonic()
        self.longest = 0.0
        self.lock = threading.Lock()

    def note(self):
        now = time.monotonic()
        with self.lock:
            self.longest = max(self.longest, now - self.last)
            self.last = now

    def stalled(self):
        with self.lock:
            return time.monotonic() - self.last > self.stall


class Client:
    def __init__(self, server, timeout=30, progress=None):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        # With a crowd's progress the time-out is only the interval at which
        # a waiting client looks whether the server still serves anyone.
        self.progress = progress
        self.sock.settimeout(timeout)
        self.sock.connect(server.socket)
        if progress:
            self.sock.settimeout(1.0)
        self.id = 0

    def close(self):
        self.sock.close()

    def send(self, command, payload):
        self.sock.sendall(struct.pack("<hI", command, len(payload)) + payload)

    def recv(self, n):
        data = b""
        while len(data) < n:
            try:
                piece = self.sock.recv(n - len(data))
            except socket.timeout:
                # A client of a crowd waits as long as the server serves
                # the others: under load its turn may come late, but it
                # comes while the server makes progress at all.
                if self.progress is None or self.progress.stalled():
                    raise
                continue
            if not piece:
                raise EOFError("the server closed the connection")
            data += piece
        if self.progress is not None:
            self.progress.note()
        return data

    def i32(self):
        return struct.unpack("<i", self.recv(4))[0]

    def begin(self):
        self.send(0, b"")
        self.id = self.i32()
        return self.id

    def request(self, command, fields=b"", session=None):
        self.send(command, struct.pack("<i", self.id if session is None else session) + fields)
        return self.i32()

    def end(self):
        self.send(1, struct.pack("<iH", self.id, 0))

    # The table commands.
    def open(self, name, new_window=1, dialog=0):
        return self.request(2, struct.pack("<HH", new_window, dialog) + text(name))

    def write(self, w, line, column, value):
        return self.request(3, struct.pack("<iii", w, line, column) + text(value))

    def read(self, w, line, column):
        code = self.request(16, struct.pack("<iii", w, line, column))
        if code != 0:
            return code
        n = self.i32()
        return self.recv(n)

    def close_window(self, w):
        return self.request(6, struct.pack("<i", w))

    def save(self, w, path):
        return self.request(8, struct.pack("<i", w) + text(path))

    def select(self, w, l1, c1, l2, c2):
        return self.request(18, struct.pack("<iiiii", w, l1, c1, l2, c2))

    def lines(self, w, mode):
        return self.request(19, struct.pack("<iH", w, mode))

    def columns(self, w, mode):
        return self.request(20, struct.pack("<iH", w, mode))

    def get_type(self, w, column):
        return self.request(21, struct.pack("<ii", w, column))

    def set_type(self, w, column, code):
        return self.request(22, struct.pack("<iii", w, column, code))


def text(value):
    return (value.encode("cp850") if isinstance(value, str) else value) + b"\0"


def raw_client(server):
    """A connection without a session."""
    return Client(server)


def make_table_file(c, path):
    """A QTF file written by a session, its window closed again."""
    w = c.open("")
    c.write(w, 1, 1, "kept")
    c.save(w, path)
    c.close_window(w)
    return path


def session(server, timeout=30, progress=None):
    """A client with a session, at the first try: the pipe takes every client
    while the program runs."""
    c = Client(server, timeout, progress)
    try:
        c.begin()
    except (OSError, EOFError):
        c.close()
        raise
    return c


def eventually(predicate, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


# ---------------------------------------------------------------- the checks


def sessions_and_protocol(server):
    a = session(server)
    b = session(server)
    check(a.id == 1 and b.id == 2, "two clients get the session ids 1 and 2")
    wa = a.open("")
    wb = b.open("")
    check(wa > 0 and wb > 0 and wa != wb, "each opens a table window")
    check(b.write(wa, 1, 1, "x") == -5 and a.read(wb, 1, 1) == -5, "each gets -5 for the other's window")
    check(a.read(wa, 5, 5) == b"", "QT_READCELL of an empty cell gives 0, 0 and no bytes")
    wrong = [c for c in range(2, 52) if a.request(c, struct.pack("<i", wa) + bytes(60), session=a.id + 40) != -2]
    check(not wrong, "a wrong session id gets -2 from every command from 2 on (31, 32, 44, 46 included): %s" % wrong)
    lines = a.lines(wa, 0)
    a.send(99, bytes(10))
    a.send(60, bytes(12))
    check(a.lines(wa, 0) == lines >= 0, "commands 99 and 60 get no reply and the next request is served")
    check(a.request(44, text("Axis")) == 0, "QG_OBJNAME of the session")
    b.end()
    b.sock.settimeout(10)
    try:
        check(b.sock.recv(4) == b"", "command 1 gets no reply; the server closes the connection")
    except OSError:
        check(False, "command 1 gets no reply; the server closes the connection")
    c = session(server)
    check(c.id > 2, "ids are not reused")
    check(c.write(wb, 1, 1, "y") == -5, "the ended session's window answers -5")
    return a, wa


def table_commands(server, a):
    with open(server.path("data.txt"), "w") as f:
        f.write("a b\tc\n1\t2\n")
    with open(server.path("plain<SEP=TAB"), "w") as f:
        f.write("x\n")
    with open(server.path("values.csv"), "w") as f:
        f.write("7;8\n9;10\n")

    def cells(w, n=4):
        return {(l, c): a.read(w, l, c) for l in range(n) for c in range(n)}

    w = a.open(server.path("data.txt") + "<SEP=TAB>")
    got = cells(w)
    check(w > 0 and b"a b" in got.values() and b"c" in got.values(), "data.txt<SEP=TAB> imports with SEP=TAB")
    check(a.open(server.path("data.txt") + "<SEP=TAB") == -1 and a.open(server.path("plain<SEP=TAB")) > 0,
          "data.txt<SEP=TAB looks for the whole name")
    w = a.open(server.path("values.csv"))
    got = cells(w)
    check(w > 0 and b"7" in got.values() and b"8" in got.values(), "a CSV without '<' of semicolons splits on them")
    # A CSV of commas opens as the Open command opens it: split at the
    # separator its lines use, not at the link options' semicolon.
    with open(server.path("commas.csv"), "w") as f:
        f.write("Zeit,Wert\n1,2.5\n2,3.5\n")
    w = a.open(server.path("commas.csv"))
    got = cells(w)
    check(w > 0 and b"2.5" in got.values() and b"Wert" in got.values() and b"1,2.5" not in got.values(),
          "a CSV without '<' of commas splits on commas")

    # A file open in an owned window, and in a window of the user.
    shared = make_table_file(a, server.path("shared.qtf"))
    owner = session(server)
    other = session(server)
    mine = owner.open(shared)
    check(mine > 0 and other.open(shared) == -1 and owner.open(shared) == mine,
          "a file open in an owned window gives -1 to another session, its window to its own")
    owner.end()
    owner.close()
    check(eventually(lambda: other.open(shared) > 0), "one open in a window of the user passes to the session")

    w = a.open("")
    check(a.write(w, 1, 10, "far") == 0 and a.columns(w, 0) == 11 and a.read(w, 1, 10) == b"far",
          "QT_WRITECELL beyond the last column grows the table")
    check(a.write(w, 2, 1, "a/nb") == 0 and a.read(w, 2, 1) == b"a\nb", "a, '/n', b stores two lines")
    check(a.write(w, 3, 1, "/u1bold/u0 \u00e9t\u00e9") == 0 and a.read(w, 3, 1) == b"bold \x82t\x82",
          "QT_READCELL strips markup (code page 850 bytes kept)")
    check(a.write(w, 1, 3, "z") == 0, "a third column")
    check(a.set_type(w, 1, 1) == 0 and a.set_type(w, 3, 2) == 0 and a.columns(w, 3) == 2,
          "QT_NUMOFCOLUMNS mode 3 with roles in columns 1 and 3 gives 2")
    check(a.select(w, 1, 2, 2, 3) == 0 and a.set_type(w, -1, 8) == 0, "QT_SETCOLTYPE column -1 code 8")
    check([a.get_type(w, c) for c in (1, 2, 3)] == [1, 8, 8], "sets Y right on the selected columns")
    check(a.get_type(w, 99) == -4 and a.set_type(w, 1, 15) == -4 and a.write(w, -1, 1, "") == -4,
          "out-of-range arguments give -4")
    # The title line 0 and 1,000,000 data lines; 1,000,000 columns.
    check(a.write(w, 1000001, 1, "x") == -4 and a.write(w, 1, 1000000, "x") == -4 and a.columns(w, 0) == 11,
          "QT_WRITECELL one line or column past the largest table gives -4")
    before = cells(w, 12)
    path = server.path("saved.qtf")
    check(a.save(w, path) == 0 and os.path.getsize(path) > 0, "QT_SAVE writes the table")
    check(a.close_window(w) == 0 and a.read(w, 1, 1) == -5, "QT_CLOSE closes it")
    w = a.open(path)
    check(w > 0 and cells(w, 12) == before and [a.get_type(w, c) for c in (1, 2, 3)] == [1, 8, 8],
          "a saved QTF reopens equal")
    check(a.request(5, struct.pack("<iHH", w, 0, 0) + text("t.qgf")) == -1, "a missing template graph file answers -1")
    # The statistics and the histogram of a selection answer their new table
    # windows, given to the session, without a form.
    w = a.open("")
    for line in range(1, 6):
        a.write(w, line, 1, str(line))
        a.write(w, line, 2, str(line * line))
    check(a.select(w, 1, 1, 5, 2) == 0, "a selection of two columns")
    stats = a.request(13, struct.pack("<i", w))
    check(stats > 0 and a.read(stats, 0, 1) == b"Sum" and a.read(stats, 1, 21) == b"5" and a.read(stats, 2, 21) == b"5",
          "the statistics answer their table: a line of 5 values per column")
    hist = a.request(14, struct.pack("<i", w))
    check(hist > 0 and a.read(hist, 0, 0) == b"@HIST" and a.read(hist, 0, 3).endswith(b" n=5"),
          "the histogram answers its table, every value counted")


# ---------------------------------------------------------------- graph commands


def f64s(*values):
    return struct.pack("<%dd" % len(values), *values)


def two_texts(first, second):
    a = text(first)
    return struct.pack("<H", len(a)) + a + text(second)


def dump(c, w, server, name):
    """The window's document saved and read by qgfdump: its element lines."""
    path = server.path(name)
    if c.save(w, path) != 0:
        return None
    # The saved file has exactly the name given.
    run = subprocess.run([QGFDUMP, path], capture_output=True, text=True)
    return [l.strip() for l in run.stdout.splitlines() if l.strip().startswith("element ")]


def new_graph(c, hidden=1):
    return c.request(7, struct.pack("<H", hidden) + text(""))


def line(c, w, x1, y1, x2, y2):
    return c.request(26, struct.pack("<i", w) + f64s(x1, y1, x2, y2))


def named(lines, name):
    return [l for l in lines if 'name %d "%s"' % (len(name), name) in l]


def graph_commands(server):
    a = session(server)
    other = session(server)
    w = new_graph(a)
    check(w > 0, "QG_OPEN of no name opens a new graph window for the session")
    check(a.request(44, text("Axis")) == 0 and line(a, w, 1, 1, 5, 5) == 0, "QG_OBJNAME Axis, QG_LINE")
    got = dump(a, w, server, "axis.qgf")
    check(got is not None and len(named(got, "Axis")) == 1 and "type 6 line" in named(got, "Axis")[0],
          "a line named Axis: %s" % got)
    check(a.request(43, struct.pack("<i", w) + text("Axis")) == 0 and named(dump(a, w, server, "axis2.qgf"), "Axis") == [],
          "QG_DELETEOBJ Axis removes it")

    # Every named operation on a missing name: 0 and nothing changed.
    a.request(44, text("Box"))
    a.request(27, struct.pack("<i", w) + f64s(2, 2, 6, 4))
    before = dump(a, w, server, "before.qgf")
    wh = struct.pack("<i", w)
    missing = {
        33: wh + struct.pack("<H", 1) + text("none"),
        34: wh + struct.pack("<H", 1) + two_texts("none", "Box"),
        35: wh + two_texts("x", "none"),
        36: wh + f64s(1, 1) + struct.pack("<HH", 0, 1) + text("none"),
        37: wh + struct.pack("<H", 0) + two_texts("none", "Box"),
        38: wh + f64s(2, 2) + struct.pack("<HHH", 0, 0, 1) + text("none"),
        39: wh + struct.pack("<HH", 0, 0) + two_texts("none", "Box"),
        40: wh + struct.pack("<HH", 0, 900) + text("none"),
        41: wh + text("none"),
        42: wh + struct.pack("<H", 1) + text("none"),
        43: wh + text("none"),
        51: wh + struct.pack("<iii", 255, 0, 0) + text("none"),
    }
    answers = {k: a.request(k, v) for k, v in missing.items()}
    check(all(v == 0 for v in answers.values()) and dump(a, w, server, "after.qgf") == before,
          "every named operation on a missing name answers 0 and changes nothing: %s" % answers)
    check(a.request(42, wh + struct.pack("<H", 1) + text("Box")) == 0 and
          "flags 0x10" in named(dump(a, w, server, "hidden.qgf"), "Box")[0], "QG_HIDEOBJ sets the hidden flag")

    # QG_POLYGON.
    check(a.request(30, wh + struct.pack("<I", 0)) == -3, "QG_POLYGON of 0 values: -3")
    a.request(44, text("Poly"))
    check(a.request(30, wh + struct.pack("<I", 6) + f64s(1, 1, 2, 3, 4, 1)) == 0, "QG_POLYGON of 6 values")
    poly = named(dump(a, w, server, "poly.qgf"), "Poly")
    check(len(poly) == 1 and "type 8 open polyline" in poly[0], "a freehand line of 3 points: %s" % poly)

    # QG_SIZEOBJ with a zero size: -4 before the window check.
    wo = new_graph(other)
    zero = struct.pack("<i", wo) + f64s(0, 2) + struct.pack("<HHH", 0, 0, 0) + text("Box")
    check(a.request(38, zero) == -4 and a.request(38, struct.pack("<i", wo) + f64s(1, 2) +
                                                  struct.pack("<HHH", 0, 0, 0) + text("Box")) == -5,
          "QG_SIZEOBJ height 0 on another session's window: -4 (-5 with a size)")
    check(a.request(26, struct.pack("<i", wo) + f64s(0, 0, 1, 1)) == -5, "another session's graph window: -5")
    t = a.open("")
    check(a.request(26, struct.pack("<i", t) + f64s(0, 0, 1, 1)) == -4 and
          a.request(26, struct.pack("<i", 999999) + f64s(0, 0, 1, 1)) == -5,
          "a table window: -4; no window: -5")

    # QG_SETFORMAT.
    check(a.request(11, wh + struct.pack("<HH", 10, 0)) == -4 and a.request(11, wh + struct.pack("<HH", 0, 2)) == -4,
          "QG_SETFORMAT paper 10 or orientation 2: -4")
    check(a.request(11, wh + struct.pack("<HH", 2, 0)) == 0, "QG_SETFORMAT A3 landscape")
    a.save(w, server.path("page.qgf"))
    frmt = [l for l in subprocess.run([QGFDUMP, server.path("page.qgf")], capture_output=True,
                                      text=True).stdout.splitlines() if "paper" in l]
    check(frmt and "width 420000 height 297000 paper 2 orientation 0" in frmt[0], "the page is A3 landscape: %s" % frmt)

    # QG_EXPORT.
    def export(code, name, res=300, depth=4):
        return a.request(9, wh + struct.pack("<iHH", code, res, depth) + text(server.path(name)))

    check(export(10, "x.*", res=20) == -4, "QG_EXPORT x.* code 10 at 20 dpi: -4")
    check(export(10, "x.*", res=300) == 0 and os.path.exists(server.path("x.bmp")), "code 10 at 300 dpi writes x.bmp")
    ident = subprocess.run(["identify", "-units", "PixelsPerInch", "-format", "%m %x", server.path("x.bmp")],
                           capture_output=True, text=True).stdout
    check(ident.startswith("BMP") and "300" in ident, "identify reads a BMP at 300 dpi: %s" % ident)
    made = {}
    for code in range(14):
        made[code] = export(code, "all%d.*" % code, depth=2 if code == 13 else 4)
    check(all(v == 0 for v in made.values()), "QG_EXPORT codes 0 to 13 with '*': %s" % made)
    exts = ["ps", "eps", "eps", "gem", "gem", "plt", "wmf", "ai", "ai", "met", "bmp", "bmp", "tif", "pcx"]
    sizes = {c: os.path.getsize(server.path("all%d.%s" % (c, e))) if os.path.exists(server.path("all%d.%s" % (c, e)))
             else 0 for c, e in enumerate(exts)}
    check(all(v > 0 for v in sizes.values()), "each code writes its format: %s" % sizes)

    def head(code, n=20):
        with open(server.path("all%d.%s" % (code, exts[code])), "rb") as f:
            return f.read(n)

    starts = {0: b"%!PS-Adobe", 1: b"%!PS-Adobe-2.0 EPSF", 2: b"\xc5\xd0\xd3\xc6", 3: b"\xff\xff", 4: b"\xff\xff",
              5: b"IN;", 6: b"\xd7\xcd\xc6\x9a", 7: b"%!PS-Adobe", 8: b"%!PS-Adobe", 10: b"BM", 11: b"BM",
              12: b"II*\0", 13: b"\x0a"}
    wrong = [c for c, magic in starts.items() if not head(c).startswith(magic)]
    check(not wrong, "each file starts as its format does (EPS 1 without, 2 with the preview): %s" % wrong)
    check(struct.unpack("<I", head(10)[14:18])[0] == 64 and struct.unpack("<I", head(11)[14:18])[0] == 40,
          "code 10 writes the OS/2 2.0 bitmap, code 11 the Windows one")
    check(export(14, "x.*") == -4 and export(-1, "x.*") == -4, "codes outside 0 to 13: -4")
    check(export(99, "y.tif", depth=4) == 0 and os.path.exists(server.path("y.tif")), "to y.tif the code is ignored")
    check(export(0, "z.tif", depth=3) == -4 and not os.path.exists(server.path("z.tif")), "TIF at 16 bits: -4")
    check(export(0, "z.pcx", depth=1) == -4 and not os.path.exists(server.path("z.pcx")), "PCX at 4 bits: -4")
    check(export(0, os.path.join("no", "such", "dir", "q.eps")) == -1, "an export that cannot write: -1")

    # QG_IMPORT.
    count = len(dump(a, w, server, "imp0.qgf"))
    check(a.request(10, wh + struct.pack("<i", 0) + f64s(1, 1, 4, 3) + text(server.path("x.BMP"))) == -4,
          "QG_IMPORT index 0 (PS): -4")
    check(a.request(10, wh + struct.pack("<i", 16) + f64s(1, 1, 4, 3) + text(server.path("x.bmp"))) == -4,
          "QG_IMPORT index 16: -4")
    check(a.request(10, wh + struct.pack("<i", 10) + f64s(1, 1, 4, 3) + text(server.path("gone.bmp"))) == -1 and
          len(dump(a, w, server, "imp1.qgf")) == count, "a failing import: -1 and no element")
    check(a.request(10, wh + struct.pack("<i", 10) + f64s(1, 1, 4, 3) + text(server.path("x.bmp"))) == 0,
          "QG_IMPORT index 10 with a BMP")
    got = dump(a, w, server, "imp2.qgf")
    check(len(got) == count + 1 and "type 11 bitmap" in got[-1], "the picture is in the graph: %s" % got[-1:])

    # QG_TEXTBOX, styles and the rest of the commands.
    a.request(44, text("Label"))
    check(a.request(24, wh + f64s(3, 3, 0, 0) + struct.pack("<H", 0) + text("a/nb")) == 0, "QG_TEXTBOX of width 0")
    check(len(named(dump(a, w, server, "text.qgf"), "Label")) == 1, "a text box named Label")
    check(a.request(31, f64s(0.05) + struct.pack("<IHHHH", 0x0000FF, 0, 0, 0, 8)) == 0 and
          a.request(32, struct.pack("<IIHHH", 0xFF, 0, 3, 0, 4)) == 0 and
          a.request(32, struct.pack("<IIHHH", 0, 0, 0, 5, 8)) == 0, "QG_LINESTYLE and QG_FILLSTYLE")
    check(a.request(31, f64s(float("nan")) + struct.pack("<IHHHH", 0, 0, 0, 0, 2)) == -4,
          "a NaN line width: -4")

    # Hostile payloads.
    hostile = {
        "polygon count beyond its payload": (30, wh + struct.pack("<I", 1 << 30) + f64s(1, 2)),
        "odd polygon count": (30, wh + struct.pack("<I", 3) + f64s(1, 2, 3)),
        "NaN coordinate": (26, wh + f64s(float("nan"), 0, 1, 1)),
        "infinite coordinate": (27, wh + f64s(0, 0, float("inf"), 1)),
        "1e300 cm": (29, wh + struct.pack("<HH", 0, 3600) + f64s(1e300, 1, 1, 1)),
        "1e300 cm move": (36, wh + f64s(1e300, 0) + struct.pack("<HH", 0, 1) + text("Box")),
        "1e300 cm import": (10, wh + struct.pack("<i", 10) + f64s(1e300, 1, 4, 3) + text(server.path("x.BMP"))),
        "name of 64 KB": (43, wh + text("n" * 65536)),
        "first text beyond its payload": (35, wh + struct.pack("<H", 60000) + text("x") + text("Box")),
        "first text of size 0": (37, wh + struct.pack("<HH", 0, 0) + text("Box") + text("Box")),
        "short payload": (26, wh + f64s(1, 2)),
    }
    answers = {k: a.request(code, payload) for k, (code, payload) in hostile.items()}
    check(all(v in (-3, -4) for v in answers.values()), "hostile payloads answer -4 or -3: %s" % answers)
    check(server.proc.poll() is None and line(a, w, 0, 0, 1, 1) == 0, "and the program goes on")

    # QG_OPEN of a file in a user's window, and in another session's window.
    mine = server.path("users.QGF")
    theirs = server.path("theirs.QGF")
    leaver = session(server)
    lw = new_graph(leaver, hidden=0)
    leaver.save(lw, mine)
    leaver.end()
    leaver.close()
    ow = new_graph(other)
    other.save(ow, theirs)
    check(eventually(lambda: a.request(7, struct.pack("<H", 0) + text(mine)) == lw),
          "QG_OPEN of a file shown in a user's window: that window passes to the session")
    check(a.request(7, struct.pack("<H", 0) + text(theirs)) == -1 and other.close_window(ow) == 0,
          "QG_OPEN of a file in another session's window: -1, the window stays the other's")
    check(a.request(7, struct.pack("<H", 1) + text(server.path("missing.qgf"))) == -1,
          "QG_OPEN of a missing file: -1")
    ext = a.request(47, struct.pack("<HHH", 0, 1, 1) + text(""))
    check(ext > 0 and a.close_window(ext) == 0, "QG_OPENEXTD with both flags opens a window")

    # Centring and the zoom to the elements, on elements wider than the page.
    c = new_graph(a)
    ch = struct.pack("<i", c)
    a.request(44, text("Wide"))
    a.request(26, ch + f64s(-10, 3, 60, 3))
    check(a.request(50, ch) == 0 and a.request(48, ch) == 0 and len(named(dump(a, c, server, "wide.qgf"), "Wide")) == 1,
          "QG_CENTEROBJECTS and QG_OPTZOOMGRAPHWINDOW")

    # The stand-in is gone: no graph command answers -1 for lack of a handler.
    well_formed = {
        7: struct.pack("<H", 1) + text(""),
        9: wh + struct.pack("<iHH", 0, 300, 4) + text(server.path("every.*")),
        10: wh + struct.pack("<i", 15) + f64s(1, 1, 2, 2) + text(server.path("every.txt")),
        11: wh + struct.pack("<HH", 4, 1),
        15: None,  # printing needs a printer: the printing run checks it
        23: wh,
        24: wh + f64s(1, 1, 3, 1) + struct.pack("<H", 0) + text("t"),
        25: None,  # needs a chart: -1 for a chart index past the list
        26: wh + f64s(0, 0, 1, 1),
        27: wh + f64s(0, 0, 1, 1),
        28: wh + f64s(0, 0, 2, 2, 0.2),
        29: wh + struct.pack("<HH", 0, 3600) + f64s(3, 3, 1, 1),
        30: wh + struct.pack("<I", 4) + f64s(0, 0, 1, 1),
        31: f64s(0.02) + struct.pack("<IHHHH", 0, 0, 0, 1, 15),
        32: struct.pack("<IIHHH", 0, 0, 1, 0, 7),
        45: wh + struct.pack("<H", 1),
        47: struct.pack("<HHH", 1, 0, 0) + text(""),
        48: wh,
        50: wh,
    }
    with open(server.path("every.txt"), "w") as f:
        f.write("text\n")
    well_formed.update(missing)
    failed = [k for k, v in well_formed.items() if v is not None and a.request(k, v) == -1]
    check(not failed, "every graph command 7 to 51 with a well-formed payload has its handler: %s" % failed)
    a.end()
    a.close()
    other.end()
    other.close()


def c_program(server):
    env = dict(server.env)
    run = subprocess.run([CPROG, "drive"], env=env, capture_output=True, text=True, timeout=120)
    print(run.stdout, end="")
    check(run.returncode == 0, "the C program drives the program through libqavorpc.so")


def recording_stand_in():
    """The C program against a stand-in that records the bytes."""
    root = os.path.join(WORK, "stand-in")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "qavo"))
    os.chmod(root, 0o700)
    os.chmod(os.path.join(root, "qavo"), 0o700)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(os.path.join(root, "qavo", "DOZODIZA"))
    listener.listen(1)
    seen = {}

    def serve():
        conn, _ = listener.accept()
        conn.settimeout(20)

        def recv(n):
            data = b""
            while len(data) < n:
                piece = conn.recv(n - len(data))
                if not piece:
                    raise EOFError
                data += piece
            return data

        def header():
            return struct.unpack("<hI", recv(6))

        try:
            seen["begin"] = header()
            conn.sendall(struct.pack("<i", 5))
            code, length = header()
            seen["sizeobjto"] = (code, length, recv(length))
            conn.sendall(struct.pack("<i", 0))
            code, length = header()
            seen["polygon"] = (code, length, recv(length))
            conn.sendall(struct.pack("<i", 0))
            code, length = header()
            seen["poll"] = (code, length, recv(length))
            conn.sendall(struct.pack("<i", -2))
            code, length = header()  # the next request, not an acknowledgement
            seen["after poll"] = (code, length, recv(length))
            conn.sendall(struct.pack("<i", 0))
            code, length = header()
            recv(length)
        except (EOFError, OSError):
            pass
        conn.close()

    t = threading.Thread(target=serve)
    t.start()
    env = dict(os.environ, XDG_RUNTIME_DIR=root)
    run = subprocess.run([CPROG, "record"], env=env, capture_output=True, text=True, timeout=60)
    t.join()
    listener.close()
    print(run.stdout, end="")
    check(run.returncode == 0, "the library's replies against the stand-in")
    check(seen.get("begin") == (0, 0), "QS_BEGINSESSION sends the header {0, 0}")
    code, length, payload = seen.get("sizeobjto", (0, 0, b""))
    check(code == 39 and length == 18 and len(payload) == 18 and payload.endswith(b"\x02\x00A\0B\0"),
          "QG_SIZEOBJTO with A and B sends length 18 and 18 bytes")
    code, length, payload = seen.get("polygon", (0, 0, b""))
    check(code == 30 and length == 60 and struct.unpack("<I", payload[8:12])[0] == 6,
          "QG_POLYGON of 3 points sends m = 6 and length 60")
    check(seen.get("poll", (0,))[0] == 46 and seen.get("after poll", (0,))[0] == 6,
          "QG_POLLOBJ answered -2 returns -2 without acknowledging")
    run = subprocess.run([CPROG, "none"], env=env, capture_output=True, text=True, timeout=60)
    print(run.stdout, end="")
    check(run.returncode == 0, "QS_BEGINSESSION with no program returns null at once")
    nm = subprocess.run(["nm", "-D", "--defined-only", LIBSO], capture_output=True, text=True)
    exported = sorted(line.split()[-1] for line in nm.stdout.splitlines() if line.split()[1:2] == ["T"])
    declared = sorted(set(l.split("(")[0].split()[-1] for l in open(os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "rpcclient", "qavorpc.h"))
        if l.startswith(("int32_t Q", "PipeClientSession* Q"))))
    others = [l for l in nm.stdout.splitlines() if l.split()[1:2] != ["T"] and l.strip()]
    check(len(exported) == 54 and exported == declared and not others,
          "nm -D lists exactly the 54 exports: %d %s" % (len(exported), others[:5]))


def load_test(server):
    keeper = session(server)  # holds the program open
    time.sleep(0.5)
    threads, handles = server.threads(), server.handles()
    errors = []
    # However loaded the machine, the server answers one of the 64 clients
    # at least every STALL seconds; a lost request or a deadlock stops them
    # all and fails at once after it.
    progress = Progress(stall=60)

    def worker(k):
        try:
            c = session(server, progress=progress)
            w = c.open("")
            for i in range(500):
                value = "c%d-%d-\u00e9" % (k, i)
                line, column = 1 + i % 50, 1 + i % 7
                if c.write(w, line, column, value) != 0:
                    errors.append((k, i, "write"))
                    return
                if c.read(w, line, column) != value.encode("cp850"):
                    errors.append((k, i, "read"))
                    return
            c.end()
            c.close()
        except Exception as e:  # noqa: BLE001 - every failure is a finding
            errors.append((k, repr(e)))

    start = time.time()
    workers = [threading.Thread(target=worker, args=(k,)) for k in range(64)]
    for t in workers:
        t.start()
    for t in workers:
        while t.is_alive() and not progress.stalled():
            t.join(1.0)
    stuck = sum(t.is_alive() for t in workers)
    check(not errors and not stuck,
          "64 clients at once, 1,000 requests each: every reply, every cell as written "
          "(%.1f s, longest wait for any reply %.1f s) %s%s" %
          (time.time() - start, progress.longest, errors[:3],
           " %d clients stuck, no reply to any for %d s" % (stuck, progress.stall) if stuck else ""))
    # The connections' ends reach the server in its own time on a loaded
    # machine: the wait ends as soon as everything is given back.
    check(eventually(lambda: server.threads() == threads and server.handles() == handles, 120),
          "no thread or handle is left over (%d/%d threads, %d/%d handles)" %
          (server.threads(), threads, server.handles(), handles))
    keeper.end()
    keeper.close()


def hostile_peers(server):
    steady = session(server)
    w = steady.open("")
    time.sleep(0.3)
    threads = server.threads()

    def served():
        return steady.write(w, 1, 1, "alive") == 0 and steady.read(w, 1, 1) == b"alive"

    g = raw_client(server)
    g.sock.sendall(bytes((i * 37 + 11) % 256 for i in range(200)))
    big = raw_client(server)
    big.sock.sendall(struct.pack("<hI", 3, 1 << 31))
    reply = big.i32()
    rest = big.sock.recv(4)
    check(reply == -3 and rest == b"", "a payload length of 2^31 gets -3 and the connection ends")
    half = raw_client(server)
    half.sock.sendall(b"\x03\x00\x10")
    vanishing = make_table_file(steady, server.path("vanish.qtf"))
    vanish = session(server)
    vw = vanish.open(vanishing)
    vanish.sock.sendall(struct.pack("<hI", 3, 100) + bytes(10))
    vanish.close()
    check(served(), "garbage, half a header and a vanished client: the others are served")
    check(eventually(lambda: steady.open(vanishing) > 0) and vw > 0,
          "a connection that ends without command 1 hands its windows back")
    silent = []
    for _ in range(1000):
        s = None
        try:
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.connect(server.socket)
            silent.append(s)
        except OSError:  # busy, or out of descriptors
            if s:
                s.close()
    # The flood waits in the socket's queue: a client behind it is served
    # once the server has taken every client before it.
    start = time.time()
    behind = session(server, timeout=300)
    drained = time.time() - start
    # At the bound the connection idle longest goes, which may be the steady
    # client's: a new client is served within a second.
    start = time.time()
    fresh = session(server)
    took = time.time() - start
    check(behind.id > 0 and fresh.id > 0 and took < 1.0,
          "1,000 clients that connect and say nothing: a new client is served at once "
          "(%.2f s; the client behind the flood %.2f s)" % (took, drained))
    behind.close()
    # A connection closed at the bound ends its thread a moment later.
    check(len(silent) >= 100 and eventually(lambda: server.threads() <= threads + 130),
          "the connections are bounded (%d accepted, %d threads)" % (len(silent), server.threads()))
    for s in silent + [g.sock, half.sock]:
        s.close()
    steady = fresh
    w = steady.open("")

    def new_session():
        try:
            c = session(server)
            c.end()
            c.close()
            return c.id > 0
        except (OSError, EOFError):
            return False

    check(eventually(new_session, 10), "afterwards a new client gets a session")
    check(eventually(lambda: server.threads() <= threads + 2, 20), "their threads end (%d)" % server.threads())

    # A client under another user id.
    nobody = pwd.getpwnam("nobody")
    pid = os.fork()
    if pid == 0:
        status = 1
        try:
            os.setgid(nobody.pw_gid)
            os.setuid(nobody.pw_uid)
            c = Client(server, timeout=5)
            c.begin()
        except (OSError, EOFError):
            status = 0
        os._exit(status)
    _, status = os.waitpid(pid, 0)
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "a client under another user id is refused")
    check(served(), "and the server goes on")
    steady.close_window(w)
    steady.end()
    steady.close()


def unattended_end():
    server = Server("unattended")
    a = session(server)
    w = a.open("")
    a.end()
    a.close()
    time.sleep(1)
    check(server.proc.poll() is None, "QS_ENDSESSION of a -b start with a visible window: the program stays")
    server.stop()
    server = Server("unattended2")
    a = session(server)
    w = a.open("")
    check(a.close_window(w) == 0 and server.proc.poll() is None, "closing the session's last window keeps it running")
    a.end()
    a.close()
    try:
        code = server.proc.wait(30)
    except subprocess.TimeoutExpired:
        code = None
    check(code is not None, "QS_ENDSESSION of a -b start with no window ends the process (%s)" % code)
    server.stop()


def benchmark():
    server = Server("benchmark")
    keeper = session(server)  # a "-b" program ends with its last session
    for clients in (1, 64):
        run = subprocess.run([CPROG, "bench", str(clients), "2000"], env=server.env, capture_output=True,
                             text=True, timeout=600)
        print(run.stdout, end="")
        check(run.returncode == 0, "benchmark with %d clients" % clients)
    # Drawing: QG_LINE requests into a hidden window with automatic redraw
    # off, then one QG_UPDATE that redraws them all.
    w = new_graph(keeper)
    wh = struct.pack("<i", w)
    keeper.request(45, wh + struct.pack("<H", 0))
    count = 10000
    start = time.time()
    for i in range(count):
        if line(keeper, w, (i % 200) / 10.0, 1 + (i % 250) / 10.0, 20 - (i % 200) / 10.0, 2) != 0:
            check(False, "QG_LINE %d" % i)
            break
    drawn = time.time()
    update = keeper.request(45, wh + struct.pack("<H", 1))
    done = time.time()
    check(update == 0, "QG_UPDATE 1 after the lines")
    print("%d QG_LINE requests: %.0f per second; QG_UPDATE %.3f s" % (count, count / (drawn - start), done - drawn))
    keeper.close()
    server.stop()


def main():
    os.makedirs(WORK, exist_ok=True)
    if BENCHMARK:
        benchmark()
    elif GRAPH_ONLY:
        server = Server("graph")
        try:
            graph_commands(server)
        finally:
            server.stop()
    else:
        server = Server("main")
        try:
            a, _ = sessions_and_protocol(server)
            table_commands(server, a)
            graph_commands(server)
            c_program(server)
            load_test(server)
            hostile_peers(server)
            check(server.proc.poll() is None, "the program is still up")
        finally:
            server.stop()
        recording_stand_in()
        unattended_end()
    print("%d failed" % len(failures))
    sys.exit(1 if failures else 0)


main()

#!/usr/bin/python3
"""The automation pipe end to end: a client written from the protocol (little
endian, 6-byte header, the session id first in every payload) and a C program
linked with libqavorpc.so drive a headless "qavo -b".

Usage: pipe_end_to_end.py QAVO RPC_CLIENT_PROGRAM LIBQAVORPC WORKDIR [--benchmark]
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


class Client:
    def __init__(self, server, timeout=30):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        self.sock.connect(server.socket)
        self.id = 0

    def close(self):
        self.sock.close()

    def send(self, command, payload):
        self.sock.sendall(struct.pack("<hI", command, len(payload)) + payload)

    def recv(self, n):
        data = b""
        while len(data) < n:
            piece = self.sock.recv(n - len(data))
            if not piece:
                raise EOFError("the server closed the connection")
            data += piece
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


def session(server, timeout=30):
    """A client with a session, at the first try: the pipe takes every client
    while the program runs."""
    c = Client(server, timeout)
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
    check(w > 0 and b"7" in got.values() and b"8" in got.values(), "a CSV without '<' takes the default link options")

    # A file open in an owned window, and in a window of the user.
    shared = make_table_file(a, server.path("shared.qtf"))
    owner = session(server)
    other = session(server)
    mine = owner.open(shared)
    check(mine > 0 and other.open(shared) == -1 and owner.open(shared) == -1,
          "a file open in an owned window gives -1 (its own session's too)")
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
    check(a.write(w, 1000000, 1, "x") == -4 and a.write(w, 1, 1000000, "x") == -4 and a.columns(w, 0) == 11,
          "QT_WRITECELL one line or column past the largest table gives -4")
    before = cells(w, 12)
    path = server.path("saved.qtf")
    check(a.save(w, path) == 0 and os.path.getsize(path) > 0, "QT_SAVE writes the table")
    check(a.close_window(w) == 0 and a.read(w, 1, 1) == -5, "QT_CLOSE closes it")
    w = a.open(path)
    check(w > 0 and cells(w, 12) == before and [a.get_type(w, c) for c in (1, 2, 3)] == [1, 8, 8],
          "a saved QTF reopens equal")
    check(a.request(13, struct.pack("<i", w)) == -1 and a.request(5, struct.pack("<iHH", w, 0, 0) + text("t.qgf")) == -1,
          "statistics (not built yet) and a missing template graph file answer -1")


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

    def worker(k):
        try:
            c = session(server)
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
        t.join(300)
    check(not errors and time.time() - start < 300,
          "64 clients at once, 1,000 requests each: every reply, every cell as written %s" % errors[:3])
    check(eventually(lambda: server.threads() == threads and server.handles() == handles, 20),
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
    keeper.close()
    server.stop()


def main():
    os.makedirs(WORK, exist_ok=True)
    if BENCHMARK:
        benchmark()
    else:
        server = Server("main")
        try:
            a, _ = sessions_and_protocol(server)
            table_commands(server, a)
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

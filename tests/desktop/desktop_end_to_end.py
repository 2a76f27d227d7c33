#!/usr/bin/python3
"""The desktop integration end to end: qavo-launch installs its files in a
temporary data and settings directory, sends the desktop's requests to a
headless "qavo -b" through a proxy that logs every command it passes on,
starts the program when nobody answers, and writes thumbnails.

Usage: desktop_end_to_end.py QAVO QAVO_LAUNCH WORKDIR [--benchmark]

Where Xvfb is present, the open entry's Exec line is also run on an X
server of its own with the x11 presenter: it starts Qavo showing the graph,
and a second file opens in the same process.
"""
import os
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

QAVO, LAUNCH, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
BENCHMARK = "--benchmark" in sys.argv[4:]
X11 = "--x11" in sys.argv[4:]
failures = []
started = []  # programs the launcher started, ended at the close


def check(ok, what):
    print(("ok " if ok else "FAILED ") + what, flush=True)
    if not ok:
        failures.append(what)


def eventually(predicate, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


def text(value):
    return (value.encode("cp850") if isinstance(value, str) else value) + b"\0"


def home(name):
    """A fresh home: data, settings, runtime (mode 0700) and files folders."""
    root = os.path.join(WORK, name)
    shutil.rmtree(root, ignore_errors=True)
    for d in ("data", "config", "rt", "files"):
        os.makedirs(os.path.join(root, d))
    os.chmod(os.path.join(root, "rt"), 0o700)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.update(HOME=root, XDG_DATA_HOME=os.path.join(root, "data"), XDG_CONFIG_HOME=os.path.join(root, "config"),
               XDG_RUNTIME_DIR=os.path.join(root, "rt"), XDG_CURRENT_DESKTOP="GNOME")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    return root, env


def socket_path(env):
    return os.path.join(env["XDG_RUNTIME_DIR"], "qavo", "DOZODIZA")


def launch(env, *args, timeout=120):
    return subprocess.run([LAUNCH] + list(args), env=env, capture_output=True, timeout=timeout)


# ------------------------------------------------------------------ the program


class Server:
    def __init__(self, env, cwd):
        self.env = env
        self.proc = subprocess.Popen([QAVO, "-b"], cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        if not eventually(lambda: os.path.exists(socket_path(env)), 60):
            raise SystemExit("qavo -b did not open its pipe")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


class Client:
    def __init__(self, env):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(60)
        self.sock.connect(socket_path(env))
        self.sock.sendall(struct.pack("<hI", 0, 0))
        self.id = self.i32()

    def i32(self):
        data = b""
        while len(data) < 4:
            piece = self.sock.recv(4 - len(data))
            if not piece:
                raise EOFError("the server closed the connection")
            data += piece
        return struct.unpack("<i", data)[0]

    def request(self, command, fields=b""):
        payload = struct.pack("<i", self.id) + fields
        self.sock.sendall(struct.pack("<hI", command, len(payload)) + payload)
        return self.i32()

    def end(self):
        payload = struct.pack("<iH", self.id, 0)
        self.sock.sendall(struct.pack("<hI", 1, len(payload)) + payload)
        self.sock.close()


def f64s(*values):
    return struct.pack("<%dd" % len(values), *values)


def make_files(env, files):
    """A graph with coloured bars (saved with its preview), the same under a
    name beyond ASCII, a graph without preview, and a table."""
    c = Client(env)
    w = c.request(7, struct.pack("<H", 1) + text(""))
    for colour, (x1, y1, x2, y2) in ((0x0000FF, (2, 2, 5, 14)), (0x00C000, (7, 2, 10, 10)),
                                     (0xFF0000, (12, 2, 15, 18))):
        c.request(32, struct.pack("<IIHHH", colour, colour, 1, 0, 1 | 4))
        c.request(27, struct.pack("<i", w) + f64s(x1, y1, x2, y2))
    chart = os.path.join(files, "chart.QGF")
    check(c.request(8, struct.pack("<i", w) + text(chart)) == 0, "a graph with a preview saved")
    c.request(6, struct.pack("<i", w))
    t = c.request(2, struct.pack("<HH", 1, 0) + text(""))
    c.request(3, struct.pack("<iii", t, 0, 0) + text("1.5"))
    table = os.path.join(files, "t.qtf")
    check(c.request(8, struct.pack("<i", t) + text(table)) == 0, "a table saved")
    c.request(6, struct.pack("<i", t))
    c.end()
    shutil.copy(chart, os.path.join(files, "Maß.qgf"))
    shutil.copy(chart, os.path.join(files, "a>b.qgf"))
    return chart, table


# -------------------------------------------------------------------- the proxy

NAMES = {0: "begin", 1: "end", 2: "tableopen", 6: "close", 7: "open", 8: "save", 15: "print", 23: "recalc"}


class Proxy:
    """Listens where the launcher looks for the program and passes every
    connection on to the real one, logging each request with its reply."""

    def __init__(self, listen_env, server_env):
        self.target = socket_path(server_env)
        path = socket_path(listen_env)
        os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(path)
        self.sock.listen(8)
        self.lock = threading.Lock()
        self.sessions = []
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    @staticmethod
    def read(sock, n):
        data = b""
        while len(data) < n:
            piece = sock.recv(n - len(data))
            if not piece:
                return None
            data += piece
        return data

    def serve(self, conn):
        up = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            up.connect(self.target)
        except OSError:
            conn.close()
            return
        log = []
        while True:
            header = self.read(conn, 6)
            if header is None:
                break
            command, length = struct.unpack("<hI", header)
            payload = self.read(conn, length) if length else b""
            up.sendall(header + payload)
            fields = self.describe(command, payload)
            if command == 1:
                log.append(fields)
                break
            reply = self.read(up, 4)
            if reply is None:
                break
            conn.sendall(reply)
            log.append(fields + " -> %d" % struct.unpack("<i", reply)[0])
        conn.close()
        up.close()
        with self.lock:
            self.sessions.append(log)

    @staticmethod
    def describe(command, payload):
        name = NAMES.get(command, "command %d" % command)
        if command == 0:
            return name
        body = payload[4:]
        if command == 1:
            return "%s %d" % (name, struct.unpack("<H", body[:2])[0])
        if command == 7:
            return "%s %d %s" % (name, struct.unpack("<H", body[:2])[0], body[2:-1].decode("cp850"))
        if command == 2:
            a, b = struct.unpack("<HH", body[:4])
            return "%s %d %d %s" % (name, a, b, body[4:-1].decode("cp850"))
        if command in (8, 15):
            return "%s %s" % (name, body[4:-1].decode("cp850"))
        return name

    def take(self, count=1):
        eventually(lambda: len(self.sessions) >= count)
        with self.lock:
            got, self.sessions = self.sessions, []
        return got

    def close(self):
        self.sock.close()


def strip_replies(log):
    return [line.split(" -> ")[0] for line in log]


def reply_of(log, prefix):
    for line in log:
        if line.startswith(prefix) and " -> " in line:
            return int(line.split(" -> ")[1])
    return None


# ------------------------------------------------------------------ the checks


def installation():
    root, env = home("install")
    r = launch(env, "--install", "--program", QAVO)
    check(r.returncode == 0, "--install: %s" % r.stderr.decode(errors="replace").strip())
    apps = os.path.join(root, "data", "applications")
    entries = sorted(f for f in os.listdir(apps) if f.endswith(".desktop"))
    check(len(entries) == 5, "five desktop entries: %s" % entries)
    for entry in entries:
        v = subprocess.run(["desktop-file-validate", os.path.join(apps, entry)], capture_output=True)
        check(v.returncode == 0 and not v.stdout.strip(), "desktop-file-validate accepts %s %s" % (entry, v.stdout))
    with open(os.path.join(root, "data", "mime", "globs2")) as f:
        globs = f.read()
    check("application/x-qavo-graph:*.qgf" in globs and "application/x-qavo-table:*.qtf" in globs,
          "the database's globs list both patterns")
    q = subprocess.run(["xdg-mime", "query", "default", "application/x-qavo-graph"], env=env, capture_output=True)
    check(q.stdout.decode().strip() == "qavo-graph.desktop", "xdg-mime names the open entry: %s" % q.stdout)
    q = subprocess.run(["xdg-mime", "query", "default", "application/x-qavo-table"], env=env, capture_output=True)
    check(q.stdout.decode().strip() == "qavo-table.desktop", "and the table's: %s" % q.stdout)
    shutil.copy(os.path.join(os.path.dirname(__file__), "..", "fixtures", "graph", "texts.qgf"),
                os.path.join(root, "files", "UPPER.QGF"))
    q = subprocess.run(["xdg-mime", "query", "filetype", os.path.join(root, "files", "UPPER.QGF")], env=env,
                       capture_output=True)
    check(q.stdout.decode().strip() == "application/x-qavo-graph", "*.QGF in capitals is a graph: %s" % q.stdout)
    for rel in ("thumbnailers/qavo.thumbnailer", "icons/hicolor/48x48/apps/qavo.png",
                "icons/hicolor/scalable/apps/qavo.svg"):
        check(os.path.getsize(os.path.join(root, "data", rel)) > 0, "installed: %s" % rel)
    with open(os.path.join(root, "config", "mimeapps.list"), "a") as f:
        f.write("text/plain=gedit.desktop\n")
    r = launch(env, "--uninstall")
    check(r.returncode == 0, "--uninstall")
    left = []
    for base, _, files in os.walk(root):
        for name in files:
            path = os.path.join(base, name)
            if "files" in os.path.relpath(path, root).split(os.sep)[:1]:
                continue
            with open(path, "rb") as f:
                if b"qavo" in f.read().lower() or "qavo" in name.lower():
                    left.append(os.path.relpath(path, root))
    check(not left, "uninstall leaves nothing behind: %s" % left)
    with open(os.path.join(root, "config", "mimeapps.list")) as f:
        check("text/plain=gedit.desktop" in f.read(), "and keeps the user's other defaults")
    return env


def requests(files_env, chart, table):
    root, env = home("requests")
    proxy = Proxy(env, files_env)
    files = os.path.dirname(chart)
    flag_file = os.path.join(root, "config", "qavo", "desktop-recalc")

    def set_flag(path, on):
        os.makedirs(os.path.dirname(flag_file), exist_ok=True)
        with open(flag_file, "w") as f:
            f.write("1 %s\n" % path if on else "")

    said = []

    def run(*args):
        r = launch(env, *args)
        said[:] = [r.stderr.decode(errors="replace").strip()]
        return r.returncode, proxy.take(1)

    code, (log,) = run(chart)
    check(strip_replies(log) == ["begin", "open 0 " + chart, "end 0"] and reply_of(log, "open") > 0,
          "open a graph: open visible, end: %s" % log)
    stamp = os.stat(chart).st_mtime_ns
    set_flag(chart, False)
    code, (log,) = run("-p", "--printer", "nosuchqueue", chart)
    check(strip_replies(log) == ["begin", "open 1 " + chart, "print nosuchqueue", "close", "end 0"],
          "print, flag off: open hidden, print on the named queue, close, end: %s" % log)
    check(os.stat(chart).st_mtime_ns == stamp, "and the file is not saved")
    check(code != 0 and (reply_of(log, "print") or 0) < 0 and "could not print" in said[0],
          "printing failed: a non-zero status and a message: %d %s" % (code, said))
    set_flag(chart, True)
    code, (log,) = run("-p", chart)
    check(strip_replies(log) == ["begin", "open 1 " + chart, "recalc", "save " + chart, "print ", "close", "end 0"],
          "print, flag on: recalculate and save before printing: %s" % log)
    check(os.stat(chart).st_mtime_ns != stamp, "and the file is saved")
    set_flag(chart, False)
    code, (log,) = run("-r", chart)
    check(strip_replies(log) == ["begin", "open 1 " + chart, "recalc", "save " + chart, "close", "end 0"] and
          reply_of(log, "save") == 0, "recalculate, flag off: open hidden, recalculate, save, close: %s" % log)
    code, (log,) = run(table)
    check(strip_replies(log) == ["begin", "tableopen 0 0 " + table, "end 0"] and reply_of(log, "tableopen") > 0,
          "open a table: both fields 0: %s" % log)
    long = "/" + "d" * 4100 + ".qgf"
    r = launch(env, long)
    time.sleep(0.3)
    check(r.returncode == 1 and not proxy.take(0), "a path longer than the request text: nothing sent")
    marked = os.path.join(files, "Maß.qgf")
    code, (log,) = run(marked)
    check(strip_replies(log) == ["begin", "open 0 " + marked, "end 0"] and reply_of(log, "open") > 0,
          "Maß.qgf opened in a window: %s" % log)
    missing = os.path.join(files, "missing.qgf")
    code, (log,) = run("-p", missing)
    check(strip_replies(log) == ["begin", "open 1 " + missing, "end 0"], "graph open failing: only the end: %s" % log)
    check(code != 0 and "could not open" in said[0], "and a non-zero status with a message: %d %s" % (code, said))
    # The file name travels whole: "a>b.qgf" is the file printed.
    odd = os.path.join(files, "a>b.qgf")
    code, (log,) = run("-p", "--printer", "q", odd)
    check(strip_replies(log)[:3] == ["begin", "open 1 " + odd, "print q"] and reply_of(log, "open") > 0,
          "a file named a>b.qgf is the one opened for printing: %s" % log)
    # Two requests at once: two sessions, two windows.
    two = [subprocess.Popen([LAUNCH, p], env=env) for p in (chart, table)]
    codes = [p.wait(60) for p in two]
    logs = proxy.take(2)
    check(codes == [0, 0] and len(logs) == 2 and all(reply_of(l, "open") or reply_of(l, "tableopen") for l in logs),
          "two requests at once: their own sessions, both windows open: %s" % logs)
    proxy.close()


def not_running(chart, table):
    root, env = home("start")
    r = launch(env, "--install", "--program", QAVO)
    check(r.returncode == 0, "installed for the start")
    exec_line = None
    with open(os.path.join(root, "data", "applications", "qavo-graph.desktop")) as f:
        for line in f:
            if line.startswith("Exec="):
                exec_line = line[5:].strip()
                break
    args = [a for a in shlex.split(exec_line)]
    args = [chart if a == "%f" else a for a in args]
    t0 = time.time()
    r = subprocess.run(args, env=env, capture_output=True, timeout=120)
    first = time.time() - t0
    check(r.returncode == 0, "with no program running the launcher starts it and delivers (%.2f s)" % first)
    pids = programs(env)
    started.extend(pids)
    check(len(pids) == 1, "one program runs: %s" % pids)
    time.sleep(0.5)
    check(programs(env) == pids, "and stays with the graph's window after the session")
    t0 = time.time()
    r = subprocess.run([LAUNCH, table], env=env, capture_output=True, timeout=120)
    second = time.time() - t0
    check(r.returncode == 0 and programs(env) == pids, "a second file opens in the same process (%.2f s)" % second)
    return first, second


def programs(env):
    """The qavo processes of this runtime directory."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read().split(b"\0")
            with open("/proc/%s/environ" % pid, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if cmd and os.path.basename(cmd[0]) == b"qavo" and \
                ("XDG_RUNTIME_DIR=" + env["XDG_RUNTIME_DIR"]).encode() in environ:
            found.append(int(pid))
    return sorted(found)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def thumbnails(chart):
    root, env = home("thumbs")
    launch(env, "--install", "--program", QAVO)
    with open(os.path.join(root, "data", "thumbnailers", "qavo.thumbnailer")) as f:
        exec_line = [l[5:].strip() for l in f if l.startswith("Exec=")][0]
    out = os.path.join(root, "files", "thumb.png")
    # As a thumbnailing service runs it: %s the size, %i the input, %o the output.
    args = [{"%s": "128", "%i": chart, "%o": out}.get(a, a) for a in shlex.split(exec_line)]
    r = subprocess.run(args, env=env, capture_output=True)
    check(r.returncode == 0 and os.path.exists(out), "the thumbnailer's Exec line writes a PNG")
    w, h = png_size(out)
    check(max(w, h) == 128, "at most 128 pixels on its longer side: %dx%d" % (w, h))
    full = os.path.join(root, "files", "full.png")
    check(launch(env, "--thumbnail", "-s", "4096", chart, full).returncode == 0, "the preview itself")
    ref = os.path.join(root, "files", "ref.png")
    subprocess.run(["convert", full, "-resize", "128x128", ref], check=True)
    diff = subprocess.run(["compare", "-metric", "PAE", out, ref, "null:"], capture_output=True)
    worst = float(diff.stderr.split()[0]) / 65535 * 255
    check(worst <= 2, "its pixels equal ImageMagick's scaling of the preview within 2 levels: %.2f" % worst)
    shutil.copy(out, os.path.join(WORK, "thumbnail-128.png"))
    with open(chart, "rb") as f:
        data = f.read()
    cut = os.path.join(root, "files", "cut.qgf")
    with open(cut, "wb") as f:
        f.write(data[:len(data) // 3 if len(data) > 600 else 40])
    fixture = os.path.join(os.path.dirname(__file__), "..", "fixtures", "graph", "old-none.qgf")
    for name, path in (("a graph without preview", fixture), ("a truncated graph", cut),
                       ("a missing file", os.path.join(root, "none.qgf"))):
        o = os.path.join(root, "files", "none.png")
        r = launch(env, "--thumbnail", "-s", "128", path, o)
        check(r.returncode == 1 and not os.path.exists(o), "%s: status 1 and no file" % name)


def end_started():
    """Ends the programs the launcher started."""
    for pid in started:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def coloured_pixels(env):
    """The X server's picture of the screen: how many pixels show each of
    the graph's three bar colours."""
    shot = os.path.join(WORK, "x11-screen.png")
    subprocess.run(["import", "-window", "root", shot], env=env, capture_output=True, timeout=60)
    from PIL import Image
    counts = {(0, 0, 255): 0, (0, 192, 0): 0, (255, 0, 0): 0}
    if os.path.exists(shot):
        for n, colour in Image.open(shot).convert("RGB").getcolors(1 << 24):
            if n and colour in counts:
                counts[colour] = n
    return counts


def on_x_server():
    """Run under a virtual X server: the open entry's Exec line, as a file manager runs
    it, starts Qavo on the X server showing the graph's bars; a second file
    opens in the same process."""
    root, env = home("x11")
    env["DISPLAY"] = os.environ["DISPLAY"]
    files = os.path.join(root, "files")
    server = Server(env, files)
    keeper = Client(env)
    try:
        chart, table = make_files(env, files)
    finally:
        keeper.end()
        server.stop()
    check(launch(env, "--install", "--program", QAVO).returncode == 0, "installed for the X server")
    with open(os.path.join(root, "data", "applications", "qavo-graph.desktop")) as f:
        exec_line = next(line[5:].strip() for line in f if line.startswith("Exec="))
    args = [chart if a == "%f" else a for a in shlex.split(exec_line)]
    try:
        r = subprocess.run(args, env=env, capture_output=True, timeout=120)
        pids = programs(env)
        started.extend(pids)
        check(r.returncode == 0 and len(pids) == 1, "the Exec line starts one program on the X server: %s" % pids)
        shown = {}

        def bars_shown():
            shown.update(coloured_pixels(env))
            return min(shown.values()) > 200

        eventually(bars_shown, 30)
        check(min(shown.values()) > 200, "the X server shows the graph's three bars: %s" % shown)
        r = subprocess.run([LAUNCH, table], env=env, capture_output=True, timeout=120)
        check(r.returncode == 0 and programs(env) == pids, "a second file opens in the same process")
    finally:
        end_started()


def class_libraries():
    """libqgd.so and libqtd.so beside the launcher export the entry points of
    their desktop classes and nothing else."""
    for lib, names in (("libqgd.so", ["QgdOpen", "QgdPrint", "QgdQueryRecalc", "QgdRecalculate", "QgdSetRecalc"]),
                       ("libqtd.so", ["QtdOpen"])):
        out = subprocess.run(["nm", "-D", "--defined-only", os.path.join(os.path.dirname(LAUNCH), lib)],
                             capture_output=True, text=True).stdout
        exported = sorted(line.split()[-1] for line in out.splitlines() if line.strip())
        check(exported == names, "%s exports %s" % (lib, exported))


def main():
    os.makedirs(WORK, exist_ok=True)
    if X11:
        on_x_server()
        if failures:
            print("%d FAILED" % len(failures))
            sys.exit(1)
        print("all passed")
        return
    class_libraries()
    installation()
    root, env = home("program")
    files = os.path.join(root, "files")
    server = Server(env, files)
    # A session held open keeps "qavo -b" running between the requests.
    keeper = Client(env)
    try:
        chart, table = make_files(env, files)
        thumbnails(chart)
        requests(env, chart, table)
        if BENCHMARK:
            times = []
            for _ in range(10):
                t0 = time.time()
                launch(env, chart)
                times.append(time.time() - t0)
            print("launcher to window, program running: median %.3f s" % sorted(times)[5])
    finally:
        keeper.end()
        server.stop()
    try:
        first, second = not_running(chart, table)
        if BENCHMARK:
            print("launcher to window, program not running: %.3f s (then %.3f s)" % (first, second))
    finally:
        end_started()
    if shutil.which("Xvfb") and shutil.which("import"):
        run = subprocess.run([os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "own_xvfb.sh"),
                              "1280x1024x24", sys.executable,
                              os.path.abspath(__file__), QAVO, LAUNCH, WORK, "--x11"],
                             capture_output=True, text=True, timeout=300)
        print(run.stdout, end="", flush=True)
        check(run.returncode == 0, "on the X server: %s" % run.stderr[-300:])
    if failures:
        print("%d FAILED" % len(failures))
        sys.exit(1)
    print("all passed")


main()

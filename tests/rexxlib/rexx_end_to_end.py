#!/usr/bin/python3
"""The REXX function library end to end: Regina scripts ("regina", the shared
interpreter) load libqavorexx.so through LD_LIBRARY_PATH and drive a headless
"qavo -b" with its own pipe and settings directories.

Usage: rexx_end_to_end.py QAVO LIBQAVOREXX WORKDIR [PRELOAD] [--benchmark]

PRELOAD is the sanitizer runtime that an instrumented library needs in the
uninstrumented interpreter ("" when none).
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

QAVO, LIBSO, WORK = sys.argv[1:4]
PRELOAD = sys.argv[4] if len(sys.argv) > 4 and not sys.argv[4].startswith("--") else ""
BENCHMARK = "--benchmark" in sys.argv[4:]
CLICK = "--click" in sys.argv[4:]
QGFDUMP = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(QAVO))), "tools", "dump", "qgfdump")
QTFDUMP = os.path.join(os.path.dirname(QGFDUMP), "qtfdump")
GOLDEN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures", "rexxlib")
# QAVO_UPDATE_GOLDEN=1 writes the golden dumps afresh (look at them first).
UPDATE_GOLDEN = os.environ.get("QAVO_UPDATE_GOLDEN") == "1"
# A graph file holding a bar chart of two columns, taken as the template.
TEMPLATE = os.path.join(os.path.dirname(GOLDEN), "chart", "settings", "bar-chart.qgf")
REGINA = shutil.which("regina") or "/usr/bin/regina"
failures = []


def check(ok, what):
    print(("ok " if ok else "FAILED ") + what, flush=True)
    if not ok:
        failures.append(what)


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
        self.proc = subprocess.Popen([QAVO, "-b"], cwd=self.files, env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.root, "stderr"), "w"))
        deadline = time.time() + 60
        while not os.path.exists(self.socket):
            if time.time() > deadline or self.proc.poll() is not None:
                raise SystemExit("qavo -b did not open its pipe")
            time.sleep(0.05)
        # A "-b" start ends with its last session: a session of its own keeps
        # the program up between the scripts.
        self.keeper = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.keeper.connect(self.socket)
        self.keeper.sendall(struct.pack("<hI", 0, 0))
        self.keeper.recv(4)

    def path(self, name):
        return os.path.join(self.files, name)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


PROLOGUE = """call RxFuncAdd 'QrLoadFuncs', 'qavorexx', 'QrLoadFuncs'
call QrLoadFuncs
"""


def script_env(runtime_dir):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_RUNTIME_DIR"] = runtime_dir
    env["LD_LIBRARY_PATH"] = os.path.dirname(os.path.abspath(LIBSO))
    if PRELOAD:
        env["LD_PRELOAD"] = PRELOAD
        env["ASAN_OPTIONS"] = "detect_leaks=0:verify_asan_link_order=0"
    return env


def rexx(runtime_dir, body, name="script", timeout=60, interpreter=None, encoding="latin-1"):
    """Runs a script with the library loaded: (exit code, stdout lines, stderr).
    The script file and its output are in the encoding given."""
    path = os.path.join(WORK, name + ".rexx")
    with open(path, "w", encoding=encoding) as f:
        f.write("/* */\n" + PROLOGUE + body + "\nexit 0\n")
    run = subprocess.run([interpreter or REGINA, path], env=script_env(runtime_dir), capture_output=True,
                         timeout=timeout, encoding=encoding, errors="replace")
    return run.returncode, run.stdout.splitlines(), run.stderr


def on(server, body, name="script", timeout=60, encoding="latin-1"):
    return rexx(os.path.join(server.root, "rt"), body, name, timeout, encoding=encoding)


def qgf_lines(path, word):
    run = subprocess.run([QGFDUMP, path], capture_output=True, text=True)
    return [l.strip() for l in run.stdout.splitlines() if word in l]


def is_error_40(rc, err):
    return rc != 0 and "Error 40" in err


EXPECTED_EXPORTS = set("""QRLOADFUNCS QRDROPFUNCS QRBEGINSESSION QRENDSESSION QRTOPEN QRTCLOSE QRTSAVE QRTWRITECELL
QRTSETTITLES QRTUSESTYLESHEET QRTSWAPMATRIX QRTSTATISTICS QRTHISTOGRAM QRTNUMOFLINES QRTNUMOFCOLUMNS QRTSETCOLTYPE
QRTGETCOLTYPE QRTSELECTALL QRTSELECTRECT QRTREADCELL QRGOPEN QRGCLOSE QRGSAVE QRGPRINT QRGRECALC QRGEXPORT QRGIMPORT
QRGSETFORMAT QRGCHGLINK QRGLINE QRGBAR QRGRFBOX QRGELLPIE QRGTEXTBOX QRGPOLYGON QRGLCOLOR QRGLWIDTH QRGLENDSTYLE
QRGLTYPE QRGFCOLOR QRGF2COLOR QRGFSTYLE QRGFTYPE QRGCHGOBJSTYLE QRGCHGOBJSTYLETO QRGCHGOBJTEXT QRGMOVEOBJ
QRGMOVEOBJTO QRGSIZEOBJ QRGSIZEOBJTO QRGROTATEOBJ QRGCOPYOBJ QRGHIDEOBJ QRGDELETEOBJ QRGOBJNAME QRGUPDATE QRGPOLLOBJ
QRSLEEP QRGOPENEXTD QRGOPTZOOMGRAPHWINDOW QRTUSESTYLESHEETEXTD QRGCENTEROBJECTS QRGCHGOBJTEXTCOLOR""".split())

# The REXX names as scripts call them.
REXX_NAMES = """QrDropFuncs QrLoadFuncs QrBeginSession QrEndSession QrTOpen QrTClose QrTSave QrTWriteCell QrTSetTitles
QrTUseStylesheet QrTSwapMatrix QrTStatistics QrTHistogram QrTNumOfLines QrTNumOfColumns QrTSetColType QrTGetColType
QrTSelectAll QrTSelectRect QrTReadCell QrGOpen QrGClose QrGSave QrGPrint QrGRecalc QrGExport QrGImport QrGSetFormat
QrGChgLink QrGLine QrGBar QrGRfbox QrGEllpie QrGTextBox QrGPolygon QrGLColor QrGLWidth QrGLEndStyle QrGLType
QrGFColor QrGF2Color QrGFStyle QrGFType QrGChgObjStyle QrGChgObjStyleTo QrGChgObjText QrGMoveObj QrGMoveObjTo
QrGSizeObj QrGSizeObjTo QrGRotateObj QrGCopyObj QrGHideObj QrGDeleteObj QrGObjName QrGUpdate QrGPollObj QrSleep
QrGOpenExtd QrGoptZoomGraphWindow QrTUseStylesheetExtd QrGCenterObjects QrGChgObjTextColor""".split()

# A script body that traps the REXX error of an invalid call and goes on at
# the label "trapped" with the error number in rc.
TRAP = "signal on syntax name trapped\n"


def registration():
    nm = subprocess.run(["nm", "-D", "--defined-only", LIBSO], capture_output=True, text=True).stdout
    names = {l.split()[-1] for l in nm.splitlines() if l.strip()}
    check(names == EXPECTED_EXPORTS, "nm -D --defined-only lists exactly the 63 names: extra %s missing %s" %
          (sorted(names - EXPECTED_EXPORTS), sorted(EXPECTED_EXPORTS - names)))
    body = "names = '%s'\n" % " ".join(REXX_NAMES) + """
found = 0
do i = 1 to words(names); if RxFuncQuery(word(names, i)) = 0 then found = found + 1; end
say 'loaded' found
call QrDropFuncs
found = 0
do i = 1 to words(names); if RxFuncQuery(word(names, i)) = 0 then found = found + 1; end
say 'dropped' found
"""
    rc, out, err = rexx(WORK, body, "registration")
    check(out == ["loaded 63", "dropped 0"], "RxFuncQuery finds all 63 after QrLoadFuncs, none after QrDropFuncs: %s %s" %
          (out, err[-300:]))
    rc, out, err = rexx(WORK, "say QrLoadFuncs(1)", "loadargs")
    check(is_error_40(rc, err), "QrLoadFuncs with an argument: error 40")
    # The static interpreter cannot load external libraries.
    if shutil.which("rexx"):
        path = os.path.join(WORK, "static.rexx")
        with open(path, "w") as f:
            f.write("say RxFuncAdd('QrLoadFuncs', 'qavorexx', 'QrLoadFuncs')\n")
        run = subprocess.run([shutil.which("rexx"), path], env=script_env(WORK), capture_output=True, text=True)
        check(run.stdout.strip() == "60", "the static rexx answers RxFuncAdd with 60: %s" % run.stdout.strip())


def no_program():
    start = time.time()
    rc, out, err = rexx(os.path.join(WORK, "nobody"), "say QrBeginSession(1)", "nobody")
    check(out == ["0"] and time.time() - start < 10, "with no program running QrBeginSession returns 0 at once: %s %s" %
          (out, err[-300:]))
    rc, out, err = rexx(WORK, TRAP + "say QrBeginSession()\nexit 0\ntrapped: say 'error' rc", "beginnoarg")
    check(out == ["error 40"], "QrBeginSession() without its argument: error 40: %s" % out)
    rc, out, err = rexx(WORK, "say QrSleep(20) QrSleep('')", "sleep")
    check(is_error_40(rc, err), "QrSleep of an empty argument: error 40")


def table_calls(server):
    body = TRAP + """h = QrBeginSession(1)
w = QrTOpen(h, 1, '', 0)
do i = 1 to 4; do j = 1 to 3; call QrTWriteCell h, w, i, j, i * 10; end; end
say 'lines' QrTNumOfLines(h, w, '') QrTNumOfLines(h, w, 'USED')
call QrTWriteCell h, w, 9, 1, 'x'
say 'lines' QrTNumOfLines(h, w, '')
say 'settype' QrTSetColType(h, w, 3, 'Y2')
say 'gettype' QrTGetColType(h, w, 3)
say 'settype' QrTSetColType(h, w, 2, '')
say 'gettype' QrTGetColType(h, w, 2)
say 'gettype' QrTGetColType(h, 999999, 2)
big = copies('abcdefghij', 100)
call QrTWriteCell h, w, 6, 2, big
say 'cell' (QrTReadCell(h, w, 6, 2) == big) length(QrTReadCell(h, w, 6, 2))
say 'cell' QrTReadCell(h, w, 2, 1)
say 'cleared' QrTWriteCell(h, w, 2, 1, '') '['QrTReadCell(h, w, 2, 1)']'
say 'cellerror' QrTReadCell(h, 999999, 1, 1)
say 'handles' QrTReadCell(0, w, 1, 1) QrTReadCell('', w, 1, 1) QrTReadCell('abc', w, 1, 1),
  QrTReadCell(h + 1, w, 1, 1) QrTReadCell(-h, w, 1, 1)
say 'lines' QrTNumOfLines(h, w, 'used')
say 'not reached'
exit 0
trapped:
say 'error' rc
say 'after' QrTNumOfLines(h, w, '') QrTWriteCell(h, w, 1, 1, 'x')
h2 = QrBeginSession(1)
say 'new' h2 (h2 > h) QrTNumOfLines(h2, w, '')
"""
    rc, out, err = on(server, body, "tables")
    got = dict()
    for l in out:
        k, _, v = l.partition(" ")
        got.setdefault(k, []).append(v)
    lines = got.get("lines", ["", ""])
    check(len(lines[0].split()) == 2 and lines[0].split()[0] == lines[0].split()[1] and
          int(lines[1]) == int(lines[0].split()[0]) + 5,
          "QrTNumOfLines(h, w, '') gives the used lines (as 'USED'): %s %s" % (out, err[-400:]))
    check(got.get("settype") == ["0", "0"] and got.get("gettype", [])[:2] == ["Y2", "Y"],
          "QrTSetColType 'Y2' then QrTGetColType gives Y2; an empty type is Y: %s" % got.get("gettype"))
    check(got.get("gettype", [None] * 3)[2] == "-5", "QrTGetColType of no window gives the code -5: %s" %
          got.get("gettype"))
    check(got.get("cell") == ["1 1000", "20"], "QrTReadCell of a 1,000-character cell gives the whole text: %s" %
          got.get("cell"))
    check(got.get("cleared") == ["0 []"], "QrTWriteCell of an empty text clears the cell: %s" % got.get("cleared"))
    check(got.get("cellerror") == ["-5"], "QrTReadCell of no window gives the code -5: %s" % got.get("cellerror"))
    check(got.get("handles") == ["-2 -2 -2 -2 -2"], "handles 0, '', 'abc', unknown and negative answer -2: %s" %
          got.get("handles"))
    check(got.get("error") == ["40"] and got.get("after") == ["-2 -2"],
          "QrTNumOfLines(h, w, 'used'): error 40, the session ended, h answers -2: %s" % out)
    new = got.get("new", [""])[0].split()
    check(len(new) == 3 and new[1] == "1" and new[2] == "-5",
          "a new session gets a new number; the ended session's window went with it: %s" % new)


def eps_of(server, body, name):
    """Runs the body on a fresh graph window g of session h, exports it as EPS
    and returns the PostScript text (None when the script failed)."""
    eps = server.path(name + ".eps")
    rc, out, err = on(server, "h = QrBeginSession(1)\ng = QrGOpen(h, 1, '')\n" + body +
                      "\nsay QrGExport(h, g, 'EPS', 300, '', '%s')\ncall QrEndSession h, 0" % eps, name)
    if rc != 0 or not os.path.exists(eps):
        print(out, err[-400:])
        return None
    with open(eps, encoding="latin-1") as f:
        return f.read()


def bounding_box(ps):
    for l in (ps or "").splitlines():
        if l.startswith("%%BoundingBox:"):
            return [int(v) for v in l.split()[1:]]
    return None


def graph_calls(server):
    # Moves by the centre: keywords of the move are upper-cased.
    base = "call QrGObjName h, 'A'\ncall QrGBar h, g, 2, 2, 6, 4\n"
    before = bounding_box(eps_of(server, base, "unmoved"))
    by = bounding_box(eps_of(server, base + "say QrGMoveObj(h, g, 1, 1, 'pos_mid', 'chg_rel', 'A')", "moved"))
    centre = bounding_box(eps_of(server, base + "call QrGMoveObj h, g, 5, 5, 'pos_mid', 'chg_abs', 'A'", "centred"))
    corner = bounding_box(eps_of(server, base + "call QrGMoveObj h, g, 5, 5, 'pos_ul', 'chg_abs', 'A'", "cornered"))
    print("bounding boxes", before, by, centre, corner)
    pt = 72 / 2.54

    def shifted(box, dx, dy):
        # Page y grows downwards, PostScript y upwards.
        return box and before and all(abs(box[i] - before[i] - d * pt) <= 1.5 for i, d in
                                      enumerate((dx, -dy, dx, -dy)))

    check(shifted(by, 1, 1), "QrGMoveObj(h, w, 1, 1, 'pos_mid', 'chg_rel', 'A') moves A by 1 cm: %s %s" % (before, by))
    check(shifted(centre, 1, 2) and not shifted(corner, 1, 2),
          "QrGMoveObj to 5, 5 with 'pos_mid' puts A's centre there, 'pos_ul' its corner: %s %s" % (centre, corner))

    # Page formats.
    rc, out, err = on(server, """h = QrBeginSession(1)
g = QrGOpen(h, 1, '')
say QrGSetFormat(h, g, 'A3', 'LANDSCAPE') QrGSave(h, g, '%s')
say QrGSetFormat(h, g, 'A3', 'PORTRAIT') QrGSave(h, g, '%s')
say QrGSetFormat(h, g, '', '') QrGSave(h, g, '%s')
""" % (server.path("land.qgf"), server.path("port.qgf"), server.path("dflt.qgf")), "formats")
    pages = [qgf_lines(server.path(n), "paper") for n in ("land.qgf", "port.qgf", "dflt.qgf")]
    check(out == ["0 0"] * 3 and "paper 2 orientation 0" in str(pages[0]) and "paper 2 orientation 1" in str(pages[1])
          and "paper 1 orientation 0" in str(pages[2]),
          "QrGSetFormat A3 LANDSCAPE: paper 2 orientation 0; PORTRAIT: orientation 1; empty: A4 landscape: %s %s" %
          (out, pages))
    rc, out, err = on(server, TRAP + """h = QrBeginSession(1)
g = QrGOpen(h, 1, '')
say QrGSetFormat(h, g, 'a3', 'LANDSCAPE')
exit 0
trapped: say 'error' rc QrGSetFormat(h, g, 'A3', 'LANDSCAPE')""", "format-case")
    check(out == ["error 40 -2"], "QrGSetFormat 'a3': keywords of the page are case-sensitive, error 40: %s" % out)

    # Polygons from a stem.
    def polygon_data(count):
        values = " ".join("pts.%d = %d;" % (i, i) for i in range(1, count + 1))
        rc, out, err = on(server, """h = QrBeginSession(1)
g = QrGOpen(h, 1, '')
pts.0 = %d; %s
call QrGObjName h, 'P'
say QrGPolygon(h, g, 'pts.')
say QrGSave(h, g, '%s')""" % (count, values, server.path("poly%d.qgf" % count)), "polygon%d" % count)
        element = [l for l in qgf_lines(server.path("poly%d.qgf" % count), "element") if '"P"' in l]
        return out, element[0].split(" data ")[-1] if element else None

    four, five, six = polygon_data(4), polygon_data(5), polygon_data(6)
    check(five[0] == ["0", "0"] and five[1] is not None and five[1] == four[1] and five[1] != six[1],
          "QrGPolygon with pts.0 = 5 sends 2 points, the fifth value ignored: %s %s %s" % (four, five, six))
    for name, setup in (("one value", "pts.0 = 1; pts.1 = 3"), ("no such stem", "drop pts.")):
        rc, out, err = on(server, TRAP + """h = QrBeginSession(1)
g = QrGOpen(h, 1, '')
%s
say QrGPolygon(h, g, 'pts.')
exit 0
trapped: say 'error' rc QrGLine(h, g, 1, 1, 2, 2)""" % setup, "polygon-bad")
        check(out == ["error 40 -2"], "QrGPolygon with %s: error 40, the session ended: %s %s" % (name, out, err[-300:]))

    # Line styles in the PostScript of a line drawn after them.
    ps = {}
    for name, call in (("rectround", "QrGLEndStyle(h, 'RECT', 'ROUND')"),
                       ("roundrect", "QrGLEndStyle(h, 'ROUND', 'RECT')"),
                       ("colour", "QrGLColor(h, 300, 0, 0)")):
        ps[name] = eps_of(server, "x = %s\ncall QrGLWidth h, 0.3\ncall QrGLine h, g, 1, 1, 5, 3" % call, name)
    def ends(text):
        lines = (text or "").replace("\r", "").split("\n")
        return ("1 setlinejoin" in lines, sum(1 for l in lines if l.endswith(" rnd")))

    got = {k: ends(v) for k, v in ps.items()}
    check(got["rectround"] == (False, 0) and got["roundrect"] == (True, 2),
          "QrGLEndStyle RECT, ROUND: square at both ends; ROUND, RECT: round at both ends: %s" % got)
    # Cyan 1 - 44/255 of the CMYK colour.
    check("0.827 1.000 1.000 0.000 pc" in (ps["colour"] or ""), "QrGLColor(h, 300, 0, 0) draws with red 44")

    # Export formats.
    rc, out, err = on(server, TRAP + """h = QrBeginSession(1)
g = QrGOpen(h, 1, '')
call QrGLine h, g, 1, 1, 5, 3
say QrGExport(h, g, '', 300, '', '%s')
say QrGImport(h, g, '', 1, 1, 4, 3, '%s')
exit 0
trapped: say 'error' rc""" % (server.path("plain.*"), server.path("plain.met")), "export")
    check(out == ["0", "error 40"] and os.path.exists(server.path("plain.met")),
          "QrGExport with an empty format writes OSM (plain.met); QrGImport with one: error 40: %s" % out)


def documents(server):
    """A script fills a table, charts it through a template graph file (its
    bar chart refilled with the table's ten lines and rescaled), draws named
    elements in a graph, exports it as EPS and saves the documents; the EPS
    renders with gs, and the saved documents read back (their dumps) equal to
    the golden ones."""
    eps, table, graph = server.path("doc.eps"), server.path("table.qtf"), server.path("graph.qgf")
    chart = server.path("chart.qgf")
    rc, out, err = on(server, """h = QrBeginSession(1)
w = QrTOpen(h, 1, '', 0)
say QrTSetTitles(h, w, 'Squares', 'by REXX', 'n')
do i = 1 to 10; call QrTWriteCell h, w, i, 1, i; call QrTWriteCell h, w, i, 2, i * i; end
say QrTSetColType(h, w, 1, 'X') QrTSetColType(h, w, 2, 'Y')
say QrTUseStylesheet(h, w, 'no-such-template.qgf', 0, 1)
c = QrTUseStylesheet(h, w, '%s', 4, 1)
say (c > 0)
say QrGSave(h, c, '%s')
g = QrGOpen(h, 1, '')
say QrGObjName(h, 'Frame') QrGFColor(h, 200, 220, 255) QrGFStyle(h, 'solid') QrGBar(h, g, 1, 1, 9, 6)
say QrGObjName(h, 'Note') QrGTextBox(h, g, 2, 2, 0, 0, 0, 'Squares of 1 to 10')
say QrGLColor(h, 0, 0, 160) QrGLWidth(h, 0.1) QrGObjName(h, 'Curve')
do i = 1 to 10; k = 2 * i - 1; pts.k = 1 + i * 0.7; k = k + 1; pts.k = 6 - i * i / 25; end
pts.0 = 20
say QrGPolygon(h, g, 'pts.')
say QrGExport(h, g, 'EPS', 300, '', '%s')
say QrTSave(h, w, '%s') QrGSave(h, g, '%s')
say QrEndSession(h, 0)""" % (TEMPLATE, chart, eps, table, graph), "documents")
    check(out == ["0", "0 0", "-1", "1", "0", "0 0 0 0", "0 0", "0 0 0", "0", "0", "0 0", "0"],
          "the script fills, charts from a template, draws, exports and saves (a missing template answers -1): "
          "%s %s" % (out, err[-300:]))
    png = server.path("doc.png")
    gs = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-dEPSCrop", "-r72",
                         "-sOutputFile=" + png, eps], capture_output=True, text=True)
    box = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", eps], capture_output=True,
                         text=True).stderr
    marked = [l for l in box.splitlines() if l.startswith("%%BoundingBox:")]
    check(gs.returncode == 0 and os.path.exists(png) and marked and marked[0].split()[1:] != ["0", "0", "0", "0"],
          "gs renders the EPS with marks on it: %s %s" % (marked, gs.stderr[-300:]))
    dumps = {"table.txt": subprocess.run([QTFDUMP, table], capture_output=True, text=True).stdout,
             "graph.txt": subprocess.run([QGFDUMP, graph], capture_output=True,
                                         text=True).stdout,
             "chart.txt": subprocess.run([QGFDUMP, chart], capture_output=True,
                                         text=True).stdout}
    for name, text in dumps.items():
        path = os.path.join(GOLDEN, name)
        if UPDATE_GOLDEN:
            os.makedirs(GOLDEN, exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        with open(path) as f:
            golden = f.read()
        check(text == golden and text.strip() != "", "the saved %s reads back equal to the golden dump" % name)


def pick_by_click():
    """QrGPollObj answered by a real mouse click: the program on an X server
    (a virtual X server, the x11 presenter, a fresh home), a script that draws the
    element "Box" in a window of its session and waits in QrGPollObj, and
    xdotool clicking the box where the screenshot shows it."""
    root = os.path.join(WORK, "click")
    shutil.rmtree(root, ignore_errors=True)
    for d in ("home", "rt", "files"):
        os.makedirs(os.path.join(root, d))
    os.chmod(os.path.join(root, "rt"), 0o700)
    env = dict(os.environ)
    env.update(HOME=os.path.join(root, "home"), XDG_RUNTIME_DIR=os.path.join(root, "rt"),
               XDG_CONFIG_HOME=os.path.join(root, "home", ".config"), ASAN_OPTIONS="detect_leaks=0")
    qavo = subprocess.Popen([QAVO], cwd=os.path.join(root, "files"), env=env, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(root, "stderr"), "w"))
    try:
        socket_path = os.path.join(root, "rt", "qavo", "DOZODIZA")
        deadline = time.time() + 60
        while not os.path.exists(socket_path) and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(2)
        drawn = os.path.join(root, "drawn")
        path = os.path.join(WORK, "pick.rexx")
        with open(path, "w") as f:
            f.write("/* */\n" + PROLOGUE + """h = QrBeginSession(1)
g = QrGOpen(h, 0, '')
call QrGFColor h, 255, 200, 0
call QrGFStyle h, 'SOLID'
call QrGObjName h, 'Box'
call QrGBar h, g, 2, 2, 8, 6
call lineout '%s', 'drawn'
call lineout '%s'
say QrGPollObj(h)
call QrEndSession h, 0
""" % (drawn, drawn))
        script = subprocess.Popen([REGINA, path], env=script_env(os.path.join(root, "rt")), stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, encoding="latin-1")
        while not os.path.exists(drawn) and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(2)
        shot = os.path.join(root, "shot.png")
        subprocess.run(["import", "-window", "root", shot], check=False)
        # The box's yellow, everything else black: the trimmed size and offset.
        info = subprocess.run(["convert", shot, "-fill", "black", "+opaque", "rgb(255,200,0)", "-trim", "info:"],
                              capture_output=True, text=True).stdout.split()
        geometry = [g for g in info if "+" in g and "x" in g]
        click = None
        if len(info) > 2 and geometry:
            w, h = (int(v) for v in info[2].split("x"))
            x, y = (int(v) for v in geometry[0].split("+")[1:3])
            click = (x + w // 2, y + h // 2)
            subprocess.run(["xdotool", "mousemove", str(click[0]), str(click[1]), "click", "1"], check=False)
        try:
            out, err = script.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            script.kill()
            out, err = script.communicate()
        check(out.splitlines() == ["Box"], "QrGPollObj(h), the element Box clicked with the mouse at %s: %s %s" %
              (click, out.splitlines(), err[-300:]))
    finally:
        qavo.kill()
        qavo.wait()


def non_ascii_names(server):
    """A UTF-8 script (as every text file here) names files, cells and
    elements beyond ASCII: the files on disk carry the script's names, the
    same names open them again, a cell read back equals the script's literal,
    and a character the program's code page lacks answers -4 without
    touching anything."""
    names = {"graph": "Pipe Größe.qgf", "graph2": "Messung äöü ß µm 20°C.qgf", "table": "Tabelle Größe °C.qtf",
             "lost": "Δ Größe.qgf", "lost_table": "Δ.qtf", "gone": "gone.qgf"}
    paths = {k: server.path(v) for k, v in names.items()}
    rc, out, err = on(server, """h = QrBeginSession(1)
w = QrTOpen(h, 1, '', 0)
say 'write' QrTWriteCell(h, w, 1, 1, 'Temp °C') QrTWriteCell(h, w, 2, 1, 'Größe µm äöü') QrTWriteCell(h, w, 3, 1, 21.5)
c = QrTReadCell(h, w, 1, 1)
say 'cell' (c == 'Temp °C') (length(c) = length('Temp °C')) c
say 'cells' (QrTReadCell(h, w, 2, 1) == 'Größe µm äöü') QrTReadCell(h, w, 3, 1)
say 'titles' QrTSetTitles(h, w, 'Größe', 'µm', '°C')
say 'tsave' QrTSave(h, w, '%(table)s')
say 'lostcell' QrTWriteCell(h, w, 1, 1, 'Temp Δ') (QrTReadCell(h, w, 1, 1) == 'Temp °C')
say 'losttsave' QrTSave(h, w, '%(lost_table)s')
g = QrGOpen(h, 1, '')
say 'name' QrGObjName(h, 'Größe °C') QrGBar(h, g, 1, 1, 3, 3)
say 'text' QrGObjName(h, 'Note') QrGTextBox(h, g, 2, 4, 0, 0, 0, 'Temp °C µm')
say 'gsave' QrGSave(h, g, '%(graph)s') QrGSave(h, g, '%(graph2)s')
say 'lostgsave' QrGSave(h, g, '%(lost)s') QrGLine(h, g, 1, 1, 2, 2)
say 'delete' QrGDeleteObj(h, g, 'Größe °C') QrGSave(h, g, '%(gone)s')
say 'close' QrGClose(h, g) QrTClose(h, w)
g1 = QrGOpen(h, 1, '%(graph)s')
g2 = QrGOpen(h, 1, '%(graph2)s')
say 'gopen' (g1 > 0) (g2 > 0)
t = QrTOpen(h, 1, '%(table)s', 0)
say 'topen' (t > 0) (QrTReadCell(h, t, 1, 1) == 'Temp °C')
call QrEndSession h, 0""" % paths, "non-ascii", encoding="utf-8")
    got = dict()
    for l in out:
        k, _, v = l.partition(" ")
        got[k] = v
    check(got.get("write") == "0 0 0" and got.get("cell") == "1 1 Temp °C" and got.get("cells") == "1 21.5",
          "a UTF-8 script writes 'Temp °C' and reads it back equal to its literal: %s %s" %
          (out, err[-400:]))
    on_disk = set(os.listdir(server.files))
    check(got.get("tsave") == "0" and got.get("gsave") == "0 0" and
          {names["graph"], names["graph2"], names["table"]} <= on_disk,
          "QrTSave and QrGSave of 'Pipe Größe.qgf', 'Messung äöü ß µm 20°C.qgf', 'Tabelle Größe °C.qtf' write "
          "those names: %s %s" % (got, sorted(n for n in on_disk if not n.isascii())))
    check(got.get("gopen") == "1 1" and got.get("topen") == "1 1",
          "QrGOpen and QrTOpen of the names saved open the files again: %s" % out)
    check(got.get("lostcell") == "-4 1" and got.get("losttsave") == "-4" and got.get("lostgsave") == "-4 0" and
          not any("Δ" in n or "?" in n for n in os.listdir(server.files)),
          "a text with 'Δ' (outside code page 850) answers -4, nothing is written and the session goes on: %s" %
          out)
    table = subprocess.run([QTFDUMP, paths["table"]], capture_output=True).stdout
    graph = subprocess.run([QGFDUMP, paths["graph"]], capture_output=True).stdout
    check(b'"Temp \\xF8C"' in table and b'"Gr\\x94\\xE1e \\xE6m \\x84\\x94\\x81"' in table and
          b'title 0 "Gr\\x94\\xE1e"' in table,
          "the table file holds the cells and titles in the program's code page: %r" % table[-600:])
    gone = subprocess.run([QGFDUMP, paths["gone"]], capture_output=True).stdout
    check(got.get("name") == "0 0" and b'name 8 "Gr\\x94\\xE1e \\xF8C"' in graph,
          "the graph file holds the element's name 'Größe °C' in the program's code page: %s %r" % (out, graph[-300:]))
    check(got.get("delete") == "0 0" and b"Gr\\x94" not in gone and b'"Note"' in gone,
          "QrGDeleteObj(h, g, 'Größe °C') finds the element by the script's name: %r" % gone[-300:])
    # A script written in code page 850 (an older one) is taken as it stands.
    old = server.path("Alt Größe.qgf")
    rc, out, err = on(server, """h = QrBeginSession(1)
g = QrGOpen(h, 1, '')
say QrGSave(h, g, '%s')
call QrEndSession h, 0""" % old.replace("Größe", "Gr\x94\xe1e"), "code-page-850")
    check(out == ["0"] and os.path.exists(old), "a script in code page 850 saves 'Alt Größe.qgf': %s %s" %
          (out, sorted(n for n in os.listdir(server.files) if n.startswith("Alt"))))


def killed_server():
    server = Server("killed")
    ready = server.path("ready")
    body = """h = QrBeginSession(1)
w = QrTOpen(h, 1, '', 0)
say 'before' QrTWriteCell(h, w, 1, 1, 'x')
call lineout '%s', 'ready'
call lineout '%s'
do 500 while stream('%s', 'c', 'query exists') <> ''
  call QrSleep 10
end
say 'after' QrTWriteCell(h, w, 1, 1, 'y') QrTReadCell(h, w, 1, 1) QrTNumOfLines(h, w, '')
say 'again' QrBeginSession(1)
""" % (ready, ready, ready)
    path = os.path.join(WORK, "killed.rexx")
    with open(path, "w") as f:
        f.write("/* */\n" + PROLOGUE + body + "\nexit 0\n")
    proc = subprocess.Popen([REGINA, path], env=script_env(os.path.join(server.root, "rt")), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, encoding="latin-1")
    deadline = time.time() + 60
    while not os.path.exists(ready) and time.time() < deadline:
        time.sleep(0.05)
    server.stop()
    os.remove(ready)
    try:
        out, err = proc.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        check(False, "a script whose server was killed hangs")
        return
    check(out.splitlines() == ["before 0", "after -9 -9 -9", "again 0"],
          "a server killed mid-script: later calls return the client's failure code -9, never hang: %s %s" %
          (out.splitlines(), err[-300:]))


def benchmark(server):
    """Round trips of a Regina loop: cells written and read back, then reads
    alone; every cell read is compared with the one written."""
    n = 2000
    rc, out, err = on(server, """h = QrBeginSession(1)
w = QrTOpen(h, 1, '', 0)
bad = 0
call time 'R'
do i = 1 to %d
  call QrTWriteCell h, w, i // 100 + 1, 1, i
  if QrTReadCell(h, w, i // 100 + 1, 1) <> i then bad = bad + 1
end
say time('E') bad
call time 'R'
do i = 1 to %d
  x = QrTReadCell(h, w, i // 100 + 1, 1)
end
say time('E')""" % (n, 5 * n), "benchmark", timeout=600)
    check(len(out) == 2 and out[0].split()[1] == "0", "every cell read back as written: %s %s" % (out, err[-300:]))
    if len(out) == 2:
        print("benchmark: %d QrTWriteCell and QrTReadCell pairs in %s s, %.0f round trips per second; %d "
              "QrTReadCell alone in %s s, %.0f per second" % (n, out[0].split()[0], 2 * n / float(out[0].split()[0]),
                                                           5 * n, out[1], 5 * n / float(out[1])), flush=True)


def main():
    os.makedirs(WORK, exist_ok=True)
    if CLICK:
        pick_by_click()
        return 1 if failures else 0
    if BENCHMARK:
        server = Server("benchmark")
        try:
            benchmark(server)
        finally:
            server.stop()
        return 1 if failures else 0
    registration()
    no_program()
    server = Server("calls")
    try:
        table_calls(server)
        graph_calls(server)
        documents(server)
        non_ascii_names(server)
        check(server.proc.poll() is None, "the program is still up")
    finally:
        server.stop()
    killed_server()
    # The pick by a mouse click, on an X server of its own.
    if shutil.which("Xvfb") and shutil.which("xdotool") and shutil.which("import"):
        run = subprocess.run([os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "own_xvfb.sh"),
                              "1280x1024x24", sys.executable,
                              os.path.abspath(__file__), QAVO, LIBSO, WORK, PRELOAD, "--click"],
                             capture_output=True, text=True, timeout=300)
        print(run.stdout, end="", flush=True)
        check(run.returncode == 0, "the pick by a mouse click: %s" % run.stderr[-300:])
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

// Running a macro file: its functions registered, the exit in place, the
// result shown, everything taken down again whatever the macro did.
#include "automation/rexxmacro.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "automation/pipeserver.h"
#include "automation/rexxcarry.h"
#include "automation/rexxguard.h"
#include "automation/rexxfunctions.h"
#include "automation/rexxhandlers.h"
#include "automation/rexxsource.h"
#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/resources/reslib.h"
#include "framework/windows/mainclose.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "platform/os/cp850.h"
#include "platform/os/interrupt.h"
#include "platform/win/cancelbox.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

#include <unistd.h>

namespace {

// Global: a macro runs (macros run one at a time, started in the GUI
// thread); read by the threads that may halt it.
std::atomic<bool> running{false};

// Global: the thread that runs the interpreter while a macro runs (0
// otherwise), whether a halt was asked for it, and whether the program
// ends under it (its window went, the session ends); the lock keeps a halt
// from reaching a thread that has left the interpreter.
std::mutex haltLock;
uintptr_t interpreterThread = 0;
bool haltAsked = false;
std::atomic<bool> abandoned{false};

// How long a macro runs before the box that offers to stop it shows.
constexpr int32_t kCancelBoxDelayMs = 500;

void cancelFromBox(void*) { haltRexxMacro(); }
void windowGoneFromBox(void*) { abandonRexxMacro(); }
constexpr win::CancelBoxEvents kCancelBoxEvents{.cancel = cancelFromBox, .windowGone = windowGoneFromBox};

// A text of the library in UTF-8; empty when the library lacks it.
std::string textOfRexxMacro(StringId id) {
    const char* text = getResString(id);
    return text ? os::cp850ToUtf8(text) : std::string();
}

// The box that offers to stop the macro of `path` (code page 850), on an X
// display; null elsewhere.
win::CancelBox* offerCancel(const char* path) {
    std::string text = textOfRexxMacro(ids::framework::macroRunning);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::filesystem::path(os::cp850ToUtf8(path)).filename().string());
    return win::startCancelBox(textOfRexxMacro(ids::framework::macroRunningTitle).c_str(), text.c_str(),
                               textOfRexxMacro(ids::framework::macroCancelButton).c_str(), kCancelBoxDelayMs,
                               kCancelBoxEvents);
}

// Message 25 to every window that no pipe session owns: graph and table
// windows give the windows the macro opened back to the user.
void announceMacroEnd() {
    std::vector<QplWindow*> windows;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) windows.push_back(w);
    for (QplWindow* w : windows)
        if (indexOfWindow(w) >= 0 && w->ownerTag <= 0) sendWindowMessage(w, qplmsg::macroEnd, 0, 0);
}

struct RunningMacro {
    RunningMacro() { running = true; }
    ~RunningMacro() { running = false; }
    RunningMacro(const RunningMacro&) = delete;
    RunningMacro& operator=(const RunningMacro&) = delete;
};

// The interpreter's reports of the syntax errors of `source`, read from a
// private copy in a file; the copy's name in them is the macro's.
void showSyntaxErrors(const std::string& source, const std::string& name, RXSYSEXIT* exits) {
    std::string copy = (std::filesystem::temp_directory_path() / "qavo-macro-XXXXXX").string();
    const int fd = ::mkstemp(copy.data());
    if (fd < 0) return;
    const bool written = ::write(fd, source.data(), source.size()) == static_cast<ssize_t>(source.size());
    ::close(fd);
    if (written) {
        setRexxErrorName(copy, name);
        RXSTRING result{0, nullptr};
        short returnCode = 0;
        RexxStart(0, nullptr, copy.c_str(), nullptr, nullptr, RXCOMMAND, exits, &returnCode, &result);
        if (RXSTRPTR(result)) RexxFreeMemory(result.strptr);
        setRexxErrorName({}, {});
    }
    ::unlink(copy.c_str());
}

// One run of the interpreter: what the thread that runs it is given, and
// what it leaves for the GUI thread. Owned by runRexxMacro.
struct InterpreterRun {
    char handle[24] = "";                       // the macro's one argument
    std::string file;                           // the macro's file in the system's encoding
    std::string source;                         // the macro's text, when `converted`
    bool converted = false;                     // written in UTF-8, given in storage
    os::SignalActions* signalsBefore = nullptr; // restored and freed by the run
    APIRET rc = 0;
    bool hasResult = false;
    std::string result;
    bool exhausted = false; // halted by the memory guard
    bool cancelled = false; // a halt was asked
    std::atomic<bool> finished{false};
    bool quit = false; // the GUI thread was asked to quit meanwhile
    int32_t quitCode = 0;
};

// Runs the macro in the calling thread: the exit and the functions
// registered for it, the memory guard and the halt aimed at it.
void runInterpreter(InterpreterRun& run) {
    char exitName[] = "QAVO_EXIT";
    RexxRegisterExitExe(exitName, handleRexxExit, nullptr);
    registerRexxFunctionNames();
    RXSYSEXIT exits[3] = {{exitName, RXSIO}, {exitName, RXFNC}, {nullptr, RXENDLST}};
    RXSTRING argument;
    MAKERXSTRING(argument, run.handle, std::strlen(run.handle));
    RXSTRING inStorage[2] = {{0, nullptr}, {0, nullptr}};
    if (run.converted) MAKERXSTRING(inStorage[0], run.source.data(), run.source.size());
    RXSTRING result{0, nullptr};
    short returnCode = 0;
    const size_t errorsBefore = countRexxErrorTexts();
    MacroGuard* memoryGuard = startMacroGuard();
    os::useInterpreterInterrupt(run.signalsBefore);
    {
        std::lock_guard<std::mutex> hold(haltLock);
        interpreterThread = os::currentThread();
        haltAsked = false;
    }
    // A halt the GUI thread wanted before can reach the interpreter now.
    wakeMacroCarrier();
    run.rc = RexxStart(1, &argument, run.file.c_str(), run.converted ? inStorage : nullptr, nullptr, RXCOMMAND, exits,
                       &returnCode, &result);
    {
        std::lock_guard<std::mutex> hold(haltLock);
        interpreterThread = 0;
        run.cancelled = haltAsked;
    }
    run.exhausted = stopMacroGuard(memoryGuard);
    // No halt reaches the interpreter any more.
    os::restoreSignalActions(run.signalsBefore);
    run.signalsBefore = nullptr;
    if (RXSTRPTR(inStorage[1])) RexxFreeMemory(inStorage[1].strptr);
    // Regina reports the syntax errors of a program given in storage on
    // standard error instead of through the exit; nothing of such a program
    // ran, so its converted copy is read from a file to show them.
    if (run.converted && static_cast<long>(run.rc) < 0 && countRexxErrorTexts() == errorsBefore)
        showSyntaxErrors(run.source, run.file, exits);
    if (RXSTRPTR(result)) {
        run.hasResult = true;
        run.result.assign(result.strptr, result.strlength);
        RexxFreeMemory(result.strptr);
    }
    deregisterRexxFunctionNames();
    RexxDeregisterExit(exitName, nullptr);
}

// Global: the procedure of the main window's client while a macro runs,
// whether a close of the program waits for the macro's end, and whether
// the halt for that close has reached the interpreter (it cannot in the
// moment before the interpreter runs); GUI thread.
win::Hwnd mainClient = 0;
win::WindowProc mainClientProc = nullptr;
bool closeHeld = false;
bool closeHalted = false;
// A close asked for before the macro started (the last document window
// closed) waits for its end without stopping it.
bool closeAskedBefore = false;

void haltForClose() {
    if (!closeHalted && !closeAskedBefore) closeHalted = haltRexxMacro();
}

// The main window's close (the window manager's close of the program's
// window, Exit) while a macro runs halts the macro, as Cancel does, and
// closes the program once the macro has ended.
win::MsgResult holdCloseProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg == win::msg::close && running) {
        closeHeld = true;
        haltForClose();
        return 0;
    }
    return win::callWindowProc(mainClientProc, hwnd, msg, mp1, mp2);
}

void holdMainClose() {
    QplWindow* main = getMainWindow();
    if (!main || !win::isWindow(main->clientHwnd)) return;
    mainClient = main->clientHwnd;
    mainClientProc = win::subclassWindow(mainClient, holdCloseProc);
}

void stopHoldingMainClose() {
    if (mainClient && win::isWindow(mainClient) && win::windowProcOf(mainClient) == holdCloseProc)
        win::subclassWindow(mainClient, mainClientProc);
    mainClient = 0;
    mainClientProc = nullptr;
}

// The close that waited for the macro's end goes its usual way now.
void releaseHeldClose() {
    if (!closeHeld) return;
    closeHeld = false;
    // Posted as closeMainWindow posts it, so that the start opens no
    // document beside it; the close that was held left it noted as pending.
    if (isMainClosePending()) {
        if (QplWindow* main = getMainWindow()) win::postMessage(main->clientHwnd, win::msg::close, 0, 0);
    } else {
        closeMainWindow();
    }
}

// Runs the interpreter in a thread of its own while the GUI thread serves
// the windows: paints, timers, the calls of other threads (the macro's own
// among them) and the program's close; input waits for the macro's end, as
// it did while the interpreter held the GUI thread. A quit that comes
// meanwhile waits for the macro's end as well: the caller passes it on once
// it has shown it. Without the window system the interpreter runs in the
// calling thread.
void runInterpreterServingWindows(InterpreterRun& run) {
    if (!openMacroCarrier()) {
        runInterpreter(run);
        return;
    }
    std::thread interpreter;
    try {
        interpreter = std::thread([&run] {
            runInterpreter(run);
            run.finished = true;
            wakeMacroCarrier();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the macro holds the GUI thread, as it may.
        closeMacroCarrier();
        runInterpreter(run);
        return;
    }
    closeHalted = false;
    closeAskedBefore = isMainClosePending();
    holdMainClose();
    win::Message m;
    while (!run.finished) {
        if (win::getMessageLeavingInput(m)) {
            win::dispatchMessage(m);
        } else if (!run.quit) {
            run.quit = true;
            run.quitCode = static_cast<int32_t>(m.mp1);
        }
        if (closeHeld) haltForClose();
    }
    interpreter.join();
    stopHoldingMainClose();
    closeMacroCarrier();
}

} // namespace

bool isRexxMacroRunning() { return running; }

bool haltRexxMacro() {
    std::lock_guard<std::mutex> hold(haltLock);
    if (!interpreterThread) return false;
    haltAsked = true;
    return os::interruptThread(interpreterThread);
}

bool abandonRexxMacro() {
    if (!running) return false;
    abandoned = true;
    return haltRexxMacro();
}

bool isRexxMacroAbandoned() { return running && abandoned; }

int16_t runRexxMacro(QplWindow* window, const char* path) {
    if (!path || !fileExists(path)) {
        showMessage(ids::framework::fileNotFound, 1, path ? path : "");
        return 0;
    }
    if (running) return 0;
    RunningMacro guard;
    InterpreterRun run;
    std::snprintf(run.handle, sizeof run.handle, "%ld", window ? static_cast<long>(handleOfWindow(window)) : 0L);
    // Before the interpreter's first call, which takes the signals.
    run.signalsBefore = os::saveSignalActions();
    os::SignalActions* signalsAfter = os::saveSignalActions();
    if (QplWindow* mainWindow = getMainWindow())
        sendWindowMessage(mainWindow, qplmsg::macroStart, 0, 0);
    else
        registerRexxFunctions();
    setMacroStartWindow(window);
    // The macro's name is its file's name in the system's encoding; the
    // interpreter opens the file by it, unless the file was written in UTF-8
    // and is given converted to the program's code page instead.
    run.file = os::cp850ToUtf8(path);
    run.converted = readUtf8MacroSource(path, run.source);
    // Regina faults on a program given in storage that has no clause at all
    // (only comments or blanks): an empty clause first, on line 1 so that
    // the line numbers stay the file's.
    if (run.converted) run.source.insert(0, "nop;");
    const int64_t budget = getMacroMemoryBudget();
    win::CancelBox* cancelBox = offerCancel(path);
    runInterpreterServingWindows(run);
    // The interpreter's thread, as it ends, sets the signals to what the
    // interpreter found when that thread first called it: its own handlers
    // again. They are the program's once more.
    os::restoreSignalActions(signalsAfter);
    win::stopCancelBox(cancelBox);
    // The program ends: the macro's end goes unseen.
    const bool quiet = abandoned;
    if (run.hasResult && !run.result.empty() && !quiet) showRexxText("REXX macro:", run.result.c_str());
    if (run.exhausted && !quiet)
        showMessage(ids::framework::macroOutOfMemory, 1, path, static_cast<int32_t>(budget >> 20));
    else if (run.cancelled && !quiet)
        showMessage(ids::framework::macroCancelled, 1, path);
    deregisterRexxFunctionTable();
    setMacroStartWindow(nullptr);
    announceMacroEnd();
    abandoned = false;
    releaseHeldClose();
    if (takeProgramEndRequest()) closeMainWindow();
    if (run.quit) win::postQuitMessage(run.quitCode);
    return run.rc == 0 ? 1 : 0;
}

// Running a macro file: its functions registered, the exit in place, the
// result shown, everything taken down again whatever the macro did.
#include "automation/rexxmacro.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "automation/pipeserver.h"
#include "automation/rexxguard.h"
#include "automation/rexxfunctions.h"
#include "automation/rexxhandlers.h"
#include "automation/rexxsource.h"
#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/resources/reslib.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "platform/os/cp850.h"
#include "platform/os/interrupt.h"
#include "platform/win/cancelbox.h"
#include "resources/stringids.h"

#include <unistd.h>

namespace {

// Global: a macro runs (macros run one at a time in the main thread); read
// by the threads that may halt it.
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
std::string textOf(StringId id) {
    const char* text = getResString(id);
    return text ? os::cp850ToUtf8(text) : std::string();
}

// The box that offers to stop the macro of `path` (code page 850), on an X
// display; null elsewhere.
win::CancelBox* offerCancel(const char* path) {
    std::string text = textOf(ids::framework::macroRunning);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::filesystem::path(os::cp850ToUtf8(path)).filename().string());
    return win::startCancelBox(textOf(ids::framework::macroRunningTitle).c_str(), text.c_str(),
                               textOf(ids::framework::macroCancelButton).c_str(), kCancelBoxDelayMs, kCancelBoxEvents);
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
    char handle[24];
    std::snprintf(handle, sizeof handle, "%ld", window ? static_cast<long>(handleOfWindow(window)) : 0L);
    RXSTRING argument;
    MAKERXSTRING(argument, handle, std::strlen(handle));
    // Before the interpreter's first call, which takes the signals.
    os::SignalActions* signalsBefore = os::saveSignalActions();
    if (QplWindow* mainWindow = getMainWindow())
        sendWindowMessage(mainWindow, qplmsg::macroStart, 0, 0);
    else
        registerRexxFunctions();
    setMacroStartWindow(window);
    char exitName[] = "QAVO_EXIT";
    RexxRegisterExitExe(exitName, handleRexxExit, nullptr);
    RXSYSEXIT exits[3] = {{exitName, RXSIO}, {exitName, RXFNC}, {nullptr, RXENDLST}};
    // The macro's name is its file's name in the system's encoding; the
    // interpreter opens the file by it, unless the file was written in UTF-8
    // and is given converted to the program's code page instead.
    const std::string file = os::cp850ToUtf8(path);
    std::string source;
    const bool converted = readUtf8MacroSource(path, source);
    // Regina faults on a program given in storage that has no clause at all
    // (only comments or blanks): an empty clause first, on line 1 so that
    // the line numbers stay the file's.
    if (converted) source.insert(0, "nop;");
    RXSTRING inStorage[2] = {{0, nullptr}, {0, nullptr}};
    if (converted) MAKERXSTRING(inStorage[0], source.data(), source.size());
    RXSTRING result{0, nullptr};
    short returnCode = 0;
    const size_t errorsBefore = countRexxErrorTexts();
    const int64_t budget = getMacroMemoryBudget();
    MacroGuard* memoryGuard = startMacroGuard();
    {
        std::lock_guard<std::mutex> hold(haltLock);
        interpreterThread = os::currentThread();
        haltAsked = false;
    }
    win::CancelBox* cancelBox = offerCancel(path);
    os::useInterpreterInterrupt(signalsBefore);
    const APIRET rc = RexxStart(1, &argument, file.c_str(), converted ? inStorage : nullptr, nullptr, RXCOMMAND, exits,
                                &returnCode, &result);
    bool cancelled = false;
    {
        std::lock_guard<std::mutex> hold(haltLock);
        interpreterThread = 0;
        cancelled = haltAsked;
    }
    win::stopCancelBox(cancelBox);
    const bool exhausted = stopMacroGuard(memoryGuard);
    // No halt reaches the interpreter any more.
    os::restoreSignalActions(signalsBefore);
    // The program ends: the macro's end goes unseen.
    const bool quiet = abandoned;
    if (RXSTRPTR(inStorage[1])) RexxFreeMemory(inStorage[1].strptr);
    // Regina reports the syntax errors of a program given in storage on
    // standard error instead of through the exit; nothing of such a program
    // ran, so its converted copy is read from a file to show them.
    if (converted && static_cast<long>(rc) < 0 && countRexxErrorTexts() == errorsBefore)
        showSyntaxErrors(source, file, exits);
    if (RXSTRPTR(result)) {
        if (RXSTRLEN(result) > 0 && !quiet)
            showRexxText("REXX macro:", std::string(result.strptr, result.strlength).c_str());
        RexxFreeMemory(result.strptr);
    }
    if (exhausted && !quiet)
        showMessage(ids::framework::macroOutOfMemory, 1, path, static_cast<int32_t>(budget >> 20));
    else if (cancelled && !quiet)
        showMessage(ids::framework::macroCancelled, 1, path);
    RexxDeregisterExit(exitName, nullptr);
    deregisterRexxFunctionTable();
    setMacroStartWindow(nullptr);
    announceMacroEnd();
    abandoned = false;
    if (takeProgramEndRequest()) closeMainWindow();
    return rc == 0 ? 1 : 0;
}

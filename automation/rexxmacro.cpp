// Running a macro file: its functions registered, the exit in place, the
// result shown, everything taken down again whatever the macro did.
#include "automation/rexxmacro.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/pipeserver.h"
#include "automation/rexxguard.h"
#include "automation/rexxfunctions.h"
#include "automation/rexxhandlers.h"
#include "automation/rexxsource.h"
#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "platform/os/cp850.h"
#include "resources/stringids.h"

#include <unistd.h>

namespace {

// Global: a macro runs (macros run one at a time in the main thread).
bool running = false;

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
    const APIRET rc = RexxStart(1, &argument, file.c_str(), converted ? inStorage : nullptr, nullptr, RXCOMMAND, exits,
                                &returnCode, &result);
    const bool exhausted = stopMacroGuard(memoryGuard);
    if (RXSTRPTR(inStorage[1])) RexxFreeMemory(inStorage[1].strptr);
    // Regina reports the syntax errors of a program given in storage on
    // standard error instead of through the exit; nothing of such a program
    // ran, so its converted copy is read from a file to show them.
    if (converted && static_cast<long>(rc) < 0 && countRexxErrorTexts() == errorsBefore)
        showSyntaxErrors(source, file, exits);
    if (RXSTRPTR(result)) {
        if (RXSTRLEN(result) > 0) showRexxText("REXX macro:", std::string(result.strptr, result.strlength).c_str());
        RexxFreeMemory(result.strptr);
    }
    if (exhausted) showMessage(ids::framework::macroOutOfMemory, 1, path, static_cast<int32_t>(budget >> 20));
    RexxDeregisterExit(exitName, nullptr);
    deregisterRexxFunctionTable();
    setMacroStartWindow(nullptr);
    announceMacroEnd();
    if (takeProgramEndRequest()) closeMainWindow();
    return rc == 0 ? 1 : 0;
}

// Running a macro file: its functions registered, the exit in place, the
// result shown, everything taken down again whatever the macro did.
#include "automation/rexxmacro.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "automation/pipeserver.h"
#include "automation/rexxfunctions.h"
#include "automation/rexxhandlers.h"
#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "platform/os/cp850.h"
#include "resources/stringids.h"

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
    RXSYSEXIT exits[2] = {{exitName, RXSIO}, {nullptr, RXENDLST}};
    // The interpreter opens the file by its name in the system's encoding.
    const std::string file = os::cp850ToUtf8(path);
    RXSTRING result{0, nullptr};
    short returnCode = 0;
    const APIRET rc = RexxStart(1, &argument, file.c_str(), nullptr, nullptr, RXCOMMAND, exits, &returnCode, &result);
    if (RXSTRPTR(result)) {
        if (RXSTRLEN(result) > 0) showRexxText("REXX Makro:", std::string(result.strptr, result.strlength).c_str());
        RexxFreeMemory(result.strptr);
    }
    RexxDeregisterExit(exitName, nullptr);
    deregisterRexxFunctionTable();
    setMacroStartWindow(nullptr);
    announceMacroEnd();
    if (takeProgramEndRequest()) closeMainWindow();
    return rc == 0 ? 1 : 0;
}

// Entry point of the main program.
#include <string>

#include "framework/jobs.h"
#include "framework/programdir.h"
#include "framework/reslib.h"
#include "framework/streamfile.h"
#include "framework/undolist.h"
#include "framework/window.h"
#include "shell/mainwindow.h"

int main() {
    if (!initWindowLibrary("Qavo")) return 1;
    // The resource library lies beside the program and is loaded whole; a
    // missing or damaged library ends the program (the reader has said why).
    storeProgramDir();
    char dir[maxPath];
    getProgramDir(dir);
    std::string path = std::string(dir) + "/QAVO.LIB";
    if (!openResLib(path.c_str())) {
        termWindowLibrary();
        return 1;
    }
    initJobs();
    initUndoList(nullptr);
    int status = 1;
    if (createWindow(nullptr, 0, qpltype::main, 0, "Qavo", mainWindowProc, nullptr, 1)) {
        status = 0;
        // The loop runs while document windows are open; it ends when the last one closes.
        if (countWindows(qpltype::document, -1, 1) > 0) runMessageLoop();
    }
    closeResLib();
    // Print jobs that must finish are waited for; pipe sessions are dropped.
    termJobs();
    freeUndoList(nullptr);
    termWindowLibrary();
    return status;
}

// The main window's handler: the program's own commands, help, the About box,
// files handed to the running program, and the messages the automation
// server and the window library send to the main window.
#include "shell/mainwindow.h"

#include "framework/base/alert.h"
#include "framework/base/national.h"
#include "framework/files/filetype.h"
#include "views/jobwindow.h"
#include "framework/windows/windowhelp.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "shell/commandline.h"
#include "shell/documentdialogs.h"
#include "shell/helppanels.h"
#include "shell/maincommands.h"
#include "shell/recentfilecommands.h"
#include "shell/recovery.h"

namespace {

constexpr FileType kMacroFileType = 15;
// The answer of the question's first button.
constexpr int16_t kAnswerYes = 0;

// A file another program or the desktop hands to the running program opens
// as if named on the command line; a macro runs only when the user says so,
// since nobody at the keyboard chose it.
void openHandedFile(const char* path) {
    if (!path || !path[0]) return;
    if (getFileType(path) == kMacroFileType && showMessage(ids::graph::runHandedMacroAsk, 0, path) != kAnswerYes)
        return;
    const char* argv[] = {"", path};
    processCommandLine(2, argv);
}

} // namespace

int32_t mainWindowProc(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2) {
    (void)window;
    switch (msg) {
        case qplmsg::command: {
            const auto id = static_cast<int16_t>(mp1);
            return runRecentFileCommand(id) || runMainCommand(id) ? 1 : 0;
        }
        case qplmsg::commandState: {
            const auto id = static_cast<int16_t>(mp1);
            return queryRecentFileCommand(id) | queryMainCommand(id);
        }
        case qplmsg::destroy: // the desktop graphics context lives on the main window
            closeVgc(defaultScreenVgc);
            return 1;
        case qplmsg::help: showHelpPanel(static_cast<int16_t>(kDefaultHelpPanel)); return 1;
        case qplmsg::windowMenu: // the About request of the window menu
            showAboutBox();
            return 1;
        case qplmsg::macroStart:
            if (auto f = getCommandLineOps().registerRexxFunctions) f();
            return 1;
        case qplmsg::openFile: openHandedFile(reinterpret_cast<const char*>(mp1)); return 1;
        case qplmsg::jobListChanged: refreshJobWindow(1); return 1;
        case qplmsg::remoteCommand:
            if (auto f = getCommandLineOps().runPipeCommand) return f(mp1, mp2);
            return -1; // no remote command is served yet
        case qplmsg::countryChanged: refreshNationalSettings(); return 1;
        case kEndedFromOutsideMessage: endFromOutside(); return 1;
        default: return 1;
    }
}

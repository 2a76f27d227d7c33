// The main window's handler. The main menu and its commands, the help panel,
// the job window and the command-line processor come with the shell; until
// then the messages they would serve are answered as "not handled".
#include "shell/mainwindow.h"

#include "framework/views/jobwindow.h"
#include "framework/base/national.h"
#include "graphics/vgc.h"
#include "shell/maincommands.h"
#include "shell/recentfilecommands.h"

int32_t mainWindowProc(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2) {
    (void)window;
    (void)mp2;
    switch (msg) {
        // Of the commands document windows leave here, the recent-file ones,
        // New, the job list, the preferences and the new graphics library are
        // served; no other is handled yet, and none other is enabled.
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
            return 0;
        case qplmsg::help: // the main window's help panel
        case qplmsg::windowMenu:
        case qplmsg::macroStart:
        case qplmsg::openFile: // the command-line processor opens files by type
            return 0;
        case qplmsg::jobListChanged: refreshJobWindow(1); return 0;
        case qplmsg::remoteCommand: // no remote command is served yet
            return -1;
        case qplmsg::countryChanged: refreshNationalSettings(); return 0;
        default: return 1;
    }
}

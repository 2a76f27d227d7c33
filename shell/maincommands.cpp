// The main window's own commands.
#include "shell/maincommands.h"

#include "framework/views/jobwindow.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "shell/commandline.h"
#include "shell/documentdialogs.h"
#include "shell/fileopening.h"
#include "shell/graphicslibraryops.h"
#include "shell/preferencesdialog.h"
#include "shell/programsettings.h"

namespace {

// New: the chooser, then the document chosen. Tables open once the table
// window is there; until then the choice says so.
void runNewCommand() {
    switch (runNewDocumentDialog()) {
        case newdocument::graph: openGraphWindow("", 0, 1, 1, 0, 0, 0); break;
        case newdocument::table:
            if (auto open = getCommandLineOps().openTableWindow) open("");
            break;
        case newdocument::graphicsLibrary: createGraphicsLibrary("", 0); break;
        default: break;
    }
}

} // namespace

int32_t runMainCommand(int16_t id) {
    switch (id) {
        case maincommand::newDocument: runNewCommand(); return 1;
        case maincommand::open: cmdFileOpen(); return 1;
        case maincommand::jobList: showJobWindow(); return 1;
        case maincommand::preferences: runPreferencesDialog(); return 1;
        case maincommand::copyTool:
            if (auto tool = getCommandLineOps().copyGraphFilesTool) tool();
            return 1;
        case maincommand::exit: closeMainWindow(); return 1;
        case maincommand::newGraphicsLibrary: createGraphicsLibrary(programSettings.lastOpenDir, 0); return 1;
        case maincommand::importTable: cmdImportTable(); return 1;
        default: return 0;
    }
}

int32_t queryMainCommand(int16_t id) {
    switch (id) {
        case maincommand::newDocument:
        case maincommand::open:
        case maincommand::jobList:
        case maincommand::preferences:
        case maincommand::copyTool:
        case maincommand::exit:
        case maincommand::newGraphicsLibrary:
        case maincommand::importTable: return cmdstate::enabled;
        default: return 0;
    }
}

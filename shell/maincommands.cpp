// The main window's own commands.
#include "shell/maincommands.h"

#include "views/jobwindow.h"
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
    // Any other answer, such as a cancelled chooser, falls to the default and opens nothing.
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

namespace {

void openMainCommandsFile() { cmdFileOpen(); }
// Calls the slot without a test, so it may run only after offersCopyTool has said yes;
// runMainCommand sees to that.
void copyTool() { getCommandLineOps().copyGraphFilesTool(); }
void exitProgram() { closeMainWindow(); }
void newGraphicsLibrary() { createGraphicsLibrary(programSettings.lastOpenDir, 0); }
void importTable() { cmdImportTable(); }
bool offersCopyTool() { return getCommandLineOps().copyGraphFilesTool != nullptr; }

// One row ties a command id to its action. A new File menu command needs just a row in
// kMainCommands, since running, state and availability are all looked up there.
struct MainCommand {
    int16_t id;
    void (*run)();
    bool (*offered)() = nullptr; // the operation lives in another part; null: always there
};
constexpr MainCommand kMainCommands[] = {
    {maincommand::newDocument, runNewCommand},
    {maincommand::open, openMainCommandsFile},
    {maincommand::jobList, showJobWindow},
    {maincommand::preferences, runPreferencesDialog},
    {maincommand::copyTool, copyTool, offersCopyTool},
    {maincommand::exit, exitProgram},
    {maincommand::newGraphicsLibrary, newGraphicsLibrary},
    {maincommand::importTable, importTable},
};

// Null means the id is not a main window command, which the three functions below report
// differently: 0 from running and querying, -1 from offersMainCommand.
const MainCommand* findMainCommand(int16_t id) {
    for (const MainCommand& c : kMainCommands)
        if (c.id == id) return &c;
    return nullptr;
}
bool isOffered(const MainCommand& c) { return !c.offered || c.offered(); }

} // namespace

// Answers 1 for a known command even when it is not offered and nothing ran: the result tells
// whether the id belongs here, not whether it succeeded.
int32_t runMainCommand(int16_t id) {
    const MainCommand* c = findMainCommand(id);
    if (!c) return 0;
    if (isOffered(*c)) c->run();
    return 1;
}

// Gives 0 both for a foreign id and for a disabled command, so the main window can OR it with the
// state of the recent-file commands.
int32_t queryMainCommand(int16_t id) {
    const MainCommand* c = findMainCommand(id);
    return c && isOffered(*c) ? cmdstate::enabled : 0;
}

int16_t offersMainCommand(int16_t id) {
    const MainCommand* c = findMainCommand(id);
    if (!c) return -1;
    return isOffered(*c) ? 1 : 0;
}

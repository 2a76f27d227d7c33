// The shell's part of printing and of the copy tool.
#include "shell/graphoutputhooks.h"

#include "graph/editor/graphexport.h"
#include "graph/editor/graphwindow.h"
#include "io/graphics/graphprint.h"
#include "io/graphics/outputhost.h"
#include "shell/programsettings.h"

namespace {

char* exportDirectorySetting() { return programSettings.exportDir; }

constexpr GraphOutputHostOps kGraphOutputHost{
    .exportDirectory = exportDirectorySetting,
    // The file lists start in the export directory as well.
    .listDirectory = exportDirectorySetting,
    // The file-list and directory dialogs are not installed yet: the print
    // dialog's list and directory buttons and the copy tool's change nothing.
    .editFileList = nullptr,
    .selectDirectory = nullptr,
};

// The export wrappers' print slot: the library window and the pipe print
// through it.
constexpr GraphExportOps kPrintExportOps{
    .printFileList = printFileList,
};

} // namespace

void installGraphOutputHooks() {
    setGraphOutputHostOps(&kGraphOutputHost);
    setGraphExportOps(&kPrintExportOps);
}

void removeGraphOutputHooks() {
    setGraphOutputHostOps(nullptr);
    setGraphExportOps(nullptr);
}

void printGraphCommand(QplWindow* view) {
    if (GraphDocument* d = graphDocumentOf(view)) printFileList(d, nullptr, "", 0);
}

void setupPrinterCommand(QplWindow* view) { cmdPrinterSetup(graphDocumentOf(view)); }

int16_t printLoadedGraph(QplWindow* frame) {
    GraphDocument* d = graphDocumentOf(frame);
    return d ? printFileList(d, nullptr, "", 1) : 0;
}

// The shell's part of printing and of the copy tool.
#include "shell/graphoutputhooks.h"

#include <cstring>

#include "chart/dialogs/filelistdialog.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/graphwindow.h"
#include "io/graphics/graphprint.h"
#include "io/graphics/outputhost.h"
#include "shell/programsettings.h"

namespace {

// Hands out the settings' own buffer, not a copy, so a directory written through this pointer
// changes programSettings directly.
char* exportDirectorySetting() { return programSettings.exportDir; }

constexpr FileType kGraphFileType = 1; // QGF

// The file-list dialog on graph files, between the caller's list of
// strings and the dialog's array of owned paths.
int16_t editGraphFiles(QplWindow*, std::vector<std::string>* files, char* directory) {
    DynArray list;
    initArray(&list, sizeof(char*));
    for (const std::string& file : *files) {
        auto* copy = static_cast<char*>(allocMem(static_cast<int32_t>(file.size()) + 1));
        if (!copy) break;
        // The extra byte takes the terminating null along with the characters.
        std::memcpy(copy, file.c_str(), file.size() + 1);
        if (!appendArrayItem(&list, &copy)) {
            freeMem(copy);
            break;
        }
    }
    const int16_t accepted = editFileList(directory, &list, kGraphFileType, 0, 0, nullptr);
    // The caller's list is rebuilt from the array whatever the dialog returned; the result alone
    // says whether it was accepted. The strings are copied out before clearFileList gives up the
    // array's own.
    files->clear();
    for (int32_t i = 0; i < list.count; ++i) files->emplace_back(static_cast<const char*>(getArrayPtr(&list, i)));
    clearFileList(&list);
    freeArray(&list);
    return accepted;
}

int16_t chooseDirectory(QplWindow*, StringId title, const char* label, char* directory) {
    return selectDirectoryOnly(getResString(title), label, directory);
}

// The table has static storage, so the pointer that installGraphOutputHooks hands over stays valid
// as long as the program runs.
constexpr GraphOutputHostOps kGraphOutputHost{
    .exportDirectory = exportDirectorySetting,
    // The file lists start in the export directory as well.
    .listDirectory = exportDirectorySetting,
    .editFileList = editGraphFiles,
    .selectDirectory = chooseDirectory,
};

} // namespace

void installGraphOutputHooks() { setGraphOutputHostOps(&kGraphOutputHost); }

void removeGraphOutputHooks() { setGraphOutputHostOps(nullptr); }

// Prints with a last argument of 0, where printLoadedGraph passes 1 to do without the dialog; the
// two calls are otherwise the same. Without a graph document nothing happens.
void printGraphCommand(QplWindow* view) {
    if (GraphDocument* d = graphDocumentOf(view)) printFileList(d, nullptr, "", 0);
}

// The document is passed on unchecked, so the set-up is also reached with null when the view has
// no graph document.
void setupPrinterCommand(QplWindow* view) { cmdPrinterSetup(graphDocumentOf(view)); }

// Returns 0 when the frame holds no graph document, the same value as a failed print.
int16_t printLoadedGraph(QplWindow* frame) {
    GraphDocument* d = graphDocumentOf(frame);
    return d ? printFileList(d, nullptr, "", 1) : 0;
}

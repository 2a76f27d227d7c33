// The export command of the graph and library windows.
#include "shell/graphexportcommand.h"

#include "chart/dialogs/filelistdialog.h"
#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "graph/editor/graphwindow.h"
#include "io/graphics/exportdialog.h"
#include "resources/stringids.h"
#include "shell/programsettings.h"

// A window without a graph document makes the command do nothing.
void exportGraphCommand(QplWindow* view) {
    if (GraphDocument* d = graphDocumentOf(view)) exportDialog(d, nullptr, programSettings.exportDir);
}

void exportGraphFiles(const std::vector<std::string>& paths) {
    DynArray list{};
    initArrayStep(&list, sizeof(char*), 64);
    bool ok = true;
    for (const std::string& path : paths) {
        char* copy = nullptr;
        // A copy belongs to the list only once it has been appended; one that could not be
        // appended is freed here.
        if (!setString(&copy, path.c_str()) || !appendArrayItem(&list, &copy)) {
            freeMem(copy);
            ok = false;
            break;
        }
    }
    // The export is all or nothing: a list cut short by lack of memory is not offered.
    if (ok)
        exportDialog(nullptr, &list, programSettings.exportDir);
    else
        alertMessage(ids::graph::outOfMemory);
    // Runs on both paths, and clears the strings before the array holding their pointers goes.
    clearFileList(&list);
    freeArray(&list);
}

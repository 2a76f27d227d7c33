// Installing the library windows into the shell.
#include "shell/libraries/librarystartup.h"

#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/linkedtables.h"
#include "graph/model/graphdocument.h"
#include "shell/libraries/graphicslibrarywindow.h"
#include "shell/libraries/librarytableops.h"
#include "shell/libraries/symbollibraries.h"
#include "shell/libraries/symbolpanel.h"
#include "shell/libraries/symbolwindow.h"
#include "shell/libraryops.h"

namespace {

// The symbol libraries of the settings directory, then of the program
// directory.
void startLibraries() {
    symbolLibraries().clear();
    readSymbolLibraries();
}

// Every library window stores its place before the libraries are forgotten.
void endLibraries() {
    closeSymbolLibraryWindows();
    symbolLibraries().clear();
}

void manageSymbolLibrariesOfView(QplWindow*) { manageSymbolLibraries(); }

// The file name of every data link of every chart of the document.
void collectDocumentDataLinks(GraphDocument* document, std::vector<std::string>& names) {
    for (int32_t i = 0; i < document->charts.count; ++i) {
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&document->charts, i));
        for (int16_t k = 0; k < chart->dataStore.linkCount; ++k)
            if (const char* name = chart->dataStore.links[k].fileName) names.emplace_back(name);
    }
}

void openLinkedTablesOf(QplWindow* frame) { openLinkedTables(frame, 0); }

constexpr LibraryTableOps kLibraryTableOps{
    .collectDataLinks = collectDocumentDataLinks,
    .locateTable = nullptr,
    .openLinkedTables = openLinkedTablesOf,
};

constexpr LibraryWindowOps kLibraryWindowOps{
    .startLibraries = startLibraries,
    .endLibraries = endLibraries,
    .manageSymbolLibraries = manageSymbolLibrariesOfView,
};

} // namespace

void installLibraryWindows() {
    setLibraryWindowOps(&kLibraryWindowOps);
    setLibraryTableOps(&kLibraryTableOps);
    installGraphicsLibraryWindows();
}

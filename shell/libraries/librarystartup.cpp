// Installing the library windows into the shell.
#include "shell/libraries/librarystartup.h"

#include "shell/libraries/graphicslibrarywindow.h"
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

constexpr LibraryWindowOps kLibraryWindowOps{
    .startLibraries = startLibraries,
    .endLibraries = endLibraries,
    .manageSymbolLibraries = manageSymbolLibrariesOfView,
};

} // namespace

void installLibraryWindows() {
    setLibraryWindowOps(&kLibraryWindowOps);
    installGraphicsLibraryWindows();
}

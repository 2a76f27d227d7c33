// The headless window system with the graph editor, as the benchmarks of
// graph files start and end it: no display, no print server, the built
// resource library, the loader of graph files, and a folder of the run's own
// for the files.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/model/graphdocument.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"

// Starts it all with a main window run by `mainHandler` and a screen of
// `width` by `height` pixels. Answers the new folder "<folderPrefix><pid>"
// in the temporary folder.
inline std::filesystem::path startGraphBenchmark(const char* programName, const char* folderPrefix, int32_t width,
                                                 int32_t height,
                                                 int32_t (*mainHandler)(QplWindow*, int32_t, intptr_t, intptr_t),
                                                 const GraphServiceOps* loader) {
    ::unsetenv("DISPLAY");
    ::setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (std::string(folderPrefix) + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    win::initWindowSystem(win::PresenterKind::headless, width, height);
    installScreenDriver();
    initVgcDrivers();
    initWindowLibrary(programName);
    openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    createWindow(nullptr, 0, qpltype::main, 0, "main", mainHandler, nullptr, 1);
    initGraphEditor();
    setGraphServiceOps(loader);
    return dir;
}

// Closes the document's window without asking about changes, ends it all
// and removes the folder.
inline void endGraphBenchmark(QplWindow* frame, GraphDocument* d, const std::filesystem::path& dir) {
    d->modified = 0;
    destroyWindow(frame);
    setGraphServiceOps(nullptr);
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

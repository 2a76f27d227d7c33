// The program started in-process on the headless presenter with the library
// windows installed, a scratch folder of graph files and helpers to look at
// an open graphics library window.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "views/listview.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphprefs.h"
#include "graphics/pixelimage.h"
#include "platform/win/test.h"
#include "shell/graphicslibraryops.h"
#include "shell/libraries/graphicslibrarywindow.h"
#include "shell/libraries/librarystartup.h"
#include "shell/startup.h"
#include "tests/graph/editor/previewfile_fixture.h"
#include "tests/support/messagebox_double.h"

namespace libtest {

namespace fs = std::filesystem;

// A graph file of one preview chunk: a 24-bit image of the size whose every
// byte is `grey`.
inline void writePreviewGraph(const fs::path& path, int32_t w, int32_t h, uint8_t grey = 0x5A) {
    writeGraphFixture(path.string(), {1}, w, h, grey);
}

inline void setWriteTime(const fs::path& path, time_t seconds) {
    utimbuf times{seconds, seconds};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

inline std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int16_t countLibraryWindows() { return countWindows(qpltype::document, kGraphicsLibraryWindowKind, 0); }

// The file names of the items in view order.
inline std::vector<std::string> itemNames(GraphicsLibraryView* view) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < countLibraryItems(view); ++i)
        names.push_back(fs::path(libraryItemAt(view, i)->path).filename().string());
    return names;
}

// A point of a client (y from the top) on the desktop.
inline win::Point onClient(const QplWindow* w, int32_t x, int32_t y) {
    return win::test::toDesktop(w->clientHwnd, {x, w->client.h - 1 - y});
}

class LibraryTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-libwin-" + std::to_string(std::random_device{}()));
    fs::path folder = dir / "Bilder";

    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        fs::create_directories(folder);
        ASSERT_EQ(startProgram(), 1);
        installLibraryWindows();
        installMessageRecorder();
        clearShownMessages();
        setMessageAnswer(0);
        // The hint of the first click has its own test.
        graphPreferences().preferenceFlags |= 0x0002;
        // A document window that stays, so that closing a library window
        // does not end the program.
        ASSERT_NE(openGraphWindow("", 0, 1, 1, 0, 0, 0), nullptr);
    }
    void TearDown() override {
        setMessageAnswer(0);
        auto isDocument = [](QplWindow* w, void*) -> int32_t { return w->type == qpltype::document; };
        while (QplWindow* w = findWindow(isDocument, nullptr)) destroyWindow(w);
        setGraphicsLibraryOps(nullptr);
        endProgram();
        // The other tests of the program keep recording messages.
        installMessageRecorder();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string indexPath() const { return (folder / "Bilder.QGE").string(); }
    // The library window of the folder, opened (a new library when it has
    // no index) with every preview read and the window painted.
    GraphicsLibraryView* openFolder() {
        if (!newGraphicsLibrary(folder.c_str(), 0)) return nullptr;
        return shownView(indexPath());
    }
    GraphicsLibraryView* shownView(const std::string& index) {
        GraphicsLibraryView* view = graphicsLibraryViewOf(findGraphicsLibraryWindow(index.c_str()));
        if (!view) return nullptr;
        fillLibraryPreviews(view, -1);
        win::test::processPending();
        return view;
    }
};

} // namespace libtest

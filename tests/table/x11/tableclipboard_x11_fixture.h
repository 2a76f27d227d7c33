// The table clipboard under a virtual X server of its own, with xclip as
// the other program: a table document, the table module started and a
// connection kept for the whole program.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "table/tablecells.h"
#include "table/tableclipboard.h"
#include "table/tabledocument.h"
#include "tests/support/messagebox_double.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"

namespace tableclipboardx11 {

inline int32_t mainHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

} // namespace tableclipboardx11

class TableClipboardX11 : public ::testing::Test {
protected:
    TableDocument* doc = nullptr;
    std::filesystem::path dir;
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
        ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip is missing (./setup installs it)";
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        dir = std::filesystem::temp_directory_path() / ("qavo-tabclip-x11-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        // A connection held for the whole program: the X server resets when
        // its last client leaves.
        static Display* keeper = XOpenDisplay(nullptr);
        ASSERT_NE(keeper, nullptr);
        ASSERT_EQ(initWindowLibrary("qavo-test"), 1);
        installMessageRecorder();
        ASSERT_NE(createWindow(nullptr, 0, qpltype::main, 0, "main", tableclipboardx11::mainHandler, nullptr, 1),
                  nullptr);
        startTableModule();
        doc = newTableDocument();
        ASSERT_EQ(resizeTable(doc, 4, 4), 1);
    }
    void TearDown() override {
        deleteTableDocument(doc);
        endTableModule();
        termWindowLibrary();
        installMessageRecorder();
        ::unsetenv("QAVOTMP");
        std::filesystem::remove_all(dir);
    }
};

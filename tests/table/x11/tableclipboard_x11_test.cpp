// The table clipboard under a virtual X server with xclip as the other
// program: a copied block is read as tab text (UTF-8), and text that xclip
// puts on the clipboard is pasted into cells.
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

namespace fs = std::filesystem;

namespace {

int32_t mainHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

using x11test::runPumping;

class TableClipboardX11 : public ::testing::Test {
protected:
    TableDocument* doc = nullptr;
    fs::path dir;
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under xvfb-run";
        ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip is missing (./setup installs it)";
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        dir = fs::temp_directory_path() / ("qavo-tabclip-x11-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        // A connection held for the whole program: the X server resets when
        // its last client leaves.
        static Display* keeper = XOpenDisplay(nullptr);
        ASSERT_NE(keeper, nullptr);
        ASSERT_EQ(initWindowLibrary("qavo-test"), 1);
        installMessageRecorder();
        ASSERT_NE(createWindow(nullptr, 0, qpltype::main, 0, "main", mainHandler, nullptr, 1), nullptr);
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
        fs::remove_all(dir);
    }
};

} // namespace

TEST_F(TableClipboardX11, XclipPrintsTheTabTextOfACopiedBlock) {
    // "Größe" and "µm" in code page 850.
    setCellText(doc, 1, 1,
                "Gr\x94\xe1"
                "e",
                0);
    setCellText(doc, 1, 2, "5 \xe6m", 0);
    setCellText(doc, 2, 1, "1.5", 0);
    doc->selLine1 = 1, doc->selColumn1 = 1, doc->selLine2 = 2, doc->selColumn2 = 2;
    ASSERT_EQ(copyCells(doc), 1);
    // UTF-8, and the lines end as other programs expect them.
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "Größe\t5 µm\n1.5\t\n");
}

TEST_F(TableClipboardX11, TextFromXclipIsPastedIntoCells) {
    doc->selLine1 = doc->selLine2 = 1, doc->selColumn1 = doc->selColumn2 = 1;
    ASSERT_EQ(copyCells(doc), 1);
    const std::string path = (dir / "in.txt").string();
    std::ofstream(path, std::ios::binary) << "Größe\t7\n8\t9\n";
    ASSERT_EQ(runPumping("xclip -selection clipboard -i '" + path + "' >/dev/null 2>&1"), "");
    // The program hears that another client took the clipboard.
    x11test::pumpUntil([] { return clipboardHoldsTable() == 0; });
    EXPECT_EQ(clipboardHoldsTable(), 0);
    doc->selLine1 = doc->selLine2 = 2, doc->selColumn1 = doc->selColumn2 = 1;
    ASSERT_EQ(pasteCells(doc), 1);
    EXPECT_STREQ(getCellText(doc, 2, 1), "Gr\x94\xe1"
                                         "e");
    EXPECT_STREQ(getCellText(doc, 2, 2), "7");
    EXPECT_STREQ(getCellText(doc, 3, 1), "8");
    EXPECT_STREQ(getCellText(doc, 3, 2), "9");
}

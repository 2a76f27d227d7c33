// The table clipboard on the headless window system: a table document
// with a recorded undo list, the program's clipboard and the table module
// started, and what another program does when it takes the clipboard.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/windows/clipboard.h"
#include "framework/windows/window.h"
#include "table/tablecells.h"
#include "table/tableclipboard.h"
#include "table/tableundo.h"
#include "tests/table/tablefixture.h"

namespace tableclipboardtest {

inline int32_t mainHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// Another program's copy: it takes the clipboard with text or CSV.
inline int32_t otherRenderer(int16_t, void*) { return 0; }

inline std::string cellTexts(const TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    std::string out;
    for (int32_t l = line1; l <= line2; ++l) {
        for (int32_t c = column1; c <= column2; ++c)
            out += std::string(c > column1 ? "|" : "") + getCellText(doc, l, c);
        out += "\n";
    }
    return out;
}

inline void selectCells(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    doc->selLine1 = line1, doc->selColumn1 = column1, doc->selLine2 = line2, doc->selColumn2 = column2;
}

inline void putOtherText(const char* format, const std::string& text) {
    ASSERT_EQ(setClipboardOwner(otherRenderer, 0), 1);
    ASSERT_EQ(putClipboardData(format, kClipText0, text.data(), static_cast<int32_t>(text.size())), 1);
}

} // namespace tableclipboardtest

class TableClipboardTest : public TableTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        TableTest::SetUp();
        ::unsetenv("DISPLAY");
        dir = std::filesystem::temp_directory_path() / ("qavo-tabclip-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        ASSERT_EQ(initWindowLibrary("qavo-test"), 1);
        installMessageRecorder();
        clearShownMessages();
        ASSERT_NE(createWindow(nullptr, 0, qpltype::main, 0, "main", tableclipboardtest::mainHandler, nullptr, 1),
                  nullptr);
        startTableModule();
        switchTableUndo(doc, 1);
        resizeTable(doc, 6, 5);
        for (int32_t l = 0; l < 6; ++l)
            for (int32_t c = 0; c < 5; ++c) {
                const std::string t = "\x84" + std::to_string(l) + std::to_string(c);
                putCellText(doc, l, c, t.c_str(), static_cast<int32_t>(t.size()));
            }
    }
    void TearDown() override {
        endTableModule();
        termWindowLibrary();
        installMessageRecorder();
        setMessageAnswer(0);
        ::unsetenv("QAVOTMP");
        std::filesystem::remove_all(dir);
        TableTest::TearDown();
    }
    // One undo step as in TableTest, the undo list emptied after it.
    void expectOneUndoStep(StringId menuText, const std::string& before, int32_t lines, int32_t columns) {
        TableTest::expectOneUndoStep(menuText, before, lines, columns);
        clearFakeUndoList(fake);
    }
};

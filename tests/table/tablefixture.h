// A table window without a window system: a document, window operations
// that record what the model asks of the window, and a window undo list that
// follows the framework's rules (newest entry first, an undo position, redo
// records).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/rect.h"
#include "framework/base/stringid.h"
#include "table/importoptions.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/tableundo.h"
#include "tests/support/messagebox_double.h"

// What the last import through the fake operations was asked to do.
struct FakeImport {
    int calls = 0;
    std::string path, optionString;
    ImportOptions options;
    int16_t redraw = -1, ownEditGroup = -1, label = -1, clipboard = -1;
    int16_t result = 1;
    void (*fill)(TableDocument* doc) = nullptr; // what the import puts into the table
};
extern FakeImport fakeImport;

// The tables of LINK() formulas: the fake window operations open them as
// hidden tables, count the ones destroyed and answer the open windows below.
struct FakeLinkedTables {
    std::vector<std::string> opened;        // paths opened, in order
    int16_t openFlags = -1;                 // flags of the last open
    int destroyed = 0;                      // tables destroyed
    std::vector<TableDocument*> openBefore; // table windows open already
    bool owned = false;                     // the windows belong to a macro or a session
};
extern FakeLinkedTables fakeLinked;

// What the role pattern question answers (cancelled unless `answer`).
struct FakeRolePattern {
    bool answer = false;
    std::string pattern;
    int16_t fromLeft = 1, useSelection = 0;
    int asked = 0;
};
extern FakeRolePattern fakeRolePattern;

struct FakeUndoEntry {
    TableUndoStep* step;
    StringId menuText;
};

struct FakeTableWindow {
    TableDocument* doc = nullptr;
    std::vector<Rect> invalidated; // areas asked to redraw
    int wholeRedraws = 0;          // whole-window redraws
    int scrollUpdates = 0;
    int relayouts = 0;
    bool pushFails = false;              // the undo list cannot grow
    std::vector<FakeUndoEntry> undoList; // newest first
    int32_t undoPos = 0;
    int32_t undoBytes = 0;
    Rect clientRect = {};     // what getClientRect answers (width 0: none)
    std::vector<Rect> placed; // rectangles the model gave the window

    // Shows `d`: its window is this record.
    void show(TableDocument* d) {
        doc = d;
        d->window = reinterpret_cast<QplWindow*>(this);
    }
};

// The screen the fake operations report (0 x 0: unknown) and the paths
// noted for the recent-file list.
extern int32_t fakeScreenWidth, fakeScreenHeight;
extern std::vector<std::string> fakeRecentFiles;

// Installs the fake window operations; cell texts measure 7 pixels a
// character, rich texts 10 pixels a character and 14 pixels a line.
void installFakeTableWindowOps();
// The same with `import` in the import slot (the program's table import in
// the tests that link it).
void installFakeTableWindowOpsWithImport(decltype(TableWindowOps::importTableFile) import);
// The same with a pointer slot of the test's (the slot is empty otherwise).
void installFakeTableWindowOpsWithPointer(decltype(TableWindowOps::setPointer) setPointer);

// Undo and redo through the fake undo list, as the window library does.
bool undoTable(FakeTableWindow& w);
bool redoTable(FakeTableWindow& w);
void clearFakeUndoList(FakeTableWindow& w);

// Every cell text, column record and line record of a table, for exact
// comparisons; with limits, the records of the first lines and columns only
// and the number of filled cells beyond them.
std::string tableSnapshot(const TableDocument* doc, int32_t lines = -1, int32_t columns = -1);

class TableTest : public ::testing::Test {
protected:
    FakeTableWindow fake;
    TableDocument* doc = nullptr;

    void SetUp() override;
    void TearDown() override;
    // tableSnapshot of the document (with limits where an undo leaves a
    // table larger than it was, as after a paste that grew it).
    std::string snapshot(int32_t lines = -1, int32_t columns = -1) const;
    // The edit left one undo step with the menu text, and undoing it gives
    // back the table as it was (the first lines x columns: undo does not
    // shrink the table), redo the table after the edit.
    void expectOneUndoStep(StringId menuText, const std::string& before, int32_t lines, int32_t columns);
};

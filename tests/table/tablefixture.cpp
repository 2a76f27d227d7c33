/*
 * Stands in for the table window in the tests of the table model: the callbacks count, log or
 * answer from values a test can preset, and a vector serves as the undo list. SetUp resets the
 * shared state, installs the callbacks and creates a document whose window pointer is really a
 * FakeTableWindow. The model's calls then reach the fake through that pointer, and the test reads
 * back what they left there. undoTable and redoTable work on the list that pushUndoEntry fills,
 * and tableSnapshot turns a table into text so that two states compare as strings.
 */
#include "tablefixture.h"

#include <cstring>

#include "framework/resources/reslib.h"
#include "table/formulalink.h"
#include "table/tablecells.h"
#include "table/tableprefs.h"

// These globals outlive a single test, so TableTest::SetUp resets each of them; a new one needs a
// reset there too, or its value leaks into the next test.
FakeImport fakeImport;
int32_t fakeScreenWidth = 0, fakeScreenHeight = 0;
std::vector<std::string> fakeRecentFiles;
FakeLinkedTables fakeLinked;
FakeRolePattern fakeRolePattern;

namespace {

// Valid just for a document that went through FakeTableWindow::show, which stores the fake's
// address in doc->window; the cast undoes the one made there.
FakeTableWindow* fakeOf(const TableDocument* doc) { return reinterpret_cast<FakeTableWindow*>(doc->window); }

void invalidate(TableDocument* doc, const Rect* area) {
    if (area)
        fakeOf(doc)->invalidated.push_back(*area);
    else
        ++fakeOf(doc)->wholeRedraws;
}

// Table pixels stand in for client pixels; headers lie above line 0.
int16_t areaRect(const TableDocument* doc, TableArea area, int32_t line, int32_t column, Rect* out) {
    // Edges are cumulative, so a column starts where its predecessor ends: with 60 pixel columns,
    // column 2 starts at 120. Line and column are not range-checked here.
    auto left = [&](int32_t c) { return c <= 0 ? 0 : doc->columnRecords[c - 1].rightEdge; };
    auto top = [&](int32_t l) { return l <= 0 ? 0 : doc->lineRecords[l - 1].bottomEdge; };
    switch (area) {
        case TableArea::cell:
            *out = {left(column), top(line), doc->columnRecords[column].rightEdge - left(column),
                    doc->lineRecords[line].bottomEdge - top(line)};
            return 1;
        case TableArea::line: *out = {0, top(line), 10000, doc->lineRecords[line].bottomEdge - top(line)}; return 1;
        case TableArea::columnHeader:
        case TableArea::columnRoleBand:
            *out = {left(column), -40, doc->columnRecords[column].rightEdge - left(column), 40};
            return 1;
        // Any other area has no rectangle in this fake; the caller gets 0 and *out is left as it
        // was.
        default: return 0;
    }
}

void updateScrollRange(TableDocument* doc) { ++fakeOf(doc)->scrollUpdates; }

int16_t measureMarkup(const TableDocument*, const char* markup, int32_t* width, int32_t* height) {
    // Counts one line more than there are newlines, while the width counts every character, the
    // newline too: "a\nb" measures 30 x 28.
    int32_t lines = 1;
    for (const char* p = markup; *p; ++p) lines += *p == '\n';
    *width = static_cast<int32_t>(std::strlen(markup)) * 10;
    *height = lines * 14;
    return 1;
}

int16_t pushUndoEntry(TableDocument* doc, void* record, StringId menuText, int16_t newAction) {
    FakeTableWindow* w = fakeOf(doc);
    // A refused push leaves list and position untouched and does not store the record.
    if (w->pushFails) return 0;
    // A new action becomes the next step to undo, at position 0. Any other record goes in front as
    // well, so the position moves up by one to keep pointing at the same older entry.
    w->undoPos = newAction ? 0 : w->undoPos + 1;
    w->undoList.insert(w->undoList.begin(), {static_cast<TableUndoStep*>(record), menuText});
    return 1;
}

void clearUndoList(TableDocument* doc) { clearFakeUndoList(*fakeOf(doc)); }
void addUndoBytes(TableDocument* doc, int32_t n) { fakeOf(doc)->undoBytes += n; }
void subUndoBytes(TableDocument* doc, int32_t n) { fakeOf(doc)->undoBytes -= n; }

int16_t importTableFile(TableDocument* doc, const char* path, const char* optionString, ImportOptions* options,
                        int16_t redraw, int16_t ownEditGroup, int16_t label, int16_t clipboard) {
    ++fakeImport.calls;
    fakeImport.path = path;
    // A null option string is recorded as empty; path and options are used unchecked and must not
    // be null.
    fakeImport.optionString = optionString ? optionString : "";
    fakeImport.options = *options;
    fakeImport.redraw = redraw;
    fakeImport.ownEditGroup = ownEditGroup;
    fakeImport.label = label;
    fakeImport.clipboard = clipboard;
    // The test's fill runs before the result is returned, even when that result reports failure,
    // so a test can model an import that stopped halfway.
    if (fakeImport.fill) fakeImport.fill(doc);
    return fakeImport.result;
}

void relayout(TableDocument* doc) { ++fakeOf(doc)->relayouts; }

int16_t getClientRect(const TableDocument* doc, Rect* out) {
    *out = fakeOf(doc)->clientRect;
    // The rectangle is written in either case; a width of 0 makes the answer "none".
    return out->w > 0;
}
void setClientRect(TableDocument* doc, const Rect* area) { fakeOf(doc)->placed.push_back(*area); }
int16_t getScreenSize(int32_t* width, int32_t* height) {
    *width = fakeScreenWidth;
    *height = fakeScreenHeight;
    return fakeScreenWidth > 0;
}
void noteRecentFile(const char* path) { fakeRecentFiles.push_back(path); }

// Logs the request first, so a path that fails to open still shows up in fakeLinked.opened.
TableDocument* openTableWindow(const char* path, const char* options, int16_t flags) {
    fakeLinked.opened.push_back(path);
    fakeLinked.openFlags = flags;
    return openHiddenTable(path, options);
}
void destroyTable(TableDocument* doc) {
    ++fakeLinked.destroyed;
    deleteTableDocument(doc);
}
// Walks openBefore in order: null asks for the first table, and the last table or one not in the
// list ends the walk with null.
TableDocument* nextOpenTable(const TableDocument* after) {
    auto& open = fakeLinked.openBefore;
    if (!after) return open.empty() ? nullptr : open.front();
    // Adding to i instead of subtracting from size() matters for an empty list, where size() - 1
    // would wrap round to a huge unsigned value.
    for (size_t i = 0; i + 1 < open.size(); ++i)
        if (open[i] == after) return open[i + 1];
    return nullptr;
}
int16_t isRemotelyOwned(const TableDocument*) { return fakeLinked.owned ? 1 : 0; }

int16_t askRolePattern(TableDocument*, char* pattern, int16_t* fromLeft, int16_t* useSelection) {
    ++fakeRolePattern.asked;
    // A cancelled question leaves the three outputs untouched.
    if (!fakeRolePattern.answer) return 0;
    // strncpy fills 256 bytes, padding with zeros, so the caller's buffer must hold that many, and
    // a pattern must be shorter than 256 to end in a zero.
    std::strncpy(pattern, fakeRolePattern.pattern.c_str(), 256);
    *fromLeft = fakeRolePattern.fromLeft;
    *useSelection = fakeRolePattern.useSelection;
    return 1;
}

// Designated initialisers must follow the order in which TableWindowOps declares its members. The
// slots set to nullptr have no fake behind them.
constexpr TableWindowOps kFakeOps{
    .invalidate = invalidate,
    .areaRect = areaRect,
    .updateScrollRange = updateScrollRange,
    .measureMarkup = measureMarkup,
    .setPointer = nullptr,
    .pushUndoEntry = pushUndoEntry,
    .clearUndoList = clearUndoList,
    .addUndoBytes = addUndoBytes,
    .subUndoBytes = subUndoBytes,
    .relayout = relayout,
    .setColourModel = nullptr,
    .importTableFile = importTableFile,
    .getClientRect = getClientRect,
    .setClientRect = setClientRect,
    .getScreenSize = getScreenSize,
    .noteRecentFile = noteRecentFile,
    .openTableWindow = openTableWindow,
    .destroyTable = destroyTable,
    .nextOpenTable = nextOpenTable,
    .isRemotelyOwned = isRemotelyOwned,
    .showFormulaError = nullptr,
    .askRolePattern = askRolePattern,
};

} // namespace

void installFakeTableWindowOps() { setTableWindowOps(&kFakeOps); }

void installFakeTableWindowOpsWithImport(decltype(TableWindowOps::importTableFile) import) {
    // Global: the table handed to the model is kept, not copied.
    static TableWindowOps withImport;
    withImport = kFakeOps;
    withImport.importTableFile = import;
    setTableWindowOps(&withImport);
}

void installFakeTableWindowOpsWithPointer(decltype(TableWindowOps::setPointer) setPointer) {
    static TableWindowOps withPointer;
    // Starting again from kFakeOps drops whatever an earlier install changed, so an import
    // override and a pointer override do not add up: the last install wins.
    withPointer = kFakeOps;
    withPointer.setPointer = setPointer;
    setTableWindowOps(&withPointer);
}

// Applies the entry at undoPos but keeps it in the list. A redo record pushed meanwhile moves the
// position by one and the increment below by another: [E] at 0 becomes [R, E] at 2, the end of the
// list.
bool undoTable(FakeTableWindow& w) {
    if (w.undoPos >= static_cast<int32_t>(w.undoList.size())) return false;
    // The step is fetched before it is applied, because a push during the call shifts the entries
    // and may reallocate the vector.
    TableUndoStep* step = w.undoList[w.undoPos].step;
    if (!applyTableUndoStep(w.doc, step, 1)) {
        // After a failed step the table no longer matches the remaining records, so the whole list
        // goes.
        clearFakeUndoList(w);
        return false;
    }
    ++w.undoPos;
    return true;
}

// Reverses undoTable: the front entry is applied as a redo record, freed and removed. From [R, E]
// at 2 this leads back to [E] at 0.
bool redoTable(FakeTableWindow& w) {
    if (w.undoPos < 1) return false;
    TableUndoStep* step = w.undoList.front().step;
    if (!applyTableUndoStep(w.doc, step, 0)) {
        clearFakeUndoList(w);
        return false;
    }
    freeTableUndoStep(w.doc, step);
    w.undoList.erase(w.undoList.begin());
    // Two positions, one for the removed redo record and one for the step that can be undone
    // again.
    w.undoPos -= 2;
    return true;
}

// The list owns its steps, and freeing one needs the document, so this must run while w.doc still
// exists.
void clearFakeUndoList(FakeTableWindow& w) {
    while (!w.undoList.empty()) {
        freeTableUndoStep(w.doc, w.undoList.back().step);
        w.undoList.pop_back();
    }
    w.undoPos = 0;
}

void TableTest::SetUp() {
    // A function-local static opens the library once per test program; later tests only check the
    // stored result.
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_EQ(libraryOpen, 1) << "the resource library QAVO.LIB is built with the tests";
    installFakeTableWindowOps();
    tablePreferences = TablePreferences{};
    clearShownMessages();
    fakeImport = FakeImport{};
    fakeLinked = FakeLinkedTables{};
    fakeRolePattern = FakeRolePattern{};
    fakeScreenWidth = fakeScreenHeight = 0;
    fakeRecentFiles.clear();
    doc = newTableDocument();
    fake.show(doc);
    // Round sizes keep expected edges easy to work out: column c ends at 60 * (c + 1), line l at
    // 20 * (l + 1).
    doc->defaultColumnWidth = doc->minColumnWidth = 60;
    doc->defaultLineHeight = doc->minLineHeight = doc->unitHeight = 20;
    for (auto& w : doc->charWidths) w.advance = 7;
}

void TableTest::TearDown() {
    // Steps are freed first because that takes the document, and the callbacks are removed last
    // because the two calls before may still use them.
    clearFakeUndoList(fake);
    deleteTableDocument(doc);
    setTableWindowOps(nullptr);
}

std::string TableTest::snapshot(int32_t lines, int32_t columns) const { return tableSnapshot(doc, lines, columns); }

// Pass the size from before the edit. After undoing an insertion of 3 lines into 10, the table
// still has 13, and snapshot(10, ...) equals `before` only if the 3 extra lines are empty.
void TableTest::expectOneUndoStep(StringId menuText, const std::string& before, int32_t lines, int32_t columns) {
    ASSERT_EQ(fake.undoList.size(), 1u);
    EXPECT_EQ(fake.undoList[0].menuText, menuText);
    const std::string after = snapshot();
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(lines, columns), before);
    ASSERT_TRUE(redoTable(fake));
    EXPECT_EQ(snapshot(), after);
}

// A negative limit means the whole table. Limits above the table's size are not caught and would
// index past the records.
std::string tableSnapshot(const TableDocument* doc, int32_t lines, int32_t columns) {
    if (lines < 0) lines = doc->lineCount;
    if (columns < 0) columns = doc->columnCount;
    std::string s = "size " + std::to_string(lines) + "x" + std::to_string(columns) + "\n";
    // Cells beyond the limits are not listed but counted, so leftover text there still makes two
    // snapshots differ.
    int64_t outside = 0;
    for (int32_t c = 0; c < doc->columnCount; ++c)
        for (int32_t l = 0; l < doc->lineCount; ++l)
            if ((l >= lines || c >= columns) && *getCellText(doc, l, c)) ++outside;
    s += "filled outside " + std::to_string(outside) + "\n";
    for (int32_t c = 0; c < columns; ++c) {
        const ColumnRecord& r = doc->columnRecords[c];
        s += "col " + std::to_string(c) + " edge " + std::to_string(r.rightEdge) + " role " +
             std::to_string(r.roleKind) + "/" + std::to_string(r.roleOrdinal) + "/" + std::to_string(r.roleFlags) +
             " fmt " + std::to_string(r.hasFormat) + ":" + r.displayFormat + " formula " + r.formula + " " +
             std::to_string(r.formulaFirstLine) + "-" + std::to_string(r.formulaLastLine) + " d" +
             std::to_string(r.formulaDecimals) + " m" + std::to_string(r.formulaMarks) + "\n";
        for (int32_t l = 0; l < lines; ++l) {
            const char* t = getCellText(doc, l, c);
            if (*t) s += "  (" + std::to_string(l) + "," + std::to_string(c) + ") " + t + "\n";
        }
    }
    for (int32_t l = 0; l < lines; ++l)
        s += "line " + std::to_string(l) + " bottom " + std::to_string(doc->lineRecords[l].bottomEdge) + " chosen " +
             std::to_string(doc->lineRecords[l].chosen) + "\n";
    for (const auto& t : doc->titles) s += std::string("title ") + t + "\n";
    s += "font " + std::to_string(doc->fontId) + " " + std::to_string(doc->fontSize) + "\n";
    return s;
}

// Find, replace and go to cell as the user meets them: the table window's
// commands open the search form or the go to cell dialog, a script types and
// clicks into them, and the cells, the selection, the cell editor and the
// undo steps are checked. Texts hold letters beyond ASCII, written here in
// UTF-8 and typed in the program's code page.
#include <functional>
#include <string>
#include <vector>

#include "framework/windows/crossthread.h"
#include "framework/windows/windowmessages.h"
#include "platform/os/cp850.h"
#include "resources/stringids.h"
#include "table/window/gotocell.h"
#include "table/window/tablefind.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/cputime.h"
#include "tests/table/window/tableinput_fixture.h"
#include "text/searchdialog.h"
#include "text/textsearch.h"

namespace tablefind_test {

namespace {

using Step = std::function<void(QplForm*)>;

// The program's code page of a UTF-8 text.
std::string cp(std::string_view utf8) {
    std::string out;
    EXPECT_TRUE(os::utf8ToCp850(utf8, out)) << utf8;
    return out;
}

namespace gotoform {
constexpr int16_t ok = 2, cancel = 3, column = 5, line = 6, anchor = 9, lastCell = 12, byNumber = 13;
}

std::string fieldText(QplForm* f, int16_t item) {
    char text[200] = "";
    getFormItemText(f, item, text, sizeof text);
    return text;
}
void click(QplForm* f, int16_t item) { win::test::queueClick(itemCentre(f, item)); }
// Clicks into the entry, empties it and types the text, as the user does.
void typeInto(QplForm* f, int16_t item, const std::string& text) {
    click(f, item);
    win::test::queueKey(win::vk::end);
    for (size_t i = fieldText(f, item).size() + 1; i > 0; --i) win::test::queueKey(win::vk::backspace);
    win::test::queueText(text);
}
bool isEnabled(QplForm* f, int16_t item) { return (f->items[item].state & itemstate::disabled) == 0; }
// The search form stays beside the table window: its buttons are pressed
// and its entries typed into through the focus.
void press(QplForm* f, int16_t item) { win::sendMessage(formItemWindow(f, item), win::bm::click, 0, 0); }
void typeIntoFocused(QplForm* f, int16_t item, const std::string& text) {
    setFormFocus(f, item);
    win::test::queueKey(win::vk::end);
    for (size_t i = fieldText(f, item).size() + 1; i > 0; --i) win::test::queueKey(win::vk::backspace);
    win::test::queueText(text);
}

// Where the search stood when the form waited for the user.
struct Stop {
    Sel selection;
    bool editing;
    std::string selected; // the cell editor's selected characters
    int32_t at;           // and where they start
    bool operator==(const Stop&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Stop& s) {
    return os << s.selection << (s.editing ? " editing \"" : " not editing \"") << os::cp850ToUtf8(s.selected) << "\"";
}

class TableFindTest : public TableInputTest {
protected:
    void SetUp() override {
        TableInputTest::SetUp();
        SearchRequest* r = tableSearchRequest();
        r->flags = 0;
        r->searchText[0] = r->replaceText[0] = '\0';
        goToCellChoice = gotochoice::cellByNumber;
    }
    void putText(int32_t line, int32_t column, std::string_view utf8) { put(line, column, cp(utf8).c_str()); }
    std::string cellUtf8(int32_t line, int32_t column) const { return os::cp850ToUtf8(cell(line, column)); }
    int32_t runCommand(int16_t id, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return sendWindowMessage(window, qplmsg::command, id, 0); });
    }
    Stop stop() const {
        const TextEditor& e = doc->cellEditor;
        std::string selected;
        int32_t from = -1;
        if (editing()) {
            from = std::min(e.anchor.offset, e.cursor.offset);
            const int32_t to = std::max(e.anchor.offset, e.cursor.offset);
            selected.assign(e.text + from, e.text + to);
        }
        return {selection(), editing(), selected, from};
    }
    // A step that notes where the search stands and presses the button.
    Step noteAndPress(std::vector<Stop>* stops, int16_t button) {
        return [this, stops, button](QplForm* f) {
            stops->push_back(stop());
            press(f, button);
        };
    }
    // The first steps: the options and the search text, then a button.
    static std::vector<Step> ask(const std::string& text, int16_t button, std::vector<int16_t> options = {}) {
        return {[text, options](QplForm* f) {
                    for (int16_t option : options) press(f, option);
                    typeIntoFocused(f, searchitem::searchText, text);
                },
                [button](QplForm* f) { press(f, button); }};
    }
    static std::vector<Step> join(std::vector<Step> first, const std::vector<Step>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    }
};

} // namespace

// From a single cell the search runs down the rest of its column, then
// every later column from the top, and ends at the table's end without
// coming back to the cells before the start. Each hit waits in the cell
// editor with the hit selected; plain, doubled-slash and formatted cells
// alike, also where a tag lies inside the word. Finding changes nothing.
TEST_F(TableFindTest, FindWalksColumnByColumnToTheEndAndOpensEachHit) {
    putText(1, 1, "Größe");             // a column before the start
    putText(3, 2, "Größe");             // above the start
    putText(7, 2, "die größe in µm");   // plain, another case
    putText(9, 2, "Gr/u1ö/u0ße");       // formatted, a tag inside the word
    putText(1, 3, "/u1Größe/u0 in µm"); // formatted
    putText(4, 5, "Breite//Größe");     // plain with a slash
    putText(29, 7, "GRÖSSE");           // another word
    const std::vector<std::string> before = {cell(7, 2), cell(9, 2), cell(1, 3), cell(4, 5)};
    selectOne(5, 2);
    clearShownMessages();

    std::vector<Stop> stops;
    bool refusedClose = false, windowDisabled = false;
    const Step probe = [&](QplForm* f) {
        // While the walk runs, the table window cannot be closed or used.
        refusedClose = sendWindowMessage(window, qplmsg::hideQuery, 0, 0) == 0;
        windowDisabled = !win::isWindowEnabled(window->frameHwnd);
        stops.push_back(stop());
        press(f, searchitem::find);
    };
    EXPECT_EQ(runCommand(169, join(ask(cp("größe"), searchitem::find),
                                   {probe, noteAndPress(&stops, searchitem::find),
                                    noteAndPress(&stops, searchitem::find), noteAndPress(&stops, searchitem::find)})),
              1);

    const std::vector<Stop> expected = {
        {{7, 2, 7, 2}, true, cp("größe"), 4},
        {{9, 2, 9, 2}, true, cp("Größe"), 0},
        {{1, 3, 1, 3}, true, cp("Größe"), 0},
        {{4, 5, 4, 5}, true, cp("Größe"), 7},
    };
    EXPECT_EQ(stops, expected);
    EXPECT_TRUE(refusedClose);
    EXPECT_TRUE(windowDisabled);
    // The end: the form gone, the start cell selected again, nothing edited.
    EXPECT_FALSE(tableSearchRequest()->form.open);
    EXPECT_FALSE(editing());
    EXPECT_EQ(selection(), (Sel{5, 2, 5, 2}));
    EXPECT_TRUE(win::isWindowEnabled(window->frameHwnd));
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ((std::vector<std::string>{cell(7, 2), cell(9, 2), cell(1, 3), cell(4, 5)}), before);
    EXPECT_TRUE(shownMessages().empty());
}

// Backwards inside a selection: from its last cell up each column, the
// columns from right to left, and within a cell from its end; nothing
// outside the selection is visited.
TEST_F(TableFindTest, BackwardFindInASelectionStartsAtItsLastCell) {
    putText(2, 2, "µm");
    putText(6, 2, "µm");
    putText(3, 4, "µm");
    putText(6, 4, "5 µm + 7 µm");
    putText(8, 4, "µm"); // below the selection
    putText(6, 5, "µm"); // right of it
    selectCells(window, 2, 2, 6, 4, 1, 1);

    std::vector<Stop> stops;
    std::vector<Step> steps = ask(cp("µm"), searchitem::find, {searchitem::option2, searchitem::option16});
    for (int i = 0; i < 5; ++i) steps.push_back(noteAndPress(&stops, searchitem::find));
    EXPECT_EQ(runCommand(169, steps), 1);

    // The two-hit cell twice, its later "µm" first.
    const std::string um = cp("µm");
    const std::vector<Stop> expected = {{{6, 4, 6, 4}, true, um, 9},
                                        {{6, 4, 6, 4}, true, um, 2},
                                        {{3, 4, 3, 4}, true, um, 0},
                                        {{6, 2, 6, 2}, true, um, 0},
                                        {{2, 2, 2, 2}, true, um, 0}};
    EXPECT_EQ(stops, expected);
    EXPECT_EQ(doc->cellEditor.length, 0) << "the editor is released";
    EXPECT_EQ(selection(), (Sel{2, 2, 6, 4}));
    EXPECT_FALSE(editing());
}

// Replace all: each occurrence in a plain cell is its own undo step, a slash
// of the replacement stays a character, formatted cells are replaced through
// the cell editor as one step, and the form reports the count.
TEST_F(TableFindTest, ReplaceAllReplacesEachOccurrenceAsOneUndoStep) {
    putText(2, 1, "Größe: 5 µm, Größe: 7 µm");
    putText(4, 3, "/u1Größe/u0 in µm");
    putText(6, 3, "Höhe");
    selectOne(1, 1);
    clearShownMessages();
    const Step replacement = [&](QplForm* f) { typeIntoFocused(f, searchitem::replaceText, cp("Breite/µm")); };
    EXPECT_EQ(runCommand(169, join({replacement}, ask(cp("Größe"), searchitem::replaceAll))), 1);

    EXPECT_EQ(cellUtf8(2, 1), "Breite//µm: 5 µm, Breite//µm: 7 µm");
    const std::string formatted = cellUtf8(4, 3);
    EXPECT_NE(formatted.find("Breite//µm"), std::string::npos) << formatted;
    EXPECT_EQ(formatted.find("Größe"), std::string::npos) << formatted;
    EXPECT_EQ(cellUtf8(6, 3), "Höhe");
    EXPECT_FALSE(editing());
    EXPECT_EQ(selection(), (Sel{1, 1, 1, 1}));
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_EQ(shownMessages().back().id, ids::framework::replacementsMade);
    EXPECT_EQ(shownMessages().back().args, std::vector<std::string>{"3"});

    // Three steps: the formatted cell's, then the plain cell's two.
    ASSERT_EQ(undoSteps(), 3);
    EXPECT_EQ(undoText(), ids::table::cellText);
    undoStep(window);
    EXPECT_EQ(cellUtf8(4, 3), "/u1Größe/u0 in µm");
    EXPECT_EQ(cellUtf8(2, 1), "Breite//µm: 5 µm, Breite//µm: 7 µm");
    EXPECT_EQ(undoText(), ids::table::cellText);
    undoStep(window);
    EXPECT_EQ(cellUtf8(2, 1), "Breite//µm: 5 µm, Größe: 7 µm");
    undoStep(window);
    EXPECT_EQ(cellUtf8(2, 1), "Größe: 5 µm, Größe: 7 µm");
}

// Limited to a selection, replace all leaves the cells outside it alone and
// reports its count as made in the selection.
TEST_F(TableFindTest, ReplaceAllInASelectionKeepsToIt) {
    putText(1, 1, "5 µm");
    putText(3, 2, "µm²");
    putText(5, 1, "µm"); // below the selection
    putText(1, 3, "µm"); // right of it
    selectCells(window, 1, 1, 3, 2, 1, 1);
    clearShownMessages();
    const Step replacement = [&](QplForm* f) { typeIntoFocused(f, searchitem::replaceText, "mm"); };
    EXPECT_EQ(runCommand(169, join({replacement}, ask(cp("µm"), searchitem::replaceAll, {searchitem::option2}))), 1);
    EXPECT_EQ(cellUtf8(1, 1), "5 mm");
    EXPECT_EQ(cellUtf8(3, 2), "mm²");
    EXPECT_EQ(cellUtf8(5, 1), "µm");
    EXPECT_EQ(cellUtf8(1, 3), "µm");
    EXPECT_EQ(selection(), (Sel{1, 1, 3, 2}));
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_EQ(shownMessages().back().id, ids::framework::replacementsMadeInSelection);
    EXPECT_EQ(shownMessages().back().args, std::vector<std::string>{"2"});
    EXPECT_EQ(undoSteps(), 2);
}

// Backwards, a replacement that holds the search text is not searched
// again: each original occurrence is replaced once.
TEST_F(TableFindTest, BackwardReplaceAllDoesNotReplaceItsOwnReplacements) {
    putText(1, 1, "µm, µm");
    selectOne(1, 1);
    SearchRequest* r = tableSearchRequest();
    std::snprintf(r->searchText, kSearchTextSize, "%s", cp("µm").c_str());
    std::snprintf(r->replaceText, kSearchTextSize, "%s", cp("µm µm").c_str());
    r->flags = searchflag::replaceAll | searchoption::backward;
    r->replaceCount = -1;
    EXPECT_EQ(replaceInCell(window, 1, 1, r, 0), 1);
    EXPECT_EQ(cellUtf8(1, 1), "µm µm, µm µm");
    EXPECT_EQ(r->replaceCount, 2);
    EXPECT_EQ(undoSteps(), 2);
}

// Closing the form while a hit waits leaves that cell in editing and the
// selection on it.
TEST_F(TableFindTest, ClosingTheFormAtAHitKeepsTheCellInEditing) {
    putText(3, 1, "Größe");
    putText(5, 1, "Größe");
    selectOne(1, 1);
    EXPECT_EQ(
        runCommand(169, join(ask(cp("Größe"), searchitem::find), {[](QplForm* f) { press(f, searchitem::close); }})),
        1);
    EXPECT_TRUE(editing());
    EXPECT_EQ(selection(), (Sel{3, 1, 3, 1}));
    EXPECT_FALSE(tableSearchRequest()->form.open);
    EXPECT_TRUE(win::isWindowEnabled(window->frameHwnd));
    finishCellEdit(window);
    EXPECT_EQ(undoSteps(), 0);
}

// A million lines are searched in time proportional to the cells: the walk
// over four times the lines takes about four times as long, never sixteen.
TEST_F(TableFindTest, SearchTimeGrowsLinearlyWithTheTable) {
    SearchRequest* r = tableSearchRequest();
    std::snprintf(r->searchText, kSearchTextSize, "%s", cp("Größe").c_str());
    std::snprintf(r->replaceText, kSearchTextSize, "%s", cp("µm").c_str());
    auto timeReplaceAll = [&](int32_t lines) {
        openTable(lines, 3);
        for (int32_t l = 0; l < lines; ++l) put(l, 1, "12.5 mm");
        put(lines - 1, 2, cp("die Größe").c_str());
        selectOne(0, 0);
        r->flags = searchflag::replaceAll;
        r->replaceCount = -1;
        const double start = testsupport::processCpuSeconds();
        EXPECT_EQ(searchTable(window, r, 0, 0, doc->lineCount - 1, doc->columnCount - 1), 1);
        const double seconds = testsupport::processCpuSeconds() - start;
        EXPECT_EQ(cellUtf8(lines - 1, 2), "die µm") << lines;
        EXPECT_EQ(r->replaceCount, 1) << lines;
        EXPECT_EQ(undoSteps(), 1) << lines;
        return seconds;
    };
    const double quarter = timeReplaceAll(250000);
    const double whole = timeReplaceAll(1000000);
    EXPECT_LT(whole, 8.0 * quarter + 0.25) << "250000 lines " << quarter << " s, 1000000 lines " << whole << " s";
}

// Go to cell: a line beyond the table goes to its last line, the cell opens
// for editing, and the dialog remembers the kind of choice.
TEST_F(TableFindTest, GoToCellClampsToTheTableAndOpensTheCell) {
    putText(29, 3, "Größe");
    selectCells(window, 4, 2, 6, 5, 1, 1);
    bool entriesFollowTheChoice = false;
    const Step byNumber = [&](QplForm* f) {
        EXPECT_EQ(fieldText(f, gotoform::column), "2");
        EXPECT_EQ(fieldText(f, gotoform::line), "4");
        typeInto(f, gotoform::line, "500");
        typeInto(f, gotoform::column, "3");
        click(f, gotoform::ok);
    };
    EXPECT_EQ(runCommand(168, {byNumber}), 1);
    EXPECT_EQ(selection(), (Sel{29, 3, 29, 3}));
    ASSERT_TRUE(editing());
    EXPECT_EQ(std::string(doc->cellEditor.text, doc->cellEditor.length), cp("Größe"));
    finishCellEdit(window);

    // The last cell, chosen and then remembered.
    const Step lastCell = [&](QplForm* f) {
        click(f, gotoform::lastCell);
        click(f, gotoform::ok);
    };
    const Step checkEntries = [&](QplForm* f) {
        entriesFollowTheChoice = isFormItemChecked(f, gotoform::lastCell) && !isEnabled(f, gotoform::column) &&
                                 !isEnabled(f, gotoform::line);
        click(f, gotoform::ok);
    };
    EXPECT_EQ(runCommand(168, {lastCell}), 1);
    EXPECT_EQ(goToCellChoice, gotochoice::lastCell);
    EXPECT_EQ(selection(), (Sel{29, 7, 29, 7}));
    EXPECT_TRUE(editing());
    finishCellEdit(window);
    selectOne(2, 2);
    EXPECT_EQ(runCommand(168, {checkEntries}), 1);
    EXPECT_TRUE(entriesFollowTheChoice);
    EXPECT_EQ(selection(), (Sel{29, 7, 29, 7}));
    finishCellEdit(window);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(TableFindTest, GoToCellRefusesAColumnThatIsNoNumberAndCancelChangesNothing) {
    selectOne(3, 3);
    clearShownMessages();
    bool stayedOpen = false;
    const std::vector<Step> steps = {
        [&](QplForm* f) {
            click(f, gotoform::byNumber);
            typeInto(f, gotoform::column, cp("µm"));
            click(f, gotoform::ok);
        },
        [&](QplForm* f) {
            stayedOpen = fieldText(f, gotoform::column) == cp("µm");
            click(f, gotoform::cancel);
        },
    };
    EXPECT_EQ(runCommand(168, steps), 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::goToNotANumber});
    EXPECT_EQ(selection(), (Sel{3, 3, 3, 3}));
    EXPECT_FALSE(editing());
    EXPECT_EQ(goToCellChoice, gotochoice::cellByNumber);

    // The anchor choice, and a negative number below it, go to the anchor
    // and to column 0.
    const Step anchorChoice = [&](QplForm* f) {
        click(f, gotoform::anchor);
        click(f, gotoform::ok);
    };
    EXPECT_EQ(runCommand(168, {anchorChoice}), 1);
    EXPECT_EQ(selection(), (Sel{3, 3, 3, 3}));
    EXPECT_TRUE(editing());
    finishCellEdit(window);
    // The entries shown disabled take typing once the choice is by number.
    const std::vector<Step> negative = {
        [&](QplForm* f) { click(f, gotoform::byNumber); },
        [&](QplForm* f) {
            typeInto(f, gotoform::column, "-4");
            click(f, gotoform::ok);
        },
    };
    EXPECT_EQ(runCommand(168, negative), 1);
    EXPECT_EQ(selection(), (Sel{3, 0, 3, 0}));
    finishCellEdit(window);
}

} // namespace tablefind_test

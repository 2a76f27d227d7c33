// The context menus of the table window as the user meets them: the menu
// gesture on a cell, a column header or a line header, the menu read while it
// is open, an item chosen with the keys, and what the item did to the table
// and its undo list.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "platform/win/menu.h"
#include "platform/win/timer.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecolumns.h"
#include "table/tablegeometry.h"
#include "table/tableclipboard.h"
#include "table/tablelines.h"
#include "table/window/tablecommandops.h"
#include "table/window/tablecontextmenus.h"
#include "tests/support/cputime.h"
#include "tests/support/timerscript.h"
#include "tests/table/window/tableinput_fixture.h"

namespace {

// One item of an open menu, as the user sees it.
struct SeenItem {
    int32_t id;
    std::string text;
    bool enabled;
    bool checked;
};
// The items of the menu and of its submenus (by the id of the item that
// opens them), in order; separators have id 0.
struct SeenMenu {
    std::vector<SeenItem> items;
    std::map<int32_t, std::vector<SeenItem>> submenus;
    int32_t left = -1; // the menu's left edge on the desktop

    const SeenItem* find(int32_t id) const {
        for (const SeenItem& i : items)
            if (i.id == id) return &i;
        for (const auto& [opener, list] : submenus)
            for (const SeenItem& i : list)
                if (i.id == id) return &i;
        return nullptr;
    }
    std::vector<int32_t> ids(int32_t submenu = 0) const {
        std::vector<int32_t> out;
        for (const SeenItem& i : submenu ? submenus.at(submenu) : items) out.push_back(i.id);
        return out;
    }
    std::vector<int32_t> checked(int32_t submenu) const {
        std::vector<int32_t> out;
        for (const SeenItem& i : submenus.at(submenu))
            if (i.checked) out.push_back(i.id);
        return out;
    }
};

std::vector<SeenItem> readItems(win::Hwnd menu) {
    std::vector<SeenItem> out;
    for (int32_t k = 0; k < win::menuItemCount(menu); ++k) {
        const auto id = static_cast<uint16_t>(win::menuItemIdAt(menu, k));
        if (id == 0) {
            out.push_back({0, "", false, false});
            continue;
        }
        out.push_back({id, win::queryMenuItemText(menu, id),
                       win::queryMenuItemAttr(menu, id, false, win::mia::disabled) == 0,
                       win::queryMenuItemAttr(menu, id, false, win::mia::checked) != 0});
    }
    return out;
}

SeenMenu readMenu(win::Hwnd menu) {
    SeenMenu seen{readItems(menu), {}};
    for (const SeenItem& i : seen.items)
        if (i.id)
            if (win::Hwnd sub = win::menuItemSubmenu(menu, static_cast<uint16_t>(i.id), false))
                seen.submenus[i.id] = readItems(sub);
    return seen;
}

// Down presses from "nothing highlighted" to the item at `index`: separators
// are passed over.
int32_t downsTo(const std::vector<SeenItem>& items, size_t index) {
    int32_t downs = 0;
    for (size_t k = 0; k <= index; ++k) downs += items[k].id != 0;
    return downs;
}

// The keys that choose item `id` of the menu: down to it (or to the item
// that opens its submenu, then right, which highlights the submenu's first
// item, and down from there), then Enter.
std::vector<uint16_t> keysToChoose(const SeenMenu& m, int32_t id) {
    std::vector<uint16_t> keys;
    auto downs = [&](int32_t n) { keys.insert(keys.end(), static_cast<size_t>(std::max(n, 0)), win::vk::down); };
    for (size_t k = 0; k < m.items.size(); ++k) {
        if (m.items[k].id == id) {
            downs(downsTo(m.items, k));
            keys.push_back(win::vk::enter);
            return keys;
        }
    }
    for (size_t k = 0; k < m.items.size(); ++k) {
        auto sub = m.submenus.find(m.items[k].id);
        if (sub == m.submenus.end()) continue;
        for (size_t j = 0; j < sub->second.size(); ++j) {
            if (sub->second[j].id != id) continue;
            downs(downsTo(m.items, k));
            keys.push_back(win::vk::right);
            downs(downsTo(sub->second, j) - 1);
            keys.push_back(win::vk::enter);
            return keys;
        }
    }
    ADD_FAILURE() << "no item " << id;
    keys.push_back(win::vk::esc);
    return keys;
}

std::string res(StringId id) { return getResString(id); }

// What the date format dialog slot was asked, and its answer.
struct FormatDialog {
    int calls = 0;
    std::string given;
    int16_t withNone = -1;
    std::string answer;
    int16_t confirmed = 1;
};
FormatDialog formatDialog;
int16_t fakeChooseDateFormat(char* format, int16_t withNone) {
    ++formatDialog.calls;
    formatDialog.given = format;
    formatDialog.withNone = withNone;
    if (formatDialog.confirmed) std::snprintf(format, 38, "%s", formatDialog.answer.c_str());
    return formatDialog.confirmed;
}

class TableContextMenuTest : public TableInputTest {
protected:
    win::Hwnd scripter = 0;

    void SetUp() override {
        TableInputTest::SetUp();
        timerscript::script.clear();
        timerscript::nextStep = 0;
        win::registerClass("tableMenuScript", timerscript::scriptProc, 0, 0);
        scripter = win::createWindow({.className = "tableMenuScript"});
        formatDialog = FormatDialog{};
        setTableCommandOps(nullptr);
    }
    void TearDown() override {
        win::destroyWindow(scripter);
        setTableCommandOps(nullptr);
        TableInputTest::TearDown();
    }

    // The menu gesture at a desktop point; while the menu is open it is
    // read, then the item `choose` is chosen with the keys (0: Esc). What
    // the open menu showed.
    SeenMenu openMenu(win::Point at, int32_t choose = 0) {
        return openMenuWith(at, 2, [choose](const SeenMenu& seen) {
            return choose ? keysToChoose(seen, choose) : std::vector<uint16_t>{win::vk::esc};
        });
    }
    // A click of the button at a desktop point; the menu it opens is read,
    // then the keys `keysFor` gives for it are pressed.
    SeenMenu openMenuWith(win::Point at, int button, std::function<std::vector<uint16_t>(const SeenMenu&)> keysFor) {
        SeenMenu seen;
        bool opened = false;
        timerscript::script = {[&] {
            const win::Hwnd menu = win::trackingMenu();
            if (!menu) return false;
            opened = true;
            seen = readMenu(menu);
            seen.left = win::test::toDesktop(menu, {0, 0}).x;
            for (uint16_t k : keysFor(seen)) win::test::queueKey(k);
            return true;
        }};
        timerscript::nextStep = 0;
        win::startTimer(scripter, 1, 30);
        win::test::queueMove(at);
        win::test::queueClick(at, button);
        // A key the menu passes over, so that the menu finds input waiting
        // and waits for the script.
        win::test::queueKey(win::vk::shift);
        win::test::processPending();
        EXPECT_TRUE(waitFor([] { return !win::test::hasQueuedInput() && win::trackingMenu() == 0; }));
        EXPECT_TRUE(opened) << "no menu opened";
        win::stopTimer(scripter, 1);
        return seen;
    }
    SeenMenu columnMenu(int32_t column, int32_t choose = 0) {
        return openMenu(columnHeaderPoint(column, numberBandTop()), choose);
    }
    SeenMenu lineMenu(int32_t line, int32_t choose = 0) { return openMenu(lineHeaderPoint(line), choose); }
    SeenMenu cellMenu(int32_t line, int32_t column, int32_t choose = 0) {
        return openMenu(cellPoint(line, column), choose);
    }
    void selectColumns(int32_t first, int32_t last) { selectCells(window, 0, first, doc->lineCount - 1, last, 0, 0); }
    void selectLines(int32_t first, int32_t last) { selectCells(window, first, 0, last, doc->columnCount - 1, 0, 0); }
    bool wholeColumns(int32_t first, int32_t last) const {
        return doc->selColumn1 == first && doc->selColumn2 == last && std::min(doc->selLine1, doc->selLine2) == 0 &&
               std::max(doc->selLine1, doc->selLine2) >= doc->lineCount - 1;
    }
    void setFormat(int32_t column, const char* format) {
        ColumnRecord& r = doc->columnRecords[static_cast<size_t>(column)];
        r.hasFormat = 1;
        std::snprintf(r.displayFormat, sizeof r.displayFormat, "%s", format);
    }
    // One new undo step with this menu text.
    void expectOneStep(int32_t before, StringId text) {
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_EQ(undoText(), text);
    }
};

} // namespace

TEST_F(TableContextMenuTest, AColumnMenuOutsideTheSelectionSelectsThatColumnInsideItKeepsIt) {
    selectOne(3, 2);
    SeenMenu m = columnMenu(5);
    EXPECT_TRUE(wholeColumns(5, 5)) << selection();
    // A narrow column's menu opens at its right edge, a wide one's at the pointer.
    ASSERT_LT(columnWidth(doc, 5), 200);
    EXPECT_EQ(m.left, at(columnLeftX(window, 5) + columnWidth(doc, 5), 0).x);
    EXPECT_EQ(m.find(columnmenu::deleteColumns)->text, "Delete " + res(ids::table::oneColumnWord));

    selectColumns(2, 4);
    m = columnMenu(3);
    EXPECT_TRUE(wholeColumns(2, 4)) << "kept: " << selection();
    EXPECT_EQ(m.find(columnmenu::deleteColumns)->text, "Delete " + res(ids::table::previewColumns));
    // A range of cells inside the clicked column widens to whole columns.
    selectCells(window, 4, 6, 9, 7, 1, 1);
    columnMenu(7);
    EXPECT_TRUE(wholeColumns(6, 7)) << selection();
    ASSERT_EQ(setColumnWidth(doc, 2, 240, 1), 1);
    win::test::processPending();
    const win::Point pointer = columnHeaderPoint(2, numberBandTop());
    EXPECT_EQ(columnMenu(2).left, pointer.x);
    EXPECT_TRUE(wholeColumns(2, 2)) << selection();

    // The menu's layout: role, axis and format submenus, then the column items.
    EXPECT_EQ(m.ids(),
              (std::vector<int32_t>{columnmenu::roleSubmenu, columnmenu::axisSubmenu, columnmenu::formatSubmenu, 0,
                                    columnmenu::insertColumn, columnmenu::deleteColumns}));
    EXPECT_EQ(m.ids(columnmenu::roleSubmenu), (std::vector<int32_t>{20, 21, 22, 23, 24, 25, 26, 27}));
    const std::string dev = res(ids::table::deviationWord);
    EXPECT_EQ(m.find(21)->text, "X");
    EXPECT_EQ(m.find(22)->text, "Y");
    EXPECT_EQ(m.find(25)->text, dev + "+");
    EXPECT_EQ(m.find(26)->text, dev + "-");
    EXPECT_EQ(m.checked(columnmenu::roleSubmenu), std::vector<int32_t>{20}) << "no role yet";
    EXPECT_EQ(m.checked(columnmenu::axisSubmenu), std::vector<int32_t>{30});
}

TEST_F(TableContextMenuTest, ARoleChosenForRightAxisColumnsGivesTheRightAxisVariant) {
    put(1, 2, "1");
    put(1, 3, "2");
    selectColumns(2, 3);
    int32_t steps = undoSteps();
    columnMenu(2, columnmenu::rightAxis);
    expectOneStep(steps, ids::table::columnRoles);
    EXPECT_EQ(isColumnOnRightAxis(doc, 2), 1);
    EXPECT_EQ(isColumnOnRightAxis(doc, 3), 1);
    EXPECT_EQ(isColumnOnRightAxis(doc, 4), 0);

    steps = undoSteps();
    SeenMenu m = columnMenu(3, 22); // Y
    EXPECT_EQ(m.checked(columnmenu::axisSubmenu), std::vector<int32_t>{31});
    expectOneStep(steps, ids::table::columnRoles);
    for (int32_t c : {2, 3}) {
        EXPECT_EQ(getColumnRoleKind(doc, c), ColumnRole::y) << c;
        EXPECT_EQ(isColumnOnRightAxis(doc, c), 1) << c;
        EXPECT_EQ(findColumnByRole(doc, 8, c - 1, 1, 7), c) << "YR " << c - 1;
    }
    EXPECT_EQ(columnRoleLabels(doc, 2).axis, res(ids::table::rightAxisText));

    // Reopened: Y and the right side are checked; a mixed range checks no role.
    m = columnMenu(2);
    EXPECT_EQ(m.checked(columnmenu::roleSubmenu), std::vector<int32_t>{22});
    EXPECT_EQ(m.checked(columnmenu::axisSubmenu), std::vector<int32_t>{31});
    selectColumns(3, 4);
    m = columnMenu(3);
    EXPECT_TRUE(m.checked(columnmenu::roleSubmenu).empty());
    EXPECT_TRUE(m.checked(columnmenu::axisSubmenu).empty());
    // On the left axis the same choice gives plain Y.
    selectColumns(4, 4);
    columnMenu(4, 22);
    EXPECT_EQ(getColumnRoleKind(doc, 4), ColumnRole::y);
    EXPECT_EQ(isColumnOnRightAxis(doc, 4), 0);
    EXPECT_EQ(isColumnOnRightAxis(doc, 3), 1);

    // Each menu choice is one step back.
    undoStep(window);
    EXPECT_EQ(getColumnRoleKind(doc, 4), 0);
    EXPECT_EQ(getColumnRoleKind(doc, 3), ColumnRole::y);
    undoStep(window);
    EXPECT_EQ(getColumnRoleKind(doc, 2), 0);
    EXPECT_EQ(isColumnOnRightAxis(doc, 2), 1);
}

TEST_F(TableContextMenuTest, TheFormatSubmenuListsNoneTheRememberedAndTheTablesFormats) {
    openTable(30, 24);
    std::snprintf(tablePreferences.menuFormats[0], 40, "%s", "DD.MM.YYYY");
    std::snprintf(tablePreferences.menuFormats[1], 40, "%s", "hh:mm:ss");
    setFormat(2, "MM.YYYY");
    setFormat(3, "MM.YYYY");
    setFormat(5, "hh:mm:ss"); // remembered already: listed once
    for (int32_t c = 8; c < 20; ++c) setFormat(c, ("F" + std::to_string(c)).c_str());

    selectColumns(2, 3);
    SeenMenu m = columnMenu(3);
    const std::vector<int32_t> ids = m.ids(columnmenu::formatSubmenu);
    // "none", ten names, a separator and "other format".
    ASSERT_EQ(ids.size(), 13u);
    EXPECT_EQ(ids.front(), columnmenu::noFormat);
    EXPECT_EQ(ids[11], 0);
    EXPECT_EQ(ids.back(), columnmenu::otherFormat);
    const auto& items = m.submenus.at(columnmenu::formatSubmenu);
    EXPECT_EQ(items[0].text, res(ids::table::noneWord));
    const std::vector<std::string> names = {"DD.MM.YYYY", "hh:mm:ss", "MM.YYYY", "F8",  "F9",
                                            "F10",        "F11",      "F12",     "F13", "F14"};
    for (size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(items[k + 1].text, names[k]) << k;
        EXPECT_EQ(items[k + 1].id, columnmenu::firstFormat + static_cast<int32_t>(k));
    }
    EXPECT_EQ(m.checked(columnmenu::formatSubmenu), std::vector<int32_t>{44}) << "the format both columns have";
    EXPECT_TRUE(m.find(columnmenu::otherFormat)->enabled) << "the table window's own format dialog";

    // A column without format checks "none"; a mixed range checks nothing.
    m = columnMenu(6);
    EXPECT_EQ(m.checked(columnmenu::formatSubmenu), std::vector<int32_t>{columnmenu::noFormat});
    selectColumns(4, 5);
    m = columnMenu(5);
    EXPECT_TRUE(m.checked(columnmenu::formatSubmenu).empty());

    // Choosing a listed name gives it to every selected column, widened to
    // show it, as one step.
    const int32_t steps = undoSteps();
    doc->columnRecords[4].formula = "C1*2";
    columnMenu(4, 42);
    expectOneStep(steps, ids::table::displayFormat);
    for (int32_t c : {4, 5}) {
        EXPECT_EQ(doc->columnRecords[static_cast<size_t>(c)].hasFormat, 1) << c;
        EXPECT_STREQ(doc->columnRecords[static_cast<size_t>(c)].displayFormat, "DD.MM.YYYY") << c;
        EXPECT_GE(columnWidth(doc, c), requiredColumnWidth(window, c)) << c;
    }
    EXPECT_EQ(doc->columnRecords[4].formula, "C1*2") << "the rest of the record stays";
    EXPECT_STREQ(doc->columnRecords[3].displayFormat, "MM.YYYY");
    undoStep(window);
    EXPECT_EQ(doc->columnRecords[4].hasFormat, 0);
    EXPECT_STREQ(doc->columnRecords[5].displayFormat, "hh:mm:ss");
}

TEST_F(TableContextMenuTest, OtherFormatRunsTheDialogAndItsNoneWordClears) {
    static constexpr TableCommandOps kFakeDialog{.chooseDateFormat = fakeChooseDateFormat};
    setTableCommandOps(&kFakeDialog);
    setFormat(3, "YY");
    selectColumns(3, 4);
    formatDialog.answer = "DDDD hh:mm";
    int32_t steps = undoSteps();
    SeenMenu m = columnMenu(3, columnmenu::otherFormat);
    EXPECT_TRUE(m.find(columnmenu::otherFormat)->enabled);
    EXPECT_EQ(formatDialog.calls, 1);
    EXPECT_EQ(formatDialog.given, "YY") << "starts from the anchor column's format";
    EXPECT_EQ(formatDialog.withNone, 1);
    expectOneStep(steps, ids::table::displayFormat);
    EXPECT_STREQ(doc->columnRecords[3].displayFormat, "DDDD hh:mm");
    EXPECT_STREQ(doc->columnRecords[4].displayFormat, "DDDD hh:mm");

    // The dialog's "none" is no format; a cancelled dialog changes nothing.
    formatDialog.answer = res(ids::table::noneWord);
    steps = undoSteps();
    columnMenu(4, columnmenu::otherFormat);
    expectOneStep(steps, ids::table::displayFormat);
    EXPECT_EQ(doc->columnRecords[3].hasFormat, 0);
    EXPECT_STREQ(doc->columnRecords[4].displayFormat, "");
    formatDialog.confirmed = 0;
    steps = undoSteps();
    columnMenu(4, columnmenu::otherFormat);
    EXPECT_EQ(formatDialog.given, res(ids::table::noneWord));
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(TableContextMenuTest, InsertAndDeleteColumnWorkAtTheClickedColumn) {
    put(1, 3, "c3");
    put(1, 4, "c4");
    int32_t steps = undoSteps();
    columnMenu(3, columnmenu::insertColumn);
    EXPECT_EQ(cell(1, 3), "");
    EXPECT_EQ(cell(1, 4), "c3");
    EXPECT_EQ(undoSteps(), steps + 1);
    selectColumns(4, 5);
    columnMenu(5, columnmenu::deleteColumns);
    EXPECT_EQ(cell(1, 4), "");
    EXPECT_EQ(undoSteps(), steps + 2);
    undoStep(window);
    EXPECT_EQ(cell(1, 5), "c4");
}

TEST_F(TableContextMenuTest, ChooseAndUnchooseAreEnabledByTheSelectedLines) {
    SeenMenu m = lineMenu(5);
    EXPECT_EQ(selection(), (Sel{5, 0, 5, doc->columnCount - 1}));
    EXPECT_EQ(m.ids(), (std::vector<int32_t>{linemenu::insertLines, linemenu::deleteLines, 0, linemenu::choose,
                                             linemenu::unchoose}));
    EXPECT_FALSE(m.find(linemenu::choose)->enabled) << "every selected line is chosen";
    EXPECT_TRUE(m.find(linemenu::unchoose)->enabled);
    EXPECT_EQ(m.find(linemenu::unchoose)->text, "Unchoose " + res(ids::table::oneLineWord));

    int32_t steps = undoSteps();
    lineMenu(5, linemenu::unchoose);
    expectOneStep(steps, ids::table::unchooseLines);
    EXPECT_EQ(isLineChosen(doc, 5), 0);

    m = lineMenu(5);
    EXPECT_TRUE(m.find(linemenu::choose)->enabled);
    EXPECT_FALSE(m.find(linemenu::unchoose)->enabled);
    // Lines 4 to 6: some chosen, one not; the click inside keeps them.
    selectLines(4, 6);
    m = lineMenu(6);
    EXPECT_EQ(selection(), (Sel{4, 0, 6, doc->columnCount - 1}));
    EXPECT_TRUE(m.find(linemenu::choose)->enabled);
    EXPECT_TRUE(m.find(linemenu::unchoose)->enabled);
    EXPECT_EQ(m.find(linemenu::choose)->text, "Choose " + res(ids::table::previewLines));
    steps = undoSteps();
    lineMenu(4, linemenu::choose);
    expectOneStep(steps, ids::table::chooseLines);
    for (int32_t line : {4, 5, 6}) EXPECT_EQ(isLineChosen(doc, line), 1) << line;
    undoStep(window);
    EXPECT_EQ(isLineChosen(doc, 5), 0);
    EXPECT_EQ(isLineChosen(doc, 4), 1);

    // Outside the selection the clicked line alone is selected.
    lineMenu(9);
    EXPECT_EQ(selection(), (Sel{9, 0, 9, doc->columnCount - 1}));
}

TEST_F(TableContextMenuTest, TheLineMenuInsertsAndDeletesWholeLines) {
    put(3, 1, "l3");
    put(3, 0, "name3");
    const int32_t lines = doc->lineCount;
    lineMenu(3, linemenu::insertLines);
    EXPECT_EQ(cell(4, 1), "l3");
    EXPECT_EQ(cell(3, 1), "");
    EXPECT_EQ(doc->lineCount, lines + 1);
    lineMenu(3, linemenu::deleteLines);
    EXPECT_EQ(cell(3, 1), "l3");
    undoStep(window);
    EXPECT_EQ(cell(4, 1), "l3");
}

TEST_F(TableContextMenuTest, TheCellMenuSelectsTheClickedCellOrKeepsTheSelection) {
    put(2, 2, "a");
    put(3, 2, "b");
    put(2, 3, "c");
    selectOne(7, 7);
    SeenMenu m = cellMenu(2, 2);
    EXPECT_EQ(selection(), (Sel{2, 2, 2, 2}));
    EXPECT_EQ(m.left, cellPoint(2, 2).x - 16) << "16 left of the pointer";
    EXPECT_EQ(m.ids(),
              (std::vector<int32_t>{cellmenu::cut, cellmenu::copy, cellmenu::paste, cellmenu::clear, 0, cellmenu::font,
                                    0, cellmenu::insertCells, cellmenu::deleteCells, cellmenu::editCell}));
    EXPECT_TRUE(m.find(cellmenu::editCell)->enabled);
    EXPECT_EQ(m.find(cellmenu::insertCells)->text, "Insert " + res(ids::table::cellWord));

    selectCells(window, 2, 2, 3, 3, 1, 1);
    m = cellMenu(3, 2);
    EXPECT_EQ(selection(), (Sel{2, 2, 3, 3})) << "inside: kept";
    EXPECT_FALSE(m.find(cellmenu::editCell)->enabled);
    EXPECT_EQ(m.find(cellmenu::deleteCells)->text, "Delete " + res(ids::table::cellsWord));

    // "Delete cells" moves the later cells of the selected columns up.
    put(5, 2, "five");
    put(5, 4, "stays");
    const int32_t steps = undoSteps();
    cellMenu(2, 3, cellmenu::deleteCells);
    EXPECT_EQ(cell(3, 2), "five");
    EXPECT_EQ(cell(5, 4), "stays");
    EXPECT_EQ(undoSteps(), steps + 1);
    undoStep(window);
    EXPECT_EQ(cell(2, 2), "a");

    // Delete contents empties the selection; edit keeps the cell's text.
    selectCells(window, 2, 2, 3, 3, 1, 1);
    cellMenu(2, 2, cellmenu::clear);
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(cell(3, 3), "");
    EXPECT_EQ(cell(5, 2), "five");
    EXPECT_EQ(undoText(), ids::table::deletion);
    undoStep(window);
    EXPECT_EQ(cell(2, 2), "a") << "one step takes the whole selection back";
    EXPECT_EQ(cell(2, 3), "c");
    cellMenu(5, 2, cellmenu::editCell);
    ASSERT_TRUE(editing());
    EXPECT_EQ(selection(), (Sel{5, 2, 5, 2}));
    type("!");
    finishCellEdit(window);
    EXPECT_EQ(cell(5, 2), "five!");
}

// A click on a column's role cell opens the list of roles with the
// column's role checked and under the pointer: Down and Enter step to the
// next role (the roles in their old click order), any role is one choice
// away, each change is one undo step, and the role the column has already
// changes nothing.
TEST_F(TableContextMenuTest, TheRoleCellOffersItsRolesInAListThatTheKeysStepThrough) {
    const Rect r = cellRect(window, 0, 2);
    // Away from the axis mark at the cell's left end.
    const win::Point roleCell = at(r.x + r.w - 5, doc->roleLineTop + doc->unitHeight / 2);
    const auto pressing = [](std::vector<uint16_t> keys) { return [keys](const SeenMenu&) { return keys; }; };
    const auto checkedItems = [](const SeenMenu& m) {
        std::vector<int32_t> out;
        for (const SeenItem& i : m.items)
            if (i.checked) out.push_back(i.id);
        return out;
    };
    const std::vector<uint8_t> cycle = {ColumnRole::y,
                                        ColumnRole::x,
                                        ColumnRole::z,
                                        ColumnRole::deviation,
                                        ColumnRole::deviationPlus,
                                        ColumnRole::deviationMinus,
                                        ColumnRole::deviationX,
                                        ColumnRole::none};
    int32_t steps = undoSteps();
    uint8_t before = ColumnRole::none;
    for (uint8_t kind : cycle) {
        SCOPED_TRACE(static_cast<int>(kind));
        const SeenMenu m = openMenuWith(roleCell, 1, pressing({win::vk::down, win::vk::enter}));
        EXPECT_EQ(m.ids(), (std::vector<int32_t>{50, 51, 52, 53, 54, 55, 56, 57}));
        EXPECT_EQ(checkedItems(m), std::vector<int32_t>{rolelist::firstRole + before});
        EXPECT_EQ(getColumnRoleKind(doc, 2), kind);
        EXPECT_EQ(undoSteps(), ++steps);
        EXPECT_EQ(undoText(), ids::table::columnRoles);
        before = kind;
    }
    EXPECT_TRUE(doc->flags & tableflag::modified);

    // The texts; three steps down, one up; the column's own role and Esc
    // change nothing.
    SeenMenu m = openMenuWith(roleCell, 1, pressing({win::vk::down, win::vk::down, win::vk::down, win::vk::enter}));
    const std::string dev = res(ids::table::deviationWord);
    const std::vector<std::string> texts = {res(ids::table::noRoleWord),    "Y", "X", "Z", dev, dev + "+", dev + "-",
                                            res(ids::table::xDeviationWord)};
    ASSERT_EQ(m.items.size(), texts.size());
    for (size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(m.items[k].text, texts[k]);
    EXPECT_EQ(getColumnRoleKind(doc, 2), ColumnRole::z);
    EXPECT_EQ(undoSteps(), ++steps);
    openMenuWith(roleCell, 1, pressing({win::vk::up, win::vk::enter}));
    EXPECT_EQ(getColumnRoleKind(doc, 2), ColumnRole::x);
    EXPECT_EQ(undoSteps(), ++steps);
    openMenuWith(roleCell, 1, pressing({win::vk::enter}));
    openMenuWith(roleCell, 1, pressing({win::vk::esc}));
    EXPECT_EQ(getColumnRoleKind(doc, 2), ColumnRole::x);
    EXPECT_EQ(undoSteps(), steps) << "the role it had is no change";
    undoStep(window);
    EXPECT_EQ(getColumnRoleKind(doc, 2), ColumnRole::z) << "one undo takes one step back";

    // A column on the right axis keeps its side; the axis mark still
    // toggles the side without a list.
    ASSERT_EQ(setColumnRole(doc, 3, ColumnRole::y + 7, 0), 1);
    const Rect r3 = cellRect(window, 0, 3);
    openMenuWith(at(r3.x + r3.w - 5, doc->roleLineTop + doc->unitHeight / 2), 1,
                 pressing({win::vk::down, win::vk::down, win::vk::enter}));
    EXPECT_EQ(getColumnRoleKind(doc, 3), ColumnRole::z);
    EXPECT_EQ(isColumnOnRightAxis(doc, 3), 1);

    // Column 0 has no role: a beep and no list.
    win::test::clearTones();
    const Rect zero = cellRect(window, 0, 0);
    win::test::click(at(zero.x + zero.w - 5, doc->roleLineTop + doc->unitHeight / 2));
    EXPECT_EQ(win::test::tones().size(), 1u);
    EXPECT_EQ(getColumnRoleKind(doc, 0), ColumnRole::none);
}

TEST_F(TableContextMenuTest, PasteIsEnabledByTheClipboard) {
    // The clipboard keeps the copied block, as in the program.
    startTableModule();
    put(2, 2, "x");
    const bool before = canPaste() != 0;
    SeenMenu m = cellMenu(2, 2, cellmenu::copy);
    EXPECT_EQ(m.find(cellmenu::paste)->enabled, before);
    m = cellMenu(4, 4, cellmenu::paste);
    EXPECT_TRUE(m.find(cellmenu::paste)->enabled);
    EXPECT_EQ(cell(4, 4), "x");
    endTableModule();
}

// Opening the menus on a table of a million lines and many columns, with
// everything selected, and choosing for all of it stays linear.
TEST_F(TableContextMenuTest, MenusOnALargeTableStayLinear) {
    constexpr int32_t kLines = 1000000, kColumns = 50000;
    openTable(kLines, kColumns);
    ASSERT_EQ(doc->lineCount, kLines);
    ASSERT_EQ(doc->columnCount, kColumns);
    for (int32_t c = 1; c < kColumns; c += 3) setFormat(c, "MM");
    setLineChosen(doc, kLines - 1, 0);
    const double start = testsupport::processCpuSeconds();
    selectColumns(1, kColumns - 1);
    SeenMenu m = columnMenu(1, 43);
    EXPECT_EQ(m.ids(columnmenu::formatSubmenu).size(), 6u);
    selectLines(1, kLines - 1);
    m = lineMenu(1, linemenu::choose);
    EXPECT_TRUE(m.find(linemenu::choose)->enabled) << "the last line is not chosen";
    const double seconds = testsupport::processCpuSeconds() - start;
    EXPECT_STREQ(doc->columnRecords[kColumns - 1].displayFormat, "hh:mm:ss");
    EXPECT_EQ(isLineChosen(doc, kLines - 1), 1);
    EXPECT_LT(seconds, 60.0);
}

// The dialogs of the table commands as a user meets them: a script fills the
// fields and presses OK or Cancel, then the table, its undo step and the
// remembered choices are checked. Entries the dialog cannot use show a
// message and leave it open with nothing changed.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tablecommands.h"
#include "table/tableprefs.h"
#include "table/tabletitles.h"
#include "table/window/tablecommanddialogs.h"
#include "tests/views/dialog_fixture.h"
#include "tests/table/tablefixture.h"

namespace tablecommanddialogs_test {

namespace {

using Step = std::function<void(QplForm*)>;

// Item numbers of the forms, as the user sees them.
namespace sortform {
// These numbers index the form's items directly, as isEnabled does with f->items, so they must
// follow the order of the items in the form. After a reordering the scripts would still compile
// but click and read other controls.
constexpr int16_t ascending = 4, descending = 5, byNumber = 7, byText = 8, column = 9, ok = 10, cancel = 11;
}
namespace fillform {
// The series test also checks items 9 and 12 by bare number, so a renumbering of this form has to
// reach those checks too.
constexpr int16_t months = 2, numbers = 3, start = 5, end = 6, step = 7, decimals = 8, ok = 13, cancel = 14,
                  decimalPoint = 16;
}
namespace formatform {
constexpr int16_t decimals = 3, round = 5, pad = 6, comma = 7, ok = 8, cancel = 9;
}
namespace titleform {
// The titles test reads the three fields as items 3 + k, so first, second and third must stay
// consecutive.
constexpr int16_t first = 3, second = 4, third = 5, ok = 9, cancel = 10;
}

// Reads at most 199 characters and the final zero. typeInto derives its number of backspaces from
// this length, so a longer entry would not be emptied completely.
std::string fieldText(QplForm* f, int16_t item) {
    char text[200] = "";
    getFormItemText(f, item, text, sizeof text);
    return text;
}

bool isEnabled(QplForm* f, int16_t item) { return (f->items[item].state & itemstate::disabled) == 0; }

// Clicks into the entry, empties it and types the text, as the user does.
void typeInto(QplForm* f, int16_t item, const std::string& text) {
    // The click gives the entry the focus but can put the caret anywhere in the text. End moves it
    // behind the last character, so that the backspaces reach everything.
    win::test::queueClick(itemCentre(f, item));
    win::test::queueKey(win::vk::end);
    // The length is read once, before the queued keys have acted on the field. A second typeInto
    // on the same field within one step would therefore count the old text. For "2" two backspaces
    // are queued; the extra one does nothing in an empty entry.
    for (size_t i = fieldText(f, item).size() + 1; i > 0; --i) win::test::queueKey(win::vk::backspace);
    win::test::queueText(text);
}

// This only queues the click. Its effect on the form can be checked in the next step of the
// script, not in the one that calls it.
void clickItem(QplForm* f, int16_t item) { win::test::queueClick(itemCentre(f, item)); }

// The position in the list is the line number. A nullptr skips its line and leaves the cell as it
// is, and lines beyond the end of the list are not touched.
void setColumn(TableDocument* doc, int32_t column, const std::vector<const char*>& texts) {
    for (size_t l = 0; l < texts.size(); ++l)
        if (texts[l])
            putCellText(doc, static_cast<int32_t>(l), column, texts[l], static_cast<int32_t>(std::strlen(texts[l])));
}

// Both ends are included, and an empty cell shows as nothing between two bars: "value", "" and
// "10" give "value||10".
std::string columnTexts(const TableDocument* doc, int32_t column, int32_t first, int32_t last) {
    std::string out;
    for (int32_t l = first; l <= last; ++l) out += std::string(l > first ? "|" : "") + getCellText(doc, l, column);
    return out;
}

// Compares field by field, so a field added to TableCommandSettings has to be added here as well.
// Otherwise the cancel and refusal tests would not notice that it changed.
bool sameSettings(const TableCommandSettings& a, const TableCommandSettings& b) {
    return a.reformatDecimals == b.reformatDecimals && a.reformatRound == b.reformatRound &&
           a.reformatPad == b.reformatPad && a.reformatComma == b.reformatComma && a.sortAscending == b.sortAscending &&
           a.sortByNumber == b.sortByNumber && a.fillNumbers == b.fillNumbers && a.fillStart == b.fillStart &&
           a.fillEnd == b.fillEnd && a.fillStep == b.fillStep && a.fillDecimals == b.fillDecimals &&
           a.fillDecimalPoint == b.fillDecimalPoint;
}

// Gives each test an empty table in a fake window, with preferences and remembered choices at
// their defaults. A test fills the table, drives one command through run and then compares
// snapshots, settings and the undo list. The fixture owns the document.
class TableDialogTest : public DialogTest {
protected:
    FakeTableWindow fake;
    TableDocument* doc = nullptr;

    void SetUp() override {
        // The base class comes first because the script's window class is registered with the
        // window system it sets up.
        DialogTest::SetUp();
        // The script's timer class, registered anew with every window system.
        win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        installFakeTableWindowOps();
        // Preferences and remembered choices are globals that outlive a test. Without the reset,
        // the choices confirmed in one test would be the ones shown in the next, and the checks of
        // the default values would depend on the order of the tests.
        tablePreferences = TablePreferences{};
        tableCommandSettings = TableCommandSettings{};
        doc = newTableDocument();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use doc without checking it.
        ASSERT_NE(doc, nullptr);
        fake.show(doc);
        doc->defaultColumnWidth = doc->minColumnWidth = 60;
        doc->defaultLineHeight = doc->minLineHeight = doc->unitHeight = 20;
        // Each character gets the same advance, so widths summed from this table depend only on
        // the length of the text: 10 characters make 70, more than the default column width of 60.
        for (auto& w : doc->charWidths) w.advance = 7;
        // The tests go on to fill the table with direct calls and still expect exactly one undo
        // entry after a command. Those calls must therefore leave no entry of their own.
        switchTableUndo(doc, 1);
    }
    void TearDown() override {
        // Teardown runs against the order of SetUp: the undo entries go while the document still
        // exists, then the document, then the global window ops, and the window system last.
        clearFakeUndoList(fake);
        deleteTableDocument(doc);
        setTableWindowOps(nullptr);
        DialogTest::TearDown();
    }
    std::string snapshot() const { return tableSnapshot(doc); }
    // The command returns only when its dialog has closed, so the last step has to close it with
    // OK, Cancel or Esc. The result is 1 for a confirmed dialog and 0 for a cancelled one.
    int16_t run(std::vector<Step> steps, int16_t (*command)(TableDocument*)) {
        return runScripted(std::move(steps), [&] { return command(doc); });
    }
    // The command's one undo step: undo gives `before` back exactly, redo
    // what the command left.
    void expectOneUndoStep(StringId menuText, const std::string& before) {
        // The count covers the whole list, so a test that runs a second command clears the list
        // first. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(fake.undoList.size(), 1u);
        EXPECT_EQ(fake.undoList[0].menuText, menuText);
        const std::string after = snapshot();
        ASSERT_TRUE(undoTable(fake));
        EXPECT_EQ(snapshot(), before);
        // The redo also puts the table back as the command left it, so the caller can continue
        // from that state.
        ASSERT_TRUE(redoTable(fake));
        EXPECT_EQ(snapshot(), after);
    }
    // A refused entry: the message, the dialog still open (the next step
    // runs in it), Cancel, and nothing changed.
    void expectRefused(int16_t (*command)(TableDocument*), const std::function<void(QplForm*)>& fill, int16_t ok,
                       int16_t cancel, StringId message) {
        const std::string before = snapshot();
        // A copy, because the command works on the global itself. It is compared at the end to
        // show that a refused entry is not remembered.
        const TableCommandSettings settings = tableCommandSettings;
        clearShownMessages();
        std::vector<StringId> shown;
        const int16_t result = run({[&](QplForm* f) { fill(f); }, [&](QplForm* f) { clickItem(f, ok); },
                                    [&](QplForm* f) {
                                        // The messages are collected inside the dialog. If OK had
                                        // closed it, this step would not run in it, shown would
                                        // stay empty and the comparison with the expected message
                                        // would fail.
                                        shown = shownMessageIds();
                                        clickItem(f, cancel);
                                    }},
                                   command);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(shown, std::vector<StringId>{message});
        EXPECT_EQ(snapshot(), before);
        // This needs an empty undo list at the start. The loops over several bad entries rely on
        // each refused case leaving the list empty for the next.
        EXPECT_TRUE(fake.undoList.empty());
        EXPECT_EQ(doc->undoDepth, 0);
        EXPECT_TRUE(sameSettings(tableCommandSettings, settings));
    }
};

// A table of 9 lines x 4 columns: names in line 0, numbers in column 2 and
// tags that move along in column 3.
void fillSortTable(TableDocument* doc) {
    resizeTable(doc, 9, 4);
    setColumn(doc, 2, {"value", "3", nullptr, "abc", "-1", "10", "2x", "7"});
    setColumn(doc, 3, {"tag", "a", "b", "c", "d", "e", "f", "g"});
    doc->selLine1 = 4, doc->selColumn1 = 2, doc->selLine2 = 1, doc->selColumn2 = 3;
}

} // namespace

TEST_F(TableDialogTest, SortShowsTheRememberedChoicesAndSortsByTheChosenColumn) {
    fillSortTable(doc);
    const std::string before = snapshot();
    std::string shownColumn;
    bool ascending = false, byNumber = false;
    const int16_t result = run({[&](QplForm* f) {
                                    // The first step reads the fields before its own clicks act,
                                    // so these are the values the dialog opened with.
                                    shownColumn = fieldText(f, sortform::column);
                                    ascending = isFormItemChecked(f, sortform::ascending);
                                    byNumber = isFormItemChecked(f, sortform::byNumber);
                                    clickItem(f, sortform::descending);
                                },
                                [&](QplForm* f) { clickItem(f, sortform::ok); }},
                               sortTableByColumn);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shownColumn, "2");
    EXPECT_TRUE(ascending);
    EXPECT_TRUE(byNumber);
    // Descending by number: the empty cell first, "abc" as 0.
    EXPECT_EQ(columnTexts(doc, 2, 0, 8), "value||10|7|3|2x|abc|-1|");
    // The tags prove that whole lines moved: 10, 7, 3, "2x" as 2, "abc" as 0 and -1 carry e, g, a,
    // f, c, d, with b of the empty cell in front.
    EXPECT_EQ(columnTexts(doc, 3, 1, 7), "b|e|g|a|f|c|d");
    EXPECT_EQ(tableCommandSettings.sortAscending, 0);
    EXPECT_EQ(tableCommandSettings.sortByNumber, 1);
    expectOneUndoStep(ids::table::sorting, before);

    // The next sort starts from the remembered choices; by text, another column.
    clearFakeUndoList(fake);
    bool descendingShown = false;
    ASSERT_EQ(run({[&](QplForm* f) {
                       descendingShown = isFormItemChecked(f, sortform::descending);
                       clickItem(f, sortform::byText);
                       clickItem(f, sortform::ascending);
                       // The dialog does not open with column 3 here, so the field has to be
                       // typed. Sorting the tags as text in ascending order brings the lines back
                       // to a to g.
                       typeInto(f, sortform::column, "3");
                   },
                   [&](QplForm* f) { clickItem(f, sortform::ok); }},
                  sortTableByColumn),
              1);
    EXPECT_TRUE(descendingShown);
    EXPECT_EQ(columnTexts(doc, 3, 1, 7), "a|b|c|d|e|f|g");
    EXPECT_EQ(tableCommandSettings.sortAscending, 1);
    EXPECT_EQ(tableCommandSettings.sortByNumber, 0);
}

TEST_F(TableDialogTest, SortCancelledChangesNothing) {
    fillSortTable(doc);
    const std::string before = snapshot();
    const int16_t result = run({[&](QplForm* f) {
                                    clickItem(f, sortform::descending);
                                    clickItem(f, sortform::byText);
                                },
                                [&](QplForm* f) { clickItem(f, sortform::cancel); }},
                               sortTableByColumn);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fake.undoList.empty());
    // SetUp put the settings at their defaults, so any choice kept from the cancelled dialog would
    // show here.
    EXPECT_TRUE(sameSettings(tableCommandSettings, TableCommandSettings{}));
    // Esc too.
    EXPECT_EQ(run({[&](QplForm*) { win::test::queueKey(win::vk::esc); }}, sortTableByColumn), 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TableDialogTest, SortRefusesAColumnTheTableDoesNotHave) {
    fillSortTable(doc);
    // The table has columns 0 to 3, so "4" is the first number outside it. The other entries are
    // far outside, negative, not whole, not a number and empty.
    for (const char* column : {"4", "99", "-1", "1.5", "abc", ""}) {
        SCOPED_TRACE(column);
        expectRefused(
            sortTableByColumn,
            [&](QplForm* f) {
                // This click differs from the default of ascending. Without it, a command that
                // stored the choices before checking the column would pass unnoticed.
                clickItem(f, sortform::descending);
                typeInto(f, sortform::column, column);
            },
            sortform::ok, sortform::cancel, ids::table::sortColumnOutside);
    }
}

TEST_F(TableDialogTest, FillSeriesOfNumbersFromTheDialog) {
    resizeTable(doc, 3, 3);
    setCellText(doc, 6, 2, "keep", 0);
    // The selection runs from column 2 back to column 1, and the series is expected in column 2:
    // the column where the selection began counts, not the leftmost one.
    doc->selLine1 = 2, doc->selColumn1 = 2, doc->selLine2 = 1, doc->selColumn2 = 1;
    const std::string before = snapshot();
    bool disabledWithMonths = false, enabledWithNumbers = false;
    std::string shown;
    const int16_t result =
        run({[&](QplForm* f) {
                 EXPECT_TRUE(isFormItemChecked(f, fillform::months));
                 disabledWithMonths = !isEnabled(f, fillform::start) && !isEnabled(f, fillform::decimals) &&
                                      !isEnabled(f, fillform::decimalPoint) && !isEnabled(f, 9);
                 shown = fieldText(f, fillform::start) + " " + fieldText(f, fillform::end) + " " +
                         fieldText(f, fillform::step) + " " + fieldText(f, fillform::decimals);
                 clickItem(f, fillform::numbers);
             },
             [&](QplForm* f) {
                 // This has to be a step of its own, because the click on "numbers" queued before
                 // it acts only after that step has returned.
                 enabledWithNumbers = isEnabled(f, fillform::start) && isEnabled(f, fillform::decimals) &&
                                      isEnabled(f, fillform::decimalPoint) && isEnabled(f, 12);
                 typeInto(f, fillform::start, "10");
                 // Comma and point are both accepted as the decimal sign, here and in the next
                 // entry. The step is typed as positive; the series runs down because the end is
                 // below the start. It gives 10, 7.5, 5 and 2.5, and stops since the next value,
                 // 0, would pass 0.5.
                 typeInto(f, fillform::end, "0,5");
                 typeInto(f, fillform::step, "2.5");
                 typeInto(f, fillform::decimals, "1");
             },
             [&](QplForm* f) { clickItem(f, fillform::ok); }},
            fillSeries);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, "0 10 1 0");
    EXPECT_TRUE(disabledWithMonths);
    EXPECT_TRUE(enabledWithNumbers);
    // Descending by 2.5, with a decimal comma (the decimal point is off).
    EXPECT_EQ(columnTexts(doc, 2, 1, 6), "10|7,5|5|2,5||keep");
    const TableCommandSettings& s = tableCommandSettings;
    EXPECT_EQ(s.fillNumbers, 1);
    // 10, 0.5 and 2.5 have exact binary values, so comparing them with == is reliable here.
    EXPECT_EQ(s.fillStart, 10.0);
    EXPECT_EQ(s.fillEnd, 0.5);
    EXPECT_EQ(s.fillStep, 2.5);
    EXPECT_EQ(s.fillDecimals, 1);
    EXPECT_EQ(s.fillDecimalPoint, 0);
    expectOneUndoStep(ids::table::fillingSeries, before);

    // The remembered series is shown again; the decimal point this time.
    clearFakeUndoList(fake);
    std::string again;
    ASSERT_EQ(run({[&](QplForm* f) {
                       again = fieldText(f, fillform::start) + " " + fieldText(f, fillform::end) + " " +
                               fieldText(f, fillform::step) + " " + fieldText(f, fillform::decimals);
                       EXPECT_TRUE(isFormItemChecked(f, fillform::numbers));
                       clickItem(f, fillform::decimalPoint);
                   },
                   [&](QplForm* f) { clickItem(f, fillform::ok); }},
                  fillSeries),
              1);
    // The end was typed as "0,5" but comes back with a point: the number is remembered, not the
    // text.
    EXPECT_EQ(again, "10 0.5 2.5 1");
    EXPECT_EQ(columnTexts(doc, 2, 1, 4), "10|7.5|5|2.5");
    EXPECT_EQ(tableCommandSettings.fillDecimalPoint, 1);
}

TEST_F(TableDialogTest, FillSeriesOfMonthNamesKeepsTheRememberedNumbers) {
    resizeTable(doc, 3, 3);
    doc->selColumn1 = 1;
    // With this set the dialog opens on numbers, so the script has to switch to months, and the
    // start value of 5 can be seen to outlast a month series.
    tableCommandSettings.fillNumbers = 1;
    tableCommandSettings.fillStart = 5;
    const std::string before = snapshot();
    ASSERT_EQ(run({[&](QplForm* f) { clickItem(f, fillform::months); },
                   [&](QplForm* f) {
                       EXPECT_FALSE(isEnabled(f, fillform::step));
                       clickItem(f, fillform::ok);
                   }},
                  fillSeries),
              1);
    EXPECT_EQ(columnTexts(doc, 1, 1, 13),
              "January|February|March|April|May|June|July|August|September|October|November|December|");
    EXPECT_EQ(tableCommandSettings.fillNumbers, 0);
    EXPECT_EQ(tableCommandSettings.fillStart, 5.0);
    expectOneUndoStep(ids::table::fillingSeries, before);
}

TEST_F(TableDialogTest, FillSeriesRefusesEntriesItCannotUse) {
    resizeTable(doc, 4, 3);
    setColumn(doc, 1, {"name", "1", "2"});
    doc->selColumn1 = 1;
    struct Case {
        const char* name;
        const char *start, *end, *step, *decimals;
        StringId message;
    };
    // Each row spoils the input in one way, so the message can be traced to its cause. 1e999 is
    // beyond the range of a double. Near 1e20 neighbouring doubles are 16384 apart, so adding 1
    // changes nothing and the series would never reach its end. From 0 to 1000000 there are
    // 1000001 values.
    const Case cases[] = {
        {"start not a number", "abc", "10", "1", "0", ids::table::seriesNotNumbers},
        {"end empty", "0", "", "1", "0", ids::table::seriesNotNumbers},
        {"step with text after it", "0", "10", "1x", "0", ids::table::seriesNotNumbers},
        {"start too large for a number", "1e999", "10", "1", "0", ids::table::seriesNotNumbers},
        {"negative decimals", "0", "10", "1", "-1", ids::table::decimalsNotNumber},
        {"fractional decimals", "0", "10", "1", "2.5", ids::table::decimalsNotNumber},
        {"value stops changing", "1e20", "2e20", "1", "0", ids::table::tableTooLarge},
        {"more lines than a table has", "0", "1000000", "1", "0", ids::table::tableTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(
            fillSeries,
            [&](QplForm* f) {
                // The dialog opens on months, where the number fields are disabled, so this click
                // must come before the typing.
                clickItem(f, fillform::numbers);
                typeInto(f, fillform::start, c.start);
                typeInto(f, fillform::end, c.end);
                typeInto(f, fillform::step, c.step);
                typeInto(f, fillform::decimals, c.decimals);
            },
            fillform::ok, fillform::cancel, c.message);
    }
}

TEST_F(TableDialogTest, ReformatNumbersFromTheDialog) {
    resizeTable(doc, 5, 3);
    setColumn(doc, 1, {"name", "3.14159", "2", "text 5", "-0.5"});
    setColumn(doc, 2, {"other", "1.23456"});
    doc->selLine1 = doc->selLine2 = 2, doc->selColumn1 = doc->selColumn2 = 1; // one cell: the whole data area
    const std::string before = snapshot();
    std::string shown;
    // The starting values are the opposite of the expected ones, so a step that never ran cannot
    // pass the check below.
    bool round = false, pad = false, comma = true;
    const int16_t result = run({[&](QplForm* f) {
                                    shown = fieldText(f, formatform::decimals);
                                    round = isFormItemChecked(f, formatform::round);
                                    pad = isFormItemChecked(f, formatform::pad);
                                    comma = isFormItemChecked(f, formatform::comma);
                                    typeInto(f, formatform::decimals, "3");
                                    // Rounding is on when the dialog opens, so the click turns it
                                    // off; the next click turns the decimal comma on.
                                    clickItem(f, formatform::round);
                                    clickItem(f, formatform::comma);
                                },
                                [&](QplForm* f) { clickItem(f, formatform::ok); }},
                               reformatNumbers);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, "2");
    EXPECT_TRUE(round && pad && !comma);
    // Cut, padded, with a decimal comma.
    EXPECT_EQ(columnTexts(doc, 1, 1, 4), "3,141|2,000|text 5|-0,500");
    // Column 2 changes although only a cell of column 1 was selected. The digits are cut: rounding
    // would give "1,235", and "3,142" in column 1.
    EXPECT_STREQ(getCellText(doc, 1, 2), "1,234");
    const TableCommandSettings& s = tableCommandSettings;
    EXPECT_EQ(s.reformatDecimals, 3);
    EXPECT_EQ(s.reformatRound, 0);
    EXPECT_EQ(s.reformatPad, 1);
    EXPECT_EQ(s.reformatComma, 1);
    expectOneUndoStep(ids::table::reformatting, before);
}

TEST_F(TableDialogTest, ReformatTakesAtMostTwentyDecimals) {
    resizeTable(doc, 2, 2);
    setColumn(doc, 1, {"name", "0.5"});
    ASSERT_EQ(run({[&](QplForm* f) { typeInto(f, formatform::decimals, "25"); },
                   [&](QplForm* f) { clickItem(f, formatform::ok); }},
                  reformatNumbers),
              1);
    // 25 is a whole number, so it is not refused but lowered to the limit, and the lowered value
    // is what is remembered.
    EXPECT_EQ(tableCommandSettings.reformatDecimals, 20);
    EXPECT_STREQ(getCellText(doc, 1, 1), "0.50000000000000000000");
}

TEST_F(TableDialogTest, ReformatRefusesDecimalsThatAreNoWholeNumber) {
    resizeTable(doc, 3, 2);
    setColumn(doc, 1, {"name", "3.14159", "2"});
    for (const char* decimals : {"abc", "-2", "1.5", ""}) {
        SCOPED_TRACE(decimals);
        expectRefused(
            reformatNumbers,
            [&](QplForm* f) {
                // The comma is off by default, so this choice must not be remembered when the
                // decimals are refused.
                clickItem(f, formatform::comma);
                typeInto(f, formatform::decimals, decimals);
            },
            formatform::ok, formatform::cancel, ids::table::decimalsNotNumber);
    }
}

TEST_F(TableDialogTest, TitlesAreEditedInOneUndoStep) {
    resizeTable(doc, 2, 2);
    // The literals are split because a hex escape takes in every hex digit that follows. The "b"
    // of "ber", and the "e" and "C" further down, would otherwise become part of the byte before
    // them.
    const char* old[3] = {"Messung \x81"
                          "ber Zeit",
                          "", "third"};
    setTableTitles(doc, old);
    const std::string before = snapshot();
    std::string shown[3];
    // Two characters more than the 128 that a title keeps, to show that the rest is cut off and
    // the entry not refused.
    const std::string longTitle(130, 'w');
    const int16_t result = run({[&](QplForm* f) {
                                    for (int k = 0; k < 3; ++k) shown[k] = fieldText(f, static_cast<int16_t>(3 + k));
                                    typeInto(f, titleform::first,
                                             "Gr\x94\xe1"
                                             "e in \xf8"
                                             "C");
                                    typeInto(f, titleform::second, longTitle);
                                    typeInto(f, titleform::third, "");
                                },
                                [&](QplForm* f) { clickItem(f, titleform::ok); }},
                               editTableTitles);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown[0], old[0]);
    EXPECT_EQ(shown[1], "");
    EXPECT_EQ(shown[2], "third");
    EXPECT_STREQ(doc->titles[0], "Gr\x94\xe1"
                                 "e in \xf8"
                                 "C");
    EXPECT_EQ(std::string(doc->titles[1]), longTitle.substr(0, 128));
    EXPECT_STREQ(doc->titles[2], "");
    EXPECT_TRUE(doc->flags & tableflag::modified);
    expectOneUndoStep(ids::table::titles, before);
}

TEST_F(TableDialogTest, TitlesCancelledStayAsTheyWere) {
    const char* old[3] = {"one", "two", "three"};
    setTableTitles(doc, old);
    // Clears the flag after the titles have been set directly, so that the check at the end
    // depends on the cancelled dialog alone.
    doc->flags &= static_cast<uint8_t>(~tableflag::modified);
    const std::string before = snapshot();
    ASSERT_EQ(run({[&](QplForm* f) { typeInto(f, titleform::second, "changed"); },
                   [&](QplForm* f) { clickItem(f, titleform::cancel); }},
                  editTableTitles),
              0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fake.undoList.empty());
    EXPECT_FALSE(doc->flags & tableflag::modified);
}

} // namespace tablecommanddialogs_test

// The table dialogs reached through a table window: the properties
// (command 39) with the font and the colour model, the role pattern of
// command 74 and the date format of a column's format band. Each is run as
// the user runs it, and what it leaves in the table, its undo list and its
// file is checked.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/windows/crossthread.h"
#include "framework/windows/undolist.h"
#include "framework/windows/windowmessages.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecolumns.h"
#include "table/tablefile.h"
#include "table/tablegeometry.h"
#include "table/tabletextlists.h"
#include "table/window/tableopen.h"
#include "tests/framework/scratch_dir.h"
#include "tests/views/dialog_fixture.h"
#include "tests/table/window/formsteps.h"
#include "tests/table/window/tableinput_fixture.h"
#include "text/textcontrol.h"
#include "text/textformatdialog.h"

namespace tabledialogs_window_test {

namespace {

using Step = std::function<void(QplForm*)>;

namespace propertyform {
constexpr int16_t size = 2, limits = 3, comment = 5, missingEnabled = 7, marker = 9, ok = 10, cancel = 11, font = 12,
                  missingNumeric = 14, colourModel = 15;
}
namespace patternform {
constexpr int16_t field = 5, ok = 10;
}
namespace formatform {
constexpr int16_t field = 5, ok = 8;
}
constexpr int16_t kColourModelRgb = 2, kColourModelOk = 6;

using formsteps::click;
using formsteps::fieldText;
using formsteps::typeInto;

std::string commentOf(const TableDocument* d) {
    return d->comment.count > 1 ? std::string(static_cast<const char*>(d->comment.data)) : std::string();
}

class TableDialogWindowTest : public TableInputTest {
protected:
    ScratchDir dir;

    void SetUp() override {
        TableInputTest::SetUp();
        // The font dialog's sample, as the program's start-up registers it.
        registerControlKind(kTextControlKind, textControlHandler);
        freeTableTextLists();
        win::test::clearTones();
    }
    void TearDown() override {
        freeTableTextLists();
        TableInputTest::TearDown();
    }
    int32_t run(int16_t id) { return sendWindowMessage(window, qplmsg::command, id, 0); }
    int32_t runWith(int16_t id, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return run(id); });
    }
    // A click on the window that opens a dialog, with the steps played into it.
    void clickWith(win::Point p, std::vector<Step> steps) {
        runScripted(std::move(steps), [&] {
            win::test::click(p);
            return win::test::processPending();
        });
    }
};

// The switches, the marker and a non-ASCII comment are stored, the table is
// modified without an undo step, and all of it survives saving and
// reopening the table file.
TEST_F(TableDialogWindowTest, PropertiesAreStoredAndSurviveTheTableFile) {
    put(1, 1, "1.5");
    put(3, 2, "x");
    doc->columnRecords[4].formula = "S1*2"; // a formula column counts as used
    doc->flags &= static_cast<uint8_t>(~tableflag::modified);
    const std::string comment = "Mess\xC3\x9F"
                                "reihe \xCE\xB1 \xE2\x80\x93 Probe 7";
    std::string size, limits;
    runWith(39, {[&](QplForm* f) {
                     size = fieldText(f, propertyform::size);
                     limits = fieldText(f, propertyform::limits);
                     typeInto(f, propertyform::comment, comment);
                 },
                 [&](QplForm* f) {
                     click(f, propertyform::missingEnabled);
                     typeInto(f, propertyform::marker, "-999");
                 },
                 [&](QplForm* f) { click(f, propertyform::missingNumeric); },
                 [&](QplForm* f) { click(f, propertyform::ok); }});
    EXPECT_EQ(size.substr(0, size.find_last_not_of(' ') + 1), "In use: 5 Columns, 4 Lines");
    EXPECT_NE(limits.find("1000000 lines and 1000000 columns"), std::string::npos) << limits;
    EXPECT_EQ(commentOf(doc), comment);
    EXPECT_STREQ(doc->missingMarker, "-999");
    EXPECT_EQ(doc->missingEnabled, 1);
    EXPECT_EQ(doc->missingNumeric, 1);
    EXPECT_TRUE(doc->flags & tableflag::modified);
    EXPECT_EQ(undoSteps(), 0) << "the properties are no undo step";

    const std::string path = (dir.path / "Eigenschaften \xC3\xA4.QTF").string();
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    QplWindow* reopened = openTableWindow(path.c_str(), "", 0, 0);
    win::test::processPending();
    ASSERT_NE(reopened, nullptr);
    const TableDocument* back = tableDocumentOf(reopened);
    EXPECT_EQ(commentOf(back), comment);
    EXPECT_STREQ(back->missingMarker, "-999");
    EXPECT_EQ(back->missingEnabled, 1);
    EXPECT_EQ(back->missingNumeric, 1);
    closeUnasked(reopened);
}

// The size line names one column and one line in the singular; the dialog
// shows the stored comment and switches.
TEST_F(TableDialogWindowTest, PropertiesShowTheTableAsItIs) {
    put(0, 0, "a");
    const char text[] = "first line";
    ASSERT_EQ(resizeArray(&doc->comment, sizeof text), 1);
    std::memcpy(doc->comment.data, text, sizeof text);
    std::strcpy(doc->missingMarker, "NaN");
    doc->missingEnabled = 1;
    doc->missingNumeric = 0;
    std::string size, shownComment, marker;
    bool enabledChecked = false, numericChecked = true;
    runWith(39, {[&](QplForm* f) {
                     size = fieldText(f, propertyform::size);
                     shownComment = fieldText(f, propertyform::comment);
                     marker = fieldText(f, propertyform::marker);
                     enabledChecked = isFormItemChecked(f, propertyform::missingEnabled);
                     numericChecked = isFormItemChecked(f, propertyform::missingNumeric);
                     typeInto(f, propertyform::marker, "gone");
                 },
                 [&](QplForm* f) { click(f, propertyform::cancel); }});
    EXPECT_EQ(size.substr(0, size.find_last_not_of(' ') + 1), "In use: 1 Column, 1 Line");
    EXPECT_EQ(shownComment, "first line");
    EXPECT_EQ(marker, "NaN");
    EXPECT_TRUE(enabledChecked);
    EXPECT_FALSE(numericChecked);
    EXPECT_STREQ(doc->missingMarker, "NaN") << "Cancel changes nothing";
}

// The number switch stays only with a marker that starts with a number.
TEST_F(TableDialogWindowTest, AMarkerThatIsNoNumberClearsTheNumberSwitch) {
    struct Case {
        const char* marker;
        int16_t numeric;
    } cases[] = {{"n/a", 0}, {"-1e30", 1}, {"0 missing", 1}, {"", 0}, {"x1", 0}};
    for (const Case& c : cases) {
        doc->missingNumeric = 0;
        runWith(39, {[&](QplForm* f) { typeInto(f, propertyform::marker, c.marker); },
                     [&](QplForm* f) {
                         click(f, propertyform::missingNumeric);
                         click(f, propertyform::ok);
                     }});
        EXPECT_STREQ(doc->missingMarker, c.marker);
        EXPECT_EQ(doc->missingNumeric, c.numeric) << c.marker;
    }
}

// A font chosen in the properties is one undo step of its own, which undo
// takes back; the properties alone add none.
TEST_F(TableDialogWindowTest, AFontChangeIsItsOwnUndoStep) {
    const int32_t before = doc->fontSize;
    ASSERT_NE(before, 20000);
    runWith(39,
            {[&](QplForm* f) { click(f, propertyform::font); },
             [&](QplForm* f) { typeInto(f, textitem::sizeField, "20"); }, [&](QplForm* f) { click(f, textitem::ok); },
             [&](QplForm* f) { typeInto(f, propertyform::marker, "?"); },
             [&](QplForm* f) { click(f, propertyform::ok); }});
    EXPECT_EQ(doc->fontSize, 20000);
    EXPECT_STREQ(doc->missingMarker, "?");
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(undoText(), ids::table::tableFont);
    run(51);
    EXPECT_EQ(doc->fontSize, before);
    EXPECT_STREQ(doc->missingMarker, "?") << "the properties are not undone with the font";

    // A font chosen and then cancelled with the properties changes nothing.
    runWith(39, {[&](QplForm* f) { click(f, propertyform::font); },
                 [&](QplForm* f) { typeInto(f, textitem::sizeField, "30"); },
                 [&](QplForm* f) { click(f, textitem::ok); }, [&](QplForm* f) { click(f, propertyform::cancel); }});
    EXPECT_EQ(doc->fontSize, before);
}

// The colour model is chosen in its own dialog and stored on OK.
TEST_F(TableDialogWindowTest, TheColourModelIsStored) {
    doc->colorModel = 3;
    for (int16_t ending : {propertyform::cancel, propertyform::ok}) {
        runWith(39, {[&](QplForm* f) { click(f, propertyform::colourModel); },
                     [&](QplForm* f) { click(f, kColourModelRgb); }, [&](QplForm* f) { click(f, kColourModelOk); },
                     [&](QplForm* f) { click(f, ending); }});
        EXPECT_EQ(doc->colorModel, ending == propertyform::ok ? 0 : 3) << ending;
    }
}

// Command 74 asks for the pattern in the role pattern dialog, starting with
// the table's pattern, and gives the columns their roles in one step.
TEST_F(TableDialogWindowTest, TheRolePatternCommandUsesTheDialog) {
    for (int32_t c = 1; c <= 4; ++c) put(1, c, "1");
    std::strcpy(doc->rolePattern, "Y/X");
    std::string shown;
    runWith(74, {[&](QplForm* f) {
                     shown = fieldText(f, patternform::field);
                     typeInto(f, patternform::field, "x/y");
                 },
                 [&](QplForm* f) { click(f, patternform::ok); }});
    EXPECT_EQ(shown, "Y/X");
    EXPECT_EQ(getColumnRoleKind(doc, 1), ColumnRole::x);
    for (int32_t c = 2; c <= 4; ++c) EXPECT_EQ(getColumnRoleKind(doc, c), ColumnRole::y) << c;
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(undoText(), ids::table::columnRoles);
}

// A click on a column's format band chooses its date format: one undo step
// "Display format"; the word for no format clears it again.
TEST_F(TableDialogWindowTest, TheFormatBandSetsTheColumnsDateFormat) {
    if (!(doc->viewFlags & tableview::formatLine)) run(68); // the format band shown
    ASSERT_TRUE(doc->viewFlags & tableview::formatLine);
    const std::string format = "DD. MMMM YYYY hh:mm:ss";
    setMessageAnswer(1); // used without adding it to the list
    clickWith(columnHeaderPoint(2, doc->formatLineTop), {[&](QplForm* f) { typeInto(f, formatform::field, format); },
                                                         [&](QplForm* f) { click(f, formatform::ok); }});
    ColumnRecord record;
    ASSERT_EQ(getColumnRecord(doc, 2, &record), 1);
    EXPECT_EQ(record.hasFormat, 1);
    EXPECT_EQ(std::string(record.displayFormat), format);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(undoText(), ids::table::displayFormat);
    EXPECT_TRUE(doc->flags & tableflag::modified);
    EXPECT_GE(columnWidth(doc, 2), requiredColumnWidth(window, 2)) << "the column holds its format";

    std::string shown;
    clickWith(columnHeaderPoint(2, doc->formatLineTop), {[&](QplForm* f) {
                                                             shown = fieldText(f, formatform::field);
                                                             typeInto(f, formatform::field, "none");
                                                         },
                                                         [&](QplForm* f) { click(f, formatform::ok); }});
    EXPECT_EQ(shown, format);
    ASSERT_EQ(getColumnRecord(doc, 2, &record), 1);
    EXPECT_EQ(record.hasFormat, 0);
    EXPECT_EQ(undoSteps(), 2);

    run(51);
    run(51);
    ASSERT_EQ(getColumnRecord(doc, 2, &record), 1);
    EXPECT_EQ(record.hasFormat, 0);
    EXPECT_EQ(std::string(record.displayFormat), "");
}

} // namespace

} // namespace tabledialogs_window_test

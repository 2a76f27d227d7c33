// The import options dialog as a user meets it on a real table window of
// the headless window system: the format chosen first, the settings that OK
// hands to the import and keeps, the items it enables, its title and
// preview, the role options button, cancel, and files dropped on a table
// window or opened in one passing through it.
#include <functional>
#include <string>
#include <vector>

#include "framework/windows/crossthread.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/formitems.h"
#include "io/table/importdialog.h"
#include "io/table/importformats.h"
#include "io/table/importhost.h"
#include "io/table/tableimport.h"
#include "table/importformatops.h"
#include "table/tablecells.h"
#include "table/window/tablecommandops.h"
#include "table/window/tableopen.h"
#include "tests/views/dialog_fixture.h"
#include "tests/table/window/formsteps.h"
#include "tests/table/tablefixture.h"
#include "tests/table/window/tablewindow_fixture.h"

namespace {

using Step = std::function<void(QplForm*)>;
using formsteps::click;
using formsteps::enabled;

namespace item {
constexpr int16_t formats = 2, comma = 7, ok = 8, cancel = 9, tab = 12, otherChar = 14, other = 15, fixedColumns = 16,
                  preview = 18, detectTitles = 19, noTitles = 20, roles = 21, skip = 22, link = 33, everySeparator = 34,
                  quoting = 35, quoteChar = 36;
}

// The role options question: what it was handed, answered with Cancel.
struct RoleCall {
    int calls = 0;
    uint16_t options = 0, fixed = 0;
};
// A plain global, because the recording function below is a free function with no place for state
// of its own; SetUp clears it for each test.
RoleCall roleCall;
int16_t recordRoleOptions(char*, uint16_t* options, uint16_t fixed) {
    ++roleCall.calls;
    roleCall.options = *options;
    roleCall.fixed = fixed;
    return 0;
}

// The window import's own host with a single entry exchanged, so the other entries work as they do
// there. SetUp hands out its address, so it has to outlive the tests.
const ImportHostOps kRecordingHost = [] {
    ImportHostOps ops = kWindowImportHost;
    ops.askRoleOptions = recordRoleOptions;
    return ops;
}();

// The cast is unchecked: it holds only while the form is the import dialog, whose user data is its
// edit state.
ImportDialogEdit* editOf(QplForm* f) { return static_cast<ImportDialogEdit*>(f->userData); }
int32_t chosenRow(QplForm* f) { return getListBoxSelection(&editOf(f)->formats); }
bool checked(QplForm* f, int16_t id) { return isFormItemChecked(f, id) != 0; }

// Chooses a row of the format list as a click on it does.
Step chooseRow(int16_t row) {
    return [row](QplForm* f) { formsteps::clickEntry(f, item::formats, row); };
}
Step pressOk() {
    return [](QplForm* f) { click(f, item::ok); };
}
Step pressEsc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}

class ImportDialogTest : public TableWindowTest {
protected:
    QplWindow* window = nullptr;
    TableDocument* table = nullptr;

    void SetUp() override {
        TableWindowTest::SetUp();
        // The preview paints through the screen driver, as the program's start-up sets up.
        setUserItemContextOps(&kItemContextOps);
        setTableWindowOps(tableImportServices());
        setImportHostOps(&kRecordingHost);
        setImportFormatOps(&kImportFormatOps);
        tablePreferences.autoNaming = 0;
        roleCall = RoleCall{};
        lastImportOptions() = ImportOptions{};
        window = open("");
        ASSERT_NE(window, nullptr);
        table = doc(window);
        cursorAt(1, 1);
    }
    void TearDown() override {
        setTableCommandOps(nullptr);
        lastImportOptions() = ImportOptions{};
        setImportHostOps(nullptr);
        setImportFormatOps(nullptr);
        setUserItemContextOps(nullptr);
        TableWindowTest::TearDown();
        installMessageRecorder();
    }
    // Both ends of the selection are set alike, so it is one cell, and the import puts the file's
    // first cell there.
    void cursorAt(int32_t line, int32_t column) {
        table->selLine1 = table->selLine2 = line;
        table->selColumn1 = table->selColumn2 = column;
    }
    // Returns what the import returned: 1 once a file was imported, 0 when the dialog was
    // cancelled or the file could not be read. The steps get the dialog in turn, and what a click
    // in one step changes is looked at in the next.
    int16_t runDialog(const std::string& path, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return importTableDialog(table, path.c_str(), nullptr, 1, 1, 1); });
    }
    std::string cell(int32_t line, int32_t column) const { return getCellText(table, line, column); }
};

} // namespace

TEST_F(ImportDialogTest, TheFormatChosenFirstFollowsTheFileType) {
    const struct {
        const char* name;
        int32_t row;
    } cases[] = {{"a.csv", 4}, {"a.dif", 5}, {"a.wk1", 6}, {"a.WK3", 6},
                 {"a.dbf", 8}, {"a.xls", 9}, {"a.dat", 0}, {"a.xyz", 0}};
    const std::string before = tableSnapshot(table);
    for (const auto& c : cases) {
        // Every file gets the same contents, so a differing row can come only from the name: a.wk1
        // and a.WK3 share row 6 although one is in capitals, and a.dat and a.xyz get row 0.
        const std::string path = dir.write(c.name, "1 2\n3 4\n");
        int32_t row = -1;
        EXPECT_EQ(runDialog(path, {[&](QplForm* f) { row = chosenRow(f); }, pressEsc()}), 0);
        EXPECT_EQ(row, c.row) << c.name;
    }
    // Cancelled: nothing imported, nothing kept.
    EXPECT_EQ(tableSnapshot(table), before);
    EXPECT_EQ(lastImportOptions().separator, 0);
    EXPECT_EQ(lastImportOptions().options, 0u);
}

TEST_F(ImportDialogTest, TheSemicolonRowImportsWithItsPresetsWhateverTheRadioItemsSay) {
    const std::string path = dir.write("Werte.csv", "\"p;q\";2\r\n3;\"x\"\"y\"\r\n");
    bool radiosOff = false;
    // Row 4, chosen for the .csv name, has the tab item off; row 0 turns it on so that it can be
    // clicked, and row 3 then brings its own semicolon. The tab item stays checked but disabled,
    // and the import must not take its separator from it.
    const int16_t result = runDialog(path, {[&](QplForm* f) {
                                                radiosOff = !enabled(f, item::tab) && !checked(f, item::tab);
                                                formsteps::clickEntry(f, item::formats, 0);
                                            },
                                            [](QplForm* f) { click(f, item::tab); },
                                            [](QplForm* f) { click(f, item::noTitles); }, chooseRow(3),
                                            [](QplForm* f) {
                                                EXPECT_TRUE(checked(f, item::tab));
                                                EXPECT_FALSE(enabled(f, item::tab));
                                                click(f, item::ok);
                                            }});
    EXPECT_TRUE(radiosOff) << "a CSV file starts with no separator item on";
    ASSERT_EQ(result, 1);
    // The quotes keep the semicolon of the first field inside one cell, and the doubled quote in
    // the last field comes out as a single one.
    EXPECT_EQ(cell(1, 1), "p;q");
    EXPECT_EQ(cell(1, 2), "2");
    EXPECT_EQ(cell(2, 2), "x\"y");
    const ImportOptions& kept = lastImportOptions();
    EXPECT_EQ(kept.separator, ';');
    EXPECT_EQ(kept.quote1, '"');
    EXPECT_EQ(kept.options & (importopt::quoted | importopt::everySeparator),
              importopt::quoted | importopt::everySeparator);
    EXPECT_EQ(kept.excelState, nullptr);
}

TEST_F(ImportDialogTest, OkKeepsTheTextSettingsForTheNextImport) {
    const std::string path = dir.write("werte.txt", "a|b|c\n1|2|3\n");
    ASSERT_EQ(runDialog(path, {[](QplForm* f) { click(f, item::other); },
                               [](QplForm* f) {
                                   EXPECT_TRUE(enabled(f, item::otherChar));
                                   formsteps::typeInto(f, item::otherChar, "|");
                               },
                               [](QplForm* f) { click(f, item::everySeparator); },
                               [](QplForm* f) { click(f, item::noTitles); }, pressOk()}),
              1);
    EXPECT_EQ(cell(1, 1), "a");
    EXPECT_EQ(cell(2, 3), "3");
    EXPECT_EQ(lastImportOptions().separator, '|');
    // The next dialog starts from them.
    cursorAt(1, 5);
    bool shown = false;
    runDialog(path, {[&](QplForm* f) {
                         shown = checked(f, item::other) && formsteps::fieldText(f, item::otherChar) == "|" &&
                                 checked(f, item::everySeparator);
                         // Fixed columns take the quoting items away.
                         click(f, item::fixedColumns);
                     },
                     [](QplForm* f) {
                         EXPECT_FALSE(enabled(f, item::quoting));
                         EXPECT_FALSE(enabled(f, item::everySeparator));
                         EXPECT_FALSE(enabled(f, item::otherChar));
                     },
                     pressEsc()});
    EXPECT_TRUE(shown);
    EXPECT_EQ(lastImportOptions().separator, '|') << "a cancel keeps the last confirmed settings";
}

TEST_F(ImportDialogTest, TheDifRowOffersAndHonoursLinkFormulas) {
    // One vector and two tuples: a single column with the values 1 and 2. Each BOT opens a tuple
    // and EOD ends the data.
    const std::string path =
        dir.write("w.dif", "TABLE\n0,1\n\"\"\nVECTORS\n0,1\n\"\"\nTUPLES\n0,2\n\"\"\nDATA\n0,0\n\"\"\n"
                           "-1,0\nBOT\n0,1\nV\n-1,0\nBOT\n0,2\nV\n-1,0\nEOD\n");
    bool linkEnabled = false;
    ASSERT_EQ(runDialog(path, {[&](QplForm* f) {
                                   linkEnabled = enabled(f, item::link);
                                   click(f, item::link);
                               },
                               pressOk()}),
              1);
    EXPECT_TRUE(linkEnabled);
    EXPECT_TRUE(lastImportOptions().options & importopt::linkFormulas);
    EXPECT_EQ(lastImportOptions().quote1, '"');
    // The import began at column 1, so its link formula is in record 1; the size is asserted first
    // because the index could otherwise run past the end.
    ASSERT_GT(table->columnRecords.size(), 1u);
    EXPECT_NE(table->columnRecords[1].formula.find("LINK("), std::string::npos) << table->columnRecords[1].formula;
    // Lines to skip take the box away.
    runDialog(path, {[](QplForm* f) { formsteps::typeInto(f, item::skip, "2"); },
                     [](QplForm* f) { EXPECT_FALSE(enabled(f, item::link)); }, pressEsc()});
}

TEST_F(ImportDialogTest, TitleDetectionOnlyAtTheTopLeft) {
    const std::string path = dir.write("t.txt", "x y\n1 2\n");
    cursorAt(1, 1);
    bool on = false;
    runDialog(path,
              {[&](QplForm* f) { on = enabled(f, item::detectTitles) && checked(f, item::detectTitles); }, pressEsc()});
    EXPECT_TRUE(on);
    cursorAt(5, 1);
    bool off = false;
    ASSERT_EQ(runDialog(path, {[&](QplForm* f) { off = !enabled(f, item::detectTitles) && checked(f, item::noTitles); },
                               pressOk()}),
              1);
    EXPECT_TRUE(off);
    EXPECT_EQ(lastImportOptions().options & importopt::detectTitles, 0u);
    EXPECT_EQ(cell(5, 1), "x");
}

TEST_F(ImportDialogTest, TheTitleCutsLongNamesAndThePreviewLongLines) {
    const std::string name = std::string(46, 'n') + ".txt"; // 50 characters
    // Six lines, the first 200 characters long: the preview keeps five lines and cuts the first to
    // 95 characters, so sechs is dropped and the line before it is the last one kept.
    const std::string path = dir.write(name, std::string(200, 'a') + "\nzwei\ndrei\nvier\nf\xfcnf\nsechs\n");
    std::string title;
    std::vector<std::string> preview;
    int32_t previewInk = 0;
    runDialog(path, {[&](QplForm* f) {
                         title = win::windowText(f->frame);
                         previewInk = formsteps::darkPixels(f, item::preview);
                         preview = editOf(f)->preview;
                         // previewCount tells how many entries hold lines, and the copy is cut to
                         // it so that its size can be checked. Title and preview are copied inside
                         // the step because the dialog is closed when runDialog returns.
                         preview.resize(static_cast<size_t>(editOf(f)->previewCount));
                     },
                     pressEsc()});
    while (!title.empty() && title.back() == ' ') title.pop_back();
    // The 50 characters of the name are cut to 37 and three dots, 40 in all.
    EXPECT_EQ(title, "Import options: " + name.substr(0, 37) + "...");
    ASSERT_EQ(preview.size(), 5u);
    EXPECT_EQ(preview[0], std::string(95, 'a'));
    EXPECT_EQ(preview[4], "f\xfcnf");
    EXPECT_GT(previewInk, 200) << "the preview shows its lines";
    // A short name stands whole.
    runDialog(dir.write("kurz.txt", "1\n"), {[&](QplForm* f) { title = win::windowText(f->frame); }, pressEsc()});
    EXPECT_EQ(title.substr(0, 24), "Import options: kurz.txt");
}

TEST_F(ImportDialogTest, AFileThatCannotBeReadClosesTheDialog) {
    const std::string before = tableSnapshot(table);
    // No file is written under this name and no step is given: the dialog has to close by itself,
    // with a message and the result 0.
    EXPECT_EQ(runDialog(dir.file("fehlt.csv"), {}), 0);
    EXPECT_FALSE(shownMessageIds().empty());
    EXPECT_EQ(tableSnapshot(table), before);
}

TEST_F(ImportDialogTest, TheRoleButtonFixesTheRepeatingChoicesOnANearlyEmptyTable) {
    const std::string path = dir.write("t.txt", "1 2\n");
    setCellText(table, 1, 1, "7", 0);
    cursorAt(1, 3);
    // With one used column and the cursor at column 3, the bits 0x0880 are fixed as well, taken
    // out of the options and replaced by 0x0200, while 0x0001 passes through. So 0x0881 is handed
    // over as 0x0201, with 0x3980 fixed.
    table->roleOptions = 0x0880 | 0x0001;
    runDialog(path, {[](QplForm* f) { click(f, item::roles); }, pressEsc()});
    ASSERT_EQ(roleCall.calls, 1);
    EXPECT_EQ(roleCall.fixed, 0x3100 | 0x0880);
    EXPECT_EQ(roleCall.options, 0x0200 | 0x0001);
    EXPECT_EQ(table->roleOptions, 0x0880 | 0x0001) << "a cancelled dialog keeps the table's options";

    // A table with used columns, the cursor beyond column 1: only 0x3100.
    setCellText(table, 2, 2, "8", 0);
    // Clearing the record makes the next check fail if the question is not asked again, as fixed
    // would then stay 0.
    roleCall = RoleCall{};
    runDialog(path, {[](QplForm* f) { click(f, item::roles); }, pressEsc()});
    EXPECT_EQ(roleCall.fixed, 0x3100);
    EXPECT_EQ(roleCall.options, 0x0880 | 0x0001);
}

TEST_F(ImportDialogTest, ADroppedFileAndAnOpenedOnePassThroughTheDialog) {
    // It is static because the pointer stays installed until TearDown, after this function has
    // ended. Just one entry is filled in, the one that takes a file through the dialog.
    static constexpr TableCommandOps kThroughDialog{.importFileWithDialog = importFileThroughDialog};
    setTableCommandOps(&kThroughDialog);
    const std::string csv = dir.write("drop.csv", "1;2\n3;4\n");
    int32_t dropped = 0;
    runScripted({chooseRow(3), pressOk()}, [&] {
        dropped = sendWindowMessage(window, qplmsg::drop, reinterpret_cast<intptr_t>(csv.c_str()), 0);
        return 0;
    });
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(cell(2, 2), "4");
    // Cancelled: nothing.
    cursorAt(1, 7);
    runScripted({pressEsc()},
                [&] { return sendWindowMessage(window, qplmsg::drop, reinterpret_cast<intptr_t>(csv.c_str()), 0); });
    EXPECT_EQ(cell(1, 7), "");
    // Opened with the dialog into a new table window.
    QplWindow* opened = nullptr;
    runScripted({chooseRow(3), pressOk()}, [&] {
        opened = openTableWindow(csv.c_str(), "", 1, 0);
        return 0;
    });
    ASSERT_NE(opened, nullptr);
    EXPECT_STREQ(getCellText(doc(opened), 1, 1), "1");
}

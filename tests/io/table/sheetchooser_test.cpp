// The sheet chooser of Excel workbooks on a real table window of the
// headless window system, on a workbook whose sheets are listed by hand and
// whose previews come from the test: the items it enables, the preview it
// asks for and refills, a sheet that cannot be previewed, cancel and OK.
#include <functional>
#include <string>
#include <vector>

#include "framework/windows/formitems.h"
#include "io/table/excelreader.h"
#include "io/table/importdialog.h"
#include "io/table/importformats.h"
#include "io/table/importhost.h"
#include "io/table/tableimport.h"
#include "table/importformatops.h"
#include "table/tablecells.h"
#include "tests/views/dialog_fixture.h"
#include "tests/table/tablefixture.h"
#include "tests/table/window/formsteps.h"
#include "table/window/tableopen.h"
#include "tests/table/window/tablewindow_fixture.h"

namespace sheetchooser_test {
namespace {

using Step = std::function<void(QplForm*)>;
using formsteps::click;
using formsteps::enabled;

namespace sheetform {
// Item numbers of the chooser's form, passed to the form helpers to read and click items. They
// have to agree with the numbers the dialog itself uses, or a step would act on another item.
constexpr int16_t preview = 2, detectTitles = 7, skip = 9, link = 11, sheetName = 13, fonts = 15, allSheets = 17,
                  sheets = 18, ok = 20;
}

// The previews asked for; a sheet named "kaputt" cannot be previewed.
struct PreviewCall {
    // Counted from 0, as an index into the reader's sheets.
    int32_t sheet;
    int16_t rows, columns, width;
};
// Shared by the tests of a process, because fakePreview is handed over as a plain function. SetUp
// empties it, so each test counts its own calls.
std::vector<PreviewCall> previewCalls;
// Stands in for the reading of a workbook: it records the request, then fills the reader's preview
// and answers 1, or answers 0 for a sheet that fails. The record comes first, so a refused preview
// is counted too.
int16_t fakePreview(ExcelReader* reader, int32_t sheet, int16_t rows, int16_t columns, int16_t width) {
    previewCalls.push_back({sheet, rows, columns, width});
    if (reader->sheets[static_cast<size_t>(sheet)].name == "kaputt") return 0;
    // The old rows are replaced, as the loop below only appends. A cell is the first letter of the
    // sheet's name, width - 1 blanks and a bar: at width 15 that makes 16 characters, so five
    // columns give a row of 80.
    reader->preview.assign(static_cast<size_t>(rows), "");
    for (auto& row : reader->preview)
        for (int16_t c = 0; c < columns; ++c)
            row += reader->sheets[static_cast<size_t>(sheet)].name.substr(0, 1) + std::string(width - 1, ' ') + "|";
    return 1;
}

// Opens an empty table window with the import services installed and runs the chooser on it under
// a script of steps. A test lists the sheets with sheetsNamed, calls run, and then looks at the
// recorded previews, the kept options or the table.
class SheetChooserTest : public TableWindowTest {
protected:
    QplWindow* window = nullptr;
    TableDocument* table = nullptr;
    // Lent to the chooser by address, so its preview can still be looked at after the dialog has
    // closed.
    ExcelReader reader;
    std::string path;

    void SetUp() override {
        TableWindowTest::SetUp();
        // The grid paints through the screen driver, as the program's start-up sets up.
        setUserItemContextOps(&kItemContextOps);
        setTableWindowOps(tableImportServices());
        setImportFormatOps(&kImportFormatOps);
        // The kept options outlive a dialog and a test. Without the reset, the check that a cancel
        // keeps nothing could see the Excel kind of an earlier import.
        lastImportOptions() = ImportOptions{};
        previewCalls.clear();
        window = open("");
        // A failure here ends SetUp and skips the test's body, so no step works on a missing
        // window.
        ASSERT_NE(window, nullptr);
        table = doc(window);
        // Only the path is used: the sheets come from sheetsNamed and the rows from fakePreview.
        path = dir.write("w.xls", "not read here");
    }
    void TearDown() override {
        lastImportOptions() = ImportOptions{};
        setImportFormatOps(nullptr);
        setUserItemContextOps(nullptr);
        TableWindowTest::TearDown();
        installMessageRecorder();
    }
    // Replaces the whole list; the order of the names gives the sheet numbers that previewCalls
    // records.
    void sheetsNamed(std::vector<std::string> names) {
        reader.sheets.clear();
        for (auto& n : names) reader.sheets.push_back(ExcelSheet{n, 0, false});
    }
    // Answers what runSheetChooser answers. The sheet name may be null, a star for all sheets, or
    // the name of the sheet to begin with. An effect of a click is read in the step after the one
    // that clicked.
    int16_t run(const char* sheetName, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] {
            return runSheetChooser(table, &reader, path.c_str(), sheetName, 1, 1, 1, fakePreview);
        });
    }
};

// Makes the step that cancels the dialog. It stands last in a script, since the form is gone
// afterwards.
Step pressEsc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}

} // namespace

TEST_F(SheetChooserTest, OneSheetTakesTheListAndTheAllSheetsItemAway) {
    sheetsNamed({"Tabelle1"});
    bool listOff = false;
    // A cancelled chooser answers 1 too, so the result alone does not tell a cancel from an
    // import.
    EXPECT_EQ(run(nullptr, {[&](QplForm* f) {
                                listOff = !enabled(f, sheetform::sheets) && !enabled(f, sheetform::allSheets) &&
                                          listTexts(f, sheetform::sheets) == std::vector<std::string>{"Tabelle1"};
                            },
                            pressEsc()}),
              1);
    EXPECT_TRUE(listOff);
    // The calls are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(previewCalls.size(), 1u);
    EXPECT_EQ(previewCalls[0].rows, 9);
    EXPECT_EQ(previewCalls[0].columns, 5);
    EXPECT_EQ(previewCalls[0].width, 15);
}

TEST_F(SheetChooserTest, AStarChoosesAllSheets) {
    sheetsNamed({"Eins", "Zwei"});
    bool all = false, listOn = false;
    run("*", {[&](QplForm* f) {
                  // The list is off while all sheets are chosen, but the item itself must stay
                  // enabled, or the user could not go back to a single sheet.
                  all = isFormItemChecked(f, sheetform::allSheets) && !enabled(f, sheetform::sheets) &&
                        enabled(f, sheetform::allSheets);
                  click(f, sheetform::allSheets);
              },
              [&](QplForm* f) { listOn = enabled(f, sheetform::sheets); }, pressEsc()});
    EXPECT_TRUE(all);
    EXPECT_TRUE(listOn) << "all sheets off gives the list back";
}

TEST_F(SheetChooserTest, AnotherSheetRefillsThePreview) {
    // The name is split before its last letter because a hex escape takes in every hex digit that
    // follows: \xe1e would be read as one character.
    sheetsNamed({"Eins", "Zwei",
                 "Gr\x94\xe1"
                 "e"});
    std::string shownName;
    int32_t gridInk = 0;
    run("Zwei", {[&](QplForm* f) {
                     // Counted before the other entry is clicked, so this is the grid as first
                     // shown, with the rows of "Zwei".
                     gridInk = formsteps::darkPixels(f, sheetform::preview);
                     // Entries count from 0, so 2 is the third sheet.
                     formsteps::clickEntry(f, sheetform::sheets, 2);
                 },
                 [&](QplForm* f) { shownName = trimmedItemText(f, sheetform::sheetName); }, pressEsc()});
    // One request on opening and one for the click; a chooser that asked twice for the same sheet
    // would fail here.
    ASSERT_EQ(previewCalls.size(), 2u);
    EXPECT_EQ(previewCalls[0].sheet, 1) << "the sheet named first";
    EXPECT_EQ(previewCalls[1].sheet, 2);
    EXPECT_EQ(shownName, "Gr\x94\xe1"
                         "e");
    EXPECT_EQ(reader.preview[0], "G              |G              |G              |G              |G              |");
    EXPECT_GT(gridInk, 200) << "the grid shows its cells";
}

TEST_F(SheetChooserTest, CancelAndASheetWithoutPreviewImportNothing) {
    sheetsNamed({"kaputt", "gut"});
    // Gives the snapshot some content, so that an import or a cleared table would show as a
    // difference.
    setCellText(table, 1, 1, "bleibt", 0);
    const std::string before = tableSnapshot(table);
    EXPECT_EQ(run(nullptr, {pressEsc()}), 1);
    // Holds because SetUp put back the default options, whose kind is text.
    EXPECT_EQ(lastImportOptions().kind, ImportKind::text) << "a cancel keeps nothing";
    // OK on the sheet that could not be previewed: nothing is imported.
    EXPECT_EQ(run(nullptr, {[](QplForm* f) { click(f, sheetform::ok); }}), 1);
    EXPECT_EQ(tableSnapshot(table), before);
}

TEST_F(SheetChooserTest, OkKeepsTheExcelSettings) {
    sheetsNamed({"Eins", "Zwei"});
    table->selLine1 = table->selLine2 = 3;
    bool titlesOff = false;
    run("Zwei", {[&](QplForm* f) {
                     titlesOff = !enabled(f, sheetform::detectTitles);
                     click(f, sheetform::fonts);
                 },
                 [](QplForm* f) { formsteps::typeInto(f, sheetform::skip, "2"); },
                 [](QplForm* f) {
                     EXPECT_FALSE(enabled(f, sheetform::link));
                     click(f, sheetform::ok);
                 }});
    EXPECT_TRUE(titlesOff);
    const ImportOptions& kept = lastImportOptions();
    EXPECT_EQ(kept.kind, ImportKind::excel);
    EXPECT_EQ(kept.skipLines, 2);
    // The Excel options and the general import options share one set of bits, so each is tested by
    // its own mask.
    EXPECT_TRUE(kept.options & excelopt::useFonts);
    EXPECT_FALSE(kept.options & importopt::detectTitles);
    // The kept options live on after this run, so no pointer to its reading state may stay in
    // them.
    EXPECT_EQ(kept.excelState, nullptr);
}

namespace {

// Workbooks written by xlwt (BIFF8): sheet names of ISO 8859-1 characters
// are stored in their 8-bit form.
std::string writeWorkbook(const ScratchDir& dir, const std::string& name, const std::string& sheets) {
    const std::string path = dir.file(name);
    // The sheet names arrive as one argument and are split at commas, so a name cannot hold one.
    // Each sheet gets 12 lines and 7 columns, more than the 9 by 5 of a preview. A cell tells its
    // origin, counted from 0: "Z0.0" is the first cell of "Zwei".
    const std::string script = dir.write("book.py", "import sys, xlwt\n"
                                                    "book = xlwt.Workbook(encoding='utf-8')\n"
                                                    "for n, name in enumerate(sys.argv[2].split(',')):\n"
                                                    "    s = book.add_sheet(name)\n"
                                                    "    for r in range(12):\n"
                                                    "        for c in range(7):\n"
                                                    "            s.write(r, c, '%s%d.%d' % (name[0], r, c))\n"
                                                    "book.save(sys.argv[1])\n");
    // Single quotes keep blanks in the paths together; the names themselves must not contain one.
    const std::string command = "/usr/bin/python3 '" + script + "' '" + path + "' '" + sheets + "'";
    // ASSERT cannot be used in a function that returns a value, so after a failure the path is
    // still answered and the test goes on.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

} // namespace

TEST_F(SheetChooserTest, AWorkbookOpensTheChooserWithItsSheetsInCodePage850) {
    // The script is given UTF-8, while the list is expected in code page 850: c3 b6 becomes 94 and
    // c3 9f becomes e1.
    const std::string book = writeWorkbook(dir, "mappe.xls",
                                           "Gr\xc3\xb6\xc3\x9f"
                                           "e,Zwei");
    std::vector<std::string> names, first, second;
    std::string shownName;
    const int16_t result = runScripted({[&](QplForm* f) {
                                            names = listTexts(f, sheetform::sheets);
                                            // Copied while the dialog is open, since the form's
                                            // own state is only reached through the form.
                                            first = static_cast<SheetChooserEdit*>(f->userData)->shown;
                                            formsteps::clickEntry(f, sheetform::sheets, 1);
                                        },
                                        [&](QplForm* f) {
                                            second = static_cast<SheetChooserEdit*>(f->userData)->shown;
                                            shownName = trimmedItemText(f, sheetform::sheetName);
                                            click(f, sheetform::ok);
                                        }},
                                       [&] { return importTableDialog(table, book.c_str(), nullptr, 1, 1, 1); });
    EXPECT_EQ(names, (std::vector<std::string>{"Gr\x94\xe1"
                                               "e",
                                               "Zwei"}));
    ASSERT_EQ(first.size(), 9u);
    for (const std::string& row : first) {
        // Five cells of 15 characters and a bar each make 80, with the bars at 15, 31, 47, 63 and
        // 79. The size is asserted first so that the indexing below stays inside the row.
        ASSERT_EQ(row.size(), 80u) << row;
        for (size_t cell = 0; cell < 5; ++cell) EXPECT_EQ(row[cell * 16 + 15], '|') << row;
    }
    EXPECT_EQ(first[0].substr(0, 4), "G0.0");
    ASSERT_EQ(second.size(), 9u);
    EXPECT_EQ(second[0].substr(0, 4), "Z0.0");
    EXPECT_EQ(shownName, "Zwei");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lastImportOptions().kind, ImportKind::excel);
    // The chosen sheet, at the cursor.
    bool zwei = false;
    // Looks through the first three lines and columns for a text beginning with "Z0.0", so the
    // test does not depend on the exact cell the import starts at.
    for (int32_t l = 0; l < 3 && !zwei; ++l)
        for (int32_t c = 0; c < 3 && !zwei; ++c) zwei = std::string(getCellText(table, l, c)).find("Z0.0") == 0;
    EXPECT_TRUE(zwei) << tableSnapshot(table, 4, 4);

    // Cancel: 1, nothing imported.
    const std::string one = writeWorkbook(dir, "eins.xls", "Allein");
    // Taken after the first import, so the cancel has to leave the cells of "Zwei" in place.
    const std::string before = tableSnapshot(table);
    bool listOff = false;
    EXPECT_EQ(
        runScripted({[&](QplForm* f) { listOff = !enabled(f, sheetform::sheets) && !enabled(f, sheetform::allSheets); },
                     pressEsc()},
                    [&] { return importTableDialog(table, one.c_str(), nullptr, 1, 1, 1); }),
        1);
    EXPECT_TRUE(listOff);
    EXPECT_EQ(tableSnapshot(table), before);
}

} // namespace sheetchooser_test

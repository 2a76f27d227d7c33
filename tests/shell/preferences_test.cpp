// The preferences notebook, its exchange options dialog, the font list file,
// the bitmap modes the screen offers, and the New and About dialogs, driven
// by a timer script inside their modal loops on the headless presenter.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/model/chartpreferences.h"
#include "chart/model/stylesets.h"
#include "framework/base/dynarray.h"
#include "framework/resources/reslib.h"
#include "views/jobwindow.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/window.h"
#include "framework/windows/windowstate.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/fontman.h"
#include "graphics/vgc.h"
#include "platform/win/controls.h"
#include "platform/win/input.h"
#include "platform/win/queue.h"
#include "platform/win/test.h"
#include "platform/win/window.h"
#include "resources/stringids.h"
#include "shell/documentdialogs.h"
#include "shell/exchangeoptions.h"
#include "shell/fontlistfile.h"
#include "shell/maincommands.h"
#include "shell/preferencesdialog.h"
#include "shell/preferenceentries.h"
#include "shell/programsettings.h"
#include "shell/settingsfile.h"
#include "shell/startup.h"
#include "table/tableprefs.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/timerscript.h"

namespace fs = std::filesystem;

namespace {

using timerscript::nextStep;
using timerscript::script;
using timerscript::scriptProc;

// Item numbers on the outer preferences form. Each page is a form of its own with its own
// numbering, so item 4 is Cancel here but the new table choice on the start-up page.
constexpr int16_t kNotebook = 2, kOk = 3, kCancel = 4;

// Binary mode leaves CR LF and all other bytes as they are, so results can be compared byte by
// byte. A file that cannot be opened gives an empty string instead of an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sends the click instead of queueing it, so the button's handler has run by the time this
// returns. If the handler opens a modal dialog, the call returns only after that dialog has
// closed. A missing item records a fatal failure and leaves this function, but the calling step
// goes on.
void press(QplForm* form, int16_t item) {
    win::Hwnd h = formItemWindow(form, item);
    ASSERT_NE(h, 0u) << "item " << item;
    win::sendMessage(h, win::bm::click, 0, 0);
}

// A click on a user-drawn item, queued for the running dialog's loop.
void clickUserItem(QplForm* form, int16_t item) {
    win::Hwnd h = formItemWindow(form, item);
    ASSERT_NE(h, 0u) << "item " << item;
    const win::Bounds r = win::windowRect(h);
    // Aims at the middle of the item. The click waits in the queue until the dialog's loop fetches
    // it, so its effect can be seen from a later step on, not in the step that made it.
    win::test::queueClick(win::test::toDesktop(h, {(r.left + r.right) / 2, (r.bottom + r.top) / 2}));
}

std::string textOf(QplForm* form, int16_t item) {
    // Zeroed so that a call that writes nothing yields an empty string.
    char text[1100] = {};
    getFormItemText(form, item, text, sizeof text);
    return text;
}

// The running dialog: the form whose client holds the focus.
QplForm* topForm() {
    QplForm* f = nullptr;
    // Climbs from the focus window through its parents and stops at the first one that is a form's
    // client. Without a focus, or with no form above it, the result is null.
    for (win::Hwnd h = win::queryFocus(); h && !f; h = win::parentOf(h)) f = formOfClient(h);
    return f;
}

// Indexes the form's item array directly with no range check, so the item number must exist on
// that form.
bool isEnabled(QplForm* form, int16_t item) { return !(form->items[item].state & itemstate::disabled); }

// Starts the whole program for each test, with a configuration directory of its own, and ends it
// again afterwards. Dialogs block their caller while they run, so a test hands its actions over as
// steps, which a timer window plays from inside the dialog's own loop.
class PreferencesTest : public ::testing::Test {
protected:
    // The random suffix keeps runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("qavo-prefs-" + std::to_string(std::random_device{}()));
    win::Hwnd scripter = 0;
    // Stays 0 until SetUp has asked the driver. TearDown restores the resolution only if the value
    // is positive, so a failed query is not written back.
    intptr_t screenResolution = 0;

    // The order matters: the configuration path is set before startProgram, so that the settings
    // are looked for under the test's directory, and the resolution is read before the program or
    // a test can change it.
    void SetUp() override {
        ::unsetenv("DISPLAY");
        fs::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        screenResolution = queryDriverValue(kDeviceScreen, kQueryResolutionX);
        ASSERT_EQ(startProgram(), 1);
        // Records messages for the test to inspect. The list is cleared right after, so that a
        // test counting messages sees its own and none from an earlier test.
        installMessageRecorder();
        clearShownMessages();
        win::registerClass("prefsScript", scriptProc, 0, 0);
        scripter = win::createWindow({.className = "prefsScript"});
        ASSERT_NE(scripter, 0u);
        // The script and its position belong to the timerscript namespace and not to the fixture,
        // so an earlier test's steps would still be there.
        script.clear();
        nextStep = 0;
    }
    void TearDown() override {
        // A test may have installed its own table of dialogs or none at all. The table is dropped
        // here, and startProgram runs again before the next test.
        setPreferenceDialogOps(nullptr);
        win::destroyWindow(scripter);
        endProgram();
        // The screen driver outlives the program's end: the next tests see
        // the screen as it was.
        if (screenResolution > 0) setDriverValue(kDeviceScreen, kSetResolution, static_cast<int32_t>(screenResolution));
        // With an error code passed, remove_all reports a failure through it and does not throw
        // out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Runs `open` with the steps going, one a tick; every step runs once.
    void runScripted(const std::function<void()>& open, std::vector<std::function<void()>> steps) {
        script.clear();
        // Wraps each step so that it returns true, which counts it as done and moves the script
        // on. A step that returns false is tried again at a later tick; tests that need to wait
        // fill the script themselves. The step is captured by copy because the script lives on
        // after this function's vector is gone.
        for (auto& step : steps)
            script.push_back([step] {
                step();
                return true;
            });
        nextStep = 0;
        // Must be started before open(), which does not return until the dialog has closed. The
        // ticks arrive through the dialog's own message loop.
        win::startTimer(scripter, 1, 20);
        open();
        win::stopTimer(scripter, 1);
        // Without this check, expectations inside steps that never ran would go unnoticed.
        EXPECT_EQ(nextStep, script.size()) << "the dialog ended before its script";
    }
    // The dialog with the steps, each on the running dialog's pages.
    void runDialog(std::vector<std::function<void()>> steps) { runScripted(runPreferencesDialog, std::move(steps)); }
    // A page can be fetched and edited without being in front: the undo test writes to the general
    // and the table page in one step without turning to either.
    static QplForm* page(int16_t order) {
        QplForm* p = getPreferencesPage(order);
        // An ASSERT would need a function returning void, so a missing page is recorded here and
        // the null pointer still goes back to the caller.
        EXPECT_NE(p, nullptr);
        return p;
    }
    static void turnTo(int16_t order) { turnNotebookPage(getPreferencesForm(), kNotebook, order); }
    static void pressOk() { press(getPreferencesForm(), kOk); }
    static void pressCancel() { press(getPreferencesForm(), kCancel); }
    // Every setting the file carries, as the file's bytes.
    std::string settingsBytes(const char* name) {
        // The file goes beside the configuration directory, not into it, so the program's own
        // settings file is left alone. Taking the bytes before and after a dialog shows whether it
        // changed a stored setting.
        const fs::path path = dir / name;
        EXPECT_EQ(writeSettingsFile(path.c_str()), 1);
        return readFile(path);
    }
};

} // namespace

TEST_F(PreferencesTest, UndoStepsBelowOneBecomeOneAndTheBudgetCountsInThousands) {
    runDialog({
        [] {
            // On the general page item 11 holds the steps and item 9 the budget; on the table page
            // they are items 16 and 14. A typed 75 is stored as 75 * 1000 = 75000 bytes, while the
            // steps 0 and -3 both end up as 1.
            QplForm* general = page(prefpage::general);
            setFormItemText(general, 11, "0");
            setFormItemText(general, 9, "75");
            QplForm* table = page(prefpage::table);
            setFormItemText(table, 16, "-3");
            setFormItemText(table, 14, "12");
        },
        pressOk,
    });
    EXPECT_EQ(graphPreferences().undoSteps, 1);
    EXPECT_EQ(graphPreferences().undoBytes, 75000);
    EXPECT_EQ(programSettings.tableUndoSteps, 1);
    EXPECT_EQ(programSettings.tableUndoBytes, 12000);
}

TEST_F(PreferencesTest, ATooNarrowScreenWidthBecomesTenCentimetresAndTheResolutionFollows) {
    const auto pixels = static_cast<int32_t>(queryDriverValue(kDeviceScreen, kQueryWidth));
    ASSERT_GT(pixels, 0);
    // Pixels per inch for a screen taken to be 10 cm wide: 1000 pixels would give 1000 * 2.54 / 10
    // = 254. The 5 typed below is raised to 10 before the resolution is worked out.
    const int32_t expected = static_cast<int32_t>(std::lround(pixels * 2.54 / 10.0));
    // If the resolution already had the expected value, the checks after the dialog would prove
    // nothing.
    ASSERT_NE(expected, programSettings.screenResolution);
    int32_t shown = 0;
    runDialog({
        [] { turnTo(prefpage::screen); },
        [] { setFormItemText(page(prefpage::screen), 4, "5"); },
        [&] { shown = getFormItemInt(page(prefpage::screen), 7); },
        pressOk,
    });
    // Read from the page before OK was pressed, so the resolution field follows the width while
    // the dialog is still open.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(programSettings.screenResolution, expected);
    // The screen draws at it once the dialog has closed.
    EXPECT_EQ(queryDriverValue(kDeviceScreen, kQueryResolutionX), expected);
}

TEST_F(PreferencesTest, CancelAfterTurningPagesChangesNothingButTheNextOpeningShowsTheLastPage) {
    const std::string before = settingsBytes("before.cfg");
    // The style sets are compared separately from the settings file, as a whole block of memory,
    // so a change to any curve's entry shows up.
    const CurveStyleSets setsBefore = curveStyleSets;
    runDialog({
        [] {
            // Each step changes something on another page before turning on, so that Cancel has
            // edits on several pages to throw away, including pages no longer in front.
            setFormItemText(page(prefpage::general), 11, "99");
            press(page(prefpage::general), 7); // undo off
            turnTo(prefpage::startup);
        },
        [] {
            press(page(prefpage::startup), 4); // a new table at start
            turnTo(prefpage::chart);
        },
        [] {
            setFormItemText(page(prefpage::chart), 8, "1.25");
            press(page(prefpage::fillSet), 41); // the fill set's defaults, on the copy
            turnTo(prefpage::table);
        },
        pressCancel,
    });
    EXPECT_EQ(settingsBytes("after.cfg"), before);
    EXPECT_EQ(std::memcmp(&curveStyleSets, &setsBefore, sizeof setsBefore), 0);
    // No page has the number -1, so the check fails if the second dialog never gets to its step.
    int16_t firstShown = -1;
    runDialog({
        [&] { firstShown = getNotebookPage(getPreferencesForm(), kNotebook); },
        pressCancel,
    });
    // The page in front is remembered even though Cancel discarded the edits: the table page was
    // the last one turned to.
    EXPECT_EQ(firstShown, prefpage::table);
}

TEST_F(PreferencesTest, TheThreeDefaultDocumentItemsAreOneChoice) {
    struct Case {
        int32_t flagsBefore;
        int16_t tableBefore;
        int16_t item; // 3 new graph, 4 new table, 10 reopen
        int16_t table;
        bool reopen;
    };
    const Case cases[] = {
        {0x4D, 0, 4, 1, false}, // a new table clears the reopen bit
        {0x4C, 1, 10, 0, true}, // reopening clears the new table
        {0x4D, 1, 3, 0, false}, // a new graph clears both
    };
    for (const Case& c : cases) {
        // Both settings are written afresh for each case, before the dialog opens and takes its
        // state from them.
        graphPreferences().preferenceFlags = c.flagsBefore;
        programSettings.startWithNewTable = c.tableBefore;
        bool shownAsReopen = false;
        runDialog({
            [&] {
                // Read before the press, so it shows how the stored settings were translated into
                // the choice. In the third case both the reopen bit and the new table setting are
                // on, and the reopen item is the one shown as checked.
                shownAsReopen = isFormItemChecked(page(prefpage::startup), 10) != 0;
                press(page(prefpage::startup), c.item);
            },
            pressOk,
        });
        EXPECT_EQ(shownAsReopen, (c.flagsBefore & 1) != 0) << c.item;
        EXPECT_EQ(programSettings.startWithNewTable, c.table) << c.item;
        EXPECT_EQ((graphPreferences().preferenceFlags & 1) != 0, c.reopen) << c.item;
        // The other bits of the option word stay.
        EXPECT_EQ(graphPreferences().preferenceFlags & ~0x61, c.flagsBefore & ~0x61) << c.item;
    }
}

TEST_F(PreferencesTest, AChangedUndoSettingReachesOpenGraphWindowsAtOnce) {
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    // The press on item 7 toggles the check box, so undo has to be on beforehand for the press to
    // turn it off.
    ASSERT_EQ(graphDocumentOf(frame)->undoEnabled, 1);
    runDialog({
        [] {
            press(page(prefpage::general), 7);
            setFormItemText(page(prefpage::general), 11, "7");
            setFormItemText(page(prefpage::general), 9, "300");
        },
        [] {
            // Unchecking undo disables its fields.
            EXPECT_FALSE(isEnabled(page(prefpage::general), 9));
            pressOk();
        },
    });
    EXPECT_EQ(graphPreferences().undoOn, 0);
    EXPECT_EQ(graphDocumentOf(frame)->undoEnabled, 0);
    // The steps and the budget reach the window's own copies although undo has just been switched
    // off and their fields are disabled. The typed 300 arrives as 300 * 1000 = 300000.
    EXPECT_EQ(frame->undoKeepSteps, 7);
    EXPECT_EQ(frame->undoBudget, 300000);
}

TEST_F(PreferencesTest, OnlyTheBitmapModesTheScreenShowsAreOffered) {
    const intptr_t capabilities = queryDriverValue(kDeviceScreen, kQueryBitmapDepths);
    std::vector<bool> enabled;
    runDialog({
        [&] {
            // Items 6 to 9 stand for the modes 0, 1, 2 and 4 in this order, which is the order of
            // the modes array below.
            for (int16_t item = 6; item <= 9; ++item) enabled.push_back(isEnabled(page(prefpage::clipboard), item));
        },
        pressCancel,
    });
    const int16_t modes[4] = {0, 1, 2, 4};
    // Stops here if the step did not run, since the loop below indexes four entries.
    ASSERT_EQ(enabled.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(enabled[k], offersBitmapMode(capabilities, modes[k])) << modes[k];
    // Screens with fewer colours than this one: a mode they lack is not
    // offered, and a stored one is read back as 0.
    struct Case {
        intptr_t capabilities;
        int16_t mode, kept;
        bool offered;
    };
    // Bit n of the capabilities stands for mode n. 0x17 has bits 0, 1, 2 and 4, so mode 4 is
    // offered and mode 3 is not; 0x07 lacks bit 4, so a stored mode 4 falls back to 0. With 0x00
    // even mode 0 is not offered, yet 0 is still the value kept.
    const Case cases[] = {
        {0x17, 4, 4, true},  {0x07, 4, 0, false}, {0x15, 1, 0, false}, {0x02, 1, 1, true},
        {0x10, 2, 0, false}, {0x17, 3, 0, false}, {0x00, 0, 0, false}, {0x01, 0, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(limitBitmapMode(c.capabilities, c.mode), c.kept) << c.capabilities << " " << c.mode;
        EXPECT_EQ(offersBitmapMode(c.capabilities, c.mode), c.offered) << c.capabilities << " " << c.mode;
    }
}

TEST_F(PreferencesTest, ClipboardPageStoresTheModeTheLimitedResolutionAndTheMetafileTextBit) {
    // Starts with another bit set, to show that the text option adds 0x40000 without disturbing
    // the rest of the word.
    graphExportOptions().flags = 0x2;
    runDialog({
        [] {
            QplForm* p = page(prefpage::clipboard);
            press(p, 8); // mode 2
            setFormItemText(p, 10, "20000");
            press(p, 12); // text as curves
        },
        pressOk,
    });
    EXPECT_EQ(programSettings.clipboardBitmapMode, 2);
    // The typed 20000 is over the limit and is stored as 5000.
    EXPECT_EQ(programSettings.clipboardResolution, 5000);
    EXPECT_EQ(graphExportOptions().flags, 0x2u | 0x40000u);
}

TEST_F(PreferencesTest, ChartLengthsAreShownInTheDialogUnitAndStoredInCentimetres) {
    graphPreferences().unit = 0; // millimetres
    // Stored in centimetres: 4.5 appears as 45 in the millimetre field, and the 120 typed for the
    // axis length goes back as 12.0.
    chartPreferences.axisOriginX = 4.5;
    std::string shown;
    runDialog({
        [&] {
            QplForm* p = page(prefpage::chart);
            shown = textOf(p, 8);
            setFormItemText(p, 11, "120");
            press(p, 25);
        },
        [] {
            press(page(prefpage::chart), 27); // checking one unchecks the other
            pressOk();
        },
    });
    EXPECT_EQ(shown, "45");
    EXPECT_DOUBLE_EQ(chartPreferences.axisLength, 12.0);
    // The mask picks out the two bits of the exclusive pair. Item 27 was pressed last, so 0x8000
    // is the one that remains.
    EXPECT_EQ(chartPreferences.newChartOptions & 0xC000, 0x8000);
}

TEST_F(PreferencesTest, FixedDirectoriesAreStoredAndTheOthersFollowTheLastOneUsed) {
    // With remembering on, the documents field shows the last directory used and cannot be edited.
    // OK must not copy that shown text over the fixed directory, which is why /data/start is
    // expected back at the end.
    programSettings.rememberDocumentsDir = 1;
    std::strcpy(programSettings.lastOpenDir, "/data/last");
    std::strcpy(programSettings.documentsDir, "/data/start");
    // The blank and the non-ASCII letter must survive the trip through the text field and into the
    // settings.
    const std::string tables = (dir / "Tabellen ä").string();
    bool fieldEnabled = true;
    std::string documentsShown;
    runDialog({
        [&] {
            QplForm* p = page(prefpage::directories);
            documentsShown = textOf(p, 2);
            fieldEnabled = isEnabled(p, 2);
            press(p, 12); // tables fixed
            setFormItemText(p, 4, tables.c_str());
        },
        pressOk,
    });
    EXPECT_EQ(documentsShown, "/data/last");
    EXPECT_FALSE(fieldEnabled);
    EXPECT_EQ(programSettings.rememberTablesDir, 0);
    EXPECT_EQ(std::string(programSettings.tablesDir), tables);
    // The one field on the page supplies two settings: the import directory takes the same path as
    // the tables.
    EXPECT_EQ(std::string(programSettings.importDir), tables);
    EXPECT_STREQ(programSettings.documentsDir, "/data/start");
}

// ---- the style set pages ----

namespace {

int16_t lineEdits = 0;
// Stands in for the line style dialog. It changes the entry it is given and returns 1, as if OK
// had been pressed, and the counter shows how often the page called it.
int16_t redLine(LineStyleEntry* line, int16_t) {
    ++lineEdits;
    line->colour = {255, 0, 0, 0};
    line->width = 1234;
    return 1;
}
// Changes the marker and then returns 0. The page must go by the result and drop the 99, so it
// cannot simply let the dialog write into its sets.
int16_t cancelledMarker(MarkerEntry* marker, LineStyleEntry*, FillStyleEntry*) {
    marker->symbol = 99; // the dialog was cancelled: not taken
    return 0;
}
// Members not named here are null, so no other dialog is available while this table is installed.
constexpr PreferenceDialogOps kStyleDialogs{
    .editLineStyle = redLine,
    .editMarker = cancelledMarker,
};

} // namespace

TEST_F(PreferencesTest, ClickingACurveEntryEditsTheCopyThatOkStores) {
    setPreferenceDialogOps(&kStyleDialogs);
    lineEdits = 0;
    const CurveStyleSets before = curveStyleSets;
    // Cancel comes first and OK second, with the same click in both rounds.
    for (bool ok : {false, true}) {
        runDialog({
            [] { turnTo(prefpage::lineSet); },
            [] { clickUserItem(page(prefpage::lineSet), 7 + 4); }, // curve 5
            ok ? std::function<void()>(pressOk) : std::function<void()>(pressCancel),
        });
    }
    // One call per round, so the click reached the line dialog in the cancelled round too.
    EXPECT_EQ(lineEdits, 2);
    // Entries start at item 7 and the sets at index 0: item 7 + 4 = 11 is curve 5, stored at index
    // 4. Index 3 is checked below to show that the neighbouring curve was left alone.
    EXPECT_EQ(curveStyleSets.curveLineSet[4].width, 1234);
    EXPECT_EQ(curveStyleSets.curveLineSet[4].colour.red, 255);
    EXPECT_EQ(curveStyleSets.curveMarkerSet[4].symbol, before.curveMarkerSet[4].symbol);
    EXPECT_EQ(curveStyleSets.curveLineSet[3].width, before.curveLineSet[3].width);
    // The defaults button restores the sets (on the copy, stored by OK).
    runDialog({
        [] { press(page(prefpage::lineSet), 41); },
        pressOk,
    });
    EXPECT_EQ(curveStyleSets.curveLineSet[4].width, defaultCurveStyleSets().curveLineSet[4].width);
}

// The style dialogs the program installs at start, played inside the
// preferences: line and marker of a curve, then a fill.
TEST_F(PreferencesTest, TheStylePagesOpenTheStyleDialogsAndOkStoresTheirResults) {
    const CurveStyleSets before = curveStyleSets;
    for (bool ok : {false, true}) {
        // One click on a line set entry leads through two dialogs, first the line style and, once
        // that is closed with its item 25, the marker. Each later step finds the dialog then
        // running through the focus. The fill follows on its own page.
        runDialog({
            [] { turnTo(prefpage::lineSet); },
            [] { clickUserItem(page(prefpage::lineSet), 7 + 2); },                              // curve 3
            [] { win::sendMessage(formItemWindow(topForm(), 23), win::lm::selectItem, 9, 1); }, // 1 mm
            [] { press(topForm(), 25); },
            [] { setFormItemText(topForm(), 4, "3"); }, // the marker dialog, in mm
            [] { press(topForm(), 6); },
            [] { turnTo(prefpage::fillSet); },
            [] { clickUserItem(page(prefpage::fillSet), 7 + 1); }, // curve 2
            [] {
                QplForm* fill = topForm();
                EXPECT_FALSE(isEnabled(fill, 3)) << "no fill is not offered";
                press(fill, 17); // hatch drawn by the program
            },
            [] { press(topForm(), 13); },
            ok ? std::function<void()>(pressOk) : std::function<void()>(pressCancel),
        });
        // After the cancelled round the stored sets must still be the old ones, although the line,
        // marker and fill dialogs were each closed with their results taken.
        if (!ok) {
            EXPECT_EQ(curveStyleSets.curveLineSet[2].width, before.curveLineSet[2].width);
            EXPECT_EQ(curveStyleSets.curveMarkerSet[2].size, before.curveMarkerSet[2].size);
            EXPECT_EQ(curveStyleSets.curveFillSet[1].kind, before.curveFillSet[1].kind);
        }
    }
    // Widths and sizes are kept in thousandths of a millimetre: 1 mm becomes 1000, and the
    // marker's 3 mm becomes 3000.
    EXPECT_EQ(curveStyleSets.curveLineSet[2].width, 1000);
    EXPECT_EQ(curveStyleSets.curveMarkerSet[2].size, 3000);
    EXPECT_EQ(curveStyleSets.curveMarkerSet[2].symbol, before.curveMarkerSet[2].symbol);
    EXPECT_EQ(curveStyleSets.curveFillSet[1].kind, 3);
    EXPECT_EQ(curveStyleSets.curveFillSet[1].style & 0x20, 0x20);
    EXPECT_EQ(curveStyleSets.curveLineSet[3].width, before.curveLineSet[3].width);
}

// The colour model button opens the graph editor's colour model dialog, in
// which every model may be chosen; the preferences' OK stores the choice,
// and the documents created from then on take it.
TEST_F(PreferencesTest, TheColourModelButtonChoosesTheModelOfNewDocuments) {
    // These values are global and would outlast this test, so they are put back at the end.
    const int16_t kept = programSettings.newDocumentColourModel;
    const int16_t keptInUse = graphPreferences().colourModel;
    for (bool ok : {false, true}) {
        // Both values are reset before each round, so each round starts from model 3 and a change
        // to 2 can only come from that round.
        programSettings.newDocumentColourModel = 3;
        graphPreferences().colourModel = 3;
        bool cmykOffered = false;
        // The button runs the colour model dialog's loop inside the press:
        // the script's next tick, inside that loop, drives the dialog, and
        // OK or Cancel of the preferences waits until it has closed.
        QplForm* colourForm = nullptr;
        // Filled directly instead of through runDialog, because two of the steps have to be able
        // to return false and wait.
        script = {
            [] {
                press(page(prefpage::general), 20);
                return true;
            },
            [&] {
                colourForm = topForm();
                // While the focus is nowhere or still in the preferences form, the colour model
                // dialog is not up yet, and the step is tried again.
                if (!colourForm || colourForm == getPreferencesForm()) return false;
                cmykOffered = isEnabled(colourForm, 5) && isFormItemChecked(colourForm, 5);
                press(colourForm, 4); // HSV
                press(colourForm, 6);
                return true;
            },
            [&] {
                // Waits until the focus has left the colour model dialog; pressing the
                // preferences' buttons earlier would act underneath a running dialog. The pointer
                // is only compared, so it does not matter that the form is gone by then.
                if (topForm() == colourForm) return false;
                ok ? pressOk() : pressCancel();
                return true;
            },
        };
        nextStep = 0;
        win::startTimer(scripter, 1, 20);
        runPreferencesDialog();
        win::stopTimer(scripter, 1);
        EXPECT_EQ(nextStep, script.size()) << "the dialog ended before its script";
        EXPECT_NE(colourForm, nullptr);
        EXPECT_TRUE(cmykOffered);
        // Choosing HSV in the inner dialog is not enough: model 2 is stored only if the
        // preferences are closed with OK, and after Cancel both values are still 3.
        EXPECT_EQ(programSettings.newDocumentColourModel, ok ? 2 : 3);
        EXPECT_EQ(graphPreferences().colourModel, ok ? 2 : 3);
    }
    programSettings.newDocumentColourModel = kept; // the later tests write the defaults
    graphPreferences().colourModel = keptInUse;
}

TEST_F(PreferencesTest, TheButtonsOfDialogsThatAreNotBuiltAreDisabled) {
    // As the program starts every button has its dialog (the text styles
    // open the default titles, the number format the separator panel).
    struct Button {
        int16_t page;
        int16_t item;
        bool offered;
    };
    const Button buttons[] = {{prefpage::general, 20, true}, {prefpage::table, 20, true}, {prefpage::chart, 5, true},
                              {prefpage::chart, 22, true},   {prefpage::chart, 23, true}, {prefpage::chart, 28, true}};
    // The round with the table installed has to come first, since the second round removes it.
    for (bool installed : {true, false}) {
        if (!installed) setPreferenceDialogOps(nullptr);
        std::vector<bool> seen;
        runDialog({
            [&] {
                for (const Button& b : buttons) seen.push_back(isEnabled(page(b.page), b.item));
                pressOk();
            },
        });
        // Guards the indexing below. The states were collected in the order of the buttons array,
        // so the same index fits both.
        ASSERT_EQ(seen.size(), std::size(buttons));
        for (size_t k = 0; k < std::size(buttons); ++k)
            EXPECT_EQ(seen[k], installed && buttons[k].offered)
                << "page " << buttons[k].page << " item " << buttons[k].item << (installed ? "" : " (no table)");
    }
}

TEST_F(PreferencesTest, ButtonsOfDialogsNotYetInstalledDoNothing) {
    setPreferenceDialogOps(nullptr);
    const std::string before = settingsBytes("before.cfg");
    runDialog({
        [] {
            // The clicks are sent straight to the item windows, so they arrive although the
            // buttons are disabled.
            press(page(prefpage::general), 20);
            press(page(prefpage::table), 20);
            press(page(prefpage::chart), 5);
            press(page(prefpage::chart), 22);
            press(page(prefpage::chart), 23);
            press(page(prefpage::chart), 28);
            press(page(prefpage::lineSet), 7);
            // Item 7 + k belongs to curve k + 1, so item 38 is the entry of curve 32.
            press(page(prefpage::fillSet), 38);
        },
        pressOk,
    });
    EXPECT_EQ(settingsBytes("after.cfg"), before);
}

// ---- the exchange options ----

TEST_F(PreferencesTest, ExchangeOptionsStoreOnOkOnly) {
    ImportOptions options;
    // 9 is the tab character. With it as separator the field for a character of one's own, item 8,
    // starts disabled; item 7 makes that choice.
    options.separator = 9;
    options.options = 0x21;
    options.quote1 = '"';
    options.quote2 = '\'';
    options.thousandsChar = ',';
    options.decimalChar = '.';
    bool characterFieldEnabled = true;
    // Item 15 cancels and item 14 is OK. The cancelled round has to leave the options untouched,
    // so the second round starts from the same state and the same presses have the same effect.
    for (int16_t end : {15, 14}) {
        runScripted([&] { editExchangeOptions(&options); }, {
                                                                [&] {
                                                                    QplForm* f = topForm();
                                                                    ASSERT_NE(f, nullptr);
                                                                    characterFieldEnabled = isEnabled(f, 8);
                                                                    press(f, 7);
                                                                    setFormItemText(f, 8, ";");
                                                                    press(f, 9); // own number characters off
                                                                    press(f, 17);
                                                                    press(f, 18); // quoting on
                                                                    setFormItemText(f, 19, "'");
                                                                },
                                                                [&] { press(topForm(), end); },
                                                            });
        if (end == 15) {
            EXPECT_EQ(options.separator, 9);
            EXPECT_EQ(options.options, 0x21u);
        }
    }
    EXPECT_FALSE(characterFieldEnabled);
    EXPECT_EQ(options.separator, ';');
    // Both bits of the initial 0x21 are cleared by the presses, and quoting sets 0x200.
    EXPECT_EQ(options.options, 0x200u);
    EXPECT_EQ(options.quote1, '\'');
    // One quote character was typed, so it goes to the first place and the second one is emptied.
    EXPECT_EQ(options.quote2, 0);
}

// ---- the font list ----

TEST_F(PreferencesTest, TheFontListHasItsHeaderAndOnePaddedLinePerFont) {
    const std::string text = formatFontList();
    std::vector<std::string> lines;
    size_t at = 0;
    // Cuts the text at each CR LF, leaving the position just after the last one. That equals the
    // length of the text only if nothing follows the final line end.
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "#This is the internal list of fontnames used in Qavo. When loading a file,");
    EXPECT_EQ(lines[2], "#The character ';' indicates the end of a fontname");
    EXPECT_EQ(lines[5], "#Leading blanks and/or blanks between the end of fontname and the terminating';'");
    EXPECT_EQ(lines[7], "#");
    std::vector<std::string> fonts;
    for (int32_t i = 0; i < fontTable.count; ++i) {
        const auto* font = static_cast<const FontRecord*>(getArrayItem(&fontTable, i));
        // Only outline fonts are listed, in the order of the font table, so the names can be
        // matched line by line after the eight header lines.
        if (font->kindFlags & kFontOutline) fonts.emplace_back(font->faceName);
    }
    ASSERT_FALSE(fonts.empty());
    ASSERT_EQ(lines.size(), 8 + fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        const std::string& line = lines[8 + i];
        // The name, the semicolon and the blanks together fill 32 characters: a name of 9 letters
        // is followed by its semicolon and 22 blanks.
        EXPECT_EQ(line.size(), 32u) << line;
        EXPECT_EQ(line.substr(0, fonts[i].size() + 1), fonts[i] + ";");
        EXPECT_EQ(line.find_first_not_of(' ', fonts[i].size() + 1), std::string::npos) << line;
    }
    // The start-up page's button writes it into the settings directory.
    runDialog({
        [] { press(page(prefpage::startup), 8); },
        pressCancel,
    });
    // The button writes the file at once, so it is there although the dialog was cancelled.
    EXPECT_EQ(readFile(dir / "config" / "qavo" / kFontListFileName), text);
}

TEST_F(PreferencesTest, AReadOnlyFontListIsRefusedWithItsPath) {
    const fs::path path = dir / kFontListFileName;
    std::ofstream(path) << "mine";
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(writeFontListFile(dir.c_str()), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::fileReadOnly);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{path.string()});
    // The refusal must come before the file is opened for writing, or its contents would already
    // be lost.
    EXPECT_EQ(readFile(path), "mine");
    fs::permissions(path, fs::perms::owner_all);
}

// ---- New and About ----

TEST_F(PreferencesTest, TheNewChooserMapsItsButtons) {
    struct Case {
        int16_t item, result;
    };
    for (const Case c : {Case{2, newdocument::graph}, Case{3, newdocument::table},
                         Case{6, newdocument::graphicsLibrary}, Case{7, newdocument::cancelled}}) {
        int16_t result = -1;
        runScripted([&] { result = runNewDocumentDialog(); }, {[&] { press(topForm(), c.item); }});
        EXPECT_EQ(result, c.result) << c.item;
    }
}

TEST_F(PreferencesTest, TheAboutBoxDrawsItsTwoBitmapsInTheirColours) {
    int found[2] = {0, 0};
    std::string product;
    bool bitmapsHidden = false;
    runScripted(showAboutBox,
                {
                    [&] {
                        QplForm* f = topForm();
                        ASSERT_NE(f, nullptr);
                        product = textOf(f, 6);
                        // The two bitmap items are hidden on the form; their picture is looked for
                        // in the area of item 4.
                        bitmapsHidden =
                            (f->items[2].flags & itemflag::hidden) && (f->items[3].flags & itemflag::hidden);
                        win::Hwnd logo = formItemWindow(f, 4);
                        ASSERT_NE(logo, 0u);
                        const win::Bounds r = win::windowRect(logo);
                        // Rows count upwards from the bottom, and the top and right edges lie just
                        // outside the area.
                        for (int32_t y = r.bottom; y < r.top; ++y)
                            for (int32_t x = r.left; x < r.right; ++x) {
                                // Reads the pixels from the desktop, so it tests what was really
                                // painted. Only exact matches of the two colours count, and the
                                // limits below are therefore minimums and not exact areas.
                                const gpi::Colour c = win::test::desktopPixel(win::test::toDesktop(logo, {x, y}));
                                if (c == gpi::makeColour(28, 26, 82)) ++found[0];
                                if (c == gpi::makeColour(0, 150, 122)) ++found[1];
                            }
                        press(f, 16);
                    },
                });
    // For a text of blanks alone, find_last_not_of gives npos; adding 1 wraps to 0 and the whole
    // text is erased.
    product.erase(product.find_last_not_of(' ') + 1); // static texts keep the template's width
    EXPECT_EQ(product, getResString(ids::graph::aboutProductLine));
    EXPECT_TRUE(bitmapsHidden);
    EXPECT_GT(found[0], 20);
    EXPECT_GT(found[1], 10);
}

// ---- the job window in the settings ----

TEST_F(PreferencesTest, TheSettingsKeepTheJobWindowAsItIsAtTheEnd) {
    showJobWindow();
    // Lets the window's waiting messages run before its frame is read, so that the frame compared
    // is the one that saveSettings finds.
    win::test::processPending();
    Rect frame{};
    ASSERT_EQ(getJobWindowPos(&frame), 1);
    ASSERT_GT(frame.w, 0);
    ASSERT_EQ(saveSettings(), 1);
    const std::string file = readFile(dir / "config" / "qavo" / kSettingsFileName);
    // Record 46: the open flag and the frame, little-endian.
    std::string payload;
    // After four bytes at the start come the records: a two-byte tag and a four-byte length, both
    // with the high byte first, then the contents. A record with 18 bytes of contents thus takes
    // 24. The condition makes sure that a full record head is left to read.
    for (size_t pos = 4; pos + 6 <= file.size();) {
        const int tag = static_cast<unsigned char>(file[pos]) << 8 | static_cast<unsigned char>(file[pos + 1]);
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(file[pos + 2 + i]);
        if (tag == 46) payload = file.substr(pos + 6, length);
        pos += 6 + length;
    }
    // Two bytes for the open flag and four numbers of four bytes: 2 + 4 * 4 = 18. The offsets 2,
    // 6, 10 and 14 below follow from this.
    ASSERT_EQ(payload.size(), 18u);
    const auto le32At = [&](size_t at) {
        uint32_t v = 0;
        // Starts at the highest byte, which comes last: the bytes 10 01 00 00 (hex) give 0x110 =
        // 272. The cast at the end brings negative positions back with their sign.
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(payload[at + i]);
        return static_cast<int32_t>(v);
    };
    EXPECT_EQ(payload[0], 1);
    EXPECT_EQ(payload[1], 0);
    EXPECT_EQ(le32At(2), frame.x);
    EXPECT_EQ(le32At(6), frame.y);
    EXPECT_EQ(le32At(10), frame.w);
    EXPECT_EQ(le32At(14), frame.h);
}

// ---- the main window's commands ----

TEST_F(PreferencesTest, AGraphWindowsFileCommandsReachTheMainWindow) {
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    bool notebookOpen = false;
    // The command is given to the graph window, not the main window, and does not return until the
    // notebook has closed.
    runScripted([&] { runCommand(frame, maincommand::preferences); }, {[&] {
                    notebookOpen = getPreferencesForm() != nullptr;
                    pressCancel();
                }});
    EXPECT_TRUE(notebookOpen);
    // New with a graph chosen opens one more graph window.
    const int32_t before = countWindows(qpltype::document, kGraphWindowKind, 0);
    runScripted([&] { runCommand(frame, maincommand::newDocument); }, {[] { press(topForm(), 2); }});
    EXPECT_EQ(countWindows(qpltype::document, kGraphWindowKind, 0), before + 1);
}

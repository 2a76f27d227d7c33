// The fill pattern, line style and marker dialogs played by a script in a
// shown graph window: what each control makes of the record, the commands
// that apply a style to the selection as one undo step or select by it, and
// cancelling.
#include <cmath>
#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/files/palette.h"
#include "framework/windows/undolist.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/styles/fillstyle.h"
#include "graph/editor/styles/linestyle.h"
#include "graph/editor/styles/linestyledialog.h"
#include "graph/editor/styles/markerdialog.h"
#include "graph/editor/styles/markerstyle.h"
#include "graph/model/elements/markerelement.h"
#include "graph/model/graphprefs.h"
#include "graphics/attributes.h"
#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/graph/editor/editing_fixture.h"

namespace {

using Steps = std::vector<std::function<void(QplForm*)>>;

namespace fill {
// Item numbers of the fill pattern dialog. Each serves as the index into form->items and as the
// argument of formItemWindow, so it has to agree with the dialog's form. details opens the hatch
// lines dialog on top; software is the radio that gives a hatch with style bit 0x20.
constexpr int16_t none = 3, solid = 4, hatch = 5, pattern = 6, colours = 8, patterns = 10, details = 11, ok = 13,
                  cancel = 14, software = 17, gradient = 19;
} // namespace fill
namespace hatch {
// The hatch lines dialog numbers its items on its own: 5 is form2 here but the hatch radio in the
// dialog below it. A script step must therefore take its constants from the namespace of the
// dialog that is in front when the step runs.
constexpr int16_t form2 = 5, form1 = 6, ok = 8, secondLine = 14, angle = 15, spacing = 18;
} // namespace hatch
namespace line {
// The radios are not numbered in the order of the end codes. By the record, flat is 0, round 1 and
// arrow 2, while the items run 15, 14, 13 at the start and 17, 19, 18 at the finish.
constexpr int16_t solid = 6, dotted = 9, startFlat = 15, startArrow = 13, startRound = 14, finishFlat = 17,
                  finishArrow = 18, finishRound = 19, width = 21, presets = 23, visible = 24, ok = 25, cancel = 26,
                  selectAll = 27, colour = 29, grid = 31;
} // namespace line
namespace mark {
// The dialog's Colour button, item 15, has no name here; the overlap test passes its bare number.
constexpr int16_t symbols = 3, size = 4, ok = 6, cancel = 7, selectAll = 9, line = 10, fill = 11;
} // namespace mark

// Unit codes handed to the dialogs. They decide how lengths are shown and typed, not how they are
// stored: a line width of 1000 micrometres shows as 0.1 under kCm and is written back as 1000.
constexpr int16_t kMm = 0, kCm = 1;

// Sends the click instead of queueing it, so the dialog has dealt with it when press returns. A
// step can therefore press a control and look at the effect on the next line, as the hatch and
// line visibility tests do.
void press(QplForm* form, int16_t item) { win::sendMessage(formItemWindow(form, item), win::bm::click, 0, 0); }
// Reads the state bit in the form's own item record; the item's window is not asked.
bool enabled(QplForm* form, int16_t item) { return !(form->items[item].state & itemstate::disabled); }
bool checked(QplForm* form, int16_t item) { return isFormItemChecked(form, item) != 0; }
// The text comes back as the dialog formats it, so expectations depend on the unit and on the
// digits shown: 500 micrometres in mm must read "0.5". The buffer holds 64 bytes, which is ample
// for the numbers read here.
std::string text(QplForm* form, int16_t item) {
    char buffer[64] = "";
    getFormItemText(form, item, buffer, sizeof buffer);
    return buffer;
}
// Gives the index of the selected list entry, counted from 0, or -1 when no entry is selected.
int32_t listSelection(QplForm* form, int16_t item) {
    return static_cast<int32_t>(
        win::sendMessage(formItemWindow(form, item), win::lm::querySelection, win::lit::first, 0));
}
// A click on a point of a user-drawn item, (x, y) from its top-left corner.
void clickAt(QplForm* form, int16_t item, int32_t x, int32_t y) {
    // The click is only queued, so it has no effect yet when the running step goes on. Whatever
    // depends on it, a check or the press on OK, belongs in a following step.
    win::test::queueClick(pointOfItem(form, item, x, y));
}
// The centre of cell k of the standard colour grid (filled column by column).
void clickColour(QplForm* form, int16_t item, int k) {
    // Repeats the dialog's own cell layout, so the two must change together. Eight columns and
    // eight rows are 2 pixels apart, and what the division leaves over is shared between the
    // margins. For an item of 188 by 108 the cells are 20 by 10, x0 is 6 and y0 is 3; cell 21 is
    // column 2, row 5, and the click goes to (62, 70).
    const int32_t w = form->items[item].w, h = form->items[item].h;
    const int32_t cw = (w - 28) / 8, ch = (h - 28) / 8;
    const int32_t x0 = ((w - 28) % 8 + 12) / 2, y0 = ((h - 28) % 8 + 12) / 2 - 3;
    clickAt(form, item, x0 + 2 + (k / 8) * (cw + 2) + cw / 2, y0 + 2 + (k % 8) * (ch + 2) + ch / 2);
}
// The centre of pattern cell i (4 columns of 3 rows).
void clickPattern(QplForm* form, int i) {
    // Margin and gap are both 6 pixels, and cells count row by row, unlike the colour grid. In an
    // item of 150 by 88 a cell is 30 by 20; i = 5 is column 1, row 1, so the click goes to (57,
    // 42).
    const int32_t cw = (form->items[fill::patterns].w - 30) / 4, ch = (form->items[fill::patterns].h - 28) / 3;
    clickAt(form, fill::patterns, 6 + (i % 4) * (cw + 6) + cw / 2, 6 + (i / 4) * (ch + 6) + ch / 2);
}
// The centre of symbol i of the marker grid (6 columns of 3 rows).
void clickSymbol(QplForm* form, int i) {
    // Symbol cells touch each other, so there is no gap to add. In an item of 120 by 60 each cell
    // is 20 by 20, and i = 15 is column 3, row 2, clicked at (70, 50). The index is a place in the
    // grid, not a symbol number.
    const int32_t cw = form->items[mark::symbols].w / 6, ch = form->items[mark::symbols].h / 3;
    clickAt(form, mark::symbols, cw / 2 + (i % 6) * cw, ch / 2 + (i / 6) * ch);
}

// Warning tones, counted by a copy of the message recorder's table.
int32_t tones = 0;
// The table entry takes no argument through which a counter could be passed, hence the global. It
// is not set back between tests, so a test has to compare the count before and after.
void countTone() { ++tones; }
int32_t countWarningTones() { return tones; }
// Just the tone entry is replaced; the other alerts still go to the recorder. The table is
// returned by value, and setAlertOps is given a pointer, so the caller has to keep the copy alive
// for as long as it is installed.
AlertOps tonesCounted() {
    AlertOps ops = *getMessageRecorderOps();
    ops.soundWarningTone = countTone;
    return ops;
}

// k must lie in 0 to 63, as nothing checks it. It is the same index that clickColour takes, so a
// test can click cell k and compare the result with standardColour(k).
ColourRecord standardColour(int k) {
    ColourRecord table[64];
    initStandardColours(table);
    return table[k];
}
// Compares the four components one by one, black included, so two colours that differ in black
// alone count as different.
bool sameColour(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.black == b.black;
}

// A hatch of the first form with a spacing of 120, which is 2 mm, at 90 degrees. The record is
// zeroed before the fields are set, so two copies can be compared byte by byte.
ElementFillAttr hatchFill() {
    ElementFillAttr f{};
    f.kind = kFillHatch;
    f.style = 0x01;
    f.spacing = 120;
    f.angle = 90;
    f.colour = {0, 0, 0, 255};
    f.background = {255, 255, 255, 0};
    f.hatchA = f.hatchB = 6;
    f.hatchC = f.hatchD = 1;
    return f;
}

// The handlers behind the command numbers used below: 125 opens the line style dialog, 126 the
// fill pattern dialog and 127 the marker dialog. setGraphCommandOps is given the table's address,
// so it has static lifetime.
constexpr GraphCommandOps kStyleCommands{
    .editSelectionLineStyle = editSelectionLineStyleCommand,
    .editSelectionFill = editSelectionFillCommand,
    .editSelectionMarker = editSelectionMarkerCommand,
};

// Plays dialogs in two ways: fillDialog and lineDialog open one directly on a record the test
// owns, while command goes through the graph window and works on the selection and the defaults.
// In both, the steps run in order while the dialog is open, and each gets the form in front at
// that moment, so a step after a press on details already sees the hatch lines dialog.
class StyleDialogTest : public EditingTest {
protected:
    // The base comes first because the script's window class and the commands need the window
    // system and graph window it sets up.
    void SetUp() override {
        EditingTest::SetUp();
        // The script's timer class, registered anew with every window system.
        win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        setGraphCommandOps(&kStyleCommands);
    }
    // Takes back what SetUp installed, in reverse, with the base last. The command table goes
    // first so that no later test reaches these handlers, and the stack of modal dialogs is freed
    // while the base's environment still stands.
    void TearDown() override {
        setGraphCommandOps(nullptr);
        freeModalStack();
        EditingTest::TearDown();
    }
    // Handed to the dialogs by address. As a member it can be given a value before the dialog
    // opens and checked afterwards, as the cancel test of the line dialog does with 2.
    int16_t model = 0;
    // Edits f in place, always in millimetres, and returns the dialog's answer, which is 1 after
    // OK. allowed is the set of fill kinds whose radios may be chosen.
    int16_t fillDialog(ElementFillAttr* f, int16_t allowed, Steps steps) {
        return runScripted(std::move(steps), [&] { return editFillPattern(&model, kMm, f, allowed); });
    }
    // colourAllowed is read and possibly written by the dialog. A test that does not care leaves
    // it null and gets a local 1 instead; that is sound because runScripted returns only when the
    // dialog has ended, so the local outlives its use.
    int16_t lineDialog(LineStyleRecord* r, int16_t unit, Steps steps, int16_t* colourAllowed = nullptr) {
        int16_t allowed = 1;
        if (!colourAllowed) colourAllowed = &allowed;
        return runScripted(std::move(steps), [&] { return editLineStyle(&model, unit, r, colourAllowed, 1); });
    }
    // Drops the command's answer: tests judge a command by the elements, the defaults and the
    // number of undo steps.
    void command(int16_t number, Steps steps) {
        runScripted(std::move(steps), [&] { return runGraphCommand(v, number); });
    }
    // A marker element at (x, y), outlined with `width`, not filled.
    GraphElement* addMarker(int32_t x, int32_t y, int32_t symbol, int32_t size, int16_t width = 100) {
        // The record takes the size first and the symbol second, the other way round from this
        // function's parameters. Sizes are in units of 1000 to the millimetre, so 3000 shows as 3
        // in mm.
        const MarkerRecord m{size, symbol};
        // The third argument of pack is the line type and the fourth the line mode: type 1, drawn.
        // Mode 0 in the last place would mean no line.
        const ElementLineAttr l{{0, 0, 0, 255}, width, linebits::pack(0, 0, 1, 1)};
        ElementFillAttr f{};
        const MarkerParams p{x, y, 0, &m, &l, &f, nullptr};
        return createElement(elementtype::marker, d, &p);
    }
    // Uses EXPECT because a function with a result cannot contain ASSERT. If the element has no
    // such property the test is marked as failed and a zeroed record comes back, so the checks
    // that follow may fail as well. lineOf and fillOf work the same way.
    MarkerRecord markerOf(GraphElement* e) {
        MarkerRecord m{};
        EXPECT_TRUE(getElementProperty(e, propertycode::marker, &m));
        return m;
    }
    ElementLineAttr lineOf(GraphElement* e) {
        ElementLineAttr l{};
        EXPECT_TRUE(getElementProperty(e, propertycode::line, &l));
        return l;
    }
    ElementFillAttr fillOf(GraphElement* e) {
        ElementFillAttr f{};
        EXPECT_TRUE(getElementProperty(e, propertycode::fill, &f));
        return f;
    }
};

// ---- the fill pattern dialog ----

TEST_F(StyleDialogTest, OnlySolidAllowedDisablesTheOtherKindsYetAPatternCellMakesAHatch) {
    ElementFillAttr f{};
    f.kind = kFillSolid;
    std::vector<bool> kindsEnabled;
    const int16_t result = fillDialog(
        &f, fillkinds::solid,
        {[&](QplForm* form) {
             // The allowed mask governs the radios: with only solid allowed, the solid radio alone
             // is enabled. The states are collected here and compared once the dialog has closed.
             for (int16_t item : {fill::none, fill::solid, fill::hatch, fill::pattern, fill::software, fill::gradient})
                 kindsEnabled.push_back(enabled(form, item));
             clickPattern(form, 2);
         },
         [&](QplForm* form) {
             // The hatch radio now carries the mark although it was disabled a step earlier; the
             // pattern cell sets the kind without asking the mask.
             EXPECT_TRUE(checked(form, fill::hatch));
             press(form, fill::ok);
         }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(kindsEnabled, (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(f.kind, kFillHatch);
    // The expected values come from the same routine that defines the patterns, applied to the
    // default fill, so this test does not depend on what pattern 2 looks like.
    FillAttr expected = kDefaultFillAttr;
    setFillPattern(&expected, 2);
    EXPECT_EQ(f.angle, expected.angle);
    EXPECT_EQ(f.spacing, expected.spacing);
    // Only the low three bits, which hold the hatch form, are compared; the other style bits are
    // left out.
    EXPECT_EQ(f.style & 0x07, expected.flags & 0x07);
}

TEST_F(StyleDialogTest, AColourClickedWithoutFillGivesASolidFillOfThatColour) {
    ElementFillAttr f{};
    f.kind = kFillNone;
    const int16_t result = fillDialog(&f, fillkinds::all,
                                      {[&](QplForm* form) { clickColour(form, fill::colours, 21); },
                                       [&](QplForm* form) {
                                           EXPECT_TRUE(checked(form, fill::solid));
                                           press(form, fill::ok);
                                       }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(f.kind, kFillSolid);
    // Cell 21 is column 2, row 5 of the grid and entry 21 of the standard table, so this also
    // checks that the grid is filled column by column.
    EXPECT_TRUE(sameColour(f.colour, standardColour(21)));
}

TEST_F(StyleDialogTest, KindRadiosSetKindAndTheSoftwareHatchBit) {
    struct Case {
        int16_t radio;
        uint8_t kind;
        uint8_t style; // from style 0x09 with the software bit set
    };
    // All cases start as a hatch with style 0x29, that is 0x20 | 0x09. The software radio keeps
    // 0x20 and drops the 0x09; the others drop 0x20 and keep 0x09, even the hatch radio, whose
    // kind was already set. The form bits thus survive a change to solid or none.
    const Case cases[] = {
        {fill::none, kFillNone, 0x09},       {fill::solid, kFillSolid, 0x09},       {fill::hatch, kFillHatch, 0x09},
        {fill::pattern, kFillPattern, 0x09}, {fill::gradient, kFillGradient, 0x09}, {fill::software, kFillHatch, 0x20},
    };
    for (const Case& c : cases) {
        ElementFillAttr f = hatchFill();
        f.style = 0x29;
        fillDialog(&f, fillkinds::all,
                   {[&](QplForm* form) { press(form, c.radio); }, [&](QplForm* form) { press(form, fill::ok); }});
        EXPECT_EQ(f.kind, c.kind) << "radio " << c.radio;
        EXPECT_EQ(f.style, c.style) << "radio " << c.radio;
    }
}

TEST_F(StyleDialogTest, HatchSpacingAngleAndFormInTheHatchLinesDialog) {
    ElementFillAttr f = hatchFill();
    // The starting values are the opposite of what is expected, so the test also fails if the step
    // that sets them never runs.
    bool secondLineBefore = true, secondLineAfter = false;
    int32_t angleShown = -1;
    std::string spacingShown;
    const int16_t result =
        fillDialog(&f, fillkinds::all,
                   {[&](QplForm* form) { press(form, fill::details); },
                    [&](QplForm* form) {
                        // The shown values must be read before the edits further down, since the
                        // same items are then overwritten. The second line is looked at on both
                        // sides of the press on form2, which is what enables it.
                        angleShown = getFormItemInt(form, hatch::angle);
                        spacingShown = text(form, hatch::spacing);
                        secondLineBefore = enabled(form, hatch::secondLine);
                        press(form, hatch::form2);
                        secondLineAfter = enabled(form, hatch::secondLine);
                        setFormItemInt(form, hatch::angle, 0);
                        setFormItemText(form, hatch::spacing, "0.1");
                    },
                    [&](QplForm* form) { press(form, hatch::ok); }, [&](QplForm* form) { press(form, fill::ok); }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(angleShown, 0) << "90 degrees show as 0";
    EXPECT_EQ(spacingShown, "2") << "120 is 2 mm";
    EXPECT_FALSE(secondLineBefore);
    EXPECT_TRUE(secondLineAfter);
    // The record came in with form bit 0x01. Exactly 0x02 must be left, so the new form replaces
    // the old bit and is not added to it.
    EXPECT_EQ(f.style & 0x07, 0x02) << "only the new form";
    EXPECT_EQ(f.angle, 90) << "0 is stored as 90";
    // Spacing counts 60 to the millimetre: 0.1 mm would be 6, which lies below the least value of
    // 12, or 0.2 mm.
    EXPECT_EQ(f.spacing, kLeastHatchSpacing) << "0.1 mm becomes 0.2 mm";
}

TEST_F(StyleDialogTest, HatchSpacingOfTypedValues) {
    struct Case {
        int16_t unit;
        double value;
        int16_t spacing;
    };
    // At 60 units to the millimetre, 2 mm gives 120, 0.5 cm gives 300 and 0.25 mm gives 15.
    // Results below 12 are raised to 12, negative ones too, but an exact 0 counts as no entry and
    // leaves the old spacing, here 77.
    const Case cases[] = {
        {kMm, 0.0, 77},                                    // precisely 0 keeps the old
        {kMm, 0.1, 12},                                    // below the least
        {kMm, -3.0, 12},                                   // likewise
        {kMm, 2.0, 120}, {kCm, 0.5, 300}, {kMm, 0.25, 15}, // truncated
    };
    for (const Case& c : cases) EXPECT_EQ(hatchSpacingOf(c.unit, c.value, 77), c.spacing) << c.value;
}

TEST_F(StyleDialogTest, CancellingTheHatchDialogKeepsTheFillOfTheMainDialog) {
    ElementFillAttr f = hatchFill();
    // The whole record is compared, not just form and spacing. The main dialog is closed with OK,
    // so the test shows two things: edits in the hatch dialog stay there until its own OK, and
    // confirming the main dialog without a change rewrites nothing, not even the angle of 90 that
    // is shown as 0.
    const ElementFillAttr before = f;
    fillDialog(&f, fillkinds::all,
               {[&](QplForm* form) { press(form, fill::details); },
                [&](QplForm* form) {
                    press(form, hatch::form2);
                    setFormItemText(form, hatch::spacing, "5");
                },
                [&](QplForm*) { win::test::queueKey(win::vk::esc); }, [&](QplForm* form) { press(form, fill::ok); }});
    EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
}

// ---- the line style dialog ----

TEST_F(StyleDialogTest, AWidthEqualToAPresetSelectsItAndOthersSelectNone) {
    struct Case {
        int16_t width; // micrometres
        int32_t preset;
        const char* shown; // in mm
    };
    // The preset is the index in the list: 100 is entry 0, 500 entry 7 and 3000 entry 12. 600
    // equals no preset, so nothing may be selected, not even the nearest width.
    const Case cases[] = {{500, 7, "0.5"}, {600, -1, "0.6"}, {100, 0, "0.1"}, {3000, 12, "3"}};
    for (const Case& c : cases) {
        LineStyleRecord r{{0, 0, 0, 255}, 1, c.width, 0, 0, 0, 0};
        // -2 is no possible answer of the list, so a step that never ran cannot be taken for "no
        // entry selected", which is -1.
        int32_t selected = -2;
        std::string shown;
        lineDialog(&r, kMm, {[&](QplForm* form) {
            selected = listSelection(form, line::presets);
            shown = text(form, line::width);
            press(form, line::cancel);
        }});
        EXPECT_EQ(selected, c.preset) << c.width;
        EXPECT_EQ(shown, c.shown) << c.width;
    }
}

TEST_F(StyleDialogTest, APresetChosenSetsTheWidth) {
    // 600 matches no preset, so the new width can come only from choosing entry 9. That entry is
    // 1000 micrometres, which the dialog shows as 0.1 in centimetres.
    LineStyleRecord r{{0, 0, 0, 255}, 1, 600, 0, 0, 0, 0};
    lineDialog(
        &r, kCm,
        {[&](QplForm* form) { win::sendMessage(formItemWindow(form, line::presets), win::lm::selectItem, 9, 1); },
         [&](QplForm* form) {
             EXPECT_EQ(text(form, line::width), "0.1");
             press(form, line::ok);
         }});
    EXPECT_EQ(r.width, 1000);
}

TEST_F(StyleDialogTest, EndRadiosPullTheOtherEndAlongUnlessItIsOne) {
    struct Case {
        int16_t start, finish, radio;
        int16_t wantStart, wantFinish;
    };
    // Ends are 0 flat, 1 round, 2 arrow. Flat or arrow at one end is copied to the other unless
    // that one is round: from 2,2 a flat start gives 0,0, but from 2,1 it gives 0,1. Choosing
    // round changes its own end alone, so 0,0 becomes 1,0 and not 1,1.
    const Case cases[] = {
        {2, 2, line::startFlat, 0, 0},   {2, 1, line::startFlat, 0, 1},  {0, 0, line::startArrow, 2, 2},
        {0, 0, line::startRound, 1, 0},  {0, 2, line::finishFlat, 0, 0}, {1, 0, line::finishArrow, 1, 2},
        {0, 0, line::finishRound, 0, 1},
    };
    for (const Case& c : cases) {
        LineStyleRecord r{{0, 0, 0, 255}, 1, 100, c.start, c.finish, 0, 0};
        lineDialog(&r, kMm,
                   {[&](QplForm* form) { press(form, c.radio); }, [&](QplForm* form) { press(form, line::ok); }});
        EXPECT_EQ(r.startEnd, c.wantStart) << "radio " << c.radio << " from " << c.start << "," << c.finish;
        EXPECT_EQ(r.finishEnd, c.wantFinish) << "radio " << c.radio << " from " << c.start << "," << c.finish;
    }
}

TEST_F(StyleDialogTest, EndsOfMinusOneStayDisabledAndUnchanged) {
    // An end of -1 means the selection has no such end to set. The value has to come back as -1,
    // since 0 would be taken for a flat end.
    LineStyleRecord r{{0, 0, 0, 255}, 1, 100, -1, -1, 0, 0};
    std::vector<bool> states;
    lineDialog(&r, kMm,
               {[&](QplForm* form) {
                    // Switching the line off and on again enables the other controls anew; the end
                    // radios must stay out of that when the ends are -1. Two presses are needed so
                    // that the line is visible again when the states are read.
                    press(form, line::visible);
                    press(form, line::visible);
                    for (int16_t item : {line::startFlat, line::startArrow, line::startRound, line::finishFlat,
                                         line::finishArrow, line::finishRound})
                        states.push_back(enabled(form, item));
                    // Pressing the disabled radio must not write an arrow into the record, which
                    // the two checks at the end would show.
                    press(form, line::startArrow);
                },
                [&](QplForm* form) { press(form, line::ok); }});
    EXPECT_EQ(states, std::vector<bool>(6, false));
    EXPECT_EQ(r.startEnd, -1);
    EXPECT_EQ(r.finishEnd, -1);
}

TEST_F(StyleDialogTest, UncheckingLineVisibleDisablesStyleWidthAndColours) {
    LineStyleRecord r{{0, 0, 0, 255}, 1, 100, 0, 0, 0, 0};
    std::vector<bool> before, after;
    // The expected vectors below hold six values, one for each item here, so adding an item means
    // changing both of them.
    const int16_t items[] = {line::solid, line::dotted, line::width, line::colour, line::grid, line::startFlat};
    lineDialog(&r, kMm,
               {[&](QplForm* form) {
                    for (int16_t item : items) before.push_back(enabled(form, item));
                    press(form, line::visible);
                    for (int16_t item : items) after.push_back(enabled(form, item));
                },
                [&](QplForm* form) { press(form, line::ok); }});
    EXPECT_EQ(before, std::vector<bool>(6, true));
    EXPECT_EQ(after, std::vector<bool>(6, false));
    EXPECT_EQ(r.noLine, 1);
}

TEST_F(StyleDialogTest, StyleWidthAndColourGridEditTheRecord) {
    LineStyleRecord r{{0, 0, 0, 255}, 1, 100, 0, 0, 0, 0};
    bool secondEnabled = true;
    lineDialog(&r, kMm,
               {[&](QplForm* form) {
                    secondEnabled = enabled(form, line::selectAll);
                    press(form, line::dotted);
                    setFormItemText(form, line::width, "0.75");
                    // The colour click is queued and takes effect after this step, when style and
                    // width have already been set. The next step confirms all three together, so
                    // none of the edits may undo another.
                    clickColour(form, line::grid, 40);
                },
                [&](QplForm* form) { press(form, line::ok); }});
    EXPECT_FALSE(secondEnabled) << "not offered";
    EXPECT_EQ(r.style, 2);
    // Typed in millimetres, stored in micrometres: 0.75 becomes 750.
    EXPECT_EQ(r.width, 750);
    EXPECT_TRUE(sameColour(r.colour, standardColour(40)));
    EXPECT_EQ(r.secondButton, 0);
}

TEST_F(StyleDialogTest, CancellingTheLineDialogChangesNothing) {
    const LineStyleRecord before{{0, 0, 0, 255}, 1, 100, 0, 0, 0, 0};
    LineStyleRecord r = before;
    // 0 here and 2 in model differ from the values the fixture would supply, so a dialog that
    // wrote back its own idea of them on cancel would be noticed.
    int16_t colourAllowed = 0;
    model = 2;
    const int16_t result = lineDialog(&r, kMm,
                                      {[&](QplForm* form) {
                                           press(form, line::dotted);
                                           press(form, line::visible);
                                           setFormItemText(form, line::width, "2");
                                       },
                                       [&](QplForm* form) { press(form, line::cancel); }},
                                      &colourAllowed);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    EXPECT_EQ(colourAllowed, 0);
    EXPECT_EQ(model, 2);
}

// ---- the marker dialog ----

TEST_F(StyleDialogTest, FilledAndOpenSymbolsSwitchOutlineAndFill) {
    struct Case {
        int index;
        int32_t symbol;
        uint8_t fillKind;
        unsigned lineMode;
    };
    // The same symbol can stand in the grid twice: symbol 4 is entry 3 when filled and entry 12
    // when open. A filled entry gives a solid fill and line mode 0; an open one gives no fill and
    // mode 1. That is why the entry decides three values at once.
    const Case cases[] = {{3, 4, kFillSolid, 0}, {12, 4, kFillNone, 1}, {0, 1, kFillNone, 1}, {11, 12, kFillSolid, 0}};
    for (const Case& c : cases) {
        MarkerRecord m{2000, 6};
        ElementLineAttr l{{0, 0, 0, 255}, 100, linebits::pack(0, 0, 1, 1)};
        ElementFillAttr f{};
        // The fill starts as the opposite of what the entry should give, so each case has to
        // change it.
        f.kind = c.fillKind == kFillSolid ? kFillNone : kFillSolid;
        bool fillButton = false;
        const int16_t result = runScripted(Steps{[&](QplForm* form) { clickSymbol(form, c.index); },
                                                 [&](QplForm* form) {
                                                     // The Fill button follows the symbol: it can be
                                                     // pressed only while a filled one is chosen.
                                                     fillButton = enabled(form, mark::fill);
                                                     press(form, mark::ok);
                                                 }},
                                           [&] { return editMarker(&model, kCm, 0, &m, &l, &f, 1); });
        EXPECT_EQ(result, markerresult::confirmed);
        EXPECT_EQ(m.symbol, c.symbol) << c.index;
        EXPECT_EQ(f.kind, c.fillKind) << c.index;
        EXPECT_EQ(linebits::lineMode(l.packed), c.lineMode) << c.index;
        EXPECT_EQ(fillButton, c.fillKind == kFillSolid) << c.index;
        // The way back: symbol and fill together must lead to the entry that was clicked, or the
        // dialog would mark another one when opened again.
        EXPECT_EQ(findMarkerSymbol(m.symbol, f), c.index);
    }
}

// The buttons of the marker dialog (Outline, Fill, Colour, OK, Cancel,
// Select all) stand apart: no two of them share a pixel.
TEST_F(StyleDialogTest, TheMarkerDialogsButtonsDoNotOverlap) {
    MarkerRecord m{2000, 6};
    ElementLineAttr l{{0, 0, 0, 255}, 100, linebits::pack(0, 0, 1, 1)};
    ElementFillAttr f{};
    std::vector<std::pair<int16_t, win::Bounds>> buttons;
    runScripted(Steps{[&](QplForm* form) {
                    for (int16_t item : {mark::ok, mark::cancel, mark::selectAll, mark::line, mark::fill, int16_t{15}})
                        buttons.emplace_back(item, win::windowBounds(formItemWindow(form, item)));
                    press(form, mark::cancel);
                }},
                [&] { return editMarker(&model, kCm, 0, &m, &l, &f, 1); });
    ASSERT_EQ(buttons.size(), 6u);
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const win::Bounds& a = buttons[i].second;
            const win::Bounds& b = buttons[j].second;
            // Bounds grow upwards, with top above bottom, so a.top <= b.bottom means a lies wholly
            // below b. Right and top edges are not part of the window, so buttons that merely
            // touch count as apart. One of the four conditions is enough.
            const bool apart = a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom;
            EXPECT_TRUE(apart) << "items " << buttons[i].first << " and " << buttons[j].first << " overlap";
        }
}

TEST_F(StyleDialogTest, MarkerSizesAreClampedToTwoCentimetres) {
    struct Case {
        const char* typed;
        int32_t size;
    };
    // Sizes are typed in centimetres and stored at 10000 to the centimetre, so 0.35 gives 3500.
    // Above 2 cm the size is cut to 20000, below 0 it is raised to 0, and the limit itself passes
    // unchanged.
    const Case cases[] = {{"3", 20000}, {"-1", 0}, {"0.35", 3500}, {"2", 20000}};
    for (const Case& c : cases) {
        MarkerRecord m{2000, 6};
        ElementLineAttr l{};
        ElementFillAttr f{};
        runScripted(Steps{[&](QplForm* form) { setFormItemText(form, mark::size, c.typed); },
                          [&](QplForm* form) { press(form, mark::ok); }},
                    [&] { return editMarker(&model, kCm, 0, &m, &l, &f, 1); });
        EXPECT_EQ(m.size, c.size) << c.typed;
    }
}

TEST_F(StyleDialogTest, SizeOnlyBeepsOnASymbolAndWritesBackOnlyTheSize) {
    MarkerRecord m{2000, 6};
    ElementLineAttr l{{0, 0, 0, 255}, 100, linebits::pack(0, 0, 1, 1)};
    ElementFillAttr f{};
    const ElementLineAttr lineBefore = l;
    bool selectEnabled = true, lineEnabled = true;
    // Static because setAlertOps is given its address and the dialog reaches the table through it
    // while the script runs.
    static const AlertOps kCounting = tonesCounted();
    setAlertOps(&kCounting);
    const int32_t tonesBefore = countWarningTones();
    runScripted(Steps{[&](QplForm* form) {
                          selectEnabled = enabled(form, mark::selectAll);
                          lineEnabled = enabled(form, mark::line);
                          // The grid does not take the click in this mode and answers with a tone.
                          // It is the only click on it, so exactly one tone is expected; the OK
                          // and the typed size must not add any.
                          clickSymbol(form, 3);
                      },
                      [&](QplForm* form) { setFormItemText(form, mark::size, "1"); },
                      [&](QplForm* form) { press(form, mark::ok); }},
                [&] { return editMarker(&model, kCm, 1, &m, &l, &f, 1); });
    EXPECT_FALSE(selectEnabled);
    EXPECT_FALSE(lineEnabled);
    // Puts the recorder's own table back, so that tones in later tests no longer reach the
    // counter.
    installMessageRecorder();
    EXPECT_EQ(countWarningTones(), tonesBefore + 1);
    EXPECT_EQ(m.size, 10000);
    EXPECT_EQ(m.symbol, 6);
    EXPECT_EQ(std::memcmp(&l, &lineBefore, sizeof l), 0);
    EXPECT_EQ(f.kind, kFillNone);
}

TEST_F(StyleDialogTest, ASymbolOutsideTheTableMarksNoEntry) {
    ElementFillAttr filled{};
    filled.kind = kFillSolid;
    ElementFillAttr open{};
    // The number has to be in the table and the fill has to fit as well. Symbol 13 does not exist,
    // while symbol 1 exists only as an open entry, so a filled symbol 1 marks nothing either.
    EXPECT_EQ(findMarkerSymbol(13, filled), -1);
    EXPECT_EQ(findMarkerSymbol(4, filled), 3);
    EXPECT_EQ(findMarkerSymbol(4, open), 12);
    EXPECT_EQ(findMarkerSymbol(11, open), 17) << "the last entry of the symbol";
    EXPECT_EQ(findMarkerSymbol(1, filled), -1);
}

// ---- the commands on the selection ----

TEST_F(StyleDialogTest, TheLineCommandChangesTheSelectionAndTheDefaultsAsOneUndoStep) {
    // Two selected lines of different width, so that the undo has to bring back two different
    // values, and a third one outside the selection that must stay as it is.
    RectElement* a = addRect(0, 0, 10000, 10000, false, 100);
    RectElement* b = addRect(20000, 0, 30000, 10000, false, 200);
    RectElement* other = addRect(40000, 0, 50000, 10000, false, 300);
    select(&a->header);
    select(&b->header);
    const ElementLineAttr untouched = lineOf(&other->header);
    const int32_t steps = countUndoSteps(frame);
    command(125, {[&](QplForm* form) {
                      EXPECT_EQ(text(form, line::width), "0.1") << "the first drawn line";
                      press(form, line::dotted);
                      setFormItemText(form, line::width, "0.5");
                  },
                  [&](QplForm* form) { press(form, line::ok); }});
    EXPECT_EQ(countUndoSteps(frame), steps + 1);
    for (GraphElement* e : {&a->header, &b->header}) {
        EXPECT_EQ(lineOf(e).width, 500);
        EXPECT_EQ(linebits::lineType(lineOf(e).packed), 2u);
    }
    EXPECT_EQ(std::memcmp(&untouched, &(const ElementLineAttr&)lineOf(&other->header), sizeof untouched), 0);
    // The command also makes the new line the default for later elements, both in this document
    // and in the preferences.
    EXPECT_EQ(d->defaultLine.width, 500);
    EXPECT_EQ(graphPreferences().defaultLine.width, 500);
    undoStep(frame);
    // Elements are fetched by position, counted from 1, and not through the pointers from above.
    // Each must get back its own old width, 100 and 200, from the one undo step.
    EXPECT_EQ(lineOf(at(1)).width, 100);
    EXPECT_EQ(lineOf(at(2)).width, 200);
    EXPECT_EQ(linebits::lineType(lineOf(at(2)).packed), 1u);
    redoStep(frame);
    EXPECT_EQ(lineOf(at(2)).width, 500);
}

TEST_F(StyleDialogTest, UndoOfALineChangeKeepsALaterFillChange) {
    RectElement* a = addRect(0, 0, 10000, 10000, true, 100);
    select(&a->header);
    LineStyleRecord r = lineRecordOf(lineOf(&a->header));
    r.width = 900;
    // The record is packed over the element's present attributes, so what the record does not
    // carry comes from there. The last argument lets the colour through; with 0 the old colour
    // would stay.
    ASSERT_EQ(applySelectionLineStyle(d, packLineRecord(r, lineOf(&a->header)), 1), 1);
    ElementFillAttr f = hatchFill();
    ASSERT_EQ(applySelectionFill(d, f), 1);
    undoStep(frame); // the fill
    undoStep(frame); // the line
    EXPECT_EQ(lineOf(at(1)).width, 100);
    EXPECT_EQ(fillOf(at(1)).kind, kFillSolid);
    redoStep(frame);
    EXPECT_EQ(lineOf(at(1)).width, 900);
    EXPECT_EQ(fillOf(at(1)).kind, kFillSolid) << "only the line comes back";
}

TEST_F(StyleDialogTest, NoMemoryForTheOldValuesAppliesNothing) {
    // Three elements, so that a failure partway through could leave some changed and others not.
    // The test allows all three or none.
    for (int32_t i = 0; i < 3; ++i) select(&addRect(i * 20000, 0, i * 20000 + 10000, 10000, true)->header);
    bool reported = false;
    for (int32_t n = 1; n <= 12; ++n) {
        clearShownMessages();
        ElementFillAttr f = hatchFill();
        // The spacing differs in each round, 201 to 212, so a fill left over from an earlier
        // successful round is not counted as a change of this one.
        f.spacing = static_cast<int16_t>(200 + n);
        failAllocation(n);
        const int16_t result = applySelectionFill(d, f);
        // Switched off before anything else is called, or the failure could strike in the checks
        // instead of in the code under test.
        failAllocation(0);
        int32_t changed = 0;
        for (int32_t i = 1; i <= 3; ++i) changed += fillOf(at(i)).spacing == f.spacing ? 1 : 0;
        EXPECT_EQ(changed, result ? 3 : 0) << "failing allocation " << n;
        // Collected over the rounds: it is enough that one failing allocation led to the message,
        // since in rounds where n is never reached nothing fails.
        for (StringId id : shownMessageIds()) reported |= id == ids::graph::outOfMemory;
    }
    EXPECT_TRUE(reported);
}

TEST_F(StyleDialogTest, ALineModeKeptByTheElementStays) {
    RectElement* a = addRect(0, 0, 10000, 10000, false, 100);
    ElementLineAttr kept = lineOf(&a->header);
    kept.packed = linebits::pack(0, 0, 1, linemode::kept);
    setElementProperty(d, &a->header, propertycode::line, &kept);
    select(at(1));
    // Red, type 3 and width 400. The type has to reach the element, while its mode stays kept and,
    // because the colour is not allowed, red stays 0.
    LineStyleRecord r{{255, 0, 0, 0}, 3, 400, 0, 0, 0, 1};
    applySelectionLineStyle(d, packLineRecord(r, kept), 0);
    const ElementLineAttr after = lineOf(at(1));
    EXPECT_EQ(linebits::lineMode(after.packed), linemode::kept);
    EXPECT_EQ(linebits::lineType(after.packed), 3u);
    EXPECT_EQ(after.colour.red, 0) << "colour not allowed";
}

TEST_F(StyleDialogTest, SelectingByLineSelectsMatchingLinesAndChangesNothingElse) {
    addRect(0, 0, 10000, 10000, false, 500);     // the one that is selected
    addRect(20000, 0, 30000, 10000, false, 500); // same width and style
    addRect(40000, 0, 50000, 10000, false, 300); // other width
    // The width equals that of the selected line, and further down the line mode is set to 0. So
    // it is the missing line alone that must keep this element out; elementflag::hidden plays no
    // part.
    RectElement* hidden = addRect(60000, 0, 70000, 10000, false, 500);
    ElementLineAttr noLine = lineOf(&hidden->header);
    noLine.packed = linebits::pack(0, 0, 1, 0);
    setElementProperty(d, &hidden->header, propertycode::line, &noLine); // not drawn
    select(at(1));
    const ElementLineAttr defaultBefore = d->defaultLine;
    const int32_t steps = countUndoSteps(frame);
    // One step is enough because the press on the button also closes the dialog. Selecting is no
    // change to the document, so neither an undo step nor a new default may result.
    command(125, {[&](QplForm* form) {
                EXPECT_TRUE(enabled(form, line::selectAll));
                press(form, line::selectAll);
            }});
    EXPECT_TRUE(at(2)->flags & elementflag::selected);
    EXPECT_FALSE(at(3)->flags & elementflag::selected);
    EXPECT_FALSE(at(4)->flags & elementflag::selected);
    EXPECT_EQ(countUndoSteps(frame), steps);
    EXPECT_EQ(std::memcmp(&d->defaultLine, &defaultBefore, sizeof defaultBefore), 0);
}

TEST_F(StyleDialogTest, TheFillCommandAppliesToFilledElementsOrStoresTheDefault) {
    RectElement* a = addRect(0, 0, 10000, 10000, true);
    RectElement* locked = addRect(20000, 0, 30000, 10000, true);
    // Set directly on the element, which is then selected like the other one. It is therefore the
    // lock, not a missing selection, that keeps the fill out.
    locked->header.flags |= elementflag::locked;
    select(&a->header);
    select(&locked->header);
    command(126, {[&](QplForm* form) { clickPattern(form, 5); }, [&](QplForm* form) { press(form, fill::ok); }});
    EXPECT_EQ(fillOf(at(1)).kind, kFillHatch);
    EXPECT_EQ(fillOf(at(2)).kind, kFillSolid) << "locked";
    EXPECT_EQ(d->defaultFill.kind, kFillHatch);
    EXPECT_EQ(graphPreferences().defaultFill.kind, kFillHatch);
    undoStep(frame);
    EXPECT_EQ(fillOf(at(1)).kind, kFillSolid);
    // Nothing selected: only the default.
    deselectAll(d);
    // Counted after the undo above, so the comparison covers only the command that runs without a
    // selection.
    const int32_t steps = countUndoSteps(frame);
    command(126, {[&](QplForm* form) { press(form, fill::none); }, [&](QplForm* form) { press(form, fill::ok); }});
    EXPECT_EQ(d->defaultFill.kind, kFillNone);
    EXPECT_EQ(countUndoSteps(frame), steps);
    EXPECT_EQ(fillOf(at(1)).kind, kFillSolid);
}

TEST_F(StyleDialogTest, CancellingTheCommandsChangesNeitherSelectionNorDefaults) {
    RectElement* a = addRect(0, 0, 10000, 10000, true, 100);
    addRect(20000, 0, 30000, 10000, true, 100);
    select(&a->header);
    const ElementLineAttr line0 = d->defaultLine;
    const ElementFillAttr fill0 = d->defaultFill;
    const auto before = snapshot();
    const int32_t steps = countUndoSteps(frame);
    // Each dialog is edited in one step and cancelled in the next. The queued click on a symbol
    // has then really been handled before the cancel; with both in one step, the dialog could
    // close unchanged and the test would show nothing.
    command(125, {[&](QplForm* form) { setFormItemText(form, line::width, "3"); },
                  [&](QplForm* form) { press(form, line::cancel); }});
    command(126, {[&](QplForm* form) { press(form, fill::none); }, [&](QplForm* form) { press(form, fill::cancel); }});
    command(127, {[&](QplForm* form) { clickSymbol(form, 4); }, [&](QplForm* form) { press(form, mark::cancel); }});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(lineOf(at(1)).width, 100);
    EXPECT_EQ(fillOf(at(1)).kind, kFillSolid);
    EXPECT_EQ(std::memcmp(&d->defaultLine, &line0, sizeof line0), 0);
    EXPECT_EQ(std::memcmp(&d->defaultFill, &fill0, sizeof fill0), 0);
    EXPECT_EQ(countUndoSteps(frame), steps);
}

TEST_F(StyleDialogTest, ALineStyleOnAMarkerAndARectangleGivesTheMarkerOnlyTheWidth) {
    addMarker(0, 0, 6, 3000, 100);
    addRect(20000, 0, 30000, 10000, false, 100);
    select(at(1));
    select(at(2));
    const ElementLineAttr markerBefore = lineOf(at(1));
    command(125, {[&](QplForm* form) {
                      press(form, line::dotted);
                      // With both ends flat this sets the arrow at both ends of the record. The
                      // rectangle must take it; the marker must not.
                      press(form, line::startArrow);
                      press(form, line::visible);        // no line
                      clickColour(form, line::grid, 30); // the grid is disabled: no colour
                  },
                  [&](QplForm* form) {
                      // Makes the grid usable again. The colour clicked now is 31 and not 30, so
                      // the final check can tell an accepted click from the one on the disabled
                      // grid.
                      press(form, line::visible); // drawn again, with the width
                      setFormItemText(form, line::width, "0.4");
                      clickColour(form, line::grid, 31);
                  },
                  [&](QplForm* form) { press(form, line::ok); }});
    const ElementLineAttr marker = lineOf(at(1)), rect = lineOf(at(2));
    EXPECT_EQ(marker.width, 400);
    // Compares the packed word as a whole, so line type, both ends and mode are covered at once.
    EXPECT_EQ(marker.packed, markerBefore.packed) << "style, ends and mode stay";
    EXPECT_TRUE(sameColour(marker.colour, markerBefore.colour));
    EXPECT_EQ(rect.width, 400);
    EXPECT_EQ(linebits::lineType(rect.packed), 2u);
    EXPECT_EQ(rect.packed & linebits::startStyleMask, 2);
    // The line was switched off and on again along the way; only the state at OK counts.
    EXPECT_EQ(linebits::lineMode(rect.packed), linemode::drawn);
    EXPECT_TRUE(sameColour(rect.colour, standardColour(31)));
    undoStep(frame);
    EXPECT_EQ(lineOf(at(1)).width, 100);
    EXPECT_EQ(lineOf(at(2)).width, 100);
    EXPECT_EQ(linebits::lineType(lineOf(at(2)).packed), 1u);
}

TEST_F(StyleDialogTest, TheMarkerCommandChangesSelectedMarkersButNotThoseInGroups) {
    GraphElement* loose = addMarker(0, 0, 6, 3000);
    GraphElement* inGroupA = addMarker(20000, 0, 6, 3000);
    GraphElement* inGroupB = addMarker(30000, 0, 6, 3000);
    addRect(40000, 0, 50000, 10000, true, 100);
    groupTwo(inGroupA, inGroupB);
    (void)loose;
    // The loose marker, the group and the rectangle.
    deselectAll(d);
    // Members of a group carry its number, so 0 picks out the top-level elements: the loose
    // marker, the rectangle and the group itself. The grouped markers are thus reached only
    // through their group.
    for (int32_t i = 1; i <= count(); ++i)
        if (at(i)->groupNumber == 0) select(at(i));
    std::string sizeShown;
    command(127, {[&](QplForm* form) {
                      sizeShown = text(form, mark::size);
                      clickSymbol(form, 3); // filled symbol 4
                  },
                  [&](QplForm* form) { setFormItemText(form, mark::size, "5"); },
                  [&](QplForm* form) { press(form, mark::ok); }});
    EXPECT_EQ(sizeShown, "3") << "in mm";
    // The checks below depend on type and group, so with no matching element they would all be
    // skipped. Counting one changed and two kept markers proves that they ran.
    int changed = 0, kept = 0;
    for (int32_t i = 1; i <= count(); ++i) {
        GraphElement* e = at(i);
        if (e->type == elementtype::rectangle) {
            EXPECT_EQ(fillOf(e).kind, kFillSolid);
            EXPECT_EQ(lineOf(e).width, 100);
        }
        if (e->type != elementtype::marker) continue;
        const MarkerRecord m = markerOf(e);
        if (e->groupNumber == 0) {
            ++changed;
            EXPECT_EQ(m.symbol, 4);
            EXPECT_EQ(m.size, 5000);
            EXPECT_EQ(fillOf(e).kind, kFillSolid);
            // The filled symbol brings its own look along: a solid fill and no outline, although
            // the marker was drawn with a line and without a fill.
            EXPECT_EQ(linebits::lineMode(lineOf(e).packed), linemode::none);
        } else {
            ++kept;
            EXPECT_EQ(m.symbol, 6);
            EXPECT_EQ(m.size, 3000);
        }
    }
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(kept, 2);
    // One undo has to bring back symbol, size and fill together, for the loose marker as well as
    // the untouched ones.
    undoStep(frame);
    for (int32_t i = 1; i <= count(); ++i)
        if (at(i)->type == elementtype::marker) {
            EXPECT_EQ(markerOf(at(i)).symbol, 6);
            EXPECT_EQ(markerOf(at(i)).size, 3000);
            EXPECT_EQ(fillOf(at(i)).kind, kFillNone);
        }
}

TEST_F(StyleDialogTest, SelectingByMarkerSelectsSameSymbolAndSizeAndChangesNothingElse) {
    addMarker(0, 0, 7, 2000);     // selected: gives the marker
    addMarker(10000, 0, 7, 2000); // same
    addMarker(20000, 0, 7, 2500); // other size
    addMarker(30000, 0, 8, 2000); // other symbol
    addRect(40000, 0, 50000, 10000, false, 100);
    select(at(1));
    const int32_t steps = countUndoSteps(frame);
    // The script wanders off to entry 0, symbol 1, and returns to entry 15 with 2 mm before
    // pressing the button. At that point the dialog agrees with the selected marker again, so only
    // the element at 10000 may join the selection.
    command(127, {[&](QplForm* form) {
                      clickSymbol(form, 0); // a change the selection must not take
                  },
                  [&](QplForm* form) { setFormItemText(form, mark::size, "2"); },
                  [&](QplForm* form) { clickSymbol(form, 15); }, // open symbol 7
                  [&](QplForm* form) { press(form, mark::selectAll); }});
    EXPECT_TRUE(at(2)->flags & elementflag::selected);
    EXPECT_FALSE(at(3)->flags & elementflag::selected);
    EXPECT_FALSE(at(4)->flags & elementflag::selected);
    EXPECT_FALSE(at(5)->flags & elementflag::selected);
    // The symbols tried out in the dialog must not have been written to the selected marker.
    EXPECT_EQ(markerOf(at(1)).symbol, 7);
    EXPECT_EQ(countUndoSteps(frame), steps);
}

TEST_F(StyleDialogTest, WithoutAMarkerTheCommandOpensOnSymbolOneOfTwoMillimetres) {
    addRect(0, 0, 10000, 10000, true, 100);
    select(at(1));
    std::string sizeShown;
    const int32_t steps = countUndoSteps(frame);
    command(127, {[&](QplForm* form) {
                sizeShown = text(form, mark::size);
                // OK is pressed without an edit. The dialog opens with a size of its own, 2 mm,
                // and as the selection holds no marker there is nothing to apply, so no undo step
                // may appear.
                press(form, mark::ok);
            }});
    EXPECT_EQ(sizeShown, "2");
    EXPECT_EQ(countUndoSteps(frame), steps) << "the rectangle takes no marker";
    EXPECT_EQ(fillOf(at(1)).kind, kFillSolid);
}

} // namespace

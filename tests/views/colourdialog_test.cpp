// The colour editor and the two-colour fill editor, scripted.
#include "dialog_fixture.h"

#include <chrono>
#include <string>
#include <thread>

#include "framework/base/colour.h"
#include "framework/files/palette.h"
#include "views/colourdialog.h"
#include "graphics/attributes.h"

namespace colourdialog_test {

namespace {

// The centre of palette cell `index` in the grid as the editor paints it.
win::Point cellPoint(QplForm* f, int index) {
    const QplFormItem& grid = f->items[colouritem::grid];
    // cw and ch leave out the one-pixel gap between cells, so the step from cell to cell is cw +
    // 1. With grid.w 165, cw is 164 / 16 - 1 = 9, the step is 10 and x0 is (164 % 16 + 1) / 2 = 2.
    const int32_t cw = (grid.w - 1) / 16 - 1, ch = (grid.h - 1) / 16 - 1;
    const int32_t x0 = ((grid.w - 1) % 16 + 1) / 2, y0 = (grid.h - 1) % 16 - 2;
    // Cells are numbered down the columns: index 72 is column 4, row 8, and 63 is column 3, row
    // 15. The offsets added below aim at the middle of the cell.
    const int k = index / 16, r = index % 16;
    return pointOfItem(f, colouritem::grid, x0 + k * (cw + 1) + cw / 2, y0 + r * (ch + 1) + ch / 2);
}

// Fixed-width items pad their text with blanks, so trailing ones are dropped before a comparison;
// the text is read through a 64-byte buffer.
std::string labelOf(QplForm* f, int16_t item) {
    char text[64];
    getFormItemText(f, item, text, sizeof text);
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Types a percentage into a spin field: select its text, type, Tab away.
void typeInto(QplForm* f, int16_t item, const char* text) {
    setFormFocus(f, item);
    // End and four Backspaces remove up to four old characters, enough for 100. The keys are only
    // queued: the field changes after the calling step has returned, so a check of the result
    // belongs in a later step or after the dialog.
    win::test::queueKey(win::vk::end);
    for (int i = 0; i < 4; ++i) win::test::queueKey(win::vk::backspace);
    win::test::queueText(text);
}

bool sameColour(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.black == b.black;
}

} // namespace

using ColourDialogTest = DialogTest;

TEST_F(ColourDialogTest, AClickOnACellTakesItsColourAndOkHandsItBack) {
    // The palette is global and a dialog can change it for good, so a test that relies on a cell's
    // colour resets it first.
    initDefaultPalette();
    ColourRecord colour{10, 20, 30, 0};
    int16_t result = runScripted({[&](QplForm* f) { win::test::queueClick(cellPoint(f, 72)); },
                                  [&](QplForm* f) {
                                      // The fields show percentages: red 255 reads 100 and green 0
                                      // reads 0.
                                      EXPECT_EQ(getFormItemInt(f, colouritem::first), 100);
                                      EXPECT_EQ(getFormItemInt(f, colouritem::second), 0);
                                      win::test::queueKey(win::vk::enter);
                                  }},
                                 [&] {
                                     return editColour({colourmodel::rgb, 0}, &colour);
                                 });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(sameColour(colour, {255, 0, 0, 0}));
    // The palette itself is untouched by choosing.
    EXPECT_TRUE(sameColour(colourPalette[72], {255, 0, 0, 0}));
}

// The steps a script plays into a dialog: a step that lets the window
// system catch up (painting before a look at the pixels) does not find the
// next step played inside it, on a dialog it has not finished with.
TEST_F(ColourDialogTest, AStepThatPumpsMessagesDoesNotRunTheNextStepInsideIt) {
    initDefaultPalette();
    ColourRecord colour{10, 20, 30, 0};
    bool secondRan = false, ranInside = false;
    runScripted({[&](QplForm*) {
                     // Long enough for the script's timer to fall due.
                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                     // The script's timer can fire within this call. scriptTickProc then finds
                     // stepDialog still set to this dialog and returns without taking the second
                     // step, so secondRan must still be false on the next line.
                     win::test::processPending();
                     ranInside = secondRan;
                 },
                 [&](QplForm*) {
                     secondRan = true;
                     win::test::queueKey(win::vk::esc);
                 }},
                [&] {
                    return editColour({colourmodel::rgb, 0}, &colour);
                });
    // Without this check ranInside would also be false if the second step had not run at all.
    EXPECT_TRUE(secondRan);
    EXPECT_FALSE(ranInside);
}

TEST_F(ColourDialogTest, ATypedComponentChangesThatPaletteEntry) {
    initDefaultPalette();
    ColourRecord colour{0, 0, 0, 255};
    // Cell 1 is only selected and then left for cell 64, to show that moving the selection does
    // not write rounded percentages back.
    int16_t result = runScripted({[&](QplForm* f) { win::test::queueClick(cellPoint(f, 1)); },
                                  [&](QplForm* f) { win::test::queueClick(cellPoint(f, 64)); },
                                  [&](QplForm* f) { typeInto(f, colouritem::second, "50"); },
                                  [&](QplForm*) { win::test::queueKey(win::vk::esc); }},
                                 [&] {
                                     return editColour({colourmodel::rgb, 0}, &colour);
                                 });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(sameColour(colour, {0, 0, 0, 255})) << "Esc leaves the caller's colour";
    // Entry 64 was (255, 204, 204); its green is now 50 % and stays so.
    EXPECT_TRUE(sameColour(colourPalette[64], {255, 128, 204, 0}))
        << colourPalette[64].red << " " << colourPalette[64].green << " " << colourPalette[64].blue;
    // A cell merely clicked keeps its colour exactly, though its green of
    // 251 shows as 98 %, which would come back as 250.
    EXPECT_TRUE(sameColour(colourPalette[1], {251, 251, 251, 4}));
    // The next cell down in the same column shows that the typing did not spill over to a
    // neighbour.
    EXPECT_TRUE(sameColour(colourPalette[65], {255, 178, 178, 0}));
}

TEST_F(ColourDialogTest, EachModelLabelsItsFields) {
    struct Case {
        ColourModelPair model;
        const char* name;
        const char* labels[3];
        // The black field is open for just one row: CMYK with a second pair value of 1. The last
        // row has CMYK with 0, the first three have 1 with another model, and both leave it
        // disabled.
        bool blackEnabled;
        int16_t first; // the first field for the colour (255, 0, 0)
    } cases[] = {
        {{colourmodel::rgb, 1}, "RGB", {"Red", "Green", "Blue"}, false, 100},
        {{colourmodel::cmy, 1}, "CMY", {"Cyan", "Magenta", "Yellow"}, false, 0},
        {{colourmodel::hsv, 1}, "HSV", {"Hue", "Saturation", "Brightness"}, false, 0},
        {{colourmodel::cmyk, 1}, "CMYK", {"Cyan", "Magenta", "Yellow"}, true, 0},
        {{colourmodel::cmyk, 0}, "CMYK", {"Cyan", "Magenta", "Yellow"}, false, 0},
    };
    for (const Case& c : cases) {
        ColourRecord colour{255, 0, 0, 0};
        runScripted({[&](QplForm* f) {
                        EXPECT_EQ(labelOf(f, colouritem::modelName), c.name);
                        EXPECT_EQ(labelOf(f, colouritem::firstLabel), c.labels[0]);
                        EXPECT_EQ(labelOf(f, colouritem::secondLabel), c.labels[1]);
                        EXPECT_EQ(labelOf(f, colouritem::thirdLabel), c.labels[2]);
                        EXPECT_EQ(labelOf(f, colouritem::fourthLabel), "Black");
                        EXPECT_EQ(win::isWindowEnabled(formItemWindow(f, colouritem::fourth)), c.blackEnabled)
                            << c.name;
                        EXPECT_EQ(getFormItemInt(f, colouritem::first), c.first) << c.name;
                        win::test::queueKey(win::vk::esc);
                    }},
                    [&] { return editColour(c.model, &colour); });
    }
}

TEST_F(ColourDialogTest, ComponentsOfTheModelsRoundTrip) {
    const ColourRecord colours[] = {{255, 0, 0, 0}, {12, 200, 99, 0}, {0, 0, 0, 255}, {128, 128, 128, 0}};
    for (int16_t model : {colourmodel::rgb, colourmodel::cmy, colourmodel::cmyk}) {
        for (const ColourRecord& c : colours) {
            int16_t parts[4];
            colourToComponents(c, model, parts);
            ColourRecord back{0, 0, 0, c.black};
            componentsToColour(parts, model, &back);
            // The values must come back exactly, which whole percentages could not do: 12 would
            // become 5 % and return as 13.
            EXPECT_EQ(back.red, c.red) << model;
            EXPECT_EQ(back.green, c.green) << model;
            EXPECT_EQ(back.blue, c.blue) << model;
        }
    }
}

TEST_F(ColourDialogTest, TheTwoColourDialogEditsBothColoursTheAngleAndTheDirection) {
    initDefaultPalette();
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillGradient;
    // Both colours and the angle start at values the script does not choose, so the checks at the
    // end can't pass on an unedited fill.
    fill.colour = {1, 1, 1, 0};
    fill.background = {2, 2, 2, 0};
    fill.angle = 10;
    ColourModelPair model{colourmodel::rgb, 0};
    int16_t result = runScripted({[&](QplForm* f) {
                                      EXPECT_EQ(isFormItemChecked(f, fillitem::forward), 1);
                                      // The click is handled after this step returns. It opens the
                                      // colour editor with a modal loop of its own, in which the
                                      // script's timer keeps ticking, so the next two steps
                                      // receive the nested editor's form; once Enter closes it,
                                      // steps go to the fill editor again.
                                      win::test::queueClick(itemCentre(f, fillitem::firstColour));
                                  },
                                  // The nested colour editor: red.
                                  [&](QplForm* f) { win::test::queueClick(cellPoint(f, 72)); },
                                  [&](QplForm*) { win::test::queueKey(win::vk::enter); },
                                  [&](QplForm* f) { win::test::queueClick(itemCentre(f, fillitem::secondColour)); },
                                  [&](QplForm* f) { win::test::queueClick(cellPoint(f, 63)); },
                                  [&](QplForm*) { win::test::queueKey(win::vk::enter); },
                                  [&](QplForm* f) { win::test::queueClick(itemCentre(f, fillitem::reversed)); },
                                  [&](QplForm* f) { typeInto(f, fillitem::angle, "135"); },
                                  [&](QplForm*) { win::test::queueKey(win::vk::enter); }},
                                 [&] { return editTwoColourFill(&model, &fill); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(sameColour(fill.colour, {255, 0, 0, 0}));
    EXPECT_TRUE(sameColour(fill.background, {0, 0, 0, 255}));
    EXPECT_EQ(fill.angle, 135);
    EXPECT_EQ(fill.flags & 0x10, 0x10);
    // Esc leaves the fill as it was.
    FillAttr before = fill;
    // fill now has bit 0x10 set, so a dialog that wrote the forward choice through at once would
    // clear it and fail the comparison of flags below. The click is queued ahead of Esc and so is
    // taken first.
    runScripted({[&](QplForm* f) {
                    win::test::queueClick(itemCentre(f, fillitem::forward));
                    win::test::queueKey(win::vk::esc);
                }},
                [&] { return editTwoColourFill(&model, &fill); });
    EXPECT_EQ(fill.flags, before.flags);
    EXPECT_EQ(fill.angle, before.angle);
}

} // namespace colourdialog_test

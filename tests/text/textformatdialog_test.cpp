// The character and paragraph format dialogs, scripted on the headless
// window system with the shipped resource library and the installed fonts.
#include "tests/views/dialog_fixture.h"

#include <cstring>
#include <string>

#include "graphics/fontman.h"
#include "text/textformat.h"
#include "text/textformatdialog.h"

namespace {

std::string fieldOf(QplForm* f, int16_t item) {
    char text[64];
    getFormItemText(f, item, text, sizeof text);
    return text;
}

// The code page is looked up from the font itself, so family, style and code page agree. Fields
// not set here, such as underline, stay zero.
FontDescription description(const char* family, const char* style, int32_t size) {
    FontDescription d{};
    std::snprintf(d.family, sizeof d.family, "%s", family);
    std::snprintf(d.style, sizeof d.style, "%s", style);
    d.codePage = getFontCodepage(getFontIdByFamilyStyle(family, style, -1, 0));
    d.size = size;
    d.colour = {0, 0, 0, 255};
    return d;
}

// Compares member by member, with the names compared up to their terminators, so leftover bytes
// behind a name cannot make two equal descriptions differ.
bool sameDescription(const FontDescription& a, const FontDescription& b) {
    return std::strcmp(a.family, b.family) == 0 && std::strcmp(a.style, b.style) == 0 && a.codePage == b.codePage &&
           a.size == b.size && a.underline == b.underline && a.colour.red == b.colour.red &&
           a.colour.green == b.colour.green && a.colour.blue == b.colour.blue && a.colour.black == b.colour.black;
}

// Empties the field by going to its end and queueing 12 backspaces, which is enough for the short
// numbers used here; a longer text would keep its beginning. The keys are merely queued, so the
// tests look at the result, or confirm it, in a later script step.
void typeInto(QplForm* f, int16_t item, const char* text) {
    setFormFocus(f, item);
    win::test::queueKey(win::vk::end);
    for (int i = 0; i < 12; ++i) win::test::queueKey(win::vk::backspace);
    win::test::queueText(text);
}

} // namespace

using TextFormatDialogTest = DialogTest;

// Sizes are thousandths of a point and the limits are 3000 and 999000. The shown text drops
// trailing zeros of the fraction: 10500 becomes "10.5" and 13000 becomes "13", while 12345 keeps
// its three decimals.
TEST(FontSizes, ClampedToThreeAnd999Points) {
    struct Case {
        int32_t size, clamped;
        const char* shown;
    } cases[] = {{2500, 3000, "3"},      {1000000, 999000, "999"}, {13000, 13000, "13"},
                 {10500, 10500, "10.5"}, {12345, 12345, "12.345"}, {3000, 3000, "3"}};
    for (const Case& c : cases) {
        int32_t size = c.size;
        clampFontSize(&size);
        EXPECT_EQ(size, c.clamped);
        char text[32];
        formatFontSize(size, text, sizeof text);
        EXPECT_STREQ(text, c.shown);
    }
}

TEST_F(TextFormatDialogTest, SizesOutsideTheLimitsAreClampedOnConfirmation) {
    for (auto limits : {std::pair{2500, 3000}, std::pair{1000000, 999000}}) {
        const int given = limits.first, stored = limits.second;
        FontDescription font = description("Nimbus Sans", "Regular", given);
        uint16_t flags = 0x1F;
        ColourModelPair model{colourmodel::rgb, 0};
        int16_t result = runScripted({[&](QplForm* f) {
                                         // The field already shows the clamped size when the
                                         // dialog opens: 2500 is raised to 3000 and appears as
                                         // "3". Both limits are whole points, so the integer
                                         // division loses nothing.
                                         EXPECT_EQ(fieldOf(f, textitem::sizeField), std::to_string(stored / 1000));
                                         win::test::queueKey(win::vk::enter);
                                     }},
                                     [&] { return editTextFormat(&model, &font, &flags, 0x1F, 1); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(font.size, stored);
    }
}

// Looks at the opening state of the dialog. A size of 13 points is not among the 21 presets, so no
// row is selected and the field alone carries it; 10.5 and 12 points select rows 9 and 12.
TEST_F(TextFormatDialogTest, PresetSizesAreSelectedOthersShownInTheField) {
    struct Case {
        int32_t size;
        int32_t selected; // position in the size list, -1 none
        const char* field;
    } cases[] = {{13000, -1, "13"}, {10500, 9, "10.5"}, {12000, 12, "12"}};
    for (const Case& c : cases) {
        FontDescription font = description("Nimbus Sans", "Regular", c.size);
        uint16_t flags = 0x1F;
        ColourModelPair model{colourmodel::rgb, 0};
        runScripted({[&](QplForm* f) {
                        const auto sizes = listTexts(f, textitem::sizes);
                        // Stops this step if the list has another length, before the fixed
                        // positions below are read.
                        ASSERT_EQ(sizes.size(), 21u);
                        EXPECT_EQ(sizes[9], "10.5");
                        // Whole sizes are padded with blanks in the list, so the comparison has to
                        // include them.
                        EXPECT_EQ(sizes[0], "6   ");
                        const auto selected = win::sendMessage(formItemWindow(f, textitem::sizes),
                                                               win::lm::querySelection, win::lit::first, 0);
                        EXPECT_EQ(selected, c.selected) << c.size;
                        EXPECT_EQ(fieldOf(f, textitem::sizeField), c.field);
                        win::test::queueKey(win::vk::esc);
                    }},
                    [&] { return editTextFormat(&model, &font, &flags, 0x1F, 1); });
    }
}

// Starts from Nimbus Roman Bold and changes only the family. The style list is read in a second
// step, after the selection message has refilled it, and Bold must still be the selected style.
TEST_F(TextFormatDialogTest, ANewFamilyTakesTheClosestStyleAndOkHandsItBack) {
    FontDescription font = description("Nimbus Roman", "Bold", 12000);
    uint16_t flags = 0x07;
    ColourModelPair model{colourmodel::rgb, 0};
    int16_t result = runScripted({[&](QplForm* f) {
                                      const auto families = listTexts(f, textitem::families);
                                      // The row is found by its text, since its position depends
                                      // on the installed fonts. The list shows the family with a
                                      // "(PS)" suffix, while the description handed back has the
                                      // bare name.
                                      for (size_t i = 0; i < families.size(); ++i)
                                          if (families[i] == "Nimbus Sans (PS)")
                                              win::sendMessage(formItemWindow(f, textitem::families),
                                                               win::lm::selectItem, static_cast<int>(i), 1);
                                  },
                                  [&](QplForm* f) {
                                      const auto styles = listTexts(f, textitem::styles);
                                      const auto selected =
                                          win::sendMessage(formItemWindow(f, textitem::styles), win::lm::querySelection,
                                                           win::lit::first, 0);
                                      // A result of -1 means no selection and must not reach the
                                      // index below, where the cast would turn it into a huge
                                      // value.
                                      ASSERT_GE(selected, 0);
                                      EXPECT_EQ(styles[static_cast<size_t>(selected)], "Bold");
                                      win::test::queueKey(win::vk::enter);
                                  }},
                                 [&] { return editTextFormat(&model, &font, &flags, 0x07, 1); });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(font.family, "Nimbus Sans");
    EXPECT_STREQ(font.style, "Bold");
    // Checks just the three offered bits. The underline bit is outside the mask and may come back
    // set, as the third row of the flag table in the next test shows.
    EXPECT_EQ(flags & 0x07, 0x07);
}

// Confirms the dialog unchanged, so the resulting flags come from the input flags and the mask
// alone. The third row shows two of the bits: 0x1F becomes 0x17, so 0x08 (colour) is dropped,
// while 0x10 (underline) stays although the mask 0x07 lacks it.
TEST_F(TextFormatDialogTest, FlagsFollowTheChecksAndTheMask) {
    struct Case {
        uint16_t flags;
        uint8_t mask;
        uint16_t out;
    } cases[] = {
        {0x1F, 0x1F, 0x1F}, // everything offered and set stays set
        {0x07, 0x1F, 0x07}, // underline undetermined: cleared; colour unchecked: cleared
        {0x1F, 0x07, 0x17}, // colour not offered: cleared; underline not offered: set from its off state
        {0x04, 0x1F, 0x04}, // font unchecked: cleared
    };
    for (const Case& c : cases) {
        FontDescription font = description("Nimbus Sans", "Regular", 12000);
        // A fresh copy for each row, because the dialog writes its result back through the
        // pointer.
        uint16_t flags = c.flags;
        ColourModelPair model{colourmodel::rgb, 0};
        ASSERT_EQ(runScripted({[&](QplForm*) { win::test::queueKey(win::vk::enter); }},
                              [&] { return editTextFormat(&model, &font, &flags, c.mask, 1); }),
                  1);
        EXPECT_EQ(flags, c.out) << std::hex << c.flags << " " << int(c.mask);
    }
}

TEST_F(TextFormatDialogTest, CancelLeavesEveryArgumentUnchanged) {
    FontDescription font = description("Nimbus Roman", "Regular", 12000);
    // Underline and colour differ from the defaults, so that a dialog writing defaults back on
    // cancel would be noticed.
    font.underline = 1;
    font.colour = {10, 20, 30, 0};
    const FontDescription before = font;
    uint16_t flags = 0x1F;
    ColourModelPair model{colourmodel::hsv, 1};
    int16_t result = runScripted({[&](QplForm* f) {
                                      // The size and the underline check are changed first and Esc
                                      // follows in the next step, so the dialog has real edits to
                                      // discard.
                                      typeInto(f, textitem::sizeField, "40");
                                      win::test::queueClick(itemCentre(f, textitem::underline));
                                  },
                                  [&](QplForm*) { win::test::queueKey(win::vk::esc); }},
                                 [&] { return editTextFormat(&model, &font, &flags, 0x1F, 1); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(sameDescription(font, before));
    EXPECT_EQ(flags, 0x1F);
    EXPECT_EQ(model.model, colourmodel::hsv);
    // A typed size is taken on OK.
    result = runScripted({[&](QplForm* f) { typeInto(f, textitem::sizeField, "40"); },
                          [&](QplForm*) { win::test::queueKey(win::vk::enter); }},
                         [&] { return editTextFormat(&model, &font, &flags, 0x1F, 1); });
    // The same description goes through a second run, now confirmed. The typed "40" is in points
    // and is stored as 40000.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(font.size, 40000);
}

TEST_F(TextFormatDialogTest, ChooseTextFormatWithoutUnderlineLeavesItOff) {
    int16_t fontId = getFontIdByFamilyStyle("Nimbus Sans", "Regular", -1, 0);
    int32_t size = 9000;
    // The value -1 is neither off nor on, so it would show if the dialog stored the state of its
    // disabled check box here.
    int16_t underline = -1;
    ColourModelPair model{colourmodel::rgb, 0};
    int16_t result =
        runScripted({[&](QplForm* f) {
                        // The item is disabled and also reads as off, although the value passed in
                        // is -1.
                        EXPECT_FALSE(win::isWindowEnabled(formItemWindow(f, textitem::underline)));
                        EXPECT_EQ(getFormItemTriState(f, textitem::underline), 0);
                        win::test::queueKey(win::vk::enter);
                    }},
                    [&] { return chooseTextFormat(&model, &fontId, &size, &underline, nullptr, nullptr); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(underline, -1);
    EXPECT_EQ(size, 9000);
    EXPECT_EQ(fontId, getFontIdByFamilyStyle("Nimbus Sans", "Regular", -1, 0));
}

// Tab stops in millimetres: inserting keeps the rows in order.
TEST(TabStopRows, InsertDeleteAndDistribute) {
    // Zeroed rows count as free, so the insertions below start from an empty table of 16.
    TabStop stops[16]{};
    insertTabStopRow(stops, 10000, kTabLeft, '.');
    insertTabStopRow(stops, 30000, kTabLeft, '.');
    // Returns the row used: 20000 belongs between 10000 and 30000, so it takes row 1 and 30000
    // moves down to row 2.
    EXPECT_EQ(insertTabStopRow(stops, 20000, kTabRight, ','), 1);
    EXPECT_EQ(stops[1].position, 20000);
    EXPECT_EQ(stops[1].kind, kTabRight);
    EXPECT_EQ(stops[2].position, 30000);
    // The rows behind the deleted one move up, so 20000 arrives in row 0, and the last row becomes
    // free with position 0.
    deleteTabStopRow(stops, 0, '.');
    EXPECT_EQ(stops[0].position, 20000);
    EXPECT_EQ(stops[15].position, 0);
    TabStop full[16]{};
    for (int i = 0; i < 16; ++i) full[i] = {(i + 1) * 1000, kTabLeft, '.'};
    // With all 16 rows taken, the last one gives way. The stops run from 1000 to 16000, so 50000
    // replaces 16000 in row 15 and row 14 keeps 15000.
    EXPECT_EQ(insertTabStopRow(full, 50000, kTabDecimal, '.'), 15);
    EXPECT_EQ(full[15].position, 50000);
    EXPECT_EQ(full[14].position, 15000);
    // Overwrites the whole table with multiples of the distance, whatever it held before: row 0
    // gets 12500 and row 15 gets 16 * 12500 = 200000.
    distributeTabStops(full, 12500, kTabCentre, '.');
    for (int i = 0; i < 16; ++i) EXPECT_EQ(full[i].position, 12500 * (i + 1));
    EXPECT_EQ(full[15].position, 200000);
}

// Runs the form three times on one format: insert a stop and confirm, distribute stops and
// confirm, then remove and cancel. Each run starts from what the previous one stored, so their
// order matters.
TEST_F(TextFormatDialogTest, TheParagraphFormInsertsAndDistributesStops) {
    TextFormat format{};
    format.tabCount = 2;
    format.tabs[0] = {10000, kTabLeft, '.'};
    format.tabs[1] = {30000, kTabLeft, '.'};
    format.alignment = kAlignCentre;
    format.leftIndent = 5000;
    int16_t result = runScripted(
        {[&](QplForm* f) {
             // A row shows the letter of the stop's kind and its position in millimetres, with its
             // blanks; the stored 10000 appears as 10.
             EXPECT_EQ(listTexts(f, paraitem::stops), (std::vector<std::string>{"l   10 ", "l   30 "}));
             EXPECT_EQ(isFormItemChecked(f, paraitem::centred), 1);
             EXPECT_EQ(fieldOf(f, paraitem::leftIndent), "5");
             typeInto(f, paraitem::position, "20");
         },
         [&](QplForm* f) { win::test::queueClick(itemCentre(f, paraitem::insert)); },
         [&](QplForm* f) {
             // Read one step after the click on insert, when the list has been rebuilt. The new
             // stop stands between the old ones, not at the end.
             EXPECT_EQ(listTexts(f, paraitem::stops), (std::vector<std::string>{"l   10 ", "l   20 ", "l   30 "}));
             typeInto(f, paraitem::leftIndent, "7.5");
             win::test::queueClick(itemCentre(f, paraitem::justified));
         },
         [&](QplForm*) { win::test::queueKey(win::vk::enter); }},
        [&] { return editTabStops(&format); });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(format.tabCount, 3);
    EXPECT_EQ(format.tabs[1].position, 20000);
    EXPECT_EQ(format.tabs[2].position, 30000);
    // The typed 7.5 mm is stored in thousandths of a millimetre.
    EXPECT_EQ(format.leftIndent, 7500);
    EXPECT_EQ(format.alignment, kAlignJustify);
    // Distributing 12.5 mm fills all 16 rows up to 200 mm.
    result = runScripted({[&](QplForm* f) { typeInto(f, paraitem::position, "12.5"); },
                          [&](QplForm* f) { win::test::queueClick(itemCentre(f, paraitem::distribute)); },
                          [&](QplForm*) { win::test::queueKey(win::vk::enter); }},
                         [&] { return editTabStops(&format); });
    EXPECT_EQ(result, 1);
    // The 16 distributed stops replace the three from the first run, and the count must be right
    // before the last row is read.
    ASSERT_EQ(format.tabCount, 16);
    EXPECT_EQ(format.tabs[0].position, 12500);
    EXPECT_EQ(format.tabs[15].position, 200000);
    // Cancel keeps the format.
    const TextFormat kept = format;
    // The removal is processed before Esc arrives, so the comparison shows that the form works on
    // its own copy of the stops until it is confirmed.
    runScripted({[&](QplForm* f) { win::test::queueClick(itemCentre(f, paraitem::remove)); },
                 [&](QplForm*) { win::test::queueKey(win::vk::esc); }},
                [&] { return editTabStops(&format); });
    EXPECT_TRUE(sameTextFormat(format, kept));
}

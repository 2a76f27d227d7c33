// The text attributes of the selected texts in a shown graph window: the
// values the dialog opens with, one undoable step that changes only the
// chosen parts, and the defaults for new texts.
#include <cstring>

#include "framework/windows/undolist.h"
#include "graph/editor/styles/textstyle.h"
#include "graph/model/elements/textelement.h"
#include "graphics/fontman.h"
#include "tests/graph/editor/editing_fixture.h"

namespace {

// Checks the path that text attributes take between the selected texts and a dialog. A test puts
// texts into the document `d`, reads their common attributes into an ElementTextAttr, changes some
// values and applies them, then looks at the formats and the undo list. `changeMask` has two roles
// on that path: after reading it marks the determined values, before applying it picks the parts
// to write. Positions count from 1 in the order of creation.
class TextStyleTest : public EditingTest {
protected:
    int16_t font(const char* name) { return getFontIdByName(0, 0, name, 0, 0); }
    TextElement* addText(const char* text, int16_t fontId, int32_t size, const ColourRecord& colour) {
        TextParams p{};
        p.box = {0, 0, 60000, 10000};
        p.format.font = fontId;
        p.format.size = size;
        p.format.colour = colour;
        p.format.alignment = kAlignLeft;
        // The product is formed before the division, which cuts off the rest: size 12000 gives
        // 15240000 / 2880 = 5291.
        p.format.lineSpacing = size * 1270 / 2880;
        p.text = text;
        p.textLength = int32_t(std::strlen(text));
        GraphElement* e = createElement(elementtype::text, d, &p);
        // Selected at once, so the selection holds each text a test has added without a further
        // call.
        setElementSelected(d, e, 1);
        return reinterpret_cast<TextElement*>(e);
    }
    TextElement* textAt(int32_t position) { return reinterpret_cast<TextElement*>(at(position)); }
    static TextFormat formatOf(TextElement* t) {
        TextFormat f;
        // Only the format at offset 0 is read; it stands for the whole text because addText gives
        // one format to all characters.
        getFormatAt(&t->editor, 0, &f);
        return f;
    }
};

constexpr ColourRecord kBlack{0, 0, 0, 255};
constexpr ColourRecord kBlue{0, 0, 200, 0};

TEST_F(TextStyleTest, DifferingFontsAreUndeterminedAndANewSizeKeepsEachFont) {
    const int16_t sans = font("Nimbus Sans"), mono = font("Nimbus Mono PS Regular");
    // With equal ids the font would be determined and the font checks below would prove nothing.
    ASSERT_NE(sans, mono);
    addText("one", sans, 12000, kBlack);
    addText("two", mono, 12000, kBlue);
    ElementTextAttr values{};
    ASSERT_EQ(readSelectionTextAttributes(d, &values), 2);
    EXPECT_EQ(values.changeMask & textmask::font, 0) << "the font is undetermined";
    EXPECT_EQ(values.changeMask & textmask::size, textmask::size);
    EXPECT_EQ(values.changeMask & textmask::colour, textmask::colour) << "colours are not compared";
    EXPECT_EQ(values.colour.blue, 0) << "the first text's colour";
    values.size = 20000;
    // Replaces the mask from the reading, in which the colour bit is set too; kept, it would write
    // the first text's black over the second one's blue.
    values.changeMask = textmask::size;
    const int32_t steps = countUndoSteps(frame);
    ASSERT_EQ(applySelectionTextAttributes(d, values), 1);
    EXPECT_EQ(countUndoSteps(frame), steps + 1) << "one step for both texts";
    EXPECT_EQ(formatOf(textAt(1)).size, 20000);
    EXPECT_EQ(formatOf(textAt(2)).size, 20000);
    EXPECT_EQ(formatOf(textAt(1)).font, sans);
    EXPECT_EQ(formatOf(textAt(2)).font, mono);
    EXPECT_EQ(formatOf(textAt(2)).colour.blue, 200);
}

TEST_F(TextStyleTest, UndoRestoresOnlyTheChangedParts) {
    addText("one", font("Nimbus Sans"), 12000, kBlack);
    ElementTextAttr values{};
    readSelectionTextAttributes(d, &values);
    values.size = 30000;
    values.colour = kBlue; // not in the mask
    values.changeMask = textmask::size;
    ASSERT_EQ(applySelectionTextAttributes(d, values), 1);
    EXPECT_EQ(formatOf(textAt(1)).size, 30000);
    EXPECT_EQ(formatOf(textAt(1)).colour.blue, 0);
    // A colour changed afterwards outside this step.
    ElementTextAttr colour{};
    colour.colour = ColourRecord{0, 150, 0, 0};
    colour.changeMask = textmask::colour;
    // Set directly on the element, so the next undo still meets the size step.
    setElementProperty(d, at(1), propertycode::textAttr, &colour);
    undoStep(frame);
    EXPECT_EQ(formatOf(textAt(1)).size, 12000) << "the old size is back";
    // A step that kept the whole old format would bring back green 0 here.
    EXPECT_EQ(formatOf(textAt(1)).colour.green, 150) << "the later colour stays";
    redoStep(frame);
    EXPECT_EQ(formatOf(textAt(1)).size, 30000);
    undoStep(frame);
    EXPECT_EQ(formatOf(textAt(1)).size, 12000);
}

TEST_F(TextStyleTest, LockedTextsAreNeitherReadNorChanged) {
    TextElement* locked = addText("locked", font("Nimbus Mono PS Regular"), 9000, kBlack);
    // Locked after addText has selected it, so only the lock can keep it out of the count and the
    // change.
    locked->header.flags |= elementflag::locked;
    addText("free", font("Nimbus Sans"), 12000, kBlack);
    ElementTextAttr values{};
    ASSERT_EQ(readSelectionTextAttributes(d, &values), 1);
    EXPECT_EQ(values.changeMask, textmask::all) << "the locked text's font does not count";
    EXPECT_EQ(values.size, 12000);
    values.size = 24000;
    values.changeMask = textmask::size;
    applySelectionTextAttributes(d, values);
    EXPECT_EQ(formatOf(textAt(1)).size, 9000);
    EXPECT_EQ(formatOf(textAt(2)).size, 24000);
}

TEST_F(TextStyleTest, WithoutSelectedTextsTheDefaultsChangeWithoutAStep) {
    RectElement* r = addRect(0, 0, 1000, 1000);
    // The selection is not empty but holds no text, which is the case that falls back to the
    // defaults.
    setElementSelected(d, &r->header, 1);
    d->defaultText.size = 12000;
    d->defaultText.fontStyle = 0;
    ElementTextAttr values{};
    EXPECT_EQ(readSelectionTextAttributes(d, &values), 0);
    EXPECT_EQ(values.size, 12000);
    EXPECT_EQ(values.changeMask, textmask::all);
    const int32_t steps = countUndoSteps(frame);
    values.size = 18000;
    values.fontStyle = 8;
    values.colour = kBlue;
    // Size and font style are chosen; the blue set above stays out of the mask, so the default
    // colour must not move.
    values.changeMask = textmask::size | textmask::format;
    storeDefaultTextAttributes(d, values);
    EXPECT_EQ(d->defaultText.size, 18000);
    EXPECT_EQ(d->defaultText.fontStyle & 8, 8);
    EXPECT_EQ(d->defaultText.colour.blue, 0) << "the colour was not chosen";
    EXPECT_EQ(countUndoSteps(frame), steps);
}

} // namespace

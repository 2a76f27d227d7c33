// Selecting elements by their state, attributes, colours and names in a
// shown graph window.
#include <cstring>

#include "editing_fixture.h"
#include "graph/editor/selectbyattributes.h"
#include "graph/model/elements/textelement.h"
#include "graphics/fontman.h"
#include "text/textedit.h"

namespace {

// Supplies texts with one or more formatted runs and criteria that are empty apart from the bits
// asked for. The tests put single elements to matchesCriteria and use selectMatching for the whole
// document, where the result counts newly selected elements. Pointers are looked up again by
// position once further elements have been added, so no test depends on an earlier one staying
// valid.
class SelectByAttributesTest : public EditingTest {
protected:
    TextElement* addText(const char* text, const ColourRecord& colour, int32_t size = 12000,
                         const char* name = nullptr) {
        TextParams p{};
        p.box = {0, 0, 60000, 10000};
        p.format.font = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
        p.format.size = size;
        p.format.colour = colour;
        p.format.alignment = kAlignLeft;
        // Line spacing grows with the size, in whole numbers: 12000 * 1270 / 2880 gives 5291.
        // Multiplying first keeps the precision that dividing first would lose.
        p.format.lineSpacing = size * 1270 / 2880;
        p.text = text;
        p.textLength = int32_t(std::strlen(text));
        p.name = name;
        return reinterpret_cast<TextElement*>(createElement(elementtype::text, d, &p));
    }
    // Appends characters in another colour and size.
    void appendRun(TextElement* t, const char* s, const ColourRecord& colour, int32_t size) {
        TextFormat f;
        // Starts from the format of the first character, so the new run differs from the old one
        // only in colour and size.
        getFormatAt(&t->editor, 0, &f);
        f.colour = colour;
        f.size = size;
        // The insertion happens at the caret, so it is moved behind the last character first.
        setEditorCaret(&t->editor, t->editor.length, 1, 0);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(insertEditorChars(&t->editor, s, int32_t(std::strlen(s)), &f), 1);
    }
    // Everything not passed in stays zero, so a test sets only the fields its criterion compares.
    static SelectCriteria criteria(int32_t bits, int16_t state = 0) {
        SelectCriteria c{};
        c.criteria = bits;
        c.state = state;
        return c;
    }
};

constexpr ColourRecord kBlack{0, 0, 0, 255};
constexpr ColourRecord kRed{220, 0, 0, 0};

// Both kinds of element are locked through the shared header flags, which shows that the state
// does not depend on the type.
TEST_F(SelectByAttributesTest, StateBitsSelectLockedOrUnlockedElements) {
    RectElement* lockedRect = addRect(0, 0, 1000, 1000);
    RectElement* plain = addRect(2000, 0, 3000, 1000);
    TextElement* lockedText = addText("locked", kBlack);
    lockedRect = rectAt(1);
    plain = rectAt(2);
    lockedRect->header.flags |= elementflag::locked;
    lockedText->header.flags |= elementflag::locked;
    EXPECT_EQ(selectMatching(d, criteria(0, selectstate::locked), 0), 2);
    EXPECT_TRUE(lockedRect->header.flags & elementflag::selected);
    EXPECT_TRUE(lockedText->header.flags & elementflag::selected);
    EXPECT_FALSE(plain->header.flags & elementflag::selected);
    EXPECT_EQ(selectMatching(d, criteria(0, selectstate::locked), 0), 0) << "selected ones are not counted again";
    // 0x01: selected and unlocked only.
    plain->header.flags |= elementflag::selected;
    // The first rectangle and the text are selected as well, from the call above, so it is their
    // lock alone that rules them out here.
    EXPECT_EQ(matchesCriteria(&plain->header, criteria(0, selectstate::selectedUnlocked)), 1);
    EXPECT_EQ(matchesCriteria(&lockedRect->header, criteria(0, selectstate::selectedUnlocked)), 0);
    EXPECT_EQ(matchesCriteria(&lockedText->header, criteria(0, selectstate::selectedUnlocked)), 0);
}

// The first text has a black and a red run and so matches either colour; the second has only
// black.
TEST_F(SelectByAttributesTest, ColourOnlyFindsAColourInAnyTextRun) {
    TextElement* mixed = addText("black ", kBlack);
    appendRun(mixed, "red", kRed, 12000);
    TextElement* black = addText("only black", kBlack);
    mixed = reinterpret_cast<TextElement*>(at(1));
    SelectCriteria c = criteria(selectcriterion::colourOnly);
    c.colour = kRed;
    EXPECT_EQ(matchesCriteria(&mixed->header, c), 1) << "one run in the colour suffices";
    EXPECT_EQ(matchesCriteria(&black->header, c), 0);
    c.colour = kBlack;
    EXPECT_EQ(matchesCriteria(&mixed->header, c), 1);
    // In the text criterion too.
    c.criteria = selectcriterion::text | selectcriterion::colourOnly;
    c.colour = kRed;
    EXPECT_EQ(matchesCriteria(&mixed->header, c), 1);
    EXPECT_EQ(matchesCriteria(&black->header, c), 0);
}

// All masked parts must be met by the same run. Size 20000 belongs to the red run and black to the
// other, so asking for both together fails although each occurs in the text. With a mask of 0 even
// the size 1, which no run has, does not count.
TEST_F(SelectByAttributesTest, TextCriteriaCompareOnlyTheMaskedParts) {
    TextElement* t = addText("twelve ", kBlack, 12000);
    appendRun(t, "twenty", kRed, 20000);
    t = reinterpret_cast<TextElement*>(at(1));
    RectElement* rect = addRect(0, 0, 10, 10);
    t = reinterpret_cast<TextElement*>(at(1));
    struct Case {
        const char* what;
        int16_t mask;
        int32_t size;
        ColourRecord colour;
        int16_t expected;
    };
    const Case cases[] = {
        {"a size of the second run", textmask::size, 20000, kBlack, 1},
        {"a size of no run", textmask::size, 14000, kBlack, 0},
        {"size and colour of one run", textmask::size | textmask::colour, 20000, kRed, 1},
        {"size of one run, colour of the other", textmask::size | textmask::colour, 20000, kBlack, 0},
        {"nothing compared", 0, 1, kBlack, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SelectCriteria c = criteria(selectcriterion::text);
        c.text.changeMask = k.mask;
        c.text.size = k.size;
        c.text.colour = k.colour;
        EXPECT_EQ(matchesCriteria(&t->header, c), k.expected);
        // Holds for the empty mask too: the text criterion demands a text before it compares
        // anything.
        EXPECT_EQ(matchesCriteria(&rect->header, c), 0) << "a rectangle has no text";
    }
    EXPECT_EQ(matchesCriteria(&t->header, criteria(selectcriterion::textsOnly)), 1);
    EXPECT_EQ(matchesCriteria(&rect->header, criteria(selectcriterion::textsOnly)), 0);
    EXPECT_EQ(matchesCriteria(&t->header, criteria(selectcriterion::marker)), 0) << "nothing to compare a marker with";
}

// Position 1 is named "Axis", position 2 has no name and position 3 is a text named "axis", so
// names are compared across element types.
TEST_F(SelectByAttributesTest, NamesMatchExactlyAndUnnamedElementsNever) {
    addRect(0, 0, 10, 10, false, 0, "Axis");
    addRect(0, 0, 10, 10);
    addText("t", kBlack, 12000, "axis");
    SelectCriteria c = criteria(selectcriterion::name);
    std::strcpy(c.name, "Axis");
    EXPECT_EQ(matchesCriteria(at(1), c), 1);
    EXPECT_EQ(matchesCriteria(at(2), c), 0);
    EXPECT_EQ(matchesCriteria(at(3), c), 0) << "case counts";
    // An empty name is no wildcard: it matches neither the unnamed rectangle nor the named one.
    c.name[0] = 0;
    EXPECT_EQ(matchesCriteria(at(2), c), 0) << "no name never matches, even an empty one";
    EXPECT_EQ(matchesCriteria(at(1), c), 0);
    std::strcpy(c.name, "axis");
    EXPECT_EQ(selectMatching(d, c, 1), 1);
    EXPECT_TRUE(at(3)->flags & elementflag::selected);
}

// The criteria are copied from the rectangle itself, so they match at first. Then one field at a
// time is changed, and each difference alone must spoil the match.
TEST_F(SelectByAttributesTest, LineAndFillCompareEveryField) {
    RectElement* r = addRect(0, 0, 10, 10, true, 50);
    SelectCriteria c = criteria(selectcriterion::line | selectcriterion::fill);
    c.line = r->line;
    copyFillAttributes(&c.fill, &r->fill);
    EXPECT_EQ(matchesCriteria(&r->header, c), 1);
    c.line.width = 51;
    EXPECT_EQ(matchesCriteria(&r->header, c), 0);
    // The line is put back first, so that the hatch field is the only difference left. Adding 1
    // changes it whatever its value, as 255 wraps to 0.
    c.line = r->line;
    c.fill.hatchD = uint8_t(r->fill.hatchD + 1);
    EXPECT_EQ(matchesCriteria(&r->header, c), 0);
    // The fill in the criteria still holds the altered hatch value, so the match shows that
    // colour-only mode looks at the colour and leaves the other fill fields out.
    c.criteria = selectcriterion::fill | selectcriterion::colourOnly;
    c.colour = r->fill.background;
    EXPECT_EQ(matchesCriteria(&r->header, c), 1) << "the background colour counts in colour-only mode";
}

} // namespace

// The family and style lists of the font dialogs on the installed fonts.
#include "dialog_fixture.h"

#include <string>

#include "graphics/fontlists.h"
#include "graphics/fontman.h"

namespace {

// The result of getArrayItem is dereferenced unchecked, so index must be a valid position in
// fontFamilies. A row of the list control is a different number and goes through
// getFamilyIndexFromListItem first.
const FontFamily& familyAt(int16_t index) {
    return *static_cast<const FontFamily*>(getArrayItem(&fontFamilies, index));
}

// The character table's family and style lists serve as two list controls.
struct ListForm {
    QplForm form{};
    ControlBlock families{}, styles{};
    ListForm() {
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot stand in a constructor. The form must be open before the two controls are
        // attached to its items 11 and 12.
        EXPECT_EQ(openForm(&form, "RSCQPL", 2, nullptr, 5), 1);
        attachListControl(&families, &form, 11);
        attachListControl(&styles, &form, 12);
    }
    // Runs also when a failed ASSERT leaves the test early, so the form does not stay open.
    ~ListForm() { closeForm(&form); }
};

} // namespace

using FontListsTest = DialogTest;

TEST_F(FontListsTest, PostScriptFamiliesComeFirstMarkedThenTheOthers) {
    ASSERT_GT(fontFamilies.count, 1);
    ListForm lists;
    DynArray indexes{}, styles{};
    int16_t familyIndex = -1;
    const int16_t helvetica = getFontIdByName(0, 0, "Helvetica", -1, 0);
    ASSERT_EQ(fillFamilyList(&indexes, &lists.families, 1, helvetica, &familyIndex), 1);
    const auto texts = listTexts(&lists.form, 11);
    ASSERT_EQ(static_cast<int32_t>(texts.size()), indexes.count);
    bool othersBegan = false;
    int postScript = 0;
    int16_t previous = -1;
    for (int32_t i = 0; i < indexes.count; ++i) {
        // Row i and the family index differ as soon as a PostScript family stands behind another
        // one in fontFamilies, since the list moves it forward.
        const int16_t index = getFamilyIndexFromListItem(&indexes, static_cast<int16_t>(i));
        const FontFamily& f = familyAt(index);
        if (f.postScript) {
            // othersBegan is never set back, so a single PostScript family after the first other
            // one fails here.
            EXPECT_FALSE(othersBegan) << f.name << " after a family that is no PostScript family";
            EXPECT_EQ(texts[static_cast<size_t>(i)], std::string(f.name) + " (PS)");
            ++postScript;
        } else {
            // The order starts afresh for the second group. With PostScript families 2 and 5 and
            // others 0 and 3, the rows give 2, 5, 0, 3; without the reset, 0 would be compared
            // with 5 and fail.
            if (!othersBegan) previous = -1;
            othersBegan = true;
            EXPECT_EQ(texts[static_cast<size_t>(i)], f.name);
        }
        EXPECT_GT(index, previous) << "each group in family order";
        previous = index;
    }
    EXPECT_GT(postScript, 0) << "the URW fonts are PostScript families";
    EXPECT_TRUE(othersBegan);
    // The font's family is selected and put out.
    int32_t ownFamily = -1, ownStyle = -1;
    ASSERT_EQ(findFontInFamilies(helvetica, &ownFamily, &ownStyle), 1);
    EXPECT_EQ(familyIndex, ownFamily);
    // The selection is a row of the list, so it is translated to a family index before it is
    // compared with ownFamily.
    const int32_t selected = getListControlSelection(&lists.families);
    EXPECT_EQ(getFamilyIndexFromListItem(&indexes, static_cast<int16_t>(selected)), ownFamily);
    // The styles of that family, with the font's own selected.
    int16_t fontId = -1;
    ASSERT_EQ(fillStyleList(&styles, &indexes, familyIndex, -1, &lists.styles, helvetica, &fontId), 1);
    EXPECT_EQ(fontId, helvetica);
    EXPECT_EQ(static_cast<int32_t>(listTexts(&lists.form, 12).size()), styles.count);
    EXPECT_EQ(getFntStyleIdFromList(&styles, static_cast<int16_t>(getListControlSelection(&lists.styles))), helvetica);
    // The way back: from the font id to its row, where the line above went from the row to the id.
    EXPECT_EQ(findStyleListItem(&styles, helvetica), getListControlSelection(&lists.styles));
    freeArray(&indexes);
    freeArray(&styles);
}

TEST_F(FontListsTest, PositionsOutsideGiveMinusOneAndADebugLine) {
    ListForm lists;
    DynArray indexes{}, styles{};
    int16_t familyIndex = -1, fontId = -1;
    ASSERT_EQ(fillFamilyList(&indexes, &lists.families, 0, 0, &familyIndex), 1);
    ASSERT_EQ(fillStyleList(&styles, &indexes, familyIndex, -1, &lists.styles, 0, &fontId), 1);
    // Cleared after both fills, so that the count below takes in just the three lookups outside
    // the lists.
    clearDebugLines();
    // Rows run from 0 to count - 1, so count is the first one past the end and -1 the last one
    // before the start.
    EXPECT_EQ(getFamilyIndexFromListItem(&indexes, static_cast<int16_t>(indexes.count)), -1);
    EXPECT_EQ(getFamilyIndexFromListItem(&indexes, -1), -1);
    EXPECT_EQ(getFntStyleIdFromList(&styles, static_cast<int16_t>(styles.count)), -1);
    const auto lines = shownDebugLines();
    ASSERT_EQ(lines.size(), 3u);
    // With 12 families the line ends in "item12 0<>12": the refused position, then the bounds.
    EXPECT_EQ(lines[0], "getFamilyIndexFromListItem() qdlgfont item" + std::to_string(indexes.count) + " 0<>" +
                            std::to_string(indexes.count));
    EXPECT_EQ(lines[2], "getFntStyleIdFromList() qdlgfont index" + std::to_string(styles.count) + " 0<>" +
                            std::to_string(styles.count));
    // The debug lines were copied before this call, so nothing it writes can change the count
    // checked above.
    EXPECT_EQ(getFamilyFromFamilyList(&indexes, -5), nullptr);
    freeArray(&indexes);
    freeArray(&styles);
}

TEST_F(FontListsTest, ANewFamilyGetsTheClosestStyle) {
    ListForm lists;
    DynArray indexes{}, styles{};
    int16_t familyIndex = -1, fontId = -1;
    const int16_t timesBold = getFontIdByFamilyStyle("Nimbus Roman", "Bold", -1, 0);
    ASSERT_GE(timesBold, 0);
    ASSERT_EQ(fillFamilyList(&indexes, &lists.families, 0, timesBold, &familyIndex), 1);
    // Pick the sans family: its bold style is chosen.
    int16_t sans = -1;
    // sans stays -1 when no row matches, which the assertion below catches before it is used as a
    // family index.
    for (int32_t i = 0; i < indexes.count; ++i)
        if (std::string(familyAt(getFamilyIndexFromListItem(&indexes, static_cast<int16_t>(i))).name) == "Nimbus Sans")
            sans = getFamilyIndexFromListItem(&indexes, static_cast<int16_t>(i));
    ASSERT_GE(sans, 0);
    // timesBold belongs to another family than sans, so fontId cannot simply be the font passed
    // in: it has to be a font of the new family.
    ASSERT_EQ(fillStyleList(&styles, &indexes, sans, -1, &lists.styles, timesBold, &fontId), 1);
    char family[34], style[34];
    int16_t ps = 0;
    // The chosen id is turned back into names, so the test does not depend on the order in which
    // fonts got their ids.
    ASSERT_EQ(getFamilyStyleOfFont(fontId, -1, family, style, &ps), 1);
    EXPECT_STREQ(family, "Nimbus Sans");
    EXPECT_STREQ(style, "Bold");
    EXPECT_EQ(getFntStyleIdFromList(&styles, static_cast<int16_t>(getListControlSelection(&lists.styles))), fontId);
    freeArray(&indexes);
    freeArray(&styles);
}

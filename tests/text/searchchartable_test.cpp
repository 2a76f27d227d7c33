// The search form between the caller's searches and the character table.
#include "tests/views/dialog_fixture.h"

#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "text/chartable.h"
#include "text/searchdialog.h"

namespace {

// Replaces what the search field holds. End puts the caret behind the text, and four backspaces
// are enough for the three letters of "old"; a longer initial text would need more. The input is
// merely queued here and takes effect when the form next reads it.
void typeText(QplForm* f) {
    setFormFocus(f, searchitem::searchText);
    win::test::queueKey(win::vk::end);
    for (int i = 0; i < 4; ++i) win::test::queueKey(win::vk::backspace);
    win::test::queueText("needle");
}

} // namespace

using SearchDialogTest = DialogTest;

TEST_F(SearchDialogTest, StaysOpenWhileTheCallerReplacesAndReportsTheCountWhenClosed) {
    clearShownMessages();
    // The dialog writes the edited text back into these buffers, so they have to stay alive as
    // long as the request is in use.
    char searchText[kSearchTextSize] = "old", replaceText[kSearchTextSize] = "new";
    SearchRequest request{};
    request.searchText = searchText;
    request.replaceText = replaceText;
    request.position = -1;
    std::vector<int> depths;
    std::vector<uint16_t> commands;
    auto replaceClick = [](QplForm* f) { win::test::queueClick(itemCentre(f, searchitem::replace)); };
    // The first step types and clicks Replace, the next two click Replace again and the last
    // closes the form. The first click ends openSearchDialog, and each later one ends a call of
    // runSearchDialog, which makes three rounds.
    runScripted({[&](QplForm* f) {
                     typeText(f);
                     win::test::queueClick(itemCentre(f, searchitem::replace));
                 },
                 replaceClick, replaceClick,
                 [&](QplForm* f) { win::test::queueClick(itemCentre(f, searchitem::close)); }},
                [&] {
                    if (!openSearchDialog(&request, 0)) return 0;
                    int rounds = 0;
                    do {
                        // The caller works while the form stays open beside its windows.
                        depths.push_back(modalDepth());
                        commands.push_back(request.flags & searchflag::commands);
                        EXPECT_TRUE(request.form.visible);
                        // Counts as a caller does: a negative value means that nothing has been
                        // counted yet, so the first replacement makes it 1.
                        request.replaceCount = request.replaceCount < 0 ? 1 : request.replaceCount + 1;
                        ++rounds;
                    } while (runSearchDialog(&request));
                    closeSearchDialog(&request);
                    return rounds;
                });
    EXPECT_EQ(depths, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(commands, (std::vector<uint16_t>{searchflag::replace, searchflag::replace, searchflag::replace}));
    EXPECT_STREQ(searchText, "needle");
    EXPECT_EQ(request.position, -2);
    EXPECT_FALSE(request.form.open);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::framework::replacementsMade);
    EXPECT_EQ(shownMessages()[0].beep, 1);
    // Three rounds, one replacement each, so the message shown on closing names 3.
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"3"});
}

using CharTableTest = DialogTest;

TEST(CharacterTable, HitTestOfTheGrid) {
    // 62 x 64 pixels: pitches 2 and 8, origin (0, 0).
    struct Case {
        // The width holds 31 pitches for 32 columns, so the last column starts at the right edge:
        // '_' is column 31, at x = 62. Seven rows hold the codes 32 to 255, and y = 60 falls in an
        // eighth row, which has no characters and gives 0.
        int32_t px, py;
        uint8_t c;
    } cases[] = {{2, 6, '!'}, {0, 6, ' '}, {2, 14, 'A'}, {62, 14, '_'}, {2, 3, '!'}, {2, 60, 0}, {-1, 6, 0}};
    for (const Case& c : cases) EXPECT_EQ(characterAtPoint(62, 64, c.px, c.py), c.c) << c.px << "," << c.py;
}

TEST_F(CharTableTest, FifteenCharactersAtMostAndOkHandsBackTextFontAndOption) {
    const int16_t courier = getFontIdByFamilyStyle("Nimbus Mono PS", "Regular", -1, 0);
    ASSERT_GE(courier, 0);
    int16_t fontId = getFontIdByFamilyStyle("Nimbus Sans", "Regular", -1, 0);
    int16_t option = 0;
    // Room for 15 characters and the closing nul.
    char text[16] = "unchanged";
    auto cellPoint = [](QplForm* f, uint8_t c) {
        const QplFormItem& table = f->items[charitem::table];
        // The same division as in the hit test: 31 pitches across, 8 down, with the remainder as a
        // margin. For 'A', code 65, it gives row 1 and column 1; at a pitch of 2 by 8 that is the
        // point (2, 14).
        const int32_t cp = table.w / 31, rp = table.h / 8, x0 = (table.w % 31) / 4, y0 = (table.h % 8) / 2;
        const int row = c / 32 - 1, column = c % 32;
        return pointOfItem(f, charitem::table, x0 + column * cp + cp / 4, y0 + (row + 1) * rp - rp / 4);
    };
    int16_t result = runScripted(
        {[&](QplForm* f) {
             const QplFormItem& table = f->items[charitem::table];
             win::test::queueClick(pointOfItem(f, charitem::table, table.w - 2, table.h - 1)); // outside: nothing
             win::test::queueClick(cellPoint(f, '!'));
             // With the '!' these are 16 clicks. The last one, 'o', finds the text full and is
             // dropped, so the result ends in n.
             for (int i = 0; i < 15; ++i) win::test::queueClick(cellPoint(f, static_cast<uint8_t>('a' + i)));
             win::test::queueClick(itemCentre(f, charitem::option));
         },
         [&](QplForm* f) {
             const auto families = listTexts(f, charitem::families);
             for (size_t i = 0; i < families.size(); ++i)
                 if (families[i] == "Nimbus Mono PS (PS)")
                     win::sendMessage(formItemWindow(f, charitem::families), win::lm::selectItem, static_cast<int>(i),
                                      1);
         },
         [&](QplForm*) { win::test::queueKey(win::vk::enter); }},
        [&] { return pickSpecialCharacters(text, &fontId, &option); });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(text, "!abcdefghijklmn");
    EXPECT_EQ(option, 1);
    EXPECT_EQ(fontId, courier);
    // Esc hands back nothing.
    char kept[16] = "kept";
    int16_t keptFont = fontId, keptOption = 0;
    result = runScripted({[&](QplForm* f) {
                             // A character is picked before Esc, so there is a change that has to
                             // be discarded. The text is handed over on OK and not click by click.
                             win::test::queueClick(cellPoint(f, 'Z'));
                             win::test::queueKey(win::vk::esc);
                         }},
                         [&] { return pickSpecialCharacters(kept, &keptFont, &keptOption); });
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(kept, "kept");
}

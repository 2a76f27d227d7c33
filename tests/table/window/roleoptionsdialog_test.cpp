// The role options dialog as a user meets it: the check boxes it shows for
// an option word, what clicks on them do to the others, the bits OK writes
// back, and the bits that the caller holds fixed.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "table/tabledocument.h"
#include "table/window/roleoptionsdialog.h"
#include "tests/views/dialog_fixture.h"
#include "tests/table/window/formsteps.h"

namespace roleoptionsdialog_test {

namespace {

using Step = std::function<void(QplForm*)>;

namespace roleform {
constexpr int16_t none = 2, repeat = 3, copyAll = 4, pattern = 5, patternField = 6, chooser = 7, keep = 8, codes = 9,
                  further = 10, titles = 11, ok = 12, cancel = 13;
}

using formsteps::click;
using formsteps::enabled;
using formsteps::fieldText;
using formsteps::typeInto;

bool checked(QplForm* f, int16_t item) { return isFormItemChecked(f, item) != 0; }

// The checked boxes as a string of item letters, in form order.
std::string checkedBoxes(QplForm* f) {
    const std::pair<int16_t, char> boxes[] = {
        {roleform::none, 'N'}, {roleform::repeat, 'R'}, {roleform::copyAll, 'C'}, {roleform::pattern, 'P'},
        {roleform::keep, 'K'}, {roleform::codes, 'D'},  {roleform::further, 'F'}, {roleform::titles, 'T'}};
    std::string out;
    for (auto [item, letter] : boxes)
        if (checked(f, item)) out += letter;
    return out;
}
std::string disabledBoxes(QplForm* f) {
    const std::pair<int16_t, char> items[] = {
        {roleform::none, 'N'},         {roleform::repeat, 'R'}, {roleform::copyAll, 'C'}, {roleform::pattern, 'P'},
        {roleform::keep, 'K'},         {roleform::codes, 'D'},  {roleform::further, 'F'}, {roleform::titles, 'T'},
        {roleform::patternField, 'f'}, {roleform::chooser, 'c'}};
    std::string out;
    for (auto [item, letter] : items)
        if (!enabled(f, item)) out += letter;
    return out;
}

class RoleOptionsDialogTest : public DialogTest {
protected:
    char pattern[257] = "X/Y";
    uint16_t options = 0;
    int16_t run(std::vector<Step> steps, uint16_t fixed) {
        return runScripted(std::move(steps), [&] { return editColumnRoleOptions(pattern, &options, fixed); });
    }
};

// What the dialog shows for an option word and the fixed bits.
TEST_F(RoleOptionsDialogTest, ShowsTheBitsOfTheWordAndDisablesTheFixedOnes) {
    struct Case {
        uint16_t options, fixed;
        const char* checkedBoxes;
        const char* disabled;
    } cases[] = {
        {0x0000, 0, "N", "fc"},       {0x0400, 0, "N", "fc"},  // from the left alone is no automatic role
        {0x0080, 0, "R", "fc"},       {0x0800, 0, "RC", "fc"}, // copying alone shows repeat checked
        {0x0880, 0, "RC", "fc"},      {0x0200, 0, "P", ""},          {0x0100, 0, "K", "fc"},
        {0x3001, 0, "NDFT", "fc"},    {0x0001, 0x0001, "N", "Tfc"}, // a fixed titles option is shown unchecked
        {0x0200, 0x0200, "P", "Pfc"}, {0x0000, 0x0800, "N", "RCfc"}, {0x0000, 0x0080, "N", "Rfc"},
        {0x0000, 0x1000, "N", "Dfc"},
    };
    for (const Case& c : cases) {
        options = c.options;
        std::string shown, disabled;
        EXPECT_EQ(run({[&](QplForm* f) {
                          shown = checkedBoxes(f);
                          disabled = disabledBoxes(f);
                          click(f, roleform::cancel);
                      }},
                      c.fixed),
                  0);
        EXPECT_EQ(shown, c.checkedBoxes) << std::hex << c.options << " fixed " << c.fixed;
        EXPECT_EQ(disabled, c.disabled) << std::hex << c.options << " fixed " << c.fixed;
        EXPECT_EQ(options, c.options) << "Cancel changes nothing";
    }
}

// Each exclusive choice clears repeat and copy-all; OK writes the word back
// with the from-the-left bit and the other options as they were.
TEST_F(RoleOptionsDialogTest, AnExclusiveChoiceClearsRepeatAndCopyAll) {
    struct Case {
        int16_t choice;
        const char* after;
        uint16_t written;
    } cases[] = {
        {roleform::none, "NT", 0x0401},
        {roleform::pattern, "PT", 0x0601},
        {roleform::keep, "KT", 0x0501},
    };
    for (const Case& c : cases) {
        options = 0x0C81; // repeat, copy-all, from the left, titles
        std::strcpy(pattern, "X/Y");
        std::string after;
        EXPECT_EQ(run({[&](QplForm* f) { click(f, c.choice); },
                       [&](QplForm* f) {
                           after = checkedBoxes(f);
                           click(f, roleform::ok);
                       }},
                      0),
                  1);
        EXPECT_EQ(after, c.after) << c.choice;
        EXPECT_EQ(options, c.written) << c.choice;
        EXPECT_STREQ(pattern, "X/Y");
    }
}

// Repeat and copy-all end the exclusive choices; copy-all brings repeat
// with it, and clearing repeat clears copy-all.
TEST_F(RoleOptionsDialogTest, RepeatAndCopyAllGoTogether) {
    options = 0x0200;
    std::string afterCopy, afterUnrepeat;
    EXPECT_EQ(run({[&](QplForm* f) { click(f, roleform::copyAll); },
                   [&](QplForm* f) {
                       afterCopy = checkedBoxes(f) + "/" + disabledBoxes(f);
                       click(f, roleform::repeat);
                   },
                   [&](QplForm* f) {
                       afterUnrepeat = checkedBoxes(f);
                       click(f, roleform::copyAll);
                   },
                   [&](QplForm* f) { click(f, roleform::ok); }},
                  0),
              1);
    EXPECT_EQ(afterCopy, "RC/fc");
    EXPECT_EQ(afterUnrepeat, "");
    EXPECT_EQ(options, 0x0880);
}

// The pattern field and its chooser follow the pattern choice; OK reads the
// field only while the pattern is chosen.
TEST_F(RoleOptionsDialogTest, ThePatternIsReadOnlyWithThePatternChosen) {
    options = 0;
    std::string before, after;
    EXPECT_EQ(run({[&](QplForm* f) {
                       before = disabledBoxes(f);
                       click(f, roleform::pattern);
                   },
                   [&](QplForm* f) {
                       after = disabledBoxes(f);
                       typeInto(f, roleform::patternField, "X/Y1 Y2");
                   },
                   [&](QplForm* f) { click(f, roleform::ok); }},
                  0),
              1);
    EXPECT_EQ(before, "fc");
    EXPECT_EQ(after, "");
    EXPECT_EQ(options, 0x0200);
    EXPECT_STREQ(pattern, "X/Y1 Y2");

    // Typed, then the pattern given up again: the old pattern stays.
    std::strcpy(pattern, "X/Y");
    EXPECT_EQ(run({[&](QplForm* f) { typeInto(f, roleform::patternField, "ABW"); },
                   [&](QplForm* f) { click(f, roleform::none); }, [&](QplForm* f) { click(f, roleform::ok); }},
                  0),
              1);
    EXPECT_EQ(options, 0);
    EXPECT_STREQ(pattern, "X/Y");
}

// Fixed bits keep their values whatever the user clicks.
TEST_F(RoleOptionsDialogTest, FixedBitsKeepTheirValues) {
    struct Case {
        uint16_t options, fixed;
        int16_t click;
        uint16_t written;
    } cases[] = {
        {0x0200, 0x0200, roleform::none, 0x0200},   // the pattern stays chosen
        {0x0001, 0x0001, roleform::titles, 0x0001}, // unchecked, disabled, kept
        {0x0000, 0x0001, roleform::titles, 0x0000}, {0x0880, 0x0880, roleform::keep, 0x0980},
        {0x1000, 0x1000, roleform::codes, 0x1000},
    };
    for (const Case& c : cases) {
        options = c.options;
        EXPECT_EQ(run({[&](QplForm* f) { click(f, c.click); }, [&](QplForm* f) { click(f, roleform::ok); }}, c.fixed),
                  1);
        EXPECT_EQ(options, c.written) << std::hex << c.options << " fixed " << c.fixed;
    }
}

// The table's own options: role codes as they are cannot be changed there,
// a confirmed change is stored and marks the table modified.
TEST_F(RoleOptionsDialogTest, TheTableKeepsItsOptions) {
    TableDocument* doc = newTableDocument();
    ASSERT_NE(doc, nullptr);
    std::strcpy(doc->rolePattern, "X/Y");
    doc->roleOptions = 0x1080;
    doc->flags &= static_cast<uint8_t>(~tableflag::modified);
    bool codesDisabled = false;
    EXPECT_EQ(runScripted({[&](QplForm* f) {
                               codesDisabled = !enabled(f, roleform::codes);
                               click(f, roleform::pattern);
                           },
                           [&](QplForm* f) { typeInto(f, roleform::patternField, "X/Y/Z"); },
                           [&](QplForm* f) { click(f, roleform::ok); }},
                          [&] { return editTableRoleOptions(doc); }),
              1);
    EXPECT_TRUE(codesDisabled);
    EXPECT_EQ(doc->roleOptions, 0x1200);
    EXPECT_STREQ(doc->rolePattern, "X/Y/Z");
    EXPECT_TRUE(doc->flags & tableflag::modified);

    // Cancel: nothing changes, the table stays unmodified.
    doc->flags &= static_cast<uint8_t>(~tableflag::modified);
    EXPECT_EQ(
        runScripted({[&](QplForm* f) { click(f, roleform::none); }, [&](QplForm* f) { click(f, roleform::cancel); }},
                    [&] { return editTableRoleOptions(doc); }),
        0);
    EXPECT_EQ(doc->roleOptions, 0x1200);
    EXPECT_STREQ(doc->rolePattern, "X/Y/Z");
    EXPECT_FALSE(doc->flags & tableflag::modified);
    deleteTableDocument(doc);
}

} // namespace

} // namespace roleoptionsdialog_test

// Column roles given by hand, by role patterns and after an import, their
// numbering, and the undo of a pattern applied as an edit.
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/rolepatterns.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tableundo.h"
#include "tablefixture.h"

namespace {

// The roles of columns first..last as "XL1 YL1 - ...".
std::string rolesOf(const TableDocument* doc, int32_t first, int32_t last) {
    std::string out;
    for (int32_t c = first; c <= last; ++c) {
        const ColumnRecord& r = doc->columnRecords[c];
        if (!out.empty()) out += ' ';
        // A column without role keeps its place as '-', so a row of expected roles lines up with
        // the column numbers.
        if (r.roleKind == 0) {
            out += '-';
            continue;
        }
        // Puts kind and axis back into the single index that setColumnRole takes: the kind itself
        // for the left axis, 7 more for the right one.
        const int16_t index = static_cast<int16_t>(r.roleKind + ((r.roleFlags & kRightAxisFlag) ? 7 : 0));
        out += columnRoleName(index) + std::to_string(r.roleOrdinal);
    }
    return out;
}

// Parses a copy, since the parser writes upper case into the text it is given. The zeroed buffer
// with one byte held back keeps the copy terminated, and 400 bytes leave room for the patterns
// that are too long on purpose. The roles read before an error are returned as well.
std::string parsed(const char* text, int16_t* valid, int16_t* repeatStart) {
    char pattern[400] = {};
    std::strncpy(pattern, text, sizeof pattern - 1);
    int16_t roles[kMaxRolePatternItems] = {}, count = 0;
    *valid = parseColumnRolePattern(roles, &count, repeatStart, pattern);
    std::string out;
    for (int16_t i = 0; i < count; ++i) out += (i ? " " : "") + std::string(columnRoleName(roles[i]));
    return out;
}

} // namespace

// Items are parted by a comma or a slash, not by a blank, so "Y Z" is invalid while "r y" is Y on
// the right axis. The letters l and u choose the left axis, r and o the right. A slash sets
// repeatStart to the index of the item after it: "X/Y" gives 1, and "X,Y/" gives 2, the item
// count, so nothing is left to repeat.
TEST(RolePatternTest, ItemsAxesAndRepeatStartAreRead) {
    struct Case {
        const char* pattern;
        int16_t valid;
        const char* roles;
        int16_t repeatStart;
    };
    // 128 items take 1 + 127 * 2 = 255 characters, which must still be accepted.
    const std::string items128 = [] {
        std::string s = "Y";
        for (int i = 1; i < 128; ++i) s += ",Y";
        return s;
    }();
    const std::string items129 = items128 + ",X";
    // A single item followed by blanks makes 256 characters, so only the length can be the reason
    // for refusing it, and no role is read from it.
    const std::string long256 = "Y" + std::string(255, ' ');
    const Case cases[] = {
        {"X/Y", 1, "XL YL", 1},
        {"X,Y", 1, "XL YL", 0},
        {"X,Y/", 1, "XL YL", 2},
        {"r y", 1, "YR", 0},
        {"l dev+", 1, "DEVPLUSL", 0},
        {"  o  abw- , u devx / z ", 1, "DEVMINUSR DEVXL ZL", 2},
        {"keine,none", 1, "NONE NONE", 0},
        {"R none", 1, "NONE", 0}, // no role on either axis is no role
        {"dev", 1, "DEVL", 0},
        {"", 1, "", 0},
        {"   ", 1, "", 0},
        {"x,r", 1, "XL", 0}, // an axis letter at the end ends the pattern
        {"x//y", 0, "XL", 1},
        {"DEVQ", 0, "DEVL", 0}, // the item is kept before the Q is found
        {"X;Y", 0, "XL", 0},
        {"XY", 0, "XL", 0},
        {"NON", 0, "", 0},
        {"Y Z", 0, "YL", 0},
        {items128.c_str(), 1, nullptr, 0},
        {items129.c_str(), 0, nullptr, 0},
        {long256.c_str(), 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\"");
        int16_t valid = -1, repeatStart = -1;
        const std::string roles = parsed(c.pattern, &valid, &repeatStart);
        EXPECT_EQ(valid, c.valid);
        // The rows with 128 and 129 items give null here, as only their validity matters.
        if (c.roles) {
            EXPECT_EQ(roles, c.roles);
        }
        // After an invalid pattern repeatStart is not compared, so the numbers in those rows carry
        // no meaning.
        if (c.valid) {
            EXPECT_EQ(repeatStart, c.repeatStart);
        }
    }
}

TEST(RolePatternTest, ThePatternIsUpperCasedInPlace) {
    // Has to be an array and not a pointer to a literal, because the parser changes the
    // characters.
    char pattern[] = "x,dev+/r y";
    int16_t roles[kMaxRolePatternItems], count, repeatStart;
    ASSERT_EQ(parseColumnRolePattern(roles, &count, &repeatStart, pattern), 1);
    EXPECT_STREQ(pattern, "X,DEV+/R Y");
}

// Part of the pattern from repeatStart on is repeated, but only as often as it fits whole: "X,Y"
// over five columns gives two pairs and leaves one column empty, the last from the left and the
// first from the right. Numbers run per kind across both axes, hence YL1 YR2 YL3 YR4.
TEST_F(TableTest, PatternsOverColumnsOneToFive) {
    struct Case {
        const char* pattern;
        int16_t fromLeft;
        int32_t first;
        const char* roles; // columns 0 to 5
    };
    const Case cases[] = {
        {"X/Y", 1, 1, "- XL1 YL1 YL2 YL3 YL4"},
        {"X,Y", 1, 1, "- XL1 YL1 XL2 YL2 -"},
        {"X,Y/", 1, 1, "- XL1 YL1 - - -"},
        {"X/Y", 0, 1, "- YL4 YL3 YL2 YL1 XL1"},
        {"X,Y", 0, 1, "- - YL2 XL2 YL1 XL1"},
        {"Y,R Y", 1, 1, "- YL1 YR2 YL3 YR4 -"},
        {"dev/none", 1, 1, "- DEVL1 - - - -"},
        {"Y", 1, 0, "- YL1 YL2 YL3 YL4 YL5"}, // column 0 never gets a role
        {"", 1, 1, "- - - - - -"},
    };
    resizeTable(doc, 4, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + (c.fromLeft ? " from the left" : " from the right"));
        // Roles there before are cleared first.
        for (int32_t col = 1; col <= 5; ++col) setColumnRole(doc, col, ColumnRole::z, 0);
        char pattern[64];
        std::strcpy(pattern, c.pattern);
        int16_t roles[kMaxRolePatternItems], count, repeatStart;
        ASSERT_EQ(parseColumnRolePattern(roles, &count, &repeatStart, pattern), 1);
        // The end column 6 is not included. The result counts the columns of the range, not the
        // roles given: from column 0 it is 6, though column 0 gets none, and an empty pattern
        // still returns 5 after clearing the old roles.
        EXPECT_EQ(applyColumnRolePattern(doc, roles, count, repeatStart, c.first, 6, c.fromLeft, 0), 6 - c.first);
        EXPECT_EQ(rolesOf(doc, 0, 5), c.roles);
    }
}

TEST_F(TableTest, OnlyTheSelectedColumnsTakeThePatternWhenAsked) {
    resizeTable(doc, 4, 8);
    // The corners are given in reverse, column 5 before 3, and must still select columns 3 to 5.
    doc->selLine1 = 1, doc->selColumn1 = 5, doc->selLine2 = 2, doc->selColumn2 = 3;
    char pattern[] = "X/Y";
    int16_t roles[kMaxRolePatternItems], count, repeatStart;
    ASSERT_EQ(parseColumnRolePattern(roles, &count, &repeatStart, pattern), 1);
    EXPECT_EQ(applyColumnRolePattern(doc, roles, count, repeatStart, 1, 8, 1, 1), 3);
    EXPECT_EQ(rolesOf(doc, 0, 7), "- - - XL1 YL1 YL2 - -");
    // A single selected cell is no range: the whole range takes it.
    doc->selColumn2 = doc->selColumn1, doc->selLine2 = doc->selLine1;
    // The roles from the first call are cleared before the pattern goes over columns 1 to 7;
    // otherwise the old X in column 3 would still be counted.
    EXPECT_EQ(applyColumnRolePattern(doc, roles, count, repeatStart, 1, 8, 1, 1), 7);
    EXPECT_EQ(rolesOf(doc, 0, 7), "- XL1 YL1 YL2 YL3 YL4 YL5 YL6");
}

TEST_F(TableTest, RemovingARoleRenumbersTheOthersOfItsKind) {
    resizeTable(doc, 4, 6);
    for (int32_t c = 1; c <= 3; ++c) setColumnRole(doc, c, ColumnRole::y, 1);
    // Adding 7 moves Y to the right axis. It becomes YR4 and not YR1, because both axes share one
    // count for each kind.
    setColumnRole(doc, 4, ColumnRole::y + 7, 1);
    setColumnRole(doc, 5, ColumnRole::x, 1);
    EXPECT_EQ(rolesOf(doc, 1, 5), "YL1 YL2 YL3 YR4 XL1");
    // Role 0 takes the role away. The later Y columns each move down by one, also the one on the
    // right axis, while X has its own count and stays 1.
    setColumnRole(doc, 1, 0, 1);
    EXPECT_EQ(rolesOf(doc, 1, 5), "- YL1 YL2 YR3 XL1");
    // A new role is numbered last; column 0 takes none.
    setColumnRole(doc, 1, ColumnRole::y, 1);
    // Returns 1 even though column 0 is left without a role, so the result does not show whether a
    // role was set.
    EXPECT_EQ(setColumnRole(doc, 0, ColumnRole::y, 1), 1);
    EXPECT_EQ(rolesOf(doc, 0, 5), "- YL4 YL1 YL2 YR3 XL1");
}

// The bulk assignment gives what clearing and setting one role after the
// other gives, on random tables of roles.
TEST_F(TableTest, BulkRolesEqualOneRoleAfterTheOther) {
    std::mt19937 random(50);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TableDocument* bulk = newTableDocument();
        TableDocument* other = newTableDocument();
        const int32_t columns = 2 + static_cast<int32_t>(random() % 12);
        resizeTable(bulk, 2, columns);
        resizeTable(other, 2, columns);
        for (int32_t c = 0; c < columns; ++c) {
            // 0 is no role, and the values above it cover the kinds on the left and, 7 higher, on
            // the right axis.
            const auto role = static_cast<int16_t>(random() % 15);
            setColumnRole(bulk, c, role, 0);
            setColumnRole(other, c, role, 0);
        }
        const int32_t first = static_cast<int32_t>(random() % columns);
        // end is not included and can equal first, so empty ranges with an empty plan are tested
        // too.
        const int32_t end = first + static_cast<int32_t>(random() % (columns - first + 1));
        std::vector<ColumnRoleAssignment> plan;
        // About a quarter of the columns are left out of the plan. The bulk call must clear these
        // as well, not just the ones it assigns.
        for (int32_t c = first; c < end; ++c)
            if (random() % 4) plan.push_back({c, static_cast<int16_t>(random() % 15)});
        // The whole range is cleared before the first role is set. A new role is numbered last, so
        // clearing and setting column by column could give other numbers than the bulk call.
        for (int32_t c = first; c < end; ++c) setColumnRole(other, c, 0, 0);
        for (const auto& a : plan) setColumnRole(other, a.column, a.roleIndex, 0);
        ASSERT_EQ(setColumnRoles(bulk, first, end, plan.data(), static_cast<int32_t>(plan.size()), 0), 1);
        EXPECT_EQ(rolesOf(bulk, 0, columns - 1), rolesOf(other, 0, columns - 1));
        deleteTableDocument(bulk);
        deleteTableDocument(other);
    }
}

TEST_F(TableTest, APatternOverManyColumnsStaysLinear) {
    constexpr int32_t kColumns = 100000;
    ASSERT_EQ(resizeTable(doc, 2, kColumns), 1);
    char pattern[] = "X/Y";
    int16_t roles[kMaxRolePatternItems], count, repeatStart;
    ASSERT_EQ(parseColumnRolePattern(roles, &count, &repeatStart, pattern), 1);
    const auto start = std::chrono::steady_clock::now();
    // The first pass fills empty columns, the second has to replace roles in all of them.
    // Renumbering the rest after each single change would take billions of steps there.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(applyColumnRolePattern(doc, roles, count, repeatStart, 1, kColumns, 1, 0), kColumns - 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Columns 1 to 99999 are filled and column 1 is the X, so the last column is Y number 99998.
    EXPECT_EQ(doc->columnRecords[kColumns - 1].roleOrdinal, kColumns - 2);
    EXPECT_EQ(doc->columnRecords[1].roleKind, ColumnRole::x);
    // A wide limit, meant to catch a run time growing with the square of the columns and not to
    // measure speed on a slow machine.
    EXPECT_LT(seconds, 20.0);
}

// Columns 4 to 7 are the new ones and continue the numbers of columns 1 to 3. Repeating copies the
// earlier roles once and does not cycle: X and Y fill columns 4 and 5 while 6 and 7 stay empty.
// Bit 0x800 copies the gap in column 2 too, and gives the same with or without 0x80. Bit 0x200
// uses the pattern and overrides repeating; 0x400 with it starts from the left instead of the
// right.
TEST_F(TableTest, ImportedColumnsTakeRolesByTheTableOptions) {
    struct Case {
        const char* name;
        uint16_t options;
        const char* pattern;
        const char* roles; // columns 1 to 7; 1 to 3 existed before
        bool alert;
    };
    const Case cases[] = {
        {"no automatic roles", 0, "", "XL1 - YL1 - - - -", false},
        {"repeat the roles", 0x80, "", "XL1 - YL1 XL2 YL2 - -", false},
        {"also the columns without role", 0x880, "", "XL1 - YL1 XL2 - YL2 -", false},
        {"only bit 0x800", 0x800, "", "XL1 - YL1 XL2 - YL2 -", false},
        {"pattern from the right", 0x200, "X/Y", "XL1 - YL1 YL4 YL3 YL2 XL2", false},
        {"pattern from the left", 0x600, "X/Y", "XL1 - YL1 XL2 YL2 YL3 YL4", false},
        {"pattern wins over repeating", 0xA80, "Z", "XL1 - YL1 ZL4 ZL3 ZL2 ZL1", false},
        {"invalid pattern: what was read", 0x600, "Y,Z,Q", "XL1 - YL1 YL2 ZL1 YL3 ZL2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        resizeTable(doc, 3, 8);
        // The new columns start with Z, so the row without automatic roles shows that the call
        // clears them and does not merely leave them alone.
        for (int32_t col = 1; col < 8; ++col) setColumnRole(doc, col, col >= 4 ? ColumnRole::z : 0, 0);
        setColumnRole(doc, 1, ColumnRole::x, 0);
        setColumnRole(doc, 3, ColumnRole::y, 0);
        doc->roleOptions = c.options;
        std::strcpy(doc->rolePattern, c.pattern);
        // Returns 1 for the invalid pattern too: the alert is shown and the items read before the
        // error are still used.
        EXPECT_EQ(assignImportedColumnRoles(doc, 4, 8), 1);
        EXPECT_EQ(rolesOf(doc, 1, 7), c.roles);
        EXPECT_EQ(shownMessageIds() == std::vector<StringId>{ids::table::invalidRolePattern}, c.alert);
        EXPECT_STREQ(doc->rolePattern, c.pattern); // the table's own pattern is read, not changed
    }
}

TEST_F(TableTest, APatternAskedForIsOneUndoStep) {
    resizeTable(doc, 4, 6);
    // The texts make column 4 the last used one, which is where the pattern has to stop.
    for (int32_t c = 1; c <= 4; ++c) setCellText(doc, 1, c, "1", 0);
    switchTableUndo(doc, 1);
    beginTableEdit(doc);
    setColumnRole(doc, 2, ColumnRole::deviation, 0);
    setColumnRole(doc, 5, ColumnRole::y, 0);
    endTableEdit(doc, ids::table::columnRoles);
    // Drops the step recorded by the setup above, so the counts below see only what
    // applyRolePatternToTable adds.
    clearFakeUndoList(fake);
    const std::string before = snapshot();

    // Cancelled: nothing.
    EXPECT_EQ(applyRolePatternToTable(doc, 1), 0);
    EXPECT_EQ(fakeRolePattern.asked, 1);
    EXPECT_TRUE(fake.undoList.empty());

    // Invalid: the alert, nothing changed.
    fakeRolePattern.answer = true;
    fakeRolePattern.pattern = "x/devq";
    // Stricter than after an import: here the x read before the error is not applied.
    EXPECT_EQ(applyRolePatternToTable(doc, 1), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::invalidRolePattern});
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fake.undoList.empty());

    // Valid: columns 1 to the last used one (4); column 5 keeps Y, renumbered.
    fakeRolePattern.pattern = "x/y";
    // Column 5 keeps number 1 and the new Y columns are counted after it, from 2 to 4, although
    // they stand further left.
    EXPECT_EQ(applyRolePatternToTable(doc, 1), 1);
    EXPECT_EQ(rolesOf(doc, 1, 5), "XL1 YL2 YL3 YL4 YL1");
    ASSERT_EQ(fake.undoList.size(), 1u);
    EXPECT_EQ(fake.undoList[0].menuText, ids::table::columnRoles);
    // Undo must bring back the whole snapshot, including the deviation role in column 2 that the
    // pattern replaced.
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(redoTable(fake));
    EXPECT_EQ(rolesOf(doc, 1, 5), "XL1 YL2 YL3 YL4 YL1");
}

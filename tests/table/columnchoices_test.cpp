// What the column and line menus change in the table: roles and axis sides
// of column ranges, display formats with the list the menu offers, and the
// chosen flags of line ranges; each one undo step.
#include <cstdint>
#include <string>
#include <vector>

#include "resources/stringids.h"
#include "table/cellmeasure.h"
#include "table/columnformats.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tablegeometry.h"
#include "table/tablelines.h"
#include "table/tableprefs.h"
#include "tablefixture.h"
#include "tests/support/cputime.h"

namespace {

// Calls the functions behind the menus on ranges of columns and lines, then reads the column
// records, widths, line flags and the fake window's undo list to see what changed. The tests note
// the length of the undo list after their own preparations, make one choice, and expect one step
// more with the right menu text. Undoing goes from the newest step back, so the checks after
// undoTable run through the choices in reverse. The last test repeats the choices on a very large
// table and limits the processor time they take.
class ColumnChoiceTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        ASSERT_EQ(resizeTable(doc, 10, 8), 1);
        // Cleared after the resize, so that a test finding the flag set later sees the effect of
        // its own calls.
        doc->flags &= static_cast<uint8_t>(~tableflag::modified);
    }
    // The parts of a column's role gathered into one value, so that one comparison covers kind,
    // ordinal and axis side together.
    struct Role {
        int32_t ordinal;
        uint8_t kind;
        int16_t right;
        bool operator==(const Role&) const = default;
    };
    Role role(int32_t column) const {
        const ColumnRecord& r = doc->columnRecords[column];
        // Other role flags are masked out; the expected values write the right axis as 1 and the
        // left as 0.
        return {r.roleOrdinal, r.roleKind, static_cast<int16_t>(r.roleFlags & kRightAxisFlag)};
    }
    // Changes a copy and hands it to setColumnRecord instead of writing into the document. A
    // failed ASSERT leaves this helper but not the test that called it.
    void setFormat(int32_t column, const char* format) {
        ColumnRecord r = doc->columnRecords[column];
        r.hasFormat = 1;
        std::snprintf(r.displayFormat, sizeof r.displayFormat, "%s", format);
        ASSERT_EQ(setColumnRecord(doc, column, r), 1);
    }
    // Exactly one new undo step, with this menu text.
    void expectOneStep(size_t before, StringId text) {
        // ASSERT, because front() on an empty list would be undefined; the newest step stands at
        // the front.
        ASSERT_EQ(fake.undoList.size(), before + 1);
        EXPECT_EQ(fake.undoList.front().menuText, text);
    }
};

// The quotes make empty entries and blanks at the ends visible in a failure message.
std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += '"' + s + "\" ";
    return out;
}

} // namespace

TEST_F(ColumnChoiceTest, ARoleChosenForRightAxisColumnsGivesTheirRightAxisVariant) {
    // Column 1 is Y already; columns 3 and 4 lie on the right axis without a role.
    ASSERT_EQ(setColumnRole(doc, 1, 1, 0), 1);
    // Sets the side of columns that have no role yet; the role chosen below has to keep it.
    ASSERT_EQ(setColumnsAxis(doc, 3, 4, 1), 1);
    // Taken after the preparations, so their own undo steps don't count.
    const size_t before = fake.undoList.size();
    ASSERT_EQ(setColumnsRole(doc, 2, 4, ColumnRole::y), 1);
    expectOneStep(before, ids::table::columnRoles);
    EXPECT_EQ(role(1), (Role{1, ColumnRole::y, 0}));
    EXPECT_EQ(role(2), (Role{2, ColumnRole::y, 0}));
    EXPECT_EQ(role(3), (Role{3, ColumnRole::y, 1})) << "YR";
    EXPECT_EQ(role(4), (Role{4, ColumnRole::y, 1})) << "YR";
    EXPECT_TRUE(doc->flags & tableflag::modified);

    // None clears kind, ordinal and side, and the others close up.
    ASSERT_EQ(setColumnsRole(doc, 2, 3, ColumnRole::none), 1);
    EXPECT_EQ(role(3), (Role{0, 0, 0}));
    // Of the Y columns 1 to 4 just 1 and 4 are left, so column 4 goes from ordinal 4 to 2 and
    // keeps its right axis.
    EXPECT_EQ(role(4), (Role{2, ColumnRole::y, 1}));
    // Undo takes each menu choice back whole.
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(role(3), (Role{3, ColumnRole::y, 1}));
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(role(2), (Role{0, 0, 0}));
    // The side was set by setColumnsAxis in an earlier step, so taking back the role leaves it in
    // place.
    EXPECT_EQ(role(3), (Role{0, 0, 1}));
    EXPECT_EQ(role(1), (Role{1, ColumnRole::y, 0}));
}

TEST_F(ColumnChoiceTest, TheAxisSideKeepsRolesAndOrdinalsAndLeavesColumnZero) {
    ASSERT_EQ(setColumnsRole(doc, 1, 3, ColumnRole::x), 1);
    const size_t before = fake.undoList.size();
    ASSERT_EQ(setColumnsAxis(doc, 2, 0, 1), 1); // reversed and with column 0
    expectOneStep(before, ids::table::columnRoles);
    // The range 2 to 0 covers columns 0 to 2, but column 0 keeps its left side.
    EXPECT_EQ(role(0), (Role{0, 0, 0}));
    EXPECT_EQ(role(1), (Role{1, ColumnRole::x, 1}));
    EXPECT_EQ(role(2), (Role{2, ColumnRole::x, 1}));
    EXPECT_EQ(role(3), (Role{3, ColumnRole::x, 0}));
    // A choice that changes nothing leaves no step.
    ASSERT_EQ(setColumnsAxis(doc, 1, 2, 1), 1);
    // The call still returns 1: nothing to change counts as success, not as a failure.
    EXPECT_EQ(fake.undoList.size(), before + 1);

    // Columns 1 to 3 are X here, with 1 and 2 on the right axis. A value of -1 means that the
    // range has no common one: 1 to 3 share the kind but not the side, 3 and 4 the side but not
    // the kind. Column 0 is passed over, so 0 to 2 answers like 1 to 2, while 0 alone or columns
    // past the table leave nothing to compare.
    struct Case {
        int32_t first, last;
        int16_t kind, side;
    } cases[] = {
        {1, 3, ColumnRole::x, -1},
        {1, 2, ColumnRole::x, 1},
        {3, 3, ColumnRole::x, 0},
        {0, 2, ColumnRole::x, 1},
        {3, 4, -1, 0},
        {5, 7, 0, 0},
        {0, 0, -1, -1},
        {9, 12, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        EXPECT_EQ(commonColumnRoleKind(doc, c.first, c.last), c.kind);
        EXPECT_EQ(commonColumnAxis(doc, c.first, c.last), c.side);
    }
}

TEST_F(ColumnChoiceTest, TheFormatListHasTheRememberedThenTheTablesFormatsOnceEach) {
    std::snprintf(tablePreferences.menuFormats[0], 40, "%s", "DD.MM.YYYY");
    std::snprintf(tablePreferences.menuFormats[1], 40, "%s", "hh:mm");
    ASSERT_EQ(resizeTable(doc, 4, 20), 1);
    setFormat(2, "YYYY");
    setFormat(3, "DD.MM.YYYY"); // a remembered one: listed once
    setFormat(4, "Größe MM");   // not ASCII
    setFormat(5, "YYYY");
    ColumnRecord cleared = doc->columnRecords[6];
    std::snprintf(cleared.displayFormat, sizeof cleared.displayFormat, "%s", "hidden"); // without hasFormat
    setColumnRecord(doc, 6, cleared);
    // The two remembered formats come first, then the columns' own from left to right. "YYYY"
    // appears once for columns 2 and 5, and the text in column 6 stays out because hasFormat isn't
    // set.
    EXPECT_EQ(listFormatChoices(doc), (std::vector<std::string>{"DD.MM.YYYY", "hh:mm", "YYYY", "Größe MM"}));

    // Ten at most, in column order; an empty remembered text is left out.
    tablePreferences.menuFormats[1][0] = '\0';
    // Three formats are left from before, "DD.MM.YYYY", "YYYY" and the non-ASCII one, so there is
    // room for seven of the thirteen new ones: F7 to F13.
    for (int32_t c = 7; c < 20; ++c) setFormat(c, ("F" + std::to_string(c)).c_str());
    const std::vector<std::string> list = listFormatChoices(doc);
    ASSERT_EQ(list.size(), 10u) << joined(list);
    EXPECT_EQ(list[1], "YYYY");
    EXPECT_EQ(list[3], "F7");
    EXPECT_EQ(list[9], "F13");
}

TEST_F(ColumnChoiceTest, TheCommonFormatIsSharedByEveryColumnOrNone) {
    setFormat(2, "MM.YY");
    setFormat(3, "MM.YY");
    std::string common = "x";
    // Columns without a format share the empty one, which counts as common: 5 to 7 gives 1 and "".
    // A range mixing formatted and plain columns, such as 1 to 2, gives 0, and so does column 0
    // alone. A null format means the text isn't checked.
    struct Case {
        int32_t first, last;
        int16_t shared;
        const char* format;
    } cases[] = {
        {2, 3, 1, "MM.YY"}, {3, 2, 1, "MM.YY"}, {0, 1, 1, ""}, {5, 7, 1, ""}, {1, 2, 0, nullptr}, {0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        // Set again for each case, so an expected empty text must have been written by the call
        // and can't be left over.
        common = "x";
        EXPECT_EQ(commonColumnFormat(doc, c.first, c.last, &common), c.shared);
        if (c.format) {
            EXPECT_EQ(common, c.format);
        }
    }
}

TEST_F(ColumnChoiceTest, AFormatWidensColumnsWhoseHeaderNeedsItInOneStep) {
    // 7 pixels a character: a 20-character format needs 149 pixels.
    const char* wide = "DD.MM.YYYY hh:mm:ss ";
    const int32_t need = plainTextWidth(doc, wide) + 9;
    // Column 3 is made 40 pixels wider than needed, to show that applying a format doesn't narrow
    // a column.
    ASSERT_EQ(setColumnWidth(doc, 3, need + 40, 0), 1);
    const int32_t width1 = columnWidth(doc, 1), width3 = columnWidth(doc, 3), width6 = columnWidth(doc, 6);
    // Without this the test could pass with no column widened at all.
    ASSERT_LT(columnWidth(doc, 2), need);
    const size_t before = fake.undoList.size();
    ASSERT_EQ(applyColumnFormat(doc, 2, 4, wide), 1);
    expectOneStep(before, ids::table::displayFormat);
    for (int32_t c = 2; c <= 4; ++c) {
        EXPECT_EQ(doc->columnRecords[c].hasFormat, 1) << c;
        EXPECT_STREQ(doc->columnRecords[c].displayFormat, wide) << c;
    }
    EXPECT_EQ(doc->columnRecords[1].hasFormat, 0);
    EXPECT_EQ(columnWidth(doc, 1), width1);
    EXPECT_EQ(columnWidth(doc, 2), need);
    EXPECT_EQ(columnWidth(doc, 3), width3) << "wide enough already";
    EXPECT_EQ(columnWidth(doc, 4), need);
    EXPECT_EQ(columnWidth(doc, 6), width6) << "later columns move, keeping their widths";
    EXPECT_TRUE(doc->flags & tableflag::modified);

    // No format: the texts go; the widths stay.
    ASSERT_EQ(applyColumnFormat(doc, 3, 3, nullptr), 1);
    // Removing the format clears the stored text as well as the mark.
    EXPECT_EQ(doc->columnRecords[3].hasFormat, 0);
    EXPECT_STREQ(doc->columnRecords[3].displayFormat, "");
    EXPECT_EQ(columnWidth(doc, 4), need);

    ASSERT_TRUE(undoTable(fake));
    EXPECT_STREQ(doc->columnRecords[3].displayFormat, wide);
    // The second undo takes back the format of columns 2 to 4 along with the widening, as both
    // belong to one step.
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(doc->columnRecords[2].hasFormat, 0);
    EXPECT_EQ(columnWidth(doc, 2), doc->defaultColumnWidth);
    EXPECT_EQ(columnWidth(doc, 6), width6);
    // Right edges add up from left to right, so a width taken back has to shift the edges of the
    // later columns too.
    EXPECT_EQ(doc->columnRecords[7].rightEdge, doc->columnRecords[6].rightEdge + columnWidth(doc, 7));
}

TEST_F(ColumnChoiceTest, AFormatLongerThanTheFieldIsCut) {
    const std::string longFormat(60, 'Y');
    ASSERT_EQ(applyColumnFormat(doc, 1, 1, longFormat.c_str()), 1);
    // Building a string from the field also relies on its terminator, so the cut text must still
    // end within the field. The call returns 1 although it shortened the format.
    EXPECT_EQ(std::string(doc->columnRecords[1].displayFormat), longFormat.substr(0, kMaxDisplayFormatLength));
}

TEST_F(ColumnChoiceTest, LinesAreChosenAndUnchosenAsOneStepEach) {
    ASSERT_EQ(resizeTable(doc, 10000, 3), 1);
    // One unchosen line among chosen ones gives the searches something to find, and gives the undo
    // below a mixed state to bring back.
    setLineChosen(doc, 7000, 0);
    EXPECT_EQ(hasLineChosenAs(doc, 1, 9999, 0), 1);
    EXPECT_EQ(hasLineChosenAs(doc, 1, 6999, 0), 0);
    EXPECT_EQ(hasLineChosenAs(doc, 7000, 7000, 1), 0);
    EXPECT_EQ(hasLineChosenAs(doc, 20000, 30000, 0), 0) << "outside the table";

    size_t before = fake.undoList.size();
    ASSERT_EQ(setLinesChosen(doc, 9999, 2, 0), 1); // corners in either order
    expectOneStep(before, ids::table::unchooseLines);
    EXPECT_EQ(isLineChosen(doc, 1), 1);
    for (int32_t line : {2, 4097, 7000, 9999}) EXPECT_EQ(isLineChosen(doc, line), 0) << line;
    before = fake.undoList.size();
    ASSERT_EQ(setLinesChosen(doc, 7000, 7001, 1), 1);
    expectOneStep(before, ids::table::chooseLines);
    EXPECT_EQ(isLineChosen(doc, 7001), 1);

    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(isLineChosen(doc, 7001), 0);
    ASSERT_TRUE(undoTable(fake));
    for (int32_t line : {2, 4097, 9999}) EXPECT_EQ(isLineChosen(doc, line), 1) << line;
    EXPECT_EQ(isLineChosen(doc, 7000), 0) << "as it was before";
}

// The menu's choices on a table of 200,000 columns and a million lines stay
// linear: a choice that cost a pass over the later columns per column would
// take hours here.
TEST_F(ColumnChoiceTest, ChoicesOverAWholeLargeTableStayLinear) {
    constexpr int32_t kColumns = 200000, kLines = 1000000;
    ASSERT_EQ(resizeTable(doc, kLines, kColumns), 1);
    for (int32_t c = 1; c < kColumns; c += 2) setFormat(c, "MM");
    // Processor time rather than elapsed time, so other work on the machine counts little;
    // building the table is left out of it.
    const double start = testsupport::processCpuSeconds();
    EXPECT_EQ(listFormatChoices(doc).size(), 3u);
    std::string common;
    // Odd columns have "MM" and even ones have no format, so no common one exists.
    EXPECT_EQ(commonColumnFormat(doc, 1, kColumns - 1, &common), 0);
    ASSERT_EQ(applyColumnFormat(doc, 1, kColumns - 1, "DD.MM.YYYY hh:mm:ss"), 1);
    ASSERT_EQ(setColumnsAxis(doc, 1, kColumns - 1, 1), 1);
    ASSERT_EQ(setColumnsRole(doc, 1, kColumns - 1, ColumnRole::y), 1);
    ASSERT_EQ(setLinesChosen(doc, 1, kLines - 1, 0), 1);
    // No line in the range is chosen any more, so the search finds no early match and has to cover
    // the whole range.
    EXPECT_EQ(hasLineChosenAs(doc, 1, kLines - 1, 1), 0);
    const double seconds = testsupport::processCpuSeconds() - start;
    EXPECT_EQ(role(kColumns - 1), (Role{kColumns - 1, ColumnRole::y, 1}));
    const int32_t need = plainTextWidth(doc, "DD.MM.YYYY hh:mm:ss") + 9;
    EXPECT_EQ(columnWidth(doc, kColumns - 1), need);
    // With 19 characters of 7 pixels plus 9, each column after the first is 142 wide, which puts
    // the last right edge about 28.4 million pixels out. The factor is widened to 64 bits before
    // the multiplication.
    EXPECT_EQ(doc->columnRecords[kColumns - 1].rightEdge, columnWidth(doc, 0) + int64_t(kColumns - 1) * need);
    EXPECT_LT(seconds, 60.0);
}

// The column check of a chart: each rule of the role limits on charts whose
// stores have the columns of each case, the messages that name the data set
// and the role, and that the check leaves the chart's dump as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/layout/columncheck.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/rolelimits.h"
#include "checkfixture.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace columncheck_test {

namespace {

// Kind flags: byte n bit b is b << 8n.
constexpr uint32_t kLine = 0x8000;  // byte 1 bit 0x80
// The shift rule holds for the names below that carry no byte note: 0x2000 is 0x20 << 8, so byte 1
// bit 0x20, and 0x100 is byte 1 bit 0x01. Kind bits and option bits are separate fields, so one
// number can stand in both: 0x20 is kTernary as a kind, while as an option on bars it asks for
// pairs.
constexpr uint32_t kBar = 0x10000;  // byte 2 bit 0x01
constexpr uint32_t kStar = 0x80;    // byte 0 bit 0x80
constexpr uint32_t kRose = 0x40;    // byte 0 bit 0x40
constexpr uint32_t kDevKind = 0x10; // byte 0 bit 0x10
constexpr uint32_t kPie = 0x02;     // byte 0 bit 0x02
constexpr uint32_t kTable = 0x200;  // byte 1 bit 0x02
constexpr uint32_t kThreePerCurve = 0x2000;
constexpr uint32_t kBubble = 0x100;
constexpr uint32_t kTernary = 0x20;
constexpr uint32_t kPolar = 0x800;

// Unrolls runs of {role, count} into one spec per column, in the order given, all in the same data
// set. {{columnX, 1}, {columnY, 4}} becomes five columns with the X in front. The order matters to
// tests that look at a column by its place in the store. A chart with several data sets is built
// by calling this once for each and joining the lists.
std::vector<ColumnSpec> columnsOf(std::initializer_list<std::pair<int16_t, int>> runs, int16_t dataSet = 0) {
    std::vector<ColumnSpec> out;
    for (auto [type, n] : runs)
        for (int i = 0; i < n; ++i) out.push_back({type, dataSet});
    return out;
}

// The result is both the expected return value and the switch for the dump comparison: 0 demands
// an unchanged chart, 1 allows two lines to differ. The messages are compared as a whole list, so
// their order and number count too, and an empty list means that nothing may be shown.
struct RuleCase {
    const char* name;
    std::vector<ColumnSpec> columns;
    uint32_t kind;
    uint32_t options;
    int16_t result;
    std::vector<Shown> messages;
};

// One case per rule: what the user is told, and that a refused chart's
// record and store stay as they were while a passing one changes only its
// curve count and axis count.
TEST_F(ColumnCheckTest, EachRuleReportsItsRoleAndLeavesTheChartAsItWas) {
    // The prefix of the rule messages is the data set's name with a colon and a blank. The byte
    // 0x84 lies outside ASCII and has to come through unchanged. The hex escape ends at the dot; a
    // hex digit right after it would be read as part of the escape.
    const std::string n = "data\x84.qtf: ";
    const char* yPairsText = getResString(ids::analysis::yPairsNotDeviations);
    // Building a std::string from a null pointer is undefined, so the test stops here if the
    // resource text is missing.
    ASSERT_NE(yPairsText, nullptr);
    const std::string yPairs = yPairsText;
    // In roleCountMismatch the role with more columns is named first: two X and four Y give "Y",
    // "X", while five X and four Y give "X", "Y". A group message carries the group size, as 5 Y
    // columns do not divide by 2 and 7 do not divide by 3. The message on unpaired Z columns
    // carries the number of Y columns. The last argument of roleNotAllowed is empty except for
    // deviations on bars in pairs, where it holds the explaining text.
    const RuleCase cases[] = {
        {"bar chart in pairs, 5 Y columns",
         columnsOf({{columnY, 5}}),
         kBar,
         0x10,
         0,
         {{ids::analysis::notColumnGroupMultiple, {n, "2", "Y on the left axis"}}}},
        {"line chart, one X and four Y", columnsOf({{columnX, 1}, {columnY, 4}}), kLine, 0, 1, {}},
        {"line chart, two X and four Y",
         columnsOf({{columnX, 2}, {columnY, 4}}),
         kLine,
         0,
         0,
         {{ids::analysis::roleCountMismatch, {n, "Y", "X"}}}},
        {"line chart, five X and four Y",
         columnsOf({{columnX, 5}, {columnY, 4}}),
         kLine,
         0,
         0,
         {{ids::analysis::roleCountMismatch, {n, "X", "Y"}}}},
        {"too few: a star needs three Y",
         columnsOf({{columnY, 2}}),
         kStar,
         0,
         0,
         {{ids::analysis::tooFewRoleColumns, {n, "3", "Y on the left axis"}}}},
        {"too few: no Y at all",
         columnsOf({{columnX, 1}}),
         kLine,
         0,
         0,
         {{ids::analysis::tooFewRoleColumns, {n, "1", "Y"}}}},
        {"too many: a rose has one Y",
         columnsOf({{columnY, 2}}),
         kRose,
         0,
         0,
         {{ids::analysis::tooManyRoleColumns, {n, "1", "Y on the left axis"}}}},
        {"not allowed: a rose has no right Y",
         columnsOf({{columnY, 1}, {columnYRight, 1}}),
         kRose,
         0,
         0,
         {{ids::analysis::roleNotAllowed, {n, "Y on the right axis", ""}}}},
        {"not allowed: X columns under option 0x02",
         columnsOf({{columnX, 1}, {columnXTop, 1}, {columnY, 1}}),
         kLine,
         0x02,
         0,
         {{ids::analysis::roleNotAllowed, {n, "X", ""}}}},
        {"not allowed: plain deviations on a bar chart in pairs",
         columnsOf({{columnY, 2}, {columnYDev, 1}}),
         kBar,
         0x10,
         0,
         {{ids::analysis::roleNotAllowed, {n, "deviation on the left axis", yPairs}}}},
        {"not allowed, before the pairs are counted: a value and its deviation on bars in pairs",
         columnsOf({{columnX, 1}, {columnY, 1}, {columnYDev, 1}}),
         kBar,
         0x20,
         0,
         {{ids::analysis::roleNotAllowed, {n, "deviation on the left axis", yPairs}}}},
        {"not allowed: deviations of the right axis on bars in pairs",
         columnsOf({{columnYRight, 2}, {columnYRightDev, 1}}),
         kBar,
         0x20,
         0,
         {{ids::analysis::roleNotAllowed, {n, "deviation on the right axis", yPairs}}}},
        {"both sides: Y under option 0x08",
         columnsOf({{columnY, 1}, {columnYRight, 1}}),
         kLine,
         0x08,
         0,
         {{ids::analysis::bothSidesNotAllowed, {n, "Y"}}}},
        {"both sides: X on a bar chart",
         columnsOf({{columnX, 1}, {columnXTop, 1}, {columnY, 1}}),
         kBar,
         0,
         0,
         {{ids::analysis::xBothSidesNotAllowed, {n, "X"}}}},
        {"deviations missing",
         columnsOf({{columnX, 1}, {columnY, 1}, {columnZ, 1}}),
         kDevKind,
         0,
         0,
         {{ids::analysis::noDeviationColumns, {n}}}},
        {"plain and plus deviations mixed",
         columnsOf({{columnX, 1}, {columnY, 1}, {columnZ, 1}, {columnYDev, 1}, {columnYDevPlus, 1}}),
         kDevKind,
         0,
         0,
         {{ids::analysis::deviationsBesideSymmetric, {n}}}},
        {"more plain deviations than Y",
         columnsOf({{columnX, 1}, {columnY, 1}, {columnZ, 1}, {columnYDev, 2}}),
         kDevKind,
         0,
         0,
         {{ids::analysis::roleCountMismatch, {n, "deviation on the left axis", "Y on the left axis"}}}},
        {"X deviations beyond the Y columns",
         columnsOf({{columnX, 1}, {columnY, 1}, {columnXDev, 2}}),
         kLine,
         0x800,
         0,
         {{ids::analysis::roleCountMismatch, {n, "X deviation on the left axis", "Y on the left axis"}}}},
        {"deviation series on a bar chart in pairs",
         columnsOf({{columnY, 2}, {columnYRightDevPlus, 1}, {columnYRightDevMinus, 1}}),
         kBar,
         0x10 | 0x400,
         0,
         {{ids::analysis::tooManyRoleColumns, {n, "0", "deviation on the right axis"}}}},
        {"three Y a curve, 7 columns",
         columnsOf({{columnY, 7}}),
         kThreePerCurve,
         0,
         0,
         {{ids::analysis::notColumnGroupMultiple, {n, "3", "Y on the left axis"}}}},
        {"Z columns of a 3-D line chart that do not pair: more Z than Y",
         columnsOf({{columnX, 1}, {columnY, 2}, {columnZ, 3}}),
         kLine | 0x01 | 0x20000,
         0,
         0,
         {{ids::analysis::zColumnsDoNotPair, {n, "2"}}}},
        {"Z columns of a 3-D line chart that do not pair: fewer Z than Y",
         columnsOf({{columnX, 1}, {columnY, 3}, {columnZ, 1}}),
         kLine | 0x01 | 0x20000,
         0,
         0,
         {{ids::analysis::zColumnsDoNotPair, {n, "3"}}}},
        {"bubble chart, one of each", columnsOf({{columnX, 1}, {columnY, 1}, {columnZ, 1}}), kBubble, 0, 1, {}},
        {"ternary chart needs a right Y",
         columnsOf({{columnX, 1}, {columnY, 1}}),
         kTernary,
         0,
         0,
         {{ids::analysis::tooFewRoleColumns, {n, "1", "Y on the right axis"}}}},
        {"polar chart needs an X",
         columnsOf({{columnY, 2}}),
         kPolar,
         0,
         0,
         {{ids::analysis::tooFewRoleColumns, {n, "1", "X on the bottom axis"}}}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a chart of its own, because a passing check writes to the chart. Three
        // rows keep the row limits out of play.
        ChartPtr chart = makeCheckChart(c.columns, c.kind, c.options, 3, {"data\x84.qtf"});
        // 7 and 99 are markers that differ from what the check would compute for these cases, so a
        // refused chart that had its counts written anyway shows up in the dump. They must be set
        // before the first dump is taken.
        chart->curveCount = 7;
        chart->checkValue = 99;
        const std::string before = dumpOf(chart.get());
        // Recorded messages pile up from case to case, so they are emptied right before the check;
        // otherwise the comparison would include those of the case before.
        clearShownMessages();
        ColumnTypeCounts totals;
        EXPECT_EQ(checkChartColumns(chart.get(), &totals, 0), c.result);
        EXPECT_EQ(shownOf(), c.messages);
        // Only the lines that differ between the two dumps are kept. For a refused chart there
        // must be none. For a passing one this limits which lines may differ but does not demand
        // that they do; the values themselves are tested in
        // APassingChartGetsItsCurvesAndAxisPositions.
        const std::vector<std::string> changed = changedDumpLines(before, dumpOf(chart.get()));
        if (c.result == 0)
            EXPECT_EQ(changed, std::vector<std::string>{});
        else
            for (const std::string& line : changed)
                EXPECT_TRUE(line.starts_with("curveCount =") || line.starts_with("checkValue =")) << line;
    }
}

// What the user reads when a ternary chart lacks its right part: the role
// in words and where roles are set, never the role line's short names.
TEST_F(ColumnCheckTest, TheMessageNamesTheRoleInWordsAndSaysWhereToSetIt) {
    // One X and one left Y leave the right Y missing, the same columns as the ternary case of the
    // rule table. There the message arguments are compared, here the finished text.
    ChartPtr chart = makeCheckChart(columnsOf({{columnX, 1}, {columnY, 1}}), kTernary, 0, 3, {"Dreieck.qtf"});
    clearShownMessages();
    // The real resource texts have to be in place before the check runs, since the text is put
    // together when the message is shown.
    setMessageTextSource(findResString);
    ColumnTypeCounts totals;
    EXPECT_EQ(checkChartColumns(chart.get(), &totals, 0), 0);
    // The source is reset before the first ASSERT. A failed ASSERT leaves the test at once, and
    // the setting would then carry over into later tests.
    setMessageTextSource(nullptr);
    ASSERT_EQ(shownMessages().size(), 1u);
    const std::string text = shownMessages()[0].text;
    EXPECT_NE(text.find("Too few columns: at least 1 with the role Y on the right axis."), std::string::npos) << text;
    EXPECT_NE(text.find("role cell"), std::string::npos) << text;
    // A search that must fail: the short form of the role may not appear anywhere in the text.
    EXPECT_EQ(text.find("R Y"), std::string::npos) << text;
}

// A passing check stores the number of curves in curveCount and the number of axis positions in
// checkValue. Both depend on the kind as well as on the columns, which is why the same six Y
// columns appear under two kinds.
TEST_F(ColumnCheckTest, APassingChartGetsItsCurvesAndAxisPositions) {
    struct Case {
        const char* name;
        std::vector<ColumnSpec> columns;
        uint32_t kind;
        int32_t rows;
        int32_t curves;
        int32_t axes;
    };
    // Curves come from the Y columns or from the rows. Two left Y and one right Y make 3 curves,
    // six Y at three a curve make 2, and six Y on bars make 6. A star takes one per row but stops
    // at 32, so 100 rows give 32. For axes, X and Y make 2, a top X with Y on both sides makes 3,
    // and the 3-D look adds a depth to X and Y, which also makes 3.
    const Case cases[] = {
        {"line chart, X and four Y", columnsOf({{columnX, 1}, {columnY, 4}}), kLine, 3, 4, 2},
        {"both Y sides and top X", columnsOf({{columnXTop, 1}, {columnY, 2}, {columnYRight, 1}}), kLine, 3, 3, 3},
        {"3-D look without Z has a depth", columnsOf({{columnX, 1}, {columnY, 2}}), kLine | 0x01, 3, 2, 3},
        {"star: a curve per row, at most 32", columnsOf({{columnY, 3}}), kStar, 100, 32, 3},
        {"pie: a curve per row", columnsOf({{columnY, 1}}), kPie, 5, 5, 2},
        {"bubble: a curve per row", columnsOf({{columnX, 1}, {columnY, 1}, {columnZ, 1}}), kBubble, 4, 4, 4},
        {"three Y a curve", columnsOf({{columnY, 6}}), kThreePerCurve, 3, 2, 1},
        {"bars", columnsOf({{columnY, 6}}), kBar, 3, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeCheckChart(c.columns, c.kind, 0, c.rows);
        ColumnTypeCounts totals;
        // An ASSERT, because the two counts below mean nothing on a chart that was refused.
        ASSERT_EQ(checkChartColumns(chart.get(), &totals, 0), 1);
        EXPECT_EQ(chart->curveCount, c.curves);
        EXPECT_EQ(chart->checkValue, c.axes);
        // There is no clearing between the cases. None of them may show a message, so the list has
        // to stay empty through the whole loop.
        EXPECT_EQ(shownOf(), std::vector<Shown>{});
    }
}

TEST_F(ColumnCheckTest, TooManyRowsIsTheRowLimitThenNoColumns) {
    // 2049 is one row more than a star chart may have. The columns themselves would pass, as a
    // star needs three Y and has them.
    ChartPtr chart = makeCheckChart(columnsOf({{columnY, 3}}), kStar, 0, 2049, {"stars.qtf"});
    chart->curveCount = 5;
    ColumnTypeCounts totals;
    EXPECT_EQ(checkChartColumns(chart.get(), &totals, 0), 0);
    // Two messages for one cause, in this order: the row limit stops the counting, so the data set
    // then looks as if it had no role columns. The first carries just the limit and the second the
    // bare file name, without the colon that the rule messages put after it.
    const std::vector<Shown> expected = {{ids::analysis::tooManyRows, {"2048"}},
                                         {ids::analysis::noRoleColumns, {"stars.qtf"}}};
    EXPECT_EQ(shownOf(), expected);
    // The marker set above survives, so a chart refused for its rows keeps its old curve count.
    EXPECT_EQ(chart->curveCount, 5);

    // The same chart with exactly 2048 rows passes, so the limit is inclusive.
    ChartPtr fits = makeCheckChart(columnsOf({{columnY, 3}}), kStar, 0, 2048);
    EXPECT_EQ(checkChartColumns(fits.get(), &totals, 0), 1);
}

// Each data set is checked on its own columns; the chart passes when one
// passes, and the counts of the ones that passed are summed.
TEST_F(ColumnCheckTest, DataSetsAreCheckedAloneAndOnePassingIsEnough) {
    std::vector<ColumnSpec> columns = columnsOf({{columnY, 1}, {columnYRight, 1}}, 0); // right Y: not on a rose
    // The second data set has a single Y and passes. Counted together, the two sets would have two
    // left Y, which is more than the one a rose may have.
    for (const ColumnSpec& s : columnsOf({{columnY, 1}}, 1)) columns.push_back(s);
    ChartPtr chart = makeCheckChart(columns, kRose, 0, 3, {"first.qtf", "second.qtf"});
    ColumnTypeCounts totals;
    EXPECT_EQ(checkChartColumns(chart.get(), &totals, 0), 1);
    EXPECT_EQ(shownOf(),
              (std::vector<Shown>{{ids::analysis::roleNotAllowed, {"first.qtf: ", "Y on the right axis", ""}}}));
    // The refused data set adds nothing. With its columns the sums would be 2 and 1 instead of 1
    // and 0.
    EXPECT_EQ(totals.y, 1);
    EXPECT_EQ(totals.y2, 0);

    // Two data sets that each pass: the totals are summed over them.
    std::vector<ColumnSpec> two = columnsOf({{columnX, 1}, {columnY, 1}}, 0);
    for (const ColumnSpec& s : columnsOf({{columnX, 1}, {columnY, 2}}, 1)) two.push_back(s);
    ChartPtr both = makeCheckChart(two, kLine, 0, 3, {"a.qtf", "b.qtf"});
    clearShownMessages();
    // The totals still hold the Y counted for the chart before. The check has to start them
    // afresh, or the sum of 1 and 2 below would come out as 4.
    EXPECT_EQ(checkChartColumns(both.get(), &totals, 0), 1);
    EXPECT_EQ(shownOf(), std::vector<Shown>{});
    // One X from each data set makes 2, and one Y and two Y make 3. The curve count below is not
    // summed in this way.
    EXPECT_EQ(totals.x, 2);
    EXPECT_EQ(totals.y, 3);
    EXPECT_EQ(totals.yTotal, 3);
    EXPECT_EQ(both->curveCount, 2); // the last data set's curves

    // Neither passes: both are reported and the chart fails.
    std::vector<ColumnSpec> bad = columnsOf({{columnY, 2}}, 0);
    // Two and three Y both exceed the one Y of a rose, so there is a message for each data set, in
    // data set order. The first refusal must not end the loop over the data sets.
    for (const ColumnSpec& s : columnsOf({{columnY, 3}}, 1)) bad.push_back(s);
    ChartPtr none = makeCheckChart(bad, kRose, 0, 3, {"a.qtf", "b.qtf"});
    clearShownMessages();
    EXPECT_EQ(checkChartColumns(none.get(), &totals, 0), 0);
    EXPECT_EQ(shownOf(),
              (std::vector<Shown>{{ids::analysis::tooManyRoleColumns, {"a.qtf: ", "1", "Y on the left axis"}},
                                  {ids::analysis::tooManyRoleColumns, {"b.qtf: ", "1", "Y on the left axis"}}}));
}

// A chart none of whose data sets has a role column is refused, and each
// data set is named, however many there are.
TEST_F(ColumnCheckTest, DataSetsWithoutRoleColumnsAreEachReported) {
    // The files give the number of data sets and also the expected messages. The columns may cover
    // fewer data sets than there are files.
    struct Case {
        const char* name;
        std::vector<const char*> files;
        std::vector<ColumnSpec> columns;
    };
    // The specs are written out here, so the second number is the data set and not a count as in
    // columnsOf. In the last case no column belongs to data set 1, yet its file must still be
    // reported: the data sets are taken from the links, not from the columns.
    const Case cases[] = {
        {"one data set", {"only.qtf"}, {{columnNone, 0}, {columnNone, 0}}},
        {"two data sets", {"one.qtf", "two.qtf"}, {{columnNone, 0}, {columnNone, 1}}},
        {"two data sets, the second without columns", {"one.qtf", "two.qtf"}, {{columnNone, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeCheckChart(c.columns, kLine, 0, 3, c.files);
        const std::string before = dumpOf(chart.get());
        clearShownMessages();
        ColumnTypeCounts totals;
        EXPECT_EQ(checkChartColumns(chart.get(), &totals, 0), 0);
        std::vector<Shown> expected;
        // One message per file in link order, each with the bare file name.
        for (const char* f : c.files) expected.push_back({ids::analysis::noRoleColumns, {f}});
        EXPECT_EQ(shownOf(), expected);
        // The whole dump must match, so neither the curve count nor the axis count may be touched
        // on this path.
        EXPECT_EQ(dumpOf(chart.get()), before);
    }
    // An empty data set beside one that passes is passed over silently.
    ChartPtr mixed = makeCheckChart({{columnNone, 0}, {columnX, 1}, {columnY, 1}}, kLine, 0, 3, {"e.qtf", "f.qtf"});
    clearShownMessages();
    ColumnTypeCounts totals;
    // Column 1 alone belongs to the first data set and has no role. Since the second data set
    // passes, the first one draws no message; the same empty set is reported when no data set
    // passes.
    EXPECT_EQ(checkChartColumns(mixed.get(), &totals, 0), 1);
    EXPECT_EQ(shownOf(), std::vector<Shown>{});
}

TEST_F(ColumnCheckTest, TableChartsAndStoresWithoutLinks) {
    // A column without a role is enough for a table, whereas the same column on a line chart is
    // refused as having no role columns.
    ChartPtr table = makeCheckChart({{columnNone}}, kTable, 0, 3, {"t.qtf"});
    ColumnTypeCounts totals;
    EXPECT_EQ(checkChartColumns(table.get(), &totals, 0), 1);
    EXPECT_EQ(shownOf(), std::vector<Shown>{});

    // A store read without data links is one data set with an empty name.
    ChartPtr unlinked = makeCheckChart(columnsOf({{columnY, 2}}), kRose, 0, 3, {});
    EXPECT_EQ(checkChartColumns(unlinked.get(), &totals, 0), 0);
    // The prefix is still the name and the colon, so an empty name leaves ": ". The refusal also
    // shows that the columns are counted although no link names a data set.
    EXPECT_EQ(shownOf(), (std::vector<Shown>{{ids::analysis::tooManyRoleColumns, {": ", "1", "Y on the left axis"}}}));
}

// The role limit reads right for a limit of one column as for many.
TEST_F(ColumnCheckTest, TheRoleLimitTextReadsRightForOneColumn) {
    // Both the start of the message and its number form are tested on the finished text, so the
    // real resource texts are needed during the check.
    setMessageTextSource(findResString);
    ChartPtr rose = makeCheckChart(columnsOf({{columnY, 2}}), kRose, 0, 3, {"r\x84se.qtf"});
    ColumnTypeCounts totals;
    EXPECT_EQ(checkChartColumns(rose.get(), &totals, 0), 0);
    // Reset before the ASSERT, which would leave the test early on failure and keep the source
    // set.
    setMessageTextSource(nullptr);
    ASSERT_EQ(shownMessages().size(), 1u);
    const std::string& text = shownMessages()[0].text;
    // A backward search from position 0 can match only at the very start, so this tests for a
    // prefix, and the text may go on after it.
    EXPECT_EQ(text.rfind("r\x84se.qtf: No more than 1 of the columns can be shown in the role Y on the left axis. ", 0),
              0u)
        << text;
    EXPECT_EQ(text.find("1 columns"), std::string::npos) << text;
}

TEST_F(ColumnCheckTest, TheDataSetNameIsCutToEightyCharacters) {
    const std::string longName(100, 'n');
    ChartPtr chart = makeCheckChart(columnsOf({{columnY, 2}}), kRose, 0, 3, {longName.c_str()});
    ColumnTypeCounts totals;
    EXPECT_EQ(checkChartColumns(chart.get(), &totals, 0), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    // The name is cut first and the colon and blank are added afterwards, so a name of 100
    // characters gives an argument of 82.
    EXPECT_EQ(shownMessages()[0].args[0], std::string(80, 'n') + ": ");
}

// Here the check writes to the store: role cells of Z columns that the kind cannot use are set to
// columnNone before the totals are formed. The chart still passes and the user is not told.
TEST_F(ColumnCheckTest, ZColumnsOfChartsWithoutZLoseTheirRoleSilently) {
    ChartPtr chart = makeCheckChart(columnsOf({{columnX, 1}, {columnY, 2}, {columnZ, 1}, {columnZ2, 1}}), kLine);
    ColumnTypeCounts totals;
    EXPECT_EQ(checkChartColumns(chart.get(), &totals, 0), 1);
    EXPECT_EQ(shownOf(), std::vector<Shown>{});
    // The role codes stand in row 0 and the columns count from 1, so index 4 is the Z column and
    // index 5 the second kind of Z, after one X and two Y.
    EXPECT_EQ(chart->dataStore.cells[0][4], columnNone);
    EXPECT_EQ(chart->dataStore.cells[0][5], columnNone);
    EXPECT_EQ(totals.zTotal, 0);

    // With the Z option of line charts they stay.
    ChartPtr withZ = makeCheckChart(columnsOf({{columnX, 1}, {columnY, 2}, {columnZ, 2}}), kLine | 0x20000);
    EXPECT_EQ(checkChartColumns(withZ.get(), &totals, 0), 1);
    // Two Z columns stand beside two Y columns, so they pair, and index 4 keeps its role.
    EXPECT_EQ(withZ->dataStore.cells[0][4], columnZ);
    EXPECT_EQ(totals.z, 2);
}

TEST_F(ColumnCheckTest, OutOfMemoryForTheDataSetListFailsWithoutMessage) {
    ChartPtr chart = makeCheckChart(columnsOf({{columnX, 1}, {columnY, 2}}), kLine);
    ColumnTypeCounts totals;
    // Armed only after the chart has been built, so that the first allocation inside the check is
    // the one that fails.
    failAllocation(1);
    EXPECT_EQ(checkChartColumns(chart.get(), &totals, 0), 0);
    // Disarmed before the remaining tests, whose own allocations must work.
    failAllocation(0);
    // The return value is the same as for a refused chart, but no message is shown. The error flag
    // is what tells a caller that memory ran out.
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(shownOf(), std::vector<Shown>{});
}

// Plus and minus columns are the two halves of a deviation, so they are not added together; the
// larger number counts, and plain deviations are added to it. Three plus and two minus make 3. Two
// plus, two minus and one plain make 2 + 1 = 3. One left plus and four right minus make 4 and not
// 5.
TEST(ColumnTypeCounts, DeviationSeriesAndSwitches) {
    struct Case {
        const char* name;
        std::vector<ColumnSpec> columns;
        int32_t devTotal;
    };
    const Case cases[] = {
        {"three plus, two minus", columnsOf({{columnYDevPlus, 3}, {columnYDevMinus, 2}}), 3},
        {"two plus, two minus, one plain", columnsOf({{columnYDevPlus, 2}, {columnYDevMinus, 2}, {columnYDev, 1}}), 3},
        {"plain on both sides", columnsOf({{columnYDev, 2}, {columnYRightDev, 1}}), 3},
        {"one right plus alone", columnsOf({{columnYRightDevPlus, 1}}), 1},
        {"right pairs uneven", columnsOf({{columnYDevPlus, 1}, {columnYRightDevMinus, 4}}), 4},
    };
    // Apart from the row limit these stay zero: the counting is tested without the rules of a
    // chart kind.
    ColumnRoleLimits limits{};
    limits.rowLimit = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeColumnChart(c.columns);
        ColumnTypeCounts counts;
        countColumnTypes(&chart->dataStore, 0, &limits, &counts, 1);
        EXPECT_EQ(counts.devTotal, c.devTotal);
    }

    // Row-0 codes are taken to the nearest integer; dates count among X.
    ChartPtr chart = makeColumnChart(columnsOf({{columnX, 1}, {columnXTop, 1}, {columnY, 1}, {columnYRight, 1}}));
    // Index 3 is the left Y column, as cells count columns from 1. Cutting 0.9999 down to 0 would
    // lose the column, while rounding gives 1, its role code.
    chart->dataStore.cells[0][3] = 0.9999;
    // columnInfo counts from 0, unlike the cells, so index 1 is the second column, the top X. It
    // has to be counted among the dates just as a bottom X would be.
    chart->dataStore.columnInfo[1].columnKind = 1;
    ColumnTypeCounts counts;
    // The return value is the number of columns with a role: two X and two Y.
    EXPECT_EQ(countColumnTypes(&chart->dataStore, 0, &limits, &counts, 1), 4);
    EXPECT_EQ(counts.y, 1);
    EXPECT_EQ(counts.xDateColumns, 1);
    EXPECT_EQ(counts.yBothSides, 1);
    EXPECT_EQ(counts.xBothSides, 1);
    EXPECT_EQ(counts.zBothSides, 0);
}

// Compared byte by byte below, which works because all its members are four bytes wide and leave
// no padding. A member of another size could bring in padding with arbitrary contents. The member
// order must match both the table rows and the initialiser of got.
struct PlainKind {
    uint32_t kind;
    int32_t minY, minYTotal, maxY, maxY2, bothY, minX, maxX, maxX2, bothX, minZ, maxZ, group, rowLimit;
};

// The limits of the plain kinds: no option bits, no other kind bits.
TEST(ColumnRoleLimits, PlainKinds) {
    // A row reads in member order. For 0x80 that is at least 3 left Y, at most 2048, and a row
    // limit of 2048. For 0x40 it is at most 1 left Y and 0 right Y, which is where the rose
    // refusals above come from.
    const PlainKind kinds[] = {
        {0x2000, 0, 3, 32, 32, 1, 0, 32, 32, 0, 0, 0, 3, 1000000},
        {0x8000, 0, 1, 32, 32, 1, 0, 32, 32, 1, 0, 0, 1, 1000000},
        {0x10000, 0, 1, 32, 32, 1, 0, 32, 32, 0, 0, 0, 1, 1000000},
        {0x80, 3, 1, 2048, 32, 1, 0, 32, 32, 0, 0, 0, 1, 2048},
        {0x100, 0, 1, 1, 32, 1, 1, 1, 0, 0, 1, 1, 1, 1000000},
        {0x20, 1, 1, 32, 32, 1, 1, 32, 0, 0, 0, 0, 0, 1000000},
        {0x40, 0, 1, 1, 0, 0, 0, 32, 32, 1, 0, 0, 0, 1000000},
        {0x02, 0, 1, 32, 32, 1, 0, 32, 32, 1, 0, 0, 0, 50},
        {0x800, 1, 1, 32, 32, 1, 1, 32, 32, 1, 0, 0, 1, 1000000},
    };
    for (const PlainKind& k : kinds) {
        SCOPED_TRACE(testing::Message() << std::hex << "kind 0x" << k.kind);
        Chart chart{};
        chart.kindFlags = k.kind;
        ColumnRoleLimits l;
        getColumnRoleLimits(&chart, &l);
        // The kind is copied from the table row, so it is equal by construction and only the
        // limits can make the comparison fail.
        const PlainKind got{k.kind, l.minY,  l.minYTotal, l.maxY, l.maxY2, l.bothY,       l.minX,
                            l.maxX, l.maxX2, l.bothX,     l.minZ, l.maxZ,  l.columnGroup, l.rowLimit};
        EXPECT_EQ(std::memcmp(&got, &k, sizeof got), 0)
            << got.minY << " " << got.minYTotal << " " << got.maxY << " " << got.maxY2 << " " << got.bothY << " "
            << got.minX << " " << got.maxX << " " << got.maxX2 << " " << got.bothX << " " << got.minZ << " " << got.maxZ
            << " " << got.group << " " << got.rowLimit;
        // Tested apart from the rest because PlainKind has no member for it; it is 0 for each kind
        // in the table.
        EXPECT_EQ(l.minZTotal, 0);
    }
}

TEST(ColumnRoleLimits, OptionRulesComeBeforeTheKindRow) {
    Chart chart{};
    chart.kindFlags = kLine;
    chart.templateCurve.options = 0x400 | 0x800;
    ColumnRoleLimits l;
    getColumnRoleLimits(&chart, &l);
    // The three switches are added up, so 3 stands for all of them being on. Option 0x400 turns on
    // the deviation checks and 0x800 those for X deviations.
    EXPECT_EQ(l.checkDevLeft + l.checkDevRight + l.checkDevTotal, 3);
    EXPECT_EQ(l.checkXDevLeft + l.checkXDevRight + l.checkXDevTotal, 3);

    // Option 0x08 takes the top X away, so the right deviations are not
    // checked; the matrix kinds keep their Z columns.
    chart.templateCurve.options = 0x400 | 0x08;
    // The two 0x08 are different bits: the one in the options takes the top X away, the one in the
    // kind flags makes the chart keep its Z columns.
    chart.kindFlags = kLine | 0x08;
    getColumnRoleLimits(&chart, &l);
    // The same limits object was filled with this switch on by the call before, so the function
    // has to reset it and not merely leave it alone.
    EXPECT_EQ(l.checkDevRight, 0);
    EXPECT_EQ(l.checkDevLeft, 1);
    EXPECT_EQ(l.maxX, 1);
    EXPECT_EQ(l.keepZ, 1);

    // Levels against Z columns.
    chart.kindFlags = 0x1000;
    // The options are assigned afresh below, so 0x08 no longer applies. What remains is 0x400,
    // which here also demands at least one left deviation column.
    chart.layoutMode = 0x200;
    chart.templateCurve.options = 0x400;
    getColumnRoleLimits(&chart, &l);
    EXPECT_EQ(l.minZTotal, 1);
    EXPECT_EQ(l.maxZ2, 1);
    EXPECT_EQ(l.minDevLeft, 1);
    EXPECT_EQ(l.pairZ, 1);
}

} // namespace

} // namespace columncheck_test

// Category labels: the major and minor class rhythm, labels split at the
// group separator, hidden labels, the labels of a date column compared with
// Python's datetime, and the unit search of date categories.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/axisvalues.h"
#include "chart/layout/categorylabels.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/dateformat.h"
#include "layoutfixture.h"

namespace {

struct Label {
    char* classText = nullptr;
    char* groupText = nullptr;
    ~Label() {
        freeMem(classText);
        freeMem(groupText);
    }
    std::string cls() const { return classText ? classText : "(null)"; }
    std::string group() const { return groupText ? groupText : "(null)"; }
};

class CategoryLabelTest : public ::testing::Test {
protected:
    ChartPtr chart = makeChart(40, 1);
    ChartAxis axis{};
    char hidden[32] = "none#-";
    void SetUp() override { axis.extraText = nullptr; }
};

TEST_F(CategoryLabelTest, MajorAndMinorClassesCountFromTheTickOrigin) {
    struct Case {
        double origin, step;
        int16_t minor;
        int32_t k;
        int16_t major, isMinor;
    };
    const Case cases[] = {
        {1, 3, 1, 1, 1, 1},         {1, 3, 1, 4, 1, 1},  {1, 3, 1, 2, 0, 1},  {1, 3, 2, 3, 0, 1},
        {1, 3, 2, 2, 0, 0},         {1, 3, 1, -2, 1, 1}, {1, 3, 1, -3, 0, 1}, // below the origin
        {0.6, 2.4, 1, 3, 1, 1},                                               // nearest integers: origin 1, step 2
        {1, 0, 0, 7, 1, 1},                                                   // a step below 1 counts as 1
        {1e300, 1e300, 1, 5, 0, 1},
    };
    for (const Case& c : cases) {
        axis.values[5] = c.origin;
        axis.majorStep = c.step;
        axis.minorStep = c.minor;
        EXPECT_EQ(isMajorCategory(c.k, &axis), c.major) << c.origin << " " << c.step << " k " << c.k;
        EXPECT_EQ(isMinorCategory(c.k, &axis), c.isMinor) << c.minor << " k " << c.k;
    }
}

// With separator '|': Jan|2001 gives Jan over 2001; the last separator
// splits; a label without separator is all group; a separator in every
// position still splits.
TEST_F(CategoryLabelTest, GroupedLabelsSplitAtTheLastSeparator) {
    struct Case {
        const char* text;
        const char* cls;
        const char* group;
    };
    const Case cases[] = {{"Jan|2001", "Jan", "2001"},
                          {"Feb|2001", "Feb", "2001"},
                          {"a|b|2002", "a|b", "2002"},
                          {"2003", "", "2003"},
                          {"|", "", ""},
                          {"||", "|", ""},
                          {"x|", "x", ""},
                          {"|y", "", "y"}};
    axis.unitText[0] = '|';
    axis.flags = categoryaxis::groupedLabels;
    std::vector<char*> labels(2, nullptr);
    for (const Case& c : cases) {
        labels[1] = const_cast<char*>(c.text);
        Label l;
        ASSERT_EQ(formatCategoryLabel(chart.get(), &l.classText, &l.groupText, &axis, 0, labels.data(), 1), 1);
        EXPECT_EQ(l.cls(), c.cls) << c.text;
        EXPECT_EQ(l.group(), c.group) << c.text;
    }
    // Without a separator, or for a null text, both parts are null.
    axis.unitText[0] = '\0';
    Label none;
    ASSERT_EQ(splitCategoryLabel(&axis, &none.classText, &none.groupText, "Jan|2001"), 1);
    EXPECT_EQ(none.classText, nullptr);
    EXPECT_EQ(none.groupText, nullptr);
    // Without grouped labels the text stays whole.
    axis.unitText[0] = '|';
    axis.flags = 0;
    labels[1] = const_cast<char*>("Jan|2001");
    Label whole;
    ASSERT_EQ(formatCategoryLabel(chart.get(), &whole.classText, &whole.groupText, &axis, 0, labels.data(), 1), 1);
    EXPECT_EQ(whole.cls(), "Jan|2001");
    EXPECT_EQ(whole.groupText, nullptr);
    // A label of 5,000 characters with a separator in every position.
    std::string longText(5000, '|');
    longText += "end";
    labels[1] = longText.data();
    axis.flags = categoryaxis::groupedLabels;
    Label big;
    ASSERT_EQ(formatCategoryLabel(chart.get(), &big.classText, &big.groupText, &axis, 0, labels.data(), 1), 1);
    EXPECT_EQ(big.cls(), std::string(4999, '|'));
    EXPECT_EQ(big.group(), "end");
}

// "none#-" hides none and - but not none2 or None; a hidden label is an
// empty class text without group; a null row name gives an empty text.
TEST_F(CategoryLabelTest, HiddenLabelsMatchCharacterForCharacter) {
    axis.extraText = hidden;
    axis.unitText[0] = '|';
    axis.flags = categoryaxis::groupedLabels;
    struct Case {
        const char* text;
        bool hidden;
    };
    const Case cases[] = {{"none", true},          {"-", true}, {"none2", false}, {"None", false}, {"non", false},
                          {"/p{12000}none", true}, {"", false}, {"none#-", false}};
    std::vector<char*> labels(2, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(isHiddenCategoryLabel(&axis, c.text), c.hidden ? 1 : 0) << c.text;
        labels[1] = const_cast<char*>(c.text);
        Label l;
        ASSERT_EQ(formatCategoryLabel(chart.get(), &l.classText, &l.groupText, &axis, 0, labels.data(), 1), 1);
        if (c.hidden) {
            EXPECT_EQ(l.cls(), "");
            EXPECT_EQ(l.groupText, nullptr);
        }
    }
    labels[1] = nullptr;
    axis.flags = 0;
    Label empty;
    ASSERT_EQ(formatCategoryLabel(chart.get(), &empty.classText, &empty.groupText, &axis, 0, labels.data(), 1), 1);
    EXPECT_EQ(empty.cls(), "");
}

// The labels of a date column in month and day steps (across month ends,
// February of 1900, 2000 and 2024) equal those of Python's datetime; an
// empty cell gives an empty label.
TEST_F(CategoryLabelTest, DateLabelsAgreeWithPythonDatetime) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/layout/category_dates_datetime.txt");
    ASSERT_TRUE(in) << "category_dates_datetime.txt";
    axis.dateFlags = dateaxis::dateAxis | dateaxis::calendar | categoryaxis::dateCategories;
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        const size_t close = line.find('"', 1);
        ASSERT_NE(close, std::string::npos);
        const std::string pattern = line.substr(1, close - 1);
        std::istringstream rest(line.substr(close + 1));
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        std::string expected;
        rest >> y >> mo >> d >> h >> mi;
        std::getline(rest >> std::ws, expected);
        parseDateFormat(axis.labelTokens, pattern.c_str());
        DateValue v = 0;
        ASSERT_TRUE(makeDateValue(DateParts{int16_t(y), int16_t(mo), int16_t(d), int16_t(h), int16_t(mi), 0, 0}, v));
        const int32_t k = 1 + rows % 40;
        chart->dataStore.cells[k][1] = v;
        Label l;
        ASSERT_EQ(formatCategoryLabel(chart.get(), &l.classText, &l.groupText, &axis, 1, nullptr, k), 1);
        EXPECT_EQ(l.cls(), expected) << line;
        ++rows;
    }
    EXPECT_GT(rows, 100);
    chart->dataStore.cells[3][1] = kMissingValue;
    Label empty;
    ASSERT_EQ(formatCategoryLabel(chart.get(), &empty.classText, &empty.groupText, &axis, 1, nullptr, 3), 1);
    EXPECT_EQ(empty.cls(), "");
}

// The units of date categories follow the span of the rows; the search ends
// within its tries whatever the format shows.
TEST_F(CategoryLabelTest, DateUnitsFollowTheSpan) {
    struct Case {
        const char* format;
        DateParts first, last;
        int16_t unit;
    };
    const Case cases[] = {
        {"DD.MM.YYYY", {2023, 11, 15, 0, 0, 0, 0}, {2024, 4, 15, 0, 0, 0, 0}, dateaxis::months},
        {"DD.MM.YYYY", {2024, 2, 25, 0, 0, 0, 0}, {2024, 2, 28, 0, 0, 0, 0}, dateaxis::days},
        {"YYYY", {1990, 1, 1, 0, 0, 0, 0}, {2020, 1, 1, 0, 0, 0, 0}, dateaxis::years},
    };
    for (const Case& c : cases) {
        axis.dateFlags = dateaxis::dateAxis | dateaxis::calendar | categoryaxis::dateCategories;
        parseDateFormat(axis.dateTokens, c.format);
        DateValue a = 0, b = 0;
        ASSERT_TRUE(makeDateValue(c.first, a));
        ASSERT_TRUE(makeDateValue(c.last, b));
        fitCategoryDateUnits(&axis, a, b);
        EXPECT_EQ(axis.dateFlags & 0x03fc, c.unit) << c.format;
        EXPECT_EQ(axis.dateFlags & ~0x03fc, dateaxis::dateAxis | dateaxis::calendar | categoryaxis::dateCategories);
    }
    // A format of hours only over decades: the search gives up in time.
    parseDateFormat(axis.dateTokens, "hh");
    DateValue a = 0, b = 0;
    ASSERT_TRUE(makeDateValue(DateParts{1900, 1, 1, 0, 0, 0, 0}, a));
    ASSERT_TRUE(makeDateValue(DateParts{2000, 1, 1, 0, 0, 0, 0}, b));
    fitCategoryDateUnits(&axis, a, b);
    EXPECT_NE(axis.dateFlags & dateaxis::calendar, 0);
}

} // namespace

namespace {

class CategoryRhythmTest : public ::testing::Test {
protected:
    ChartPtr chart = makeChart(1, 1);
    ChartAxis axis{};
    void TearDown() override {
        clearValueList(&axis.tickSets[0].values);
        clearValueList(&axis.tickSets[1].values);
    }
    std::vector<double> positions(int set) {
        const ValueList& l = axis.tickSets[set].values;
        return std::vector<double>(l.values, l.values + l.count);
    }
};

// 0.5..5.5 over 10 cm: classes 2 cm wide, ticks at the centres 1, 3, ..., 9
// cm, or at the boundaries 0, 2, ..., 10 cm; reversed the same positions.
TEST_F(CategoryRhythmTest, TicksAtClassCentresOrBoundaries) {
    struct Case {
        double low, high;
        uint32_t flags;
        std::vector<double> major;
    };
    const Case cases[] = {
        {0.5, 5.5, 0, {1, 3, 5, 7, 9}},
        {0.5, 5.5, categoryaxis::ticksAtBoundaries, {0, 2, 4, 6, 8, 10}},
        {5.5, 0.5, 0, {1, 3, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        axis.minimum = c.low;
        axis.maximum = c.high;
        axis.length = 10;
        axis.flags = c.flags | axislabel::scaledAutomatically;
        axis.labels.style.charStyle.size = 10000;
        chooseCategoryRhythm(chart.get(), &axis);
        EXPECT_EQ(categoryClassWidth(&axis), 2);
        EXPECT_EQ(axis.majorStep, 1);
        fillCategoryTickPositions(chart.get(), &axis);
        EXPECT_EQ(positions(0), c.major) << c.low << " " << c.flags;
        EXPECT_TRUE(positions(1).empty());
    }
}

// Turned labels 0.7 cm high (about 19.94 pt) on classes 0.3 cm wide label
// every third class; labels that are not turned, or not higher than a
// class, every class. The minor count is cut to the step.
TEST_F(CategoryRhythmTest, TurnedLabelsSkipClassesTheyWouldCover) {
    struct Case {
        double length;
        int16_t angle;
        uint32_t stateFlags;
        double step;
    };
    const Case cases[] = {
        {3, 900, 0, 3},                   // 10 classes of 0.3 cm: ceil(0.7 / 0.3)
        {3, 0, 0, 3},                     // 0.3 cm classes count as turned
        {3, 0, chartstate::turned, 3},    // angle 0 on an upright axis is turned
        {30, 0, 0, 1},                    // 3 cm classes, labels flat
        {30, 900, chartstate::turned, 1}, // upright axis, angle 900: flat
        {6, 900, 0, 2},                   // 0.6 cm classes
    };
    for (const Case& c : cases) {
        axis.minimum = 0.5;
        axis.maximum = 10.5;
        axis.length = c.length;
        axis.flags = axislabel::scaledAutomatically;
        axis.majorStep = 7;
        axis.minorStep = 5;
        axis.labels.style.angle = c.angle;
        axis.labels.style.charStyle.size = static_cast<int32_t>(0.7 / 0.0351 * 1000);
        chart->stateFlags = c.stateFlags;
        chooseCategoryRhythm(chart.get(), &axis);
        EXPECT_EQ(axis.majorStep, c.step) << c.length << " " << c.angle;
        EXPECT_EQ(axis.minorStep, 5) << "cut to the step before it was chosen";
        EXPECT_EQ(axis.values[5], 1);
        fillCategoryTickPositions(chart.get(), &axis);
        EXPECT_EQ(static_cast<int>(positions(0).size()), static_cast<int>(std::ceil(10 / c.step)));
    }
    // A user step: the minor count is cut to it, the origin rounded.
    axis.flags = 0;
    axis.majorStep = 2.7;
    axis.minorStep = 9;
    axis.values[5] = 1.6;
    chooseCategoryRhythm(chart.get(), &axis);
    EXPECT_EQ(axis.minorStep, 2);
    EXPECT_EQ(axis.values[5], 2);
    axis.majorStep = 0;
    chooseCategoryRhythm(chart.get(), &axis);
    EXPECT_EQ(axis.majorStep, 1);
    EXPECT_EQ(axis.minorStep, 1);
}

// Every class that is not major but minor gets a minor position; 100,000
// classes and a range of 1e12 classes stay fast and within a list.
TEST_F(CategoryRhythmTest, MinorClassesAndLargeRanges) {
    axis.minimum = 0.5;
    axis.maximum = 6.5;
    axis.length = 12;
    axis.majorStep = 3;
    axis.minorStep = 1;
    axis.values[5] = 1;
    chooseCategoryRhythm(chart.get(), &axis);
    fillCategoryTickPositions(chart.get(), &axis);
    EXPECT_EQ(positions(0), (std::vector<double>{1, 7}));
    EXPECT_EQ(positions(1), (std::vector<double>{3, 5, 9, 11}));
    for (const double high : {100000.5, 1e12}) {
        axis.maximum = high;
        axis.majorStep = 1;
        fillCategoryTickPositions(chart.get(), &axis);
        EXPECT_LE(axis.tickSets[0].values.count, INT16_MAX);
        EXPECT_GT(axis.tickSets[0].values.count, 0);
    }
}

} // namespace

// Tick labels of value axes: plain numbers, powers of the logarithm's base
// with a raised exponent, the scaled mantissa of minor labels, dates with
// escaped slashes, tick-list texts, long texts, and texts that cannot be
// measured.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/allocfail.h"
#include "chart/layout/axisticks.h"
#include "chart/layout/axisvalues.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/ticklabel.h"
#include "chart/layout/ticklist.h"
#include "chart/model/chart.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/dateformat.h"
#include "layoutfixture.h"
#include "textfixture.h"

namespace {

// Each test sets fields of one bottom X axis and formats single labels through label(), which
// takes the major or the minor format and checks the result code and the measured size. Tests that
// need the exact width, or a result of 0, call the formatter directly. Labels from a tick list
// also need the sequence that firstTickValue fills, so that call comes before them and
// endTickSequence closes the walk.
class TickLabelTest : public ChartTextTest {
protected:
    ChartPtr chart = makeChart(1, 1);
    ChartAxis axis{};

    void SetUp() override {
        ChartTextTest::SetUp();
        axis.placement = axisBottomX;
        axis.chainNext = axis.chainPrevious = -1;
        axis.labels = labelFormat(1);
        axis.labels.style = textStyle(0, 10000);
        // Copied only once the style is set, so major and minor labels start out alike. A later
        // change to one format does not reach the other.
        axis.labels2 = axis.labels;
    }
    // The label of `value` and its measured size.
    std::string label(double value, int16_t index, bool major, const TickSequence* seq = nullptr,
                      int16_t expectResult = 1) {
        // The old text and the sizes of -1 show up in the checks if the call leaves its outputs
        // unwritten.
        std::string text = "stale";
        int32_t w = -1, h = -1;
        EXPECT_EQ(formatTickLabel(chart.get(), &axis, seq, text, value, &w, &h, major ? axis.labels : axis.labels2,
                                  index, major ? 1 : 0),
                  expectResult)
            << value;
        // An empty label still counts as a success, so a positive size is asked only of a label
        // with text.
        if (expectResult == 1 && !text.empty()) {
            EXPECT_GT(w, 0) << text;
            EXPECT_GT(h, 0) << text;
        }
        return text;
    }
};

TEST_F(TickLabelTest, NumbersAndPowers) {
    struct Case {
        const char* what;
        int16_t transform;
        int16_t powerNotation;
        int16_t decimals;
        double value;
        int16_t index;
        bool major;
        const char* text;
    };
    // Major power labels take their exponent from the index, not from the value: 7.389 with index
    // 2 gives e to the 2. Minor ones divide by the decade: 200 / 10^2 = 2, and 0.4 / 10^-1 = 4.0
    // with one decimal. The literal after \xFA is split because the digits of "10" would otherwise
    // join the hex escape.
    const Case cases[] = {
        {"a linear label", scaleLinear, 0, 1, 0.5, 1, true, "0.5"},
        {"a linear label with power notation: the number's exponent form", scaleLinear, 1, 1, 2.5, 5, true,
         "2.5\xFA"
         "10/su0/sn"},
        {"log10 major label: 10 raised to the index", scaleLog10, 1, 0, 0.1, -1, true, "10/su-1/sn"},
        {"log10 major label of 1000", scaleLog10, 1, 0, 1000, 3, true, "10/su3/sn"},
        {"ln major label", scaleLn, 1, 0, 7.389, 2, true, "e/su2/sn"},
        {"log2 major label", scaleLog2, 1, 0, 8, 3, true, "2/su3/sn"},
        {"log10 minor label: the mantissa of its decade", scaleLog10, 1, 0, 200, 2, false, "2"},
        {"log10 minor label below 1", scaleLog10, 1, 1, 0.4, -1, false, "4.0"},
        {"log10 without power notation: the number", scaleLog10, 0, 0, 1000, 3, true, "1,000"},
    };
    for (const Case& c : cases) {
        axis.scaleTransform = c.transform;
        // Both formats are set because label() picks one of them by c.major.
        axis.labels.exponentForm = axis.labels2.exponentForm = c.powerNotation;
        axis.labels.decimals = axis.labels2.decimals = c.decimals;
        EXPECT_EQ(label(c.value, c.index, c.major), c.text) << c.what;
    }
}

TEST_F(TickLabelTest, PowerLabelsOfADecadeAxis) {
    // log10 0.5..2000 in decade ticks: "10" with the exponents -1 to 3.
    axis.minimum = 0.5;
    axis.maximum = 2000;
    axis.flags = axislabel::log10;
    axis.scaleTransform = scaleLog10;
    axis.labels.exponentForm = 1;
    TickSequence seq{};
    std::vector<std::string> texts;
    // The walk begins at the decade below the minimum, 0.1 for 0.5, and its last label is 1000, as
    // 10000 lies past the maximum. seq.index carries the exponent that the label shows.
    for (double v = firstTickValue(&axis, 1, &seq); v != kMissingValue && v <= 2000; v = nextTickValue(&axis, &seq))
        texts.push_back(label(v, seq.index, true, &seq));
    endTickSequence(&seq);
    EXPECT_EQ(texts, (std::vector<std::string>{"10/su-1/sn", "10/su0/sn", "10/su1/sn", "10/su2/sn", "10/su3/sn"}));
}

TEST_F(TickLabelTest, AffixesAroundPowersAndNumbers) {
    // The format holds plain pointers to these arrays, so they must outlive each label call that
    // uses them.
    char prefix[] = "P";
    char suffix[] = "S";
    axis.labels.prefix = prefix;
    axis.labels.suffix = suffix;
    axis.scaleTransform = scaleLog10;
    axis.labels.exponentForm = 1;
    const std::string power = label(100, 2, true);
    EXPECT_NE(power.find("P"), std::string::npos) << power;
    EXPECT_NE(power.find("10/su2/sn"), std::string::npos) << power;
    EXPECT_LT(power.find("P"), power.find("10/su2/sn")) << power;
    // The suffix has to follow the "/sn" that ends the raised exponent, or it would be raised too.
    // The search for a capital S cannot hit the lower-case markup codes.
    EXPECT_GT(power.rfind("S"), power.find("/sn")) << power;
    // Power notation stays on, so the number is followed by its exponent form; hence the searches
    // instead of a comparison of the whole text.
    axis.scaleTransform = scaleLinear;
    const std::string number = label(1.5, 0, true);
    EXPECT_NE(number.find("1.5"), std::string::npos) << number;
    EXPECT_LT(number.find("P"), number.find("1.5")) << number;
    EXPECT_NE(number.find("S"), std::string::npos) << number;
}

TEST_F(TickLabelTest, DateLabelsEscapeTheirSlashes) {
    // A single slash starts a markup code such as "/su", so a slash meant as text has to be
    // doubled.
    axis.dateFlags = dateaxis::dateAxis | dateaxis::calendar | dateaxis::days;
    parseDateFormat(axis.labelTokens, "DD/MM/YYYY");
    DateValue v = 0;
    makeDateValue(DateParts{2024, 3, 5, 0, 0, 0, 0}, v);
    EXPECT_EQ(label(v, 0, true), "05//03//2024");
    // Without the calendar flag the value is a plain span of time in hundredths, here two hours
    // and five minutes.
    axis.dateFlags = dateaxis::dateAxis | dateaxis::days;
    parseDateFormat(axis.labelTokens, "hh:mm");
    EXPECT_EQ(label(2 * kHundredthsPerHour + 5 * kHundredthsPerMinute, 0, true), "02:05");
}

TEST_F(TickLabelTest, TickListLabels) {
    axis.flags = kAxisTickList;
    axis.minimum = 0;
    axis.maximum = 1000;
    char text[] = "1{a/b} 300 2";
    axis.tickListText = text;
    TickSequence seq{};
    // This call parses the list into seq. The labels below find their entry there by index, 0 for
    // "1{a/b}" and 1 for 300.
    ASSERT_EQ(firstTickValue(&axis, 1, &seq), 1);
    EXPECT_EQ(label(1, 0, true, &seq), "a//b") << "its own label, slashes escaped";
    EXPECT_EQ(label(300, 1, true, &seq), "300.0") << "an entry without label is a number";
    axis.scaleTransform = scaleLog10;
    axis.labels.exponentForm = 1;
    // The index is now a place in the list and not an exponent: 300 / 10^1 would give 30, so the
    // decade has to come from the value, 300 / 10^2 = 3.0.
    EXPECT_EQ(label(300, 1, true, &seq), "3.0") << "on a log axis with power notation: the scaled mantissa";
    EXPECT_EQ(label(1, 0, true, nullptr), "") << "no parsed list: an empty label";
    failAllocation(1);
    // The call still returns 1, as label() expects by default; the failure shows only in the empty
    // text and the chart's error bit.
    EXPECT_EQ(label(1, 0, true, &seq), "");
    failAllocation(0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error) << "a failed label copy sets the error bit";
    endTickSequence(&seq);
}

// The label text grows with its content; nothing is cut or overrun.
TEST_F(TickLabelTest, LongTexts) {
    std::string longLabel(5000, 'x');
    std::string list = "1{" + longLabel + "}";
    axis.flags = kAxisTickList;
    axis.minimum = 0;
    axis.maximum = 10;
    // The axis points into the string's own buffer, so list must stay alive and unchanged while
    // the axis is in use.
    axis.tickListText = list.data();
    TickSequence seq{};
    ASSERT_EQ(firstTickValue(&axis, 1, &seq), 1);
    std::string text;
    int32_t w = 0, h = 0;
    ASSERT_EQ(formatTickLabel(chart.get(), &axis, &seq, text, 1, &w, &h, axis.labels, 0, 1), 1);
    EXPECT_EQ(text, longLabel);
    // The width of all 5000 characters proves that the whole text was measured and not just a
    // leading part.
    EXPECT_EQ(w, 5000 * testCharAdvance(0, 10000));
    endTickSequence(&seq);

    std::string prefix(5000, 'p');
    // Clearing the flag turns the tick list off, so the value is formatted as a number although
    // tickListText is still set.
    axis.flags = 0;
    axis.labels.prefix = prefix.data();
    ASSERT_EQ(formatTickLabel(chart.get(), &axis, nullptr, text, 2.5, &w, &h, axis.labels, 0, 1), 1);
    EXPECT_NE(text.find(prefix), std::string::npos);
    EXPECT_NE(text.find("2.5"), std::string::npos);
    axis.dateFlags = dateaxis::dateAxis | dateaxis::calendar | dateaxis::days;
    parseDateFormat(axis.labelTokens, "DD.MM.YYYY");
    ASSERT_EQ(formatTickLabel(chart.get(), &axis, nullptr, text, 0, &w, &h, axis.labels, 0, 1), 1);
    EXPECT_NE(text.find(prefix), std::string::npos);
}

TEST_F(TickLabelTest, ALabelThatCannotBeMeasuredFails) {
    // Without a context the text cannot be measured, and both entry points must report that with
    // 0, for a plain number as well as for a power label.
    withoutContext();
    std::string text;
    int32_t w = 0, h = 0;
    EXPECT_EQ(formatTickLabel(chart.get(), &axis, nullptr, text, 2.5, &w, &h, axis.labels, 0, 1), 0);
    axis.scaleTransform = scaleLog10;
    axis.labels.exponentForm = 1;
    EXPECT_EQ(formatNumberLabel(chart.get(), &axis, 100, 2, text, &w, &h, axis.labels, 1), 0);
}

} // namespace

// The histogram table of a table selection: the proposed classes, the
// counts against R, the options form as the user fills it, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/chart/selectionhistogram.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "tests/analysis/chart/selectionfixture.h"
#include "tests/support/allocfail.h"
#include "tests/table/window/formsteps.h"

using namespace analysis;
using selectionfixture::cellOf;
using selectionfixture::Column;
using selectionfixture::shown;

namespace selectionhistogram_test {
namespace {

using Step = std::function<void(QplForm*)>;

namespace item {
constexpr int16_t centre = 3, width = 5, count = 7, ok = 8, cancel = 9;
}

std::vector<double> squaresModTen() {
    std::vector<double> v;
    for (int i = 1; i <= 100; ++i) v.push_back((i * i) % 10);
    return v;
}

class SelectionHistogram : public SelectionTest {
protected:
    // The histogram with the options form played by the steps.
    int16_t runWithForm(Chart* c, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return histogramTable(c, 0); });
    }
    static QplWindow* resultOf(Chart* c) { return static_cast<QplWindow*>(c->owner); }
};

Step type(int16_t i, const std::string& text) {
    return [i, text](QplForm* f) { formsteps::typeInto(f, i, text); };
}
Step press(int16_t i) {
    return [i](QplForm* f) { formsteps::click(f, i); };
}

// 100 rows of 0..9: 9 classes of width 1 proposed, one more added, the
// 9s in [9, 10); the counts equal R's hist(right = FALSE), with cumulative
// counts, percentages and the headers.
TEST_F(SelectionHistogram, CountsOfHundredRowsEqualR) {
    const auto r = selectionfixture::readReferences("selection_statistics_r.txt");
    Chart* c = chart({{"Squares", 1, squaresModTen()}});
    HistogramClasses classes{};
    ASSERT_EQ(proposeHistogramClasses(c, &classes), 1);
    EXPECT_EQ(classes.classCount, 10);
    EXPECT_EQ(classes.classWidth, 1.0);
    EXPECT_EQ(classes.firstCentre, 0.5);
    EXPECT_EQ(histogramClassOf(classes, 9), 10);
    EXPECT_EQ(histogramClassOf(classes, 0), 1);
    EXPECT_EQ(histogramClassOf(classes, 10), 0);
    EXPECT_EQ(histogramClassOf(classes, -0.001), 0);
    EXPECT_EQ(histogramClassOf(classes, kMissingValue), 0);
    EXPECT_EQ(histogramClassOf(classes, std::nan("")), 0);

    ASSERT_EQ(histogramTable(c, 1), 1);
    QplWindow* t = resultOf(c);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cellOf(t, 0, 0), "@HIST");
    EXPECT_EQ(cellOf(t, 0, 1), getResString(ids::analysis::histogramCentre));
    EXPECT_EQ(cellOf(t, 0, 2), getResString(ids::analysis::histogramLowerLimit));
    const std::string cumulative = std::string(getResString(ids::analysis::histogramCumulative)) + " Squares n=100";
    EXPECT_EQ(cellOf(t, 0, 3), "Squares n=100");
    EXPECT_EQ(cellOf(t, 0, 4), cumulative);
    EXPECT_EQ(cellOf(t, 0, 5), "Squares n=100");
    EXPECT_EQ(cellOf(t, 0, 6), cumulative);
    int running = 0;
    for (int k = 1; k <= 10; ++k) {
        const int count = static_cast<int>(r.at("hist.count" + std::to_string(k)));
        running += count;
        EXPECT_EQ(cellOf(t, k, 0), std::to_string(k - 1) + ".5");
        EXPECT_EQ(cellOf(t, k, 1), std::to_string(k - 1) + ".5");
        EXPECT_EQ(cellOf(t, k, 2), std::to_string(k - 1));
        EXPECT_EQ(cellOf(t, k, 3), std::to_string(count)) << k;
        EXPECT_EQ(cellOf(t, k, 4), std::to_string(running)) << k;
        EXPECT_EQ(cellOf(t, k, 5), std::to_string(count) + "%") << k;
        EXPECT_EQ(cellOf(t, k, 6), std::to_string(running) + "%") << k;
    }
    EXPECT_EQ(running, 100);
    EXPECT_EQ(cellOf(t, 11, 0), " ");
    EXPECT_EQ(cellOf(t, 11, 2), "10");
    EXPECT_EQ(cellOf(t, 11, 3), "");
}

// Two value columns fill 3..6 and 7..10; a column of X values is not
// counted; percentages count what was counted in each column.
TEST_F(SelectionHistogram, EveryValueColumnGetsFourColumns) {
    Chart* c = chart({{"first", 1, {0, 1, 1, 2}}, {"x", 2, {100, 200, 300, 400}}, {"second", 1, {2, 2, 0}}});
    ASSERT_EQ(histogramTable(c, 1), 1);
    QplWindow* t = resultOf(c);
    EXPECT_EQ(cellOf(t, 0, 3), "first n=4");
    EXPECT_EQ(cellOf(t, 0, 7), "second n=3");
    EXPECT_EQ(cellOf(t, 0, 11), "");
    // 4 rows: trunc(2 * 4^(1/3)) = 3 classes of width 2/3 from 0, then 4.
    double total1 = 0, total2 = 0;
    for (int k = 1; k <= 4; ++k) {
        total1 += selectionfixture::numberOf(t, k, 3);
        total2 += selectionfixture::numberOf(t, k, 7);
    }
    EXPECT_EQ(total1, 4);
    EXPECT_EQ(total2, 3);
    EXPECT_EQ(cellOf(t, 1, 7), "1");
    EXPECT_EQ(cellOf(t, 1, 9), shown(100.0 / 3) + "%");
    EXPECT_EQ(cellOf(t, 4, 10), "100%");
}

// The proposal starts at the smallest value itself: with or without the
// form (confirmed as shown, with six digits of the centre and width in its
// fields, which read back would start the classes above the smallest
// value), every value of both samples is counted.
TEST_F(SelectionHistogram, TheSmallestValueIsCounted) {
    const auto pairs = selectionfixture::readColumns("two_samples.txt");
    Chart* direct = chart({{"a", 1, pairs[0]}, {"b", 1, pairs[1]}});
    HistogramClasses classes{};
    ASSERT_EQ(proposeHistogramClasses(direct, &classes), 1);
    EXPECT_EQ(classes.lower, *std::min_element(pairs[0].begin(), pairs[0].end()));
    ASSERT_EQ(histogramTable(direct, 1), 1);
    EXPECT_EQ(cellOf(resultOf(direct), 0, 3), "a n=30");
    EXPECT_EQ(cellOf(resultOf(direct), 0, 7), "b n=30");
    Chart* withForm = chart({{"a", 1, pairs[0]}, {"b", 1, pairs[1]}});
    ASSERT_EQ(runWithForm(withForm, {press(item::ok)}), 1);
    EXPECT_EQ(cellOf(resultOf(withForm), 0, 3), "a n=30");
    EXPECT_EQ(cellOf(resultOf(withForm), 0, 7), "b n=30");
}

// All values equal without the form: one class of width 1 around the
// value, every value counted in it.
TEST_F(SelectionHistogram, EqualValuesMakeOneClassAroundTheValue) {
    Chart* c = chart({{"same", 1, {7, 7, 7, 7, 7}}});
    ASSERT_EQ(histogramTable(c, 1), 1);
    QplWindow* t = resultOf(c);
    EXPECT_EQ(cellOf(t, 1, 1), "7");
    EXPECT_EQ(cellOf(t, 1, 2), "6.5");
    EXPECT_EQ(cellOf(t, 1, 3), "5");
    EXPECT_EQ(cellOf(t, 2, 0), " ");
    EXPECT_EQ(cellOf(t, 2, 2), "7.5");
    EXPECT_EQ(cellOf(t, 0, 3), "same n=5");
}

// Nothing to count: no value column, or value columns without values.
TEST_F(SelectionHistogram, NothingToCountOpensNoWindow) {
    Chart* xOnly = chart({{"x", 2, {1, 2, 3}}});
    EXPECT_EQ(histogramTable(xOnly, 1), 0);
    EXPECT_EQ(xOnly->owner, nullptr);
    Chart* empty = chart({{"y", 1, {kMissingValue, kMissingValue}}});
    EXPECT_EQ(histogramTable(empty, 1), 0);
    EXPECT_EQ(empty->owner, nullptr);
}

// The form shows the proposal; a first centre moved up leaves the values
// below the first class uncounted, and the total with them.
TEST_F(SelectionHistogram, ValuesBelowTheFirstClassAreNotCounted) {
    Chart* c = chart({{"Squares", 1, squaresModTen()}});
    std::string centre, width, count;
    const int16_t done = runWithForm(c, {[&](QplForm* f) {
                                             centre = formsteps::fieldText(f, item::centre);
                                             width = formsteps::fieldText(f, item::width);
                                             count = formsteps::fieldText(f, item::count);
                                         },
                                         type(item::centre, "1.5"), type(item::count, "9"), press(item::ok)});
    ASSERT_EQ(done, 1);
    EXPECT_EQ(centre, "0.5");
    EXPECT_EQ(width, "1");
    EXPECT_EQ(count, "10");
    QplWindow* t = resultOf(c);
    // The 10 zeros fall below [1, 2).
    EXPECT_EQ(cellOf(t, 0, 3), "Squares n=90");
    EXPECT_EQ(cellOf(t, 1, 1), "1.5");
    EXPECT_EQ(cellOf(t, 1, 3), "20");
    EXPECT_EQ(cellOf(t, 9, 4), "90");
    EXPECT_EQ(cellOf(t, 10, 0), " ");
}

// A width of 0 or a count of 0 shows the form again; Cancel ends the
// histogram without a window.
TEST_F(SelectionHistogram, WrongClassesShowTheFormAgain) {
    Chart* c = chart({{"Squares", 1, squaresModTen()}});
    int shown = 0;
    auto seen = [&](QplForm*) { ++shown; };
    const int16_t done = runWithForm(c, {seen, type(item::centre, "10"), type(item::width, "0"), press(item::ok), seen,
                                         type(item::width, "2"), type(item::count, "0"), press(item::ok), seen,
                                         type(item::count, "3"), press(item::ok)});
    ASSERT_EQ(done, 1);
    EXPECT_EQ(shown, 3);
    QplWindow* t = resultOf(c);
    EXPECT_EQ(cellOf(t, 1, 1), "10");
    EXPECT_EQ(cellOf(t, 3, 1), "14");
    // Only the 9s lie in [9, 15).
    EXPECT_EQ(cellOf(t, 0, 3), "Squares n=20");
    EXPECT_EQ(cellOf(t, 1, 3), "20");
    EXPECT_EQ(cellOf(t, 1, 5), "100%");
    EXPECT_EQ(cellOf(t, 2, 5), "0%");

    Chart* cancelled = chart({{"Squares", 1, squaresModTen()}});
    EXPECT_EQ(runWithForm(cancelled, {press(item::cancel)}), 0);
    EXPECT_EQ(cancelled->owner, nullptr);
}

// The counts that cannot be allocated end the histogram with the
// lack-of-memory message once; nothing leaks.
TEST_F(SelectionHistogram, LackOfMemoryEndsTheTableWithOneMessage) {
    const int failures = selectionfixture::failuresWithOneMessage(
        300, 5,
        [&] {
            return chart({{"Squares", 1, squaresModTen()}, {"Again", 1, squaresModTen()}});
        },
        [](Chart* c) { return histogramTable(c, 1); });
    EXPECT_GT(failures, 0);
}

} // namespace
} // namespace selectionhistogram_test

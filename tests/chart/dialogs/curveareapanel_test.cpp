// The area panel of a curve and the separator panel of chart numbers, played
// on the headless window system: areas between limits above a base value,
// limits given the wrong way round, empty cells breaking the curve, a chart
// left as it was; the defaults button and the characters OK stores.
#include "chart/dialogs/curveareapanel.h"

#include <string>
#include <vector>

#include "chart/dialogs/numberseparators.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/layout/curvedata.h"
#include "framework/base/missingvalue.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace curveareapanel_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace ai = curveareaitem;
namespace si = separatoritem;

// The part id the panel is opened with. The tests set up the same curve as chart->slots[1].
constexpr int16_t kCurve1 = 22;
// The kind bit that, together with the curve part class, makes editChartElement open the area
// panel.
constexpr int32_t kAreaKind = 0x4000000;

// The step runs later, inside the scripted dialog, so the item number is captured by value. A
// reference to the parameter would dangle by then.
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
Step typeText(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}

// Fixture with two ways in: area() calls the measuring function directly, while the panel test
// goes through the part editor. Both read the points that usePoints() put in the chart's data
// store.
class CurveArea : public ChartUndoTest {
protected:
    // Curve 1's points (x in column 1, y in column 2).
    void usePoints(const std::vector<std::pair<double, double>>& points) {
        ChartDataStore& store = chart->dataStore;
        // The old matrix is freed before rows and columns change and its pointer is overwritten.
        // Each call replaces the points completely, so one test can call it for case after case.
        freeMatrix(store.cells);
        store.rows = static_cast<int32_t>(points.size());
        store.columns = 3;
        // Rows and columns count from 1, so both dimensions get one extra: three points need 4
        // rows and the three columns need 4.
        store.cells = static_cast<double**>(allocMatrix(store.rows + 1, 4, sizeof(double)));
        // Row 0 carries one number per column and no point: 2 for the X column, 1 for the other
        // two.
        store.cells[0][1] = 2;
        store.cells[0][2] = store.cells[0][3] = 1;
        for (int32_t r = 1; r <= store.rows; ++r) {
            // The vector counts from 0 and the matrix from 1, hence r - 1.
            store.cells[r][1] = points[r - 1].first;
            store.cells[r][2] = points[r - 1].second;
            store.cells[r][3] = 0;
        }
    }
    double area(double from, double to, double base = 0.0) {
        return measureCurveArea(chart, &chart->slots[1], from, to, base);
    }
};

TEST_F(CurveArea, AreasBetweenLimits) {
    const double gap = kMissingValue;
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double from, to, base, area;
    };
    // Where a limit cuts a segment, Y is interpolated. Entering at 0.25 gives (0.25 + 1) / 2 *
    // 0.75 = 0.46875, plus 0.5 for the second half, 0.96875. Leaving at 1.5 gives 0.5 + (1 + 0.5)
    // / 2 * 0.5 = 0.875. The base is subtracted, so a curve below it counts negative. Limits with
    // no point between them give 0. A gap drops both segments that touch it, which leaves only the
    // stretch from 2 to 3.
    const Case cases[] = {
        {"whole triangle", {{0, 0}, {1, 1}, {2, 0}}, 0, 2, 0, 1.0},
        {"entering", {{0, 0}, {1, 1}, {2, 0}}, 0.25, 2, 0, 0.96875},
        {"leaving", {{0, 0}, {1, 1}, {2, 0}}, 0, 1.5, 0, 0.875},
        {"above a base", {{0, 2}, {1, 2}, {2, 2}}, 0, 2, 0.5, 3.0},
        {"below the base", {{0, 0}, {1, 0}}, 0, 1, 1, -1.0},
        {"no point inside", {{0, 0}, {1, 1}, {2, 0}}, 0.25, 0.75, 0, 0.0},
        {"an empty y breaks the curve", {{0, 1}, {1, gap}, {2, 1}, {3, 1}}, 0, 3, 0, 1.0},
        {"an empty x breaks the curve", {{0, 1}, {gap, 1}, {2, 1}, {3, 1}}, 0, 3, 0, 1.0},
    };
    for (const Case& c : cases) {
        usePoints(c.points);
        EXPECT_DOUBLE_EQ(area(c.from, c.to, c.base), c.area) << c.name;
    }
    // Row numbers as X: the rows 1, 2, 3.
    usePoints({{50, 0}, {70, 1}, {90, 0}});
    // With this flag the X cells 50, 70 and 90 no longer count. The limits 1 to 3 then span the
    // whole triangle, 2 * 1 / 2 = 1.
    chart->layoutFlags |= kRowCategories;
    EXPECT_DOUBLE_EQ(area(1, 3), 1.0);
}

// A large curve is one pass over its rows.
TEST_F(CurveArea, ManyRowsInOnePass) {
    std::vector<std::pair<double, double>> points;
    constexpr int kRows = 200000;
    // Each X is computed from its index, so rounding does not build up along the curve.
    for (int i = 0; i < kRows; ++i) points.push_back({i * 0.001, 1.0});
    usePoints(points);
    // At height 1 the area equals the last X, 199.999. The tolerance allows for the rounding of
    // some 200000 added strips.
    EXPECT_NEAR(area(0, (kRows - 1) * 0.001), (kRows - 1) * 0.001, 1e-6);
}

TEST_F(CurveArea, ThePanelShowsTheAreaAndChangesNothing) {
    usePoints({{0, 0}, {1, 1}, {2, 0}});
    // The curve's X axis is number 1, which is axes[0] below. Its range supplies the limits the
    // panel opens with.
    chart->slots[1].xAxis = 1;
    chart->slots[1].yAxis = 4;
    chart->axes[0].values[0] = 0; // the data range of the X axis
    chart->axes[0].values[1] = 2;
    // Taken after all the setup, so any later difference comes from the panel.
    const Bytes before = bytes();
    std::string from, to, base, whole, swappedFrom, swappedTo, part, afterEdit;
    // The fields can be read only while the form is open, so steps in the script copy them into
    // locals that are checked afterwards. The result is read once after each Compute and once
    // between the edits and the second Compute.
    const int16_t result = runScripted(
        {[&](QplForm* f) {
             from = formsteps::fieldText(f, ai::from);
             to = formsteps::fieldText(f, ai::to);
             base = formsteps::fieldText(f, ai::base);
         },
         click(ai::compute), [&](QplForm* f) { whole = trimmedItemText(f, ai::area); }, typeText(ai::from, "2"),
         typeText(ai::to, "0.25"), [&](QplForm* f) { afterEdit = trimmedItemText(f, ai::area); }, click(ai::compute),
         [&](QplForm* f) {
             swappedFrom = formsteps::fieldText(f, ai::from);
             swappedTo = formsteps::fieldText(f, ai::to);
             part = trimmedItemText(f, ai::area);
         },
         click(ai::close)},
        [&] { return editChartElement(frame, chart, kCurve1, partclass::curve, kAreaKind); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(from, "0");
    EXPECT_EQ(to, "2");
    EXPECT_EQ(base, "0.0");
    EXPECT_EQ(whole, "1");
    EXPECT_EQ(afterEdit, "") << "a changed limit empties the result";
    // The limits were typed as 2 and 0.25. Compute puts them in order in the fields too, and the
    // area is that of 0.25 to 2.
    EXPECT_EQ(swappedFrom, "0.25");
    EXPECT_EQ(swappedTo, "2");
    EXPECT_EQ(part, "0.96875");
    // firstDifference gives -1 when the two states are equal.
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(undoEntries(), 0);
    EXPECT_TRUE(offersChartElement(frame, chart, kCurve1, partclass::curve, kAreaKind));
}

// The separator panel works on two characters of the caller and needs no chart, so the plain
// dialog fixture is enough.
class NumberSeparators : public DialogTest {};

TEST_F(NumberSeparators, DefaultsAndOk) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        char decimal, grouping;
        std::string shownDecimal, shownGrouping; // after the steps
    };
    const Case cases[] = {
        {"unchanged", {}, ',', '.', ",", "."},
        {"defaults", {click(si::defaults)}, '.', '\'', ".", "'"},
        {"typed", {typeText(si::decimal, ";"), typeText(si::grouping, " ")}, ';', ' ', ";", " "},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, because OK writes into them.
        char decimal = ',', grouping = '.';
        std::string shownDecimal, shownGrouping;
        std::vector<Step> steps = c.steps;
        // Reads the fields after the case's own steps but before OK closes the form.
        steps.push_back([&](QplForm* f) {
            shownDecimal = formsteps::fieldText(f, si::decimal);
            shownGrouping = formsteps::fieldText(f, si::grouping);
        });
        steps.push_back(click(si::ok));
        // The last two arguments are the characters the Defaults button puts into the fields.
        EXPECT_EQ(runScripted(steps, [&] { return editNumberSeparators(&decimal, &grouping, ".", "'"); }), 1) << c.name;
        EXPECT_EQ(decimal, c.decimal) << c.name;
        EXPECT_EQ(grouping, c.grouping) << c.name;
        EXPECT_EQ(shownDecimal, c.shownDecimal) << c.name;
        EXPECT_EQ(shownGrouping, c.shownGrouping) << c.name;
    }
    char decimal = ',', grouping = '.';
    // The call returns 1 after Cancel just as after OK, so the result does not tell them apart.
    // What counts is that both characters stay as they were although Defaults had changed the
    // fields.
    EXPECT_EQ(runScripted({click(si::defaults), click(si::cancel)},
                          [&] { return editNumberSeparators(&decimal, &grouping, ".", "'"); }),
              1);
    EXPECT_EQ(decimal, ',');
    EXPECT_EQ(grouping, '.');
}

// The fields take the focus as they stand, top down: the decimal character
// first, Tab to the grouping character below it, then to Defaults.
TEST_F(NumberSeparators, TabGoesDownTheFields) {
    char decimal = ',', grouping = '.';
    std::vector<win::Hwnd> focus;
    const Step noteFocus = [&](QplForm*) { focus.push_back(win::queryFocus()); };
    // The key is only queued here, so the focus is noted in a step of its own after it.
    const Step tab = [](QplForm*) { win::test::queueKey(win::vk::tab); };
    std::vector<win::Hwnd> expected;
    // The item windows exist only while the form is open, so the first step collects them.
    const Step expect = [&](QplForm* f) {
        expected = {formItemWindow(f, si::decimal), formItemWindow(f, si::grouping), formItemWindow(f, si::defaults)};
    };
    EXPECT_EQ(runScripted({expect, noteFocus, tab, noteFocus, tab, noteFocus, click(si::cancel)},
                          [&] { return editNumberSeparators(&decimal, &grouping, ".", "'"); }),
              1);
    EXPECT_EQ(focus, expected);
}

} // namespace
} // namespace curveareapanel_test

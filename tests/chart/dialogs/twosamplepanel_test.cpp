// The two-sample test panel, played as a user plays it on the headless
// window system: what it shows, the rule on the numbers of values, what it
// gives back, and the graph window it picks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chart/dialogs/twosamplepanel.h"
#include "framework/base/memory.h"
#include "resources/stringids.h"
#include "tests/graph/editor/graphwindow_fixture.h"
#include "tests/table/window/formsteps.h"

namespace twosamplepanel_test {
namespace {

using Step = std::function<void(QplForm*)>;

namespace item {
constexpr int16_t ok = 2, cancel = 3, mean1 = 10, deviation1 = 11, count1 = 12, mean2 = 18, deviation2 = 19,
                  count2 = 20, independentMeans = 22, independentVariances = 23, pairedMeans = 26, pairedVariances = 27,
                  target = 28, name1 = 30, name2 = 31;
}

char* ownedText(const char* text) {
    auto* copy = static_cast<char*>(allocMem(static_cast<int32_t>(std::strlen(text)) + 1));
    std::strcpy(copy, text);
    return copy;
}

class TwoSamplePanel : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        first = SampleSummary{4.0, 10.5, 12, 1, ownedText("Mass (g)"), CharStyle{}};
        second = SampleSummary{2.25, 9.0, 12, 2, nullptr, CharStyle{}};
    }
    void TearDown() override {
        freeMem(first.name);
        freeMem(second.name);
        GraphWindowTest::TearDown();
    }
    int16_t run(std::vector<Step> steps, int16_t pairingImpossible = 0) {
        return runScripted(std::move(steps),
                           [&] { return editTwoSampleTests(&target, &first, &second, &switches, pairingImpossible); });
    }
    SampleSummary first{}, second{};
    TwoSampleSwitches switches{1, 0, 1, 1};
    QplWindow* target = reinterpret_cast<QplWindow*>(&switches); // overwritten when confirmed
};

Step type(int16_t i, const std::string& text) {
    return [i, text](QplForm* f) { formsteps::typeInto(f, i, text); };
}
Step press(int16_t i) {
    return [i](QplForm* f) { formsteps::click(f, i); };
}

// The samples as shown, a standard deviation typed as 3 stored as the
// variance 9, the names and counts taken as typed; the new-window entry
// chosen gives no window.
TEST_F(TwoSamplePanel, ShowsTheSamplesAndTakesThemBack) {
    std::vector<std::string> shown;
    bool checks[4] = {};
    const int16_t result = run({[&](QplForm* f) {
                                    for (int16_t i : {item::name1, item::mean1, item::deviation1, item::count1,
                                                      item::name2, item::mean2, item::deviation2, item::count2})
                                        shown.push_back(formsteps::fieldText(f, i));
                                    int k = 0;
                                    for (int16_t i : {item::independentMeans, item::independentVariances,
                                                      item::pairedMeans, item::pairedVariances})
                                        checks[k++] = isFormItemChecked(f, i) != 0;
                                },
                                type(item::deviation1, "3"), type(item::name2, "Second sample"),
                                type(item::count2, "15"), type(item::mean2, "-2.5"), press(item::ok)});
    ASSERT_EQ(result, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Mass (g)", "10.5", "2", "12", "", "9", "1.5", "12"}));
    EXPECT_TRUE(checks[0]);
    EXPECT_TRUE(checks[1]);
    EXPECT_FALSE(checks[2]);
    EXPECT_FALSE(checks[3]);
    EXPECT_EQ(first.variance, 9.0);
    EXPECT_EQ(first.mean, 10.5);
    EXPECT_STREQ(first.name, "Mass (g)");
    EXPECT_STREQ(second.name, "Second sample");
    EXPECT_EQ(second.count, 15);
    EXPECT_EQ(second.mean, -2.5);
    EXPECT_EQ(second.variance, 2.25);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(switches.independentTests, 1);
    EXPECT_EQ(switches.pairedTests, 0);
    EXPECT_EQ(switches.meanTests, 1);
    EXPECT_EQ(switches.varianceTests, 1);
    EXPECT_TRUE(shownMessageIds().empty());
}

// A field left as it was shown keeps the sample's own value, not the six
// digits the field shows; a retyped one takes the typed number.
TEST_F(TwoSamplePanel, UntouchedFieldsKeepTheirExactValues) {
    first.mean = 10.123456789;
    first.variance = 2.0;
    second.mean = 1.0 / 3.0;
    std::string shownMean;
    const int16_t result = run({[&](QplForm* f) { shownMean = formsteps::fieldText(f, item::mean1); },
                                type(item::mean2, "0.25"), press(item::ok)});
    ASSERT_EQ(result, 1);
    EXPECT_EQ(shownMean, "10.1235");
    EXPECT_EQ(first.mean, 10.123456789);
    EXPECT_EQ(first.variance, 2.0);
    EXPECT_EQ(second.mean, 0.25);
    EXPECT_EQ(second.variance, 2.25);
}

// Two values in a sample with a test checked: the message, and the panel
// stays open until the count is corrected or no test is left.
TEST_F(TwoSamplePanel, ATestNeedsThreeValuesInEachSample) {
    bool stillOpen = false;
    const int16_t result = run({type(item::count2, "2"), press(item::ok),
                                [&](QplForm* f) { stillOpen = formsteps::fieldText(f, item::count2) == "2"; },
                                type(item::count2, "3"), press(item::ok)});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::testsNeedThreeValues});
    EXPECT_EQ(ids::analysis::testsNeedThreeValues, StringId(0x0EA100C5));
    EXPECT_EQ(second.count, 3);
}

// All tests unchecked: confirmed with every switch cleared, whatever the
// counts.
TEST_F(TwoSamplePanel, NoTestCheckedClearsEverySwitch) {
    switches = TwoSampleSwitches{1, 1, 1, 1};
    const int16_t result =
        run({press(item::independentMeans), press(item::independentVariances), press(item::pairedMeans),
             press(item::pairedVariances), type(item::count1, "0"), press(item::ok)});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(switches.independentTests, 0);
    EXPECT_EQ(switches.pairedTests, 0);
    EXPECT_EQ(switches.meanTests, 0);
    EXPECT_EQ(switches.varianceTests, 0);
    EXPECT_EQ(first.count, 0);
    EXPECT_TRUE(shownMessageIds().empty());
}

// Without pairing the paired tests cannot be checked (a click does
// nothing); with it they set the paired switch.
TEST_F(TwoSamplePanel, PairedTestsOnlyWhenPairingIsPossible) {
    switches = TwoSampleSwitches{1, 1, 1, 1};
    bool enabled[2] = {true, true};
    const int16_t refused = run({[&](QplForm* f) {
                                     enabled[0] = formsteps::enabled(f, item::pairedMeans);
                                     enabled[1] = formsteps::enabled(f, item::pairedVariances);
                                 },
                                 press(item::pairedMeans), press(item::ok)},
                                1);
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(enabled[0]);
    EXPECT_FALSE(enabled[1]);
    EXPECT_EQ(switches.pairedTests, 0);
    EXPECT_EQ(switches.independentTests, 1);

    switches = TwoSampleSwitches{0, 0, 0, 0};
    EXPECT_EQ(run({press(item::pairedVariances), press(item::ok)}), 1);
    EXPECT_EQ(switches.pairedTests, 1);
    EXPECT_EQ(switches.varianceTests, 1);
    EXPECT_EQ(switches.independentTests, 0);
    EXPECT_EQ(switches.meanTests, 0);
}

// The list offers a new window and the graph windows open; the one chosen
// comes back. Cancel changes nothing.
TEST_F(TwoSamplePanel, ReportWindowFromTheList) {
    QplWindow* a = openNew();
    QplWindow* b = openNew();
    ASSERT_TRUE(a && b);
    std::vector<std::string> entries;
    const int16_t result = run({[&](QplForm* f) { entries = listTexts(f, item::target); },
                                [](QplForm* f) { formsteps::clickEntry(f, item::target, 2); }, press(item::ok)});
    ASSERT_EQ(result, 1);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "Untitled");
    EXPECT_EQ(target, b);

    const SampleSummary before = first;
    target = nullptr;
    EXPECT_EQ(run({type(item::mean1, "99"), [](QplForm* f) { formsteps::click(f, item::cancel); }}), 0);
    EXPECT_EQ(first.mean, before.mean);
    EXPECT_EQ(first.name, before.name);
    EXPECT_EQ(target, nullptr);
}

} // namespace
} // namespace twosamplepanel_test

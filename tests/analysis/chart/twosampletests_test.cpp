// The two-sample tests of a table selection: the statistics against R, the
// report's lines in the limiting cases, and the report placed in a graph
// window through the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/chart/twosampletests.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/chartnames.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/textplacement.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/model/element.h"
#include "graph/model/elementclass.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "tests/analysis/chart/selectionfixture.h"
#include "tests/support/allocfail.h"
#include "tests/table/window/formsteps.h"

using namespace analysis;
using selectionfixture::Column;

namespace twosampletests_test {
namespace {

using Step = std::function<void(QplForm*)>;

// Samples as the panel leaves them.
SampleSummary sample(double mean, double variance, int32_t count, int32_t column = 0) {
    return SampleSummary{variance, mean, count, column, nullptr, CharStyle{}};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<QplWindow*> graphWindows() {
    std::vector<QplWindow*> out;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->type == qpltype::document && w->kindCode == kGraphWindowKind && graphDocumentOf(w)) out.push_back(w);
    return out;
}

class TwoSampleTests : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        ASSERT_EQ(initGraphEditor(), 1);
        saved = twoSampleSwitches();
    }
    void TearDown() override {
        twoSampleSwitches() = saved;
        for (SampleSummary* s : {&first, &second}) freeMem(s->name);
        // The report windows close without the question about their changes.
        std::vector<QplWindow*> frames;
        for (QplWindow* w : graphWindows()) frames.push_back(w);
        for (QplWindow* w : frames) {
            graphDocumentOf(w)->modified = 0;
            destroyWindow(w);
        }
        win::test::processPending();
        setGraphEditorOps(nullptr);
        clearElementClasses();
        SelectionTest::TearDown();
    }
    // The samples of the chart's columns.
    void samplesOf(Chart* c) {
        for (SampleSummary* s : {&first, &second}) freeMem(s->name);
        ASSERT_EQ(findTwoSamples(c, &first, &second), 1);
    }
    std::string meansText(Chart* c, int16_t independent) {
        std::string text;
        EXPECT_EQ(compareMeans(c, independent, first, second, &text), 1);
        return text;
    }
    std::string variancesText(Chart* c, int16_t independent) {
        std::string text;
        EXPECT_EQ(compareVariances(c, independent, first, second, &text), 1);
        return text;
    }
    SampleSummary first{}, second{};
    TwoSampleSwitches saved{};
};

// The texts of the text elements of a graph window's document.
std::vector<std::string> textsOf(QplWindow* frame) {
    std::vector<std::string> out;
    GraphDocument* d = graphDocumentOf(frame);
    if (!d) return out;
    for (int32_t i = 1; i <= countRecords(d->elements, 0); ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::text) continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        out.emplace_back(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
    return out;
}

// Student's, Welch's and the paired t, Fisher's F and Pearson's r of two
// paired samples of 30 values equal R's t.test, var.test and cor.test.
TEST_F(TwoSampleTests, StatisticsEqualR) {
    const auto r = selectionfixture::readReferences("selection_statistics_r.txt");
    const auto pairs = selectionfixture::readColumns("two_samples.txt");
    Chart* c = chart({{"a", 1, pairs[0]}, {"b", 1, pairs[1]}});
    samplesOf(c);
    EXPECT_EQ(first.count, 30);
    EXPECT_EQ(second.count, 30);
    EXPECT_EQ(first.column, 1);
    EXPECT_EQ(second.column, 2);
    EXPECT_STREQ(first.name, "a");
    EXPECT_NEAR(first.mean, r.at("a.mean"), 1e-12);
    EXPECT_NEAR(std::sqrt(second.variance), r.at("b.sd"), 1e-12);

    const TTestResult student = studentT(first, second);
    EXPECT_NEAR(student.t, r.at("student.t"), 1e-6);
    EXPECT_EQ(student.df, r.at("student.df"));
    EXPECT_NEAR(student.p, r.at("student.p"), 1e-6);
    const TTestResult welch = welchT(first, second);
    EXPECT_NEAR(welch.t, r.at("welch.t"), 1e-6);
    EXPECT_EQ(welch.df, r.at("welch.df"));
    EXPECT_NEAR(welch.p, r.at("welch.p"), 1e-6);
    TTestResult paired{};
    double covariance = 0;
    int32_t n = 0;
    ASSERT_EQ(pairedT(c, first, second, &paired, &covariance, &n), 1);
    EXPECT_EQ(n, 30);
    EXPECT_NEAR(paired.t, r.at("paired.t"), 1e-6);
    EXPECT_EQ(paired.df, r.at("paired.df"));
    EXPECT_NEAR(paired.p, r.at("paired.p"), 1e-6);
    // R divides the first variance by the second; ours puts the larger on top.
    const FTestResult f = fisherF(first, second);
    EXPECT_NEAR(f.f, 1 / r.at("fisher.f"), 1e-6);
    EXPECT_EQ(f.df1, r.at("fisher.df2"));
    EXPECT_EQ(f.df2, r.at("fisher.df1"));
    EXPECT_NEAR(f.p, r.at("fisher.p"), 1e-6);
    double pearson = 0;
    ASSERT_EQ(pearsonCorrelation(c, first, second, &pearson, &n), 1);
    EXPECT_NEAR(pearson, r.at("pearson.r"), 1e-12);
    const double df = r.at("pearson.df");
    const double tr = pearson * std::sqrt(df / (1 - pearson * pearson));
    EXPECT_NEAR(twoTailedTProbability(df, tr), r.at("pearson.p"), 1e-6);

    // The lines of the report show them, t with its sign: the first sample's
    // mean is the smaller.
    EXPECT_EQ(meansText(c, 1),
              "\n\nComparison of means for two independent distributions with same std. deviation:\n"
              "df = 58 \tStudent's t = -3.4321 \tError prob. (two tailed) = 0.0011"
              "\n\nComparison of means for two independent distributions with different std. deviation:\n"
              "df = 54 \tWelch's t = -3.4321 \tError prob. (two tailed) = 0.0012");
    EXPECT_TRUE(contains(meansText(c, 0), "df = 29 \tCovariance = "));
    EXPECT_TRUE(contains(meansText(c, 0), "\tStudent's t = -5.8714 \tError prob. (two tailed) = 0.0000"));
    EXPECT_EQ(variancesText(c, 1), "\n\nComparison of variances for two independent distributions:\n"
                                   "df1 = 29 \tdf2 = 29 \tFisher's F = 1.6992 \tError prob. (two tailed) = 0.1594");
    EXPECT_TRUE(contains(variancesText(c, 0), "df = 28 \t Pearson's r = 0.6816 \tError prob. (two tailed) = 0.0000 "
                                              "\n\t\tFerguson's t = "));
}

// The limiting cases of the report's lines.
TEST_F(TwoSampleTests, LimitingCasesOfTheLines) {
    // Equal variances and counts: F = 1, p = 1.
    first = sample(1, 4, 12);
    second = sample(3, 4, 12);
    const FTestResult equal = fisherF(first, second);
    EXPECT_EQ(equal.f, 1.0);
    EXPECT_NEAR(equal.p, 1.0, 1e-12);
    // A variance of 0 counts as 1e-10: F stays finite and shows as >300.
    first = sample(1, 1, 3);
    second = sample(5, 0, 3);
    const FTestResult flat = fisherF(first, second);
    EXPECT_EQ(flat.f, 1e10);
    EXPECT_TRUE(contains(variancesText(nullptr, 1), "Fisher's F = >300.0000 \tError prob. (two tailed) = 0.0000"));
    // Welch's degrees for V1/N1 = V2/N2, N1 = N2 = 10: 18.
    first = sample(1, 2, 10);
    second = sample(2, 2, 10);
    EXPECT_EQ(welchT(first, second).df, 18);
    // Unequal counts and variances: an integer below N1 + N2 - 2.
    first = sample(1, 9, 5);
    second = sample(2, 1, 40);
    EXPECT_EQ(welchT(first, second).df, 4);
    // No spread at all: t beyond 2000 with p 0, with the sign of the
    // difference, or 0 with p 1 for equal means.
    first = sample(5, 0, 4);
    second = sample(3, 0, 4);
    EXPECT_TRUE(contains(meansText(nullptr, 1), "Student's t = >2000.0000 \tError prob. (two tailed) = 0.0000"));
    first = sample(3, 0, 4);
    second = sample(5, 0, 4);
    for (const TTestResult& t : {studentT(first, second), welchT(first, second)}) {
        EXPECT_EQ(t.beyond, 1);
        EXPECT_EQ(t.p, 0.0);
        EXPECT_LT(t.t, 0.0);
    }
    EXPECT_TRUE(contains(meansText(nullptr, 1), "Student's t = <-2000.0000 \tError prob. (two tailed) = 0.0000"));
    EXPECT_TRUE(contains(meansText(nullptr, 1), "Welch's t = <-2000.0000 \tError prob. (two tailed) = 0.0000"));
    second = sample(3, 0, 4);
    for (const TTestResult& t : {studentT(first, second), welchT(first, second)}) {
        EXPECT_EQ(t.beyond, 0);
        EXPECT_EQ(t.t, 0.0);
        EXPECT_EQ(t.p, 1.0);
    }
    EXPECT_EQ(welchT(first, second).df, 6);
}

// Paired samples: r of +1 and -1 with equal variances give Ferguson's t
// beyond 2000; two common rows abort both paired tests with their count.
TEST_F(TwoSampleTests, PairedSamples) {
    struct Case {
        std::vector<double> a, b;
        const char* r;
    };
    for (const Case& k :
         {Case{{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, "-1.0000"}, Case{{1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}, "1.0000"}}) {
        Chart* c = chart({{"a", 1, k.a}, {"b", 1, k.b}});
        samplesOf(c);
        const std::string text = variancesText(c, 0);
        EXPECT_TRUE(contains(text, std::string("Pearson's r = ") + k.r)) << text;
        EXPECT_TRUE(contains(text, "Ferguson's t = >2000.0000 \tError prob. (two tailed) = 0.0000")) << text;
    }
    Chart* c = chart({{"a", 1, {1, 2, 3, kMissingValue, kMissingValue}}, {"b", 1, {kMissingValue, 2, 3, 4, 5}}});
    samplesOf(c);
    EXPECT_EQ(first.count, 3);
    EXPECT_EQ(second.count, 4);
    EXPECT_TRUE(contains(meansText(c, 0), "To compute the covariance there must be at least 3 values common to both "
                                          "distributions. n is 2. Test aborted!"));
    EXPECT_TRUE(contains(variancesText(c, 0), "To compute Pearson's r N must be at least 3 values common to both "
                                              "distributions. N is 2. Test aborted!"));
    double r = 5;
    int32_t n = 0;
    EXPECT_EQ(pearsonCorrelation(c, first, second, &r, &n), 0);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(n, 2);
}

// The samples: the first two value columns; a column of fewer than 3
// values counts 0; without a second column, sample 2 keeps 2, 2, 0.
TEST_F(TwoSampleTests, SamplesOfTheSelection) {
    Chart* one = chart({{"x", 2, {1, 2, 3, 4}}, {"only", 1, {1, 2, 3, 4}}});
    samplesOf(one);
    EXPECT_EQ(first.column, 2);
    EXPECT_EQ(first.count, 4);
    EXPECT_EQ(second.mean, 2.0);
    EXPECT_EQ(second.variance, 2.0);
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(second.name, nullptr);
    Chart* shortColumn = chart({{"short", 1, {1, 2}}, {"long", 1, {4, 5, 6}}});
    samplesOf(shortColumn);
    EXPECT_EQ(first.count, 0);
    EXPECT_EQ(first.mean, 0.0);
    EXPECT_EQ(first.variance, 0.0);
    EXPECT_EQ(first.column, 0);
    EXPECT_EQ(first.name, nullptr);
    EXPECT_EQ(second.count, 3);
    EXPECT_STREQ(second.name, "long");
    // A name in markup comes as plain text.
    Chart* marked = chart({{"/suA/sn", 1, {1, 2, 3}}, {"B", 1, {4, 5, 6}}});
    samplesOf(marked);
    EXPECT_STREQ(first.name, "A");
}

// The command: the panel shows the samples; confirmed, the report lands in
// a new graph window (or the one chosen), its markup with the names, the
// sample block and the chosen tests. Without pairing the paired tests stay
// off; a pipe or macro session gets no panel.
TEST_F(TwoSampleTests, ReportGoesToTheChosenGraphWindow) {
    const auto pairs = selectionfixture::readColumns("two_samples.txt");
    // Markup names: "a//b" is the plain "a/b", whose slash the report's
    // markup doubles again.
    Chart* c = chart({{"a//b", 1, pairs[0]}, {"Zweite Stichprobe \x84", 1, pairs[1]}});
    twoSampleSwitches() = TwoSampleSwitches{1, 0, 1, 1};
    const size_t before = graphWindows().size();
    std::string shownName;
    const int16_t done = runScripted(
        {[&](QplForm* f) { shownName = formsteps::fieldText(f, 30); }, [](QplForm* f) { formsteps::click(f, 2); }},
        [&] { return runTwoSampleTests(nullptr, c, 0); });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(shownName, "a/b");
    const auto windows = graphWindows();
    ASSERT_EQ(windows.size(), before + 1);
    QplWindow* report = windows.back();
    const auto texts = textsOf(report);
    ASSERT_EQ(texts.size(), 1u);
    const std::string& text = texts[0];
    EXPECT_TRUE(contains(text, "\tN = 30 \tMean:     9.297433 \tstd. deviation     1.492242")) << text;
    EXPECT_TRUE(contains(text, "a/b:\n\tN = 30")) << text;
    EXPECT_TRUE(contains(text, "Zweite Stichprobe \x84:\n\tN = 30")) << text;
    EXPECT_TRUE(contains(text, "Student's t = -3.4321")) << text;
    EXPECT_TRUE(contains(text, "Welch's t = -3.4321")) << text;
    EXPECT_TRUE(contains(text, "Fisher's F = 1.6992")) << text;
    EXPECT_FALSE(contains(text, "paired")) << text;
    EXPECT_EQ(c->stateFlags & chartstate::resultWriteFailed, 0u);

    // The paired tests into the same window, chosen in the list; only the
    // variances.
    twoSampleSwitches() = TwoSampleSwitches{0, 1, 0, 1};
    const int16_t again = runScripted({[&](QplForm* f) {
                                           const auto entries = listTexts(f, 28);
                                           ASSERT_EQ(entries.size(), windows.size() + 1);
                                           formsteps::clickEntry(f, 28, static_cast<int32_t>(entries.size()) - 1);
                                       },
                                       [](QplForm* f) { formsteps::click(f, 2); }},
                                      [&] { return runTwoSampleTests(nullptr, c, 0); });
    EXPECT_EQ(again, 1);
    EXPECT_EQ(graphWindows().size(), windows.size());
    const auto both = textsOf(report);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(contains(both[1], "Comparison of variances for two distributions with paired samples:")) << both[1];
    EXPECT_FALSE(contains(both[1], "Comparison of means")) << both[1];

    // Unattended: no panel, the report in a new window.
    twoSampleSwitches() = TwoSampleSwitches{1, 0, 1, 0};
    EXPECT_EQ(runTwoSampleTests(nullptr, c, 1), 1);
    EXPECT_EQ(graphWindows().size(), windows.size() + 1);
    // A sample too short to test: pairing off, and unattended nothing runs.
    Chart* shortOne = chart({{"a", 1, {1, 2}}, {"b", 1, {4, 5, 6}}});
    twoSampleSwitches() = TwoSampleSwitches{1, 1, 1, 1};
    EXPECT_EQ(runTwoSampleTests(nullptr, shortOne, 1), 1);
    EXPECT_EQ(twoSampleSwitches().pairedTests, 0);
    EXPECT_EQ(graphWindows().size(), windows.size() + 1);
}

// The report's markup: each name (its slashes doubled) followed by the
// default text style and ":", then the sample lines and the blocks of the
// chosen tests in their order.
TEST_F(TwoSampleTests, ReportMarkup) {
    first = sample(1.5, 4, 10, 1);
    second = sample(2.5, 9, 12, 2);
    first.name = static_cast<char*>(allocMem(8));
    std::strcpy(first.name, "x/y");
    CharStyle style = defaultCharStyle();
    char* styled = nullptr;
    ASSERT_EQ(makeStyledText(&styled, ":\n", style), 1);
    const std::string colon = styled;
    freeMem(styled);
    EXPECT_EQ(colon.substr(0, 4), "/fc{");
    const std::string text = buildTwoSampleReport(nullptr, first, second, TwoSampleSwitches{1, 0, 1, 1});
    const std::string head = "x//y" + colon + "\tN = 10 \tMean:     1.500000 \tstd. deviation     2.000000\n" +
                             "\tN = 12 \tMean:     2.500000 \tstd. deviation     3.000000";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const size_t means = text.find("Comparison of means for two independent distributions with same");
    const size_t welch = text.find("with different std. deviation");
    const size_t variances = text.find("Comparison of variances for two independent");
    EXPECT_TRUE(means != std::string::npos && means < welch && welch < variances && variances != std::string::npos);
    EXPECT_EQ(buildTwoSampleReport(nullptr, first, second, TwoSampleSwitches{1, 1, 0, 0}), "");
}

// A report that cannot be placed (memory runs out on the way) sets the
// chart's resultWriteFailed bit and answers 0; nothing is left behind.
TEST_F(TwoSampleTests, AReportThatCannotBePlacedFails) {
    const auto pairs = selectionfixture::readColumns("two_samples.txt");
    int failures = 0;
    for (int after = 1; after < 200; after += 3) {
        Chart* c = chart({{"a", 1, pairs[0]}, {"b", 1, pairs[1]}});
        twoSampleSwitches() = TwoSampleSwitches{1, 1, 1, 1};
        failAllocation(after);
        const int16_t done = runTwoSampleTests(nullptr, c, 1);
        failAllocation(0);
        if (done) {
            EXPECT_EQ(c->stateFlags & chartstate::resultWriteFailed, 0u) << after;
            continue;
        }
        ++failures;
        EXPECT_NE(c->stateFlags & chartstate::resultWriteFailed, 0u) << after;
    }
    EXPECT_GT(failures, 0);
}

} // namespace
} // namespace twosampletests_test

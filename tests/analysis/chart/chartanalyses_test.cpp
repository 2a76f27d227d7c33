// The analyses that replace a chart's data (Fourier transform, spectra,
// periodogram) and the Fourier filter of a curve, on charts built here.
#include <gtest/gtest.h>

#include <chrono>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/chart/charttransform.h"
#include "analysis/chart/curvefilter.h"
#include "analysis/chart/lombchart.h"
#include "analysis/lombperiodogram.h"
#include "analysis/chart/powerspectrum.h"
#include "analysis/chart/storecolumns.h"
#include "analysis/filterrecord.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/columntypecounts.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

using namespace analysis;

namespace {

constexpr uint32_t kFft = 0x8000 | 0x40000;
constexpr uint32_t kMem = 0x8000 | 0x80000;

// A chart of one curve: column 1 the abscissa (ColumnType 2), column 2 the
// values (1), further columns of ColumnType 1 when asked.
class TestChart {
public:
    TestChart(const std::vector<double>& x, const std::vector<double>& y, int32_t columns = 2) {
        // The titles and reports take their texts from the program's library.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        EXPECT_EQ(libraryOpen, 1);
        chart_ = static_cast<Chart*>(allocMem(sizeof(Chart)));
        ChartDataStore& s = chart_->dataStore;
        s.rows = static_cast<int32_t>(y.size());
        s.columns = columns;
        s.cells = static_cast<double**>(allocMatrix(s.rows + 1, columns + 1, sizeof(double)));
        for (int32_t c = 1; c <= columns; ++c) s.cells[0][c] = c == 1 && !x.empty() ? 2 : 1;
        for (int32_t r = 1; r <= s.rows; ++r)
            for (int32_t c = 1; c <= columns; ++c) s.cells[r][c] = kMissingValue;
        for (int32_t r = 1; r <= s.rows; ++r) {
            if (!x.empty()) s.cells[r][1] = x[r - 1];
            s.cells[r][2] = y[r - 1];
        }
        chart_->curveCount = 1;
        chart_->kindFlags = kFft;
        ChartCurve& c1 = chart_->slots[1];
        c1.xAxis = 1;
        c1.yAxis = 4;
        c1.xColumn = x.empty() ? 0 : 1;
        c1.yColumn = 2;
        chart_->slots[2] = c1;
        chart_->axes[0].placement = 1;
        installMessageRecorder();
        clearShownMessages();
    }
    ~TestChart() { freeChart(chart_, 1); }
    TestChart(const TestChart&) = delete;
    TestChart& operator=(const TestChart&) = delete;
    Chart* operator->() const { return chart_; }
    Chart* get() const { return chart_; }
    double cell(int32_t r, int32_t c) const { return chart_->dataStore.cells[r][c]; }
    int32_t rowsWith(int32_t c) const {
        int32_t n = 0;
        for (int32_t r = 1; r <= chart_->dataStore.rows; ++r) n += isMissingValue(cell(r, c)) ? 0 : 1;
        return n;
    }

private:
    Chart* chart_;
};

std::vector<double> rowNumbers(int n, double from = 1, double step = 1) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(from + i * step);
    return v;
}

std::vector<double> cosine(int n, double amplitude, double cycles, int length) {
    std::vector<double> v;
    for (int j = 0; j < n; ++j) v.push_back(amplitude * std::cos(2 * std::numbers::pi * cycles * j / length));
    return v;
}

// Spectrum of one curve through computeSpectrumChart with a copy as the
// saved store.
int16_t spectrumOf(TestChart& t) {
    ChartDataStore* saved = copyDataStore(nullptr, &t->dataStore, nullptr, 1);
    const int16_t done = computeSpectrumChart(t.get(), saved);
    releaseDataStore(saved, 1);
    return done;
}

} // namespace

TEST(PowerSpectrum, EightValuesGiveFiveLinesAndSevenAreTooFew) {
    TestChart eight(rowNumbers(8, 0, 0.5), cosine(8, 1, 1, 8));
    ASSERT_EQ(spectrumOf(eight), 1);
    EXPECT_TRUE(shownMessageIds().empty());
    const double span = 8 * 0.5;
    ASSERT_EQ(eight.rowsWith(2), 5);
    for (int r = 1; r <= 5; ++r) EXPECT_DOUBLE_EQ(eight.cell(r, 1), (r - 1) / span) << r;
    EXPECT_EQ(eight->curveCount, 2);
    EXPECT_EQ(eight->slots[2].yColumn, 3) << "the phase column was added";

    TestChart seven(rowNumbers(7), cosine(7, 1, 1, 8));
    const std::vector<double> before(seven->dataStore.cells[3], seven->dataStore.cells[3] + 3);
    ASSERT_EQ(spectrumOf(seven), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::fitNeedsTwoPoints});
    EXPECT_EQ(seven.cell(3, 2), before[2]);
}

TEST(PowerSpectrum, ACosineOnOneLineShowsItsAmplitude) {
    TestChart t(rowNumbers(64), cosine(64, 2.5, 5, 64));
    ASSERT_EQ(spectrumOf(t), 1);
    EXPECT_NEAR(t.cell(6, 2), 2.5, 1e-12);
    EXPECT_NEAR(t.cell(5, 2), 0.0, 1e-12);
    t->templateCurve.filterFlags = filteropt::powerSpectrum;
    TestChart power(rowNumbers(64), cosine(64, 2.5, 5, 64));
    power->templateCurve.filterFlags = filteropt::powerSpectrum;
    power->kindFlags = kFft;
    ASSERT_EQ(spectrumOf(power), 1);
    EXPECT_NEAR(power.cell(6, 2), 6.25, 1e-11);
}

TEST(PowerSpectrum, PeriodsLeaveTheFirstRowWithoutAbscissa) {
    TestChart t(rowNumbers(16), cosine(16, 1, 2, 16));
    t->kindFlags = kFft;
    t->templateCurve.filterFlags = filteropt::periodUnits;
    ASSERT_EQ(spectrumOf(t), 1);
    // Rows are sorted by the abscissa afterwards: the empty one goes last.
    EXPECT_TRUE(isMissingValue(t.cell(9, 1)));
    EXPECT_DOUBLE_EQ(t.cell(1, 1), 16.0 / 8);
}

TEST(PowerSpectrum, FewRowsOnAnUnusedBottomAxisGetDropLines) {
    for (const int rows : {40, 64}) {
        TestChart t(rowNumbers(rows), cosine(rows, 1, 3, rows));
        t->kindFlags = kFft;
        t->axes[0].placement = 0;
        ASSERT_EQ(spectrumOf(t), 1);
        EXPECT_EQ((t->slots[1].options & 0x4000) != 0, rows < 50) << rows;
    }
}

TEST(PowerSpectrum, TheMaxEntropyOrderIsLoweredToTheValuesAndStays) {
    std::vector<double> y;
    for (int i = 0; i < 20; ++i) y.push_back(std::sin(i * 0.7) + 0.1 * i * (i % 3));
    TestChart t(rowNumbers(20), y);
    t->kindFlags = kMem;
    setMemOrder(&t->templateCurve, 50);
    t->templateCurve.curveWord2 = 10;
    t->axes[0].placement = 0;
    ASSERT_EQ(spectrumOf(t), 1);
    EXPECT_EQ(getMemOrder(&t->templateCurve), 19);
    EXPECT_EQ(t.rowsWith(2), 11);
    EXPECT_DOUBLE_EQ(t.cell(11, 1), 0.5);
}

// The largest and the negative orders a file can hold, on a long series
// with the most steps: the order is the series' length less one (or 1), so
// that the spectrum's sums at each step stay that long. Taken as given, the
// 32,767 poles cost every one of the 32,768 steps 32 times the work.
TEST(PowerSpectrum, AHugeMaxEntropyOrderOnALongSeriesIsLoweredAndStaysFast) {
    struct Case {
        int16_t order;
        int16_t expected;
    };
    const Case cases[] = {{32767, 999}, {-32768, 1}};
    for (const Case& c : cases) {
        std::vector<double> y;
        for (int i = 0; i < 1000; ++i) y.push_back(std::sin(i * 0.3) + 0.01 * (i % 7));
        TestChart t(rowNumbers(1000), y);
        t->kindFlags = kMem;
        setMemOrder(&t->templateCurve, c.order);
        t->templateCurve.curveWord2 = 32767;
        t->axes[0].placement = 0;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(spectrumOf(t), 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(getMemOrder(&t->templateCurve), c.expected);
        EXPECT_EQ(t.rowsWith(2), 32768);
        // About 0.3 s in the sanitizer build; 10 s with the order as given.
        EXPECT_LT(seconds, 3.0) << c.order;
    }
}

TEST(PowerSpectrum, MissingCellsAndConstantColumnsLeaveTheData) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        StringId message;
    };
    const double m = kMissingValue;
    const Case cases[] = {
        {"missing value", rowNumbers(9), {1, 2, m, 4, 5, 6, 7, 8, 9}, ids::analysis::emptyChartCell},
        {"constant values", rowNumbers(9), std::vector<double>(9, 3.0), ids::analysis::constantSpectrumColumn},
        {"one row", rowNumbers(1), {4}, ids::analysis::fitNeedsTwoPoints},
    };
    for (const Case& c : cases) {
        TestChart t(c.x, c.y);
        ASSERT_EQ(spectrumOf(t), 1) << c.name;
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{c.message}) << c.name;
        EXPECT_EQ(t.cell(1, 2), c.y[0]) << c.name;
    }
}

// Input that gives no spectrum is drawn as the data it is: its columns and
// axes keep their names (no "Frequency" under a column of lengths), and it
// gets no drop lines or phase curve. Input that does give one is titled.
TEST(PowerSpectrum, InputRefusedKeepsItsNamesAndGetsNoSpectrumDress) {
    constexpr uint32_t kDropLines = 0x4000;
    auto title = [](const ChartAxis& axis) { return std::string(axis.titleText ? axis.titleText : ""); };
    struct Case {
        const char* name;
        int rows;
        bool refused;
    };
    for (const Case c : {Case{"six values", 6, true}, Case{"eight values", 8, false}}) {
        const std::vector<double> lengths{2.5, 3.1, 4.8, 4.2, 6.0, 7.3, 6.6, 8.1};
        TestChart t(rowNumbers(c.rows), std::vector<double>(lengths.begin(), lengths.begin() + c.rows));
        t->axes[0].placement = 0; // axes not in use take the spectrum's titles
        ASSERT_TRUE(setColumnName(t->dataStore, 1, "Höhe"));
        ASSERT_TRUE(setColumnName(t->dataStore, 2, "Länge"));
        ASSERT_EQ(spectrumOf(t), 1) << c.name;
        if (c.refused) {
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::fitNeedsTwoPoints}) << c.name;
            EXPECT_STREQ(getColumnName(t->dataStore, 1), "Höhe");
            EXPECT_STREQ(getColumnName(t->dataStore, 2), "Länge");
            EXPECT_EQ(title(t->axes[0]), "");
            EXPECT_EQ(title(t->axes[3]), "");
            EXPECT_EQ(t->slots[1].options & kDropLines, 0u);
            EXPECT_EQ(t->curveCount, 1);
            EXPECT_EQ(t.cell(6, 2), 7.3) << "the data stay as loaded";
        } else {
            EXPECT_TRUE(shownMessageIds().empty()) << c.name;
            EXPECT_STRNE(getColumnName(t->dataStore, 1), "Höhe");
            EXPECT_EQ(title(t->axes[3]), "FFT spectrum: Amplitude");
            EXPECT_NE(t->slots[1].options & kDropLines, 0u);
        }
    }
}

// Every allocation the spectrum makes is made to fail in turn: it either
// goes on without it (the sort of the rows) or fails the chart with
// resultWriteFailed.
TEST(PowerSpectrum, ALackOfMemorySetsResultWriteFailed) {
    int failures = 0;
    for (int n = 1; n < 50; ++n) {
        TestChart t(rowNumbers(16), cosine(16, 1, 2, 16));
        ChartDataStore* saved = copyDataStore(nullptr, &t->dataStore, nullptr, 1);
        failAllocation(n);
        const int16_t done = computeSpectrumChart(t.get(), saved);
        const bool failed = allocationFailed();
        failAllocation(0);
        releaseDataStore(saved, 1);
        if (!failed) break;
        EXPECT_EQ(done == 0, (t->stateFlags & chartstate::resultWriteFailed) != 0) << n;
        failures += done == 0 ? 1 : 0;
    }
    EXPECT_GT(failures, 0);
}

TEST(FourierTransform, ValidRowCountsOfTwoToTheKPlusOne) {
    struct Case {
        int rows;
        int points; // 0: refused
    };
    for (const Case c : {Case{3, 2}, Case{5, 4}, Case{4, 0}, Case{6, 0}}) {
        TestChart t(rowNumbers(c.rows, -(c.rows / 2)), rowNumbers(c.rows));
        EXPECT_EQ(transformChartData(t.get()), c.points ? 1 : 0) << c.rows;
        if (c.points) {
            EXPECT_EQ(t.rowsWith(2), c.points) << c.rows;
            EXPECT_TRUE(shownMessageIds().empty());
        } else {
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::transformNeedsOddPowerRows});
        }
    }
}

// A real even input on −4..4: the transform is real; numpy's fft of the
// samples in wrap-around order, halved, is the reference, written here as
// the direct sum.
TEST(FourierTransform, AnEvenInputGivesHalfTheRealTransform) {
    std::vector<double> y;
    for (int i = -4; i <= 4; ++i) y.push_back(std::exp(-0.3 * i * i));
    TestChart t(rowNumbers(9, -4), y);
    ASSERT_EQ(transformChartData(t.get()), 1);
    EXPECT_NE(t->templateCurve.filterFlags & filteropt::realInputOnly, 0u);
    for (int r = 1; r <= 8; ++r) {
        double want = 0;
        for (int j = 0; j < 8; ++j) {
            const int i = j <= 4 ? j : j - 8; // wrap-around
            want += std::exp(-0.3 * i * i) * std::cos(2 * std::numbers::pi * j * (r - 1) / 8);
        }
        EXPECT_NEAR(t.cell(r, 2), want / 2, 1e-12) << r;
        EXPECT_DOUBLE_EQ(t.cell(r, 1), r / 8.0) << r;
    }
    EXPECT_TRUE(isMissingValue(t.cell(9, 2)));
}

TEST(FourierTransform, AMissingCellNeverReachesTheTransform) {
    const double m = kMissingValue;
    // Six rows, one empty: five valid rows in order.
    TestChart t({-2, -1, 0, 0.5, 1, 2}, {1, 2, 3, m, 2, 1});
    ASSERT_EQ(transformChartData(t.get()), 1);
    EXPECT_EQ(t.rowsWith(2), 4);
    EXPECT_TRUE(std::isfinite(t.cell(1, 2)));
    EXPECT_DOUBLE_EQ(t.cell(1, 2), (3 + 2 + 1 + 2) / 2.0);
    TestChart two({-1, 0, 1}, {1, 2, 3}, 3);
    two->curveCount = 2;
    transformChartData(two.get());
    EXPECT_EQ(two->templateCurve.filterFlags & filteropt::realInputOnly, 0u);
}

namespace {

std::vector<double> unevenSamples(int n, std::vector<double>* y) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i) {
        x.push_back(i + 0.3 * std::sin(i * 1.7));
        y->push_back(std::sin(2 * std::numbers::pi * 0.2 * x.back()) + 0.2 * std::cos(i * 2.1));
    }
    return x;
}

} // namespace

TEST(LombChart, LevelsPeriodsAndColumns) {
    std::vector<double> y;
    const std::vector<double> x = unevenSamples(101, &y);
    TestChart t(x, y);
    setLombOversampling(&t->templateCurve, 1.0);
    t->templateCurve.shapeValues[5] = 101 / (2.0 * (x.back() - x.front()));
    t->previousKindFlags = t->kindFlags;
    ColumnTypeCounts counts{};
    ASSERT_EQ(computeLombChart(t.get(), &counts), 1);
    const ChartDataStore& s = t->dataStore;
    EXPECT_EQ(s.rows, 50);
    EXPECT_EQ(s.columns, 8);
    const double independent = 2.0 * 50 / 1.0;
    EXPECT_NEAR(t.cell(1, 8), std::log(2 * independent) / 50, 1e-12) << "p = 0.5 over ⌊101/2⌋";
    EXPECT_NEAR(t.cell(50, 3), std::log(1000 * independent) / 50, 1e-12);
    EXPECT_TRUE(isMissingValue(t.cell(2, 3)));
    EXPECT_EQ(counts.yTotal, 7);
    EXPECT_EQ(counts.x, 1);

    TestChart periods(x, y, 3);
    periods->templateCurve.filterFlags = filteropt::periodUnits | 0x8000;
    ASSERT_EQ(computeLombChart(periods.get(), &counts), 1);
    EXPECT_EQ(periods->dataStore.columns, 3) << "no significance lines keep the column count";
    ASSERT_GT(periods->dataStore.rows, 2);
    EXPECT_NEAR(periods.cell(2, 1) * t.cell(2, 1), 1.0, 1e-12);
    EXPECT_EQ(periods.cell(1, 3), 0.0);
}

TEST(LombChart, TooFewRowsOrOneAbscissaShowTheData) {
    for (const auto& [x, y] :
         {std::pair<std::vector<double>, std::vector<double>>{{1}, {2}}, {{3, 3, 3}, {1, 2, 3}}, {{}, {}}}) {
        TestChart t(x.empty() ? std::vector<double>{} : x, y.empty() ? std::vector<double>{1} : y);
        ColumnTypeCounts counts{};
        EXPECT_EQ(computeLombChart(t.get(), &counts), 1);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::fitNeedsTwoPoints});
        EXPECT_EQ(t->dataStore.rows, static_cast<int32_t>(y.empty() ? 1 : y.size()));
    }
}

// A periodogram whose grid would pass the limit is refused with the message
// that names the limit (not "out of memory"), and the chart shows its data.
TEST(LombChart, AGridPastTheLimitNamesTheLimit) {
    std::vector<double> y;
    const std::vector<double> x = unevenSamples(101, &y);
    for (double ofac : {2e5, 1e12}) {
        SCOPED_TRACE(ofac);
        TestChart t(x, y);
        setLombOversampling(&t->templateCurve, ofac);
        clearShownMessages();
        ColumnTypeCounts counts{};
        EXPECT_EQ(computeLombChart(t.get(), &counts), 1);
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::periodogramTooLarge});
        ASSERT_EQ(shownMessages().back().args.size(), 2u);
        EXPECT_EQ(shownMessages().back().args[1], std::to_string(analysis::kLombMostFrequencies));
        EXPECT_EQ(t->dataStore.rows, 101);
    }
}

TEST(LombChart, AOneColumnStoreGetsItsSecondColumn) {
    std::vector<double> y;
    unevenSamples(20, &y);
    TestChart t({}, y, 2);
    // One column of values, rows as abscissa.
    t->dataStore.columns = 1;
    t->dataStore.cells[0][1] = 1;
    for (int r = 1; r <= 20; ++r) t->dataStore.cells[r][1] = y[r - 1];
    t->templateCurve.filterFlags = 0x8000;
    ColumnTypeCounts counts{};
    ASSERT_EQ(computeLombChart(t.get(), &counts), 1);
    EXPECT_EQ(t->dataStore.columns, 2);
    EXPECT_EQ(t.cell(0, 1), 2);
    EXPECT_EQ(t.cell(0, 2), 1);
}

TEST(LombChart, ConstantValuesHaveNoPower) {
    TestChart t(rowNumbers(10, 0, 1.5), std::vector<double>(10, 0.7));
    ColumnTypeCounts counts{};
    ASSERT_EQ(computeLombChart(t.get(), &counts), 1);
    for (int r = 1; r <= t->dataStore.rows; ++r) EXPECT_EQ(t.cell(r, 2), 0.0) << r;
}

// The Fourier filter of a curve.
namespace {

struct FilterCase {
    TestChart chart;
    std::vector<double> x, y;
    FilterCase(const std::vector<double>& xs, const std::vector<double>& ys, uint32_t options)
        : chart(xs, ys), x{0.0}, y{0.0} {
        for (size_t i = 0; i < ys.size(); ++i) {
            x.push_back(xs.empty() ? i + 1.0 : xs[i]);
            y.push_back(ys[i]);
        }
        ChartCurve& c = chart->slots[1];
        c.filter = static_cast<CurveFilter*>(allocMem(sizeof(CurveFilter)));
        c.filterFlags = options;
        c.options5 |= 0x100000; // rows sorted by X
    }
    FilterRecord& record() { return *reinterpret_cast<FilterRecord*>(chart->slots[1].filter); }
    int16_t run() { return fftFilterCurve(chart.get(), &chart->slots[1], x.data(), y.data(), chart->dataStore.rows); }
};

std::vector<double> wave(int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(std::sin(i * 0.3) + 0.5 * std::sin(i * 2.5) + 0.05 * i);
    return v;
}

} // namespace

TEST(CurveFilter, TransformLengthsAndTooFewValues) {
    for (const auto& [n, options, length] : {std::tuple{100, filteropt::lowPass, 128},
                                             std::tuple{100, filteropt::lowPass | filteropt::truncateToPowerOfTwo, 64},
                                             std::tuple{4, filteropt::lowPass, 4}}) {
        FilterCase f(rowNumbers(n), wave(n), options);
        f.record().lowPassEdge = 0.1;
        ASSERT_EQ(f.run(), 1);
        EXPECT_EQ(f.record().transformLength, length) << n;
        EXPECT_TRUE(shownMessageIds().empty());
    }
    FilterCase three(rowNumbers(3), wave(3), filteropt::lowPass);
    three.record().lowPassEdge = 0.1;
    const std::vector<double> before = three.y;
    ASSERT_EQ(three.run(), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::fitNeedsTwoPoints});
    EXPECT_EQ(three.y, before);
}

TEST(CurveFilter, EdgesAreClampedAndBandsOrdered) {
    FilterCase f(rowNumbers(32, 0, 0.5), wave(32), filteropt::lowPass | filteropt::bandPass);
    f.record().lowPassEdge = 5.0; // above the Nyquist frequency 1
    f.record().passBands[0] = FilterBand{1, 0.6, 0.2, 1, 1};
    ASSERT_EQ(f.run(), 1);
    EXPECT_NEAR(f.record().lowPassEdge, 1.0, 1e-12);
    EXPECT_NEAR(f.record().passBands[0].low, 0.2, 1e-12);
    EXPECT_NEAR(f.record().passBands[0].high, 0.6, 1e-12);
    ASSERT_EQ(f.run(), 1);
    EXPECT_NEAR(f.record().lowPassEdge, 1.0, 1e-12) << "stays lowered";
}

// Without an X column the rows are the samples: a low-pass at 1/8 per row
// removes a wave of period 2 rows and keeps one of period 32.
TEST(CurveFilter, NoXColumnFiltersByRows) {
    std::vector<double> y;
    for (int i = 0; i < 64; ++i)
        y.push_back(std::cos(2 * std::numbers::pi * i / 32) + std::cos(std::numbers::pi * i * 0.5));
    FilterCase f({}, y, filteropt::lowPass);
    f.record().lowPassEdge = 0.125;
    ASSERT_EQ(f.run(), 1);
    for (int i = 1; i <= 64; ++i) EXPECT_NEAR(f.y[i], std::cos(2 * std::numbers::pi * (i - 1) / 32), 1e-9) << i;
}

// The trend removed before the transform comes back: a straight line passes
// a low-pass unchanged; without detrending the filter would bend its ends.
TEST(CurveFilter, TheTrendIsAddedBack) {
    std::vector<double> y;
    for (int i = 0; i < 32; ++i) y.push_back(3.0 + 0.5 * i);
    FilterCase f(rowNumbers(32), y, filteropt::lowPass | filteropt::detrendFirst);
    f.record().lowPassEdge = 0.1;
    ASSERT_EQ(f.run(), 1);
    for (int i = 1; i <= 32; ++i) EXPECT_NEAR(f.y[i], y[i - 1], 1e-9) << i;
}

TEST(CurveFilter, ValuesBeyondTheTruncatedLengthStayAsLoaded) {
    // Detrended, the sequence beyond the transform differs from the values
    // as loaded: they must not be copied out.
    FilterCase f(rowNumbers(40), wave(40),
                 filteropt::lowPass | filteropt::truncateToPowerOfTwo | filteropt::detrendFirst);
    f.record().lowPassEdge = 0.05;
    const std::vector<double> loaded = f.y;
    ASSERT_EQ(f.run(), 1);
    for (int i = 33; i <= 40; ++i) EXPECT_EQ(f.y[i], loaded[i]) << i;
    EXPECT_NE(f.y[5], loaded[5]);
}

TEST(CurveFilter, AFailedFilterLeavesTheRecordInTheUsersUnits) {
    for (int n = 1; n <= 3; ++n) {
        FilterCase f(rowNumbers(16, 0, 0.5), wave(16), filteropt::lowPass);
        f.record().lowPassEdge = 0.4;
        f.record().highPassEdge = 0.2;
        const std::vector<double> before = f.y;
        failAllocation(n);
        const int16_t done = f.run();
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) break;
        EXPECT_EQ(done, 0) << n;
        EXPECT_NEAR(f.record().lowPassEdge, 0.4, 1e-12) << n;
        EXPECT_EQ(f.y, before) << n;
    }
}

TEST(CurveFilter, TheReportStatesTheLowPass) {
    FilterCase f(rowNumbers(16), wave(16), filteropt::lowPass);
    f.record().lowPassEdge = 0.1;
    f.record().lowPassWidth = 2;
    const std::string text = describeCurveFilter(f.chart.get(), &f.chart->slots[1]);
    EXPECT_NE(text.find("f0=0.100000"), std::string::npos) << text;
    EXPECT_NE(text.find("s=2.000000"), std::string::npos) << text;
    EXPECT_EQ(text.find("Factor"), std::string::npos) << text;
}

// On a date axis the X values count hundredths of a second and the user's
// edges are in hertz: 0.25 Hz keeps a wave of 0.125 Hz, removes one of
// 0.75 Hz and stays 0.25 Hz.
TEST(CurveFilter, DateAxesTakeEdgesInHertz) {
    std::vector<double> x, y;
    for (int i = 0; i < 64; ++i) {
        const double t = i * 0.5;
        x.push_back(i * 50.0);
        y.push_back(std::cos(2 * std::numbers::pi * 0.125 * t) + std::cos(2 * std::numbers::pi * 0.75 * t));
    }
    FilterCase f(x, y, filteropt::lowPass);
    f.chart->axes[0].dateFlags = 1;
    f.record().lowPassEdge = 0.25;
    ASSERT_EQ(f.run(), 1);
    EXPECT_NEAR(f.record().lowPassEdge, 0.25, 1e-12);
    for (int i = 1; i <= 64; ++i)
        EXPECT_NEAR(f.y[i], std::cos(2 * std::numbers::pi * 0.125 * (i - 1) * 0.5), 1e-9) << i;
}

namespace {

// A block of spectrum_numpy.txt: the values after its name, then its lines
// of numbers up to the next name.
struct ReferenceBlock {
    std::vector<double> values;
    std::vector<std::vector<double>> lines;
};

ReferenceBlock readReference(const std::string& name) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/analysis/spectrum_numpy.txt");
    ReferenceBlock block;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (std::isalpha(static_cast<unsigned char>(first[0]))) {
            inside = first == name;
            for (double v; inside && words >> v;) block.values.push_back(v);
            continue;
        }
        if (!inside) continue;
        std::vector<double> numbers{std::stod(first)};
        for (double v; words >> v;) numbers.push_back(v);
        block.lines.push_back(numbers);
    }
    return block;
}

double cellNumber(TableDocument* table, int32_t line, int32_t column) {
    return std::strtod(getCellText(table, line, column), nullptr);
}

} // namespace

// The five result columns of the FFT spectrum of 16 values are numpy's
// two-sided spectrum fft / (L/2) over the frequencies −8/16 .. 8/16.
TEST(PowerSpectrum, TheReportColumnsAreTheTwoSidedSpectrum) {
    const ReferenceBlock ref = readReference("fft16");
    ASSERT_EQ(ref.values.size(), 16u);
    ASSERT_EQ(ref.lines.size(), 17u);
    TestChart t(rowNumbers(16, 0), ref.values);
    TableDocument* table = newTableDocument();
    ASSERT_NE(table, nullptr);
    t->resultTable = table;
    t->stateFlags |= chartstate::writeResultTable;
    ASSERT_EQ(spectrumOf(t), 1);
    EXPECT_EQ(t->resultColumn, 6);
    for (int i = 1; i <= 17; ++i) {
        const std::vector<double>& want = ref.lines[static_cast<size_t>(i - 1)];
        EXPECT_NEAR(cellNumber(table, i, 1), want[0] / 16, 1e-10) << i;
        for (int c = 2; c <= 4; ++c) EXPECT_NEAR(cellNumber(table, i, c), want[static_cast<size_t>(c - 1)], 1e-10) << i;
        const double turn = std::remainder(cellNumber(table, i, 5) - want[4], 360.0);
        if (want[3] > 1e-9) EXPECT_NEAR(turn, 0.0, 1e-8) << i;
    }
    t->resultTable = nullptr;
    deleteTableDocument(table);
}

// The maximum-entropy spectrum of an AR(2) series of order 2 is the closed
// form of its Burg coefficients (the fixture computes both in python).
TEST(PowerSpectrum, TheMaxEntropySpectrumOfAnAr2Series) {
    const ReferenceBlock ref = readReference("ar2");
    ASSERT_EQ(ref.values.size(), 64u);
    ASSERT_EQ(ref.lines.size(), 11u);
    TestChart t(rowNumbers(64), ref.values);
    t->kindFlags = kMem;
    setMemOrder(&t->templateCurve, 2);
    t->templateCurve.curveWord2 = 10;
    t->axes[0].placement = 0;
    ASSERT_EQ(spectrumOf(t), 1);
    for (int r = 1; r <= 11; ++r) {
        EXPECT_NEAR(t.cell(r, 1), ref.lines[static_cast<size_t>(r - 1)][0], 1e-12) << r;
        EXPECT_NEAR(t.cell(r, 2), ref.lines[static_cast<size_t>(r - 1)][1], 1e-10 * ref.lines[0][1]) << r;
    }
}

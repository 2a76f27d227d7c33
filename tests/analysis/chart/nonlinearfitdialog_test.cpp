// The nonlinear fit dialog played behind the curve fit panel in a graph
// window that keeps undo: what OK stores, Cancel writing nothing, the
// estimate, the minimiser's radios, long and wrong model texts, the preview
// and the model library in the settings directory.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/chart/modellibrary.h"
#include "analysis/chart/nonlinearfitdialog.h"
#include "analysis/chart/startvalues.h"
#include "chart/dialogs/curveanalysisfields.h"
#include "chart/dialogs/curvefitpanel.h"
#include "chart/dialogs/panelcaption.h"
#include "framework/base/ownedstring.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace nonlinearfitdialog_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace fi = fititem;
namespace ni = nonlinearitem;
namespace fs = std::filesystem;

constexpr int16_t kCurve1 = 22;
constexpr uint32_t kLeastSquares = 0x1, kAbsolute = 0x2, kUseSimplex = 0x8, kBuiltin = 0x40, kFromText = 0x100;
constexpr int kRows = 60;

constexpr NonlinearFitDialogOps kDialog{.editNonlinearFit = editNonlinearFit};

Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
Step typeText(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step entry(int16_t list, int32_t index) {
    return [list, index](QplForm* f) { formsteps::clickEntry(f, list, index); };
}
Step look(std::function<void(QplForm*)> f) { return f; }

std::string fieldOf(QplForm* f, int16_t item) { return formsteps::fieldText(f, item); }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pixels of the preview in a pure colour (0xRRGGBB, each component
// full or none): the model's red line, the data's blue one. A step runs
// when the queue is empty, after the paints.
int32_t previewPixels(QplForm* f, uint32_t colour) {
    const win::Bounds r = win::windowRect(formItemWindow(f, ni::preview));
    int32_t n = 0;
    for (int32_t y = 0; y < r.top; ++y)
        for (int32_t x = 0; x < r.right; ++x) {
            const uint32_t c = win::test::peekDesktopPixel(pointOfItem(f, ni::preview, x, y)) & 0xFFFFFF;
            bool same = true;
            for (int shift : {0, 8, 16}) {
                const uint32_t want = (colour >> shift) & 0xFF, got = (c >> shift) & 0xFF;
                same = same && (want ? got > 200 : got < 80);
            }
            n += same ? 1 : 0;
        }
    return n;
}
int32_t redPixels(QplForm* f) { return previewPixels(f, 0xFF0000); }
int32_t bluePixels(QplForm* f) { return previewPixels(f, 0x0000FF); }

// What file(1) says of a file, without its name.
std::string fileVerdict(const fs::path& p) {
    const std::string command = "file -b '" + p.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[256] = "";
    if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
    pclose(pipe);
    std::string out = line;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

int countMessages(StringId id) {
    int n = 0;
    for (const ShownMessage& m : shownMessages()) n += m.id == id ? 1 : 0;
    return n;
}

class NonlinearFitDialog : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        settings = fs::temp_directory_path() / ("qavo-nonlinear-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(settings);
        fs::create_directories(settings);
        oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        setNonlinearFitDialogOps(&kDialog);
        setUserItemContextOps(&kItemContextOps); // the preview paints
        makePeakData();
        clearShownMessages();
        setMessageAnswer(0);
    }
    void TearDown() override {
        setUserItemContextOps(nullptr);
        setNonlinearFitDialogOps(nullptr);
        if (oldConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        fs::remove_all(settings);
        setMessageAnswer(0);
        ChartUndoTest::TearDown();
    }
    // Curve 1: one Gaussian peak at 30 of height 20 on 5, rows 1 to 60.
    void makePeakData() {
        ChartDataStore& store = chart->dataStore;
        freeMatrix(store.cells);
        store.cells = static_cast<double**>(allocMatrix(kRows + 1, store.columns + 1, sizeof(double)));
        store.cells[0][1] = 2;
        store.cells[0][2] = store.cells[0][3] = 1;
        for (int r = 1; r <= kRows; ++r) {
            store.cells[r][1] = r;
            store.cells[r][2] = 5 + 20 * std::exp(-std::pow((r - 30) / 8.0, 2));
            store.cells[r][3] = r;
        }
        store.rows = kRows;
        curve1().xAxis = 1;
        curve1().yAxis = 4;
        fitRangeStart(&curve1()) = 1;
        fitRangeEnd(&curve1()) = kRows;
    }
    ChartCurve& curve1() { return chart->slots[1]; }
    fs::path libraryFile() const { return settings / "qavo" / "QFORMULA.TXT"; }
    void writeLibrary(const std::string& content) {
        fs::create_directories(settings / "qavo");
        std::ofstream(libraryFile(), std::ios::binary) << content;
    }
    // The fit panel of curve 1 choosing the nonlinear fit (after `panel`),
    // then the dialog's steps.
    int16_t runPanel(std::vector<Step> panel, std::vector<Step> dialog) {
        std::vector<Step> steps{click(fi::nonlinear)};
        for (Step& s : panel) steps.push_back(std::move(s));
        steps.push_back(click(fi::ok));
        for (Step& s : dialog) steps.push_back(std::move(s));
        return runScripted(std::move(steps), [&] { return editCurveFit(frame, chart, kCurve1); });
    }

    fs::path settings;
    std::string oldConfig;
};

// OK on a built-in model is one undo step that gives the chart back byte
// for byte; the analytic Gaussian models with Levenberg-Marquardt fit
// without their text, the others (and the simplex) through it.
TEST_F(NonlinearFitDialog, OkStoresTheBuiltinModelAsOneUndoStep) {
    struct Case {
        int32_t entry; // of the built-in list
        bool simplex;
        uint32_t fromText;
    } cases[] = {{1, false, 0}, {3, false, kFromText}, {1, true, kFromText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        restart();
        makePeakData();
        // The peak computed, as the window shows it before the fit.
        compute();
        const Bytes before = bytes();
        std::vector<Step> dialog{click(ni::builtin), entry(ni::builtinList, c.entry)};
        if (c.simplex) dialog.push_back(click(ni::simplex));
        dialog.push_back(click(ni::ok));
        ASSERT_EQ(runPanel({}, std::move(dialog)), 1);
        ASSERT_EQ(undoEntries(), 1);
        ChartCurve& k = curve1();
        ASSERT_NE(k.fit, nullptr);
        EXPECT_EQ(k.hasFit, 1);
        EXPECT_EQ(k.fit->converged, c.entry + 1) << "formulaNo";
        EXPECT_EQ(k.options6 & kFromText, c.fromText);
        EXPECT_EQ(k.options6 & kBuiltin, kBuiltin);
        EXPECT_EQ((k.options6 & kUseSimplex) != 0, c.simplex);
        EXPECT_EQ(k.fit->workWord, 0);
        ASSERT_NE(k.curveText, nullptr);
        int16_t count = 0;
        std::string modelText;
        ASSERT_TRUE(loadCountedString(c.entry + 1, &count, &modelText));
        EXPECT_EQ(k.curveText, modelText) << "the model's own text";
        compute(); // as the command that opened the panel does after OK
        const Bytes after = bytes();
        undoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << "undo";
        redoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), after), -1) << "redo";
    }
}

// Cancel in the dialog (or Esc) rolls the panel's whole change back.
TEST_F(NonlinearFitDialog, CancelChangesNothing) {
    const Bytes before = bytes();
    EXPECT_EQ(runPanel({}, {click(ni::builtin), entry(ni::builtinList, 2), click(ni::estimate), click(ni::cancel)}), 0);
    EXPECT_EQ(undoEntries(), 0);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(runPanel({}, {[](QplForm*) { win::test::queueKey(win::vk::esc); }}), 0);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

// With the absolute merit the Levenberg-Marquardt radio is disabled, and OK
// stores the simplex.
TEST_F(NonlinearFitDialog, AnAbsoluteMeritTakesTheSimplex) {
    bool marquardtEnabled = true;
    ASSERT_EQ(runPanel({click(fi::absolute)}, {click(ni::builtin), look([&](QplForm* f) {
                                                   marquardtEnabled = formsteps::enabled(f, ni::marquardt);
                                               }),
                                               click(ni::ok)}),
              1);
    EXPECT_FALSE(marquardtEnabled);
    EXPECT_EQ(curve1().options6 & (kUseSimplex | kAbsolute | kLeastSquares), kUseSimplex | kAbsolute);
    EXPECT_EQ(curve1().options6 & kFromText, kFromText);
}

// Estimate fills the fields with the estimate of the curve's data; the
// stored start values are those fields.
TEST_F(NonlinearFitDialog, EstimateFillsTheFieldsFromTheCurvesData) {
    double values[12] = {}, steps[12] = {};
    for (int k = 0; k < 12; ++k) values[k] = 1.0, steps[k] = 0.01;
    ChartCurve probe = curve1();
    ASSERT_EQ(analysis::estimateStartValues(chart, &probe, 1, values, steps), 1);
    std::string shown[4];
    ASSERT_EQ(runPanel({}, {click(ni::builtin), entry(ni::builtinList, 0), click(ni::estimate), look([&](QplForm* f) {
                                for (int k = 0; k < 4; ++k) shown[k] = fieldOf(f, ni::values[k]);
                            }),
                            click(ni::ok)}),
              1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(std::atof(shown[k].c_str()), values[k + 1], 1e-6 * std::fabs(values[k + 1]) + 1e-9) << k;
        EXPECT_NEAR(curve1().fit->coefficients[k + 1], values[k + 1], 1e-6 * std::fabs(values[k + 1]) + 1e-9);
    }
}

// "Take over" is enabled only while the curve holds a valid result, and it
// shows the fitted values.
TEST_F(NonlinearFitDialog, TakeOverNeedsAValidResult) {
    for (int16_t valid : {0, 1}) {
        SCOPED_TRACE(valid);
        restart();
        makePeakData();
        ChartCurve& c = curve1();
        c.fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
        std::memset(c.fit, 0, sizeof(CurveFit));
        c.hasFit = 1;
        c.options |= 0x80000;
        c.options6 = kLeastSquares | kBuiltin;
        c.fit->converged = 1;
        c.fit->termCount = 4;
        c.fit->model = 500;
        c.fit->tolerance = 0.01;
        c.fit->workWord = valid;
        for (int k = 1; k <= 4; ++k) c.fit->coefficients[k] = 1, c.fit->errors[k] = 0.01, c.fit->work1[k] = 10 * k;
        bool enabled = false;
        std::string first;
        ASSERT_EQ(runPanel({}, {look([&](QplForm* f) { enabled = formsteps::enabled(f, ni::takeOver); }),
                                look([&](QplForm* f) {
                                    if (enabled) formsteps::click(f, ni::takeOver);
                                }),
                                look([&](QplForm* f) { first = fieldOf(f, ni::values[0]); }), click(ni::cancel)}),
                  0);
        EXPECT_EQ(enabled, valid == 1);
        EXPECT_EQ(first, valid ? "10" : "1");
    }
}

// A text that does not compile keeps the dialog open, with the formula
// error box once however often the user clicks on.
TEST_F(NonlinearFitDialog, AWrongTextKeepsTheDialogOpenWithOneErrorBox) {
    ASSERT_EQ(runPanel({}, {click(ni::fromLibrary), typeText(ni::modelText, "a*(x+"), click(ni::repeat),
                            click(ni::repeat), click(ni::ok),
                            look([](QplForm* f) { EXPECT_EQ(fieldOf(f, ni::modelText), "a*(x+") << "still open"; }),
                            typeText(ni::modelText, "a*x+b"), click(ni::ok)}),
              1);
    EXPECT_EQ(countMessages(ids::table::formulaErrorBox), 2) << "once while editing, once for OK";
    EXPECT_STREQ(curve1().curveText, "a*x+b");
    EXPECT_EQ(curve1().fit->termCount, 2);
    EXPECT_EQ(curve1().options6 & (kBuiltin | kFromText), kFromText);
}

// A text of 300 characters shows as its first 251 and "...", and OK keeps
// the whole text.
TEST_F(NonlinearFitDialog, ALongTextShowsItsBeginning) {
    std::string text = "a";
    while (text.size() < 300) text += "+b*x";
    text.resize(300);
    if (text.back() == '+' || text.back() == '*') text.back() = 'x';
    setString(&curve1().curveText, text.c_str());
    curve1().options6 &= ~kBuiltin;
    std::string shown;
    ASSERT_EQ(runPanel({}, {look([&](QplForm* f) { shown = fieldOf(f, ni::modelText); }), click(ni::cancel)}), 0);
    EXPECT_EQ(shown, text.substr(0, 251) + "...");
}

// The library: an entry whose stored values lack their last ";" is refused
// with its message; with it the preview draws the model; an entry without
// "#" previews only after the preview button, then with the curve's data.
TEST_F(NonlinearFitDialog, LibraryEntriesAndThePreview) {
    writeLibrary("a+b*x#Line#xS=0;xE=10;a=1;b=2\r\na+b*x#Line#xS=0;xE=10;a=1;b=2;\r\n"
                 "a+b*exp(-((x-c)/d)^2)\r\n");
    int32_t redWithValues = 0, redWithout = -1, redAfterButton = 0, blueAfterButton = 0;
    ASSERT_EQ(runPanel({}, {click(ni::fromLibrary), entry(ni::libraryList, 1),
                            look([&](QplForm* f) { redWithValues = redPixels(f); }), entry(ni::libraryList, 0),
                            click(ni::repeat), entry(ni::libraryList, 2),
                            look([&](QplForm* f) { redWithout = redPixels(f); }), typeText(ni::values[0], "-20"),
                            typeText(ni::values[1], "20"), typeText(ni::values[2], "30"), typeText(ni::values[3], "4"),
                            click(ni::previewButton), look([&](QplForm* f) {
                                redAfterButton = redPixels(f);
                                blueAfterButton = bluePixels(f);
                            }),
                            [](QplForm*) { win::test::queueKey(win::vk::esc); }}),
              0);
    EXPECT_GT(redWithValues, 50);
    EXPECT_GE(countMessages(ids::analysis::storedValuesWrong), 1);
    EXPECT_EQ(redWithout, 0);
    EXPECT_GT(redAfterButton, 50);
    EXPECT_GT(blueAfterButton, 10) << "the curve's data";
}

// Add and delete reach the settings directory's file even when the dialog
// is cancelled; the file holds each entry once, CR LF after each; a dialog
// that changes nothing writes nothing.
TEST_F(NonlinearFitDialog, AddAndDeleteSurviveCancel) {
    writeLibrary("a*x#One#\r\na*x#One#\r\n\r\n   \r\nb*x^2#Two#\r\n");
    const auto stamp = fs::last_write_time(libraryFile());
    ASSERT_EQ(runPanel({}, {click(ni::fromLibrary), click(ni::cancel)}), 0);
    EXPECT_EQ(fs::last_write_time(libraryFile()), stamp) << "nothing changed, nothing written";
    EXPECT_EQ(readFile(libraryFile()), "a*x#One#\r\na*x#One#\r\n\r\n   \r\nb*x^2#Two#\r\n");
    ASSERT_EQ(runPanel({}, {click(ni::fromLibrary), typeText(ni::modelText, "a+b*x^3#Three#"), click(ni::addEntry),
                            click(ni::cancel)}),
              0);
    EXPECT_EQ(readFile(libraryFile()), "a*x#One#\r\nb*x^2#Two#\r\na+b*x^3#Three#\r\n");
    setMessageAnswer(1);
    ASSERT_EQ(
        runPanel({}, {click(ni::fromLibrary), entry(ni::libraryList, 0), click(ni::deleteEntry), click(ni::cancel)}),
        0);
    EXPECT_EQ(readFile(libraryFile()), "b*x^2#Two#\r\na+b*x^3#Three#\r\n");
    EXPECT_EQ(countMessages(ids::table::deleteLibraryEntryAsk), 1);
}

// The file: read whole lines however long, skip blank and repeated lines,
// write CR LF throughout, read back to the same list.
TEST(ModelLibrary, ReadsLongLinesWholeAndWritesCrLf) {
    const fs::path dir = fs::temp_directory_path() / ("qavo-library-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "QFORMULA.TXT";
    std::string longLine = "a";
    while (longLine.size() < 400) longLine += "+b*x";
    {
        std::ofstream out(file, std::ios::binary);
        out << "a*x#\x81"
               "ber#\r\n"
            << longLine
            << "\r\n\r\n  \r\na*x#\x81"
               "ber#\nc*x\r\n";
    }
    ModelLibrary list;
    ASSERT_EQ(loadModelLibrary(&list, file.c_str()), 1);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0], "a*x#\x81"
                               "ber#");
    EXPECT_EQ(list.entries[1], longLine);
    EXPECT_EQ(list.entries[2], "c*x");
    ASSERT_EQ(saveModelLibrary(list, file.c_str()), 1);
    EXPECT_EQ(readFile(file), "a*x#\x81"
                              "ber#\r\n" +
                                  longLine + "\r\nc*x\r\n");
    const std::string verdict = fileVerdict(file);
    EXPECT_NE(verdict.find("with CRLF line terminators"), std::string::npos) << verdict;
    EXPECT_EQ(verdict.find("CR, LF"), std::string::npos) << verdict;
    EXPECT_EQ(verdict.find("mixed"), std::string::npos) << verdict;
    ModelLibrary again;
    ASSERT_EQ(loadModelLibrary(&again, file.c_str()), 1);
    EXPECT_EQ(again.entries, list.entries);
    ModelLibrary none;
    EXPECT_EQ(loadModelLibrary(&none, (dir / "NONE.TXT").c_str()), 0);
    EXPECT_TRUE(none.entries.empty());
    fs::remove_all(dir);
}

TEST(ModelLibrary, StoredValuesAreReadOrRefused) {
    struct Case {
        const char* text;
        int16_t result, count;
        double xS, xE, b;
    } cases[] = {
        {"a*x", 1, 0, 0, 0, 0},
        {"a*x#name", 1, 0, 0, 0, 0},
        {"a*x#name#", 1, 0, 0, 0, 0},
        {"a+b*x#name#xS=-1.5;xE=2e3;a=1;b=-0.25;", 0, 2, -1.5, 2000, -0.25},
        {"a+b*x#name#xS=0;xE=1;", 0, 0, 0, 1, 0},
        {"a+b*x#name#xS=0;xE=1;a=1;b=2", -1, 0, 0, 0, 0},
        {"a+b*x#name#xE=1;xS=0;", -1, 0, 0, 0, 0},
        {"a+b*x#name#xS=1e999;xE=1;", -1, 0, 0, 0, 0},
        {"a+b*x#name#xS=;xE=1;", -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearShownMessages();
        double xS = 0, xE = 0, values[14] = {};
        int16_t count = -1;
        EXPECT_EQ(parseStoredModelValues(c.text, &xS, &xE, &count, values), c.result);
        EXPECT_EQ(shownMessages().size(), c.result < 0 ? 1u : 0u);
        if (c.result != 0) continue;
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(xS, c.xS);
        EXPECT_EQ(xE, c.xE);
        if (c.count >= 2) EXPECT_EQ(values[2], c.b);
    }
}

} // namespace
} // namespace nonlinearfitdialog_test

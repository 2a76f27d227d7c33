// Fonts and a measuring context for the chart text tests.
#include "textfixture.h"

#include <cstring>

#include "chart/layout/textextent.h"
#include "framework/base/dynarray.h"
#include "graphics/fontman.h"
#include "text/textmeasure.h"

// Makes text measuring predictable by replacing the font metrics and the chart layout's context
// lookup with fixed functions. SetUp fills the font table and installs both operation tables; the
// with... methods swap the chart table for one that also reports a page or a print area, or take
// it away. The callbacks receive no fixture pointer, so the context, page and area sit in globals
// that the fixture sets. TearDown undoes all installations.
int32_t testCharAdvance(int16_t font, int32_t size) { return (font + 1) * (size / 100); }

namespace {

// The character code is ignored, so all characters of a font are equally wide. Leading and
// trailing may be null, advance may not.
void charWidths(Vgc* vgc, uint8_t, int32_t* advance, int32_t* leading, int32_t* trailing) {
    *advance = testCharAdvance(vgc->text.fontId, vgc->text.size);
    if (leading) *leading = 0;
    if (trailing) *trailing = 0;
}

void fontMetrics(Vgc* vgc, TextMetrics* metrics) {
    // Whole-number divisions: size 10000 gives 500, 125, 666 and 166.
    const int32_t size = vgc->text.size;
    *metrics = TextMetrics{size / 20, size / 80, size / 15, size / 60, 0};
}

constexpr TextMeasureOps kFixedMeasure = {
    .getCharWidths = charWidths,
    .getFontMetrics = fontMetrics,
    .drawTextPositioned = nullptr,
};

// Global: the context the current test hands to the layout.
Vgc* testContext = nullptr;

Vgc* getContext(const Chart*) { return testContext; }

constexpr ChartTextOps kTestTextOps = {.getMeasureContext = getContext};

// Global: the page of withPage (cm).
double testPage[2] = {21.0, 29.7};

void getTestPage(const Chart*, double rect[4]) {
    rect[0] = rect[1] = 0;
    rect[2] = testPage[0];
    rect[3] = testPage[1];
}

constexpr ChartTextOps kPagedTextOps = {.getMeasureContext = getContext, .getPageRectCm = getTestPage};

// Global: the printable area of withPrintArea (cm).
double testPrintArea[4] = {0, 0, 21.0, 29.7};

void getTestPrintArea(const Chart*, double rect[4]) {
    for (int i = 0; i < 4; ++i) rect[i] = testPrintArea[i];
}

constexpr ChartTextOps kPrintedTextOps = {
    .getMeasureContext = getContext, .getPageRectCm = getTestPage, .getPrintAreaCm = getTestPrintArea};

} // namespace

void ChartTextTest::SetUp() {
    // The order matters: the tests rely on Arial being font 0 and Arial Wide font 1, twice as
    // wide.
    for (const char* face : {"Arial", "Arial Wide", "Times New Roman"}) {
        FontRecord r{};
        std::strcpy(r.faceName, face);
        std::strcpy(r.familyName, face);
        std::strcpy(r.outputName, face);
        r.codePage = 850;
        r.weight = 400;
        r.kindFlags = kFontOutline;
        ASSERT_TRUE(appendArrayItem(&fontTable, &r));
    }
    setTextMeasureOps(&kFixedMeasure);
    testContext = &vgc;
    setChartTextOps(&kTestTextOps);
}

void ChartTextTest::withPage(double width, double height) {
    testPage[0] = width;
    testPage[1] = height;
    setChartTextOps(&kPagedTextOps);
}

void ChartTextTest::withPrintArea(double width, double height, const double area[4]) {
    testPage[0] = width;
    testPage[1] = height;
    for (int i = 0; i < 4; ++i) testPrintArea[i] = area[i];
    setChartTextOps(&kPrintedTextOps);
}

void ChartTextTest::withoutContext() {
    setChartTextOps(nullptr);
    // The screen context is kept for withTestContext, which must run before this is called again,
    // or the saved pointer would be overwritten with null.
    savedScreen = defaultScreenVgc;
    defaultScreenVgc = nullptr;
}

void ChartTextTest::withTestContext() {
    // Without an earlier withoutContext the screen is still set and stays as it is, so TearDown
    // can call this after any test.
    if (!defaultScreenVgc) defaultScreenVgc = savedScreen;
    setChartTextOps(&kTestTextOps);
}

void ChartTextTest::TearDown() {
    withTestContext();
    setChartTextOps(nullptr);
    testContext = nullptr;
    setTextMeasureOps(nullptr);
    freeArray(&fontTable);
}

ChartTextStyle ChartTextTest::textStyle(int16_t font, int32_t size, int16_t flags) {
    ChartTextStyle style{};
    style.charStyle.font = font;
    style.charStyle.size = size;
    style.charStyle.colour = ColourRecord{0, 0, 0, 255};
    style.charStyle.alignment = 1;
    // Multiplying first keeps the precision: 10000 gives 4409, while dividing first would give 3 x
    // 1270 = 3810.
    style.charStyle.lineSpacing = size * 1270 / 2880;
    style.flags = flags;
    return style;
}

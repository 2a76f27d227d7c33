// The attribute records of chart parts: where each part keeps them, their
// edits as undo steps, the direct setters and the marker command on curves.
#include "chart/dialogs/partattributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "chart/dialogs/partdispatch.h"
#include "chart/model/chartpartids.h"
#include "graph/model/elements/chartpartelement.h"
#include "graphics/styleentry.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/views/dialog_fixture.h"

namespace partattributes_test {
namespace {

// Curve n has the part id 21 + n and its record in slots[n]: 22 belongs to slots[1] and 23 to
// slots[2].
constexpr int16_t kCurve1 = 22, kCurve2 = 23;

// The dialogs: each records that it ran and writes the test's answer.
struct Answers {
    // The value that the scripted dialogs return: 1 stands for OK, 0 for Cancel.
    int16_t confirm = 1;
    bool keep = false; // OK without changes: the record stays as the dialog got it
    int runs = 0;
    // Starts at -1, which is neither answer, so a test can tell "no line dialog ran" from "the
    // switch was not offered".
    int16_t switchOffered = -1;
    FillStyleEntry fill{};
    LineRequest line{};
    int32_t textSize = 0;
    CurveMarker marker{};
    ColourRecord colour{};
};
// A global, because the table of dialogs holds plain function pointers and those cannot carry the
// state of a test.
Answers gAnswer;

// The run is counted before the answer is looked at, so cancelled dialogs count too. The record is
// written when the answer is OK and keep is off; the line, text and marker versions follow the
// same pattern.
int16_t answerFill(QplWindow*, FillStyleEntry* fill) {
    ++gAnswer.runs;
    if (gAnswer.confirm && !gAnswer.keep) *fill = gAnswer.fill;
    return gAnswer.confirm;
}
int16_t answerLine(QplWindow*, LineRequest* line, int16_t offered) {
    ++gAnswer.runs;
    gAnswer.switchOffered = offered;
    if (gAnswer.confirm && !gAnswer.keep) *line = gAnswer.line;
    return gAnswer.confirm;
}
int16_t answerText(QplWindow*, ChartTextStyle* style) {
    ++gAnswer.runs;
    // Just the size changes, so the rest of the style goes back as the dialog received it.
    if (gAnswer.confirm && !gAnswer.keep) style->charStyle.size = gAnswer.textSize;
    return gAnswer.confirm;
}
int16_t answerMarker(QplWindow*, CurveMarker* marker, int16_t, int16_t) {
    ++gAnswer.runs;
    if (gAnswer.confirm && !gAnswer.keep) *marker = gAnswer.marker;
    return gAnswer.confirm;
}
// Unlike the others this one ignores keep: OK writes the colour regardless, which is why the test
// of unchanged dialogs leaves the colour kind out.
int16_t answerColour(QplWindow*, ColourRecord* colour) {
    ++gAnswer.runs;
    if (gAnswer.confirm) *colour = gAnswer.colour;
    return gAnswer.confirm;
}
constexpr PartAttributeDialogs kAnswering{answerFill, answerLine, answerText, answerMarker, answerColour};

// lineSwitch runs opposite to the line mode in the packed record: 0 asks for a drawn line and is
// stored as mode 1, 1 asks for no line and is stored as mode 0.
LineRequest requestOf(int16_t width, int16_t lineSwitch) {
    LineRequest r{};
    r.colour = ColourRecord{10, 20, 30, 0};
    r.lineType = 3;
    r.width = width;
    r.startEnd = 1;
    r.finishEnd = 2;
    r.lineSwitch = lineSwitch;
    return r;
}

class PartAttributes : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        // From here on editPartAttribute calls the scripted dialogs. The answers are reset with
        // them, since the global would otherwise carry the last test's values over.
        setPartAttributeDialogs(&kAnswering);
        gAnswer = Answers{};
    }
    void TearDown() override {
        // Null puts the program's own dialogs back.
        setPartAttributeDialogs(nullptr);
        ChartUndoTest::TearDown();
    }
    // One edit is one undo step with its text; one undo gives the chart
    // back byte for byte; Cancel writes nothing.
    void expectOneStep(int16_t id, int16_t partClass, int32_t kind, StringId text) {
        SCOPED_TRACE(testing::Message() << id << " kind " << std::hex << kind);
        // An empty undo list lets the counts below be exact: 0 after Cancel, 1 after OK.
        clearUndoList(frame);
        gAnswer.confirm = 0;
        // One copy serves both halves: Cancel must leave the chart equal to it, and the undo after
        // OK must return to it.
        const Bytes before = bytes();
        EXPECT_EQ(editPartAttribute(frame, chart, id, partClass, kind), 0);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << "Cancel wrote into the chart";
        EXPECT_EQ(undoEntries(), 0);
        gAnswer.confirm = 1;
        // The scripted answer has to differ from what the part holds, since an OK without a change
        // records no step and the checks below would fail. A second call for the same part
        // therefore needs a new answer.
        ASSERT_NE(editPartAttribute(frame, chart, id, partClass, kind), 0);
        EXPECT_EQ(undoEntries(), 1);
        EXPECT_EQ(frontText(), text);
        EXPECT_NE(firstDifference(bytes(), before), -1) << "OK changed nothing";
        const Bytes after = bytes();
        undoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << "undo did not restore the part";
        // The redo leaves the edit in the chart, so a later call in the same test starts from the
        // changed chart.
        redoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), after), -1) << "redo did not apply the edit again";
        EXPECT_GT(chartUndoComputed, 0) << "undo and redo show the part as the chart says, Recalc box off";
    }
};

// Every row of the table of part records: fill, line and text style.
TEST_F(PartAttributes, LocatorsFindEachPartsRecords) {
    using Fill = std::function<FillStyleEntry*(Chart*)>;
    using Line = std::function<LineStyleEntry*(Chart*)>;
    using Text = std::function<ChartTextStyle*(Chart*)>;
    // Null is the expected result for a part that has no such record, so these three stand in the
    // table wherever a locator must find nothing.
    const Fill noFill = [](Chart*) -> FillStyleEntry* { return nullptr; };
    const Line noLine = [](Chart*) -> LineStyleEntry* { return nullptr; };
    const Text noText = [](Chart*) -> ChartTextStyle* { return nullptr; };
    const Text legendFont = [](Chart* c) { return &c->legendStyle; };
    struct Row {
        int16_t id;
        int16_t partClass;
        int32_t kind;
        Fill fill;
        Line line;
        Text text;
    };
    // Axes are numbered from 1 but stored from 0: axis 21 is axes[20].
    auto axis = [](Chart* c, int n) { return &c->axes[n - 1]; };
    // In the ids from 30001 up the last two digits are the axis and the hundreds choose the part:
    // 30304 is axis 4 with marks[1], 30405 is axis 5 with marks[2]. In the 301 group the axis
    // picks the frame instead: 30101 and 30103 lead to the plot's records, 30104 and 30121 to the
    // second ones. Two groups share a record, as 30604 and 30704 both use the tick line of axis 4
    // but differ in their label style.
    const std::vector<Row> rows = {
        {22001, 2, 0x10, [](Chart* c) { return &c->valueBoxes[0].fill; },
         [](Chart* c) { return &c->valueBoxes[0].frame; }, legendFont},
        {23001, 2, 0x10, [](Chart* c) { return &c->valueBoxes[1].fill; },
         [](Chart* c) { return &c->valueBoxes[1].frame; }, legendFont},
        {23101, 2, 0x10, [](Chart* c) { return &c->legendFill; }, [](Chart* c) { return &c->legendFrame; }, legendFont},
        {22000, 2, 0x10, noFill, noLine, noText},
        {kCurve2, 3, 0x10, [](Chart* c) { return &c->slots[2].fill2; }, noLine, legendFont},
        {kCurve2, 3, 0x10000, [](Chart* c) { return &c->slots[2].fill3; }, noLine, legendFont},
        {kCurve2, 3, 0x4, noFill, [](Chart* c) { return &c->slots[2].line2; }, legendFont},
        {kCurve2, 3, 0x8, noFill, [](Chart* c) { return &c->slots[2].line3; }, legendFont},
        {kCurve2, 3, 0x8000, noFill, [](Chart* c) { return &c->slots[2].line4; }, legendFont},
        {1, 4, 0x10, [=](Chart* c) { return &axis(c, 1)->backgroundFill; },
         [=](Chart* c) { return &axis(c, 1)->axisLine; }, noText},
        {21, 4, 0x10, [=](Chart* c) { return &axis(c, 21)->backgroundFill; },
         [=](Chart* c) { return &axis(c, 21)->axisLine; }, noText},
        {10004, 4, 0x4, noFill, [=](Chart* c) { return &axis(c, 4)->tickSets[0].line; }, noText},
        {30005, 4, 0x4, noFill, [=](Chart* c) { return &axis(c, 5)->axisLine; },
         [=](Chart* c) { return &axis(c, 5)->titleStyle; }},
        {30101, 4, 0x4, [](Chart* c) { return &c->plotFill; }, [](Chart* c) { return &c->plotFrame; }, noText},
        {30103, 4, 0x4, [](Chart* c) { return &c->plotFill; }, [](Chart* c) { return &c->plotFrame; }, noText},
        {30104, 4, 0x4, [](Chart* c) { return &c->secondFill; }, [](Chart* c) { return &c->secondFrame; }, noText},
        {30121, 4, 0x4, [](Chart* c) { return &c->secondFill; }, [](Chart* c) { return &c->secondFrame; }, noText},
        {30202, 4, 0x4, noFill, [=](Chart* c) { return &axis(c, 2)->marks[0].line; },
         [=](Chart* c) { return &axis(c, 2)->marks[0].style; }},
        {30304, 4, 0x4, noFill, [=](Chart* c) { return &axis(c, 4)->marks[1].line; },
         [=](Chart* c) { return &axis(c, 4)->marks[1].style; }},
        {30405, 4, 0x4, noFill, [=](Chart* c) { return &axis(c, 5)->marks[2].line; },
         [=](Chart* c) { return &axis(c, 5)->marks[2].style; }},
        {30501, 4, 0x4, noFill, [=](Chart* c) { return &axis(c, 1)->tickSets[1].line; }, noText},
        {30604, 4, 0x4, noFill, [=](Chart* c) { return &axis(c, 4)->tickLine; },
         [=](Chart* c) { return &axis(c, 4)->labels.style; }},
        {30704, 4, 0x4, noFill, [=](Chart* c) { return &axis(c, 4)->tickLine; },
         [=](Chart* c) { return &axis(c, 4)->labels2.style; }},
    };
    for (const Row& r : rows) {
        // The pointers are compared, not the contents: a locator must return the record inside the
        // chart, because the edits write through it.
        EXPECT_EQ(locatePartFill(chart, r.id, r.partClass, r.kind), r.fill(chart)) << r.id << " " << r.kind;
        // Reset for each row, so a locator that finds a line but leaves the output alone shows up
        // as -1.
        int16_t offered = -1;
        EXPECT_EQ(locatePartLine(chart, r.id, r.partClass, r.kind, &offered), r.line(chart)) << r.id << " " << r.kind;
        // Value boxes, legend and axis parts offer the line switch. The curves here do not,
        // because the option bit for it is not set. Rows without a line make no claim about the
        // output.
        if (r.line(chart)) EXPECT_EQ(offered, r.partClass == 3 ? 0 : 1) << r.id;
        EXPECT_EQ(locatePartTextStyle(chart, r.id, r.partClass), r.text(chart)) << r.id;
    }
    // The curve's own label font once the chart gives curves their own.
    chart->kindFlags |= 0x200;
    // The same part gave the legend's style in the rows above; the flag alone moves it to the
    // curve's value labels.
    EXPECT_EQ(locatePartTextStyle(chart, kCurve2, 3), &chart->slots[2].valueLabels.style);
    // Line 1 of a curve with a fit (and not restricted to the X range) is
    // the fitted line; with the template flag it is the template's.
    chart->slots[2].options = (chart->slots[2].options & ~0x100000u) | 0x80000;
    // A null pointer is accepted for the switch output when the caller needs just the record. With
    // 0x80000 set and 0x100000 clear, kind 0x4 leads to line4.
    EXPECT_EQ(locatePartLine(chart, kCurve2, 3, 0x4, nullptr), &chart->slots[2].line4);
    chart->slots[2].options |= 0x100000;
    // Setting 0x100000 brings the curve's own line2 back although 0x80000 is still set.
    EXPECT_EQ(locatePartLine(chart, kCurve2, 3, 0x4, nullptr), &chart->slots[2].line2);
    chart->kindFlags |= 0x4;
    // The template flag wins over the curve's options, which are unchanged from the check before.
    EXPECT_EQ(locatePartLine(chart, kCurve2, 3, 0x4, nullptr), &chart->templateCurve.line2);
}

TEST_F(PartAttributes, PackLineRequestKeepsEndsOfMinusOneAndTopBits) {
    LineStyleEntry line{};
    // The record starts with start end 2, finish end 1, type 5 and mode 1, with the three top bits
    // set on top. Each of these differs from the request, so a field that is kept can be told from
    // one that is written.
    line.packed = static_cast<uint16_t>(linebits::pack(2, 1, 5, 1) | 0xE000);
    LineRequest r = requestOf(77, 1);
    r.startEnd = -1;
    r.finishEnd = -1;
    packLineRequest(&line, r);
    // The start end sits in bits 0 and 1, the finish end in bits 2 and 3. Both were requested as
    // -1, so the old 2 and 1 remain and the low four bits read 2 + 4 = 6.
    EXPECT_EQ(line.packed & 0xF, 2u | 1u << 2);
    EXPECT_EQ(linebits::lineType(line.packed), 3u);
    // The request's lineSwitch of 1 means no line and turns the mode from 1 to 0.
    EXPECT_EQ(linebits::lineMode(line.packed), 0u);
    EXPECT_EQ(line.packed & 0xE000, 0xE000);
    EXPECT_EQ(line.width, 77);
    packLineRequest(&line, requestOf(5, 0));
    // Real end values do replace the old ones: start 1 and finish 2 give 1 + 8 = 9. The switch of
    // 0 brings mode 1 back.
    EXPECT_EQ(line.packed & 0xF, 1u | 2u << 2);
    EXPECT_EQ(linebits::lineMode(line.packed), 1u);
}

TEST_F(PartAttributes, EachEditIsOneStepWithItsMenuText) {
    // The answers are chosen to differ from the chart's own records, as expectOneStep needs a
    // change it can see.
    gAnswer.fill.kind = 3;
    gAnswer.fill.colour = ColourRecord{255, 0, 0, 0};
    gAnswer.line = requestOf(350, 0);
    gAnswer.textSize = 17000;
    gAnswer.marker = CurveMarker{3000, 7, {}, {}};
    gAnswer.colour = ColourRecord{1, 2, 3, 0};
    expectOneStep(22001, 2, 0x10, ids::grapheditor::undoFill);
    expectOneStep(30004, 4, 0x4, ids::grapheditor::undoLineStyle);
    expectOneStep(30004, 4, 0x1, ids::grapheditor::undoTextAttributes);
    // A curve whose fill was set keeps that mark through undo.
    chart->slots[1].options5 |= 0x4000000;
    // The bit has to be set before expectOneStep takes its first copy of the chart, since the
    // comparison after undo covers the curve's options too.
    expectOneStep(kCurve1, 3, 0x10000, ids::grapheditor::undoFill);
    expectOneStep(kCurve1, 3, 0x2, ids::grapheditor::undoMarker);
    expectOneStep(kCurve1, 3, 0x8000000, ids::grapheditor::undoCurveColours);
}

// A dialog left with OK and no change: the chart keeps every byte and Undo
// offers nothing new, for the fill, line, text style and marker of axes,
// the legend and curves.
TEST_F(PartAttributes, OkWithoutChangesRecordsNothing) {
    // The dialogs now confirm without touching the record they were given.
    gAnswer.keep = true;
    chart->slots[1].options5 |= 0x4000000; // the curve's fill was set before
    const struct {
        int16_t id, partClass;
        int32_t kind;
    } cases[] = {{22001, 2, 0x10}, {30004, 4, 0x4}, {30004, 4, 0x1}, {kCurve1, 3, 0x10000}, {kCurve1, 3, 0x2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << std::hex << c.kind);
        const Bytes before = bytes();
        // The entries are compared with the count before the edit, so the test does not depend on
        // an empty undo list.
        const int32_t entries = undoEntries();
        const int runs = gAnswer.runs;
        // The result still reports OK: it tells how the dialog was left, not whether anything was
        // recorded.
        EXPECT_NE(editPartAttribute(frame, chart, c.id, c.partClass, c.kind), 0);
        // Without this check the test would also pass if the edit gave up before opening a dialog.
        EXPECT_EQ(gAnswer.runs, runs + 1) << "the dialog did not run";
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        EXPECT_EQ(undoEntries(), entries) << "Undo offers a step that changes nothing";
    }
}

// The title part of axis 4 has no line of its own: editing it changes axisLine in axes[3], the
// same record that the axis part itself uses.
TEST_F(PartAttributes, AxisTitleLineIsTheAxisLine) {
    gAnswer.line = requestOf(420, 0);
    ASSERT_EQ(editPartAttribute(frame, chart, 30004, 4, 0x4), 1);
    EXPECT_EQ(chart->axes[3].axisLine.width, 420);
    EXPECT_EQ(gAnswer.switchOffered, 1);
}

TEST_F(PartAttributes, TickLabelLineGoesToMajorAndMinorTicks) {
    for (int16_t id : {int16_t(30601), int16_t(30701)}) {
        // Both ids belong to axis 1 and write to the same two records. The widths 111 and 222
        // differ, so the second round cannot pass on what the first one left.
        gAnswer.line = requestOf(id == 30601 ? 111 : 222, 0);
        ASSERT_EQ(editPartAttribute(frame, chart, id, 4, 0x4), 1);
        EXPECT_EQ(chart->axes[0].tickLine.width, gAnswer.line.width);
        // The locator returns just the major tick line; the edit copies the result to the minor
        // ticks, including type, ends and mode in the packed word.
        EXPECT_EQ(chart->axes[0].minorTickLine.width, gAnswer.line.width);
        EXPECT_EQ(chart->axes[0].minorTickLine.packed, chart->axes[0].tickLine.packed);
    }
}

TEST_F(PartAttributes, WidthZeroOnAxisPartsStoresNoLine) {
    for (int16_t id : {int16_t(30101), int16_t(30121)}) {
        // The request asks for a drawn line, as its switch is 0. Width 0 alone makes the two
        // frames store mode 0.
        gAnswer.line = requestOf(0, 0);
        ASSERT_EQ(editPartAttribute(frame, chart, id, 4, 0x4), 1);
        // A reference, so the second check reads what the second edit stored. The id 30101 edits
        // the plot's frame, 30121 the second frame.
        const LineStyleEntry& line = id == 30101 ? chart->plotFrame : chart->secondFrame;
        EXPECT_EQ(linebits::lineMode(line.packed), 0u) << id;
        // A width above 0 must bring the line back, so the mode follows the width in both
        // directions.
        gAnswer.line = requestOf(1, 0);
        ASSERT_EQ(editPartAttribute(frame, chart, id, 4, 0x4), 1);
        EXPECT_EQ(linebits::lineMode(line.packed), 1u) << id;
    }
    // Other axis parts keep a drawn line of width 0.
    gAnswer.line = requestOf(0, 0);
    ASSERT_EQ(editPartAttribute(frame, chart, 4, 4, 0x4), 1);
    EXPECT_EQ(linebits::lineMode(chart->axes[3].axisLine.packed), 1u);
}

TEST_F(PartAttributes, SwitchableCurveLineKeepsItsSwitchInTheCurve) {
    ChartCurve& curve = chart->slots[1];
    // The first bit makes the switch available for this curve's line, the second holds its state,
    // here on.
    curve.options5 |= 0x10000000 | 0x00200000;
    // Mode 1 in the record, so that the checks can show the mode staying put while the bit in
    // options5 changes.
    curve.line2.packed = linebits::pack(0, 0, 1, 1);
    const Bytes before = bytes();
    gAnswer.line = requestOf(300, 1); // the switch turned off: no line
    // The switch goes to the curve's options and not into the line record, so the edit touches two
    // places.
    ASSERT_EQ(editPartAttribute(frame, chart, kCurve1, 3, 0x4), 1);
    EXPECT_EQ(gAnswer.switchOffered, 1);
    EXPECT_EQ(curve.options5 & 0x00200000, 0u);
    EXPECT_EQ(linebits::lineMode(curve.line2.packed), 1u) << "the record's state code stays 1";
    EXPECT_EQ(curve.line2.width, 300);
    undoStep(frame);
    // The undo step must therefore cover the options as well as the line record.
    EXPECT_NE(curve.options5 & 0x00200000, 0u);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    // The dialog opened on the switch as the curve holds it.
    gAnswer.confirm = 0;
    // The bit is off while the record still has mode 1. A dialog fed from the record would see
    // lineSwitch 0, so the 1 expected below can come just from the curve's bit.
    curve.options5 &= ~0x00200000u;
    LineRequest seen{};
    // The lambda must convert to a plain function pointer and so cannot capture; a static pointer
    // gives it the way to the local request.
    static LineRequest* seenAt = nullptr;
    seenAt = &seen;
    // The table fills in the line dialog alone and leaves the other members null, so while it is
    // installed the test runs no kind but a line.
    constexpr PartAttributeDialogs kSeeing{.editLine = [](QplWindow*, LineRequest* line, int16_t) -> int16_t {
        *seenAt = *line;
        return 0;
    }};
    setPartAttributeDialogs(&kSeeing);
    // The dialog returns 0, so this counts as a cancel although the request was read.
    EXPECT_EQ(editPartAttribute(frame, chart, kCurve1, 3, 0x4), 0);
    EXPECT_EQ(seen.lineSwitch, 1);
}

TEST_F(PartAttributes, TemplateFlagSendsLineOneToTheTemplate) {
    chart->kindFlags |= 0x4;
    // A copy taken before the edit, since a reference would follow a wrong write and hide it.
    const LineStyleEntry own = chart->slots[2].line2;
    gAnswer.line = requestOf(640, 0);
    ASSERT_EQ(editPartAttribute(frame, chart, kCurve2, 3, 0x4), 1);
    EXPECT_EQ(chart->templateCurve.line2.width, 640);
    // The curve's own line must stay as it was: the flag redirects the write, it does not add a
    // second one.
    EXPECT_EQ(chart->slots[2].line2.width, own.width);
}

TEST_F(PartAttributes, ColourEditSetsFiveColoursAndOneUndoRestoresThem) {
    ChartCurve& c = chart->slots[1];
    // Five different colours, so an undo that puts one record's colour into another would be
    // noticed.
    c.line1.colour = {1, 1, 1, 0};
    c.line2.colour = {2, 2, 2, 0};
    c.line3.colour = {3, 3, 3, 0};
    c.line4.colour = {4, 4, 4, 0};
    c.fill1.colour = {5, 5, 5, 0};
    const Bytes before = bytes();
    gAnswer.colour = ColourRecord{200, 10, 20, 0};
    // One dialog answer goes to four lines and one fill. The undo step has to keep five old
    // colours, not one.
    ASSERT_EQ(editPartAttribute(frame, chart, kCurve1, 3, 0x8000000), 1);
    for (const ColourRecord* col :
         {&c.line1.colour, &c.line2.colour, &c.line3.colour, &c.line4.colour, &c.fill1.colour})
        EXPECT_EQ(col->red, 200);
    undoStep(frame);
    EXPECT_EQ(c.line1.colour.red, 1);
    EXPECT_EQ(c.line4.colour.red, 4);
    EXPECT_EQ(c.fill1.colour.red, 5);
    // The whole chart is compared too, which catches a change outside the five colours.
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    // Not a curve: nothing is edited.
    EXPECT_EQ(editPartAttribute(frame, chart, 22001, 2, 0x8000000), 0);
}

TEST_F(PartAttributes, CurveTextStyleIsTheLegendFontUnlessCurvesHaveTheirOwn) {
    gAnswer.textSize = 19000;
    ASSERT_EQ(editPartAttribute(frame, chart, kCurve1, 3, 0x1), 1);
    // Without the flag a curve has no font of its own, so this edit changes the legend and with it
    // the other parts that use the legend's style.
    EXPECT_EQ(chart->legendStyle.charStyle.size, 19000);
    chart->kindFlags |= 0x200;
    gAnswer.textSize = 23000;
    ASSERT_EQ(editPartAttribute(frame, chart, kCurve1, 3, 0x1), 1);
    EXPECT_EQ(chart->slots[1].valueLabels.style.charStyle.size, 23000);
    // The second edit used another size, so the legend's 19000 shows that it went to the curve
    // alone.
    EXPECT_EQ(chart->legendStyle.charStyle.size, 19000);
}

TEST_F(PartAttributes, PartsWithoutTheRecordAbandonUndo) {
    // A tick-label part has no fill: the undo-failed message and no step.
    EXPECT_EQ(editPartAttribute(frame, chart, 30601, 4, 0x10), 0);
    // The record is looked up before the dialog opens, so the user is not asked about something
    // the part does not have.
    EXPECT_EQ(gAnswer.runs, 0);
    EXPECT_EQ(undoEntries(), 0);
    EXPECT_EQ(editPartAttribute(frame, chart, 30601, 4, 0x20), 0) << "an unknown kind edits nothing";
}

TEST_F(PartAttributes, DirectSettersRecordOneStepAndNeverRecalculate) {
    // Recalculation is switched on so that the zero count below means the setters did not compute,
    // and not that computing was off.
    immediateRecalculation = 1;
    const Bytes before = bytes();
    FillStyleEntry fill{};
    fill.kind = 2;
    fill.colour = {9, 8, 7, 0};
    ASSERT_EQ(setPartFillDirect(frame, chart, 30104, 4, 0x10, fill), 1);
    EXPECT_EQ(chart->secondFill.colour.red, 9);
    // The initialiser gives colour, width and packed word in that order.
    LineStyleEntry line{{4, 5, 6, 0}, 250, linebits::pack(0, 0, 2, 1)};
    ASSERT_EQ(setPartLineDirect(frame, chart, kCurve2, 3, 0x8, line), 1);
    EXPECT_EQ(chart->slots[2].line3.width, 250);
    // The part 30003 is the title of axis 3, stored in axes[2]. This setter takes colour, size and
    // font and not a whole style record.
    ASSERT_EQ(setPartTextStyleDirect(frame, chart, 30003, 4, ColourRecord{7, 7, 7, 0}, 31000, 5), 1);
    EXPECT_EQ(chart->axes[2].titleStyle.charStyle.size, 31000);
    EXPECT_EQ(chart->axes[2].titleStyle.charStyle.font, 5);
    // The marker's size and symbol are stored in styleValue and styleWord of the curve; line and
    // fill reuse the records from above.
    ASSERT_EQ(setCurveMarkerDirect(frame, chart, kCurve1, 3, CurveMarker{2500, 4, line, fill}), 1);
    EXPECT_EQ(chart->slots[1].styleValue, 2500);
    EXPECT_EQ(chart->slots[1].styleWord, 4);
    EXPECT_EQ(undoEntries(), 4);
    // The count is read before the undo steps below, which may compute the chart themselves.
    EXPECT_EQ(chartUndoComputed, 0);
    // The setting is global and is put back before the undo steps run.
    immediateRecalculation = 0;
    // Four setters made four steps, and undo takes them back from the newest to the oldest until
    // the first copy is reached.
    for (int i = 0; i < 4; ++i) undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    // Nothing located: a plain 0 and no step.
    EXPECT_EQ(setPartFillDirect(frame, chart, 30601, 4, 0x10, fill), 0);
    // An axis part has no marker, so the call refuses it before it looks at the empty record.
    EXPECT_EQ(setCurveMarkerDirect(frame, chart, 30601, 4, CurveMarker{}), 0);
}

TEST_F(PartAttributes, UndoRecordsCountInTheTotalAndLeaveItOnRelease) {
    const int32_t total = undoBytes();
    FillStyleEntry fill{};
    fill.kind = 1;
    ASSERT_EQ(setPartFillDirect(frame, chart, 22001, 2, 0x10, fill), 1);
    // The total grows by exactly the size of one change record. If the size added and the size
    // released ever differed, the total would drift with each edit.
    EXPECT_EQ(undoBytes(), total + static_cast<int32_t>(sizeof(PartAttributeChange)));
    // Clearing the list releases the record and must take off the same amount.
    clearUndoList(frame);
    EXPECT_EQ(undoBytes(), total);
}

TEST_F(PartAttributes, WithoutUndoTheEditIsMadeAndNothingRecorded) {
    // With undo off the edit takes a different path: it is still made and still returns 1, but no
    // step is left to take it back.
    d->undoEnabled = 0;
    gAnswer.line = requestOf(900, 0);
    ASSERT_EQ(editPartAttribute(frame, chart, 4, 4, 0x4), 1);
    EXPECT_EQ(chart->axes[3].axisLine.width, 900);
    EXPECT_EQ(undoEntries(), 0);
}

} // namespace
} // namespace partattributes_test

namespace partattributes_test {
namespace {

// The program's own dialogs behind each kind: Esc records nothing and
// changes nothing, Enter confirms them, as one step with the kind's text
// where the chart changed.
// (The text format form needs the font lists of the started program; the
// text style is scripted through the installed dialogs above.)
TEST_F(PartAttributes, TheProgramsDialogsConfirmWithEnterAndCancelWithEsc) {
    // The scripted dialogs from SetUp are taken out, so the real forms open and have to be driven
    // by keys.
    setPartAttributeDialogs(nullptr);
    struct Case {
        int16_t id, partClass;
        int32_t kind;
        StringId text;
    };
    const Case cases[] = {
        {30004, 4, 0x4, ids::grapheditor::undoLineStyle},
        {22001, 2, 0x10, ids::grapheditor::undoFill},
        {kCurve1, 3, 0x2, ids::grapheditor::undoMarker},
        {kCurve1, 3, 0x8000000, ids::grapheditor::undoCurveColours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << std::hex << c.kind);
        // The list is cleared for each case, since the round before may have ended with an undone
        // step in it.
        clearUndoList(frame);
        const Bytes before = bytes();
        // The same call is run twice, first under Esc and then under Enter. It captures by
        // reference, so it uses the current case.
        auto open = [&] { return editPartAttribute(frame, chart, c.id, c.partClass, c.kind); };
        // The script runs once the form is up. The key is queued from there and reaches the
        // dialog's own message loop.
        EXPECT_EQ(runScripted({[](QplForm*) { win::test::queueKey(win::vk::esc); }}, open), 0);
        EXPECT_EQ(undoEntries(), 0);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        // Enter gives 1 even when nothing changed, so the result alone does not say whether a step
        // exists.
        EXPECT_EQ(runScripted({[](QplForm*) { win::test::queueKey(win::vk::enter); }}, open), 1);
        // Enter alone changes nothing but the colours, which the colour
        // dialog gives all five: a step only where the chart changed.
        if (firstDifference(bytes(), before) == -1) {
            // With the chart unchanged there is no step to undo, and the checks after this one do
            // not apply.
            EXPECT_EQ(undoEntries(), 0);
            continue;
        }
        EXPECT_EQ(undoEntries(), 1);
        EXPECT_EQ(frontText(), c.text);
        undoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
    }
}

} // namespace
} // namespace partattributes_test

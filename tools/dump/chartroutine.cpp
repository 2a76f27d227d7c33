// The routine mode of chartdump: fixture, routine table and the dump of
// what a routine produced.
#include "tools/dump/chartroutine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "analysis/chart/chartanalyses.h"
#include "analysis/chart/bandtonext.h"
#include "analysis/chart/curveanalysis.h"
#include "chart/layout/autoscale.h"
#include "chart/layout/axischain.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axisplacement.h"
#include "chart/layout/axisranges.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/categoryaxis.h"
#include "chart/layout/barshapes.h"
#include "chart/layout/chartaxes.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/curvepasses.h"
#include "chart/layout/dateticks.h"
#include "chart/layout/depthwalls.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/extraaxes.h"
#include "chart/layout/gridlines.h"
#include "chart/layout/layouterror.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/colourscale.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/plotframe.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuelist.h"
#include "chart/layout/valuemapping.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrecalc.h"
#include "chart/layout/barsection.h"
#include "chart/render/curverendering.h"
#include "chart/render/kindrendering.h"
#include "chart/render/polargrid.h"
#include "chart/render/bubblechart.h"
#include "chart/render/piechart.h"
#include "chart/render/rosechart.h"
#include "chart/render/tablechart.h"
#include "chart/render/scatter3d.h"
#include "chart/render/starchart.h"
#include "chart/render/ternarychart.h"
#include "chart/render/contourtrace.h"
#include "chart/render/isoplanes.h"
#include "chart/render/levelkey.h"
#include "chart/render/levellegend.h"
#include "chart/render/matrixsurface.h"
#include "chart/render/barlabels.h"
#include "chart/render/barsolid.h"
#include "chart/render/categorybars.h"
#include "chart/render/xybars.h"
#include "chart/render/boxplots.h"
#include "chart/render/fitcurve.h"
#include "chart/render/highlow.h"
#include "chart/render/clipping.h"
#include "chart/render/errorbars.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/areapolygon.h"
#include "chart/render/curveband.h"
#include "chart/render/pairfill.h"
#include "chart/render/stackedareas.h"
#include "chart/layout/curverenderers.h"
#include "framework/base/fixedtext.h"
#include "framework/base/alert.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "framework/resources/dateformat.h"
#include "graph/model/recordlist.h"
#include "tools/dump/chartdump.h"
#include "tools/dump/measuringscreen.h"

namespace {

// ---- message boxes -------------------------------------------------------

// Global: the boxes shown during a routine run; chartdump runs one routine
// in one thread and lists them afterwards.
std::string gShownMessages;

// Turns one message argument into dump text. A real is printed with 17 significant digits, which
// is enough to tell two different doubles apart, so a tiny change in a reported value shows when
// dumps are compared. An argument of another kind prints only the word pointer, because an address
// would differ from run to run.
std::string describeArg(const MessageArg& arg) {
    char buffer[64];
    switch (arg.kind) {
        case MessageArgKind::integer:
        case MessageArgKind::longInteger: return std::to_string(arg.number);
        case MessageArgKind::real: std::snprintf(buffer, sizeof buffer, "%.17g", arg.real); return buffer;
        case MessageArgKind::text: return chartDumpQuote(static_cast<const char*>(arg.pointer));
        default: return "pointer";
    }
}

// Takes the place of the message box during a routine run: it appends one line to gShownMessages
// and returns 0 at once, so nothing waits for a user. With id 0x1234, beep 1 and the integer 5 the
// line reads "  box 0x00001234 beep 1 5". The unnamed bool does not appear in the line.
int16_t recordMessage(StringId id, int16_t beep, bool, std::span<const MessageArg> args) {
    char head[64];
    std::snprintf(head, sizeof head, "  box 0x%08X beep %d", static_cast<unsigned>(id), beep);
    gShownMessages += head;
    for (const MessageArg& arg : args) {
        gShownMessages += ' ';
        gShownMessages += describeArg(arg);
    }
    gShownMessages += '\n';
    return 0;
}

// Serves two entries of kRoutineAlertOps, so system messages and debug lines look alike in the
// dump. The quoting keeps a text with line breaks on one dump line.
void recordDebugLine(const char* line) { gShownMessages += "  debug " + chartDumpQuote(line) + "\n"; }

// Does nothing, so a warning tone leaves no trace in the list of messages.
void recordTone() {}

// Installed by readRoutineFixture before the chart is created and withdrawn by freeRoutineSetup.
// It has static storage because setAlertOps is handed its address and it must stay valid between
// those two calls.
constexpr AlertOps kRoutineAlertOps = {
    .showMessage = recordMessage,
    .soundWarningTone = recordTone,
    .showSystemMessage = recordDebugLine,
    .writeDebugLine = recordDebugLine,
};

// ---- words ---------------------------------------------------------------

// Splits a line into words; a double-quoted word may hold blanks and the
// escapes \" \\ \xNN. Quoted words keep a leading '"' as their mark.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // A "#" starts a comment only where a word would begin: "a #b" yields the word a, while
        // "a#b" stays one word. Blanks at the end of a line also end here, so they add no empty
        // word.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            // The kept mark lets later code tell a quoted "null", stored with the mark in front,
            // from the bare word null that stands for no text. Code that wants the text itself
            // must skip this first character.
            word = "\"";
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    // Takes exactly two characters after the x: \x41 becomes the byte 0x41. When
                    // fewer than two characters are left on the line, the condition fails and a
                    // plain x is added instead. The loop's own increment then steps past the
                    // second digit.
                    if (line[i] == 'x' && i + 2 < line.size()) {
                        word += static_cast<char>(std::strtol(line.substr(i + 1, 2).c_str(), nullptr, 16));
                        i += 2;
                        continue;
                    }
                }
                word += line[i];
            }
            // Steps over the closing quote. When the quote is missing, i already stands at the end
            // of the line and goes one past it, which ends both loops because they compare with
            // "<". No blank is needed after the quote, so "a"b gives two words.
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

// Accepts a word only when the conversion uses it up to its end, so 12 passes and 12a is refused.
// The output is written even when the result is false, so a caller must not use it without looking
// at the result.
bool parseNumber(const std::string& word, double* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    // Hexadecimal words go through strtoll, sign included: 0x10 gives 16 and -0x10 gives -16. The
    // size test leaves a bare "0x" to strtod, which stops before the x, so that word is refused.
    if (word.size() > 2 && (word.rfind("0x", 0) == 0 || word.rfind("-0x", 0) == 0)) {
        *value = static_cast<double>(std::strtoll(word.c_str(), &end, 16));
    } else {
        *value = std::strtod(word.c_str(), &end);
    }
    return end && *end == '\0';
}

// ---- fields by name ------------------------------------------------------

// text: an owned char* field, given as a quoted word ("null" for none);
// charStyle: a CharStyle, given by the name of a fixture text style.
enum class FieldKind { u8, i16, u16, i32, u32, f64, colour, text, charStyle };

// x within [low, high]; 0 for a value that is not a number.
double cutToRange(double x, double low, double high) {
    // The NaN test has to come first: fmin and fmax ignore a NaN operand and would return a bound
    // instead of 0. Infinities end at the bounds, and 300 cut to 0..255 gives 255. Callers convert
    // the result to an integer, which C++ leaves undefined for values outside the target type.
    return std::isnan(x) ? 0.0 : std::fmax(low, std::fmin(high, x));
}
// The conversion drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. A value such
// as 1e12 becomes 2147483647.
int32_t toInt32(double x) { return static_cast<int32_t>(cutToRange(x, -2147483648.0, 2147483647.0)); }

// One settable field: the name used in fixtures, the byte offset from the start of its record, and
// the kind. The kind decides how many bytes setField writes at that offset, so it must match the
// declared type of the member; a wider kind would overwrite the neighbouring member.
struct FieldRef {
    std::string name;
    size_t offset;
    FieldKind kind;
};

using FieldTable = std::vector<FieldRef>;

// Adds the parts of a line style that lies "at" bytes into the outer record. The caller sums the
// offsets of nested records itself, so the same helper serves axisLine directly and
// tickSets[1].line inside an array. For "axisLine" the names become axisLine.colour,
// axisLine.width and axisLine.packed.
void addLine(FieldTable& t, const std::string& name, size_t at) {
    t.push_back({name + ".colour", at + offsetof(LineStyleEntry, colour), FieldKind::colour});
    t.push_back({name + ".width", at + offsetof(LineStyleEntry, width), FieldKind::i16});
    t.push_back({name + ".packed", at + offsetof(LineStyleEntry, packed), FieldKind::u16});
}

// Works like addLine for a fill style. Here kind and style are single bytes and are therefore cut
// to 0..255 when set, whereas spacing and angle take the signed 16-bit range.
void addFill(FieldTable& t, const std::string& name, size_t at) {
    t.push_back({name + ".kind", at + offsetof(FillStyleEntry, kind), FieldKind::u8});
    t.push_back({name + ".style", at + offsetof(FillStyleEntry, style), FieldKind::u8});
    t.push_back({name + ".spacing", at + offsetof(FillStyleEntry, spacing), FieldKind::i16});
    t.push_back({name + ".colour", at + offsetof(FillStyleEntry, colour), FieldKind::colour});
    t.push_back({name + ".background", at + offsetof(FillStyleEntry, background), FieldKind::colour});
    t.push_back({name + ".angle", at + offsetof(FillStyleEntry, angle), FieldKind::i16});
}

// Builds the path form of an array element, for example "values" and 2 give "values[2]". The index
// is the C++ index, counted from 0.
std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

// Stringizes the member, so a fixture uses exactly the member's name and renaming a member changes
// the fixture language. The macro expects a local table called t and is undefined again after the
// three field tables.
#define FIELD(record, field, kind) t.push_back({#field, offsetof(record, field), FieldKind::kind})

// The fields of the chart record itself that a fixture may set. The table is built on the first
// call and then kept, since findField asks for it at every assignment. A member that is not listed
// cannot be set; its path is refused with "no field".
const FieldTable& chartFields() {
    static const FieldTable table = [] {
        FieldTable t;
        FIELD(Chart, version, i16);
        FIELD(Chart, groupSwitches, i16);
        FIELD(Chart, originX, i32);
        FIELD(Chart, originY, i32);
        FIELD(Chart, curveCount, i32);
        FIELD(Chart, resultColumn, i32);
        FIELD(Chart, kindFlags, u32);
        FIELD(Chart, previousKindFlags, u32);
        FIELD(Chart, stateFlags, u32);
        FIELD(Chart, previousStateFlags, u32);
        FIELD(Chart, renderOption, i16);
        FIELD(Chart, renderRatio, f64);
        FIELD(Chart, renderOption2, i16);
        FIELD(Chart, kind, i16);
        FIELD(Chart, subtype, i16);
        FIELD(Chart, layoutMode, i16);
        FIELD(Chart, sectorOption, i16);
        FIELD(Chart, sectorOption2, i16);
        FIELD(Chart, layoutFlags, u32);
        FIELD(Chart, layoutCurveCount, i32);
        FIELD(Chart, bottomXInUse, i32);
        FIELD(Chart, topXInUse, i32);
        FIELD(Chart, leftYInUse, i32);
        FIELD(Chart, rightYInUse, i32);
        FIELD(Chart, zInUse, i32);
        FIELD(Chart, z2InUse, i32);
        FIELD(Chart, legendFlags, i32);
        FIELD(Chart, legendOption, i16);
        FIELD(Chart, statisticsText, text);
        // Each box lies b times sizeof(ChartValueBox) after the first, and every part adds its own
        // offset. valueBoxes[1].values[2], for instance, is the array's offset plus one whole box
        // plus the offset of values plus two doubles.
        for (int b = 0; b < 2; ++b) {
            const std::string n = indexed("valueBoxes", b);
            const size_t at = offsetof(Chart, valueBoxes) + b * sizeof(ChartValueBox);
            for (int i = 0; i < 4; ++i)
                t.push_back({n + indexed(".values", i), at + offsetof(ChartValueBox, values) + i * sizeof(double),
                             FieldKind::f64});
            t.push_back({n + ".mode", at + offsetof(ChartValueBox, mode), FieldKind::i16});
            t.push_back({n + ".value1", at + offsetof(ChartValueBox, value1), FieldKind::i32});
            t.push_back({n + ".value2", at + offsetof(ChartValueBox, value2), FieldKind::i32});
            for (int i = 0; i < 2; ++i)
                t.push_back({n + indexed(".values2", i), at + offsetof(ChartValueBox, values2) + i * sizeof(double),
                             FieldKind::f64});
            for (int i = 0; i < 3; ++i)
                t.push_back({n + indexed(".words", i), at + offsetof(ChartValueBox, words) + i * sizeof(int16_t),
                             FieldKind::i16});
            t.push_back({n + ".option", at + offsetof(ChartValueBox, option), FieldKind::i16});
            t.push_back({n + ".workWord", at + offsetof(ChartValueBox, workWord), FieldKind::i16});
            addLine(t, n + ".frame", at + offsetof(ChartValueBox, frame));
            addFill(t, n + ".fill", at + offsetof(ChartValueBox, fill));
        }
        t.push_back({"legendStyle.charStyle", offsetof(Chart, legendStyle) + offsetof(ChartTextStyle, charStyle),
                     FieldKind::charStyle});
        t.push_back(
            {"legendStyle.margin", offsetof(Chart, legendStyle) + offsetof(ChartTextStyle, margin), FieldKind::i32});
        t.push_back({"legendStyle.storedValue", offsetof(Chart, legendStyle) + offsetof(ChartTextStyle, storedValue),
                     FieldKind::i32});
        t.push_back(
            {"legendStyle.flags", offsetof(Chart, legendStyle) + offsetof(ChartTextStyle, flags), FieldKind::i16});
        // The loop variable is a plain char pointer, so it is turned into a std::string before the
        // comparison; "==" on the pointers would compare addresses rather than characters.
        for (const char* box : {"textExtent", "plotExtent"}) {
            const size_t at =
                std::string(box) == "textExtent" ? offsetof(Chart, textExtent) : offsetof(Chart, plotExtent);
            t.push_back({std::string(box) + ".minX", at + offsetof(ExtentBox, minX), FieldKind::i32});
            t.push_back({std::string(box) + ".minY", at + offsetof(ExtentBox, minY), FieldKind::i32});
            t.push_back({std::string(box) + ".maxX", at + offsetof(ExtentBox, maxX), FieldKind::i32});
            t.push_back({std::string(box) + ".maxY", at + offsetof(ExtentBox, maxY), FieldKind::i32});
        }
        {
            const size_t at = offsetof(Chart, tableLayout);
            for (int i = 0; i < 4; ++i) {
                t.push_back({indexed("tableLayout.values", i),
                             at + offsetof(TableChartLayout, values) + i * sizeof(double), FieldKind::f64});
                t.push_back({indexed("tableLayout.values2", i),
                             at + offsetof(TableChartLayout, values2) + i * sizeof(double), FieldKind::f64});
            }
            t.push_back({"tableLayout.flags", at + offsetof(TableChartLayout, flags), FieldKind::i32});
            t.push_back({"tableLayout.value", at + offsetof(TableChartLayout, value), FieldKind::i32});
            t.push_back({"tableLayout.word", at + offsetof(TableChartLayout, word), FieldKind::i16});
        }
        FIELD(Chart, level, i16);
        FIELD(Chart, drawFlags, u16);
        FIELD(Chart, currentElementId, i16);
        FIELD(Chart, lineSegmentValue, i32);
        FIELD(Chart, plotGroup, i16);
        addFill(t, "plotFill", offsetof(Chart, plotFill));
        addLine(t, "plotFrame", offsetof(Chart, plotFrame));
        addFill(t, "secondFill", offsetof(Chart, secondFill));
        addLine(t, "secondFrame", offsetof(Chart, secondFrame));
        addLine(t, "legendFrame", offsetof(Chart, legendFrame));
        addFill(t, "legendFill", offsetof(Chart, legendFill));
        for (int i = 0; i < 6; ++i)
            t.push_back({indexed("margins", i), offsetof(Chart, margins) + i * sizeof(int32_t), FieldKind::i32});
        t.push_back({"view.viewFlag", offsetof(Chart, view) + offsetof(ChartView, viewFlag), FieldKind::i16});
        for (int i = 0; i < 3; ++i) {
            t.push_back({indexed("view.extents", i),
                         offsetof(Chart, view) + offsetof(ChartView, extents) + i * sizeof(double), FieldKind::f64});
            t.push_back({indexed("view.angles", i),
                         offsetof(Chart, view) + offsetof(ChartView, angles) + i * sizeof(double), FieldKind::f64});
        }
        return t;
    }();
    return table;
}

// Offsets here count from the start of one ChartAxis, so a single table serves every axis.
// findField adds the address of the axis that the path selects.
const FieldTable& axisFields() {
    static const FieldTable table = [] {
        FieldTable t;
        FIELD(ChartAxis, originX, f64);
        FIELD(ChartAxis, originY, f64);
        FIELD(ChartAxis, offset, f64);
        FIELD(ChartAxis, length, f64);
        FIELD(ChartAxis, minimum, f64);
        FIELD(ChartAxis, maximum, f64);
        for (int i = 0; i < 6; ++i)
            t.push_back({indexed("values", i), offsetof(ChartAxis, values) + i * sizeof(double), FieldKind::f64});
        FIELD(ChartAxis, majorStep, f64);
        FIELD(ChartAxis, scaleFactor, f64);
        // The group separator of category labels (a character code).
        t.push_back({"unitText[0]", offsetof(ChartAxis, unitText), FieldKind::u8});
        FIELD(ChartAxis, placement, i16);
        FIELD(ChartAxis, minorStep, i16);
        addLine(t, "axisLine", offsetof(ChartAxis, axisLine));
        addLine(t, "tickLine", offsetof(ChartAxis, tickLine));
        FIELD(ChartAxis, tickLength, i32);
        addLine(t, "minorTickLine", offsetof(ChartAxis, minorTickLine));
        FIELD(ChartAxis, minorTickLength, i32);
        // An axis has two tick sets, each with its own flags, line, length and value. The value
        // list of a set is not settable by name here; the setGridPosition routine changes the list
        // of set 0.
        for (int i = 0; i < 2; ++i) {
            const size_t at = offsetof(ChartAxis, tickSets) + i * sizeof(AxisTickSet);
            t.push_back({indexed("tickSets", i) + ".flags", at + offsetof(AxisTickSet, flags), FieldKind::u16});
            addLine(t, indexed("tickSets", i) + ".line", at + offsetof(AxisTickSet, line));
            t.push_back({indexed("tickSets", i) + ".length", at + offsetof(AxisTickSet, length), FieldKind::i16});
            t.push_back({indexed("tickSets", i) + ".value", at + offsetof(AxisTickSet, value), FieldKind::i32});
        }
        FIELD(ChartAxis, labelDivisor, f64);
        FIELD(ChartAxis, offsetValue, i32);
        FIELD(ChartAxis, tickSize, i32);
        FIELD(ChartAxis, labelDistance, i32);
        FIELD(ChartAxis, titleOption, i16);
        FIELD(ChartAxis, scaleTransform, i16);
        // The text of a mark is an owned pointer and its charStyle a whole record, so both kinds
        // are assigned by readFieldAssignment, not by the numeric path of setField.
        for (int i = 0; i < 3; ++i) {
            const size_t at = offsetof(ChartAxis, marks) + i * sizeof(AxisMark);
            t.push_back({indexed("marks", i) + ".kind", at + offsetof(AxisMark, kind), FieldKind::i16});
            t.push_back({indexed("marks", i) + ".position", at + offsetof(AxisMark, position), FieldKind::f64});
            addLine(t, indexed("marks", i) + ".line", at + offsetof(AxisMark, line));
            t.push_back({indexed("marks", i) + ".text", at + offsetof(AxisMark, text), FieldKind::text});
            t.push_back({indexed("marks", i) + ".size1", at + offsetof(AxisMark, size1), FieldKind::i32});
            t.push_back({indexed("marks", i) + ".size2", at + offsetof(AxisMark, size2), FieldKind::i32});
            t.push_back({indexed("marks", i) + ".option", at + offsetof(AxisMark, option), FieldKind::i16});
            t.push_back({indexed("marks", i) + ".style.angle",
                         at + offsetof(AxisMark, style) + offsetof(ChartTextStyle, angle), FieldKind::i16});
            t.push_back({indexed("marks", i) + ".style.charStyle",
                         at + offsetof(AxisMark, style) + offsetof(ChartTextStyle, charStyle), FieldKind::charStyle});
        }
        FIELD(ChartAxis, renderOption, i16);
        FIELD(ChartAxis, renderOption2, i16);
        FIELD(ChartAxis, valueMode, i16);
        FIELD(ChartAxis, dateFlags, i16);
        for (int i = 0; i < 6; ++i)
            t.push_back(
                {indexed("endPoints", i), offsetof(ChartAxis, endPoints) + i * sizeof(int32_t), FieldKind::i32});
        FIELD(ChartAxis, chainPrevious, i16);
        FIELD(ChartAxis, chainNext, i16);
        FIELD(ChartAxis, chainGap, f64);
        FIELD(ChartAxis, chainOffset, f64);
        FIELD(ChartAxis, flags, u32);
        FIELD(ChartAxis, flags2, u32);
        FIELD(ChartAxis, extraValue, i32);
        FIELD(ChartAxis, halfTickLength, i32);
        FIELD(ChartAxis, labelOption, i16);
        FIELD(ChartAxis, labelDistance2, i32);
        FIELD(ChartAxis, labelOption2, i16);
        FIELD(ChartAxis, titleText, text);
        FIELD(ChartAxis, tickListText, text);
        t.push_back({"titleStyle.charStyle", offsetof(ChartAxis, titleStyle) + offsetof(ChartTextStyle, charStyle),
                     FieldKind::charStyle});
        t.push_back(
            {"titleStyle.flags", offsetof(ChartAxis, titleStyle) + offsetof(ChartTextStyle, flags), FieldKind::i16});
        addLine(t, "titleStyle.frame", offsetof(ChartAxis, titleStyle) + offsetof(ChartTextStyle, frame));
        addFill(t, "titleStyle.background", offsetof(ChartAxis, titleStyle) + offsetof(ChartTextStyle, background));
        t.push_back(
            {"titleStyle.margin", offsetof(ChartAxis, titleStyle) + offsetof(ChartTextStyle, margin), FieldKind::i32});
        t.push_back({"titleStyle.storedValue", offsetof(ChartAxis, titleStyle) + offsetof(ChartTextStyle, storedValue),
                     FieldKind::i32});
        // The two label formats have the same layout, so the loop only swaps the base offset.
        // style is the offset of the text style nested in the format, to which the style's own
        // members are added.
        for (const char* name : {"labels", "labels2"}) {
            const size_t at =
                std::string(name) == "labels" ? offsetof(ChartAxis, labels) : offsetof(ChartAxis, labels2);
            const std::string n = name;
            const size_t style = at + offsetof(NumberLabelFormat, style);
            t.push_back({n + ".decimals", at + offsetof(NumberLabelFormat, decimals), FieldKind::i16});
            t.push_back({n + ".digits", at + offsetof(NumberLabelFormat, digits), FieldKind::i16});
            t.push_back({n + ".exponentForm", at + offsetof(NumberLabelFormat, exponentForm), FieldKind::i16});
            t.push_back({n + ".exponent", at + offsetof(NumberLabelFormat, exponent), FieldKind::i16});
            t.push_back({n + ".style.angle", style + offsetof(ChartTextStyle, angle), FieldKind::i16});
            t.push_back({n + ".style.flags", style + offsetof(ChartTextStyle, flags), FieldKind::i16});
            t.push_back({n + ".style.charStyle", style + offsetof(ChartTextStyle, charStyle), FieldKind::charStyle});
        }
        return t;
    }();
    return table;
}

// Offsets from the start of a ChartCurve. findField uses this table for slots[n] as well as for
// templateCurve, so a field added here can be set in both.
const FieldTable& curveFields() {
    static const FieldTable table = [] {
        FieldTable t;
        FIELD(ChartCurve, yAxis, i16);
        FIELD(ChartCurve, yColumn, i32);
        FIELD(ChartCurve, xAxis, i16);
        FIELD(ChartCurve, xColumn, i32);
        FIELD(ChartCurve, zAxis, i16);
        FIELD(ChartCurve, zColumn, i32);
        FIELD(ChartCurve, devColumn, i32);
        FIELD(ChartCurve, devMinusColumn, i32);
        FIELD(ChartCurve, devXColumn, i32);
        FIELD(ChartCurve, dataSet, i16);
        FIELD(ChartCurve, legendSymbolWord, u32);
        FIELD(ChartCurve, options, u32);
        FIELD(ChartCurve, options2, u32);
        FIELD(ChartCurve, options3, u32);
        FIELD(ChartCurve, options4, u32);
        FIELD(ChartCurve, options5, u32);
        FIELD(ChartCurve, filterFlags, u32);
        FIELD(ChartCurve, options6, u32);
        FIELD(ChartCurve, workValue, i32);
        FIELD(ChartCurve, curveValue, i32);
        FIELD(ChartCurve, curveMode, i16);
        FIELD(ChartCurve, labelValue, i32);
        for (int i = 0; i < 13; ++i)
            t.push_back(
                {indexed("shapeValues", i), offsetof(ChartCurve, shapeValues) + i * sizeof(double), FieldKind::f64});
        FIELD(ChartCurve, sectionShape, i16);
        FIELD(ChartCurve, cornerCount, i16);
        FIELD(ChartCurve, inset, f64);
        FIELD(ChartCurve, depthOffset, f64);
        FIELD(ChartCurve, defaultFeatures, u32);
        FIELD(ChartCurve, allowedFeatures, u32);
        FIELD(ChartCurve, labelAngle, i16);
        FIELD(ChartCurve, labelSkip, i16);
        FIELD(ChartCurve, labelCountdown, i16);
        FIELD(ChartCurve, labelOffset, i32);
        t.push_back({"valueLabels.decimals", offsetof(ChartCurve, valueLabels) + offsetof(NumberLabelFormat, decimals),
                     FieldKind::i16});
        t.push_back({"valueLabels.digits", offsetof(ChartCurve, valueLabels) + offsetof(NumberLabelFormat, digits),
                     FieldKind::i16});
        t.push_back({"valueLabels.style.charStyle",
                     offsetof(ChartCurve, valueLabels) + offsetof(NumberLabelFormat, style) +
                         offsetof(ChartTextStyle, charStyle),
                     FieldKind::charStyle});
        FIELD(ChartCurve, styleValue, i32);
        FIELD(ChartCurve, styleWord, i16);
        FIELD(ChartCurve, legendText, text);
        for (int i = 0; i < 3; ++i)
            t.push_back(
                {indexed("shapeWords", i), offsetof(ChartCurve, shapeWords) + i * sizeof(int16_t), FieldKind::i16});
        addFill(t, "fill1", offsetof(ChartCurve, fill1));
        addLine(t, "line1", offsetof(ChartCurve, line1));
        addLine(t, "line2", offsetof(ChartCurve, line2));
        addLine(t, "line3", offsetof(ChartCurve, line3));
        addLine(t, "line4", offsetof(ChartCurve, line4));
        addFill(t, "fill2", offsetof(ChartCurve, fill2));
        addFill(t, "fill3", offsetof(ChartCurve, fill3));
        return t;
    }();
    return table;
}

#undef FIELD

// "axes[3].minimum" -> the axis record 3 and "minimum".
bool splitIndexed(const std::string& path, const char* prefix, int limit, int* index, std::string* rest) {
    // Splits "axes[3].minimum" into index 3 and "minimum". The prefix must stand at the very
    // start, and the number must end exactly at the "]." that follows, so "axes[3x].minimum" is
    // refused. On false neither output is touched, which findField relies on.
    const std::string p = std::string(prefix) + "[";
    if (path.rfind(p, 0) != 0) return false;
    const size_t close = path.find("].", p.size());
    if (close == std::string::npos) return false;
    char* end = nullptr;
    const long i = std::strtol(path.c_str() + p.size(), &end, 10);
    if (end != path.c_str() + close || i < 0 || i >= limit) return false;
    *index = static_cast<int>(i);
    *rest = path.substr(close + 2);
    return true;
}

// The address and kind of a field named by its path, or false.
bool findField(Chart* chart, const std::string& path, char** address, FieldKind* kind) {
    // The chart's own table and the whole path are the defaults. A path with an index out of range
    // fails splitIndexed and falls through to this table, where no name has that form, so it ends
    // as an unknown field. Indices in paths count from 0, while routine arguments number the axes
    // from 1: axes[3] is axis 4.
    const FieldTable* table = &chartFields();
    char* base = reinterpret_cast<char*>(chart);
    std::string name = path;
    int index = 0;
    if (splitIndexed(path, "axes", kChartAxisCount, &index, &name)) {
        table = &axisFields();
        base = reinterpret_cast<char*>(&chart->axes[index]);
    } else if (splitIndexed(path, "slots", kChartSlotCount, &index, &name)) {
        table = &curveFields();
        base = reinterpret_cast<char*>(&chart->slots[index]);
    } else if (path.rfind("templateCurve.", 0) == 0) {
        table = &curveFields();
        base = reinterpret_cast<char*>(&chart->templateCurve);
        name = path.substr(std::strlen("templateCurve."));
    }
    for (const FieldRef& f : *table) {
        if (f.name != name) continue;
        *address = base + f.offset;
        *kind = f.kind;
        return true;
    }
    return false;
}

// Assigns numbers to a field. The words are parsed, counted and cut to range before the first
// write, so a refused line leaves the field as it was. Texts and character styles do not come
// here; readFieldAssignment handles them.
bool setField(Chart* chart, const std::string& path, const std::vector<std::string>& values, std::string* error) {
    char* at = nullptr;
    FieldKind kind{};
    if (!findField(chart, path, &at, &kind)) {
        *error = "no field " + path;
        return false;
    }
    std::vector<double> v;
    for (const std::string& word : values) {
        double d = 0;
        if (!parseNumber(word, &d)) {
            *error = "not a number: " + word;
            return false;
        }
        v.push_back(d);
    }
    // A colour takes exactly four values, one per component; every other kind handled here takes
    // one.
    if (v.size() != (kind == FieldKind::colour ? 4u : 1u)) {
        *error = "wrong number of values for " + path;
        return false;
    }
    // Each value is cut to the range of its field, so that no conversion
    // leaves it.
    for (double& x : v) {
        // The default branch covers i16 and also the four components of a colour, which are
        // 16-bit. A double is stored as given, with no cut, so a fixture can also put an infinity
        // into an f64 field.
        switch (kind) {
            case FieldKind::u8: x = cutToRange(x, 0, 255); break;
            case FieldKind::u16: x = cutToRange(x, 0, 65535); break;
            case FieldKind::i32: x = cutToRange(x, -2147483648.0, 2147483647.0); break;
            case FieldKind::u32: x = cutToRange(x, 0, 4294967295.0); break;
            case FieldKind::f64: break;
            default: x = cutToRange(x, -32768, 32767); break;
        }
    }
    switch (kind) {
        case FieldKind::u8: *reinterpret_cast<uint8_t*>(at) = static_cast<uint8_t>(v[0]); break;
        case FieldKind::i16: *reinterpret_cast<int16_t*>(at) = static_cast<int16_t>(v[0]); break;
        case FieldKind::u16:
            *reinterpret_cast<uint16_t*>(at) = static_cast<uint16_t>(static_cast<int32_t>(v[0]));
            break;
        case FieldKind::i32: *reinterpret_cast<int32_t*>(at) = static_cast<int32_t>(v[0]); break;
        // The upper end of this range, 4294967295, does not fit an int32_t, so the value passes
        // through int64_t and not through the step used for u16.
        case FieldKind::u32:
            *reinterpret_cast<uint32_t*>(at) = static_cast<uint32_t>(static_cast<int64_t>(v[0]));
            break;
        case FieldKind::f64: *reinterpret_cast<double*>(at) = v[0]; break;
        case FieldKind::text:
        case FieldKind::charStyle: break; // set by readFixtureLine
        case FieldKind::colour: {
            auto* c = reinterpret_cast<ColourRecord*>(at);
            *c = ColourRecord{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                              static_cast<int16_t>(v[3])};
            break;
        }
    }
    return true;
}

} // namespace

// ---- the setup -----------------------------------------------------------

struct RoutineSetup {
    // Allocated by readRoutineFixture with allocMem and owned by the setup. It stays null until
    // then, and freeRoutineSetup allows for that.
    Chart* chart = nullptr;
    // Styles by name; the records stay where they are while the chart points at them.
    std::map<std::string, std::unique_ptr<LineStyleEntry>> lines;
    // dumpPrimitive names the fill of a primitive by comparing its stored pointer with the
    // addresses of these records, so a record has to keep its address, which the unique_ptr
    // ensures when the map grows.
    std::map<std::string, std::unique_ptr<FillStyleEntry>> fills;
    // Character styles are copied into the chart when a field is assigned, but passed by pointer
    // when they are a routine's argument.
    std::map<std::string, std::unique_ptr<CharStyle>> texts;
    std::vector<std::string> faces;       // font id n of a text style is faces[n - 1]
    bool measuring = false;               // the measuring screen is open
    TableDocument* resultTable = nullptr; // owned; the chart's result table when the fixture asks for one
};

namespace {

// The work state and the axis work fields, for the list of what changed.
void dumpWorkFields(const Chart* c, std::string& out) {
    char line[160];
    // These lines use the same "name = value" form as dumpChart because listChanges pairs lines by
    // the text before " = ". A line in another form would drop out of the comparison without
    // notice.
    std::snprintf(line, sizeof line, "work.level = %d\nwork.drawFlags = 0x%X\nwork.currentElementId = %d\n", c->level,
                  c->drawFlags, c->currentElementId);
    out += line;
    std::snprintf(line, sizeof line, "work.lineSegmentValue = %d\nwork.overrideColour = %d %d %d %d\n",
                  c->lineSegmentValue, c->overrideColour[0], c->overrideColour[1], c->overrideColour[2],
                  c->overrideColour[3]);
    out += line;
    // The work record can be absent; markerSymbol is then listed as 0 instead of being read
    // through a null pointer.
    const ChartLayoutWork* work = getLayoutWork(c);
    std::snprintf(line, sizeof line, "work.markerSymbol = %d\nwork.pointCount = %d\n", work ? work->markerSymbol : 0,
                  c->pointCount);
    out += line;
    for (int i = 0; i < kChartAxisCount; ++i) {
        const ChartAxis& a = c->axes[i];
        // The buffer has room for the longest case: a two-digit axis index, a real of 24
        // characters and six end points of 11 characters each come to 141 characters with both
        // line ends, below the 160 available. Adding another value to this line means checking
        // that sum again.
        std::snprintf(line, sizeof line, "axes[%d].scaleFactor = %.17g\naxes[%d].endPoints = %d %d %d %d %d %d\n", i,
                      a.scaleFactor, i, a.endPoints[0], a.endPoints[1], a.endPoints[2], a.endPoints[3], a.endPoints[4],
                      a.endPoints[5]);
        out += line;
        std::snprintf(line, sizeof line, "axes[%d].offsetValue = %d\n", i, a.offsetValue);
        out += line;
    }
}

// The full state of the chart as text. runChartRoutine takes one before and one after the routine
// and lists the lines that differ.
std::string snapshot(const Chart* chart) {
    std::string out;
    dumpChart(chart, out);
    dumpWorkFields(chart, out);
    return out;
}

// Calls visit(name, value) for each line of `text` that reads
// "name = value", with views into the text.
template <typename Visit>
void forEachField(std::string_view text, Visit visit) {
    // Walks the text line by line without copying. The views handed to visit point into the
    // caller's text, so whatever keeps them must not outlive that text.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Splits at the first " = ", so a value that itself contains " = " stays whole: "a = b =
        // c" is visited as a and "b = c". A line without the separator is passed over.
        const size_t eq = line.find(" = ");
        if (eq != std::string_view::npos) visit(line.substr(0, eq), line.substr(eq + 3));
        // A last line without a line break has been visited already; end + 1 must not be computed
        // from npos, which would wrap to 0 and repeat the line for ever.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// "name = old" and "name = new" become "  name: old -> new". Every routine
// compares two dumps of the whole chart, some thousand fields: views into
// them and a hashed lookup keep that cheap under the sanitizers.
std::string listChanges(const std::string& before, const std::string& after) {
    // The map holds views into before, which stays alive for the whole call. Lines come out in the
    // order of after. A field that exists only in before is not mentioned, while one that exists
    // only in after is marked "(new)".
    std::unordered_map<std::string_view, std::string_view> old;
    forEachField(before, [&](std::string_view name, std::string_view value) { old[name] = value; });
    std::string out;
    forEachField(after, [&](std::string_view name, std::string_view value) {
        auto it = old.find(name);
        if (it == old.end()) {
            out.append("  ").append(name).append(": (new) ").append(value).append("\n");
        } else if (it->second != value) {
            out.append("  ").append(name).append(": ").append(it->second).append(" -> ").append(value).append("\n");
        }
    });
    return out;
}

// Gives the chart a fresh store of numbers. The size limits are tested before the old store is
// released, so a refused size leaves the old store in place; they also keep the products computed
// for the allocations small.
bool setUpStore(Chart* chart, int32_t rows, int32_t columns, std::string* error) {
    if (rows < 1 || columns < 1 || rows > 100000 || columns > 1000) {
        *error = "store: rows 1..100000, columns 1..1000";
        return false;
    }
    ChartDataStore& s = chart->dataStore;
    releaseDataStore(&s, 0);
    s.rows = rows;
    s.columns = columns;
    // One row and one column more than asked for, because cells are addressed from 1. Row 0 holds
    // the column types, which the "type" directive writes and "groups" reads.
    s.cells = static_cast<double**>(allocMatrix(rows + 1, columns + 1, sizeof(double)));
    s.columnInfo = static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * columns));
    if (!s.cells || !s.columnInfo) {
        *error = "out of memory";
        return false;
    }
    // Starts at row 1, since row 0 holds types and not values. A cell that no "row" line sets
    // therefore reads as missing and not as zero.
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 0; c <= columns; ++c) s.cells[r][c] = kMissingValue;
    return true;
}

// A store of texts (a table chart's): every cell empty.
bool setUpTextStore(Chart* chart, int32_t rows, int32_t columns, std::string* error) {
    // Unlike a store of numbers, a store of texts may have no rows or no columns, so that an empty
    // table can be tried as well.
    if (rows < 0 || columns < 0 || rows > 100000 || columns > 1000) {
        *error = "texts: rows 0..100000, columns 0..1000";
        return false;
    }
    ChartDataStore& s = chart->dataStore;
    releaseDataStore(&s, 0);
    s.rows = rows;
    s.columns = columns;
    s.textCells = static_cast<char***>(allocMatrix(rows + 1, columns + 1, sizeof(char*)));
    // The count is raised to at least 1 so that a store without columns still asks for one column
    // record; a null answer can then be treated as lack of memory.
    s.columnInfo = static_cast<ChartColumnInfo*>(
        allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * std::max<int32_t>(columns, 1)));
    if (!s.textCells || !s.columnInfo) {
        *error = "out of memory";
        return false;
    }
    std::memset(s.columnInfo, 0, sizeof(ChartColumnInfo) * static_cast<size_t>(std::max<int32_t>(columns, 1)));
    return true;
}

bool hasStore(const Chart* chart) { return chart->dataStore.cells || chart->dataStore.textCells; }

// Columns are numbered from 1. With no store at all the answer is false, whatever columns says, so
// a caller may index columnInfo at column - 1 after a true result.
bool hasStoreColumn(const Chart* chart, int32_t column) {
    return hasStore(chart) && column >= 1 && column <= chart->dataStore.columns;
}

int16_t clampToI16(double v) { return static_cast<int16_t>(cutToRange(v, -32768, 32767)); }

// Reads one fixture line into the setup.
bool readFixtureLine(RoutineSetup* setup, const std::vector<std::string>& w, std::string* error);

} // namespace

// ---- routines ------------------------------------------------------------

namespace {

// The arguments of one routine call.
struct RoutineCall {
    RoutineSetup* setup;
    Chart* chart;
    // A reference to the caller's words, not a copy. string() returns pointers into them, so the
    // words must outlive the call.
    const std::vector<std::string>& args;
    std::string result;
    // Holds the first complaint only; the readers below leave an existing text alone. They still
    // return a usable value, so a routine runs to its end on bad arguments, and callRoutine
    // refuses the run afterwards when this is not empty.
    std::string error;

    // Checks the least number of arguments before the routine runs. More words are not an error,
    // because some routines take lists of any length.
    bool need(size_t n) {
        if (args.size() >= n) return true;
        error = "needs " + std::to_string(n) + " arguments";
        return false;
    }
    // A missing argument and one that is no number are treated alike: the result is 0 and the
    // error names the argument, counted from 1 as the user typed it.
    double number(size_t i) {
        double v = 0;
        if (i >= args.size() || !parseNumber(args[i], &v)) {
            if (error.empty()) error = "argument " + std::to_string(i + 1) + " is not a number";
            return 0;
        }
        return v;
    }
    int32_t i32(size_t i) {
        const double v = number(i);
        return toInt32(v);
    }
    int16_t i16(size_t i) { return clampToI16(number(i)); }
    // Null comes back both for the word null, which is a valid argument, and for an unknown name,
    // which is an error. Only the error text tells the two apart. The returned record belongs to
    // the setup.
    const LineStyleEntry* line(size_t i) {
        if (i < args.size() && args[i] == "null") return nullptr;
        auto it = i < args.size() ? setup->lines.find(args[i]) : setup->lines.end();
        if (it == setup->lines.end()) {
            if (error.empty()) error = "argument " + std::to_string(i + 1) + " names no line";
            return nullptr;
        }
        return it->second.get();
    }
    // Follows the same rule as line(): the word null means no fill and raises no error, an unknown
    // name does.
    const FillStyleEntry* fill(size_t i) {
        if (i < args.size() && args[i] == "null") return nullptr;
        auto it = i < args.size() ? setup->fills.find(args[i]) : setup->fills.end();
        if (it == setup->fills.end()) {
            if (error.empty()) error = "argument " + std::to_string(i + 1) + " names no fill";
            return nullptr;
        }
        return it->second.get();
    }
    const CharStyle* text(size_t i) {
        if (i < args.size() && args[i] == "null") return nullptr;
        auto it = i < args.size() ? setup->texts.find(args[i]) : setup->texts.end();
        if (it == setup->texts.end()) {
            if (error.empty()) error = "argument " + std::to_string(i + 1) + " names no text style";
            return nullptr;
        }
        return it->second.get();
    }
    // A quoted text (the mark dropped), or null for "null".
    const char* string(size_t i) {
        // The comparison is with the bare word, so the quoted text "null" is passed on as four
        // characters, while null gives a null pointer. The mark is skipped by returning the
        // address of the second character.
        if (i < args.size() && args[i] == "null") return nullptr;
        if (i >= args.size() || args[i].empty() || args[i][0] != '"') {
            if (error.empty()) error = "argument " + std::to_string(i + 1) + " is not a quoted text";
            return nullptr;
        }
        return args[i].c_str() + 1;
    }
    // Maps axis number n to axes[n - 1]. For a number outside the range it returns the first axis,
    // so that the routine has a real record to work on until the error is reported.
    ChartAxis* axis(size_t i) {
        const int32_t n = i32(i);
        if (n < 1 || n > kChartAxisCount) {
            if (error.empty()) error = "argument " + std::to_string(i + 1) + " is no axis number (1..21)";
            return &chart->axes[0];
        }
        return &chart->axes[n - 1];
    }
    // Reads four points of X, Y and Z as twelve words in a row, starting at argument first. A
    // short list is reported by i32 and filled up with zeros.
    void corners(size_t first, int32_t out[12]) {
        for (size_t k = 0; k < 12; ++k) out[k] = i32(first + k);
    }
    void give(long long value) { result = std::to_string(value); }
    void giveReal(double value) {
        // 17 significant digits need at most 24 characters including sign and exponent, so the
        // buffer is large enough.
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        result = text;
    }
};

// "name [v1 v2 ...]" of a plot array (at most 40 values shown).
std::string describeArray(const char* name, const double* a) {
    // Plot arrays count from 1, and plotArrayCount supplies their length. A missing value prints
    // as "-", so the array 1, missing, 2.5 named x becomes " x [1 - 2.5]". Beyond 40 values the
    // text ends with " ...]".
    std::string out = std::string(" ") + name + " [";
    const int32_t n = plotArrayCount(a);
    char text[40];
    for (int32_t k = 1; k <= n && k <= 40; ++k) {
        if (isMissingValue(a[k]))
            std::snprintf(text, sizeof text, "%s-", k > 1 ? " " : "");
        else
            std::snprintf(text, sizeof text, "%s%.10g", k > 1 ? " " : "", a[k]);
        out += text;
    }
    return out + (n > 40 ? " ...]" : "]");
}

// The curve of a routine argument (numbers above 32 wrap).
ChartCurve* routineCurve(RoutineCall& c, size_t i) { return &c.chart->slots[wrapCurveNumber(c.i32(i))]; }

// The solid of a curve with profiles built from its shape for the width
// and depth (and, given a top width, a top profile for a truncated cone).
void drawBarSolid(RoutineCall& c) {
    // The curve number is used twice: as given for the outline and solid calls, and wrapped into a
    // slot to read the corner count.
    const int32_t curve = c.i32(0);
    const int32_t corners = routineCurve(c, 0)->cornerCount;
    // Asks for one point more than there are corners: a section with 4 corners gets 5 points. A
    // count outside 1..4096 gives a single point, so a wild value from a fixture cannot ask for a
    // huge vector.
    const size_t n = corners >= 1 && corners <= 4096 ? static_cast<size_t>(corners) + 1 : 1;
    std::vector<ChartPoint> outer(n), inner(n), top;
    buildBarSectionOutline(c.chart, curve, outer, inner, c.i32(6), c.i32(7));
    // Without a positive TOPWIDTH the top profile stays empty, and emitBarSolid receives an empty
    // range. The outline builder always fills an outer and an inner outline, so the inner one of
    // the top goes into a vector that is thrown away.
    if (c.i32(8) > 0) {
        top.resize(n);
        std::vector<ChartPoint> unused(n);
        buildBarSectionOutline(c.chart, curve, top, unused, c.i32(8), c.i32(9));
    }
    emitBarSolid(c.chart, c.axis(1), curve, outer, inner, top, c.i32(2), c.i32(3), c.i32(4), c.i32(5));
}

// Loads the curve positionally and draws it on its own axes.
// Builds the legend entry of a curve and copies its primitives into the
// output list, so that the dump shows them at the entry's own origin.
void showLegendEntry(RoutineCall& c) {
    // The call's own result comes first in the text. The box and the primitives follow only when
    // an entry for the curve exists afterwards, so a failed entry shows as the bare number.
    const int32_t curve = c.i32(0);
    const int16_t r = emitLegendEntry(c.chart, curve, static_cast<uint32_t>(c.i32(1)), c.string(2));
    c.result = std::to_string(r);
    if (const LegendEntry* e = getLegendEntry(c.chart, curve)) {
        c.result += " box " + std::to_string(e->left) + " " + std::to_string(e->right) + " " + std::to_string(e->top) +
                    " " + std::to_string(e->bottom);
        copyEntryPrimitives(c.chart, e->primitives);
    }
}

void drawLoadedCurve(RoutineCall& c) {
    ChartCurve* curve = routineCurve(c, 0);
    // loadCurveRows allocates the three arrays and the caller owns them. They start as null and
    // are released at the end whether or not the curve was loaded or drawn.
    int32_t* rows = nullptr;
    double *x = nullptr, *y = nullptr;
    int32_t n = 0;
    const int16_t loaded = loadCurveRows(c.chart, curve, &rows, &x, &y, &n);
    int16_t drawn = 0;
    int16_t type = 0;
    const ChartAxis* xAxis = getCurveXAxis(c.chart, curve, &type);
    const ChartAxis* yAxis = getCurveYAxis(c.chart, curve, &type);
    // Drawing needs both axes as well as the rows; otherwise drawn stays 0. The argument order
    // differs from the routine's usage text: word 2 is the break setting and word 3 the depth Z.
    if (loaded && xAxis && yAxis)
        drawn = drawCurvePolyline(c.chart, xAxis, yAxis, c.i32(0), x, y, n, c.i32(2), c.i16(1));
    c.result = "loaded " + std::to_string(loaded) + " n " + std::to_string(n) + " drawn " + std::to_string(drawn);
    freeMem(rows);
    freeMem(x);
    freeMem(y);
}

// A curve's rows loaded for a routine, released with the call.
struct LoadedRows {
    // The arrays belong to this object from the constructor to the destructor, so the drawing
    // helpers can return early without freeing anything. The axes point into the chart and are not
    // owned.
    int32_t* rows = nullptr;
    double* x = nullptr;
    double* y = nullptr;
    int32_t n = 0;
    int16_t loaded = 0;
    const ChartAxis* xAxis = nullptr;
    const ChartAxis* yAxis = nullptr;
    LoadedRows(Chart* chart, ChartCurve* curve) {
        loaded = loadCurveRows(chart, curve, &rows, &x, &y, &n);
        int16_t type = 0;
        xAxis = getCurveXAxis(chart, curve, &type);
        yAxis = getCurveYAxis(chart, curve, &type);
    }
    // A copy would release the same three arrays a second time.
    LoadedRows(const LoadedRows&) = delete;
    LoadedRows& operator=(const LoadedRows&) = delete;
    ~LoadedRows() {
        freeMem(rows);
        freeMem(x);
        freeMem(y);
    }
    // The rows may load while an axis is not found, so all three conditions are tested; the
    // callers read yAxis->minimum and similar members straight afterwards.
    bool usable() const { return loaded && xAxis && yAxis; }
};

// The area of a loaded curve down to the minimum of its Y axis.
void drawLoadedCurveArea(RoutineCall& c) {
    LoadedRows l(c.chart, routineCurve(c, 0));
    if (!l.usable()) return c.give(0);
    // The lower edge is an array as long as the curve, filled with one value. It has n + 1 entries
    // because plot arrays count from 1: three points use entries 1 to 3 of four.
    std::vector<double> lower(static_cast<size_t>(l.n) + 1, l.yAxis->minimum);
    c.give(drawCurveArea(c.chart, l.xAxis, l.yAxis, c.i32(0), l.x, l.y, lower.data(), l.n, c.i32(1)));
}

// The area between two loaded curves in the colours of the first.
void drawLoadedAreaBetween(RoutineCall& c) {
    LoadedRows a(c.chart, routineCurve(c, 0));
    LoadedRows b(c.chart, routineCurve(c, 1));
    // Both curves have to be usable. The area is then drawn on the axes of the first curve alone,
    // with the Y axis passed before the X axis, the reverse of the order in drawCurveArea.
    if (!a.usable() || !b.usable()) return c.give(0);
    c.give(drawAreaBetween(c.chart, c.i32(0), a.yAxis, a.xAxis, a.n, a.x, a.y, b.n, b.x, b.y, c.i32(2)));
}

// The stacked areas as the curve passes draw them: collected, areas,
// outlines with two curves or more, released.
void drawRoutineStackedAreas(RoutineCall& c) {
    // Starts zeroed, and the release below runs on every path, also when collecting failed.
    StackedCurveData data{};
    int32_t depth = c.i32(0);
    int16_t ok = collectStackedAreaData(c.chart, &c.chart->axes[0], &data);
    // Each step runs only when the one before succeeded, and ok carries the last result. Areas and
    // outlines share one depth variable by address, so a change made by the areas is seen by the
    // outlines.
    if (ok && data.count >= 1) ok = drawStackedAreas(c.chart, &c.chart->axes[0], &data, &depth);
    if (ok && data.count >= 2) ok = drawStackedOutlines(c.chart, &c.chart->axes[0], &data, &depth);
    releaseStackedAreaData(&data);
    c.give(ok);
}

void drawLoadedCurveBand(RoutineCall& c) {
    LoadedRows l(c.chart, routineCurve(c, 0));
    if (!l.usable()) return c.give(0);
    c.give(drawCurveBand(c.chart, l.xAxis, l.yAxis, c.i32(0), l.x, l.y, l.n, c.i32(1)));
}

// The per-curve analysis of one curve at depth Z, as the curve passes call
// it: the result, then what it asks of the legend and the registry.
void analyseRoutineCurve(RoutineCall& c) {
    // The depth is passed by address and needs a variable of its own. The value it has after the
    // call is not part of the result text.
    int32_t depth = c.i32(1);
    int16_t legend = 0, element = 0;
    const int16_t r = analysis::analyseCurve(c.chart, &depth, c.i32(0), &legend, &element);
    c.result = std::to_string(r) + " legend " + std::to_string(legend) + " element " + std::to_string(element);
}

// Bar curves first..last as the curve loop draws them: legendFlags cleared
// before each curve, then the legend entry (its primitives copied into the
// output list) and the registration the curve asks for.
void drawRoutineCurveBars(RoutineCall& c) {
    int32_t depth = c.i32(2);
    // A bad argument ends the loop. FIRST and LAST are read before the error test, so they stop it
    // before the first curve; the two reference values are read inside the call, so a bad one
    // stops it after one curve. depth runs on from curve to curve and its final value closes the
    // result.
    for (int32_t n = c.i32(0); n <= c.i32(1) && c.error.empty(); ++n) {
        ChartCurve* curve = &c.chart->slots[wrapCurveNumber(n)];
        curve->legendSymbolWord = 0;
        int16_t legend = 0, registry = 0;
        const int16_t r = drawCurveBars(c.chart, &depth, n, c.number(3), c.number(4), &legend, &registry);
        c.result += "curve " + std::to_string(n) + " " + std::to_string(r) + " legend " + std::to_string(legend) +
                    " register " + std::to_string(registry) + "; ";
        // The entry is emitted only when its text could be built, and it uses the legendSymbolWord
        // as the curve's drawing has left it. That is why the word is cleared before the drawing
        // and not here.
        if (legend && buildCurveLegendText(c.chart, 1, n, curve->yColumn, -1, nullptr) &&
            emitLegendEntry(c.chart, n, curve->legendSymbolWord, nullptr))
            if (const LegendEntry* e = getLegendEntry(c.chart, n)) copyEntryPrimitives(c.chart, e->primitives);
        if (registry)
            registerCurveElement(
                c.chart, n, static_cast<int32_t>(convertCurveFlags(curve->legendSymbolWord, getMarkerBars(curve))));
    }
    c.result += "depth " + std::to_string(depth);
}

// A value label of a curve at a point, in the named character style with
// the strip flags as its text options.
void drawRoutineValueLabel(RoutineCall& c) {
    ChartTextStyle style{};
    ChartCurve* curve = routineCurve(c, 9);
    const CharStyle* text = c.text(10);
    // Starts from the curve's own label style, so the settings not named by an argument stay as
    // the fixture gave them. A null text style keeps the curve's character style too; the flags
    // are replaced in every case.
    style = curve->valueLabels.style;
    if (text) style.charStyle = *text;
    style.flags = c.i16(11);
    const int16_t made = drawValueLabel(c.chart, c.i32(0), c.i32(1), c.i32(2), 0, c.i32(3), c.axis(4), c.number(5),
                                        static_cast<uint32_t>(c.i32(6)), c.i16(7), c.string(8), style, curve);
    c.give(made);
}

// The twelve edges of the box from (x, y, z) to (x + dx, y + dy, z - dz),
// turned and projected by the chart's view about the box's centre, as
// lines; the result lists the projected corners.
void emitProjectedBox(RoutineCall& c) {
    const int32_t x = c.i32(0), y = c.i32(1), z = c.i32(2);
    // The sizes are 64-bit so that sums such as x + dx cannot overflow for any 32-bit arguments.
    const int64_t dx = c.i32(3), dy = c.i32(4), dz = c.i32(5);
    // The depth is passed as -dz because the box extends towards smaller z: z = 100 and dz = 40
    // give the centre 100 - 20 = 80.
    const auto mid = [](int64_t a, int64_t d) { return static_cast<int32_t>(a + d / 2); };
    const int32_t cx = mid(x, dx), cy = mid(y, dy), cz = mid(z, -dz);
    ViewProjection view{};
    setupViewProjection(c.chart, &view);
    ChartPoint corners[8];
    // The three bits of k choose a corner: 1 adds dx, 2 adds dy, 4 subtracts dz. Corner 5 is thus
    // (x + dx, y, z - dz).
    for (int k = 0; k < 8; ++k) {
        // The coordinates are taken relative to the centre, since the rotation turns about the
        // origin. The centre is added again once the point is projected; without the two shifts
        // the box would swing around the origin of the drawing.
        int32_t px = static_cast<int32_t>((k & 1 ? x + dx : x) - cx);
        int32_t py = static_cast<int32_t>((k & 2 ? y + dy : y) - cy);
        int32_t pz = static_cast<int32_t>((k & 4 ? z - dz : z) - cz);
        rotateAndProjectPoint(&view, &px, &py, &pz);
        corners[k] = ChartPoint{px + cx, py + cy, pz + cz, 0};
        if (k) c.result += " ";
        c.result += '(';
        c.result += std::to_string(corners[k].x);
        c.result += ' ';
        c.result += std::to_string(corners[k].y);
        c.result += ' ';
        c.result += std::to_string(corners[k].z);
        c.result += ')';
    }
    for (int a = 0; a < 8; ++a) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Draws from a corner only along directions whose bit is clear, so each edge comes out
            // once: corner 1 is joined to 3 and 5 but not back to 0. Eight corners with three
            // directions, halved, make the twelve edges.
            if (a & bit) continue;
            const ChartPoint& p = corners[a];
            const ChartPoint& q = corners[a | bit];
            emitLine(c.chart, p.x, p.y, p.z, q.x, q.y, q.z);
        }
    }
}

// "n (x y z)" for every placed axis, the far corners of the computation.
std::string describeFarCorners(const Chart* chart) {
    // Without a work record the loop does not run and the text stays empty. An axis with placement
    // 0 is left out, and the printed number counts from 1 as the routine arguments do.
    const ChartLayoutWork* work = getLayoutWork(chart);
    std::string out;
    char text[120];
    for (int n = 1; work && n <= kChartAxisCount; ++n) {
        if (!chart->axes[n - 1].placement) continue;
        const double* k = work->farCorner[n - 1];
        std::snprintf(text, sizeof text, "%s%d (%.10g %.10g %.10g)", out.empty() ? "" : " ", n, k[0], k[1], k[2]);
        out += text;
    }
    return out;
}

// The axis passes of one computation in their order: the ranges, the
// depth of a chart drawn with depth, the placement, the scale checks, the
// axes themselves and the move of a polar chart's axes to its centre.
std::string runAxisPasses(Chart* chart, int16_t rescaleX, int16_t rescaleY) {
    // The polar grid is the one the program installs.
    installChartKindRenderers();
    // The column counts are all zero here because this routine skips the column check that
    // makeDiagram's caller runs first.
    const ColumnTypeCounts counts{};
    // When the ranges cannot be computed nothing further is done, and the text is just "ranges 0".
    if (!computeAxisRanges(chart, &counts, rescaleX, rescaleY)) return "ranges 0";
    if (chart->kindFlags & 0x01) computeChartDepth(chart, &chart->axes[0]);
    placeAxes(chart);
    checkAxisScales(chart);
    // Taken after the placement and before the axes are drawn and the polar shift is made, so the
    // text shows what placeAxes itself computed.
    const std::string corners = describeFarCorners(chart);
    const int16_t drawn = drawChartAxes(chart);
    shiftPolarAxes(chart);
    return "ranges 1 axes " + std::to_string(drawn) + " far " + corners;
}

// The bytes of a data store that the user keeps: its size, every cell in
// its order, the row and column names, the text cells.
std::string storeBytes(const ChartDataStore& s) {
    std::string bytes;
    auto add = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    // Writes a length before each text so that neighbouring texts cannot run together. A null text
    // is written as 0, an empty one as 1 and "ab" as 3, which keeps null and empty apart in the
    // comparison.
    auto addText = [&](const char* t) {
        const std::string text = t ? t : "";
        const auto n = static_cast<uint32_t>(text.size()) + (t ? 1 : 0);
        add(&n, sizeof n);
        bytes += text;
    };
    add(&s.rows, sizeof s.rows);
    add(&s.columns, sizeof s.columns);
    // Runs from row 0 and takes column 0 as well, so the column types are compared too. Whole rows
    // are copied as raw bytes, so a change that leaves the numeric value equal, such as 0 to -0,
    // still counts as a change.
    for (int32_t r = 0; r <= s.rows; ++r) {
        if (s.cells) add(s.cells[r], sizeof(double) * (static_cast<size_t>(s.columns) + 1));
        if (s.textCells)
            for (int32_t c = 0; c <= s.columns; ++c) addText(s.textCells[r][c]);
        if (s.rowNames) addText(s.rowNames[r]);
    }
    for (int32_t c = 0; s.columnNames && c <= s.columns; ++c) addText(s.columnNames[c]);
    return bytes;
}

// The computation of a chart as the recalculation runs it: the column
// check, then makeDiagram with the counts it gave; the store must leave it
// byte for byte as it came in.
// (The column check, then the kind's renderer on a working copy of the
// store, put back afterwards.)
std::string computeKindOnCopy(Chart* chart, int16_t (*render)(Chart*, ColumnTypeCounts*), const char* label) {
    installChartKindRenderers();
    ColumnTypeCounts counts{};
    const int16_t checked = checkChartColumns(chart, &counts, 0);
    std::string out = "check " + std::to_string(checked);
    // When the check refuses the columns the renderer is not run, and the chart still has its own
    // store.
    if (!checked) return out;
    // Copies the store's record with its pointers, not the cells. It is what puts the original
    // arrays back into the chart at the end, so nothing may release them in between.
    const ChartDataStore users = chart->dataStore;
    ChartDataStore* copy = copyDataStore(nullptr, &users, nullptr, 1);
    if (!copy) return out + " no memory";
    // The chart takes over the arrays of the copy. Only the record that held them is freed on the
    // next line; releasing the copy as a whole would take the arrays away from the renderer.
    chart->dataStore = *copy;
    freeMem(copy);
    out += std::string(" ") + label + " " + std::to_string(render(chart, &counts));
    // Releases the working arrays while the chart still points at them. After the next assignment
    // no pointer to them would be left.
    releaseDataStore(&chart->dataStore, 0);
    chart->dataStore = users;
    return out;
}

// A contour chart drawn from the store as a grid: row r and column c of the
// store are the node values, the columns spread evenly over axis 0's
// length from its origin, the rows over axis 3's length; axis 5 is the
// level and value axis. Each word names a level: "~V" an intermediate level
// of subdivision, "xV" a level without a curve slot. The main levels take
// slots 1, 2, ... in order, an intermediate level its main level's slot.
struct ContourRoutineRun {
    // Both members start empty, because the destructor also runs when allocating the matrix failed
    // and the table was never filled.
    TraceMatrix matrix{};
    ContourLevelTable table{};
    ~ContourRoutineRun() {
        freeLevelTable(&table);
        freeTraceMatrix(&matrix);
    }
};

std::string drawContourRoutine(RoutineCall& c, bool key) {
    Chart* chart = c.chart;
    const ChartDataStore& s = chart->dataStore;
    // Two rows and two columns are the least that form a grid cell, and the node coordinates below
    // are divided by rows - 1 and columns - 1.
    if (!s.cells || s.rows < 2 || s.columns < 2) {
        c.error = "needs a store of at least 2 x 2 values";
        return {};
    }
    const bool view3D = c.i16(0) != 0;
    struct Wanted {
        double value;
        bool main;
        bool slotless;
    };
    std::vector<Wanted> wanted;
    for (size_t k = 1; k < c.args.size(); ++k) {
        std::string word = c.args[k];
        Wanted w{0, true, false};
        // The marks are read in a fixed order, first "~" and then "x": "~x5" is an intermediate
        // level without a slot, while "x~5" is refused because "~5" is no number.
        if (!word.empty() && word[0] == '~') w.main = false, word.erase(0, 1);
        if (!word.empty() && word[0] == 'x') w.slotless = true, word.erase(0, 1);
        if (!parseNumber(word, &w.value)) {
            c.error = "not a level: " + c.args[k];
            return {};
        }
        wanted.push_back(w);
    }
    double low = 0, high = 0;
    bool any = false;
    for (int32_t r = 1; r <= s.rows; ++r)
        for (int32_t k = 1; k <= s.columns; ++k) {
            const double v = s.cells[r][k];
            // Missing and infinite cells must not take part in the range, or the scaling to trace
            // units would be spoiled for all the others.
            if (isMissingValue(v) || !std::isfinite(v)) continue;
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    // The scaling divides by high - low, so a store without a usable value or with a single value
    // throughout is refused.
    if (!any || !(high > low)) {
        c.error = "the store's values must not all be equal";
        return {};
    }
    // Maps store values to the tracer's integers, the lowest to 0 and the highest to 32000: in a
    // store from 0 to 10 the value 2.5 becomes 8000. Levels may lie outside the data, so the
    // result is cut to a million either way before it is rounded to an integer.
    const auto trace = [&](double v) {
        return static_cast<int32_t>(std::lround(cutToRange((v - low) / (high - low) * 32000, -1e6, 1e6)));
    };
    ContourRoutineRun run;
    // The extra row and column hold the node coordinates, so the values themselves start at index
    // 1 in both directions, as they do in the store.
    if (!allocTraceMatrix(&run.matrix, s.rows + 1, s.columns + 1) ||
        !allocLevelTable(&run.table, static_cast<int32_t>(wanted.size()))) {
        // A failed allocation is recorded in the chart's state, so it also shows among the changed
        // fields; c.error stays empty because the arguments were not at fault.
        chart->stateFlags |= chartstate::error;
        return "no memory";
    }
    TraceCell* cells = run.matrix.cells;
    const int32_t width = s.columns + 1;
    // Row 0 gets the coordinate of each column, spread over 0..32000 in whole steps: five columns
    // lie at 0, 8000, 16000, 24000 and 32000. The first cell of each later row gets the coordinate
    // of that row in the same way.
    for (int32_t k = 1; k <= s.columns; ++k) cells[k].value = (k - 1) * 32000 / (s.columns - 1);
    for (int32_t r = 1; r <= s.rows; ++r) {
        cells[r * width].value = (r - 1) * 32000 / (s.rows - 1);
        for (int32_t k = 1; k <= s.columns; ++k) {
            const double v = s.cells[r][k];
            // A missing node is given 0, the same trace value as the lowest cell of the store.
            cells[r * width + k].value = isMissingValue(v) || !std::isfinite(v) ? 0 : trace(v);
        }
    }
    int16_t slot = 0;
    for (size_t k = 0; k < wanted.size(); ++k) {
        ContourLevel& level = run.table.levels[k];
        // Main levels run through the slots 1 to 31 and then start again at 1, since 31 % 31 + 1
        // is 1. A main level marked slotless still uses up its number, so the levels after it keep
        // their slots.
        if (wanted[k].main) slot = static_cast<int16_t>(slot % 31 + 1);
        level.value = wanted[k].value;
        level.traceLevel = trace(wanted[k].value);
        level.mainLevel = wanted[k].main ? 1 : 0;
        // An intermediate level listed before any main level would have slot 0 and is given slot 1
        // instead. A slotless level gets -1, which the next line tests before it uses the slot as
        // an index.
        level.slot = wanted[k].slotless ? int16_t{-1} : std::max<int16_t>(slot, 1);
        level.filled = level.slot > 0 && (chart->slots[level.slot].options & 0x200) ? 1 : 0;
    }
    auto owned = std::make_unique<TraceContext>();
    TraceContext& t = *owned;
    t.matrix = &run.matrix;
    // The traced grid starts at 1 in both directions because row 0 and column 0 of the matrix hold
    // coordinates.
    t.firstI = 1;
    t.lastI = s.rows;
    t.firstJ = 1;
    t.lastJ = s.columns;
    t.borderRepeat = 1;
    t.direction = -1;
    t.openLine = -1;
    int32_t traced = 0;
    for (int32_t k = 0; k < run.table.count; ++k) {
        // The marks belong to one level's tracing. They are wiped before the next level so that
        // cells visited for one height count as unvisited for the next.
        clearVisitMarks(&run.matrix);
        traced += traceLevelContours(chart, &t, &run.table, k);
    }
    const ChartAxis& across = chart->axes[0];
    const ChartAxis& down = chart->axes[3];
    const ChartAxis& value = chart->axes[5];
    t.view3D = view3D ? 1 : 0;
    // Converts trace units to drawing units along each direction. An axis 16000 drawing units long
    // gives 0.5, and the frame's far edge computed below is then 32000 * 0.5 = 16000.
    t.scaleFirst = toDrawingCoord(chart, across.length) / 32000.0;
    t.scaleSecond = toDrawingCoord(chart, down.length) / 32000.0;
    t.frameFirst0 = 0;
    t.frameFirst1 = static_cast<int32_t>(std::trunc(32000 * t.scaleFirst));
    t.frameSecond0 = 0;
    t.frameSecond1 = static_cast<int32_t>(std::trunc(32000 * t.scaleSecond));
    t.originX = toDrawingCoord(chart, across.originX);
    // In the 3-D view the second direction runs in depth, so its origin is the length of axes[3],
    // and the height of the axis origin moves to baseHeight. In the flat view originY is the
    // height itself and baseHeight is 0.
    t.originY = view3D ? toDrawingCoord(chart, down.length) : toDrawingCoord(chart, across.originY);
    t.baseHeight = view3D ? toDrawingCoord(chart, across.originY) : 0;
    // Takes the smaller and the larger end, so an axis that runs from high to low still gives
    // ordered limits.
    t.valueMinimum = std::min(value.minimum, value.maximum);
    t.valueMaximum = std::max(value.minimum, value.maximum);
    t.valueTransform = static_cast<uint8_t>(value.scaleTransform & 0xFF);
    const double span =
        transformScale(t.valueTransform, value.maximum) - transformScale(t.valueTransform, value.minimum);
    // Axis length per unit of the transformed value. The span is taken after the transformation,
    // so it can be zero or not finite for some axis limits; the factor is then 0, which avoids the
    // division.
    t.valueFactor = span != 0 && std::isfinite(span) ? value.length / span : 0;
    t.levelAxis = &value;
    t.keyAxis = &across;
    std::string out = "traced " + std::to_string(traced);
    out += " planes " + std::to_string(isoPlanesToHeap(chart, &run.table, &t));
    // The key and the legend come after the planes, and the legend last: buildLegend runs over the
    // slots 1 to 32 once drawLevelKey has returned.
    if (key) {
        const int16_t entries = drawLevelKey(chart, &run.table, &t);
        out += " key " + std::to_string(entries);
        out += " legend " + std::to_string(buildLegend(chart, 1, 32));
    }
    return out;
}

std::string computeDiagram(Chart* chart) {
    // The curves are drawn by the renderers the program installs.
    installCurveRenderers();
    installChartKindRenderers();
    analysis::installChartAnalyses();
    // Taken before the column check, so a change made by the check counts as well as one made by
    // makeDiagram.
    const std::string before = storeBytes(chart->dataStore);
    ColumnTypeCounts counts{};
    const int16_t checked = checkChartColumns(chart, &counts, 0);
    std::string out = "check " + std::to_string(checked);
    if (checked) {
        // Reported as a recalculation that asks reports them.
        beginComputationReports(chart, false);
        out += " diagram " + std::to_string(makeDiagram(nullptr, chart, &counts));
        endComputationReports(chart);
    }
    // The capitals make a changed store stand out when a dump is read or compared. The test
    // compares the bytes of both states, so even a changed name is noticed.
    out += storeBytes(chart->dataStore) == before ? " store kept" : " store CHANGED";
    return out;
}

using RoutineFn = void (*)(RoutineCall& c);

// One entry of the routine table. run is a plain function pointer, so a lambda in the table must
// not capture; what it needs arrives in the RoutineCall.
struct Routine {
    const char* name;
    // The least number of arguments, checked before run is called. Arguments beyond it are checked
    // only when the routine reads them.
    size_t arguments;
    const char* usage;
    RoutineFn run;
};

// clang-format off
constexpr Routine kRoutines[] = {
    {"setAttributes", 2, "LINE FILL", [](RoutineCall& c) { setAttributes(c.chart, c.line(0), c.fill(1)); }},
    {"setAttributeRecord", 1, "LINE", [](RoutineCall& c) { setAttributeRecord(c.chart, c.line(0)); }},
    {"setOverrideColour", 4, "R G B K", [](RoutineCall& c) {
        setOverrideColour(c.chart, ColourRecord{c.i16(0), c.i16(1), c.i16(2), c.i16(3)}); }},
    {"setPrimitiveLevel", 1, "LEVEL", [](RoutineCall& c) { setPrimitiveLevel(c.chart, c.i16(0)); }},
    {"setDrawFlags", 1, "COMMAND", [](RoutineCall& c) {
        setDrawFlags(c.chart, static_cast<uint16_t>(c.i32(0))); }},
    {"setMarkerSymbol", 1, "SYMBOL", [](RoutineCall& c) { setMarkerSymbol(c.chart, c.i16(0)); }},
    {"setLineSegmentValue", 1, "INDEX", [](RoutineCall& c) { setLineSegmentValue(c.chart, c.i32(0)); }},
    {"setElementId", 2, "INDEX GROUP", [](RoutineCall& c) { setElementId(c.chart, c.i16(0), c.i16(1)); }},
    {"registerElement", 5, "INDEX GROUP VALUE FLAGS PARENT", [](RoutineCall& c) {
        registerElement(c.chart, c.i16(0), c.i16(1), c.i16(2), c.i32(3), c.i16(4)); }},
    {"registerCurveElement", 2, "CURVE FLAGS", [](RoutineCall& c) {
        registerCurveElement(c.chart, c.i32(0), c.i32(1)); }},
    {"pushPolylinePoint", 5, "X Y Z FLAG OPERATION", [](RoutineCall& c) {
        c.give(pushPolylinePoint(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i16(3), c.i16(4))); }},
    {"pushPolygonPoint", 4, "X Y Z OPERATION", [](RoutineCall& c) {
        c.give(pushPolygonPoint(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i16(3))); }},
    {"emitPointPrimitive", 2, "KIND CLOSE [X Y Z FLAG]...", [](RoutineCall& c) {
        std::vector<ChartPoint> points;
        // Points follow the first two arguments in groups of four. An incomplete group at the end
        // is dropped: with nine arguments, words 3 to 6 make one point and the last three are not
        // read.
        for (size_t i = 2; i + 4 <= c.args.size(); i += 4)
            points.push_back(ChartPoint{c.i32(i), c.i32(i + 1), c.i32(i + 2), c.i16(i + 3)});
        c.give(emitPointPrimitive(c.chart, points.data(), static_cast<int32_t>(points.size()),
                                  static_cast<uint32_t>(c.i32(0)), c.i16(1))); }},
    {"emitLine", 6, "X1 Y1 Z1 X2 Y2 Z2", [](RoutineCall& c) {
        emitLine(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4), c.i32(5)); }},
    {"emitLineAt", 6, "X1 Y1 Z1 X2 Y2 Z2 (cm)", [](RoutineCall& c) {
        emitLineAt(c.chart, c.number(0), c.number(1), c.number(2), c.number(3), c.number(4), c.number(5)); }},
    {"emitLineAboveLevel", 7, "X1 Y1 Z1 X2 Y2 Z2 LEVEL", [](RoutineCall& c) {
        emitLineAboveLevel(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4), c.i32(5), c.i32(6)); }},
    {"emitQuad", 12, "X Y Z x 4", [](RoutineCall& c) {
        int32_t k[12];
        c.corners(0, k);
        c.give(emitQuad(c.chart, k)); }},
    {"emitRectQuad", 5, "X Y Z WIDTH HEIGHT", [](RoutineCall& c) {
        c.give(emitRectQuad(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4))); }},
    {"emitRectMarker", 5, "X Y Z WIDTH HEIGHT", [](RoutineCall& c) {
        emitRectMarker(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4)); }},
    {"emitClippedQuad", 14, "X Y Z x 4 LEVEL OUTLINE", [](RoutineCall& c) {
        int32_t k[12];
        c.corners(0, k);
        c.give(emitClippedQuad(c.chart, k, c.i32(12), c.i16(13))); }},
    {"emitTrapezoidOutline", 8, "CX BOTTOMWIDTH TOPWIDTH BOTTOMY TOPY Z WAVEBOTTOM WAVETOP", [](RoutineCall& c) {
        c.give(emitTrapezoidOutline(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4), c.i32(5), c.i16(6),
                                    c.i16(7))); }},
    {"emitBox", 6, "X Y Z DX DY DZ", [](RoutineCall& c) {
        c.give(emitBox(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4), c.i32(5))); }},
    {"emitBoxAt", 6, "X Y Z DX DY DZ (cm)", [](RoutineCall& c) {
        c.give(emitBoxAt(c.chart, c.number(0), c.number(1), c.number(2), c.number(3), c.number(4), c.number(5))); }},
    {"emitMarker", 4, "X Y Z SIZE", [](RoutineCall& c) {
        emitMarker(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3)); }},
    {"emitOutlinedMarker", 4, "X Y Z SIZE", [](RoutineCall& c) {
        emitOutlinedMarker(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3)); }},
    {"emitMarkerAt", 4, "X Y Z (cm) SIZE", [](RoutineCall& c) {
        emitMarkerAt(c.chart, c.number(0), c.number(1), c.number(2), c.i32(3)); }},
    {"emitMarkerInRect", 8, "X Y Z SIZE LEFT RIGHT Y1 Y2", [](RoutineCall& c) {
        const int32_t rect[4] = {c.i32(4), c.i32(5), c.i32(6), c.i32(7)};
        c.give(emitMarkerInRect(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), rect)); }},
    {"emitEllipseArc", 8, "CX CY CZ RX RY START END MODE", [](RoutineCall& c) {
        c.give(emitEllipseArc(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4), c.i16(5), c.i16(6),
                              c.i16(7))); }},
    {"emitCircleArc", 6, "CX CY CZ R START END", [](RoutineCall& c) {
        c.give(emitCircleArc(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i16(4), c.i16(5))); }},
    {"emitFullEllipse", 4, "CX CY CZ R (cm)", [](RoutineCall& c) {
        c.give(emitFullEllipse(c.chart, c.number(0), c.number(1), c.number(2), c.number(3))); }},
    {"emitArcAt", 6, "CX CY CZ R (cm) START END", [](RoutineCall& c) {
        c.give(emitArcAt(c.chart, c.number(0), c.number(1), c.number(2), c.number(3), c.i16(4), c.i16(5))); }},
    {"emitText", 10, "X Y Z WIDTH HEIGHT \"TEXT\" STYLE STRIPFLAGS ANGLE BOXFILL", [](RoutineCall& c) {
        c.give(emitText(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4), c.string(5), c.text(6),
                        static_cast<uint16_t>(c.i32(7)), c.i16(8), c.fill(9))); }},
    {"fitTextBox", 5, "N WIDTH HALIGN HEIGHT VALIGN", [](RoutineCall& c) {
        c.give(fitTextBox(c.chart->primitives, c.i32(0), c.i32(1), c.i16(2), c.i32(3), c.i16(4))); }},
    {"emitObjectReference", 5, "X1 Y1 Z X2 Y2 (no element)", [](RoutineCall& c) {
        emitObjectReference(c.chart, c.i32(0), c.i32(1), c.i32(2), c.i32(3), c.i32(4), nullptr); }},
    {"drawAxis", 4, "ORIENTATION AXIS NUMBER DEPTHPASS", [](RoutineCall& c) {
        c.give(drawAxis(c.i16(0), c.axis(1), c.i16(2), c.chart, c.i16(3))); }},
    {"drawPlotFrame", 2, "AXIS NUMBER", [](RoutineCall& c) { drawPlotFrame(c.chart, c.axis(0), c.i16(1)); }},
    {"drawCategoryAxis", 5, "AXIS NUMBER CROSSAXIS DEPTHPASS DATECATEGORIES", [](RoutineCall& c) {
        c.give(drawCategoryAxis(c.chart, c.axis(0), c.i16(1), c.axis(2), nullptr, c.i16(3), c.i16(4))); }},
    {"shareAxisRange", 2, "AXIS RESCALE (titles untouched)", [](RoutineCall& c) {
        c.give(shareAxisRange(c.chart, c.axis(0), nullptr, c.i16(1))); }},
    {"drawDepthAxisPair", 7, "YAXIS DRAWY YNUMBER XAXIS DRAWX XNUMBER DEPTH (cm)", [](RoutineCall& c) {
        c.give(drawDepthAxisPair(c.chart, c.axis(0), c.i16(1), c.i16(2), c.axis(3), c.i16(4), c.i16(5),
                                 c.number(6))); }},
    {"drawAxes3D", 3, "VERTICALCOLUMNS DRAW DEPTH (cm; axis 1 and the vertical axis have columns)",
     [](RoutineCall& c) {
        // Indexed by axis number, so entry 0 is unused and one entry more than the number of axes
        // is needed. VERTICALCOLUMNS decides between the vertical axes: axes 4 and 20 have columns
        // only when it is not 0, axes 5 and 21 in any case.
        int16_t columns[kChartAxisCount + 1] = {};
        columns[1] = 1;
        columns[4] = columns[20] = c.i16(0);
        columns[5] = columns[21] = 1;
        c.give(drawAxes3D(c.chart, columns, c.i16(1), c.number(2))); }},
    {"drawExtraYAxes", 1, "AXIS", [](RoutineCall& c) { c.give(drawExtraYAxes(c.chart, c.i16(0))); }},
    {"drawExtraXAxes", 1, "AXIS", [](RoutineCall& c) { c.give(drawExtraXAxes(c.chart, c.i16(0))); }},
    {"setGridPosition", 3, "AXIS INDEX VALUE (cm)", [](RoutineCall& c) {
        c.give(setValueListItem(c.chart, &c.axis(0)->tickSets[0].values, c.i32(1), c.number(2))); }},
    {"emitBarShape", 11, "CURVE XAXIS YAXIS X YBASE Z BOTTOMWIDTH TOPWIDTH HEIGHT LOWERBREAK UPPERBREAK", [](RoutineCall& c) {
        c.give(emitBarShape(c.chart, routineCurve(c, 0), c.axis(1), c.axis(2), c.i32(3), c.i32(4), c.i32(5),
                            c.i32(6), c.i32(7), c.i32(8), c.i16(9), c.i16(10))); }},
    {"emitBarBlock", 9, "CURVE XAXIS YAXIS LEFT YBASE ZFRONT WIDTH DEPTH HEIGHT", [](RoutineCall& c) {
        c.give(emitBarBlock(c.chart, routineCurve(c, 0), c.axis(1), c.axis(2), c.i32(3), c.i32(4), c.i32(5),
                            c.i32(6), c.i32(7), c.i32(8))); }},
    {"emitBarSolid", 10, "CURVE YAXIS X YBASE Z HEIGHT WIDTH DEPTH TOPWIDTH TOPDEPTH", drawBarSolid},
    {"drawErrorBar", 9, "XAXIS YAXIS XVALUE YVALUE XSHIFT Z ERROR CAPWIDTH VERTICAL", [](RoutineCall& c) {
        c.give(drawErrorBar(c.chart, c.axis(0), c.axis(1), c.number(2), c.number(3), c.i32(4), c.i32(5),
                            c.number(6), c.i32(7), c.i16(8))); }},
    {"emitCategoryBarLabel", 13, "CURVE YAXIS BASEINRANGE KIND X WIDTH DEPTH YBASE Y Z \"ROW\" VALUE SECONDVALUE",
     [](RoutineCall& c) {
         c.give(emitCategoryBarLabel(c.chart, routineCurve(c, 0), c.axis(1), c.i16(2), c.i16(3), c.i32(4), c.i32(5),
                                     c.i32(6), c.i32(7), c.i32(8), c.i32(9), c.string(10), c.number(11),
                                     c.number(12))); }},
    {"drawCurveBars", 5, "FIRST LAST DEPTH REFERENCEX REFERENCEZ (curves first..last with legend entries)",
     drawRoutineCurveBars},
    {"drawBoxCharts", 1, "DEPTH", [](RoutineCall& c) {
         int32_t depth = c.i32(0);
         c.give(drawBoxCharts(c.chart, &depth)); }},
    {"drawHighLowCurve", 2, "CURVE DEPTH", [](RoutineCall& c) {
         int32_t depth = c.i32(1);
         // Cleared first, as for the bar curves, so that the word found afterwards in the changed
         // fields comes from this drawing and not from the fixture.
         c.chart->slots[wrapCurveNumber(c.i32(0))].legendSymbolWord = 0;
         c.give(drawHighLowCurve(c.chart, &depth, c.i32(0))); }},
    {"drawFitCurve", 8, "CURVE XAXIS YAXIS DEPTH C0 C1 C2 C3 (coefficients of the power form or the model)",
     [](RoutineCall& c) {
         // Four coefficients come from the arguments; the fifth entry is fixed at 0.
         const double coefficients[5] = {c.number(4), c.number(5), c.number(6), c.number(7), 0};
         c.give(drawFitCurve(c.chart, c.axis(1), c.axis(2), c.i32(0), coefficients, nullptr, nullptr, c.i32(3))); }},
    {"drawBarPasses", 1, "DEPTH", [](RoutineCall& c) {
         int32_t depth = c.i32(0);
         c.give(drawBarPasses(c.chart, &depth)); }},
    {"drawCategoryBars", 4, "AXIS KIND MODE DEPTH (mode 1 stacked, 2 side by side, 3 range)", [](RoutineCall& c) {
         BarArrays arrays;
         int32_t depth = c.i32(3);
         // The "&&" makes the drawing depend on the arrays: when they cannot be built, nothing is
         // drawn and the result is 0.
         c.give(buildBarArrays(c.chart, c.i16(2), &arrays) &&
                drawCategoryBars(c.chart, c.axis(0), arrays, &depth, c.i16(1))); }},
    {"checkAxisScale", 2, "AXIS \"NAME\"", [](RoutineCall& c) { checkAxisScale(c.axis(0), c.string(1)); }},
    {"computeAxisScale", 1, "AXIS", [](RoutineCall& c) { c.give(computeAxisScale(c.axis(0))); }},
    {"setAxisEndCoords", 2, "VERTICAL HORIZONTAL", [](RoutineCall& c) {
        setAxisEndCoords(c.chart, c.axis(0), c.axis(1)); }},
    {"setAxisEndCoordsX", 2, "HORIZONTAL VERTICAL", [](RoutineCall& c) {
        setAxisEndCoordsX(c.chart, c.axis(0), c.axis(1)); }},
    {"setAxisEndCoordsZ", 2, "DEPTH OTHER", [](RoutineCall& c) {
        setAxisEndCoordsZ(c.chart, c.axis(0), c.axis(1)); }},
    {"setAxisChainFlags", 3, "AXIS MASK SET", [](RoutineCall& c) {
        setAxisChainFlags(c.chart->axes, c.axis(0), static_cast<uint32_t>(c.i32(1)), c.i16(2)); }},
    {"setAxisChainShift", 2, "AXIS VALUE", [](RoutineCall& c) {
        setAxisChainShift(c.chart->axes, c.axis(0), c.i32(1)); }},
    {"getColumnValueRange", 2, "TYPE COLUMN", [](RoutineCall& c) {
        double lo = 0, hi = 0;
        const int16_t r = getColumnValueRange(c.i16(0), c.i32(1), c.chart, &lo, &hi);
        // std::to_string prints six decimals, so a limit such as 0.0000001 shows as 0.000000. The
        // limits keep their starting value 0 if the call does not set them, hence the result code
        // in front.
        c.result = std::to_string(r) + " min " + std::to_string(lo) + " max " + std::to_string(hi); }},
    {"getColumnTypeRange", 2, "TYPE QUIET", [](RoutineCall& c) {
        double lo = 0, hi = 0;
        const int16_t r = getColumnTypeRange(c.i16(0), c.chart, &lo, &hi, c.i16(1));
        c.result = std::to_string(r) + " min " + std::to_string(lo) + " max " + std::to_string(hi); }},
    {"getColumnMeanStdDev", 2, "N COLUMN", [](RoutineCall& c) {
        double mean = 0, deviation = 0;
        int32_t count = 0;
        getColumnMeanStdDev(&mean, &deviation, &count, c.i32(0), c.i32(1), c.chart);
        char text[120];
        std::snprintf(text, sizeof text, "mean %.17g deviation %.17g count %d", mean, deviation, count);
        c.result = text; }},
    {"loadCurveRows", 1, "CURVE", [](RoutineCall& c) {
        int32_t* rows = nullptr;
        double *x = nullptr, *y = nullptr;
        int32_t n = 0;
        const int16_t r = loadCurveRows(c.chart, routineCurve(c, 0), &rows, &x, &y, &n);
        c.result = std::to_string(r) + " n " + std::to_string(n) + describeArray("x", x) + describeArray("y", y);
        freeMem(rows);
        freeMem(x);
        freeMem(y); }},
    {"loadCurveArrays", 5, "CURVE COLUMN FORANALYSIS WANTDEV WANTXDEV", [](RoutineCall& c) {
        int32_t* rows = nullptr;
        double *x = nullptr, *y = nullptr, *dev = nullptr, *xdev = nullptr;
        int32_t n = 0;
        // The words are not passed in order: the curve is the first argument but the fourth
        // parameter, and each of the two deviation arrays is followed by the switch that asks for
        // it.
        const int16_t r = loadCurveArrays(c.chart, c.i32(1), c.i16(2), routineCurve(c, 0), &rows, &x, &y, &dev,
                                          c.i16(3), &xdev, c.i16(4), &n);
        c.result = std::to_string(r) + " n " + std::to_string(n) + describeArray("x", x) + describeArray("y", y) +
                   describeArray("dev", dev) + describeArray("xdev", xdev);
        for (void* a : {static_cast<void*>(rows), static_cast<void*>(x), static_cast<void*>(y),
                        static_cast<void*>(dev), static_cast<void*>(xdev)})
            freeMem(a); }},
    {"drawCurve", 3, "CURVE BREAK Z", drawLoadedCurve},
    {"fillCurvePairs", 1, "Z", [](RoutineCall& c) { c.give(fillCurvePairs(c.chart, c.i32(0))); }},
    {"drawCurveArea", 2, "CURVE Z (down to the Y axis minimum)", drawLoadedCurveArea},
    {"drawAreaBetween", 3, "CURVE OTHERCURVE Z", drawLoadedAreaBetween},
    {"drawStackedAreas", 1, "Z", drawRoutineStackedAreas},
    {"drawCurveBand", 2, "CURVE Z", drawLoadedCurveBand},
    {"analyseCurve", 2, "CURVE Z", analyseRoutineCurve},
    {"drawChartCurves", 1, "Z (every curve, the last first, as the chart computation draws them)",
     [](RoutineCall& c) {
        // The curves are drawn by the renderers and analyses the program installs.
        installCurveRenderers();
        analysis::installChartAnalyses();
        int32_t depth = c.i32(0);
        c.give(drawChartCurves(c.chart, &c.chart->axes[0], &depth)); }},
    {"drawBandToNextColumn", 2, "CURVE Z", [](RoutineCall& c) {
        int32_t depth = c.i32(1);
        c.give(analysis::drawBandToNextColumn(c.chart, c.i32(0), &depth)); }},
    {"emitLegendEntry", 3, "CURVE FLAGS \"EXTRA\"", [](RoutineCall& c) {
        c.give(emitLegendEntry(c.chart, c.i32(0), static_cast<uint32_t>(c.i32(1)), c.string(2))); }},
    {"legendEntry", 3, "CURVE FLAGS \"EXTRA\"", showLegendEntry},
    {"buildCurveLegendText", 5, "COLUMNNAMES CURVE NAMEINDEX ROWINDEX \"TEXT\"", [](RoutineCall& c) {
        c.give(buildCurveLegendText(c.chart, c.i16(0), c.i32(1), c.i32(2), c.i32(3), c.string(4))); }},
    {"buildLegend", 2, "FIRST LAST", [](RoutineCall& c) { c.give(buildLegend(c.chart, c.i32(0), c.i32(1))); }},
    {"layoutColourScale", 0, "", [](RoutineCall& c) { c.give(layoutColourScale(c.chart)); }},
    {"mapCurvePoint", 5, "X Y XAXIS YAXIS CHECK", [](RoutineCall& c) {
        int32_t x = 0, y = 0;
        const int16_t r = mapCurvePoint(c.chart, &x, &y, c.number(0), c.number(1), c.axis(2), c.axis(3), c.i16(4));
        c.result = std::to_string(r) + " at " + std::to_string(x) + " " + std::to_string(y); }},
    {"clipSegmentToBox", 5, "X1 Y1 X2 Y2 AXIS", [](RoutineCall& c) {
        // The end points are passed by address and rewritten by the clipping, so the result shows
        // the clipped segment. The box comes from the end points of the given axis.
        int32_t x1 = c.i32(0), y1 = c.i32(1), x2 = c.i32(2), y2 = c.i32(3);
        const int16_t r = clipSegmentToBox(&x1, &y1, &x2, &y2, c.axis(4)->endPoints);
        c.result = std::to_string(r) + " (" + std::to_string(x1) + " " + std::to_string(y1) + ") (" +
                   std::to_string(x2) + " " + std::to_string(y2) + ")"; }},
    {"axisPositionToValue", 3, "AXIS FACTOR POSITION", [](RoutineCall& c) {
        double v = 0;
        const int16_t r = axisPositionToValue(c.axis(0), c.number(1), c.number(2), &v);
        char text[64];
        std::snprintf(text, sizeof text, "%d value %.17g", r, v);
        c.result = text; }},
    {"drawValueLabel", 12, "X Y Z HEIGHT AXIS VALUE OPTIONS COMBINE \"TEXT\" CURVE STYLE STRIPFLAGS",
     drawRoutineValueLabel},
    {"chooseLabelAngle", 5, "CATEGORYWIDTH AXIS CURVE FIRST LAST", [](RoutineCall& c) {
        ChartCurve* curve = routineCurve(c, 2);
        // The routine returns nothing here; the angle it chose is read back from the curve, and a
        // new angle therefore also appears in the list of changed fields.
        chooseLabelAngle(c.i32(0), c.chart, c.axis(1), curve, c.i32(3), c.i32(4));
        c.give(curve->labelAngle); }},
    {"emitProjectedBox", 6, "X Y Z DX DY DZ", emitProjectedBox},
    {"autoscaleAxis", 1, "AXIS", [](RoutineCall& c) {
        double step = 0;
        autoscaleAxis(c.chart, c.axis(0), &step);
        c.giveReal(step); }},
    {"chooseDateTicks", 2, "AXIS CHECKFORMAT", [](RoutineCall& c) {
        c.give(chooseDateTicks(c.chart, c.axis(0), c.i16(1))); }},
    {"checkColumnsForLogAxis", 1, "TYPE", [](RoutineCall& c) {
        c.give(checkColumnsForLogAxis(c.chart, c.i16(0)));
        c.result += " empty cells";
        const ChartDataStore& store = c.chart->dataStore;
        // Lists the empty cells as row:column after the check, so a cell that the check emptied
        // appears beside those that were empty before.
        for (int32_t row = 1; row <= store.rows; ++row)
            for (int32_t column = 1; column <= store.columns; ++column)
                if (store.cells[row][column] == kMissingValue) {
                    c.result += ' ';
                    c.result += std::to_string(row);
                    c.result += ':';
                    c.result += std::to_string(column);
                } }},
    {"collectYDeviationColumns", 2, "SET YCOUNT", [](RoutineCall& c) {
        // The three lists are allocated by the call and freed below. They count from 1, as the
        // loop from 1 to counts[k] shows, and a list that was not made stays null and prints only
        // its heading.
        int32_t counts[3] = {};
        int32_t* lists[3] = {};
        c.give(collectYDeviationColumns(c.chart, c.i16(0), c.i32(1), &counts[0], &counts[1], &counts[2], &lists[0],
                                        &lists[1], &lists[2]));
        for (int k = 0; k < 3; ++k) {
            c.result += std::string(k == 0 ? " symmetric" : k == 1 ? " minus" : " plus");
            for (int32_t i = 1; lists[k] && i <= counts[k]; ++i) {
                c.result += ' ';
                c.result += std::to_string(lists[k][i]);
            }
            freeMem(lists[k]);
        } }},
    {"mergeXDateFormats", 1, "AXIS", [](RoutineCall& c) { mergeXDateFormats(c.chart, c.axis(0)); }},
    {"toDrawingCoord", 1, "VALUE", [](RoutineCall& c) { c.give(toDrawingCoord(c.chart, c.number(0))); }},
    {"collectAxisDateFormats", 2, "AXIS TYPE", [](RoutineCall& c) {
        int32_t count = 0;
        const int16_t r = collectAxisDateFormats(c.chart, c.axis(0), c.i16(1), &count);
        c.result = std::to_string(r) + " count " + std::to_string(count); }},
    {"computeAxisRanges", 2, "RESCALEX RESCALEY", [](RoutineCall& c) {
        const ColumnTypeCounts counts{};
        c.give(computeAxisRanges(c.chart, &counts, c.i16(0), c.i16(1))); }},
    {"snapToHalfUnits", 2, "AXIS APPLY", [](RoutineCall& c) { snapToHalfUnits(c.axis(0), c.i16(1)); }},
    {"computeChartDepth", 0, "", [](RoutineCall& c) { computeChartDepth(c.chart, &c.chart->axes[0]); }},
    {"placeAxes", 0, "(far corners of the placed axes)", [](RoutineCall& c) {
        placeAxes(c.chart);
        c.result = describeFarCorners(c.chart); }},
    {"checkAxisScales", 0, "", [](RoutineCall& c) { checkAxisScales(c.chart); }},
    {"shiftPolarAxes", 0, "", [](RoutineCall& c) { shiftPolarAxes(c.chart); }},
    {"drawGridLines", 4, "AXIS SET FROM TO (cm)", [](RoutineCall& c) {
        const ChartAxis* axis = c.axis(0);
        // Set 1 is used for the word 1 only; any other number selects set 0, so the index cannot
        // leave the two sets.
        drawGridLines(c.chart, axis, c.number(2), c.number(3), axis->tickSets[c.i16(1) == 1 ? 1 : 0]); }},
    {"drawChartAxes", 0, "", [](RoutineCall& c) { c.give(drawChartAxes(c.chart)); }},
    {"runAxisPasses", 2, "RESCALEX RESCALEY (ranges, depth, placement, scale checks, axes, polar shift)",
     [](RoutineCall& c) { c.result = runAxisPasses(c.chart, c.i16(0), c.i16(1)); }},
    {"makeDiagram", 0, "(the column check, then the whole computation)", [](RoutineCall& c) {
        c.result = computeDiagram(c.chart); }},
    {"drawPolarGrid", 4, "RADIUSAXIS RADIUSNUMBER ANGLEAXIS ANGLENUMBER", [](RoutineCall& c) {
        drawPolarGrid(c.axis(0), c.i16(1), c.axis(2), c.i16(3), c.chart); }},
    {"drawRoseChart", 0, "(the angles of the Y column counted in sectors)", [](RoutineCall& c) {
        c.give(drawRoseChart(c.chart)); }},
    {"pieChart", 3, "SEPARATED SOLID TILT (one sector per row of the Y column)", [](RoutineCall& c) {
        c.give(pieChart(c.chart, c.i16(0), c.i16(1), c.i16(2))); }},
    {"drawTableChart", 0, "(the texts of the store as a table)", [](RoutineCall& c) {
        c.give(drawTableChart(nullptr, c.chart)); }},
    {"drawStarChart", 0, "(every row a star, one spoke per Y column)", [](RoutineCall& c) {
        c.give(drawStarChart(c.chart)); }},
    {"drawBubbleChart", 0, "(a circle sized by Z for every row with a Z value)", [](RoutineCall& c) {
        c.give(drawBubbleChart(c.chart)); }},
    {"drawTernaryChart", 0, "(three-part compositions in a triangle)", [](RoutineCall& c) {
        c.give(drawTernaryChart(c.chart)); }},
    {"computeMatrixChart", 0, "(the column check, then the matrix surface on a working copy of the store)",
     [](RoutineCall& c) { c.result = computeKindOnCopy(c.chart, computeMatrixChart, "matrix"); }},
    {"drawScatterChart3D", 0, "(the column check, then the 3-D scatter chart on a working copy of the store)",
     [](RoutineCall& c) { c.result = computeKindOnCopy(c.chart, drawScatterChart3D, "scatter"); }},
    {"findRowRange", 4, "XCOLUMN N LO HI", [](RoutineCall& c) {
        int32_t first = 0, last = 0;
        const int16_t r = findRowRange(c.chart->dataStore.cells, c.i32(0), c.i32(1), c.number(2), c.number(3), &first,
                                       &last);
        c.result = std::to_string(r) + " first " + std::to_string(first) + " last " + std::to_string(last); }},
    {"findColumnRange", 5, "TYPE COORDINATEROW M LO HI (ordinals of the value columns)", [](RoutineCall& c) {
        int32_t first = 0, last = 0;
        const int16_t r = findColumnRange(c.chart->dataStore.cells, c.i16(0), c.i32(1), c.i32(2), c.number(3),
                                          c.number(4), &first, &last);
        c.result = std::to_string(r) + " first " + std::to_string(first) + " last " + std::to_string(last); }},
    {"isoPlanesToHeap", 2, "VIEW3D LEVEL... (the store as a grid; ~LEVEL intermediate, xLEVEL without a slot)",
     [](RoutineCall& c) { c.result = drawContourRoutine(c, false); }},
    {"drawLevelKey", 2, "VIEW3D LEVEL... (the planes, then the level key and the legend)",
     [](RoutineCall& c) { c.result = drawContourRoutine(c, true); }},
    {"buildLevelLegend", 1, "LEVELCOUNT (the levels in the slots' level values; the entry texts)", [](RoutineCall& c) {
        const int16_t r = buildLevelLegend(c.chart, &c.chart->axes[5], c.i32(0));
        c.result = std::to_string(r);
        // Prints the text of every slot that has one, in slot order and in brackets, so texts with
        // blanks can be told apart. The slot numbers themselves are not shown.
        for (int k = 1; k <= 32; ++k)
            if (const char* text = c.chart->slots[k].legendText) c.result += " [" + std::string(text) + "]"; }},
};
// clang-format on

const Routine* findRoutine(const std::string& name) {
    // Names must match exactly, including capitals. The search is linear, which is enough for one
    // lookup per routine call.
    for (const Routine& r : kRoutines)
        if (name == r.name) return &r;
    return nullptr;
}

// Runs one routine; false with the reason in *error.
bool callRoutine(RoutineSetup* setup, const std::string& name, const std::vector<std::string>& args,
                 std::string* result, std::string* error) {
    const Routine* routine = findRoutine(name);
    if (!routine) {
        *error = "no routine " + name;
        return false;
    }
    RoutineCall call{setup, setup->chart, args, {}, {}};
    // Checked before the run, so a call with too few arguments is refused without having touched
    // the chart. The usage text is put into the message.
    if (!call.need(routine->arguments)) {
        *error = name + " " + routine->usage + ": " + call.error;
        return false;
    }
    // A bad argument is found while the routine runs; the run is then
    // reported as refused and its dump not written.
    try {
        routine->run(call);
    } catch (const ChartLayoutError& e) {
        // A layout error counts as an outcome, not as a refusal: its text becomes the result, the
        // function returns true, and what the routine had emitted up to that point is still
        // dumped.
        call.result = std::string("layout error in ") + e.what;
    }
    if (!call.error.empty()) {
        *error = name + " " + routine->usage + ": " + call.error;
        return false;
    }
    *result = call.result;
    return true;
}

// One line of a fixture being read: its words, the setup it fills and the
// reason of a refusal. Lives on the reader's stack for one line.
struct FixtureLine {
    RoutineSetup* setup;
    Chart* chart;
    // The words of the line; w[0] is the directive or the field path, so the first argument is
    // w[1].
    const std::vector<std::string>& w;
    std::string* error;

    // Word i as a number; false with the reason when it is missing or no number.
    bool number(size_t i, double* v) const {
        // On a missing word the value is left alone, so defaults set by the caller survive.
        if (i < w.size() && parseNumber(w[i], v)) return true;
        *error = "a number is missing";
        return false;
    }
};

// The word after a quote, or the word as it is.
const char* unquoted(const std::string& word) { return word[0] == '"' ? word.c_str() + 1 : word.c_str(); }

// FIELD = "TEXT" | null: a text of the chart, copied.
bool readTextField(const FixtureLine& l, char** field) {
    const std::vector<std::string>& w = l.w;
    // The mark of a quoted word keeps the text "null" apart from the bare word null. Any other
    // bare word is refused, so that forgotten quotes are noticed.
    if (w[2] != "null" && w[2][0] != '"') {
        *l.error = w[0] + " takes a quoted text or null";
        return false;
    }
    // The new text is built completely before the old one is freed, so running out of memory
    // leaves the field with its old text. The copy is made with allocMem because the field is
    // released with freeMem, here on the next assignment.
    char* copy = nullptr;
    if (w[2] != "null") {
        const std::string text = w[2].substr(1);
        copy = static_cast<char*>(allocMem(static_cast<int32_t>(text.size() + 1)));
        if (!copy) {
            *l.error = "out of memory";
            return false;
        }
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    freeMem(*field);
    *field = copy;
    return true;
}

// FIELD = VALUE...: a field of the chart; a text or a text style takes one value.
bool readFieldAssignment(const FixtureLine& l) {
    const std::vector<std::string>& w = l.w;
    const std::string& what = w[0];
    char* at = nullptr;
    FieldKind kind{};
    // A path that names no field also goes to setField, which looks it up again and words the
    // error. That keeps the text "no field ..." in one place.
    if (!findField(l.chart, what, &at, &kind) || (kind != FieldKind::text && kind != FieldKind::charStyle))
        return setField(l.chart, what, std::vector<std::string>(w.begin() + 2, w.end()), l.error);
    if (w.size() != 3) {
        *l.error = "one value for " + what;
        return false;
    }
    if (kind == FieldKind::text) return readTextField(l, reinterpret_cast<char**>(at));
    // The style must have been defined by a "text" line further up. Its contents are copied into
    // the field, so a later change of the named style does not reach the chart.
    const auto style = l.setup->texts.find(w[2]);
    if (style == l.setup->texts.end()) {
        *l.error = w[2] + " names no text style";
        return false;
    }
    *reinterpret_cast<CharStyle*>(at) = *style->second;
    return true;
}

// dateformat N "PATTERN": the label date format of axis N.
bool readDateFormat(const FixtureLine& l) {
    double a = 0;
    if (!l.number(1, &a)) return false;
    const int32_t n = toInt32(a);
    const std::vector<std::string>& w = l.w;
    // The size of the word counts the leading quote mark, which stands in for the terminating
    // zero: a pattern of 37 characters is a word of 38. The number must be a valid axis before it
    // serves as an index.
    if (n < 1 || n > kChartAxisCount || w.size() != 3 || w[2][0] != '"' ||
        w[2].size() > std::size(l.chart->axes[0].labelTokens)) {
        *l.error = "dateformat AXIS \"PATTERN\" (at most 37 characters)";
        return false;
    }
    parseDateFormat(l.chart->axes[n - 1].labelTokens, w[2].c_str() + 1);
    return true;
}

// corner N X Y Z: the far corner of axis N in the computation's work.
bool readCorner(const FixtureLine& l) {
    double v[4] = {0, 0, 0, 0};
    // All four numbers are read before the work record is touched, so a short line leaves the
    // corner unchanged.
    for (size_t i = 0; i < 4; ++i)
        if (!l.number(i + 1, &v[i])) return false;
    ChartLayoutWork* work = getLayoutWork(l.chart);
    const int32_t n = toInt32(v[0]);
    if (!work || n < 1 || n > kChartAxisCount) {
        *l.error = "corner: no axis number";
        return false;
    }
    std::copy(v + 1, v + 4, work->farCorner[n - 1]);
    return true;
}

// store ROWS COLUMNS: a store of numbers.
bool readStore(const FixtureLine& l) {
    double a = 0, b = 0;
    // The chain stops at the first failure, which has already given its reason. setUpStore
    // replaces the store with one of missing values, so a "store" line has to come before the
    // "row", "type" and "date" lines that fill it.
    return l.number(1, &a) && l.number(2, &b) && setUpStore(l.chart, toInt32(a), toInt32(b), l.error);
}

// texts ROWS COLUMNS: a store of texts.
bool readTextStore(const FixtureLine& l) {
    double a = 0, b = 0;
    return l.number(1, &a) && l.number(2, &b) && setUpTextStore(l.chart, toInt32(a), toInt32(b), l.error);
}

// cell ROW COLUMN "TEXT": a text of a store of texts.
bool readTextCell(const FixtureLine& l) {
    double a = 0, b = 0;
    if (!l.number(1, &a) || !l.number(2, &b) || l.w.size() < 4) return false;
    const auto row = toInt32(a), column = toInt32(b);
    ChartDataStore& s = l.chart->dataStore;
    // Cells count from 1 in both directions, though the array has a row 0 and a column 0. A store
    // of numbers has no textCells and is refused here.
    if (!s.textCells || row < 1 || row > s.rows || column < 1 || column > s.columns) {
        *l.error = "cell outside the store of texts";
        return false;
    }
    return setString(&s.textCells[row][column], unquoted(l.w[3])) != 0;
}

// groups: every column's curve group becomes its ordinal among the
// columns of its role on either side (Y and right Y counted together,
// X and top X, ...): the number of the curve it belongs to.
bool readGroups(const FixtureLine& l) {
    ChartDataStore& store = l.chart->dataStore;
    if (!store.cells || !store.columnInfo) {
        *l.error = "groups needs a store";
        return false;
    }
    // Counts the columns met so far for each role; an entry springs into being as 0, so the first
    // column of a role gets 1.
    std::map<int32_t, int16_t> seen;
    for (int32_t c = 1; c <= store.columns; ++c) {
        const int32_t type = toInt32(store.cells[0][c]);
        // Types above 7 are the same roles on the other side and are folded by subtracting 7.
        // Column types 1, 2, 2 and 9 therefore get the groups 1, 1, 2 and 3, since 9 - 7 is 2. The
        // types must be set before this line is read.
        store.columnInfo[c - 1].curveGroup = ++seen[type > 7 ? type - 7 : type];
    }
    return true;
}

// The column named by word 1, or 0 with the reason.
int32_t readStoreColumn(const FixtureLine& l) {
    // 0 can stand for failure because store columns count from 1.
    double a = 0;
    if (!l.number(1, &a)) return 0;
    const auto column = toInt32(a);
    if (!hasStoreColumn(l.chart, column)) {
        *l.error = "no column " + l.w[1];
        return 0;
    }
    return column;
}

// type COLUMN TYPE: the type of a column of a store of numbers.
bool readColumnType(const FixtureLine& l) {
    const int32_t column = readStoreColumn(l);
    if (column == 0) return false;
    double b = 0;
    if (!l.number(2, &b)) return false;
    if (!l.chart->dataStore.cells) {
        *l.error = "type needs a store of numbers";
        return false;
    }
    // Types live in row 0 of the cells, above the values, which is why a store of texts cannot
    // take this directive.
    l.chart->dataStore.cells[0][column] = b;
    return true;
}

// date COLUMN FORMAT: a column of dates in that format.
bool readDateColumn(const FixtureLine& l) {
    const int32_t column = readStoreColumn(l);
    if (column == 0) return false;
    if (l.w.size() < 3) {
        *l.error = "date COLUMN FORMAT";
        return false;
    }
    // columnInfo counts from 0 while columns count from 1. Both kinds of store have column
    // records, so a date format can be given to a column of texts as well.
    ChartColumnInfo& info = l.chart->dataStore.columnInfo[column - 1];
    info.columnKind = 1;
    copyFixedText(info.displayFormat, unquoted(l.w[2]));
    return true;
}

// A store's array of n + 1 names, made empty on first use; false with the
// reason when it cannot be.
bool makeNames(const FixtureLine& l, char*** names, int32_t n) {
    // Names made by an earlier line are kept; the array is created once for the store's size and
    // filled by later lines.
    if (*names) return true;
    *names = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (n + 1)));
    if (!*names) {
        *l.error = "out of memory";
        return false;
    }
    // The entries are set to null because setString is given the address of an entry as the
    // existing text, and because storeBytes tells an unnamed row or column by its null.
    for (int32_t i = 0; i <= n; ++i) (*names)[i] = nullptr;
    return true;
}

// rowname ROW "TEXT": the name of a row of the store (row names are made
// on first use).
bool readRowName(const FixtureLine& l) {
    double a = 0;
    if (!l.number(1, &a) || l.w.size() < 3) return false;
    const auto row = toInt32(a);
    ChartDataStore& s = l.chart->dataStore;
    // Row names count from 1 here, and the index has been checked before makeNames allocates
    // anything, so a refused line does not leave an empty name array behind.
    if (!hasStore(l.chart) || row < 1 || row > s.rows) {
        *l.error = "row outside the store";
        return false;
    }
    if (!makeNames(l, &s.rowNames, s.rows)) return false;
    return setString(&s.rowNames[row], unquoted(l.w[2])) != 0;
}

// colname COLUMN "TEXT": the name of a column of the store.
bool readColumnName(const FixtureLine& l) {
    double a = 0;
    if (!l.number(1, &a) || l.w.size() < 3) return false;
    const auto column = toInt32(a);
    ChartDataStore& s = l.chart->dataStore;
    // Column 0 names the row names.
    if (!hasStore(l.chart) || column < 0 || column > s.columns) {
        *l.error = "no column " + l.w[1];
        return false;
    }
    // Room for columns + 1 names, the first being column 0, so the index checked above always lies
    // inside.
    if (!makeNames(l, &s.columnNames, s.columns)) return false;
    return setString(&s.columnNames[column], unquoted(l.w[2])) != 0;
}

// resultTable: the chart writes its result table into an empty table,
// listed after the output.
bool readResultTable(const FixtureLine& l) {
    // A second "resultTable" line keeps the first table. The setup owns the table and the chart
    // only points at it, so the setup has to release it.
    if (!l.setup->resultTable) l.setup->resultTable = newTableDocument();
    if (!l.setup->resultTable) {
        *l.error = "out of memory";
        return false;
    }
    l.chart->resultTable = l.setup->resultTable;
    return true;
}

// row ROW VALUE...: the numbers of a row of the store, - for a missing value.
bool readRow(const FixtureLine& l) {
    double a = 0;
    if (!l.number(1, &a)) return false;
    const auto row = toInt32(a);
    const std::vector<std::string>& w = l.w;
    const ChartDataStore& s = l.chart->dataStore;
    // The word count less two is the number of values. Fewer values than columns are allowed and
    // leave the remaining cells as they were; more are refused.
    if (!s.cells || row < 1 || row > s.rows || static_cast<int32_t>(w.size()) - 2 > s.columns) {
        *l.error = "row outside the store";
        return false;
    }
    // Word 2 goes to column 1, so the column is i - 1. A lone "-" stores the missing value,
    // whereas "-5" is read as a number.
    for (size_t i = 2; i < w.size(); ++i) {
        double v = kMissingValue;
        if (w[i] != "-" && !l.number(i, &v)) return false;
        s.cells[row][i - 1] = v;
    }
    return true;
}

// line NAME R G B WIDTH [PACKED]: a line style.
bool readLineStyle(const FixtureLine& l) {
    auto line = std::make_unique<LineStyleEntry>();
    // packed has a default because the seventh word is optional; the name, the colour and the
    // width must be given.
    double r = 0, g = 0, bl = 0, width = 0, packed = 0x0800;
    if (!l.number(2, &r) || !l.number(3, &g) || !l.number(4, &bl) || !l.number(5, &width)) return false;
    if (l.w.size() > 6 && !l.number(6, &packed)) return false;
    *line = LineStyleEntry{{clampToI16(r), clampToI16(g), clampToI16(bl), 0},
                           clampToI16(width),
                           static_cast<uint16_t>(cutToRange(packed, 0, 65535))};
    l.setup->lines[l.w[1]] = std::move(line);
    return true;
}

// fill NAME KIND R G B [R G B STYLE ANGLE]: a fill style.
bool readFillStyle(const FixtureLine& l) {
    auto fill = std::make_unique<FillStyleEntry>();
    // The defaults for the words after the name: the kind, three components of the colour, three
    // of the background (white when left out), then style and angle. Word i goes to v[i - 2], and
    // the loop's limit of 12 keeps that index within the ten entries.
    double v[10] = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0};
    for (size_t i = 2; i < l.w.size() && i < 12; ++i)
        if (!l.number(i, &v[i - 2])) return false;
    fill->kind = static_cast<uint8_t>(cutToRange(v[0], 0, 255));
    fill->colour = ColourRecord{clampToI16(v[1]), clampToI16(v[2]), clampToI16(v[3]), 0};
    fill->background = ColourRecord{clampToI16(v[4]), clampToI16(v[5]), clampToI16(v[6]), 0};
    fill->style = static_cast<uint8_t>(cutToRange(v[7], 0, 255));
    fill->angle = clampToI16(v[8]);
    l.setup->fills[l.w[1]] = std::move(fill);
    return true;
}

// text NAME "FACE" [SIZE R G B ALIGNMENT]: a text style.
bool readTextStyle(const FixtureLine& l) {
    RoutineSetup* setup = l.setup;
    const std::vector<std::string>& w = l.w;
    auto style = std::make_unique<CharStyle>();
    // The fixture's faces are numbered in their order of appearance, so
    // that the dump does not depend on the fonts installed.
    const std::string face = w[2][0] == '"' ? w[2].substr(1) : w[2];
    // A face already seen keeps its number, and a new one is appended. The number is the position
    // plus 1, so the first face gets 1 and getRoutineFace can turn a number back into the name.
    auto known = std::find(setup->faces.begin(), setup->faces.end(), face);
    if (known == setup->faces.end()) known = setup->faces.insert(setup->faces.end(), face);
    style->font = static_cast<int16_t>(known - setup->faces.begin() + 1);
    // Used for words that are left out: a size of 12000, black and alignment 1. Words beyond the
    // fifth value are not read.
    double v[5] = {12000, 0, 0, 0, 1};
    for (size_t i = 3; i < w.size() && i < 8; ++i)
        if (!l.number(i, &v[i - 3])) return false;
    style->size = toInt32(v[0]);
    style->colour = ColourRecord{clampToI16(v[1]), clampToI16(v[2]), clampToI16(v[3]), 255};
    style->alignment = clampToI16(v[4]);
    setup->texts[w[1]] = std::move(style);
    return true;
}

// call ROUTINE ARGUMENT...: a routine run while the chart is set up.
bool readCall(const FixtureLine& l) {
    // The routine's result text is dropped, but what it did to the chart stays, including the
    // primitives it emitted. Those appear in the final list of primitives, while its field changes
    // do not appear as changes, since the first snapshot is taken after the fixture has been read.
    std::string result;
    return callRoutine(l.setup, l.w[1], std::vector<std::string>(l.w.begin() + 2, l.w.end()), &result, l.error);
}

// The lines of a fixture other than assignments, by their first word. A line
// of fewer words than `words` is not read.
struct FixtureDirective {
    const char* name;
    // The least number of words, with the directive itself counted: "line NAME R G B WIDTH" has
    // six. It protects the readers that use a word without checking the count, such as
    // readTextStyle with w[2].
    size_t words;
    bool (*read)(const FixtureLine& l);
};

constexpr FixtureDirective kFixtureDirectives[] = {
    {"dateformat", 1, readDateFormat},
    {"corner", 1, readCorner},
    {"store", 1, readStore},
    {"texts", 1, readTextStore},
    {"cell", 1, readTextCell},
    {"groups", 1, readGroups},
    {"type", 1, readColumnType},
    {"date", 1, readDateColumn},
    {"rowname", 1, readRowName},
    {"colname", 1, readColumnName},
    {"resultTable", 1, readResultTable},
    {"row", 1, readRow},
    {"line", 6, readLineStyle},
    {"fill", 6, readFillStyle},
    {"text", 4, readTextStyle},
    {"call", 2, readCall},
};

bool readFixtureLine(RoutineSetup* setup, const std::vector<std::string>& w, std::string* error) {
    const FixtureLine line{setup, setup->chart, w, error};
    // Assignments are tried before the directives. The "=" must be a word of its own, so "kind =
    // 3" sets a field while "kind=3" is one word and cannot be read.
    if (w.size() >= 3 && w[1] == "=") return readFieldAssignment(line);
    // A directive with too few words does not match and ends in the same message as an unknown
    // one.
    for (const FixtureDirective& d : kFixtureDirectives)
        if (w[0] == d.name && w.size() >= d.words) return d.read(line);
    *error = "cannot read: " + w[0];
    return false;
}

// ---- the dump of the output ----------------------------------------------

template <typename Map>
std::string styleName(const Map& map, const void* record) {
    // Compares addresses, not contents: two styles with equal values still print under their own
    // names. "other" marks a record that the fixture did not define, for example a style inside
    // the chart.
    if (!record) return "null";
    for (const auto& [name, value] : map)
        if (value.get() == record) return name;
    return "other";
}

void dumpPrimitive(const RoutineSetup* setup, int32_t n, const ChartPrimitive* p, int32_t size, std::string& out) {
    char line[256];
    const uint32_t kind = primitiveKind(p);
    std::snprintf(line, sizeof line,
                  "  %d kind %u flags 0x%04X level %d id %d owner %d line %s fill %s colour %d %d %d %d\n", n, kind,
                  primitiveDrawFlags(p), p->level, p->elementId, p->ownerIndex,
                  styleName(setup->lines, p->attrRecord).c_str(), styleName(setup->fills, p->attrData).c_str(),
                  p->overrideColour.red, p->overrideColour.green, p->overrideColour.blue, p->overrideColour.black);
    out += line;
    const ChartPoint* pt = primitivePoints(p);
    // How many points the record can hold after its header. It caps the number shown, so the loop
    // cannot read beyond the record whatever pointCount says.
    const int32_t room = (size - kPrimitiveHeaderSize) / static_cast<int32_t>(sizeof(ChartPoint));
    int32_t shown = p->pointCount;
    // Markers and texts keep more points in their record than pointCount tells, so fixed numbers
    // are shown for them, still subject to the cap below. For a polygon one more point is shown
    // when the record has room for it.
    if (kind == primkind::marker) shown = 4;
    if (kind == primkind::text) shown = 11;
    if (kind == primkind::polygon && room > p->pointCount) shown = p->pointCount + 1; // closed
    if (shown > room) shown = room;
    std::snprintf(line, sizeof line, "    points %d:", p->pointCount);
    out += line;
    for (int32_t i = 0; i < shown; ++i) {
        // The plus sign separates the counted points from those stored behind them. A polygon with
        // pointCount 3 and room for four prints three points, " +" and then the fourth.
        if (i == p->pointCount) out += " +";
        // A flag of 0 is left out to keep the lines short. The shorter format simply ignores the
        // extra argument, which printf allows.
        std::snprintf(line, sizeof line, pt[i].flag ? " (%d %d %d f%d)" : " (%d %d %d)", pt[i].x, pt[i].y, pt[i].z,
                      pt[i].flag);
        out += line;
    }
    out += '\n';
    if (kind == primkind::text && room >= 11) out += "    text " + chartDumpQuote(primitiveText(p)) + "\n";
    if (kind == primkind::object) out += std::string("    object ") + (p->object ? "set" : "null") + "\n";
}

void dumpOutput(const RoutineSetup* setup, std::string& out) {
    Chart* chart = setup->chart;
    // Records count from 1. The size of each record is passed along because the points are read
    // straight out of its memory.
    const int32_t n = countRecords(chart->primitives, 0);
    out += "primitives " + std::to_string(n) + "\n";
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (p) dumpPrimitive(setup, i, p, getRecordSize(chart->primitives, i), out);
    }
    out += "registry " + std::to_string(chart->registryCount) + "\n";
    // Registry entries count from 1, so entry 0 is not listed and registryCount is the index of
    // the last one.
    for (int16_t i = 1; i <= chart->registryCount; ++i) {
        const ElementRegistryEntry& e = chart->registry[i];
        char line[128];
        std::snprintf(line, sizeof line, "  %d parent %d id %d value %d flags 0x%X\n", i, e.parentId, e.id, e.value,
                      static_cast<unsigned>(e.flags));
        out += line;
    }
    if (const TableDocument* table = setup->resultTable) {
        // The columns written: each with its role and its cells from line 0,
        // up to the chart's column counter or the last column holding a
        // text (a chart may fill cells without counting its columns).
        int32_t written = chart->resultColumn + 1;
        // Looks beyond the chart's counter for columns that hold text and moves the end behind the
        // last one: with resultColumn 1 the count starts at 2, and a text in column 4 raises it to
        // 5.
        for (int32_t c = written; c < table->columnCount; ++c)
            for (int32_t line = 0; line < table->lineCount; ++line)
                if (const char* text = getCellText(table, line, c); text && *text) written = c + 1;
        const int32_t columns = std::min<int32_t>(table->columnCount, written);
        out += "result table " + std::to_string(columns) + " columns\n";
        for (int32_t c = 0; c < columns; ++c) {
            // A column on the right axis gets its role raised by 7, the offset that "groups" takes
            // away again: role 2 with the flag is shown as role 9. A column without a record has
            // role 0.
            const int16_t role =
                c < static_cast<int32_t>(table->columnRecords.size())
                    ? static_cast<int16_t>(table->columnRecords[c].roleKind +
                                           ((table->columnRecords[c].roleFlags & kRightAxisFlag) ? 7 : 0))
                    : int16_t{0};
            out += "  column " + std::to_string(c) + " role " + columnRoleName(role) + ":";
            for (int32_t line = 0; line < table->lineCount; ++line) {
                const char* text = getCellText(table, line, c);
                out += ' ';
                out += chartDumpQuote(text ? text : "");
            }
            out += "\n";
        }
    }
}

} // namespace

// Builds a setup from a fixture and hands it to the caller, who releases it with freeRoutineSetup.
// On failure the result is null and *error holds the reason; for a bad line it starts with the
// path and the line number, as in "a.txt:12: no field x".
RoutineSetup* readRoutineFixture(const char* path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = std::string("cannot open ") + path;
        return nullptr;
    }
    // Set before the chart exists, so a message shown while the fixture is read, for instance by a
    // "call" line, is recorded and does not reach another handler.
    setAlertOps(&kRoutineAlertOps);
    // The unique_ptr alone would delete only the setup itself. Once the chart is allocated, the
    // failure paths below therefore release the pointer and pass it to freeRoutineSetup, which
    // also frees the chart.
    auto setup = std::make_unique<RoutineSetup>();
    setup->chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!setup->chart) {
        *error = "out of memory";
        return nullptr;
    }
    initChart(setup->chart);
    // Remembers whether the screen was opened, since only then may it be closed. Reading goes on
    // without it.
    setup->measuring = openMeasuringScreen(setup.get()) != 0;
    // The output lists must exist before the first line is read, because a "call" directive can
    // emit primitives at once.
    if (!beginChartOutput(setup->chart)) {
        *error = "out of memory";
        freeRoutineSetup(setup.release());
        return nullptr;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> words = splitWords(line);
        // Empty lines and lines holding just a comment give no words. They are still counted, so
        // the number in a message matches the line in an editor.
        if (words.empty()) continue;
        if (!readFixtureLine(setup.get(), words, error)) {
            *error = std::string(path) + ":" + std::to_string(number) + ": " + *error;
            freeRoutineSetup(setup.release());
            return nullptr;
        }
    }
    // Messages raised while the fixture was read belong to the preparation and are not listed with
    // the routine's own.
    gShownMessages.clear();
    return setup.release();
}

// The chart stays the property of the setup; the pointer is good until freeRoutineSetup.
Chart* getSetupChart(RoutineSetup* setup) { return setup->chart; }

// May be called more than once: the flag is cleared after closing, so the second call, made by
// freeRoutineSetup, does nothing.
void endRoutineMeasuring(RoutineSetup* setup) {
    if (setup->measuring) closeMeasuringScreen();
    setup->measuring = false;
}

// The reverse of the numbering in readTextStyle: font 1 is the first face of the fixture. A number
// that no face has gives an empty string.
std::string getRoutineFace(const RoutineSetup* setup, int16_t font) {
    return font >= 1 && font <= static_cast<int>(setup->faces.size()) ? setup->faces[font - 1] : std::string();
}

// Runs one routine on the prepared chart. On success it returns 1 and out receives the call, the
// primitives, the registry, the changed fields and the messages in that order; on refusal it
// returns 0 and out receives only the reason.
int runChartRoutine(RoutineSetup* setup, const std::string& routine, const std::vector<std::string>& args,
                    std::string& out) {
    // Taken after the whole fixture has been applied, so the list of changes shows the effect of
    // this routine alone.
    const std::string before = snapshot(setup->chart);
    gShownMessages.clear();
    // Quoted arguments of the command line read as in a fixture.
    std::vector<std::string> words;
    for (const std::string& a : args) {
        // An argument that starts with a quote goes through splitWords, which resolves its
        // escapes, and only its first word is used. Any other argument is taken whole, blanks
        // included, because the command line has separated it already.
        const std::vector<std::string> split =
            a.size() > 1 && a[0] == '"' ? splitWords(a) : std::vector<std::string>{a};
        words.push_back(split.empty() ? a : split[0]);
    }
    std::string result, error;
    if (!callRoutine(setup, routine, words, &result, &error)) {
        out += error + "\n";
        return 0;
    }
    out += "routine " + routine;
    // Repeats the call with its texts quoted afresh, so bytes outside printable ASCII appear as
    // escapes and the line stays a single line.
    for (const std::string& a : words) out += " " + (!a.empty() && a[0] == '"' ? chartDumpQuote(a.c_str() + 1) : a);
    out += result.empty() ? "\n" : " = " + result + "\n";
    dumpOutput(setup, out);
    // The second snapshot is taken here, after the routine and the listing of its output, and
    // compared line by line with the first.
    out += "changed\n" + listChanges(before, snapshot(setup->chart));
    out += "messages\n" + gShownMessages;
    return 1;
}

// Releases everything a setup owns and also accepts one that is only partly built, which
// readRoutineFixture relies on when it fails. A null pointer is ignored.
void freeRoutineSetup(RoutineSetup* setup) {
    if (!setup) return;
    endRoutineMeasuring(setup);
    if (Chart* chart = setup->chart) {
        // The output is ended while the chart still exists. The two arrays are freed separately
        // before freeChart, in the same way as after reading a record.
        endChartOutput(chart);
        freeArray(&chart->wordList);
        freeArray(&chart->userSymbols);
        freeChart(chart, 1);
    }
    // Deleted after the chart, which holds a pointer to this table, so the pointer is good for as
    // long as the chart is.
    if (setup->resultTable) deleteTableDocument(setup->resultTable);
    delete setup;
    // Comes last, so that a message raised during the release still reaches the recorder.
    setAlertOps(nullptr);
}

// One line per routine in table order, the name followed by its usage text, so a routine added to
// kRoutines is listed without further work.
std::string listChartRoutines() {
    std::string out;
    for (const Routine& r : kRoutines) out += std::string(r.name) + " " + r.usage + "\n";
    return out;
}

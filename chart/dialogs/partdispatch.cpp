// The property editors of chart parts.
#include "chart/dialogs/partdispatch.h"

#include "chart/dialogs/axisjoin.h"
#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/curveareapanel.h"
#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/curvefilterdialog.h"
#include "chart/dialogs/curvefitpanel.h"
#include "chart/dialogs/partattributes.h"
#include "chart/dialogs/predictionpanels.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/dialogs/smoothingpanel.h"
#include "chart/dialogs/titledialog.h"
#include "chart/dialogs/valuelabeldialog.h"
#include "chart/layout/markupbuild.h"
#include "chart/model/chart.h"
#include "chart/model/chartcommands.h"
#include "chart/model/chartpartids.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/styles/linestyledialog.h"
#include "graph/editor/templatereplace.h"
#include "graph/model/graphdocument.h"
#include "graphics/styleentry.h"
#include "resources/stringids.h"
#include "text/charstyle.h"

namespace {

constexpr uint32_t kPartDispatchLineSwitchable = 0x10000000; // options5
constexpr uint32_t kPartDispatchLineSwitchOn = 0x00200000;   // options5
constexpr uint32_t kPartDispatchSwappedAxes = 0x8000;        // stateFlags

// The picture-symbol sizing: the mode word and the percentage of a curve.
uint16_t& symbolMode(ChartCurve* curve) { return reinterpret_cast<uint16_t&>(curve->shapeWords[0]); }
// Written back only when the sizing mode becomes 8, so the word keeps its last percentage while
// another mode is in force.
int16_t& symbolPercent(ChartCurve* curve) { return curve->shapeWords[1]; }

// The line dialog on a chart line: the record unpacked, edited and packed
// back; mode 1 (drawn) shows as the line-visible switch.
int16_t editLineInDialog(QplWindow* window, LineStyleEntry* line, int16_t switchOffered) {
    // The window may have no document. The dialog then starts with colour model 0 and unit 0, and
    // the chosen model is not stored.
    GraphDocument* d = graphDocumentOf(window);
    LineStyleRecord record{};
    record.colour = line->colour;
    record.style = static_cast<int16_t>(linebits::lineType(line->packed));
    record.width = line->width;
    record.startEnd = static_cast<int16_t>(line->packed & linebits::startStyleMask);
    record.finishEnd = static_cast<int16_t>((line->packed & linebits::endStyleMask) >> 2);
    // Only mode 1 counts as drawn; any other mode appears in the dialog as no line.
    record.noLine = linebits::lineMode(line->packed) == 1 ? 0 : 1;
    int16_t model = d ? d->colourModel : 0;
    int16_t colourAllowed = 1;
    // A cancelled dialog leaves here before the first write, so neither the line nor the
    // document's colour model changes.
    if (!editLineStyle(&model, d ? d->unit : 0, &record, &colourAllowed, switchOffered)) return 0;
    if (d) d->colourModel = model;
    line->colour = record.colour;
    line->width = record.width;
    // With the switch offered, the answer becomes mode 0 or 1. Without it the user could not
    // choose, so the old mode is carried over unchanged.
    const unsigned mode = switchOffered ? (record.noLine ? 0u : 1u) : linebits::lineMode(line->packed);
    line->packed = linebits::pack(static_cast<unsigned>(record.startEnd), static_cast<unsigned>(record.finishEnd),
                                  static_cast<unsigned>(record.style), mode);
    return 1;
}

// The slot type has five parameters, so this adapter supplies the sixth argument as a constant 1.
int16_t editPlacementOptions(int16_t* preset, int16_t* side, int16_t* switchA, int16_t* switchB, int16_t* percent) {
    return editTemplateReplace(preset, side, switchA, switchB, percent, 1);
}

// Global: the installed editors (the program's, or a test's).
const ChartPartEditors* installedEditors = &kChartPartEditors;

// An empty slot answers 0, the same as a cancelled editor, so callers need no null check of their
// own.
int16_t runEditor(PartEditor editor, QplWindow* window, Chart* chart, int16_t partId) {
    return editor ? editor(window, chart, partId) : 0;
}

// Lines 1 to 3 of a curve: its line, its second line and its fitted line
// (line1 is the marker's outline).
LineStyleEntry* curveLine(ChartCurve* curve, int32_t kind) {
    switch (kind) {
        case 0x4: return &curve->line2;
        case 0x8: return &curve->line3;
        case 0x8000: return &curve->line4;
        default: return nullptr;
    }
}

} // namespace

// The editors of the later dialogs come with them; until then their slots
// answer 0.
constexpr ChartPartEditors kChartPartEditors{
    .editPartAttribute = editPartAttribute,
    .valueLabels = editValueLabels,
    .axisNotebook = editAxisProperties,
    .chartTitles = editChartTitles,
    .resultTable = requestResultTable,
    .curveFilter = editCurveFilter,
    .curveFit = editCurveFit,
    .joinAxis = editAxisJoin,
    .curveRange = editLinearPrediction,
    .curveRangeAlt = editInterpolation,
    .curveSmoothing = editSmoothing,
    .curveArea = showCurveArea,
    .removeJoinedAxis = removeJoinedAxis,
    .editLine = editLineInDialog,
    .editPlacement = editPlacementOptions,
};

// Keeps the pointer, not a copy, so a table passed in must stay alive until another one is
// installed.
void setChartPartEditors(const ChartPartEditors* editors) { installedEditors = editors ? editors : &kChartPartEditors; }

int16_t editChartLine(QplWindow* window, LineStyleEntry* line, int16_t switchOffered) {
    return installedEditors->editLine ? installedEditors->editLine(window, line, switchOffered) : 0;
}

namespace {

// The editor of a kind that receives only the part, or null for any other
// kind; *listed tells whether the kind has such an editor at all.
PartEditor partEditorOf(const ChartPartEditors& e, uint32_t kind, bool* listed) {
    *listed = true;
    // Compares the whole value instead of testing bits, so a mask of two kinds such as 0x300
    // matches nothing.
    switch (kind) {
        case 0x100: return e.valueLabels;
        case 0x200: return e.axisNotebook;
        case 0x400: return e.chartTitles;
        case 0x20000: return e.resultTable;
        case 0x40000: return e.curveFilter;
        case 0x80000: return e.curveFit;
        case 0x400000: return e.joinAxis;
        case 0x800000: return e.curveRange;
        case 0x1000000: return e.curveRangeAlt;
        case 0x2000000: return e.curveSmoothing;
        case 0x4000000: return e.curveArea;
        case 0x10000000: return e.removeJoinedAxis;
        // A null return alone is ambiguous: an empty slot must answer 0, an unknown kind 1. The
        // flag lets editChartElement tell them apart.
        default: *listed = false; return nullptr;
    }
}

// These kinds share one editor that also needs the part class and the kind, which the PartEditor
// signature cannot carry. They are therefore sorted out before partEditorOf is asked.
bool isAttributeKind(uint32_t kind) {
    switch (kind) {
        case 0x1:
        case 0x2:
        case 0x4:
        case 0x8:
        case 0x10:
        case 0x8000:
        case 0x10000:
        case 0x8000000: return true;
        default: return false;
    }
}

} // namespace

int16_t editChartElement(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind) {
    const ChartPartEditors& e = *installedEditors;
    const auto bit = static_cast<uint32_t>(kind);
    if (isAttributeKind(bit))
        return e.editPartAttribute ? e.editPartAttribute(window, chart, partId, partClass, kind) : 0;
    if (bit == 0x40) return editCurveSymbolMode(window, chart, partId, partClass);
    if (bit == 0x80) return editChartSettings(window, chart, partId);
    bool listed = false;
    const PartEditor editor = partEditorOf(e, bit, &listed);
    return listed ? runEditor(editor, window, chart, partId) : 1;
}

// Follows the same order of tests as editChartElement; a kind added to one must be added to the
// other, or a command is offered that opens nothing.
bool offersChartElement(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind) {
    const ChartPartEditors& e = *installedEditors;
    const auto bit = static_cast<uint32_t>(kind);
    if (!chart) return false;
    if (isAttributeKind(bit)) return e.editPartAttribute != nullptr;
    // The class test matches the refusal in editCurveSymbolMode, which returns 0 for any part that
    // is not a curve.
    if (bit == 0x40) return partClass == partclass::curve && e.editPlacement != nullptr;
    if (bit == 0x80) return offersChartSettings(window, chart, partId);
    bool listed = false;
    // An unknown kind gives null and so false here, although editChartElement answers 1 for it.
    return partEditorOf(e, bit, &listed) != nullptr;
}

int16_t requestResultTable(QplWindow* window, Chart* chart, int16_t curveId) {
    return chart ? flagChartCurves(window, chart, mapCurveIdToIndex(curveId)) : 0;
}

int16_t editAllCurvesElement(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind) {
    if (kind == 0x4 || kind == 0x8 || kind == 0x8000)
        return setLineForAllCurves(window, chart, partId, partClass, kind);
    return 0;
}

int16_t setLineForAllCurves(QplWindow* window, Chart* chart, int16_t curveId, int16_t partClass, int32_t kind) {
    if (!chart || partClass != partclass::curve || !installedEditors->editLine) return 0;
    ChartCurve* curve = getChartCurve(chart, curveId);
    const LineStyleEntry* line = curve ? curveLine(curve, kind) : nullptr;
    if (!line) return 0;
    // The dialog works on a local copy, so cancelling leaves the curve as it was.
    LineStyleEntry edited = *line;
    const bool switchable = (curve->options5 & kPartDispatchLineSwitchable) != 0;
    // The dialog reads its switch from the mode field, so the curve's own switch bit is put there
    // first. With both option bits set (0x10200000) the mode becomes 1 and the line shows as on.
    if (switchable)
        edited.packed = linebits::pack(edited.packed & 3u, (edited.packed >> 2) & 3u, linebits::lineType(edited.packed),
                                       (curve->options5 & kPartDispatchLineSwitchOn) ? 1u : 0u);
    if (!installedEditors->editLine(window, &edited, switchable ? 1 : 0)) return 0;
    // Must be read before the mode field is overwritten below: `copied` gets the same mode
    // whatever was chosen, so the on/off answer survives only in this variable.
    const bool on = linebits::lineMode(edited.packed) == 1;
    LineStyleEntry copied = edited;
    copied.packed = static_cast<uint16_t>((copied.packed & ~linebits::lineModeMask) | (1u << 11));
    // The template and every slot take the line inside the one step.
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, &chart->templateCurve, 1)) return 0;
    // Pass -1 stands for the template curve; passes from 0 upwards are the slots.
    for (int32_t n = -1; n < kChartSlotCount; ++n) {
        ChartCurve* c = n < 0 ? workingCurve(&change) : workingSlot(&change, n);
        *curveLine(c, kind) = copied;
        if (kind == 0x4 && (c->options5 & kPartDispatchLineSwitchable))
            c->options5 = on ? (c->options5 | kPartDispatchLineSwitchOn) : (c->options5 & ~kPartDispatchLineSwitchOn);
    }
    commitCurveChange(window, &change, 0);
    return 1;
}

int16_t editCurveSymbolMode(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass) {
    if (!chart || partClass != partclass::curve || !installedEditors->editPlacement) return 0;
    ChartCurve* curve = getChartCurve(chart, partId);
    if (!curve) return 0;
    const bool swapped = (chart->stateFlags & kPartDispatchSwappedAxes) != 0;
    const uint16_t mode = symbolMode(curve);
    int16_t preset = 4;
    // Bit 4 is tested first and wins if bit 8 is set too; with neither, the preset stays 4.
    if (mode & 4)
        preset = swapped ? 2 : 1;
    else if (mode & 8)
        preset = 0x10;
    // The low bits carry the preset, the high ones the axis orientation. Mode 8 on unswapped axes
    // gives 0x10 | 0x80 | 0x20 = 0xB0; mode 4 on swapped axes gives 2 | 0x80 | 0x40 = 0xC2.
    const int16_t presetWord = static_cast<int16_t>(preset | 0x80 | (swapped ? 0x40 : 0x20));
    int16_t answer = presetWord;
    int16_t side = swapped ? 0 : 1;
    int16_t switchA = (mode & 0x10) ? 1 : 0;
    int16_t switchB = (mode & 0x20) ? 1 : 0;
    int16_t percent = symbolPercent(curve);
    if (!installedEditors->editPlacement(&answer, &side, &switchA, &switchB, &percent)) return 0;
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, curve, 0)) return 0;
    ChartCurve* working = workingCurve(&change);
    uint16_t newMode = 0;
    // The mask 0x17 drops the orientation bits and keeps the preset: 0xB0 becomes 0x10 and gives
    // mode 8, 0xC2 becomes 2 and gives mode 4. An answer with no preset bit, or with several, ends
    // as mode 0.
    switch (answer & 0x17) {
        case 0x10: newMode = 8; break;
        case 0x4: newMode = 2; break;
        case 0x1:
        case 0x2: newMode = 4; break;
        default: newMode = 0; break;
    }
    // The two switches belong to mode 8 alone. With both on, the stored word is 8 | 0x10 | 0x20 =
    // 0x38, which the tests above read back as preset 0x10 with both switches set.
    if (newMode == 8) {
        if (switchA) newMode |= 0x10;
        if (switchB) newMode |= 0x20;
        symbolPercent(working) = percent;
    }
    symbolMode(working) = newMode;
    commitCurveChange(window, &change, 0);
    return 1;
}

// Writes straight into the chart and pushes no undo record. The id range decides where the text
// goes.
int16_t setElementText(Chart* chart, int16_t id, const char* text, const CharStyle* style) {
    if (!chart || !text || !style) return 0;
    if (id >= 20001 && id <= 20003) {
        ChartTitle& title = chart->titles[id - 20001];
        // The text is stored before the style, so when memory runs out the old style stays.
        if (!setString(&title.text, text)) {
            alertMessage(ids::graph::outOfMemory);
            return 0;
        }
        copyCharStyle(&title.style.charStyle, style);
        // A stored title needs no recalculation, so success also answers 0; a caller cannot read 0
        // as failure.
        return 0;
    }
    if (id >= 10022 && id <= 19999) {
        // Legend ids count from 10021, so 10022 is slot 1 and 10053 is slot 32. Slot 0 cannot be
        // reached, and 10054 upwards is refused.
        const int32_t n = id - 10021;
        if (n < 1 || n > 32) return 0;
        char* built = nullptr;
        if (!makeStyledText(&built, text, *style)) {
            alertMessage(ids::graph::outOfMemory);
            return 0;
        }
        // The old text is freed only once the new one exists, so a failed build leaves the legend
        // intact. The slot then owns the new block.
        freeMem(chart->slots[n].legendText);
        chart->slots[n].legendText = built;
        return 1;
    }
    if (id >= 30001 && id <= 30021) {
        ChartAxis& axis = chart->axes[id - 30001];
        if (!setString(&axis.titleText, text)) {
            alertMessage(ids::graph::outOfMemory);
            return 0;
        }
        copyCharStyle(&axis.titleStyle.charStyle, style);
        return 1;
    }
    // The labels of the three reference lines of an axis.
    if (id > 30200 && id < 30500 && id % 100 != 0) {
        // The hundreds pick the reference line and the rest belongs to the axis: 30201 gives mark
        // 0, 30305 gives 104 / 100 = 1 and 30421 gives 220 / 100 = 2. The round ids 30300 and
        // 30400 are excluded above, since the division would count them to the mark before.
        ChartAxis* axis = getChartAxis(chart, id);
        if (!axis) return 0;
        AxisMark& mark = axis->marks[(id - 30201) / 100];
        if (!setString(&mark.text, text)) {
            alertMessage(ids::graph::outOfMemory);
            return 0;
        }
        copyCharStyle(&mark.style.charStyle, style);
        return 1;
    }
    return 0;
}

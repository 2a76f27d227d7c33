// Converting a legacy chart record (versions 26 to 37) into the chart: the
// header and its flag words, the chart kinds, value boxes, fills, text
// styles, places, the 3-D view, the spacing axis, curves and axes, the data
// store, the table-chart layout and the value matrix.
#include <cmath>
#include <cstring>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/curvemarks.h"
#include "chart/model/drawingcoord.h"
#include "chart/model/labelformat.h"
#include "chart/model/legacychart.h"
#include "framework/base/alert.h"
#include "framework/base/colour.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/dateformat.h"
#include "framework/resources/reslib.h"
#include "graph/model/element.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Global: the graph window's page origin, installed by the graph editor.
const ChartPageOriginOps* gPageOriginOps = nullptr;

constexpr double kLengthFactor = 1.0854701;
constexpr ColourRecord kWhite{255, 255, 255, 0};
constexpr ColourRecord kBlack{0, 0, 0, 255};

int32_t convertLength(int32_t n) { return roundToInt(n * kLengthFactor); }

ColourRecord expandColour(const uint8_t (&bytes)[4]) {
    ColourRecord colour{};
    unpackColour(&colour, bytes);
    return colour;
}

FillStyleEntry convertFill(const LegacyFill& legacy) {
    FillStyleEntry fill = kWhiteFill;
    fill.kind = static_cast<uint8_t>(legacy.kind);
    fill.colour = expandColour(legacy.colour1);
    fill.background = expandColour(legacy.colour2);
    fill.angle = legacy.pattern;
    setFillPreset(&fill, legacy.preset);
    if (fill.kind != 4) fill.background = kWhite;
    return fill;
}

void convertCharStyle(CharStyle& style, const LegacyTextAttr& a) {
    style.font = a.font;
    style.size = a.size;
    style.charFlags = a.styleFlags;
    style.alignment = a.alignment;
    style.colour = expandColour(a.colour);
    style.lineSpacing = static_cast<int32_t>((int64_t{a.lineSpacing} * 254 + 360) / 720);
}

void convertTextStyle(ChartTextStyle& style, const LegacyTextAttr& a) {
    style.frame = kHiddenLine;
    style.background = kEmptyFill;
    style.margin = 0;
    style.storedValue = 0;
    convertCharStyle(style.charStyle, a);
}

// Titles only carry their flag 0x2 above a size of 3 points.
void clearSmallTitleFlag(ChartTextStyle& style) {
    if (style.charStyle.size <= 3000) style.flags = static_cast<int16_t>(style.flags & ~0x2);
}

LineStyleEntry lineSetting(int16_t bits, int16_t width, const ColourRecord& colour) {
    LineStyleEntry line = kVisibleLine;
    line.packed = linebits::withLineType(line.packed, static_cast<unsigned>(bits & 0x7F));
    line.packed = static_cast<uint16_t>((line.packed & ~linebits::lineModeMask) | 1u << 11);
    line.width = static_cast<int16_t>(width * 100);
    line.colour = colour;
    return line;
}

void setNumberFormat(NumberLabelFormat& format, int16_t decimals, int16_t exponentForm, int16_t separatorSwitch) {
    format.decimals = decimals;
    format.exponentForm = exponentForm;
    format.decimalSeparator = separatorSwitch ? '.' : ',';
    format.spare1 = '\0';
    format.value = 0;
}

int takeText(char** owned, const LegacyText& text) { return setString(owned, text ? text->c_str() : nullptr) ? 1 : 0; }

void convertValueBox(ChartValueBox& box, const LegacyValueBox& f) {
    box.values[0] = f.f[1];
    box.values[1] = f.f[2];
    box.values[2] = f.f[3] + 0.01;
    box.values[3] = f.f[4] + 0.01;
    box.mode = f.w[5];
    int32_t value1 = f.l[6] & 0x30FEFF;
    if (!(value1 & 0x80)) value1 |= 0x100;
    box.value1 = value1;
    box.value2 = convertLength(f.l[7]);
    box.values2[0] = f.w[8];
    box.values2[1] = f.w[9];
    box.words[0] = 1;
    box.words[1] = 1;
    box.option = f.w[17];
    box.option2 = f.w[18];
    box.frame = kVisibleLine;
    box.frame.colour = expandColour(f.colour);
    box.frame.width = static_cast<int16_t>(f.w[20] * 100);
    box.frame.packed = linebits::withLineType(box.frame.packed, static_cast<unsigned>(f.w[19] & 0x7F));
    box.fill = convertFill(f.background);
    box.workWord = f.w[16];
    box.decimals = f.w[14];
}

// The chart kind table: kind, subtype and the flag words K, S, O and W.
struct KindWords {
    uint32_t k, s, o, w;
};

void convertKind(Chart* chart, const LegacyChart& c, KindWords& f) {
    const int16_t kind = c.h[28];
    const int16_t sub = c.h[29];
    chart->kind = kind;
    chart->subtype = sub;
    chart->previousSubtype = c.h[31];
    if (c.h[5]) f.k |= 0x1;
    const uint32_t base = f.w & ~0x0803FF00u;
    auto setSubtype = [&](int16_t kindTo, int16_t subTo) {
        chart->kind = kindTo;
        chart->subtype = subTo;
        chart->previousSubtype = subTo;
    };
    switch (kind) {
        case 1:
            f.w = base | 0x200;
            f.k |= 0x8000;
            if (sub == 1 || sub == 2) f.o |= 0x1;
            if (sub == 3) f.o |= 0x9;
            if (sub == 4) setSubtype(12, 1), f.o |= 0x9;
            if (sub == 6) setSubtype(12, 2), f.o |= 0x1;
            if (sub == 7) setSubtype(12, 3), f.o |= 0x201;
            if (sub == 8 || sub == 9) f.o |= 0x200000;
            if (sub == 10) f.o |= 0x11;
            break;
        case 2:
            f.w = base | 0x100;
            f.k |= 0x10000;
            if (sub >= 1 && sub <= 12) {
                f.o |= 0x4;
                if (sub == 2 || sub == 6) f.s |= 0x8;
            }
            break;
        case 3:
            f.w = base | 0x2000;
            f.k |= 0x2;
            break;
        case 4:
            f.w = base;
            if (sub >= 1 && sub <= 4) f.k |= 0x4;
            if (sub >= 5 && sub <= 8) {
                f.k |= 0x1000;
                f.w |= 0x10000;
                if (sub >= 7) {
                    f.o |= 0x400;
                    if (c.h[14]) f.o |= 0x400000;
                    if (c.h[65]) f.w |= 0x800000;
                }
            }
            break;
        case 5: f.k |= 0x200; break;
        case 6:
            f.w = base;
            if (sub == 1 || sub == 2) {
                f.k |= 0x80;
                f.w |= 0x800;
                if (!c.h[14]) f.s |= 0x400000;
            } else if (sub == 3) {
                f.k |= 0x100;
                if (c.h[65]) f.w |= 0x800000;
                f.w |= 0x1000;
                if (c.h[14]) f.s |= 0x8;
            } else if (sub == 4 || sub == 5 || sub == 6 || sub == 11) {
                f.k |= 0x10000;
                f.w |= 0x100;
                f.o |= sub == 4 ? 0x400004 : sub == 5 ? 0x1000004 : sub == 6 ? 0x2000004 : 0x800004;
            } else if (sub == 7) {
                f.k |= 0x10;
                f.w |= 0x8000;
                f.o |= 0x2000;
            } else if (sub == 8) {
                f.k |= 0x10;
                f.w |= 0x8000;
            } else if (sub == 9) {
                f.k |= 0x20;
            } else if (sub == 10) {
                f.k |= 0x40;
                if (c.h[65]) f.s |= 0x1;
                f.w |= 0x4000;
            } else if (sub >= 12 && sub <= 15) {
                setSubtype(2, static_cast<int16_t>(sub + 1));
                f.k |= 0x10000;
                f.o |= 0x4;
                f.w |= 0x100;
            }
            break;
        case 7:
            f.w = base | 0x200;
            f.k |= 0x400;
            if (sub >= 1 && sub <= 3) f.o |= 0x1;
            if (sub == 4 || sub == 5) f.o |= 0x200000;
            break;
        case 8:
            f.w = base | 0x200;
            f.k |= 0x8001;
            if (sub == 1 || sub == 2) f.o |= 0x1;
            if (sub == 8 || sub == 9) f.o |= 0x200000;
            break;
        case 9:
            chart->kind = 4;
            f.k |= 0x8;
            f.w = base | 0x20000;
            if (sub >= 1 && sub <= 4) setSubtype(4, static_cast<int16_t>(sub + 8));
            if (sub == 1 || sub == 3) f.o |= 0x200;
            break;
        case 10:
            f.w = base | 0x200;
            f.k |= 0x800;
            if (sub >= 1 && sub <= 3) f.o |= 0x1;
            break;
        case 11:
            f.k |= 0x8000;
            if (sub == 1 || sub == 3) f.k |= 0x2000;
            if (sub == 2 || sub == 4) f.k |= 0x4000;
            break;
        default: break;
    }
}

// What the steps of convertCurve share: the chart, the curve being filled,
// the legacy record and curve it comes from, and the curve's number. Lives
// on convertCurve's stack.
struct CurveConversion {
    Chart* chart;
    ChartCurve& curve;
    const LegacyChart& c;
    const LegacyCurve& lc;
    int index; // the slot; 0 or less for the template
    int i;     // the entry of the legacy per-curve arrays
};

// The shape words and values, the label placement and the features the
// curve offers.
void copyCurveShape(CurveConversion& p) {
    ChartCurve& curve = p.curve;
    const LegacyChart& c = p.c;
    const LegacyCurve& lc = p.lc;
    const int index = p.index;
    const uint32_t k = p.chart->kindFlags;
    for (int n = 0; n < 3; ++n) curve.shapeWords[n] = lc.w[2 + n];
    curve.curveValue = lc.flags[43];
    curve.labelValue = lc.c14;
    for (int n = 0; n < 8; ++n) curve.shapeValues[n] = lc.d[15 + n];
    curve.shapeValues[8] = 0.0;
    curve.shapeValues[9] = 0.0;
    curve.sectionShape = lc.w[23];
    curve.cornerCount = lc.w[24];
    curve.inset = lc.d[25];
    curve.depthOffset = lc.d[27];
    auto bitConversion = [](int16_t word) { return static_cast<uint32_t>(static_cast<uint16_t>(word)) & ~0x800u; };
    curve.defaultFeatures = bitConversion(lc.w[29]);
    curve.allowedFeatures = bitConversion(lc.w[31]);
    curve.labelAngle = lc.w[30];
    curve.labelSkip = lc.w[32];
    curve.labelCountdown = lc.w[41];
    curve.labelOffset = lc.w[33];
    if (k & 0x8) {
        if (index == 32) {
            curve.allowedFeatures = 0x2B8;
        } else {
            curve.defaultFeatures = 0x220;
            curve.allowedFeatures = 0x100A0;
            if (c.h[47]) curve.defaultFeatures |= 0x1;
        }
        if (k & 0x1) {
            curve.allowedFeatures = 0x10080;
            curve.defaultFeatures = 0;
        }
    }
}

// The value labels and the fills; false when memory ran out.
bool convertCurveLabels(CurveConversion& p) {
    ChartCurve& curve = p.curve;
    const LegacyChart& c = p.c;
    const LegacyCurve& lc = p.lc;
    const int i = p.i;
    const uint32_t k = p.chart->kindFlags;
    NumberLabelFormat& labels = p.curve.valueLabels;
    convertTextStyle(labels.style, lc.labelAttr);
    setNumberFormat(labels, lc.flags[46], lc.w[35], lc.w[34]);
    clearSmallTitleFlag(labels.style);
    if (lc.suffix && (k & 0x8)) {
        if (!setString(&labels.suffix, lc.suffix->c_str())) return false;
    }
    curve.fill2 = convertFill(c.fills[i]);
    curve.fill3 = curve.fill2;
    return true;
}

// The option word from the legacy flags; the baseline and the source name.
void convertCurveOptions(CurveConversion& p) {
    Chart* chart = p.chart;
    ChartCurve& curve = p.curve;
    const LegacyCurve& lc = p.lc;
    const uint32_t k = p.chart->kindFlags;
    auto flag = [&p](int n) { return p.lc.flags[n] != 0; };
    const int16_t legacyKind = p.c.h[28];
    const int16_t legacySub = p.c.h[29];
    uint32_t& o = p.curve.options;
    if (flag(0)) o |= 0x1000;
    if (flag(1) && (flag(0) || (lc.flags[39] & 0x1))) o |= 0x100000;
    if ((o & 0x100000) && flag(41)) o |= 0x200;
    if (flag(2) && (o & 0x100000)) o |= 0x8;
    if (flag(3) || ((lc.flags[38] & 0x1) && lc.flags[41] == 0)) o |= 0x8000;
    if (lc.flags[38] > 1 && chart->kind != 10) o |= 0x4000;
    if (lc.flags[38] > 1 && chart->kind == 10) o |= 0x2000;
    if (legacyKind == 6 && lc.flags[38] == 0 && (legacySub == 7 || legacySub == 8)) o |= 0x2000;
    if (flag(1) && (lc.flags[40] & 0x1)) o |= 0x10000;
    if (legacyKind == 9 && (lc.flags[40] & 0x1)) o |= 0x10000;
    if (flag(4)) o |= 0x200000;
    if ((o & 0x200000) && flag(41)) o |= 0x200;
    if (flag(5)) o |= 0x10;
    if (flag(10)) o |= 0x10;
    if (flag(11)) o |= 0x20;
    if (flag(12)) o |= 0x40;
    if (flag(13)) o |= 0x48;
    if (flag(15)) o |= 0x8;
    if (flag(17)) o |= 0x80;
    if (flag(18)) o |= 0x80;
    if (flag(19)) o |= 0x100;
    if (flag(20)) o |= 0x400;
    if (flag(21)) o |= 0x800;
    if ((k & 0x100) && flag(41)) o |= 0x200;
    if ((k & 0x40) && flag(41)) o |= 0x200;

    if ((o & 0x4) && !(o & (0x3C00000 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80)) && !flag(16) && !flag(18)) {
        if (chart->axes[3].placement != 0 || chart->axes[4].placement != 0)
            curve.shapeValues[5] = chart->axes[3].minimum;
    }
    std::memset(curve.sourceName, 0, sizeof curve.sourceName);
    std::memcpy(curve.sourceName, lc.name.data(), std::min(lc.name.size(), sizeof curve.sourceName - 1));
}

// The curve mode and fit of the kinds that draw curves through points; false
// when memory ran out.
bool convertCurveFit(CurveConversion& p) {
    ChartCurve& curve = p.curve;
    const LegacyCurve& lc = p.lc;
    const uint32_t k = p.chart->kindFlags;
    uint32_t& o = p.curve.options;
    int16_t mode = lc.flags[44];
    int16_t hasFit = lc.flags[45];
    // Only kinds that draw curves through points keep a fit or a curve mode.
    if (!(k & (0x8000 | 0x800 | 0x400)) && !(o & 0x1)) {
        hasFit = 0;
        mode = 0;
    }
    curve.curveMode = mode;
    if (mode) o |= 0x40000;
    freeMem(curve.fit);
    curve.fit = nullptr;
    curve.hasFit = hasFit;
    if (hasFit) {
        curve.fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
        if (!curve.fit) {
            curve.hasFit = 0;
            return false;
        }
        std::memset(curve.fit, 0, sizeof(CurveFit));
        CurveFit& fit = *curve.fit;
        fit.model = lc.fit.model;
        fit.termCount = lc.fit.termCount;
        for (int n = 0; n < 11; ++n) {
            fit.coefficients[n] = lc.fit.coefficients[n < 8 ? n : 7];
            fit.errors[n] = lc.fit.errors[n < 8 ? n : 7];
        }
        fit.tolerance = 0.00001;
        o |= 0x80000;
    }
    return true;
}

// The background and frame of the labels, and the curve state word.
void convertCurveLabelBoxes(CurveConversion& p) {
    ChartCurve& curve = p.curve;
    const LegacyCurve& lc = p.lc;
    auto flag = [&p](int n) { return p.lc.flags[n] != 0; };
    const int16_t legacyKind = p.c.h[28];
    const int16_t legacySub = p.c.h[29];
    NumberLabelFormat& labels = p.curve.valueLabels;
    const int16_t flag40 = lc.flags[40];
    const int32_t margin = static_cast<int32_t>(labels.style.charStyle.size * 0.0351 / 1000 * 10000 * 0.2);
    if (flag40 & 0x2) curve.options5 |= 0x2;
    if (flag40 & 0x4) {
        labels.style.background = kWhiteFill;
        labels.style.margin = margin;
    }
    if (flag40 & 0x8) {
        labels.style.frame = kVisibleLine;
        labels.style.margin = margin;
    }
    uint32_t& w = curve.options5;
    if ((lc.flags[39] & 0x2) || (legacyKind == 4 && legacySub >= 5 && lc.flags[39] != 0)) w |= 0x80000;
    if (flag(42)) w |= 0x100000;
    if (lc.w[26]) w |= 0x2000000;
    if (lc.w[28]) w |= 0x200000;
    w |= 0x40;
}

// The lines, the marker line and fill, and the marker size.
void convertCurveLines(CurveConversion& p) {
    ChartCurve& curve = p.curve;
    const LegacyChart& c = p.c;
    const int index = p.index;
    const int i = p.i;
    uint32_t& o = p.curve.options;
    auto setLine = [&](LineStyleEntry& line, int16_t type, int16_t width, const uint8_t(&colour)[4]) {
        line.packed = linebits::withLineType(line.packed, static_cast<unsigned>(type & 0x7F));
        line.width = static_cast<int16_t>(width * 100);
        line.colour = expandColour(colour);
    };
    setLine(curve.line2, c.arrays[2][i], c.arrays[3][i], c.colours[1][i]);
    setLine(curve.line3, c.arrays[4][i], c.arrays[5][i], c.colours[0][i]);
    const LineStyleEntry& line4From = (o & (0x80000 | 0x40000)) ? curve.line2 : curve.line3;
    curve.line4.packed = linebits::withLineType(curve.line4.packed, linebits::lineType(line4From.packed));
    curve.line4.width = line4From.width;
    curve.line4.colour = line4From.colour;
    curve.styleValue = index < 0 ? c.arrays[1][i] : c.arrays[1][i] * 100;
    curve.line1 = kVisibleLine;
    curve.line1.width = curve.line2.width;
    curve.line1.colour = curve.line2.colour;
    curve.fill1 = kWhiteFill;
    curve.fill1.colour = expandColour(c.colours[1][i]);
    curve.fill1.background = kWhite;
}

// The marker shape; the even legacy shapes are hollow.
void convertCurveMarker(CurveConversion& p) {
    ChartCurve& curve = p.curve;
    const LegacyChart& c = p.c;
    const int i = p.i;
    const int16_t marker = c.arrays[0][i];
    if (marker == 2 || marker == 4 || marker == 6 || marker == 8 || marker == 10) curve.fill1.colour = kWhite;
    switch (marker) {
        case 1: curve.styleWord = 1; break;
        case 2:
        case 13: curve.styleWord = 4; break;
        case 3:
        case 4: curve.styleWord = 5; break;
        case 5:
        case 6: curve.styleWord = 6; break;
        case 7:
        case 8: curve.styleWord = 7; break;
        case 9:
        case 10: curve.styleWord = 8; break;
        case 11: curve.styleWord = 3; break;
        case 12: curve.styleWord = 9; break;
        case 14: curve.styleWord = 11; break;
        case 15: curve.styleWord = 12; break;
        default: break;
    }
}

int convertCurve(Chart* chart, ChartCurve& curve, const LegacyChart& c, const LegacyCurve& lc, int index) {
    CurveConversion p{.chart = chart, .curve = curve, .c = c, .lc = lc, .index = index, .i = index <= 0 ? 1 : index};
    copyCurveShape(p);
    if (!convertCurveLabels(p)) return 0;
    convertCurveOptions(p);
    if (!convertCurveFit(p)) return 0;
    convertCurveLabelBoxes(p);
    convertCurveLines(p);
    convertCurveMarker(p);
    curve.options2 = curve.options;
    return 1;
}

int convertAxis(Chart* chart, const LegacyChart& c, ChartAxis& axis, const LegacyAxis& a, int record) {
    const uint32_t k = chart->kindFlags;
    const uint32_t s = chart->stateFlags;
    axis.originX = a.d[1];
    axis.originY = a.d[2];
    axis.offset = a.d[3];
    axis.length = a.d[4];
    axis.minimum = a.d[5];
    axis.maximum = a.d[6];
    axis.values[0] = a.d[5];
    axis.values[1] = a.d[6];
    axis.values[2] = a.d[7];
    axis.values[3] = a.d[8];
    axis.values[4] = a.d[9];
    axis.majorStep = a.d[10];
    axis.scaleFactor = 0.0;
    axis.values[5] = a.d[12];
    axis.placement = a.w[13];
    axis.minorStep = a.w[14];
    axis.tickLength = toDrawingCoord(chart, a.d[11]);
    axis.minorTickLength = axis.tickLength / 2;
    axis.tickSize = toDrawingCoord(chart, a.d[36]);
    axis.titleOption = a.w[41];
    axis.labelDistance = toDrawingCoord(chart, a.d[42]);
    axis.renderOption = a.w[49];
    axis.renderOption2 = a.w[50];
    axis.valueMode = a.w[51];
    axis.dateFlags = a.w[52];
    axis.scaleTransform = a.w[23] ? static_cast<int16_t>(a.w[43] + 1) : 0;
    std::memset(axis.labelTokens, 0, sizeof axis.labelTokens);
    std::memset(axis.dateTokens, 0, sizeof axis.dateTokens);
    for (int i = 0; i < 21; ++i) {
        axis.labelTokens[i] = a.dateTokens[i];
        axis.dateTokens[i] = a.labelTokens[i];
    }
    if (!takeText(&axis.tickListText, a.tickList) || !takeText(&axis.titleText, a.title)) return 0;

    NumberLabelFormat& labels = axis.labels;
    convertTextStyle(labels.style, a.labelAttr);
    auto alignmentOf = [](int16_t code) -> int16_t { return code == 2 ? 1 : code == 1 ? 2 : 4; };
    const bool turned = (s & 0x8000) != 0;
    if (axis.placement <= 3)
        labels.style.charStyle.alignment = (a.w[39] == 0 && !turned) ? 2 : alignmentOf(a.w[38]);
    else
        labels.style.charStyle.alignment = (a.w[39] == 0 && turned) ? 2 : alignmentOf(a.w[38]);
    labels.style.angle = a.w[39];
    axis.labels2.style = labels.style;
    axis.labels2.style.flags = static_cast<int16_t>(axis.labels2.style.flags & ~0x2);
    convertTextStyle(axis.titleStyle, a.titleAttr);
    clearSmallTitleFlag(axis.titleStyle);

    const LegacyAxis* next = record + 1 < kChartAxisCount ? &c.axes[record + 1] : nullptr;
    axis.offsets[0][0] = convertLength(a.l[29]);
    axis.offsets[0][1] = convertLength(a.l[30]);
    axis.offsets[1][0] = convertLength(a.l[31]);
    axis.offsets[1][1] = convertLength(a.l[32]);
    axis.offsets[2][0] = next ? convertLength(next->l[33]) : 0;
    axis.offsets[2][1] = next ? convertLength(next->l[34]) : 0;
    for (int i = 3; i <= 7; ++i) std::memcpy(axis.offsets[i], axis.offsets[1], sizeof axis.offsets[i]);
    for (int i = 8; i <= 9; ++i) std::memcpy(axis.offsets[i], axis.offsets[0], sizeof axis.offsets[i]);

    uint32_t flags = 0;
    if (a.w[26] == 1 && (k & 0x80)) flags |= 0x800000;
    axis.axisLine = lineSetting(a.w[17], a.w[16], expandColour(a.lineColour));
    axis.tickLine = axis.axisLine;
    axis.minorTickLine = axis.axisLine;
    AxisTickSet& ticks = axis.tickSets[0];
    ticks.flags = a.w[22] ? static_cast<uint16_t>(ticks.flags | 0x1) : 0;
    freeMem(ticks.values.values);
    ticks.values.values = nullptr;
    ticks.values.count = 0;
    ticks.line = lineSetting(a.w[20], a.w[19], expandColour(a.gridColour));
    ticks.length = 0;
    axis.tickSets[1].flags = 0;

    setNumberFormat(labels, a.w[15], a.w[48], a.w[24]);
    setNumberFormat(axis.labels2, a.w[15], a.w[48], a.w[24]);
    clearSmallTitleFlag(labels.style);
    if (a.w[26] == -1) {
        labels.style.flags = static_cast<int16_t>(labels.style.flags & ~0x2);
        axis.labels2.style.flags = static_cast<int16_t>(axis.labels2.style.flags & ~0x2);
    }
    for (int m = 0; m < 3; ++m) {
        AxisMark& mark = axis.marks[m];
        mark.position = m == 0 ? a.d[45] : kMissingValue;
        if (std::isinf(mark.position) || mark.position == kMissingValue) {
            mark.kind = 0;
            mark.position = 0.0;
        } else {
            mark.kind = 1;
        }
        mark.style.frame = kHiddenLine;
        mark.style.background = kEmptyFill;
        mark.style.margin = 0;
        mark.style.storedValue = 0;
        convertCharStyle(mark.style.charStyle, a.labelAttr);
        clearSmallTitleFlag(mark.style);
        mark.line = lineSetting(a.w[47], a.w[46], kBlack);
        mark.size1 = 0;
        mark.size2 = 2000;
    }
    axis.chainPrevious = a.w[60];
    axis.chainNext = a.w[61];
    axis.chainGap = 0.0;

    if (a.w[62] & 0x2) flags |= 0x1;
    if (a.w[27]) flags |= 0x4;
    if (flags & 0x4) {
        flags |= 0x20000 | 0x40000;
        if (!((k & 0x1) && !(k & 0x4))) flags |= 0x10000;
    }
    if (a.w[28]) flags |= 0x8;
    if (a.w[35]) flags |= 0x10;
    if (a.w[55]) flags |= 0x200;
    if (a.w[58]) flags |= 0x20;
    if (a.w[59]) flags |= 0x40;
    if (a.w[57]) {
        labels.style.flags = static_cast<int16_t>(labels.style.flags | 0x4);
        axis.labels2.style.flags = static_cast<int16_t>(axis.labels2.style.flags | 0x4);
    }
    int16_t inverted = a.w[25];
    if (axis.placement == 2 || (axis.placement == 5 && !(k & 0x400))) {
        flags |= 0x2;
        inverted = inverted == 0 ? 1 : 0;
    }
    if (inverted) flags |= 0x80;
    if ((flags & 0x10) && (k & 0x1) && axis.placement == 5) flags &= ~0x80u;
    if (axis.scaleTransform != 0) {
        axis.majorStep = 1.0;
        flags &= ~0x8u;
        if (axis.scaleTransform == 1) flags |= 0x200000;
        if (axis.scaleTransform == 2) flags |= 0x100000;
        if (axis.scaleTransform == 3) flags |= 0x80000;
    }
    axis.flags = flags;
    if (flags & 0x8) {
        const double x =
            std::fabs(axis.minimum) > std::fabs(axis.maximum) ? std::fabs(axis.minimum) : std::fabs(axis.maximum);
        const double exponent = x > 0 && std::isfinite(x) ? std::floor(std::log10(x)) : 0.0;
        labels.exponent = static_cast<int16_t>(exponent);
        if (labels.exponentForm) labels.decimals = countDecimals(axis.majorStep / std::pow(10.0, labels.exponent));
    }
    return 1;
}

// Axis 6 becomes the axis along which the curves of kinds with one curve per
// category are spaced.
int convertSpacingAxis(Chart* chart, const LegacyChart& c, KindWords& f) {
    ChartAxis& source = chart->axes[(chart->layoutMode & 0x200) ? 19 : 3];
    ChartAxis& target = chart->axes[5];
    target.placement = 4;
    target.length = source.length;
    target.minimum = source.minimum;
    target.maximum = source.maximum;
    target.values[0] = source.values[0];
    target.values[1] = source.values[1];
    target.flags &= ~0x8u;
    auto firstLabelled = [&](bool roundUp) {
        const double q = source.minimum / source.majorStep;
        if (roundUp && std::isfinite(q) && q != std::trunc(q))
            target.values[5] = std::ceil(q) * source.majorStep;
        else
            target.values[5] = target.minimum;
    };
    if (f.k & 0x8) {
        target.majorStep = c.hd[54];
        firstLabelled(c.h[53] == 0);
    } else {
        target.majorStep = source.majorStep;
        firstLabelled(true);
        chart->valueBoxes[0].values2[1] = 0.0;
        chart->valueBoxes[0].value1 |= 0x4;
        chart->legendStyle.charStyle.alignment = 4;
        f.s |= 0x20;
        chart->templateCurve.shapeValues[12] = 1.0;
        for (ChartCurve& slot : chart->slots) slot.shapeValues[12] = 1.0;
    }
    if (source.flags & 0x200) {
        target.flags |= 0x200;
        if (!setString(&target.tickListText, source.tickListText)) alertMessage(ids::graph::outOfMemory);
    }
    if (!copyTextStyle(&target.labels, &source.labels)) return 0;
    double v = target.values[5];
    for (int n = 1; n <= 31; ++n) {
        ChartCurve& slot = chart->slots[n];
        slot.shapeValues[5] = isInRange(v, target.minimum, target.maximum) ? v : kMissingValue;
        v += target.majorStep;
        slot.valueLabels.decimals = source.labels.decimals;
    }
    chart->templateCurve.valueLabels.decimals = source.labels.decimals;
    return 1;
}

void checkWallState(Chart* chart, bool spacingAxisBuilt, uint32_t& s) {
    auto decide = [&](bool set) { s = set ? (s | 0x2) : (s & ~0x2u); };
    const ChartAxis& a4 = chart->axes[3];
    ChartAxis& a5 = chart->axes[4];
    if (spacingAxisBuilt) {
        const ChartAxis& source = chart->axes[(chart->layoutMode & 0x200) ? 19 : 3];
        decide((source.flags & 0x4) && (source.flags & 0x10));
    } else if (a5.placement != 0) {
        decide((a5.flags & 0x10) != 0);
        a5.flags |= 0x4000000;
    } else if (a4.placement != 0) {
        decide((a4.flags & 0x4) && (a4.flags & 0x10));
    }
}

int convertDataStore(Chart* chart, const LegacyChart& c, uint32_t o) {
    ChartDataStore& store = chart->dataStore;
    releaseDataStore(&store, 0);
    const LegacyDataBlock& d = c.data;
    const bool text = chart->kind == 5;
    store.rows = d.rows;
    store.columns = d.columns;
    const int32_t width = d.columns + 1;
    const size_t cellCount = static_cast<size_t>(d.rows + 1) * static_cast<size_t>(width);
    if ((text ? d.texts.size() : d.cells.size()) != cellCount) return 0;
    auto fail = [&]() {
        releaseDataStore(&store, 0);
        return 0;
    };
    if (text)
        store.textCells = static_cast<char***>(allocMatrix(d.rows + 1, width, sizeof(char*)));
    else
        store.cells = static_cast<double**>(allocMatrix(d.rows + 1, width, sizeof(double)));
    store.columnInfo =
        static_cast<ChartColumnInfo*>(allocMem(sizeof(ChartColumnInfo) * static_cast<size_t>(d.columns)));
    store.links = static_cast<DataLink*>(allocMem(sizeof(DataLink)));
    store.columnNames = static_cast<char**>(allocMem(sizeof(char*) * static_cast<size_t>(width)));
    store.rowNames = static_cast<char**>(allocMem(sizeof(char*) * static_cast<size_t>(d.rows + 1)));
    if ((text ? !store.textCells : !store.cells) || !store.columnInfo || !store.links || !store.columnNames ||
        !store.rowNames)
        return fail();
    if (text)
        for (int32_t j = 0; j <= d.rows; ++j) std::memset(store.textCells[j], 0, sizeof(char*) * width);
    std::memset(store.columnInfo, 0, sizeof(ChartColumnInfo) * static_cast<size_t>(d.columns));
    std::memset(store.links, 0, sizeof(DataLink));
    std::memset(store.columnNames, 0, sizeof(char*) * static_cast<size_t>(width));
    std::memset(store.rowNames, 0, sizeof(char*) * static_cast<size_t>(d.rows + 1));
    store.linkCount = 1;
    for (int32_t i = 0; i <= d.columns; ++i) {
        for (int32_t j = 0; j <= d.rows; ++j) {
            const size_t at = static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i);
            if (text) {
                if (!setString(&store.textCells[j][i], d.texts[at].c_str())) return fail();
                continue;
            }
            double value = d.cells[at];
            if (j == 0 && value > 6.0) value += 1.0;
            if ((o & 0x3C00000) && (value == 2.0 || value == 9.0)) value = 1.0;
            store.cells[j][i] = value;
        }
        if (!setString(&store.columnNames[i], d.columnNames[static_cast<size_t>(i)].c_str())) return fail();
    }
    for (int32_t j = 0; j <= d.rows; ++j)
        if (!setString(&store.rowNames[j], d.rowNames[static_cast<size_t>(j)].c_str())) return fail();
    for (int32_t n = 0; n < d.columns; ++n) {
        const LegacyColumn& legacy = d.descriptors[static_cast<size_t>(n)];
        ChartColumnInfo& info = store.columnInfo[n];
        info.sourceColumn = legacy.sourceColumn;
        std::memcpy(info.displayFormat, legacy.displayFormat.data(),
                    std::min(legacy.displayFormat.size(), sizeof info.displayFormat - 1));
        info.columnKind = static_cast<int16_t>(legacy.sourceAttribute + (legacy.sourceAttribute > 6 ? 1 : 0));
    }
    store.links[0].firstLine = d.values[0];
    store.links[0].lastLine = d.values[1];
    const char* name = chart->tableName ? chart->tableName : getResString(ids::graph::defaultTableName);
    if (!setString(&store.links[0].fileName, name)) return fail();
    return 1;
}

void convertTableLayout(Chart* chart, const LegacyChart& c) {
    TableChartLayout& layout = chart->tableLayout;
    for (int i = 0; i < 4; ++i) layout.values[i] = c.s[i + 1];
    layout.mode = c.sw[6];
    int32_t flags = 0x30;
    if (c.sw[7]) flags |= 0x1;
    if (c.sw[8]) flags |= 0x2;
    if (c.sw[9]) flags |= 0x4;
    if (c.sw[10]) flags |= 0x8;
    layout.flags = flags;
}

int convertValueMatrix(Chart* chart, const LegacyChart& c) {
    const LegacyMatrixBlock& m = c.matrix;
    if (m.rows == 0 || m.cells.empty()) return 1;
    ValueMatrix& matrix = chart->valueMatrix;
    freeValueMatrix(&matrix, 0);
    matrix.rows = m.rows;
    matrix.columns = m.columns;
    matrix.cells = static_cast<double**>(allocMatrix(m.rows + 1, m.columns + 1, sizeof(double)));
    if (!matrix.cells || !takeText(&matrix.xTitle, m.titles[0]) || !takeText(&matrix.yTitle, m.titles[1]) ||
        !takeText(&matrix.zTitle, m.titles[2])) {
        freeValueMatrix(&matrix, 0);
        return 0;
    }
    for (int32_t j = 0; j <= m.rows; ++j)
        for (int32_t i = 0; i <= m.columns; ++i)
            matrix.cells[j][i] = m.cells[static_cast<size_t>(j) * static_cast<size_t>(m.columns + 1) + i];
    return 1;
}

// The owned fields the conversion fills start empty; the axes' date formats
// start from the default.
void clearConvertedFields(Chart* chart) {
    freeMem(chart->placeOffsets);
    freeMem(chart->places);
    chart->placeOffsets = nullptr;
    chart->places = nullptr;
    chart->placeCount = 0;
    for (ChartTitle& title : chart->titles) setString(&title.text, nullptr);
    setString(&chart->statisticsText, nullptr);
    DateToken tokens[32] = {};
    parseDateFormat(tokens, "DD.MM.YY hh:mm:ss:cc");
    for (ChartAxis& axis : chart->axes) {
        setString(&axis.titleText, nullptr);
        setString(&axis.tickListText, nullptr);
        std::memset(axis.labelTokens, 0, sizeof axis.labelTokens);
        for (int i = 0; i < 21; ++i) axis.labelTokens[i] = tokens[i];
        std::memset(axis.dateTokens, 0, sizeof axis.dateTokens);
        for (AxisTickSet& set : axis.tickSets) {
            freeMem(set.values.values);
            set.values.values = nullptr;
            set.values.count = 0;
        }
        axis.labels.thousandsSeparator = '\0';
        axis.labels2.thousandsSeparator = '\0';
    }
    auto clearCurve = [](ChartCurve& curve) {
        curve.options5 = 0;
        freeMem(curve.fit);
        curve.fit = nullptr;
        curve.hasFit = 0;
        curve.valueLabels.thousandsSeparator = '\0';
    };
    clearCurve(chart->templateCurve);
    for (ChartCurve& slot : chart->slots) {
        clearCurve(slot);
        setString(&slot.legendText, nullptr);
    }
    chart->kindFlags = 0;
    chart->previousKindFlags = 0;
    chart->stateFlags = 0;
    chart->previousStateFlags = 0;
}

int convertHeader(Chart* chart, const LegacyChart& c, KindWords& f) {
    const int16_t* h = c.h;
    if (!takeText(&chart->tableName, c.tableName)) return 0;
    chart->creationOptions = static_cast<uint16_t>(h[2]);
    chart->headerValue = c.headerValue;
    chart->groupSwitches = h[4];
    getChartPageOrigin(chart, &chart->originX, &chart->originY);
    chart->curveCount = c.curveCount;
    chart->checkValue = 20;
    chart->renderOption = h[9];
    chart->renderRatio = c.hd[10];
    chart->renderOption2 = h[11];
    chart->plotFill = convertFill(c.plotFill);
    chart->plotGroup = h[21];
    chart->plotGroup2 = h[22];
    chart->secondFill = convertFill(c.secondFill);
    chart->secondGroup = h[23];
    chart->secondGroup2 = h[24];
    std::memcpy(chart->surfaceValues, c.surfaceValues, sizeof chart->surfaceValues);
    std::memcpy(chart->surfaceWords, c.surfaceWords, sizeof chart->surfaceWords);
    std::memcpy(chart->fixedPlaces, c.fixedPlaces, sizeof chart->fixedPlaces);
    const int16_t n = h[42];
    if (n > 0) {
        chart->placeOffsets = static_cast<int32_t(*)[2]>(allocMem(sizeof(int32_t[2]) * static_cast<size_t>(n)));
        chart->places = static_cast<ChartPlace*>(allocMem(sizeof(ChartPlace) * static_cast<size_t>(n)));
        if (!chart->placeOffsets || !chart->places) return 0;
        chart->placeCount = n;
        for (int16_t i = 0; i < n; ++i) {
            chart->placeOffsets[i][0] = convertLength(c.placeOffsets[2 * static_cast<size_t>(i)]);
            chart->placeOffsets[i][1] = convertLength(c.placeOffsets[2 * static_cast<size_t>(i) + 1]);
            ChartPlace place{};
            place.x = c.places[static_cast<size_t>(i)].x;
            place.y = c.places[static_cast<size_t>(i)].y;
            place.flags = c.places[static_cast<size_t>(i)].flags;
            chart->places[i] = place;
        }
    }
    chart->layoutMode = h[45];
    chart->previousLayoutMode = h[46];
    chart->sectorOption = h[58];
    chart->sectorOption2 = h[59];
    convertValueBox(chart->valueBoxes[0], c.boxes[0]);
    convertValueBox(chart->valueBoxes[1], c.boxes[1]);
    convertTextStyle(chart->legendStyle, c.legendAttr);
    chart->legendStyle.charStyle.lineSpacing = 0;
    clearSmallTitleFlag(chart->legendStyle);
    for (int t = 0; t < 3; ++t) {
        if (!takeText(&chart->titles[t].text, c.titles[t].text)) return 0;
        convertTextStyle(chart->titles[t].style, c.titles[t].attr);
    }
    ChartView view{};
    view.viewFlag = h[75];
    for (int i = 0; i < 3; ++i) {
        view.extents[i] = c.extents[i] * kLengthFactor;
        view.angles[i] = c.angles[i];
    }
    for (int i = 0; i < 4; ++i) {
        view.set1[i] = i < 3 ? c.set1[i] * kLengthFactor : c.set1[i];
        view.set2[i] = c.set2[i];
    }
    chart->view = view;
    for (int i = 0; i < 6; ++i) chart->margins[i] = convertLength(c.margins[i]);

    if (h[12]) f.s |= 0x4;
    if (h[13]) f.s |= 0x8000;
    if (h[5] || h[6]) f.s |= 0x1;
    if (h[7]) f.s |= 0x20000;
    if (h[8]) f.s |= 0x2;
    if (h[32]) f.s |= 0x2000;
    if (h[52]) f.s |= 0x40;
    if (h[66]) f.s |= 0x180100;

    convertKind(chart, c, f);
    chart->kindFlags = f.k;
    chart->stateFlags = f.s;
    ChartCurve& tmpl = chart->templateCurve;
    tmpl.options = f.o;
    f.w |= static_cast<uint32_t>(c.templateCurve.flags[40]) & 0x30;
    tmpl.options5 = f.w;
    for (ChartCurve& slot : chart->slots) {
        slot.options = f.o;
        slot.options5 = f.w;
    }
    if (c.h[28] == 9 && (f.o & 0x200))
        for (ChartCurve& slot : chart->slots) slot.options |= 0x200;
    if (!convertCurve(chart, tmpl, c, c.templateCurve, -1)) return 0;
    for (int n = 0; n < kChartSlotCount; ++n)
        if (!convertCurve(chart, chart->slots[n], c, c.slots[n], n)) return 0;
    markCurves(chart);
    auto checkLineEnd = [](ChartCurve& curve) {
        if (!(curve.options5 & kCurveLayoutBit)) return;
        const bool drawn = (curve.options5 & 0x200000) && curve.shapeWords[2] == 0;
        curve.line2.packed =
            static_cast<uint16_t>((curve.line2.packed & ~linebits::lineModeMask) | (drawn ? 1u << 11 : 0));
    };
    checkLineEnd(tmpl);
    for (ChartCurve& slot : chart->slots) checkLineEnd(slot);
    if (f.k & 0x8) {
        tmpl.shapeValues[10] = c.hd[50];
        tmpl.shapeValues[8] = c.hd[56];
        tmpl.shapeValues[9] = c.hd[57];
        uint32_t w = tmpl.options5;
        if (h[55]) w |= 0x800000;
        if (h[51]) w |= 0x400000;
        tmpl.options5 = w;
        for (ChartCurve& slot : chart->slots) {
            slot.shapeValues[10] = c.hd[50];
            slot.shapeValues[8] = c.hd[56];
            slot.shapeValues[9] = c.hd[57];
            slot.options5 = w;
        }
    }
    LineStyleEntry& frame = chart->plotFrame;
    frame.width = 100;
    frame.packed = linebits::pack(0, 0, 1, chart->plotGroup == 0 ? 1 : 0);
    frame.colour = kBlack;
    chart->secondFrame = frame;
    chart->secondFrame.packed = linebits::pack(0, 0, 1, chart->secondGroup == 0 ? 1 : 0);
    return 1;
}

} // namespace

void setChartPageOriginOps(const ChartPageOriginOps* ops) { gPageOriginOps = ops; }

void getChartPageOrigin(const Chart* chart, int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
    if (gPageOriginOps && gPageOriginOps->getPageOrigin && chart->owner)
        gPageOriginOps->getPageOrigin(chart->owner, x, y);
}

Vgc* getChartViewContext(const Chart* chart) {
    Vgc* vgc = nullptr;
    if (gPageOriginOps && gPageOriginOps->getViewContext && chart->owner)
        vgc = gPageOriginOps->getViewContext(chart->owner);
    return vgc ? vgc : defaultScreenVgc;
}

int convertLegacyChart(Chart* chart, LegacyChart& legacy) {
    const LegacyChart& c = legacy;
    clearConvertedFields(chart);
    KindWords f{};
    if (!convertHeader(chart, c, f)) return 0;
    chart->previousStateFlags = f.s;
    chart->previousKindFlags = f.k;
    for (int n = 0; n < kChartAxisCount; ++n)
        if (!convertAxis(chart, c, chart->axes[n], c.axes[n], n)) return 0;
    const bool spacing = (f.k & (0x8 | 0x4)) != 0;
    uint32_t s = chart->stateFlags;
    if (spacing) {
        f.s = s;
        if (!convertSpacingAxis(chart, c, f)) return 0;
        s = f.s;
    }
    if (f.k & 0x1) checkWallState(chart, spacing, s);
    chart->stateFlags = s;
    chart->plotFrame.width = 100;
    if (!(f.k & 0x1)) {
        if (chart->axes[3].placement == 4)
            chart->plotFrame.width = chart->axes[3].axisLine.width;
        else if (chart->axes[4].placement == 5)
            chart->plotFrame.width = chart->axes[4].axisLine.width;
    }
    if (f.k & 0x80) {
        chart->secondFill.colour = kWhite;
        chart->secondFrame.width = chart->axes[3].axisLine.width;
        chart->secondFrame.packed =
            linebits::withLineType(chart->secondFrame.packed, linebits::lineType(chart->axes[3].axisLine.packed));
        chart->secondFrame.colour = kBlack;
    }
    if (!convertDataStore(chart, c, chart->templateCurve.options)) return 0;
    convertTableLayout(chart, c);
    return convertValueMatrix(chart, c);
}

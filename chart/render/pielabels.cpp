/*
 * Places the texts of a pie: outside labels with leader lines, around the rim or in two side
 * columns, then the value labels of the slots that ask for them. placePieLabels is the way in. For
 * the outside labels the mid angles are first brought into one turn, then the depths are stacked
 * into labelZ one quarter at a time, and only then is each text built, measured and drawn. The top
 * of the pie, at 90 degrees, has the smaller z. Failures travel as a return of 0 together with the
 * error bit in stateFlags.
 */
#include "chart/render/pielabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "chart/layout/axisdatetext.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/chartgeometry.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuelabel.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/piechart.h"
#include "chart/render/piefields.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/base/numfunc.h"
#include "framework/base/ownedstring.h"
#include "graphics/geometry.h"

namespace {

constexpr int32_t kFar = 6000000;
constexpr int16_t kPieLabelsRegistryParent = 20000;
constexpr double kPieLabelsDegree = std::numbers::pi / 180.0;

int16_t failedPieLabels(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

// Takes its bounds in either order, both inclusive, because the stacking ranges run upwards as
// well as downwards in angle.
bool between(double v, double a, double b) { return a <= b ? v >= a && v <= b : v >= b && v <= a; }

// The side column a label stands in: the left one from the top of the pie
// (90 degrees) on to just before its bottom (270), as the labels are stacked
// (a label on the top is stacked with the left ones, on the bottom with the
// right ones).
bool inLeftColumn(double mid) { return mid >= 90 && mid < 270; }

// The depth a label would have on the label circle if it had no neighbours. The negated angle puts
// 90 degrees at a smaller z than the centre: factor 1.2 and radius 5 give pieZ less the drawing
// length of 6 cm.
int32_t naturalZ(Chart* chart, const PieSector& s, int32_t pieZ, double factor) {
    return pieZ + toDrawingCoord(chart, factor * std::sin(-s.midAngle * kPieLabelsDegree) * s.radius);
}

// Walks the sectors from the one nearest `from` towards `to` and gives each its natural depth, or
// a depth one spacing past the label before it if that is further. Downwards with spacing 100,
// natural depths 950, 930, 700 become 950, 850, 700. *bound comes in as the depth to keep clear of
// and goes out as the depth of the first label, which the opposite stack then starts from.
int16_t stackLabels(Chart* chart, PieSector* sectors, int32_t n, double from, double to, int16_t direction,
                    int32_t spacing, int32_t pieZ, double factor, int32_t* bound, bool down) {
    int32_t i = findStartSector(sectors, from, to, n);
    if (i < 0) {
        // With nothing stacked downwards, the upward stack that follows must not be held back, so
        // its bound moves out of reach.
        if (down) *bound = -kFar;
        return 0;
    }
    // Mid angles grow with the index when direction is 1 and fall when it is -1; a range that runs
    // backwards reverses the step again.
    const int16_t step = static_cast<int16_t>(to < from ? -direction : direction);
    // 64 bits, so that adding or taking away the spacing cannot overflow before the clamp.
    int64_t previous = *bound;
    // The count ends the walk when all sectors lie in the range, since stepIndex wraps round
    // without end.
    for (int32_t count = 0; count < n && between(sectors[i].midAngle, from, to); ++count) {
        int64_t z = naturalZ(chart, sectors[i], pieZ, factor);
        z = down ? std::min(z, previous - spacing) : std::max(z, previous + spacing);
        z = std::clamp<int64_t>(z, -2147483600, 2147483600);
        sectors[i].labelZ = static_cast<int32_t>(z);
        if (count == 0) *bound = sectors[i].labelZ;
        previous = z;
        i = stepIndex(1, n, step, i);
    }
    return 1;
}

// The labels stand in the pie's plane, which a tilt t shows shortened to
// sin t of its depth: labels a height h apart on the page lie h / sin t
// apart in the plane. Below a tilt of 15 degrees the pie is nearly edge-on
// and spreading its labels that far would throw them off the page; they
// keep the spacing of that tilt.
int32_t shownLabelSpacing(int32_t h, double tilt) {
    constexpr double kLeastSine = 0.2588; // sin 15 degrees
    // The absolute value serves tilts of either sign. With h = 4000 a tilt of 5 degrees uses the
    // least sine and gives 4000 / 0.2588, rounded up to 15456.
    const double sine = std::max(std::abs(std::sin(tilt)), kLeastSine);
    return static_cast<int32_t>(std::ceil(h / sine));
}

PiePoint pointAtPieLabels(Chart* chart, int32_t pieX, int32_t pieZ, double r, double mid) {
    return {pieX + toDrawingCoord(chart, r * std::cos(-mid * kPieLabelsDegree)),
            pieZ + toDrawingCoord(chart, r * std::sin(-mid * kPieLabelsDegree))};
}

double distanceOf(PiePoint a, int32_t x, int32_t z) { return std::hypot(double(a.x) - x, double(a.z) - z); }

// Where the segment from `from` to the text's end point e meets the circle
// of radius fontH/2 around e; false when it does not.
bool leaderEnd(PiePoint from, PiePoint e, int32_t fontH, PiePoint* out) {
    // Ending the line on this circle leaves a gap of half a font height before the text.
    return intersectSegmentCircle(e.x, e.z, fontH / 2, from.x, from.z, e.x, e.z, &out->x, &out->z) != 0;
}

// The user's move of the label of slot s (drawing units), against its anchor.
struct LabelShift {
    int32_t dx = 0, dy = 0;
    int32_t anchorX = 0;
    bool any = false;
};

// Slots count from 1, the place arrays from 0. A slot without a place yields a zero shift with
// `any` false, and callers must check `any` before they touch chart->places.
LabelShift shiftOf(Chart* chart, int32_t s) {
    LabelShift shift;
    if (s < 1 || s > chart->placeCount || !chart->places || !chart->placeOffsets) return shift;
    const int32_t ax = chart->placeOffsets[s - 1][0], ay = chart->placeOffsets[s - 1][1];
    int32_t x = ax, y = ay;
    syncCachedPoint(chart, static_cast<int16_t>(s), &x, &y);
    shift.dx = x - ax;
    shift.dy = y - ay;
    shift.anchorX = ax;
    shift.any = true;
    return shift;
}

// The values shared by all outside labels of one pass, filled once in placeOutsideLabels before
// the first label is placed.
struct LabelFrame {
    int32_t pieX, pieZ;
    double factor; // the label circle in radii
    double tilt;   // radians
    double turn;   // the second view angle
    int32_t fontH; // the legend font height
    int32_t columnOffset;
    bool solid;
};

// The text of the outside label of slot s, its box at x, height y and
// depth z, moved by half its height across the tilted plane.
void emitOutsideText(Chart* chart, const LabelFrame& f, int32_t s, int32_t x, int32_t y, int32_t z, int32_t w,
                     int32_t hL) {
    // Half the text height is split by the tilt: seen from straight above, at 90 degrees, it goes
    // wholly into z, and edge-on wholly into y.
    const auto hs = static_cast<int32_t>(hL / 2 * std::sin(f.tilt));
    const auto hc = static_cast<int32_t>(hL / 2 * std::cos(f.tilt));
    setElementId(chart, static_cast<int16_t>(21 + s), 1);
    emitStyledText(chart, x, y - hc, z + hs, w, hL, chart->slots[s].legendText, &chart->legendStyle,
                   static_cast<uint16_t>(chart->legendStyle.flags), 0);
}

// A side-column label and its leader line.
void placeColumnLabel(Chart* chart, const LabelFrame& f, const PieSector& sec, int32_t s, int32_t w, int32_t hL,
                      int32_t refY, PiePoint P, PiePoint F, int32_t r105, double Rp, LabelShift shift) {
    ChartCurve& slot = chart->slots[s];
    const double mid = sec.midAngle;
    const int32_t zL = sec.labelZ;
    // A vertical drag on the page is split by the tilt in the same way, into a depth A and a
    // height B.
    const int32_t A = static_cast<int32_t>(zL - shift.dy * std::sin(f.tilt));
    const int32_t B = static_cast<int32_t>(refY + shift.dy * std::cos(f.tilt));
    // K is the knee of the leader: the line leaves the rim along the sector's radius and turns
    // level once it reaches the label's depth A. At the depth of the centre that radius gives no
    // usable point, so the knee goes halfway between rim and label circle: factor 1.4 gives 1.2
    // Rp.
    PiePoint K{};
    if (A == f.pieZ)
        K = {f.pieX + toDrawingCoord(chart, (1 + (f.factor - 1) / 2) * Rp * std::cos(-mid * kPieLabelsDegree)), A};
    else
        K = {interpolateX(f.pieX, f.pieZ, P.x, P.z, A), A};
    bool knee = static_cast<int32_t>(distanceOf(K, f.pieX, f.pieZ)) > r105;
    const bool left = inLeftColumn(mid);
    // Texts in the left column end at the column offset and those in the right one begin there, so
    // both columns are flush on the side facing the pie.
    const int32_t base = left ? f.pieX - f.columnOffset - w : f.pieX + f.columnOffset;
    int32_t X = base + static_cast<int32_t>(shift.dx * std::cos(f.turn));
    if ((left && !(X + w < f.pieX)) || (!left && !(X > f.pieX))) {
        // Dragged across the centre: back into its column.
        X = base;
        // The stored place goes back to its anchor as well, so that it agrees with the position
        // drawn. `any` guarantees that places exists and that s is within it.
        if (shift.any) {
            ChartPlace& place = chart->places[s - 1];
            place.flags &= ~1;
            place.x = shift.anchorX / 10000.0;
        }
    }
    const int32_t rimX = f.pieX + static_cast<int32_t>(r105 * std::cos(-mid * kPieLabelsDegree));
    // A knee is of use only between rim and text. One further out than the nearest box corner, or
    // not sideways of the rim point, would make the leader double back.
    if (knee && (distanceOf(K, f.pieX, f.pieZ) > boxCornerDistance(f.pieX, f.pieZ, X, A, w, hL) ||
                 (left ? !(K.x < rimX) : !(K.x > rimX))))
        knee = false;
    if (!knee) K = P;
    PiePoint E{};
    int16_t result = 0;
    PiePoint firstLeg = K;
    // The test shortens the copy firstLeg, so K stays intact for the other branch. If the first
    // leg already runs into the text, the knee is dropped and the leader goes straight along the
    // radius towards F.
    if (knee && lineEntersBox(P.x, P.z, X, A, w, hL, &firstLeg)) {
        knee = false;
        K = P;
        E = F;
        result = lineEntersBoxFrom(r105, P.x, P.z, f.pieX, f.pieZ, X, A - hL / 2, w, hL, &E);
    } else {
        // Otherwise the last leg is level, from the knee or from the rim point, aimed four radii
        // out to the side and then cut back to the text box.
        const int32_t far = toDrawingCoord(chart, 4 * sec.radius);
        E = {left ? f.pieX - far : f.pieX + far, knee ? A : K.z};
        result = lineEntersBoxFrom(r105, K.x, K.z, f.pieX, f.pieZ, X, A - hL / 2, w, hL, &E);
    }
    // Without a leader the text is still emitted below.
    if (result == 1) {
        setElementId(chart, static_cast<int16_t>(1021 + s), 0);
        setAttributes(chart, &slot.line2, nullptr);
        // The leader starts at the height of the pie's face and ends at that of the label, which
        // differ after a vertical drag.
        pushPolylinePoint(chart, P.x, refY, P.z, 0, 1);
        PiePoint last = P;
        if (knee) {
            pushPolylinePoint(chart, K.x, B, K.z, 0, 1);
            last = K;
        }
        PiePoint end{};
        if (leaderEnd(last, E, f.fontH, &end)) pushPolylinePoint(chart, end.x, B, end.z, 0, 1);
        pushPolylinePoint(chart, 0, 0, 0, 0, 2);
    }
    emitOutsideText(chart, f, s, X, B, A, w, hL);
}

// A label around the pie and its leader line.
void placeRoundLabel(Chart* chart, const LabelFrame& f, const PieSector& sec, int32_t s, int32_t w, int32_t hL,
                     int32_t refY, PiePoint P, PiePoint F, int32_t r105, double Rp, LabelShift shift) {
    ChartCurve& slot = chart->slots[s];
    const double mid = sec.midAngle;
    const int32_t zL = sec.labelZ;
    const int32_t far = toDrawingCoord(chart, 4 * sec.radius);
    PiePoint L{};
    // A label pushed away by stacking slides along its own radius: L is where the ray from the
    // centre to F reaches depth zL. At the depth of the centre this would be the centre itself, so
    // the label then takes the label circle on its sector's side.
    if (zL == f.pieZ || !intersectLines(&L.x, &L.z, Point{f.pieX, f.pieZ}, Point{F.x, F.z}, Point{f.pieX - far, zL},
                                        Point{f.pieX + far, zL})) {
        const int32_t reach = toDrawingCoord(chart, f.factor * Rp);
        L = {between(mid, 90, 270) ? f.pieX - reach : f.pieX + reach, zL};
    }
    // A is the lower edge of the box, so that the text is centred on L; the half height is added
    // back when the text is emitted.
    const int32_t A = static_cast<int32_t>(L.z - hL / 2 - shift.dy * std::sin(f.tilt));
    const int32_t B = static_cast<int32_t>(refY + shift.dy * std::cos(f.tilt));
    int32_t X = 0;
    // The text grows away from the pie, and is centred on L when L lies less than its width to the
    // side of the centre. With pieX = 1000 and w = 300, L.x = 1400 gives X = 1400, 1100 gives 950
    // and 600 gives 300.
    if (L.x >= int64_t{f.pieX} + w)
        X = L.x;
    else if (f.pieX >= int64_t{L.x} - w && f.pieX <= int64_t{L.x} + w)
        X = L.x - w / 2;
    else
        X = L.x - w;
    X += static_cast<int32_t>(shift.dx * std::cos(f.turn));
    PiePoint E = F;
    // The extra font height in the least distance leaves out leaders too short to be seen between
    // rim and text.
    if (lineEntersBoxFrom(f.fontH + r105, P.x, P.z, f.pieX, f.pieZ, X, A, w, hL, &E) == 1) {
        PiePoint end{};
        if (leaderEnd(P, E, f.fontH, &end)) {
            setElementId(chart, static_cast<int16_t>(1021 + s), 0);
            setAttributes(chart, &slot.line2, nullptr);
            emitLine(chart, P.x, refY, P.z, end.x, B, end.z);
        }
    }
    emitOutsideText(chart, f, s, X, B, A + hL / 2, w, hL);
}

// Order matters here: the label factor and the mid angles must be settled before stacking, and
// stacking finished before the first label is drawn, because each label's depth depends on its
// neighbours.
int16_t placeOutsideLabels(Chart* chart, PieSector* sectors, int32_t n, int16_t solid, int32_t pieX, int32_t pieZ) {
    const uint32_t word = pieLegendWord(chart);
    chart->valueBoxes[0].words[2] = static_cast<int16_t>(n);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 0x801);
    int32_t w = 0, h = 0;
    // One line of text sets the spacing of all labels, whatever their own heights.
    if (!measureTextExtent(chart, "k", &chart->legendStyle, &w, &h, 1)) return failedPieLabels(chart);
    LabelFrame f{};
    f.pieX = pieX;
    f.pieZ = pieZ;
    f.solid = solid != 0;
    f.tilt = chart->view.angles[0];
    f.turn = chart->view.angles[1];
    f.fontH = toDrawingCoord(chart, chart->legendStyle.charStyle.size * 0.0351 / 1000);
    f.factor = pieLabelDistance(chart) / 100.0;
    const double R1 = sectors[1].radius;
    // The least gap between rim and label circle, cut to whole centimetres. With h = 4000 and a
    // radius of 5 it is 0, so a label distance of 80 percent is raised to 100. The raised value is
    // written back to the chart's option.
    double m = std::trunc(h / 20000.0);
    if (m < 0.05 * R1) m = std::trunc(0.05 * R1);
    if (R1 > 0 && (f.factor - 1) * R1 < m) {
        f.factor = (m + R1) / R1;
        pieLabelDistance(chart) = static_cast<int16_t>(std::min(100 * f.factor, 32767.0));
    }
    const int16_t direction = pieSense(chart);
    // The quadrant ranges below expect angles from 0 up to 360, so -30 becomes 330. fmod keeps the
    // sign of its argument, hence the second correction.
    for (int32_t k = 1; k <= n; ++k) {
        double& mid = sectors[k].midAngle;
        if (direction == -1) mid += 360;
        mid = std::fmod(mid, 360.0);
        if (mid < 0) mid += 360;
    }
    // With h = 4000 and no tilt the first term is 4000 + 2000 and the second 15456, so the second
    // decides.
    const int32_t spacing = std::max(h + pieLabelSpacingTerm(chart, h, f.tilt), shownLabelSpacing(h, f.tilt));

    // Each side is stacked from the horizontal outwards, first towards the top, then towards the
    // bottom, which keeps one spacing from the first label of the top part. Resetting the bound
    // makes the left side independent of the right. The ends at 89.9999, 179.9999 and 269.9999 put
    // a sector at exactly 90, 180 or 270 degrees into one range only.
    int32_t bound = kFar;
    stackLabelsDown(chart, sectors, n, 0, 89.9999, direction, spacing, pieZ, f.factor, &bound);
    stackLabelsUp(chart, sectors, n, 359.9999, 270, direction, spacing, pieZ, f.factor, &bound);
    bound = kFar;
    stackLabelsDown(chart, sectors, n, 179.9999, 90, direction, spacing, pieZ, f.factor, &bound);
    stackLabelsUp(chart, sectors, n, 180, 269.9999, direction, spacing, pieZ, f.factor, &bound);

    const bool columns = (word & piebits::labelsInColumns) != 0;
    if (columns) {
        for (int32_t i = 1; i <= n; ++i) {
            // Neighbours are paired round the circle, the last with the first. The swap makes A
            // the one that comes first in rising angle, whichever way the pie runs.
            int32_t a = i, b = stepIndex(1, n, 1, i);
            if (direction == -1) std::swap(a, b);
            PieSector& A = sectors[a];
            PieSector& B = sectors[b];
            // The first labels of the two columns, level with each other;
            // two labels of one column keep their own heights.
            if (inLeftColumn(A.midAngle) == inLeftColumn(B.midAngle)) continue;
            if (sectors[i].midAngle <= 180) {
                if (between(A.midAngle, 45, 90) && between(B.midAngle, 90, 135))
                    A.labelZ = B.labelZ = std::min(A.labelZ, B.labelZ);
            } else if (between(A.midAngle, 225, 270) && between(B.midAngle, 270, 315)) {
                // Of the two depths the one further from the centre is taken, at the top the
                // smaller and here the larger, so neither label moves closer to the next one in
                // its column.
                A.labelZ = B.labelZ = std::max(A.labelZ, B.labelZ);
            }
        }
    }
    // The gap between rim and label circle counts twice: factor 1.4 and radius 5 put the columns 9
    // cm from the centre.
    f.columnOffset = toDrawingCoord(chart, (2 * f.factor - 1) * R1);

    for (int32_t k = 1; k <= n; ++k) {
        const PieSector& sec = sectors[k];
        if (!(sec.value > 0)) continue;
        const int32_t s = pieSlotOf(sec.row);
        ChartCurve& slot = chart->slots[s];
        // A text the slot already has is used as it is.
        if (!slot.legendText && !buildPieLabelText(chart, &slot, &slot.legendText, sec.name, sec.value))
            return failedPieLabels(chart);
        int32_t w = 0, hL = 0;
        if (!measureTextExtent(chart, slot.legendText, &chart->legendStyle, &w, &hL, 1)) return failedPieLabels(chart);
        const int32_t refY = toDrawingCoord(chart, solid ? sec.topY : sec.centreY);
        // P lies just outside the rim, F far out on the same radius; together they give the
        // direction of the leader.
        const double Rp = sec.radius + (solid ? 0.0 : pullOutDistance(slot));
        const int32_t r105 = toDrawingCoord(chart, 1.05 * Rp);
        const PiePoint P = pointAtPieLabels(chart, pieX, pieZ, 1.05 * Rp, sec.midAngle);
        const PiePoint F = pointAtPieLabels(chart, pieX, pieZ, 4 * sec.radius, sec.midAngle);
        setAttributes(chart, &slot.line2, nullptr);
        // These ids must match those set while drawing: 1021 + s for the leader, 21 + s for the
        // text.
        registerElement(chart, static_cast<int16_t>(s + 1021), 0, 3, 0x88, kPieLabelsRegistryParent);
        registerElement(chart, static_cast<int16_t>(s + 21), 1, 3, 0x89, kPieLabelsRegistryParent);
        const LabelShift shift = shiftOf(chart, s);
        if (columns)
            placeColumnLabel(chart, f, sec, s, w, hL, refY, P, F, r105, Rp, shift);
        else
            placeRoundLabel(chart, f, sec, s, w, hL, refY, P, F, r105, Rp, shift);
        // The placing functions return nothing, so a failure while emitting shows only in the
        // state flags.
        if (chart->stateFlags & chartstate::error) return 0;
    }
    setDrawFlags(chart, 8);
    return 1;
}

// The value label of a sector: the value (or the name and the value) with
// the slot's prefix and suffix, at the label radius or beyond the rim.
int16_t placeValueLabel(Chart* chart, const PieSector& sec, int32_t n, int16_t solid, int32_t pieX, int32_t pieZ) {
    ChartCurve& slot = chart->slots[pieSlotOf(sec.row)];
    const uint32_t options = slot.options3;
    const bool composite = (options & piebits::compositeLabel) != 0;
    std::string text;
    // Only a composite label follows the date format of axis 3, and a date gets no percent sign.
    if (composite && isDateAxis(&chart->axes[3])) {
        if (!formatAxisDateMarkup(&chart->axes[3], sec.value, text)) return failedPieLabels(chart);
    } else {
        char number[kNumberMarkupSize];
        formatNumberMarkup(number, sec.value, slot.valueLabels, 1);
        text = number;
        if (options & piebits::percentSign) text += "/sn/u0%";
    }
    if (composite && (options & piebits::nameInLabel)) {
        // A missing name counts as success: the sector simply has no label.
        if (!sec.name) return 1;
        text = std::string(sec.name) + "/sn " + text;
    }
    // 512 bytes are added for the markup that composing puts around text, prefix and suffix; the
    // buffer is then cut at its terminator.
    const size_t room = text.size() + (slot.valueLabels.prefix ? std::strlen(slot.valueLabels.prefix) : 0) +
                        (slot.valueLabels.suffix ? std::strlen(slot.valueLabels.suffix) : 0) + 512;
    std::string label(room, '\0');
    if (!composeAffixedLabel(label.data(), static_cast<int32_t>(room), text.c_str(), slot.valueLabels,
                             slot.valueLabels.style))
        return failedPieLabels(chart);
    label.resize(std::strlen(label.c_str()));
    int32_t w = 0, h = 0;
    if (!measureTextExtent(chart, label.c_str(), &slot.valueLabels.style, &w, &h, 1)) return failedPieLabels(chart);
    const double pull = solid ? 0.0 : pullOutDistance(slot);
    double radius = 0;
    // A single sector has its label in the centre of the pie. A composite label stands beyond the
    // rim by half its own width: radius 5 and w = 20000 without pull-out give 1.1 x (5 + 1) = 6.6
    // cm.
    if (n > 1) radius = composite ? 1.1 * (sec.radius + w / 2 / 10000.0) + 1.1 * pull : sec.labelRadius + pull;
    const double mid = sec.midAngle * kPieLabelsDegree;
    const int32_t x = pieX + static_cast<int32_t>(toDrawingCoord(chart, radius * std::cos(mid)));
    const int32_t z = pieZ - static_cast<int32_t>(toDrawingCoord(chart, radius * std::sin(mid)));
    const int32_t y = toDrawingCoord(chart, solid ? sec.topY : sec.centreY) + h / 2;
    setElementId(chart, static_cast<int16_t>(pieSlotOf(sec.row) + 21), 0);
    const ChartTextStyle style = slot.valueLabels.style;
    drawValueLabel(chart, x, y, z, 0, 0, nullptr, sec.value, labeloption::on | labeloption::text, 0, label.c_str(),
                   style, &slot);
    return (chart->stateFlags & chartstate::error) ? 0 : 1;
}

} // namespace

// Steps by one and wraps at both ends: in 1 to 5, up from 5 gives 1 and down from 1 gives 5.
int32_t stepIndex(int32_t first, int32_t last, int16_t direction, int32_t i) {
    i += direction;
    if (i > last) return first;
    if (i < first) return last;
    return i;
}

// Returns the sector whose mid angle is nearest to `from` within the range, or -1 when there is
// none. Mid angles 80, 20, 50 searched from 0 to 89.9999 give index 2. Among equal angles the
// later index wins.
int32_t findStartSector(const PieSector* sectors, double from, double to, int32_t n) {
    int32_t found = -1;
    for (int32_t k = 1; k <= n; ++k) {
        const double mid = sectors[k].midAngle;
        if (!between(mid, from, to)) continue;
        if (found < 0) {
            found = k;
            continue;
        }
        const double best = sectors[found].midAngle;
        if (to > from ? mid <= best : mid >= best) found = k;
    }
    return found;
}

int16_t stackLabelsDown(Chart* chart, PieSector* sectors, int32_t n, double from, double to, int16_t direction,
                        int32_t spacing, int32_t pieZ, double factor, int32_t* bound) {
    return stackLabels(chart, sectors, n, from, to, direction, spacing, pieZ, factor, bound, true);
}

int16_t stackLabelsUp(Chart* chart, PieSector* sectors, int32_t n, double from, double to, int16_t direction,
                      int32_t spacing, int32_t pieZ, double factor, int32_t* bound) {
    return stackLabels(chart, sectors, n, from, to, direction, spacing, pieZ, factor, bound, false);
}

int32_t pieLabelSpacingTerm(Chart* chart, int32_t h, double tilt) {
    const double sine = std::sin(tilt);
    if (sine > 0) {
        // Below a tilt of about 0.41 degrees the square of the sine is no
        // drawing unit: the term is then h/2 as for no tilt at all.
        const int32_t D = toDrawingCoord(chart, sine * sine);
        // The check on D also prevents a division by zero.
        if (D > 0) return roundToInt((h / 2.0) / D);
    }
    return h / 2;
}

// On success the caller owns *out; on failure it is null. The old pointer is overwritten without
// being freed, so *out must not hold a text on entry.
int16_t buildPieLabelText(Chart* chart, const ChartCurve* curve, char** out, const char* name, double value) {
    *out = nullptr;
    if (!setString(out, name ? name : "")) return 0;
    if (!pieValueShown(*curve)) return 1;
    char number[kNumberTextSize];
    formatDouble(number, value, curve->valueLabels.decimals, 0, 0);
    std::string suffix = std::string("/sn/u0 ") + number;
    if (curve->options3 & piebits::percentSign) suffix += "/sn/u0%";
    char* styled = nullptr;
    if (!makeStyledText(&styled, suffix.c_str(), chart->legendStyle.charStyle)) {
        freeMem(*out);
        *out = nullptr;
        return 0;
    }
    const size_t a = std::strlen(*out), b = std::strlen(styled);
    // Joined in a new block, because the name's block has no room for the value; the second copy
    // takes b + 1 bytes to bring the terminator along.
    char* joined = static_cast<char*>(allocMem(static_cast<int32_t>(a + b + 1)));
    if (!joined) {
        freeMem(styled);
        freeMem(*out);
        *out = nullptr;
        return 0;
    }
    std::memcpy(joined, *out, a);
    std::memcpy(joined + a, styled, b + 1);
    freeMem(styled);
    freeMem(*out);
    *out = joined;
    return 1;
}

// Outside labels and value labels are independent of each other, so a sector can get both. An
// empty pie counts as success.
int16_t placePieLabels(Chart* chart, PieSector* sectors, int32_t n, int16_t solid, int32_t pieX, int32_t pieZ) {
    if (n < 1) return 1;
    int32_t* clip = chart->axes[3].endPoints;
    // The limits held by axis 3 are opened wide before any label is emitted, since labels stand
    // outside the pie.
    clip[0] = -kFar;
    clip[1] = kFar;
    clip[2] = kFar;
    clip[3] = -kFar;
    const uint32_t word = pieLegendWord(chart);
    if ((word & (piebits::labelsAround | piebits::labelsInColumns)) &&
        !placeOutsideLabels(chart, sectors, n, solid, pieX, pieZ))
        return 0;
    for (int32_t k = 1; k <= n; ++k) {
        const PieSector& sec = sectors[k];
        if (!(sec.value > 0) || !(chart->slots[pieSlotOf(sec.row)].options3 & piebits::valueLabel)) continue;
        if (!placeValueLabel(chart, sec, n, solid, pieX, pieZ)) return 0;
    }
    return 1;
}

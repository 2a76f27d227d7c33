// Resizing chart parts.
#include "chart/model/chartpartscale.h"

#include "chart/model/axisscaling.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartframes.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartpartmove.h"
#include "chart/model/scaledvalues.h"
#include "framework/base/rect.h"
#include "graph/editor/selection.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"

namespace {

// Applies a resize to the stored data of one chart part and decides how the screen catches up.
// scaleChartPart finds the part's element, moves the part if asked, then lets scaleStoredPart
// change the positions and sizes for that id. Its answer selects the ending: a repaint over old
// and new bounds, or deselection and a mark in the entry that the chart must be computed again.
// Nothing is recomputed here; the caller reads the mark.
constexpr uint32_t kScaleTextTable = 0x200; // Chart::kindFlags
// Bits of TableChartLayout::flags: resized without its texts, and in which
// direction.
constexpr int32_t kTableResized = 0x400;
constexpr int32_t kTableWider = 0x200;
constexpr int32_t kTableTaller = 0x100;
// Groups nest far less deeply than this; the limit only stops a damaged
// list that makes a group its own member through others.
constexpr int kMemberDepthLimit = 64;

void scaleTableLayout(TableChartLayout* layout, const PartTransform& t) {
    layout->values[0] *= t.scaleY;
    layout->values[1] *= t.scaleX;
    layout->values2[0] *= t.scaleX;
    layout->values2[1] *= t.scaleY;
}

// Lengths of all axes are scaled before texts of any axis, in two separate passes. Curve slots are
// counted from 1; the template curve is scaled on its own.
void scaleWholeChart(Vgc* vgc, Chart* chart, const PartTransform& t) {
    const bool textTable = (chart->kindFlags & kScaleTextTable) != 0;
    if (textTable) scaleTableLayout(&chart->tableLayout, t);
    if (t.scaleSizes) {
        chart->plotFrame.width = scaleWidth(chart->plotFrame.width, t.scaleY);
        chart->secondFrame.width = scaleWidth(chart->secondFrame.width, t.scaleY);
    } else if (textTable) {
        // With sizes kept, the table records just that it was resized and in which direction.
        // Shrinking counts too: factors 0.5 and 1 add 0x400 and 0x200.
        chart->tableLayout.flags |= kTableResized;
        if (t.scaleX != 1.0) chart->tableLayout.flags |= kTableWider;
        if (t.scaleY != 1.0) chart->tableLayout.flags |= kTableTaller;
    }
    chart->renderRatio *= t.scaleX;
    // Taken once before any axis changes, so that axis texts and place offsets all scale about the
    // same point.
    const Point reference = chartReferencePoint(chart);
    for (ChartAxis& axis : chart->axes)
        if (!(axis.flags2 & kAxisKeptInPlace)) scaleAxisLength(chart, &axis, t);
    for (ChartAxis& axis : chart->axes)
        if (!(axis.flags2 & kAxisKeptInPlace)) scaleAxisTexts(vgc, chart, &axis, reference, t);
    // The mark belongs to a single resize. It is cleared after both passes, and on every axis, so
    // that the next resize starts without it.
    for (ChartAxis& axis : chart->axes) axis.flags2 &= ~kAxisScaledInPass;
    for (int32_t i = 0; i < chart->placeCount; ++i) scaleOffsetPair(chart->placeOffsets[i], reference, t);
    scaleCurveSizes(vgc, chart, &chart->templateCurve, t);
    for (int32_t n = 1; n < kChartSlotCount; ++n) scaleCurveSizes(vgc, chart, &chart->slots[n], t);
}

void scaleLegendBox(Chart* chart, const PartTransform& t) {
    ChartValueBox& box = chart->valueBoxes[0];
    scaleTextStyle(&chart->legendStyle, t);
    scalePlace(chart, &box.values[0], &box.values[1], t);
    scaleValueBox(&box, t);
    // The places scale together with the box, and their flag records that they no longer stand
    // where the computation put them.
    for (int32_t i = 0; i < chart->placeCount; ++i) {
        scalePlace(chart, &chart->places[i].x, &chart->places[i].y, t);
        chart->places[i].flags = 1;
    }
}

void scaleSecondBox(Chart* chart, const PartTransform& t) {
    ChartValueBox& box = chart->valueBoxes[1];
    scalePlace(chart, &box.values[0], &box.values[1], t);
    scaleValueBox(&box, t);
}

void scaleSeparateScale(Vgc* vgc, Chart* chart, const PartTransform& t) {
    ChartAxis* axis = &chart->axes[kChartAxisCount - 1];
    // Must be read before scaleAxisLength, so that the texts scale about the origin the axis had
    // before the resize.
    const Point reference = toDrawingPoint(chart, axis->originX, axis->originY);
    scaleAxisLength(chart, axis, t);
    scaleAxisTexts(vgc, chart, axis, reference, t);
    axis->flags2 &= ~kAxisScaledInPass;
}

struct MemberWalk {
    const PartTransform* transform;
    int depth;
};

// Members first, so that a member group fits its transformed members.
int transformMember(GraphDocument* document, GraphElement* member, void* userData) {
    auto* walk = static_cast<MemberWalk*>(userData);
    auto* group = reinterpret_cast<GroupElement*>(member);
    // The cast pointer is read only once the type test has passed. At the depth limit a group's
    // members are no longer visited, but the group itself is still transformed below.
    if (isGroupType(member->type) && group->ownGroupNumber > 0 && walk->depth < kMemberDepthLimit) {
        // A fresh walk for each nested group leaves the depth seen by its siblings unchanged.
        MemberWalk inner{walk->transform, walk->depth + 1};
        forEachMember(document, group, transformMember, &inner);
    }
    transformElement(document, member, walk->transform);
    return 0;
}

void transformMembers(GraphDocument* document, GraphElement* element, const PartTransform& t) {
    auto* group = reinterpret_cast<GroupElement*>(element);
    if (!isGroupType(element->type) || group->ownGroupNumber <= 0) return;
    MemberWalk walk{&t, 0};
    forEachMember(document, group, transformMember, &walk);
}

// Scales what part `id` stands for; true when the chart must be computed
// again, false when the part only moved and its element can be repainted.
bool scaleStoredPart(GraphDocument* document, Chart* chart, int16_t id, GraphElement* element, const PartTransform& t) {
    Vgc* vgc = document->viewVgc;
    switch (id) {
        case partid::wholeChart: scaleWholeChart(vgc, chart, t); return true;
        case partid::legendBox: scaleLegendBox(chart, t); return true;
        case partid::secondBox: scaleSecondBox(chart, t); return true;
        case partid::separateScale: scaleSeparateScale(vgc, chart, t); return true;
        case partid::firstExtraLabel:
        // Nothing stored is scaled for these two labels; the new computation places them. They
        // must be handled before the place range, which contains their ids.
        case partid::secondExtraLabel: return true;
        default: break;
    }
    if (id >= partid::firstPlace && id <= partid::lastPlace) {
        const int32_t index = id - partid::firstPlace;
        // Id 10025 is place 3 and needs a placeCount of at least 4. Beyond the count nothing
        // scales, yet the element is still repainted.
        if (index < chart->placeCount) {
            scalePlace(chart, &chart->places[index].x, &chart->places[index].y, t);
            chart->places[index].flags = 1;
        }
        return false;
    }
    if (id >= partid::firstTitle && id <= partid::lastTitle) {
        ChartTitle& title = chart->titles[id - partid::firstTitle];
        if (t.scaleSizes) scaleMarkupText(vgc, &title.text, &title.style, t.scaleX);
        scaleFixedPlace(&chart->fixedPlaces[id - partid::firstTitle], t);
        // Members are transformed here just for a title at the top level. A title inside another
        // group takes the recalculation path in scaleChartPart.
        if (element->groupNumber == 0) transformMembers(document, element, t);
        return false;
    }
    // Axis parts, curves and the remaining ids have no scaling of their own here and rely on the
    // new computation.
    return true;
}

} // namespace

void scaleChartPart(GraphDocument* document, RescaleEntry* entry, const PartTransform* transform) {
    Chart* chart = entry->chart;
    if (!document || !chart) return;
    GraphElement* element = findChartPartElement(document, chart, entry->partId);
    if (!element) return;
    // Copied by value, because the bounds are computed anew below and the area the part leaves
    // must still be repainted.
    const Rect oldBounds = element->bounds;
    const PartTransform& t = *transform;
    // The move comes first, so scaling works on the shifted position. A transform without the
    // scale bit ends after it, leaving needsRecalculation as it was.
    if (t.flags & transformflag::shift) moveChartPart(chart, entry->partId, t.dx, t.dy);
    if (!(t.flags & transformflag::scale) || !isUsableScale(t.scaleX) || !isUsableScale(t.scaleY)) return;
    const bool computed = chart->placeOffsets && chart->places;
    // The order of the test matters: scaleStoredPart walks places and placeOffsets, so it is not
    // called while either is null.
    const bool marked = !computed || scaleStoredPart(document, chart, entry->partId, element, t);
    if (!marked && element->groupNumber == 0) {
        // The call may hand back a different element, whose bounds then count; on null the present
        // one stays in use.
        if (GraphElement* updated = computeElementBounds(document, element)) element = updated;
        Rect both{};
        unionRect(&both, oldBounds, element->bounds);
        invalidateChartArea(document, both);
        return;
    }
    // Also reached by a label or title inside a group: its stored place has been scaled, but its
    // element is not repainted alone.
    setElementSelected(document, element, 0);
    entry->needsRecalculation = 1;
}

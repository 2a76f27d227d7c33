// Joined axes: the join dialog, the placement of the new axes and their
// removal. Both changes are written into a copy of the chart's axis set,
// which becomes the chart's (and the undo step's) only when it is whole.
#include "chart/dialogs/axisjoin.h"

#include <algorithm>
#include <memory>
#include <string>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/axissetchange.h"
#include "chart/layout/axischain.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartpartids.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/numfunc.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

// Carries a join from the clicked part id to a committed axis set. editAxisJoin turns the id into
// an axis number, collects the choices in an AxisJoinRequest and hands a copied set to
// applyAxisJoin, which takes the chain route or the single route. Both routes fill free extra axes
// through allocateExtraAxis and let placeJoinedAxis work out side, position and offset. A failed
// step leaves a half-written set behind, so the caller must free it instead of committing.
// removeJoinedAxis takes the same copy-then-commit path to free an axis.
constexpr const char* kResource = "RSCAXIS";
constexpr int kJoinTemplate = 9;
constexpr int16_t kJoinHelp = 26310;
constexpr int16_t kAxisJoinFormFlags = 5; // titled, centred

// ChartAxis::flags
constexpr uint32_t kAxisJoinFarSide = 0x2;
constexpr uint32_t kZigzagMark = 0x100;
constexpr uint32_t kAxisJoinAlongX = 0x2000;
constexpr uint32_t kAlongZ = 0x08000000;
constexpr uint32_t kStrokeMark = 0x20000000;
// Set by the opposite-side placement and cleared by the placement beside the axis; fillJoinForm
// reads it back to preselect the matching switch.
constexpr uint32_t kJoinedOutside = 0x40000000;
// ChartAxis::flags2
constexpr uint32_t kAxisJoinJoined = 0x1;
constexpr uint32_t kAxisJoinKeepsTitle = 0x2;
constexpr uint32_t kChainRange = 0x8;
// Chart::stateFlags
constexpr uint32_t kSwappedAxes = 0x8000;
// AxisTickSet::flags: grid lines drawn.
constexpr uint16_t kGridOn = 0x1;

// Axis numbers count from 1 while the array counts from 0, so axis n is axes[n - 1]. The -1 used
// for "no axis" fails this test too, which lets it guard an index.
bool isAxisJoinAxisNumber(int16_t n) { return n >= 1 && n <= kChartAxisCount; }
bool isAxisJoinLinked(const ChartAxis& a) { return a.chainPrevious >= 0 || a.chainNext >= 0; }

// A micrometre value within the range of a 32-bit offset.
int32_t clampOffset(int64_t v) {
    // Clamped while still 64 bits wide, so the narrowing cast cannot wrap a far-off value round to
    // the other sign.
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinDrawingCoord, kMaxDrawingCoord));
}

// A new joined axis shows no grid and no reference lines of its own.
void switchDecorationsOff(ChartAxis* g) {
    // Has to run after the source was copied in, since the copy brings the source's grids and
    // marks along.
    for (AxisTickSet& set : g->tickSets) set.flags = static_cast<uint16_t>(set.flags & ~kGridOn);
    for (AxisMark& mark : g->marks) mark.kind = 0;
}

// Without the title switch a new axis has an empty title and does not hand
// one on; with it, it does.
bool applyTitleChoice(ChartAxis* g, bool keepTitle, bool markKept) {
    if (keepTitle) {
        // joinSingleAxis passes markKept as true and so sets the bit. joinAxisChain passes false,
        // and each copy keeps the bit its own source member had.
        if (markKept) g->flags2 |= kAxisJoinKeepsTitle;
        return true;
    }
    g->flags2 &= ~kAxisJoinKeepsTitle;
    // A failed setString makes the whole join fail, and the set is then dropped.
    return setString(&g->titleText, "") != 0;
}

void fillJoinForm(QplForm* form, const ChartAxis* a, const char* caption) {
    setFormItemText(form, axisjoinitem::caption, caption);
    std::string kind =
        getResString((a->flags2 & kAxisJoinJoined) ? ids::analysis::axisKindJoined : ids::analysis::axisKindPlain);
    if (isAxisJoinLinked(*a)) kind += getResString(ids::analysis::axisChainSuffix);
    setFormItemText(form, axisjoinitem::kind, kind.c_str());
    // The switches start from the state of the clicked axis: one that was itself joined on the
    // opposite side offers the opposite side again.
    const bool outside = (a->flags & kJoinedOutside) != 0;
    setFormItemChecked(form, axisjoinitem::opposite, outside ? 1 : 0);
    setFormItemChecked(form, axisjoinitem::beside, outside ? 0 : 1);
    setFormItemChecked(form, axisjoinitem::keepTitle, (a->flags2 & kAxisJoinKeepsTitle) ? 1 : 0);
}

} // namespace

int16_t allocateExtraAxis(ChartAxis* axes, const ChartAxis* source, int16_t* number, int16_t keepLinks) {
    const int16_t g = findFreeExtraAxis(axes);
    // The range test comes first because g is used as an index right after it.
    if (!isAxisJoinAxisNumber(g) || !assignAxis(&axes[g - 1], source)) return 0;
    ChartAxis& a = axes[g - 1];
    a.chainPrevious = -1;
    // With keepLinks, chainNext still holds the source's number, which belongs to the old chain.
    // The caller must overwrite it and set the joined bit, as joinAxisChain does.
    if (!keepLinks) {
        a.chainNext = -1;
        a.flags2 |= kAxisJoinJoined;
    }
    *number = g;
    return 1;
}

int16_t placeJoinedAxis(Chart* chart, const ChartAxis* axes, const ChartAxis* t, int16_t yAxis, int16_t outside,
                        JoinPlacement* p) {
    p->offset = 0;
    // The clearance to the plot frame: the larger of label distance and tick length, so that
    // neither reaches back over the frame.
    const int64_t ext = std::max(t->labelDistance, t->tickLength);
    // Coordinates are held in 64 bits so that the sums below cannot overflow before clampOffset
    // limits them.
    int64_t tx = toDrawingCoord(chart, t->originX);
    const int64_t ty = toDrawingCoord(chart, t->originY);
    const bool far = (t->flags & kAxisJoinFarSide) != 0;
    const bool plain = yAxis && far && !(t->flags2 & kAxisJoinJoined);
    const ExtentBox& e = chart->plotExtent;
    const bool swapped = (chart->stateFlags & kSwappedAxes) != 0;
    // With swapped axes the frame is read crosswise: left and right come from the y extent, bottom
    // and top from the x extent.
    const int64_t left = swapped ? e.minY : e.minX, right = swapped ? e.maxY : e.maxX;
    const int64_t top = swapped ? e.maxX : e.maxY, bottom = swapped ? e.minX : e.minY;
    // values[2] is the field in which joinSingleAxis stores the end position of a y axis.
    if (swapped && plain) tx = toDrawingCoord(chart, t->values[2]);
    const int16_t vertical = yAxis ? 1 : 0;
    if (outside) {
        // Across the plot by the length of the crossing axis chain, to the
        // other side; outside the frame only when that side has an axis.
        const ChartAxis* ref = t;
        if (yAxis) {
            if (axes[0].placement == 1)
                ref = &axes[0];
            else if (axes[1].placement == 2)
                ref = &axes[1];
        } else {
            if (axes[3].placement == 4)
                ref = &axes[3];
            else if (axes[4].placement == 5)
                ref = &axes[4];
        }
        // If neither candidate has the expected placement, ref is still t and the distance comes
        // from the axis's own chain.
        const double d = getAxisChainOffset(axes, ref);
        double position = yAxis ? tx / 10000.0 : t->originY;
        // The end position is the starting place of t, taken before the distance is applied, so
        // the new axis knows both sides of the plot.
        p->endPosition = position;
        if (far) {
            position -= d;
            if (countAxesOnSide(axes, 0, 1, vertical) > 0)
                p->offset = clampOffset((yAxis ? left : bottom) - roundToInt(position * 10000) - ext);
            p->clearBits |= kAxisJoinFarSide;
        } else {
            // Example for a y axis on the near side: tx 20000 gives position 2.0, and d = 10 moves
            // it to 12.0 with end position 2.0. With right = 120000 and ext = 3000 the offset is
            // 3000 + 120000 - 120000 = 3000. With no axis counted on that side it stays 0.
            position += d;
            if (countAxesOnSide(axes, 1, 1, vertical) > 0)
                p->offset = clampOffset(ext + (yAxis ? right : top) - roundToInt(position * 10000));
            p->setBits |= kAxisJoinFarSide;
        }
        p->position = position;
        p->setBits |= kJoinedOutside;
        return 0x3;
    }
    // Beside the axis, just outside the plot frame on its side.
    p->clearBits |= kJoinedOutside;
    if (yAxis) {
        // The offset is positive on the far side and negative on the near side. With ext = 3000,
        // an axis on the right edge gets 3000 and one on the left edge gets -3000.
        if (far) {
            p->offset = clampOffset(ext + right - tx);
            if (plain) {
                p->endPosition = t->originX;
                return 0x2;
            }
        } else {
            p->offset = clampOffset(left - tx - ext);
        }
        return 0;
    }
    p->offset = clampOffset(far ? ext + top - ty : bottom - ty - ext);
    return 0;
}

int16_t joinSingleAxis(Chart* chart, ChartAxis* axes, const AxisJoinRequest* r) {
    const ChartAxis* t = &axes[r->axisNumber - 1];
    int16_t n = -1;
    if (!allocateExtraAxis(axes, t, &n, 0)) return 0;
    ChartAxis* g = &axes[n - 1];
    switchDecorationsOff(g);
    g->offsetValue = 0;
    JoinPlacement p{};
    const int16_t written = placeJoinedAxis(chart, axes, t, r->yAxis, r->outside, &p);
    // References into the new axis: the coordinate across its direction, which is x for a y axis
    // and y otherwise. Where the returned bits are not set, the values copied from t stay.
    double& start = r->yAxis ? g->originX : g->originY;
    double& end = r->yAxis ? g->values[2] : g->values[3];
    if (written & 0x1) start = p.position;
    if (written & 0x2) end = p.endPosition;
    g->offsetValue = p.offset;
    // placeJoinedAxis never puts one bit into both words, so the order of setting and clearing
    // does not matter here.
    g->flags = (g->flags | p.setBits) & ~p.clearBits;
    if (!applyTitleChoice(g, r->keepTitle != 0, true)) return 0;
    g->flags2 |= kAxisJoinJoined;
    return 1;
}

int16_t joinAxisChain(Chart* chart, ChartAxis* axes, const AxisJoinRequest* r) {
    const int16_t first = findAxisChainEnd(axes, &axes[r->axisNumber - 1]);
    const int16_t members = countAxisChainMembers(axes, &axes[r->axisNumber - 1]);
    if (!isAxisJoinAxisNumber(first)) return joinSingleAxis(chart, axes, r);
    JoinPlacement p{};
    // Placed once, from the first segment. All copies share this result, which keeps the new chain
    // in one line.
    placeJoinedAxis(chart, axes, &axes[first - 1], r->yAxis, r->outside, &p);
    int16_t previous = -1;
    int16_t m = first;
    // The walk is bounded by the members the chain was counted with.
    for (int16_t k = 0; k < members && isAxisJoinAxisNumber(m); ++k) {
        int16_t g = -1;
        if (!allocateExtraAxis(axes, &axes[m - 1], &g, 1)) return 0;
        ChartAxis& a = axes[g - 1];
        // Links both ways. If a chain of three gets the free axes 10, 11 and 12, then 10 has
        // chainPrevious 11, 11 has chainNext 10 and chainPrevious 12, and 12 ends the chain with
        // the -1 from allocateExtraAxis.
        if (previous >= 1) axes[previous - 1].chainPrevious = g;
        a.chainNext = previous;
        a.flags2 |= kAxisJoinJoined;
        if (!applyTitleChoice(&a, r->keepTitle != 0, false)) return 0;
        switchDecorationsOff(&a);
        if (r->outside) {
            (r->yAxis ? a.originX : a.originY) = p.position;
            (r->yAxis ? a.values[2] : a.values[3]) = p.endPosition;
        }
        a.offsetValue = p.offset;
        a.flags = (a.flags | p.setBits) & ~p.clearBits;
        previous = g;
        // Steps along the source chain, not the new one; the loop writes only to the copies, so
        // the source links are intact.
        m = axes[m - 1].chainPrevious;
    }
    return 1;
}

int16_t applyAxisJoin(Chart* chart, ChartAxis* axes, const AxisJoinRequest* r) {
    ChartAxis* t = &axes[r->axisNumber - 1];
    const uint32_t state = t->flags2;
    const int16_t done = isAxisJoinLinked(*t) ? joinAxisChain(chart, axes, r) : joinSingleAxis(chart, axes, r);
    if (!done) {
        // No extra axis left, or no memory for the copy of one.
        if (findFreeExtraAxis(axes) < 0)
            showMessage(ids::analysis::noFreeExtraAxis, 1);
        else
            alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    // The source axis leaves with the joined and title bits it came with; only the new axes take
    // on the request's choices.
    t->flags2 = state;
    return 1;
}

int16_t editAxisJoin(QplWindow* window, Chart* chart, int16_t partId) {
    const int16_t n = mapPartIdToAxis(partId);
    if (!chart || !isAxisJoinAxisNumber(n)) return 0;
    const ChartAxis* a = &chart->axes[n - 1];
    // Tested before the dialog opens, so the user is not asked about a join that cannot fit: a
    // chain of three with two free axes stops here.
    if (countFreeExtraAxes(chart->axes) < countAxisChainMembers(chart->axes, a)) {
        showMessage(ids::analysis::noFreeExtraAxis, 1);
        return 0;
    }
    // The caption names the axis and tells its direction.
    auto probe = std::make_unique<AxisNotebook>();
    char caption[260];
    makeAxisCaption(a, n, probe.get(), caption, sizeof caption);
    // Must follow makeAxisCaption, which leaves the direction in the probe; the probe serves no
    // other purpose.
    AxisJoinRequest request{.axisNumber = n, .yAxis = probe->isYAxis, .outside = 0, .keepTitle = 0};
    QplForm form{};
    form.userData = &request;
    if (!openForm(&form, kResource, kJoinTemplate, nullptr, kAxisJoinFormFlags)) return 0;
    form.helpId = kJoinHelp;
    form.userData = &request;
    fillJoinForm(&form, a, caption);
    const int16_t result = runForm(&form, axisjoinitem::beside);
    // The switches are read while the form is still open. After a cancel the values are simply not
    // used.
    request.outside = isFormItemChecked(&form, axisjoinitem::opposite) ? 1 : 0;
    request.keepTitle = isFormItemChecked(&form, axisjoinitem::keepTitle) ? 1 : 0;
    closeForm(&form);
    if (result != axisjoinitem::ok) return 0;

    int32_t bytes = 0;
    bool undo = false;
    AxisSet* set = copyAxesForChange(window, chart, &bytes, &undo);
    if (!set) return 0;
    // A join that cannot take every axis it needs changes nothing.
    if (!applyAxisJoin(chart, set->axes, &request)) {
        // Without a commit the set still belongs to this function, which has to release it.
        freeAxisSet(set, 1);
        return 0;
    }
    return commitAxisSetChange(window, chart, set, bytes, undo, ids::grapheditor::undoJoinAxes);
}

int16_t removeJoinedAxis(QplWindow* window, Chart* chart, int16_t partId) {
    const int16_t n = mapPartIdToAxis(partId);
    if (!chart || !isAxisJoinAxisNumber(n)) return 0;
    if (askMessage(ids::analysis::removeJoinedAxisAsk) == 0) return 0;
    int32_t bytes = 0;
    bool undo = false;
    AxisSet* set = copyAxesForChange(window, chart, &bytes, &undo);
    if (!set) return 0;
    // Refers to the copied set, so the chart's own axis stays untouched until the commit.
    ChartAxis& a = set->axes[n - 1];
    if (a.flags2 & kAxisJoinJoined) {
        if (isAxisJoinLinked(a)) {
            dissolveAxisChain(set->axes, n, 1);
        } else {
            // An unlinked axis is freed by hand: no links, placement 0, and the joined, title and
            // segment bits cleared so that nothing of them carries over to the next use of the
            // slot.
            a.chainPrevious = a.chainNext = -1;
            a.offsetValue = 0;
            a.placement = 0;
            a.flags &= ~(kZigzagMark | kAxisJoinAlongX | kAlongZ | kStrokeMark | kJoinedOutside);
            a.flags2 &= ~(kAxisJoinJoined | kAxisJoinKeepsTitle | kChainRange);
        }
    }
    return commitAxisSetChange(window, chart, set, bytes, undo, ids::grapheditor::undoRemoveAxes);
}

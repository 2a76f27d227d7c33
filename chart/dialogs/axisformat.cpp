// Copy and paste of an axis format: the copy takes the axis or its whole
// chain; the paste writes it into a snapshot of the target chart's axis set,
// which becomes the chart's only when every record was written.
#include "chart/dialogs/axisformat.h"

#include <cstring>
#include <utility>

#include "chart/dialogs/axissetchange.h"
#include "chart/dialogs/snapshotchange.h"
#include "chart/layout/axischain.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartpartids.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

constexpr uint32_t kFarSide = 0x2;          // ChartAxis::flags: the axis on the far side
constexpr uint32_t kAlongX = 0x2000;        // ChartAxis::flags: a segment that runs along x
constexpr uint32_t kAxisFormatJoined = 0x1; // ChartAxis::flags2: a joined axis
constexpr uint32_t kKeepsTitle = 0x2;       // ChartAxis::flags2: the title goes to a new segment

bool isAxisNumber(int16_t n) { return n >= 1 && n <= kChartAxisCount; }
bool isLinked(const ChartAxis& a) { return a.chainPrevious >= 0 || a.chainNext >= 0; }

// 1 for an X axis, 2 for a Y axis, 3 for any other placement.
int directionOf(const ChartAxis& a) {
    if (a.placement >= 1 && a.placement <= 3) return 1;
    if (a.placement >= 4 && a.placement <= 19) return 2;
    return 3;
}

// The format of `record` into the axis n of the set, which keeps its
// placement.
bool pasteRecord(ChartAxis* axes, int16_t n, const ChartAxis* record) {
    ChartAxis* m = &axes[n - 1];
    const AxisPlacement kept = takeAxisPlacement(m);
    if (!assignAxisKeepState(m, record)) return false;
    restoreAxisPlacement(m, &kept);
    return true;
}

// Lays the members after the chain's first segment end to end from it, each
// after the previous one's length and gap, with the first one's offset.
void layOutChain(ChartAxis* axes, int16_t member) {
    const int16_t first = findAxisChainEnd(axes, &axes[member - 1]);
    if (!isAxisNumber(first)) return;
    const ChartAxis& r = axes[first - 1];
    const bool alongX = (r.flags & kAlongX) != 0;
    const bool joined = (r.flags2 & kAxisFormatJoined) != 0;
    double pos = (alongX ? r.originX : r.originY) + r.length + r.chainGap;
    int16_t x = r.chainPrevious;
    for (int k = 0; k < kChartAxisCount && isAxisNumber(x) && x != first; ++k) {
        ChartAxis& a = axes[x - 1];
        (alongX ? a.originX : a.originY) = pos;
        pos += a.length + a.chainGap;
        if (joined) a.flags2 |= kAxisFormatJoined;
        a.offsetValue = r.offsetValue;
        x = a.chainPrevious;
    }
}

// Writes the copy into the axis set around axis n; false when a record
// could not be written (the set is then dropped by the caller).
bool pasteInto(ChartAxis* axes, int16_t n, const AxisFormatCopy* copy, int16_t p) {
    const int16_t q = copy->count;
    int16_t m = n;
    if (isLinked(axes[n - 1])) {
        const int16_t first = findAxisChainEnd(axes, &axes[n - 1]);
        if (isAxisNumber(first)) m = first;
    }
    int16_t i = 0;
    for (;;) {
        if (!pasteRecord(axes, m, &copy->records[i])) return false;
        ++i;
        const int16_t previous = axes[m - 1].chainPrevious;
        if (!isAxisNumber(previous) || i == q || i == p) break;
        m = previous;
    }
    // A longer target chain is taken apart: its first segment keeps the
    // first record, the other members go back to their defaults.
    if (isAxisNumber(axes[m - 1].chainPrevious)) {
        dissolveAxisChain(axes, axes[m - 1].chainPrevious, 0);
        return true;
    }
    // A longer copy takes free extra axes for its further segments.
    for (; i < q; ++i) {
        const int16_t g = findFreeExtraAxis(axes);
        if (!isAxisNumber(g) || !pasteRecord(axes, g, &copy->records[i])) return false;
        axes[g - 1].chainNext = m;
        axes[g - 1].chainPrevious = -1;
        axes[m - 1].chainPrevious = g;
        m = g;
    }
    layOutChain(axes, m);
    return true;
}

} // namespace

AxisPlacement takeAxisPlacement(const ChartAxis* axis) {
    AxisPlacement p{};
    p.originX = axis->originX;
    p.originY = axis->originY;
    p.offset = axis->offset;
    std::memcpy(p.values, axis->values, sizeof p.values);
    p.offsetValue = axis->offsetValue;
    p.chainPrevious = axis->chainPrevious;
    p.chainNext = axis->chainNext;
    return p;
}

void restoreAxisPlacement(ChartAxis* axis, const AxisPlacement* p) {
    axis->originX = p->originX;
    axis->originY = p->originY;
    axis->offset = p->offset;
    std::memcpy(axis->values, p->values, sizeof p->values);
    axis->offsetValue = p->offsetValue;
    axis->chainPrevious = p->chainPrevious;
    axis->chainNext = p->chainNext;
}

int16_t assignAxisKeepState(ChartAxis* target, const ChartAxis* source) {
    const uint32_t own = target->flags2 & (kAxisFormatJoined | kKeepsTitle);
    if (!assignAxis(target, source)) return 0;
    target->flags2 = (target->flags2 & ~(kAxisFormatJoined | kKeepsTitle)) | own;
    return 1;
}

AxisFormatCopy* copyAxisForPart(const Chart* chart, int16_t partId) {
    const int16_t n = mapPartIdToAxis(partId);
    if (!chart || !isAxisNumber(n)) return nullptr;
    const ChartAxis* axes = chart->axes;
    int16_t first = findAxisChainEnd(axes, &axes[n - 1]);
    int16_t count = 1;
    if (isAxisNumber(first))
        count = countAxisChainMembers(axes, &axes[n - 1]);
    else
        first = n;
    auto* copy = static_cast<AxisFormatCopy*>(allocMem(sizeof(AxisFormatCopy)));
    if (!copy) return nullptr;
    copy->count = 0;
    copy->records = static_cast<ChartAxis*>(allocMem(static_cast<int32_t>(sizeof(ChartAxis) * count)));
    if (!copy->records) {
        freeMem(copy);
        return nullptr;
    }
    int16_t m = first;
    for (int16_t i = 0; i < count && isAxisNumber(m); ++i) {
        if (!copyAxis(&copy->records[i], &axes[m - 1], nullptr, 0)) {
            destroyAxisRecord(copy);
            return nullptr;
        }
        copy->count = static_cast<int16_t>(i + 1);
        m = axes[m - 1].chainPrevious;
    }
    // The last record ends the chain of the copy.
    if (copy->count > 1) copy->records[copy->count - 1].chainPrevious = -1;
    return copy;
}

void destroyAxisRecord(AxisFormatCopy* copy) {
    if (!copy) return;
    for (int16_t i = 0; i < copy->count; ++i) freeAxisParts(&copy->records[i], 0);
    freeMem(copy->records);
    freeMem(copy);
}

int16_t pasteAxisFormat(QplWindow* window, Chart* chart, int16_t partId, const AxisFormatCopy* copy) {
    const int16_t n = mapPartIdToAxis(partId);
    if (!chart || !copy || copy->count < 1 || copy->count > kChartAxisCount || !isAxisNumber(n)) return 0;
    const ChartAxis& t = chart->axes[n - 1];
    const ChartAxis& s = copy->records[0];
    if (((s.flags ^ t.flags) & kFarSide) || directionOf(s) != directionOf(t)) return 0;
    const int16_t p = isLinked(t) ? countAxisChainMembers(chart->axes, &t) : 1;
    const int16_t q = copy->count;
    if (p < q && countFreeExtraAxes(chart->axes) < q - p) return 0;

    int32_t bytes = 0;
    bool undo = false;
    AxisSet* set = copyAxesForChange(window, chart, &bytes, &undo);
    if (!set) return 0;
    if (!pasteInto(set->axes, n, copy, p)) {
        freeAxisSet(set, 1);
        return 0;
    }
    return commitAxisSetChange(window, chart, set, bytes, undo, ids::grapheditor::undoAxisProperties);
}

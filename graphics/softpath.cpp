// Software paths: Bezier paths flattened into nodes, then filled by scan
// lines or stroked in overlapping chunks.
#include <algorithm>
#include <vector>

#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/pointbuffer.h"
#include "graphics/softline.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

// Turns a path into straight pieces and draws them. drawPathSoftware sizes a node buffer from the
// path's segment counts, has flattenPath fill it, and passes the nodes to fillNodeList or
// strokeNodeList. A bit in the type array marks where a figure starts, and both stages use it to
// keep figures apart. Stroking changes the context's line attributes for a while and puts them
// back; the chunk loop and the scan loop end early once the context's abort flag is set.
constexpr int32_t kLocalNodes = 650;
constexpr int32_t kMaxScanCrossings = 512;
constexpr int32_t kNodesPerCurve = 130;

// Node storage: local for ordinary paths, heap beyond.
class NodeBuffer {
public:
    // If either heap block cannot be had, points() stays null, and drawPathSoftware then draws
    // nothing.
    explicit NodeBuffer(int32_t n) {
        if (n <= kLocalNodes) {
            points_ = localPoints_;
            types_ = localTypes_;
            return;
        }
        heapPoints_ = static_cast<Point*>(allocMem(n * static_cast<int32_t>(sizeof(Point)) + 32));
        heapTypes_ = static_cast<uint8_t*>(allocMem(n + 32));
        if (heapPoints_ && heapTypes_) {
            points_ = heapPoints_;
            types_ = heapTypes_;
        }
    }
    ~NodeBuffer() {
        freeMem(heapPoints_);
        freeMem(heapTypes_);
    }
    // points_ may refer to the object's own arrays or to heap blocks it frees, so a copy would
    // share storage or free it twice.
    NodeBuffer(const NodeBuffer&) = delete;
    NodeBuffer& operator=(const NodeBuffer&) = delete;
    Point* points() { return points_; }
    uint8_t* types() { return types_; }

private:
    Point localPoints_[kLocalNodes];
    uint8_t localTypes_[kLocalNodes];
    Point* heapPoints_ = nullptr;
    uint8_t* heapTypes_ = nullptr;
    Point* points_ = nullptr;
    uint8_t* types_ = nullptr;
};

struct Edge {
    Point a;
    Point b;
    int32_t minY;
    int32_t maxY;
};

// Number of points of each chunk of a figure of n nodes.
std::vector<int32_t> chunkSizes(int32_t n) {
    if (n <= 100) return {n};
    if (n <= 200) return {n / 3, n / 3 + n % 3, n / 3};
    int32_t m = n / 100;
    // The vector gets m + 1 entries, so an exact multiple needs one less: 300 gives three chunks
    // of 100. Otherwise the remainder goes next to last: 250 gives 100, 50, 100.
    if (n % 100 == 0) --m;
    std::vector<int32_t> sizes(m + 1, 100);
    sizes[m - 1] = n % 100 == 0 ? 100 : n % 100;
    return sizes;
}

} // namespace

void strokeNodes(Vgc* vgc, const Point* nodes, int32_t count) { strokeDevicePolyline(vgc, count, nodes); }

void strokeNodeList(Vgc* vgc, const Point* nodes, const uint8_t* types, int32_t count) {
    const LineAttr saved = vgc->line;
    int32_t start = 0;
    while (start < count) {
        int32_t end = start + 1;
        while (end < count && !(types[end] & kPointNewFigure)) ++end;
        const int32_t n = end - start;
        if (n > 1) {
            const std::vector<int32_t> sizes = chunkSizes(n);
            int32_t first = start;
            for (size_t c = 0; c < sizes.size() && !vgc->abort; ++c) {
                // Later chunks start on the last node of the chunk before, or the segment between
                // them would be missing. 250 nodes are stroked as 0-99, 99-149 and 149-249.
                const int32_t from = c == 0 ? first : first - 1;
                const int32_t points = first + sizes[c] - from;
                if (c > 0) vgc->line.lineEnd = 2;
                if (c + 1 < sizes.size()) vgc->line.lineJoin = 2;
                strokeNodes(vgc, nodes + from, points);
                vgc->line = saved;
                first += sizes[c];
            }
        }
        start = end;
    }
    vgc->line = saved;
}

void fillNodeList(Vgc* vgc, const Point* nodes, const uint8_t* types, int32_t count) {
    if (count <= kLocalPoints && vgc->driver->drvPolygon) {
        fillDriverPolygon(vgc, count, types, nodes);
        return;
    }
    std::vector<Edge> edges;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t next = i + 1;
        // No edge joins the last node of a figure to the next figure, nor back to its own start;
        // the nodes must already close each figure.
        if (next >= count || (types[next] & kPointNewFigure)) continue;
        const Point a = nodes[i], b = nodes[next];
        // Level edges cross no scan line, and they would make the division below one by zero.
        if (a.y == b.y) continue;
        edges.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.minY < r.minY; });
    int32_t minY = edges.front().minY, maxY = minY;
    for (const Edge& e : edges) maxY = std::max(maxY, e.maxY);
    std::vector<const Edge*> active;
    size_t nextEdge = 0;
    int32_t crossings[kMaxScanCrossings];
    for (int32_t y = minY; y <= maxY && !vgc->abort; ++y) {
        while (nextEdge < edges.size() && edges[nextEdge].minY <= y) active.push_back(&edges[nextEdge++]);
        // An edge covers the rows from minY up to but not including maxY, so a vertex shared by
        // edges 0-10 and 10-20 counts once at row 10.
        std::erase_if(active, [y](const Edge* e) { return e->maxY <= y; });
        int n = 0;
        for (const Edge* e : active) {
            if (n >= kMaxScanCrossings) break;
            const double x = e->a.x + (static_cast<double>(e->b.x) - e->a.x) * (static_cast<double>(y) - e->a.y) /
                                          (static_cast<double>(e->b.y) - e->a.y);
            crossings[n++] = roundToInt(x);
        }
        std::sort(crossings, crossings + n);
        // Sorted crossings pair up as entry and exit, which leaves holes unfilled by the even-odd
        // rule.
        for (int k = 0; k + 1 < n; k += 2) fillDriverBox(vgc, {crossings[k], y}, {crossings[k + 1], y});
    }
}

void drawPathSoftware(Vgc* vgc, int32_t count, const Point* points, const uint8_t* types, int16_t fill,
                      int16_t percent) {
    const PathCounts counts = countPathSegments(count, types);
    // Five curves already give at least 652 nodes, more than the 650 held locally.
    const int32_t estimate = counts.curves * kNodesPerCurve + counts.others + counts.figures + 2;
    NodeBuffer nodes(estimate);
    if (!nodes.points()) return;
    // A filled path closes each figure back to its start.
    int32_t n = estimate;
    flattenPath(count, points, types, &n, nodes.points(), nodes.types(), percent, fill);
    if (fill)
        fillNodeList(vgc, nodes.points(), nodes.types(), n);
    else
        strokeNodeList(vgc, nodes.points(), nodes.types(), n);
}

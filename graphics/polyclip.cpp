// Polygon intersection by tracing rings of vertices and intersection nodes,
// and clipping of lines to paths.
#include "graphics/polyclip.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"

namespace {

// Degenerate inputs (a vertex on the other polygon's edge, shared or
// collinear edges) are resolved by moving polygon B by an infinitesimal
// offset e = eps * (1, kTilt): every side and inside test below is decided
// exactly on the integers first and, only where that gives 0, by the sign of
// the first-order term of e. The tilt is irrational, so that term is never 0
// for an edge of non-zero length.
constexpr long double kTilt = 0.70710678118654752440L;

using Wide = __int128;

int sign(Wide v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
int sign(long double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

Wide crossExact(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return Wide{ax} * by - Wide{ay} * bx; }

// First-order term of cross(e, d) / eps.
long double tiltCross(int64_t dx, int64_t dy) { return dy - kTilt * dx; }

// Side of an A point to the line of a moved B edge q0 -> q1.
int sideOfA(Point p, Point q0, Point q1) {
    const int64_t dx = int64_t{q1.x} - q0.x, dy = int64_t{q1.y} - q0.y;
    const int s = sign(crossExact(int64_t{p.x} - q0.x, int64_t{p.y} - q0.y, dx, dy));
    return s != 0 ? s : -sign(tiltCross(dx, dy));
}

// Side of a moved B point to the line of an A edge p0 -> p1.
int sideOfB(Point q, Point p0, Point p1) {
    const int64_t dx = int64_t{p1.x} - p0.x, dy = int64_t{p1.y} - p0.y;
    const int s = sign(crossExact(int64_t{q.x} - p0.x, int64_t{q.y} - p0.y, dx, dy));
    return s != 0 ? s : sign(tiltCross(dx, dy));
}

// Even-odd test of the point v + towards * e against a polygon, exact on the
// integers with the offset deciding points on an edge (towards is +1 for a
// moved B point tested against A, -1 for an A point tested against moved B).
bool insideMoved(int64_t vx, int64_t vy, int towards, const PathView& poly) {
    bool in = false;
    int32_t figureStart = 0;
    for (int32_t i = 0; i < poly.count; ++i) {
        int32_t next = i + 1;
        int32_t nextFigure = -1;
        if (next >= poly.count || (poly.types && (poly.types[next] & kPointNewFigure))) {
            nextFigure = next;
            next = figureStart;
        }
        const Point a = poly.points[i], b = poly.points[next];
        if (nextFigure >= 0) figureStart = nextFigure;
        if (a.y == b.y) continue;
        const Point lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
        const int64_t loY = lo.y, hiY = hi.y;
        // The scan line lies just above v.y (towards +1) or just below it (-1).
        const bool spans = towards > 0 ? (loY <= vy && vy < hiY) : (loY < vy && vy <= hiY);
        if (!spans) continue;
        // Crossing right of the point: x_c - v.x > 0, with x_c on the edge lo -> hi.
        const int64_t dx = int64_t{hi.x} - lo.x, dy = int64_t{hi.y} - lo.y; // dy > 0
        const Wide exact = Wide{lo.x - vx} * dy + Wide{dx} * (vy - loY);
        int s = sign(exact);
        if (s == 0) s = sign(towards * (kTilt * dx - dy));
        if (s > 0) in = !in;
    }
    return in;
}

struct RingNode {
    int32_t next;
    int32_t prev;
    int32_t neighbour; // twin in the other polygon's ring; -1 for a vertex
    int32_t x;
    int32_t y;
    double alpha;     // position along the edge, 0 to 1
    double alphaTilt; // its first-order term, ordering crossings at one position
    int16_t vertex;
    int16_t visited;
    int16_t head;
    int16_t inB;         // 1 for nodes of B's rings
    int16_t insideAfter; // the outline from here to the next node lies inside the other polygon
};

// All rings of both polygons live in one node array; a ring is its head index.
struct RingSet {
    std::vector<RingNode> nodes;
    std::vector<int32_t> ringsA;
    std::vector<int32_t> ringsB;

    int32_t addNode(RingNode n) {
        nodes.push_back(n);
        return static_cast<int32_t>(nodes.size() - 1);
    }

    int32_t makeRing(int16_t inB) {
        const int32_t h = addNode({0, 0, -1, 0, 0, 0.0, 0.0, 0, 0, 1, inB, 0});
        nodes[h].next = nodes[h].prev = h;
        return h;
    }

    void insertAfter(int32_t at, int32_t n) {
        const int32_t after = nodes[at].next;
        nodes[n].prev = at;
        nodes[n].next = after;
        nodes[after].prev = n;
        nodes[at].next = n;
    }

    void append(int32_t head, int32_t n) { insertAfter(nodes[head].prev, n); }

    // The next (or previous) node that is not a head.
    int32_t step(int32_t n, bool forward) const {
        do n = forward ? nodes[n].next : nodes[n].prev;
        while (nodes[n].head);
        return n;
    }

    // The next vertex after n in its ring (wrapping), skipping intersections.
    int32_t nextVertex(int32_t n) const {
        do n = step(n, true);
        while (!nodes[n].vertex);
        return n;
    }

    Point at(int32_t n) const { return {nodes[n].x, nodes[n].y}; }
};

void buildRings(RingSet& set, const PathView& poly, int16_t inB, std::vector<int32_t>& rings) {
    int32_t start = 0;
    while (start < poly.count) {
        int32_t end = start + 1;
        while (end < poly.count && !(poly.types && (poly.types[end] & kPointNewFigure))) ++end;
        int32_t last = end - 1;
        if (last > start && poly.points[last] == poly.points[start]) --last; // closing repeat
        const int32_t head = set.makeRing(inB);
        for (int32_t i = start; i <= last; ++i) {
            const int32_t n = set.addNode({0, 0, -1, poly.points[i].x, poly.points[i].y, 0.0, 0.0, 1, 0, 0, inB, 0});
            set.append(head, n);
        }
        rings.push_back(head);
        start = end;
    }
}

bool comesBefore(const RingNode& a, const RingNode& b) {
    if (std::fabs(a.alpha - b.alpha) > 1e-12) return a.alpha < b.alpha;
    return a.alphaTilt < b.alphaTilt;
}

// Inserts an intersection node after edge start `from`, behind the
// intersection nodes of that edge that lie before it.
void insertByAlpha(RingSet& set, int32_t from, int32_t node) {
    int32_t at = from;
    for (;;) {
        const int32_t n = set.nodes[at].next;
        if (set.nodes[n].head || set.nodes[n].vertex || !comesBefore(set.nodes[n], set.nodes[node])) break;
        at = n;
    }
    set.insertAfter(at, node);
}

void intersectEdges(RingSet& set, int32_t p0, int32_t p1, int32_t q0, int32_t q1) {
    const Point P0 = set.at(p0), P1 = set.at(p1), Q0 = set.at(q0), Q1 = set.at(q1);
    if (P0 == P1 || Q0 == Q1) return;
    if (sideOfA(P0, Q0, Q1) == sideOfA(P1, Q0, Q1)) return;
    if (sideOfB(Q0, P0, P1) == sideOfB(Q1, P0, P1)) return;
    const long double dpx = int64_t{P1.x} - P0.x, dpy = int64_t{P1.y} - P0.y;
    const long double dqx = int64_t{Q1.x} - Q0.x, dqy = int64_t{Q1.y} - Q0.y;
    const long double wx = int64_t{Q0.x} - P0.x, wy = int64_t{Q0.y} - P0.y;
    const long double denomT = dpy * dqx - dpx * dqy;
    const long double denomS = dpx * dqy - dpy * dqx;
    if (denomT == 0 || denomS == 0) return;
    const long double t = std::clamp<long double>((dpx * wy - dpy * wx) / denomT, 0, 1);
    const long double s = std::clamp<long double>((wx * dqy - wy * dqx) / denomS, 0, 1);
    const auto tTilt = static_cast<double>((kTilt * dpx - dpy) / denomT);
    const auto sTilt = static_cast<double>((dqy - kTilt * dqx) / denomS);
    const int32_t x = roundToInt(static_cast<double>(Q0.x + dqx * t));
    const int32_t y = roundToInt(static_cast<double>(Q0.y + dqy * t));
    const int32_t inA = set.addNode({0, 0, -1, x, y, static_cast<double>(s), sTilt, 0, 0, 0, 0, 0});
    const int32_t inB = set.addNode({0, 0, -1, x, y, static_cast<double>(t), tTilt, 0, 0, 0, 1, 0});
    set.nodes[inA].neighbour = inB;
    set.nodes[inB].neighbour = inA;
    insertByAlpha(set, p0, inA);
    insertByAlpha(set, q0, inB);
}

void findIntersections(RingSet& set) {
    for (int32_t ringA : set.ringsA) {
        if (set.nodes[ringA].next == ringA) continue;
        const int32_t firstA = set.step(ringA, true);
        int32_t p0 = firstA;
        do {
            const int32_t p1 = set.nextVertex(p0);
            for (int32_t ringB : set.ringsB) {
                if (set.nodes[ringB].next == ringB) continue;
                const int32_t firstB = set.step(ringB, true);
                int32_t q0 = firstB;
                do {
                    const int32_t q1 = set.nextVertex(q0);
                    intersectEdges(set, p0, p1, q0, q1);
                    q0 = q1;
                } while (q0 != firstB);
            }
            p0 = p1;
        } while (p0 != firstA);
    }
}

// Marks each piece of a ring's outline inside or outside the other polygon.
// With B moved, every intersection is a true crossing and no vertex lies on
// the other outline: the state is exact at a vertex and changes at every
// intersection node. (The rounded position of a node cannot tell: two
// crossings a hair apart round to one point, and the piece between them
// tested at that point lands on the wrong side.)
template <typename InsideOther>
void markPieces(RingSet& set, int32_t head, InsideOther insideOther) {
    int32_t first = set.nodes[head].next;
    while (first != head && !set.nodes[first].vertex) first = set.nodes[first].next;
    if (first == head) return;
    bool in = insideOther(set.nodes[first]);
    int32_t n = first;
    do {
        if (!set.nodes[n].vertex) in = !in;
        set.nodes[n].insideAfter = in ? 1 : 0;
        n = set.step(n, true);
    } while (n != first);
}

class PolygonWriter {
public:
    explicit PolygonWriter(Polygon* out) : out_(out) {}
    bool add(Point p, uint8_t type) {
        if (out_->count == capacity_) {
            const int32_t grown = capacity_ ? capacity_ * 2 : 64;
            auto* pts = static_cast<Point*>(reallocMem(out_->points, grown * static_cast<int32_t>(sizeof(Point)),
                                                       capacity_ * static_cast<int32_t>(sizeof(Point))));
            if (!pts) return false;
            out_->points = pts;
            auto* types = static_cast<uint8_t*>(reallocMem(out_->types, grown, capacity_));
            if (!types) return false;
            out_->types = types;
            capacity_ = grown;
        }
        out_->points[out_->count] = p;
        out_->types[out_->count++] = type;
        return true;
    }
    // Drops the figure begun at `start` when all its points coincide: the
    // trace of two polygons that only touch.
    void dropIfPoint(int32_t start) {
        for (int32_t i = start + 1; i < out_->count; ++i)
            if (!(out_->points[i] == out_->points[start])) return;
        out_->count = start;
    }

private:
    Polygon* out_;
    int32_t capacity_ = 0;
};

bool ringHasIntersection(const RingSet& set, int32_t head) {
    for (int32_t n = set.nodes[head].next; n != head; n = set.nodes[n].next)
        if (!set.nodes[n].vertex) return true;
    return false;
}

} // namespace

void freePolygon(Polygon* polygon) {
    freeMem(polygon->points);
    freeMem(polygon->types);
    *polygon = {nullptr, nullptr, 0};
}

int16_t intersectPolygons(Polygon* out, const PathView& a, const PathView& b) {
    freePolygon(out);
    try {
        RingSet set;
        buildRings(set, a, 0, set.ringsA);
        buildRings(set, b, 1, set.ringsB);
        findIntersections(set);
        PolygonWriter writer(out);

        // A vertex, or the piece of outline between two nodes, is inside the
        // result when it lies inside the other polygon (it is on its own
        // polygon's outline).
        auto insideOther = [&](const RingNode& node) {
            return node.inB ? insideMoved(node.x, node.y, 1, a) : insideMoved(node.x, node.y, -1, b);
        };
        auto inside = [&](int32_t n) { return insideOther(set.nodes[n]); };
        for (int32_t ring : set.ringsA) markPieces(set, ring, insideOther);
        for (int32_t ring : set.ringsB) markPieces(set, ring, insideOther);

        for (int32_t ring : set.ringsA) {
            for (int32_t start = set.nodes[ring].next; start != ring; start = set.nodes[start].next) {
                if (set.nodes[start].vertex || set.nodes[start].visited) continue;
                bool forward = true, first = true;
                const int32_t figureStart = out->count;
                int32_t cur = start;
                while (!set.nodes[cur].visited) {
                    RingNode& node = set.nodes[cur];
                    node.visited = 1;
                    if (!writer.add({node.x, node.y}, first ? kPointNewFigure : 0)) return 0;
                    first = false;
                    if (!node.vertex) {
                        const int32_t nb = node.neighbour;
                        set.nodes[nb].visited = 1;
                        // Go on along the piece of the other outline that runs inside.
                        // At a crossing exactly one side runs inside.
                        forward = set.nodes[nb].insideAfter != 0;
                        cur = set.step(nb, forward);
                    } else {
                        cur = set.step(cur, forward);
                    }
                }
                writer.dropIfPoint(figureStart);
            }
        }

        auto copyRingIfInside = [&](int32_t ring) -> bool {
            if (set.nodes[ring].next == ring || ringHasIntersection(set, ring)) return true;
            for (int32_t n = set.nodes[ring].next; n != ring; n = set.nodes[n].next)
                if (!inside(n)) return true;
            bool firstPoint = true;
            for (int32_t n = set.nodes[ring].next; n != ring; n = set.nodes[n].next) {
                if (!writer.add(set.at(n), firstPoint ? kPointNewFigure : 0)) return false;
                firstPoint = false;
            }
            return true;
        };
        for (int32_t ring : set.ringsA)
            if (!copyRingIfInside(ring)) return 0;
        for (int32_t ring : set.ringsB)
            if (!copyRingIfInside(ring)) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

namespace {

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

struct LineCrossing {
    int32_t x;
    int32_t y;
    double t;
};

} // namespace

void clipLineToPath(Vgc* vgc, Point p0, Point p1, const Point* points, const uint8_t* types, int32_t count) {
    if (count < 1) return;
    // A path of straight edges is used as it is; curves are flattened first.
    const bool curved = types && std::any_of(types, types + count, [](uint8_t t) { return t & kPointBezier; });
    const Point* flat = points;
    const uint8_t* ft = types;
    int32_t n = count;
    std::vector<Point> flatPoints;
    std::vector<uint8_t> flatTypes;
    if (curved) {
        try {
            n = std::max<int32_t>(512, count);
            flatPoints.resize(n);
            flatTypes.resize(n);
        } catch (const std::bad_alloc&) {
            return;
        }
        flattenPath(count, points, types, &n, flatPoints.data(), flatTypes.data(), 100, 1);
        flat = flatPoints.data();
        ft = flatTypes.data();
    }
    const double dlx = static_cast<double>(p1.x) - p0.x, dly = static_cast<double>(p1.y) - p0.y;
    std::vector<LineCrossing> crossings;
    auto addEdge = [&](Point e0, Point e1) {
        const bool s0 = cross(e0.x - static_cast<double>(p0.x), e0.y - static_cast<double>(p0.y), dlx, dly) >= 0;
        const bool s1 = cross(e1.x - static_cast<double>(p0.x), e1.y - static_cast<double>(p0.y), dlx, dly) >= 0;
        if (s0 == s1) return;
        const double dex = static_cast<double>(e1.x) - e0.x, dey = static_cast<double>(e1.y) - e0.y;
        const double wx = static_cast<double>(p0.x) - e0.x, wy = static_cast<double>(p0.y) - e0.y;
        const double denom = dey * dlx - dex * dly;
        if (denom == 0) return;
        const double t = (dex * wy - dey * wx) / denom;
        if (t < 0 || t > 1) return;
        crossings.push_back({roundToInt(p0.x + dlx * t), roundToInt(p0.y + dly * t), t});
    };
    int32_t figureStart = 0;
    for (int32_t i = 0; i < n; ++i) {
        const bool lastOfFigure = i + 1 >= n || (ft && (ft[i + 1] & kPointNewFigure));
        if (!lastOfFigure) {
            addEdge(flat[i], flat[i + 1]);
            continue;
        }
        if (!(flat[i] == flat[figureStart])) addEdge(flat[i], flat[figureStart]);
        figureStart = i + 1;
    }
    if (isPointInPolygon(p0.x, p0.y, flat, ft, n)) crossings.push_back({p0.x, p0.y, 0.0});
    if (isPointInPolygon(p1.x, p1.y, flat, ft, n)) crossings.push_back({p1.x, p1.y, 1.0});
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const LineCrossing& l, const LineCrossing& r) { return l.t < r.t; });
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        const LineCrossing& c0 = crossings[i];
        const LineCrossing& c1 = crossings[i + 1];
        if (c0.x == c1.x && c0.y == c1.y) continue; // an end on the outline, met twice
        const auto mx = static_cast<int32_t>((int64_t{c0.x} + c1.x) / 2);
        const auto my = static_cast<int32_t>((int64_t{c0.y} + c1.y) / 2);
        if (!isPointInPolygon(mx, my, flat, ft, n)) continue;
        const Point piece[2] = {{c0.x, c0.y}, {c1.x, c1.y}};
        drawPolyline(vgc, 2, piece);
    }
}

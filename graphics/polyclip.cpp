// Polygon intersection by tracing rings of vertices and intersection nodes,
// and clipping of lines to paths.
#include "graphics/polyclip.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/memory.h"
#include "framework/numfunc.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"

namespace {

struct RingNode {
  int32_t next;
  int32_t prev;
  int32_t neighbour;  // twin in the other polygon's ring; -1 for a vertex
  int32_t x;
  int32_t y;
  double alpha;
  int16_t vertex;
  int16_t visited;
  int16_t head;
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

  int32_t makeRing() {
    const int32_t h = addNode({0, 0, -1, 0, 0, 0.0, 0, 0, 1});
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
};

void buildRings(RingSet& set, const PathView& poly, std::vector<int32_t>& rings) {
  int32_t start = 0;
  while (start < poly.count) {
    int32_t end = start + 1;
    while (end < poly.count && !(poly.types && (poly.types[end] & kPointNewFigure))) ++end;
    int32_t last = end - 1;
    if (last > start && poly.points[last] == poly.points[start]) --last;  // closing repeat
    const int32_t head = set.makeRing();
    for (int32_t i = start; i <= last; ++i) {
      const int32_t n = set.addNode({0, 0, -1, poly.points[i].x, poly.points[i].y, 0.0, 1, 0, 0});
      set.append(head, n);
    }
    rings.push_back(head);
    start = end;
  }
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Inserts an intersection node after edge start `from`, behind intersection
// nodes of that edge with a smaller alpha.
void insertByAlpha(RingSet& set, int32_t from, int32_t node) {
  int32_t at = from;
  for (;;) {
    const int32_t n = set.nodes[at].next;
    if (set.nodes[n].head || set.nodes[n].vertex || set.nodes[n].alpha >= set.nodes[node].alpha) break;
    at = n;
  }
  set.insertAfter(at, node);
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
          const RingNode P0 = set.nodes[p0], P1 = set.nodes[p1], Q0 = set.nodes[q0], Q1 = set.nodes[q1];
          const double dqx = static_cast<double>(Q1.x) - Q0.x, dqy = static_cast<double>(Q1.y) - Q0.y;
          const bool side0 = cross(P0.x - static_cast<double>(Q0.x), P0.y - static_cast<double>(Q0.y), dqx, dqy) >= 0;
          const bool side1 = cross(P1.x - static_cast<double>(Q0.x), P1.y - static_cast<double>(Q0.y), dqx, dqy) >= 0;
          if (side0 != side1) {
            const double dpx = static_cast<double>(P1.x) - P0.x, dpy = static_cast<double>(P1.y) - P0.y;
            const double wx = static_cast<double>(Q0.x) - P0.x, wy = static_cast<double>(Q0.y) - P0.y;
            const double denomT = dpy * dqx - dpx * dqy;
            const double denomS = dpx * dqy - dpy * dqx;
            if (denomT != 0 && denomS != 0) {
              const double t = (dpx * wy - dpy * wx) / denomT;
              const double s = (wx * dqy - wy * dqx) / denomS;
              if (t >= 0 && t <= 1) {
                const int32_t x = roundToInt(Q0.x + dqx * t), y = roundToInt(Q0.y + dqy * t);
                const int32_t inA = set.addNode({0, 0, -1, x, y, s, 0, 0, 0});
                const int32_t inB = set.addNode({0, 0, -1, x, y, t, 0, 0, 0});
                set.nodes[inA].neighbour = inB;
                set.nodes[inB].neighbour = inA;
                insertByAlpha(set, p0, inA);
                insertByAlpha(set, q0, inB);
              }
            }
          }
          q0 = q1;
        } while (q0 != firstB);
      }
      p0 = p1;
    } while (p0 != firstA);
  }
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

 private:
  Polygon* out_;
  int32_t capacity_ = 0;
};

bool ringHasIntersection(const RingSet& set, int32_t head) {
  for (int32_t n = set.nodes[head].next; n != head; n = set.nodes[n].next)
    if (!set.nodes[n].vertex) return true;
  return false;
}

bool ringSameAs(const RingSet& set, int32_t a, int32_t b) {
  std::vector<Point> pa, pb;
  for (int32_t n = set.nodes[a].next; n != a; n = set.nodes[n].next) pa.push_back({set.nodes[n].x, set.nodes[n].y});
  for (int32_t n = set.nodes[b].next; n != b; n = set.nodes[n].next) pb.push_back({set.nodes[n].x, set.nodes[n].y});
  auto less = [](const Point& l, const Point& r) { return l.x != r.x ? l.x < r.x : l.y < r.y; };
  std::sort(pa.begin(), pa.end(), less);
  std::sort(pb.begin(), pb.end(), less);
  return pa == pb;
}

}  // namespace

void freePolygon(Polygon* polygon) {
  freeMem(polygon->points);
  freeMem(polygon->types);
  *polygon = {nullptr, nullptr, 0};
}

int16_t intersectPolygons(Polygon* out, const PathView& a, const PathView& b) {
  freePolygon(out);
  try {
    RingSet set;
    buildRings(set, a, set.ringsA);
    buildRings(set, b, set.ringsB);
    findIntersections(set);
    PolygonWriter writer(out);

    auto inside = [&](int32_t n) {
      const RingNode& node = set.nodes[n];
      return !node.vertex || (isPointInPolygon(node.x, node.y, a.points, a.types, a.count) &&
                              isPointInPolygon(node.x, node.y, b.points, b.types, b.count));
    };

    for (int32_t ring : set.ringsA) {
      for (int32_t start = set.nodes[ring].next; start != ring; start = set.nodes[start].next) {
        if (set.nodes[start].vertex || set.nodes[start].visited) continue;
        bool forward = true, first = true;
        int32_t cur = start;
        while (!set.nodes[cur].visited) {
          RingNode& node = set.nodes[cur];
          node.visited = 1;
          if (!writer.add({node.x, node.y}, first ? kPointNewFigure : 0)) return 0;
          first = false;
          if (!node.vertex) {
            const int32_t nb = node.neighbour;
            set.nodes[nb].visited = 1;
            const int32_t r = set.step(nb, true), p = set.step(nb, false);
            const bool rIn = inside(r), pIn = inside(p);
            if (!rIn)
              forward = false;
            else if (pIn)
              forward = !set.nodes[r].visited;
            else
              forward = true;
            cur = forward ? r : p;
          } else {
            cur = set.step(cur, forward);
          }
        }
      }
    }

    std::vector<int32_t> written;
    auto copyRingIfInside = [&](int32_t ring) -> bool {
      if (set.nodes[ring].next == ring || ringHasIntersection(set, ring)) return true;
      for (int32_t n = set.nodes[ring].next; n != ring; n = set.nodes[n].next)
        if (!inside(n)) return true;
      for (int32_t w : written)
        if (ringSameAs(set, w, ring)) return true;  // the same figure in both polygons counts once
      bool firstPoint = true;
      for (int32_t n = set.nodes[ring].next; n != ring; n = set.nodes[n].next) {
        if (!writer.add({set.nodes[n].x, set.nodes[n].y}, firstPoint ? kPointNewFigure : 0)) return false;
        firstPoint = false;
      }
      written.push_back(ring);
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

struct LineCrossing {
  int32_t x;
  int32_t y;
  double t;
};

}  // namespace

void clipLineToPath(Vgc* vgc, Point p0, Point p1, const Point* points, const uint8_t* types, int32_t count) {
  if (count < 1) return;
  std::vector<Point> flat;
  std::vector<uint8_t> flatTypes;
  try {
    const int32_t capacity = std::max<int32_t>(512, count);
    flat.resize(capacity);
    flatTypes.resize(capacity);
  } catch (const std::bad_alloc&) {
    return;
  }
  int32_t n = static_cast<int32_t>(flat.size());
  if (types) {
    flattenPath(count, points, types, &n, flat.data(), flatTypes.data(), 100, 1);
  } else {
    n = std::min<int32_t>(count, n);
    std::copy(points, points + n, flat.begin());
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
  const uint8_t* ft = types ? flatTypes.data() : nullptr;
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
  if (isPointInPolygon(p0.x, p0.y, flat.data(), ft, n)) crossings.push_back({p0.x, p0.y, 0.0});
  if (isPointInPolygon(p1.x, p1.y, flat.data(), ft, n)) crossings.push_back({p1.x, p1.y, 1.0});
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const LineCrossing& l, const LineCrossing& r) { return l.t < r.t; });
  for (size_t i = 0; i + 1 < crossings.size(); ++i) {
    const LineCrossing& c0 = crossings[i];
    const LineCrossing& c1 = crossings[i + 1];
    const auto mx = static_cast<int32_t>((int64_t{c0.x} + c1.x) / 2);
    const auto my = static_cast<int32_t>((int64_t{c0.y} + c1.y) / 2);
    if (!isPointInPolygon(mx, my, flat.data(), ft, n)) continue;
    const Point piece[2] = {{c0.x, c0.y}, {c1.x, c1.y}};
    drawPolyline(vgc, 2, piece);
  }
}

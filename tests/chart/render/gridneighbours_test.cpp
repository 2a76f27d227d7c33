// The neighbour groups of the gridding through its tree of boxes against a
// plain search that reads every rectangle of every group point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "chart/layout/griddingrequest.h"
#include "chart/render/gridneighbours.h"
#include "framework/base/missingvalue.h"

namespace gridneighbours_test {
namespace {

struct Plane {
    std::vector<int32_t> rows{0}, columns{0}; // 1-based, ascending by row
    std::vector<double> values{0.0};
};

struct Entry {
    double sum, squared;
    int count;
};

// The rule point by point: rectangle after rectangle, each read whole, a
// point at a held distance added to it, a nearer one replacing the farthest.
double plainNode(const Plane& p, int64_t rowBound, int64_t columnBound, int64_t rs, int64_t cs, int budgetOfN, int mode,
                 double power, int64_t nr, int64_t nc) {
    std::vector<Entry> e;
    const int n = static_cast<int>(p.rows.size()) - 1;
    double onSum = 0;
    int on = 0;
    for (int i = 1; i <= n; ++i)
        if (p.rows[i] == nr && p.columns[i] == nc) onSum += p.values[i], ++on;
    if (on) e.push_back({onSum / on, 0.0, 1});
    const int budget = budgetOfN - on;
    const auto inward = [](int64_t v, int64_t upper) { return v + (v == 0 ? 1 : 0) - (v == upper ? 1 : 0); };
    const int64_t sr = inward(nr, rowBound), sc = inward(nc, columnBound);
    const bool searched[4] = {nr <= rowBound, nr <= rowBound && nc >= 0, nr >= 0, nr >= 0 && nc >= 0};
    for (int q = 0; q < 4 && budget > 0; ++q) {
        for (int half = 0; half < (mode == gridsearch::octants ? 2 : 1) && searched[q]; ++half) {
            const size_t start = e.size();
            for (int64_t k = 1; static_cast<int>(e.size() - start) < budget; ++k) {
                int64_t r0, r1, c0, c1;
                bool ends;
                switch (q) {
                    case 0:
                        r0 = sr, r1 = sr + k * rs, c0 = sc + 1, c1 = sc + k * cs;
                        ends = c1 > columnBound && r1 > rowBound;
                        break;
                    case 1:
                        r0 = sr + 1, r1 = sr + k * rs, c0 = sc - k * cs, c1 = sc;
                        ends = r1 > rowBound && c0 < 0;
                        break;
                    case 2:
                        r0 = sr - k * rs, r1 = sr - 1, c0 = sc, c1 = sc + k * cs;
                        ends = c1 > columnBound && r0 < 0;
                        break;
                    default: r0 = sr - k * rs, r1 = sr, c0 = sc - k * cs, c1 = sc - 1; ends = r0 < 0 && c0 < 0;
                }
                for (int i = 1; i <= n; ++i) {
                    const int64_t r = p.rows[i], c = p.columns[i], dr = r - nr, dc = c - nc;
                    if (r < r0 || r > r1 || c < c0 || c > c1) continue;
                    if (mode == gridsearch::octants) {
                        const bool first = q == 0 ? dc >= dr : q == 1 ? dr >= -dc : q == 2 ? dc >= -dr : -dr >= -dc;
                        if (first != (half == 0)) continue;
                    }
                    const double d = static_cast<double>(dr * dr + dc * dc);
                    bool held = false;
                    for (size_t x = start; x < e.size(); ++x)
                        if (e[x].squared == d) e[x].sum += p.values[i], ++e[x].count, held = true;
                    if (held) continue;
                    if (static_cast<int>(e.size() - start) < budget) {
                        e.push_back({p.values[i], d, 1});
                        continue;
                    }
                    size_t far = start;
                    for (size_t x = start; x < e.size(); ++x)
                        if (e[x].squared >= e[far].squared) far = x;
                    if (d < e[far].squared) e[far] = {p.values[i], d, 1};
                }
                if (ends) break;
            }
        }
    }
    double values = 0, weights = 0;
    for (const Entry& x : e) {
        const double v = x.sum / x.count;
        if (x.squared == 0) return values + v;
        const double d = power == 2.0 ? x.squared : std::pow(std::sqrt(x.squared), power);
        values += v / d;
        weights += 1 / d;
    }
    return weights > 0 ? values / weights : 0.0;
}

uint32_t nextRandom(uint32_t& s) {
    s = s * 1103515245u + 12345u;
    return s >> 8;
}

struct Spot {
    int32_t row, column;
};

Plane sortedPlane(std::vector<Spot> spots, uint32_t seed) {
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.row < b.row; });
    Plane p;
    for (const Spot& s : spots) {
        p.rows.push_back(s.row);
        p.columns.push_back(s.column);
        p.values.push_back(1.0 + static_cast<double>(nextRandom(seed) % 1000) / 10.0);
    }
    return p;
}

std::vector<Spot> uniformSpots(int n, int32_t span, uint32_t seed) {
    std::vector<Spot> out;
    for (int i = 0; i < n; ++i) {
        const auto r = static_cast<int32_t>(nextRandom(seed) % (span + 1));
        out.push_back({r, static_cast<int32_t>(nextRandom(seed) % (span + 1))});
    }
    out.push_back({0, 0});
    out.push_back({span, span});
    return out;
}

std::vector<Spot> clusteredSpots() {
    std::vector<Spot> out;
    uint32_t s = 7;
    for (int i = 0; i < 150; ++i) {
        const auto r = static_cast<int32_t>(nextRandom(s) % 12);
        out.push_back({r, static_cast<int32_t>(nextRandom(s) % 12)});
        const auto r2 = static_cast<int32_t>(980 + nextRandom(s) % 20);
        out.push_back({r2, static_cast<int32_t>(400 + nextRandom(s) % 15)});
    }
    out.push_back({1000, 1000});
    out.push_back({500, 0});
    return out;
}

std::vector<Spot> edgeSpots() { // a lattice on the rectangles' edges (ring step 50)
    std::vector<Spot> out;
    for (int32_t r = 0; r <= 600; r += 50)
        for (int32_t c = 0; c <= 600; c += 100) out.push_back({r, c + (r % 100 == 0 ? 50 : 0) - (c == 600 ? 50 : 0)});
    return out;
}

std::vector<Spot> oneSidedSpots() { // the lower right half of the plane empty
    std::vector<Spot> out;
    uint32_t s = 3;
    for (int i = 0; i < 120; ++i) {
        const auto r = static_cast<int32_t>(nextRandom(s) % 801);
        const auto c = static_cast<int32_t>(nextRandom(s) % 801);
        if (c <= r) out.push_back({r, c});
    }
    out.push_back({800, 800});
    return out;
}

// Nodes outside, on and inside the bounds of one coordinate.
std::vector<int64_t> nodePositions(int64_t bound) {
    return {-bound / 5 - 1,       0, 1, bound / 7, bound / 3, bound / 2 + 1, 2 * bound / 3, bound - 1, bound,
            bound + bound / 4 + 1};
}

struct Case {
    const char* name;
    std::vector<Spot> spots;
    int64_t ring; // ring step along rows and columns (doubled in octants)
};

TEST(GridNeighbours, EveryNodeEqualsThePlainSearchOfItsGroups) {
    const Case cases[] = {
        {"uniform", uniformSpots(200, 999, 11), 70},
        {"small plane, many equal distances", uniformSpots(90, 20, 5), 3},
        {"clusters", clusteredSpots(), 60},
        {"points on the rectangles' edges", edgeSpots(), 50},
        {"empty sectors", oneSidedSpots(), 90},
        {"two points", {{0, 0}, {40, 17}}, 9},
        {"single point", {{0, 0}}, 9},
        {"one place many times", std::vector<Spot>(40, Spot{5, 5}), 4},
        {"rings wider than the data", uniformSpots(150, 600, 23), 700},
        // Far more cells of one ring step than points: the tree gathers.
        {"rings of one position", uniformSpots(30, 100, 7), 1},
    };
    for (const Case& c : cases) {
        const Plane p = sortedPlane(c.spots, 99);
        int64_t rowBound = 0, columnBound = 0;
        for (size_t i = 1; i < p.rows.size(); ++i) {
            rowBound = std::max<int64_t>(rowBound, p.rows[i]);
            columnBound = std::max<int64_t>(columnBound, p.columns[i]);
        }
        for (const int mode : {gridsearch::quadrants, gridsearch::octants})
            for (const int n : {1, 3, 12}) {
                const double power = mode == gridsearch::octants ? 2.0 : 1.0;
                NeighbourSearch s;
                s.rowPos = p.rows.data();
                s.columnPos = p.columns.data();
                s.values = p.values.data();
                s.points = static_cast<int32_t>(p.rows.size() - 1);
                s.rowBound = rowBound;
                s.columnBound = columnBound;
                s.ringRows = s.ringColumns = c.ring * (mode == gridsearch::octants ? 2 : 1);
                s.power = power;
                s.neighbours = static_cast<int16_t>(n);
                s.mode = static_cast<int16_t>(mode);
                ASSERT_TRUE(prepareNeighbourSearch(&s));
                for (const int64_t nr : nodePositions(rowBound))
                    for (const int64_t nc : nodePositions(columnBound)) {
                        const double want =
                            plainNode(p, rowBound, columnBound, s.ringRows, s.ringColumns, n, mode, power, nr, nc);
                        ASSERT_NEAR(interpolateAtNode(&s, nr, nc), want, 1e-12 * std::fabs(want))
                            << c.name << ", mode " << mode << ", N " << n << ", node " << nr << ", " << nc;
                    }
            }
    }
}

// The rule once more, group by group as it reads: a group's points with
// their first rectangle; the first rectangle k whose points hold `budget`
// distinct distances (else the last, covering the data on that side); the
// `budget` nearest of those distances, each the average of its points up to
// k weighted k - step + 1, in the order of the points; the groups in turn,
// each nearest first. The sums run in the same order as the search's, so
// the answers agree to the last bit.
struct Member {
    int64_t step;
    double squared;
    int index;
};

int64_t ceilSteps(int64_t d, int64_t ring) { return (d < 0 ? -d : d) / ring + ((d < 0 ? -d : d) % ring ? 1 : 0); }
int64_t floorSteps(int64_t d, int64_t ring) { return d >= 0 ? d / ring : -((-d + ring - 1) / ring); }

double ruleNode(const Plane& p, int64_t rowBound, int64_t columnBound, int64_t rs, int64_t cs, int n, int mode,
                double power, int64_t nr, int64_t nc) {
    std::vector<std::pair<double, double>> entries; // value, squared
    const int points = static_cast<int>(p.rows.size()) - 1;
    double onSum = 0;
    int on = 0;
    for (int i = 1; i <= points; ++i)
        if (p.rows[i] == nr && p.columns[i] == nc) onSum += p.values[i], ++on;
    if (on) entries.push_back({onSum / on, 0.0});
    const int budget = n - on;
    const int64_t sr = nr + (nr == 0 ? 1 : 0) - (nr == rowBound ? 1 : 0);
    const int64_t sc = nc + (nc == 0 ? 1 : 0) - (nc == columnBound ? 1 : 0);
    const bool searched[4] = {nr <= rowBound, nr <= rowBound && nc >= 0, nr >= 0, nr >= 0 && nc >= 0};
    const bool octants = mode == gridsearch::octants;
    for (int q = 0; q < 4 && budget > 0; ++q) {
        for (int half = 0; half < (octants ? 2 : 1) && searched[q]; ++half) {
            std::vector<Member> group;
            for (int i = 1; i <= points; ++i) {
                const int64_t r = p.rows[i], c = p.columns[i], dr = r - nr, dc = c - nc;
                const bool in[4] = {r >= sr && c > sc, r > sr && c <= sc, r < sr && c >= sc, r <= sr && c < sc};
                if (!in[q] || !(std::fabs(p.values[i]) < kMissingValue)) continue;
                if (octants && (q == 0 || q == 3 ? dc >= dr : dc >= -dr) != (half == 0)) continue;
                group.push_back({std::max<int64_t>({1, ceilSteps(r - sr, rs), ceilSteps(c - sc, cs)}),
                                 static_cast<double>(dr) * static_cast<double>(dr) +
                                     static_cast<double>(dc) * static_cast<double>(dc),
                                 i});
            }
            const int64_t last = std::max<int64_t>({1, floorSteps(q < 2 ? rowBound - sr : sr, rs) + 1,
                                                    floorSteps(q == 0 || q == 2 ? columnBound - sc : sc, cs) + 1});
            std::sort(group.begin(), group.end(), [](const Member& a, const Member& b) { return a.step < b.step; });
            int64_t k = last;
            std::vector<double> nearest;
            std::set<double> held;
            for (size_t i = 0; i < group.size();) {
                const int64_t step = group[i].step;
                for (; i < group.size() && group[i].step == step; ++i) held.insert(group[i].squared);
                if (static_cast<int>(held.size()) >= budget) {
                    k = step;
                    nearest.assign(held.begin(), std::next(held.begin(), budget));
                    break;
                }
            }
            std::vector<Member> kept;
            for (const Member& m : group)
                if (m.step <= k && (nearest.empty() || m.squared <= nearest.back())) kept.push_back(m);
            std::sort(kept.begin(), kept.end(), [](const Member& a, const Member& b) {
                return a.squared < b.squared || (a.squared == b.squared && a.index < b.index);
            });
            for (size_t i = 0; i < kept.size();) {
                size_t j = i;
                double sum = 0, weight = 0;
                for (; j < kept.size() && kept[j].squared == kept[i].squared; ++j) {
                    const auto w = static_cast<double>(k - kept[j].step + 1);
                    sum += p.values[kept[j].index] * w;
                    weight += w;
                }
                entries.push_back({j - i == 1 ? p.values[kept[i].index] : sum / weight, kept[i].squared});
                i = j;
            }
        }
    }
    double values = 0, weights = 0;
    for (const auto& [v, squared] : entries) {
        if (squared == 0) return values + v;
        const double d = power == 2.0 ? squared : std::pow(std::sqrt(squared), power);
        values += v / d;
        weights += 1 / d;
    }
    return weights > 0 ? values / weights : 0.0;
}

std::vector<Spot> latticeSpots() { // many equal distances; rings not a multiple of the lattice
    std::vector<Spot> out;
    for (int32_t r = 0; r <= 400; r += 20)
        for (int32_t c = 0; c <= 400; c += 20) out.push_back({r, c});
    return out;
}

// Every node of a grid row after row, each row left to right and the last
// rows again right to left, as the gridding and a reversed axis ask for them:
// the same answer to the last bit as the rule read group by group.
TEST(GridNeighbours, NodesAlongTheirRowsEqualTheRuleToTheLastBit) {
    std::vector<Spot> doubled = uniformSpots(150, 500, 31);
    for (int i = 0; i < 20; ++i) doubled.push_back(doubled[static_cast<size_t>(i) * 3]); // points on points
    // Sparse points beside a crowd of 400 in one ring cell: squares that
    // reach the crowd hold more points than a group reads around a node.
    std::vector<Spot> crowded = uniformSpots(100, 500, 41);
    for (int32_t i = 0; i < 400; ++i) crowded.push_back({200 + i % 20, 300 + i / 20});
    const Case cases[] = {
        {"uniform, points on points", doubled, 25},
        {"sparse beside a crowd", crowded, 25},
        {"lattice", latticeSpots(), 13},
        {"empty octants", oneSidedSpots(), 40},
        {"clusters", clusteredSpots(), 30},
        // The span of the gridding's plane: the nodes of the last row and
        // columns lie beyond 2^29, where differences of positions no
        // longer fit 32 bits, the others within.
        {"the gridding's span", uniformSpots(300, 500000000, 53), 30000000},
    };
    for (const Case& c : cases) {
        for (const bool withoutValues : {false, true}) {
            Plane p = sortedPlane(c.spots, 5);
            if (withoutValues) // a few points without a value, one of them on a node
                for (size_t i = 1; i < p.values.size(); i += 17) p.values[i] = i % 2 ? kMissingValue : -kMissingValue;
            int64_t rowBound = 0, columnBound = 0;
            for (size_t i = 1; i < p.rows.size(); ++i) {
                rowBound = std::max<int64_t>(rowBound, p.rows[i]);
                columnBound = std::max<int64_t>(columnBound, p.columns[i]);
            }
            const std::pair<int, int> searches[] = {
                {gridsearch::quadrants, 1}, {gridsearch::quadrants, 5}, {gridsearch::octants, 4}};
            for (const auto& [mode, n] : searches) {

                NeighbourSearch s;
                s.rowPos = p.rows.data();
                s.columnPos = p.columns.data();
                s.values = p.values.data();
                s.points = static_cast<int32_t>(p.rows.size() - 1);
                s.rowBound = rowBound;
                s.columnBound = columnBound;
                s.ringRows = c.ring * (mode == gridsearch::octants ? 2 : 1);
                s.ringColumns = (c.ring + 3) * (mode == gridsearch::octants ? 2 : 1);
                s.power = mode == gridsearch::octants ? 2.0 : 1.5;
                s.neighbours = static_cast<int16_t>(n);
                s.mode = static_cast<int16_t>(mode);
                ASSERT_TRUE(prepareNeighbourSearch(&s));
                const int64_t rowStep = rowBound / 8 + 1, columnStep = columnBound / 10 + 1;
                for (int64_t nr = -rowStep; nr <= rowBound + rowStep; nr += rowStep) {
                    const bool back = nr > rowBound - 3 * rowStep;
                    for (int64_t j = -1; j <= columnBound / columnStep + 1; ++j) {
                        const int64_t nc = back ? columnBound - j * columnStep : j * columnStep;
                        const double want =
                            ruleNode(p, rowBound, columnBound, s.ringRows, s.ringColumns, n, mode, s.power, nr, nc);
                        const double got = interpolateAtNode(&s, nr, nc);
                        ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want)))
                            << c.name << (withoutValues ? ", some without a value" : "") << ", mode " << mode << ", N "
                            << n << ", node " << nr << ", " << nc << ": " << got << " against " << want;
                    }
                }
            }
        }
    }
}

// A search over the plane with the gridding's own ring steps for `points`
// points (about one point per ring cell, two by two cells in octants).
struct DenseCase {
    const char* name;
    std::vector<Spot> spots;
    int64_t ringRows, ringColumns; // before doubling in octants
};

int64_t largestRow(const Plane& p) { return *std::max_element(p.rows.begin() + 1, p.rows.end()); }
int64_t largestColumn(const Plane& p) { return *std::max_element(p.columns.begin() + 1, p.columns.end()); }

// Points of a lattice of nodes `spacing` apart: a few on the nodes
// themselves, the rest between them; `copies` of every seventh.
std::vector<Spot> onNodeSpots(int n, int32_t span, int32_t spacing, uint32_t seed) {
    std::vector<Spot> out = uniformSpots(n, span, seed);
    for (size_t i = 0; i < out.size(); i += 5)
        out[i] = {out[i].row / spacing * spacing, out[i].column / spacing * spacing};
    const size_t before = out.size();
    for (size_t i = 0; i < before; i += 7) out.push_back(out[i]);
    // On the nodes of the first and last columns, where a node's groups
    // start one column inward, of rows of nodes 29 spacings apart.
    for (const int32_t row : {29 * spacing, 58 * spacing}) {
        out.push_back({row, 0});
        out.push_back({row, span});
    }
    return out;
}

// Two crowds with an empty band between them, wider than a ring step: the
// nodes in the band reach across it, and a point just beyond the band's
// edge enters the groups of one node and not of the node before.
std::vector<Spot> gapSpots() {
    std::vector<Spot> out;
    uint32_t s = 17;
    for (int i = 0; i < 260; ++i) {
        const auto r = static_cast<int32_t>(nextRandom(s) % 2001);
        const auto c = static_cast<int32_t>(nextRandom(s) % 700);
        out.push_back({r, i % 2 ? c : 2000 - c});
    }
    out.push_back({1000, 701});
    out.push_back({1000, 1299});
    return out;
}

// Every node of rows of nodes an eighth of a ring step apart (the gridding's
// own spacing, where a node's neighbours are mostly its neighbour's), left to
// right and right to left, against the rule read group by group, to the last
// bit: points on nodes and on each other, crowds beside gaps, empty octants,
// few points under wide rings.
TEST(GridNeighbours, NodesAnEighthOfARingApartEqualTheRuleToTheLastBit) {
    const DenseCase cases[] = {
        {"uniform as the gridding sets its rings", uniformSpots(400, 2000, 71), 100, 100},
        {"points on nodes and on each other", onNodeSpots(300, 2000, 25, 73), 100, 100},
        {"crowds beside a gap", gapSpots(), 120, 120},
        {"clusters", clusteredSpots(), 40, 40},
        {"empty octants", oneSidedSpots(), 40, 50},
        {"lattice", latticeSpots(), 16, 16},
        {"few points under wide rings", uniformSpots(12, 1000, 79), 600, 600},
        {"the gridding's span", uniformSpots(400, 500000000, 83), 25000000, 25000000},
    };
    struct Search {
        int mode, n;
        double power;
    };
    const Search searches[] = {{gridsearch::octants, 4, 2.0},
                               {gridsearch::octants, 7, 2.0},
                               {gridsearch::octants, 9, 2.0},
                               {gridsearch::quadrants, 4, 1.5}};
    for (const DenseCase& c : cases) {
        const Plane p = sortedPlane(c.spots, 13);
        const int64_t rowBound = largestRow(p), columnBound = largestColumn(p);
        for (const Search& search : searches) {
            const int64_t factor = search.mode == gridsearch::octants ? 2 : 1;
            NeighbourSearch s;
            s.rowPos = p.rows.data();
            s.columnPos = p.columns.data();
            s.values = p.values.data();
            s.points = static_cast<int32_t>(p.rows.size() - 1);
            s.rowBound = rowBound;
            s.columnBound = columnBound;
            s.ringRows = c.ringRows * factor;
            s.ringColumns = c.ringColumns * factor;
            s.power = search.power;
            s.neighbours = static_cast<int16_t>(search.n);
            s.mode = static_cast<int16_t>(search.mode);
            ASSERT_TRUE(prepareNeighbourSearch(&s));
            // Rows of nodes outside the data, on its edges and at multiples of
            // the nodes' spacing within it (where points lie on nodes).
            const int64_t step = std::max<int64_t>(1, s.ringColumns / 8);
            std::vector<int64_t> nodeRows{-1, rowBound, rowBound + 1};
            for (int64_t nr = 0; nr < rowBound; nr += 29 * step) nodeRows.push_back(nr + (nr > 0 ? 0 : step));
            for (size_t row = 0; row < nodeRows.size(); ++row) {
                const int64_t nr = nodeRows[row];
                const bool back = row % 3 == 2;
                for (int64_t j = -2; j * step <= columnBound + 2 * step; ++j) {
                    const int64_t nc = back ? columnBound - j * step : j * step;
                    const double want = ruleNode(p, rowBound, columnBound, s.ringRows, s.ringColumns, search.n,
                                                 search.mode, search.power, nr, nc);
                    const double got = interpolateAtNode(&s, nr, nc);
                    ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want)))
                        << c.name << ", mode " << search.mode << ", N " << search.n << ", node " << nr << ", " << nc
                        << ": " << got << " against " << want;
                }
            }
        }
    }
}

// Nodes far beyond the plane (the grid's limits may lie far outside the
// data), where differences of positions no longer fit 32 bits, among nodes
// within it along the same rows; ring steps of twice the plane, so that the
// far nodes' squares still meet the points.
TEST(GridNeighbours, NodesFarBeyondThePlaneEqualTheRuleToTheLastBit) {
    const Plane p = sortedPlane(uniformSpots(200, 500000000, 61), 7);
    int64_t rowBound = 0, columnBound = 0;
    for (size_t i = 1; i < p.rows.size(); ++i) {
        rowBound = std::max<int64_t>(rowBound, p.rows[i]);
        columnBound = std::max<int64_t>(columnBound, p.columns[i]);
    }
    NeighbourSearch s;
    s.rowPos = p.rows.data();
    s.columnPos = p.columns.data();
    s.values = p.values.data();
    s.points = static_cast<int32_t>(p.rows.size() - 1);
    s.rowBound = rowBound;
    s.columnBound = columnBound;
    s.ringRows = s.ringColumns = 1000000000;
    s.power = 2.0;
    s.neighbours = 4;
    s.mode = gridsearch::octants;
    ASSERT_TRUE(prepareNeighbourSearch(&s));
    const int64_t far[] = {-5000000000, -1600000000, 0, 250000000, 600000000, 2200000000, 2400000000, 7000000000};
    for (const int64_t nr : far)
        for (const int64_t nc : far) {
            const double want =
                ruleNode(p, rowBound, columnBound, s.ringRows, s.ringColumns, 4, gridsearch::octants, 2.0, nr, nc);
            const double got = interpolateAtNode(&s, nr, nc);
            ASSERT_TRUE(got == want) << "node " << nr << ", " << nc << ": " << got << " against " << want;
        }
}

// Two points of one quadrant whose squared distances from the node differ
// in their last bits alone (10 units in the last place, 1.2e17 apart from
// the node), the farther read first (the smaller column of the one band):
// the nearer is the group's nearest, to the last bit, with one neighbour a
// group and with two (the other points about as far, so that each weighs).
TEST(GridNeighbours, DistancesApartInTheirLastBitsKeepTheirOrder) {
    Plane p;
    const Spot spots[] = {{0, 400000000}, {3, 400000000}, {1 + 350000000, 1 + 30192}, {1 + 350000001, 1 + 14545}};
    for (const Spot& spot : spots) {
        p.rows.push_back(spot.row);
        p.columns.push_back(spot.column);
    }
    p.values = {0.0, 5.0, 7.0, 1.0, 2.0};
    const int64_t rowBound = 350000002, columnBound = 400000000;
    for (const int mode : {gridsearch::quadrants, gridsearch::octants})
        for (const int n : {1, 2}) {
            NeighbourSearch s;
            s.rowPos = p.rows.data();
            s.columnPos = p.columns.data();
            s.values = p.values.data();
            s.points = 4;
            s.rowBound = rowBound;
            s.columnBound = columnBound;
            s.ringRows = s.ringColumns = 1000000000;
            s.power = 2.0;
            s.neighbours = static_cast<int16_t>(n);
            s.mode = static_cast<int16_t>(mode);
            ASSERT_TRUE(prepareNeighbourSearch(&s));
            const double want = ruleNode(p, rowBound, columnBound, s.ringRows, s.ringColumns, n, mode, 2.0, 1, 1);
            const double got = interpolateAtNode(&s, 1, 1);
            EXPECT_TRUE(got == want) << "mode " << mode << ", N " << n << ": " << got << " against " << want;
        }
}

} // namespace
} // namespace gridneighbours_test

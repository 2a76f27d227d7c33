// A computed chart's output emitted into a graph window's document: list
// order and layout positions, the part offsets, the depth order of 3-D pie
// sectors, the chart parts, the upright legend, the titles, the release of
// emitted records and the failures.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/3d/chartemission.h"
#include "chart/3d/charttitles.h"
#include "chart/3d/emittarget.h"
#include "chart/3d/partoffsets.h"
#include "chart/3d/surfaceorder.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "chart/layout/textextent.h"
#include "chart/model/chartkey.h"
#include "conversion_fixture.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace {

// QAVO_FIXTURES has to expand to a string literal, because it is joined to the path after it by
// plain literal concatenation.
const std::string kFixtures = QAVO_FIXTURES "/chart/emission/";
// Layout y runs up and page y runs down, so a layout point y comes out at kOriginY - y: 5000
// becomes 195000.
constexpr int32_t kOriginY = 200000;

// Records are numbered from 1. A record that emission has already released gives null here, so
// read what a test needs before calling emitChartPrimitives.
ChartPrimitive* primitiveAt(const Chart* chart, int32_t i) {
    return static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
}

// The chart of a chartdump fixture, shown by the test's graph window with
// a flat view: no angles, no projection, no shading.
class EmissionTest : public ConversionTest {
protected:
    // The simulated allocation failure is switched off first, so that a test which stopped halfway
    // cannot disturb the clean-up. The base class comes last because the lines before it still use
    // its chart.
    void TearDown() override {
        failAllocation(0);
        if (setup_) freeRoutineSetup(setup_);
        if (chart->primitives) freeRecordList(chart->primitives);
        chart->primitives = nullptr;
        freeMem(chart->registry);
        for (ChartTitle& t : chart->titles) freeMem(t.text);
        ConversionTest::TearDown();
    }

    // Reads a fixture and prepares its chart for emission. The chart belongs to setup_, so a test
    // that loads twice must free setup_ and set it to null in between. A failed read gives null
    // after recording a test failure, and callers stop on that.
    Chart* load(const char* name) {
        std::string error;
        setup_ = readRoutineFixture((kFixtures + name + ".txt").c_str(), &error);
        EXPECT_NE(setup_, nullptr) << error;
        if (!setup_) return nullptr;
        endRoutineMeasuring(setup_);
        installMessageRecorder();
        Chart* c = getSetupChart(setup_);
        // Emission finds its target document through the owner. With a null owner the first
        // element is refused and emission returns 0.
        c->owner = frame;
        c->originX = 0;
        c->originY = kOriginY;
        c->kindFlags = 0;
        flatten(c);
        return c;
    }
    // sceneProjection and shadingOn are assigned through, so these lines write into the view
    // itself. With all angles at zero and no projection, layout x and y reach the page unturned,
    // which lets the tests compare exact integers.
    static void flatten(Chart* c) {
        for (double& a : c->view.angles) a = 0.0;
        sceneProjection(c->view) = 0;
        shadingOn(c->view) = 0;
        for (ChartAxis& axis : c->axes) axis.chainPrevious = -1;
    }
    // The hand-built chart with a list of n lines of element id `id`.
    void addLines(int32_t n, int16_t id) {
        // The former list is not freed here. A caller that runs this more than once has to free
        // chart->primitives first.
        chart->primitives = newRecordList();
        flatten(chart.get());
        for (int32_t i = 0; i < n; ++i) {
            // A record is one block, the header followed by its points, so the size asked for must
            // cover both points of the line.
            auto* p = static_cast<ChartPrimitive*>(
                appendRecord(chart->primitives, kPrimitiveHeaderSize + 2 * static_cast<int32_t>(sizeof(ChartPoint))));
            p->pointCount = 2;
            p->level = 255;
            p->elementId = id;
            // All the records share the fixture's line attributes by pointer, so releasing a
            // record must leave them alone.
            p->attrRecord = &line;
            // The kind sits in the low four bits and the draw flags above them, hence the shift by
            // 4.
            p->kindAndFlags = primkind::line | uint32_t{drawflag::outline} << 4;
            primitivePoints(p)[0] = ChartPoint{1000 * i, 5000, 0, 0};
            primitivePoints(p)[1] = ChartPoint{1000 * i + 500, 9000, 0, 0};
        }
    }
    // Empties the document's element list.
    void clearElements() {
        // Starting again with a new list makes element positions count from 1, which the tests
        // that loop over cases rely on.
        freeElementList(d->elements);
        d->elements = newRecordList();
    }
    // Collects the parts in list order. The pointers lead into the document's own elements and
    // must not be used after clearElements.
    std::vector<const ChartPartElement*> chartParts() {
        std::vector<const ChartPartElement*> out;
        for (int32_t i = 1; i <= count(); ++i)
            if (const ChartPartElement* part = asChartPart(at(i))) out.push_back(part);
        return out;
    }
    // The group numbers of the elements that are not chart parts, in order.
    std::vector<int16_t> memberGroups() {
        // Straight after emission a member carries the negated id of its part, such as -22 for
        // part 22. Positive group numbers appear once insertion has joined the elements to their
        // parts.
        std::vector<int16_t> out;
        for (int32_t i = 1; i <= count(); ++i)
            if (!asChartPart(at(i))) out.push_back(at(i)->groupNumber);
        return out;
    }

    // Owns the loaded chart. It stays null in tests that build on the fixture's own chart, and
    // TearDown frees it when it is set.
    RoutineSetup* setup_ = nullptr;
};

// ---- list order and layout positions ----

TEST_F(EmissionTest, AFlatChartComesOutInListOrderWithEveryPointAtItsLayoutPosition) {
    Chart* c = load("flat");
    ASSERT_NE(c, nullptr);
    struct Expected {
        int16_t id;
        ChartPoint a, b;
    };
    // The points are copied before emission because emission releases the records. With six
    // records in the list none would be left to compare with afterwards.
    std::vector<Expected> expected;
    for (int32_t i = 1; i <= countRecords(c->primitives, 0); ++i) {
        const ChartPrimitive* p = primitiveAt(c, i);
        expected.push_back({p->elementId, primitivePoints(p)[0], primitivePoints(p)[1]});
    }
    ASSERT_EQ(expected.size(), 6u);

    ASSERT_EQ(emitChartPrimitives(c), 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        // A flat chart keeps the list order, so record i + 1 has become element i + 1, and the
        // chart parts stand behind the lines.
        const auto* e = elementAt<LineElement>(static_cast<int32_t>(i + 1));
        ASSERT_EQ(e->header.type, elementtype::line);
        EXPECT_EQ(e->header.groupNumber, -expected[i].id);
        // Page coordinates of the layout's points: y down from the origin.
        EXPECT_EQ(e->x1, expected[i].a.x);
        EXPECT_EQ(e->y1, kOriginY - expected[i].a.y);
        EXPECT_EQ(e->x2, expected[i].b.x);
        EXPECT_EQ(e->y2, kOriginY - expected[i].b.y);
    }
}

// Registry entries count from 1, and entry 2 is the one that yields part 22, the second part. Its
// changed parent therefore shows up below as group -22000 on chartParts()[1], while the last part
// keeps group 0.
TEST_F(EmissionTest, DuplicateRegistryEntriesMakeOneChartPart) {
    Chart* c = load("flat");
    ASSERT_NE(c, nullptr);
    c->registry[2].parentId = 22000;
    ASSERT_EQ(emitChartPrimitives(c), 1);
    std::vector<int16_t> ids;
    for (const ChartPartElement* part : chartParts()) {
        ids.push_back(part->partId);
        // The link is the same negated id that the part's members carry as their group number, and
        // this is how members and part are matched.
        EXPECT_EQ(part->group.link, -part->partId);
        EXPECT_EQ(part->chartKey, chartKey(c));
    }
    EXPECT_EQ(ids, (std::vector<int16_t>{30001, 22, 23, 10022}));
    // The later entry of the id taken is cleared.
    EXPECT_EQ(c->registry[4].id, 0);
    // A part is a member of the group of its registered parent.
    EXPECT_EQ(chartParts()[1]->group.header.groupNumber, -22000);
    EXPECT_EQ(chartParts()[3]->group.header.groupNumber, 0);
}

// ---- part offsets ----

class PartOffsetTest : public EmissionTest {
protected:
    void SetUp() override {
        EmissionTest::SetUp();
        for (int16_t n = 1; n <= 21; ++n)
            for (int k = 0; k < 10; ++k) {
                // Each value spells out where it came from: axis n times 100 plus column k. A
                // result of 2105 can only be axis 21, column 5, and the negative sign in y shows
                // up any exchange of the two directions.
                chart->axes[n - 1].offsets[k][0] = n * 100 + k;
                chart->axes[n - 1].offsets[k][1] = -(n * 100 + k);
            }
        flatten(chart.get());
        chart->placeCount = 3;
        chart->placeOffsets = table_;
    }
    // The offset table is a member of this fixture and not a heap block, so it is detached before
    // the base class clears up the chart.
    void TearDown() override {
        chart->placeOffsets = nullptr;
        chart->placeCount = 0;
        EmissionTest::TearDown();
    }
    // Rows 0, 1 and 2 serve the ids 22, 23 and 24. Id 25 would need a fourth row and so gets no
    // offset.
    int32_t table_[3][2] = {{1, 2}, {3, 4}, {5, 6}};
};

TEST_F(PartOffsetTest, EachIdTakesItsRowOfTheOffsetTable) {
    struct Row {
        int32_t id;
        bool wholeScene, legendUpright;
        int32_t dx, dy;
    };
    // For ids from 30001 on, the last two digits name the axis and the hundreds digit plus 2 the
    // column: 30321 is axis 21, column 3 + 2 = 5, giving 2105. 30722 names no axis and gets zero.
    // Ids 1022 and 2024 use the same rows as 22 and 24. 10022 needs the whole-scene flag to get
    // row 0; with the upright flag as well, 10023 gets nothing while 10024 still gets row 2.
    const Row rows[] = {
        {1, false, false, 100, -100},     {21, false, false, 2100, -2100},
        {10005, false, false, 501, -501}, {10021, false, false, 2101, -2101},
        {30003, false, false, 302, -302}, {30105, false, false, 503, -503},
        {30201, false, false, 104, -104}, {30321, false, false, 2105, -2105},
        {30405, false, false, 506, -506}, {30521, false, false, 2107, -2107},
        {30601, false, false, 108, -108}, {30721, false, false, 2109, -2109},
        {30722, false, false, 0, 0},      {19997, false, false, 1, 2},
        {19998, false, false, 3, 4},      {19999, false, false, 0, 0},
        {22, false, false, 1, 2},         {24, false, false, 5, 6},
        {25, false, false, 0, 0},         {1022, false, false, 1, 2},
        {2024, false, false, 5, 6},       {9999, false, false, 0, 0},
        {10022, false, false, 0, 0},      {10022, true, false, 1, 2},
        {10023, true, true, 0, 0},        {10024, true, true, 5, 6},
        {10025, true, false, 0, 0},       {20001, true, false, 0, 0},
        {0, false, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "id " << r.id << (r.wholeScene ? " whole" : "")
                                        << (r.legendUpright ? " upright" : ""));
        const PartOffset o = resolvePartOffset(chart.get(), r.id, {r.wholeScene, r.legendUpright});
        EXPECT_EQ(o.dx, r.dx);
        EXPECT_EQ(o.dy, r.dy);
    }
}

TEST_F(PartOffsetTest, TheAxisShiftGoesAcrossItsAxisAndTheSceneCentreIsAdded) {
    // Axis 1 shifted by 50: vertical (orientation bit 0x2000) across in y,
    // horizontal in x; exchanged axes swap the two. The parts 30101.. are
    // not shifted, the axis texts 30001.. and the parts 30601.. are.
    struct Row {
        int32_t id;
        uint32_t axisFlags;
        bool exchanged;
        int32_t dx, dy;
    };
    // Id 1 starts from (100, -100). The vertical axis adds 50 in y, giving (100, -50), and the
    // horizontal one adds it in x, giving (150, -100). Id 30001 starts from column 2, so it goes
    // from (102, -102) to (102, -52).
    const Row rows[] = {
        {1, 0x2000, false, 100, -50},     {1, 0, false, 150, -100},          {1, 0x2000, true, 150, -100},
        {1, 0, true, 100, -50},           {30001, 0x2000, false, 102, -52},  {30101, 0x2000, false, 103, -103},
        {30601, 0x2000, false, 108, -58}, {10001, 0x2000, false, 101, -101},
    };
    chart->axes[0].offsetValue = 50;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "id " << r.id << " flags " << r.axisFlags << " exchanged " << r.exchanged);
        chart->axes[0].flags = r.axisFlags;
        // The state flags are replaced as a whole, so an exchange set by one row does not carry
        // over into the next.
        chart->stateFlags = r.exchanged ? chartstate::turned : 0;
        const PartOffset o = resolvePartOffset(chart.get(), r.id, {});
        EXPECT_EQ(o.dx, r.dx);
        EXPECT_EQ(o.dy, r.dy);
    }
    // The centre is added on top of the part offset and the axis shift: 100 + 7 = 107 in x, and
    // -100 + 50 - 9 = -59 in y.
    sceneCentre(chart.get())[0] = 7;
    sceneCentre(chart.get())[1] = -9;
    chart->axes[0].flags = 0x2000;
    chart->stateFlags = 0;
    const PartOffset o = resolvePartOffset(chart.get(), 1, {});
    EXPECT_EQ(o.dx, 107);
    EXPECT_EQ(o.dy, -59);
}

TEST_F(EmissionTest, EmittedPartsMoveByTheirOffsets) {
    Chart* c = load("flat");
    ASSERT_NE(c, nullptr);
    int32_t offsets[2][2] = {{0, 0}, {0, 0}};
    c->axes[0].offsets[0][0] = 700; // the axis line
    c->axes[0].offsets[0][1] = -300;
    c->axes[0].offsets[2][0] = 11; // the axis title line 30001
    c->axes[0].offsets[2][1] = 13;
    c->axes[0].offsetValue = 50;
    c->axes[0].flags = 0x2000; // vertical: the shift goes to y
    offsets[0][0] = 2000;      // entry 0: the curve 22 and the page part 19997
    offsets[0][1] = 4000;
    c->placeCount = 2;
    c->placeOffsets = offsets;
    // These are copies by value, taken now because the records are gone once emission has run.
    const ChartPoint axis = primitivePoints(primitiveAt(c, 1))[0];
    const ChartPoint title = primitivePoints(primitiveAt(c, 2))[0];
    const ChartPoint curve = primitivePoints(primitiveAt(c, 3))[0];
    const ChartPoint other = primitivePoints(primitiveAt(c, 4))[0];
    const ChartPoint page = primitivePoints(primitiveAt(c, 6))[0];
    // The result is kept and checked later, since a failing ASSERT leaves the function at once and
    // the chart would then still point to the local offset array during TearDown.
    const int16_t result = emitChartPrimitives(c);
    c->placeOffsets = nullptr; // not the chart's to free
    c->placeCount = 0;
    ASSERT_EQ(result, 1);
    const auto* e = elementAt<LineElement>(1);
    EXPECT_EQ(e->x1, axis.x + 700);
    // Offsets apply in layout space, before y is turned over. Here -300 + 50 = -250, so the line
    // lands 250 units further down the page.
    EXPECT_EQ(e->y1, kOriginY - (axis.y - 300 + 50));
    e = elementAt<LineElement>(2);
    EXPECT_EQ(e->x1, title.x + 11);
    EXPECT_EQ(e->y1, kOriginY - (title.y + 13 + 50));
    e = elementAt<LineElement>(3);
    EXPECT_EQ(e->x1, curve.x + 2000);
    EXPECT_EQ(e->y1, kOriginY - (curve.y + 4000));
    e = elementAt<LineElement>(4); // curve 23: entry 1 is all zero
    EXPECT_EQ(e->x1, other.x);
    e = elementAt<LineElement>(6);
    EXPECT_EQ(e->x1, page.x + 2000);
    EXPECT_EQ(e->y1, kOriginY - (page.y + 4000));
}

// ---- depth order of 3-D pie sectors ----

// The ordering loop exactly as written down: candidates by state and
// linear scans. The reference for SurfaceOrder.
std::vector<int32_t> referenceOrder(std::vector<SurfaceGroup> g) {
    // The groups come in by value, so the state changes below stay in this copy and the caller can
    // pass the same table to SurfaceOrder.
    std::vector<int32_t> out;
    const auto n = static_cast<int32_t>(g.size());
    for (auto& e : g) e.state = surfacestate::pending;
    // Counts down from n - 1 to 0, which allows n emissions. An empty table starts at -1 and skips
    // the loop.
    int32_t remaining = n - 1;
    bool anyOut = false;
    while (remaining >= 0) {
        int32_t c = -1;
        // Picks the pending group that starts farthest back. The strict comparison leaves the
        // lower index in place on a tie.
        for (int32_t i = 0; i < n; ++i)
            if (g[i].state == surfacestate::pending && (c < 0 || g[i].minZ < g[c].minZ)) c = i;
        // This ends the loop if all groups left are deferred. It is a guard: among the groups
        // left, the one with the smallest maximum, and of those the smallest minimum, is never
        // rejected below, so each pass finds something to emit.
        if (c < 0) break;
        bool sameMin = false;
        for (int32_t i = 0; i < n; ++i)
            if (i != c && g[i].state == surfacestate::pending && g[i].minZ == g[c].minZ) sameMin = true;
        if (sameMin) {
            // With a shared minimum the smallest maximum wins outright, without the test against
            // the other maxima. A full tie stays with the lower index, so table order decides.
            const int32_t minZ = g[c].minZ;
            for (int32_t i = 0; i < n; ++i)
                if (g[i].state == surfacestate::pending && g[i].minZ == minZ && g[i].maxZ < g[c].maxZ) c = i;
        } else if (anyOut) {
            // Once a group has gone out, a candidate must wait while another one ends at or before
            // its own end. If some other group ends at exactly the same depth, only the starts are
            // compared, and the one starting farther back passes. The very first group skips this
            // test.
            bool sameMax = false, accepted = true;
            for (int32_t i = 0; i < n; ++i)
                if (i != c && g[i].state != surfacestate::emitted && g[i].maxZ == g[c].maxZ) {
                    sameMax = true;
                    if (g[i].minZ < g[c].minZ) accepted = false;
                }
            if (!sameMax)
                for (int32_t i = 0; i < n; ++i)
                    if (i != c && g[i].state != surfacestate::emitted && g[i].maxZ <= g[c].maxZ) accepted = false;
            if (!accepted) {
                // A deferred group is no longer a candidate, yet it still counts in the maximum
                // tests above, since those look at all groups not yet emitted.
                g[c].state = surfacestate::deferred;
                continue;
            }
        }
        out.push_back(c);
        g[c].state = surfacestate::emitted;
        anyOut = true;
        --remaining;
        // An emission may have removed what held the deferred groups back, so they all become
        // candidates again.
        for (auto& e : g)
            if (e.state == surfacestate::deferred) e.state = surfacestate::pending;
    }
    return out;
}

// Drives SurfaceOrder by asking for the next group and then removing it, until a negative index
// says that none is left.
std::vector<int32_t> orderOf(const std::vector<SurfaceGroup>& groups) {
    SurfaceOrder order(groups);
    std::vector<int32_t> out;
    for (int32_t next = order.next(); next >= 0; next = order.next()) {
        out.push_back(next);
        order.remove(next);
    }
    return out;
}

// Builds a group from its depth range. The other fields are fixed because the reference order
// reads nothing but the two depths and the state it sets itself.
SurfaceGroup range(int32_t minZ, int32_t maxZ) { return SurfaceGroup{minZ, maxZ, -22, surfacestate::pending, 0}; }

TEST(SurfaceOrderTest, SectorsGoBackToFront) {
    struct Case {
        const char* name;
        std::vector<SurfaceGroup> groups;
        std::vector<int32_t> order;
    };
    // In the enclosed case group 0 goes first. Group 1 (-100 to 50) is next by its start but
    // waits, because group 2 ends earlier, at 20. Group 2 goes out, group 1 returns and passes
    // against group 3, which ends at 100. In the case after it, the enclosing group is the first
    // candidate of all, meets no such test and leads.
    const Case cases[] = {
        {"apart, listed front first", {range(50, 60), range(0, 10), range(20, 30)}, {1, 2, 0}},
        {"equal minima: the smaller maximum first", {range(-100, 50), range(-100, 20)}, {1, 0}},
        {"equal minima and maxima: table order", {range(-100, 20), range(-100, 20), range(-300, -200)}, {2, 0, 1}},
        {"enclosed before enclosing",
         {range(-200, -150), range(-100, 50), range(-50, 20), range(0, 100)},
         {0, 2, 1, 3}},
        {"enclosing as the first candidate", {range(-100, 50), range(-50, 20), range(0, 100)}, {0, 1, 2}},
        {"equal maxima: the one starting farther back", {range(-500, -400), range(-50, 20), range(-80, 20)}, {0, 2, 1}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderOf(c.groups), c.order);
        // The reference is held to the same hand-worked orders, because the random comparison
        // below is worth no more than the reference it uses.
        EXPECT_EQ(referenceOrder(c.groups), c.order);
    }
}

TEST(SurfaceOrderTest, MatchesTheStepByStepOrderOnRandomDepthRanges) {
    // A fixed seed repeats the same rounds on each run with the same library, so the traced round
    // number is enough to find a failing table again.
    std::mt19937 random(71);
    for (int round = 0; round < 400; ++round) {
        // Few distinct depths, so that equal ends and enclosed ranges abound.
        std::uniform_int_distribution<int32_t> depth(-6, 6);
        std::uniform_int_distribution<int32_t> size(1, 24);
        std::vector<SurfaceGroup> groups;
        for (int32_t i = size(random); i > 0; --i) {
            int32_t a = depth(random), b = depth(random);
            // A range must have its minimum first, and the two draws come in no order.
            if (a > b) std::swap(a, b);
            groups.push_back(range(a, b));
        }
        SCOPED_TRACE(round);
        ASSERT_EQ(orderOf(groups), referenceOrder(groups));
    }
}

TEST_F(EmissionTest, A3DPieEmitsItsSectorsBackToFrontAsWholeGroups) {
    Chart* c = load("pie");
    ASSERT_NE(c, nullptr);
    // The kind is set after load, because load clears the kind flags.
    c->kindFlags = scenekind::view3D | scenekind::pie;
    ASSERT_EQ(emitChartPrimitives(c), 1);
    // The outlines leave the drawing; each face comes with its sector: the
    // far sector, the enclosed one, the one enclosing it, the front one;
    // then the legend line in list order.
    EXPECT_EQ(memberGroups(), (std::vector<int16_t>{-22, -24, -23, -25, -10022}));
    std::vector<int16_t> ids;
    for (const ChartPartElement* part : chartParts()) ids.push_back(part->partId);
    // The depth order concerns the members alone. Part 23 still precedes part 24 here, although
    // the sector of 24 was drawn first, and the legend line's group -10022 has no part of its own.
    EXPECT_EQ(ids, (std::vector<int16_t>{22, 23, 24, 25}));
}

TEST_F(EmissionTest, A3DPieOfAThousandSectorsIsOrderedAndComplete) {
    // Nested ranges, listed front first: each sector encloses the next, the
    // innermost last; the farthest back goes first, then from the inside
    // out.
    chart->primitives = newRecordList();
    flatten(chart.get());
    chart->kindFlags = scenekind::view3D | scenekind::pie;
    constexpr int32_t kSectors = 1000;
    // One slot more than there are sectors, since entries are counted from 1 and slot 0 stays
    // unused.
    chart->registryCapacity = kSectors + 1;
    chart->registry = static_cast<ElementRegistryEntry*>(
        allocMem((kSectors + 1) * static_cast<int32_t>(sizeof(ElementRegistryEntry))));
    for (int32_t s = 0; s < kSectors; ++s) {
        const auto id = static_cast<int16_t>(22 + s);
        chart->registry[++chart->registryCount] = ElementRegistryEntry{20000, id, 3, 0};
        // Each sector has two records. The one at level -1 carries the depth range and is not
        // drawn, and the one at level 200 is the visible face, so 2000 records give 1000 members.
        for (int16_t level : {int16_t{-1}, int16_t{200}}) {
            auto* p = static_cast<ChartPrimitive*>(
                appendRecord(chart->primitives, kPrimitiveHeaderSize + 6 * static_cast<int32_t>(sizeof(ChartPoint))));
            p->pointCount = 6;
            p->level = level;
            // The records hold the negated id here, and the members still come out in group -id,
            // the same group that a positive id leads to.
            p->elementId = static_cast<int16_t>(-id);
            p->attrRecord = &line;
            p->attrData = &fill;
            p->kindAndFlags = primkind::polygon | uint32_t{drawflag::filled | drawflag::outline} << 4;
            // The first three points lie at depth -10 * s and the other three at 10 * s, so sector
            // 3 spans -30 to 30 and sector 0 has no depth at all. The visible face stays at depth
            // 0.
            for (int32_t k = 0; k < 6; ++k)
                primitivePoints(p)[k] =
                    ChartPoint{1000 * (k % 3), 1000 * (k / 3), level < 0 ? (k < 3 ? -s : s) * 10 : 0, 0};
        }
    }
    ASSERT_EQ(emitChartPrimitives(chart.get()), 1);
    const std::vector<int16_t> groups = memberGroups();
    ASSERT_EQ(groups.size(), static_cast<size_t>(kSectors));
    // Sector 999 starts farthest back, at -9990, and goes first as group -1021. After that each
    // larger range waits for the smaller ones inside it, so sectors 0, 1, 2 and so on follow, and
    // position k holds group -(21 + k).
    EXPECT_EQ(groups.front(), -(22 + kSectors - 1));
    for (int32_t k = 1; k < kSectors; ++k) ASSERT_EQ(groups[static_cast<size_t>(k)], -(22 + k - 1)) << k;
}

TEST_F(EmissionTest, APieWhoseOrderingTableCannotBeMadeStillGetsItsPartsButReportsTheFailure) {
    Chart* c = load("pie");
    ASSERT_NE(c, nullptr);
    c->kindFlags = scenekind::view3D | scenekind::pie;
    ASSERT_NE(getSceneWork(c), nullptr); // the table is then the first block asked for
    // The failure hits the first allocation after this line, so nothing that allocates may be put
    // between here and the emission.
    failAllocation(1);
    EXPECT_EQ(emitChartPrimitives(c), 0);
    // Makes sure that the simulated failure really struck; otherwise the 0 above could have had
    // another cause.
    EXPECT_TRUE(allocationFailed());
    failAllocation(0);
    EXPECT_NE(c->stateFlags & chartstate::error, 0u);
    // No sector was drawn; the parts were made all the same.
    EXPECT_TRUE(memberGroups().empty());
    EXPECT_EQ(chartParts().size(), 4u);
}

// ---- the upright legend ----

TEST_F(EmissionTest, ALegendEntryOfAChartThatIsNotWholeSceneMovesByAFifthOfItsDepthAndIsNotShaded) {
    struct Case {
        const char* name;
        uint32_t kindFlags;
        bool moved;
    };
    // The extra bit 0x200 is what makes the second chart a whole scene; the rest of the two cases
    // is the same.
    const Case cases[] = {{"3-D view", scenekind::view3D, true}, {"whole scene", scenekind::view3D | 0x200, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart* c = load("flat");
        ASSERT_NE(c, nullptr);
        c->kindFlags = k.kindFlags;
        // A central projection with shading: the legend takes neither.
        sceneProjection(c->view) = 0;
        shadingOn(c->view) = 1;
        ChartPrimitive* legend = primitiveAt(c, 5);
        ASSERT_EQ(legend->elementId, 10022);
        // A depth of 10000 gives a shift of a fifth, 2000, taken off both x and y in layout space.
        // On the page the line then moves left and down.
        for (int32_t i = 0; i < legend->pointCount; ++i) primitivePoints(legend)[i].z = 10000;
        const ChartPoint a = primitivePoints(legend)[0];
        ASSERT_EQ(emitChartPrimitives(c), 1);
        const auto* e = elementAt<LineElement>(5);
        ASSERT_EQ(e->header.groupNumber, -10022);
        const int32_t shift = k.moved ? -2000 : 0;
        EXPECT_EQ(e->x1, a.x + shift);
        EXPECT_EQ(e->y1, kOriginY - (a.y + shift));
        // The view must read the same after emission as before, even though the legend is drawn
        // without shading.
        EXPECT_EQ(sceneProjection(c->view), 0);
        EXPECT_EQ(shadingOn(c->view), 1);
        // The setup is freed and set to null so that the next load does not lose it and TearDown
        // does not free it twice. Clearing the elements makes position 5 mean this round's legend
        // again.
        freeRoutineSetup(setup_);
        setup_ = nullptr;
        clearElements();
    }
}

// ---- titles ----

// Titles are measured on the context of the view that shows the chart.
Vgc* viewContext(const Chart* chart) { return getEmitDocument(chart)->viewVgc; }
// This has static storage, so the pointer given to setChartTextOps stays valid for as long as it
// is installed.
constexpr ChartTextOps kViewTextOps{.getMeasureContext = viewContext};

class TitleTest : public EmissionTest {
protected:
    void SetUp() override {
        EmissionTest::SetUp();
        setChartTextOps(&kViewTextOps);
        // An empty list leaves the titles as the sole output, so the elements and parts found
        // belong to titles.
        chart->primitives = newRecordList();
        flatten(chart.get());
        font_ = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
        // A flat chart's frame: x of the axis lines, y of the axis items.
        chart->plotExtent = ExtentBox{20000, 30000, 0, 80000, 70000, 0};
        chart->textExtent = ExtentBox{15000, 40000, 0, 85000, 90000, 0};
    }
    // Titles count from 1, and title n is emitted under id 20000 + n. The text is a heap string
    // that the base TearDown frees.
    void setTitle(int16_t title, const char* text) {
        ChartTitle& t = chart->titles[title - 1];
        ASSERT_EQ(setString(&t.text, text), 1);
        t.style.flags = 0x02;
        t.style.charStyle.font = font_;
        t.style.charStyle.size = 12000;
    }
    // Finds a title's text by its negated id and not by position, as titles do not come out in
    // number order. It gives null when the title was not made.
    const TextElement* titleElement(int16_t title) {
        for (int32_t i = 1; i <= count(); ++i)
            if (at(i)->type == elementtype::text && at(i)->groupNumber == -(20000 + title))
                return elementAt<TextElement>(i);
        return nullptr;
    }
    void TearDown() override {
        // The text operations are installed globally, so they are taken out again before another
        // test can meet them.
        setChartTextOps(nullptr);
        EmissionTest::TearDown();
    }
    int16_t font_ = 0;
};

TEST_F(TitleTest, TitlesStandAboveAndBelowTheFrameAndTheirPlacesAreWrittenBack) {
    setTitle(1, "First");
    setTitle(2, "Second");
    setTitle(3, "Third");
    ASSERT_EQ(emitChartPrimitives(chart.get()), 1);
    const TextElement* second = titleElement(2);
    const TextElement* first = titleElement(1);
    const TextElement* third = titleElement(3);
    ASSERT_TRUE(first && second && third);
    // Title 2 at 1 cm above the axis items, as wide as the axis lines.
    EXPECT_EQ(second->box.x, 20000);
    // The axis items end at 90000, and 1 cm, which is 10000 units, goes on top. The width counts
    // both ends: 80000 - 20000 + 1 = 60001.
    EXPECT_EQ(second->box.y, kOriginY - 100000);
    EXPECT_EQ(second->box.w, 60001);
    EXPECT_GT(second->box.h, 0);
    // Title 1 above title 2 by its height and half a centimetre.
    EXPECT_EQ(first->box.y, kOriginY - (100000 + second->box.h + 5000));
    // Title 3 below the frame by twice its height.
    EXPECT_EQ(third->box.y, kOriginY - (40000 - 2 * third->box.h));
    // Places are written back in centimetres of the page, 10000 units each: x 20000 becomes 2.0,
    // the top at 200000 - 100000 becomes 10.0, and the width 60001 becomes 6.0001.
    const FixedPlace& place = chart->fixedPlaces[1];
    EXPECT_DOUBLE_EQ(place.values[0], 2.0);
    EXPECT_DOUBLE_EQ(place.values[1], (kOriginY - 100000) / 10000.0);
    EXPECT_DOUBLE_EQ(place.values[2], 6.0001);
    EXPECT_DOUBLE_EQ(place.values[3], second->box.h / 10000.0);
    // Each title is a chart part at the top.
    std::vector<int16_t> ids;
    for (const ChartPartElement* part : chartParts()) {
        ids.push_back(part->partId);
        EXPECT_EQ(part->partFlags, 1024);
        EXPECT_EQ(part->group.header.groupNumber, 0);
    }
    // Title 2 comes before title 1, whose position depends on the height of title 2.
    EXPECT_EQ(ids, (std::vector<int16_t>{20002, 20001, 20003}));
}

TEST_F(TitleTest, ABottomTitleNearThePageFootHasItsTopAt10000) {
    // The usual place, twice the height below 12000, would fall under 10000 for a title more than
    // 1000 units high. The top is held at 10000 instead, which is 190000 on the page and 19.0 cm
    // in the written-back place.
    chart->textExtent.minY = 12000;
    setTitle(3, "Third");
    ASSERT_EQ(emitChartPrimitives(chart.get()), 1);
    const TextElement* third = titleElement(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->box.y, kOriginY - 10000);
    EXPECT_DOUBLE_EQ(chart->fixedPlaces[2].values[1], (kOriginY - 10000) / 10000.0);
}

TEST_F(TitleTest, TitlesOfAChartWithAnEmptyExtentStandAtThePageMargin) {
    // The extents as a computation leaves them when it placed nothing.
    constexpr ExtentBox kEmpty{2147483600, 2147483600, 0, -2147483600, -2147483600, 0};
    // The maximum lies below the minimum here, and their difference, -4294967200, does not fit in
    // 32 bits. The width and the places must therefore not be worked out from these boxes, which
    // the bounds below check.
    chart->plotExtent = kEmpty;
    chart->textExtent = kEmpty;
    setTitle(1, "First");
    setTitle(3, "Third");
    ASSERT_EQ(emitChartPrimitives(chart.get()), 1);
    const TextElement* first = titleElement(1);
    const TextElement* third = titleElement(3);
    ASSERT_TRUE(first && third);
    EXPECT_EQ(first->box.x, 10000);
    EXPECT_GT(first->box.w, 1);
    EXPECT_LT(first->box.w, 100000);
    EXPECT_EQ(third->box.y, kOriginY - 10000);
    EXPECT_GT(first->box.y, kOriginY - 100000);
}

TEST_F(TitleTest, AUserPlacedTitleKeepsItsBoxAndWidensItWhenTheTextIsWider) {
    struct Case {
        const char* name;
        double width, height;
        bool grows;
    };
    const Case cases[] = {{"narrow box", 0.1, 0.1, true}, {"wide box", 20.0, 5.0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clearElements();
        setTitle(1, "A fairly long chart title");
        // A user's place is given in page centimetres from the top, so 4.0 becomes y 40000 without
        // being turned over at the origin.
        chart->fixedPlaces[0] = FixedPlace{{3.0, 4.0, k.width, k.height}, 1};
        ASSERT_EQ(placeChartTitles(chart.get(), chart->plotExtent), 1);
        const TextElement* first = titleElement(1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->box.x, 30000);
        EXPECT_EQ(first->box.y, 40000);
        const FixedPlace& place = chart->fixedPlaces[0];
        EXPECT_DOUBLE_EQ(place.values[0], 3.0);
        EXPECT_DOUBLE_EQ(place.values[1], 4.0);
        if (k.grows) {
            // The box of 0.1 cm is 1000 units each way. Both sides must have grown, and the new
            // size must be written back, while the corner stays where the user put it.
            EXPECT_GT(first->box.w, 1000);
            EXPECT_GT(first->box.h, 1000);
            EXPECT_DOUBLE_EQ(place.values[2], first->box.w / 10000.0);
            EXPECT_DOUBLE_EQ(place.values[3], first->box.h / 10000.0);
        } else {
            EXPECT_EQ(first->box.w, 200000);
            EXPECT_EQ(first->box.h, 50000);
            EXPECT_DOUBLE_EQ(place.values[2], 20.0);
            EXPECT_DOUBLE_EQ(place.values[3], 5.0);
        }
    }
}

TEST_F(TitleTest, ATitleThatCannotBePreparedShowsTheOutOfMemoryBox) {
    setTitle(2, "Second");
    // Messages from earlier steps are dropped so that the exact comparison below sees those of
    // this call alone.
    clearShownMessages();
    failAllocation(1); // the copy of the title's text
    EXPECT_EQ(placeChartTitles(chart.get(), chart->plotExtent), 0);
    failAllocation(0);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::outOfMemory}));
    EXPECT_EQ(count(), 0);
}

// ---- release of emitted records ----

TEST_F(EmissionTest, EmittedRecordsAreReleasedEveryTenthOfTheList) {
    struct Case {
        int32_t n;
        int32_t released; // records freed; the rest are marked deleted
    };
    // Records are released in blocks of a tenth of the list, rounded down but at least one. 25
    // records make blocks of 2, so 24 are freed and the last is left; 103 make blocks of 10, so 3
    // are left; 7 are freed one by one.
    const Case cases[] = {{25, 24}, {30, 30}, {7, 7}, {1, 1}, {103, 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n);
        clearElements();
        // addLines puts a new list in place without freeing the old one, so the last round's list
        // goes here.
        if (chart->primitives) freeRecordList(chart->primitives);
        addLines(k.n, 22);
        ASSERT_EQ(emitChartPrimitives(chart.get()), 1);
        EXPECT_EQ(count(), k.n);
        RecordList* list = chart->primitives;
        // A released record leaves its slot behind. The numbers of the others do not move, which
        // matters because emission reaches records by number.
        EXPECT_EQ(list->count, k.n); // the numbering stays
        for (int32_t i = 1; i <= k.n; ++i) {
            const void* record = getRecord(list, i);
            if (i <= k.released)
                ASSERT_EQ(record, nullptr) << i;
            else
                ASSERT_TRUE(record && isRecordDeleted(record)) << i;
        }
    }
}

// ---- failures ----

TEST_F(EmissionTest, OverflowStopsBeforeAnyElementIsMade) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(Chart*);
    };
    // The offset 2147480000 is just 3647 short of the largest 32-bit integer, so adding a
    // coordinate of ordinary size goes past the range.
    const Case cases[] = {
        {"angles that are not numbers", [](Chart* c) { c->view.angles[0] = std::numeric_limits<double>::quiet_NaN(); }},
        {"an offset beyond the drawing range", [](Chart* c) { c->axes[0].offsets[0][0] = 2147480000; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart* c = load("flat");
        ASSERT_NE(c, nullptr);
        k.spoil(c);
        EXPECT_EQ(emitChartPrimitives(c), 0);
        EXPECT_NE(c->stateFlags & chartstate::overflow, 0u);
        // Nothing has been added when the overflow is found, so the next round starts with an
        // empty document and needs no clearElements.
        EXPECT_EQ(count(), 0);
        freeRoutineSetup(setup_);
        setup_ = nullptr;
    }
}

TEST_F(EmissionTest, ARefusedElementEndsTheEmissionWithZero) {
    Chart* c = load("flat");
    ASSERT_NE(c, nullptr);
    // Without a window the chart has no document: the first element is
    // refused.
    c->owner = nullptr;
    EXPECT_EQ(emitChartPrimitives(c), 0);
    EXPECT_NE(c->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(count(), 0);
}

TEST_F(EmissionTest, TheGraphWindowsConversionEmitsIntoItsDocumentOnly) {
    Chart* c = load("flat");
    ASSERT_NE(c, nullptr);
    // A document that does not show the chart is refused. The refusal must leave the chart's
    // records untouched, because the second call still has to emit them all.
    GraphDocument other{};
    EXPECT_EQ(emitChartOutput(&other, c), 0);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(emitChartOutput(d, c), 1);
    // Six lines and the four chart parts.
    EXPECT_EQ(count(), 6 + 4);
}

TEST_F(EmissionTest, InsertedChartOutputJoinsEveryElementToItsPart) {
    Chart* c = load("flat");
    ASSERT_NE(c, nullptr);
    // The ids are noted first, as the records are released during the conversion.
    std::vector<int16_t> ids;
    for (int32_t i = 1; i <= countRecords(c->primitives, 0); ++i) ids.push_back(primitiveAt(c, i)->elementId);
    // The graph window's conversion as the program installs it.
    const GraphServiceOps services{.chartOutputToElements = emitChartOutput};
    setGraphServiceOps(&services);
    const int16_t inserted = insertChartOutput(frame, c, 0, 0);
    setGraphServiceOps(nullptr);
    ASSERT_EQ(inserted, 1);
    ASSERT_EQ(count(), 6 + 4);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        const GraphElement* e = at(static_cast<int32_t>(i + 1));
        // The axis line 1 and the page part 19997 have no registered part.
        if (ids[i] == 1 || ids[i] == 19997) {
            EXPECT_EQ(e->groupNumber, 0);
            continue;
        }
        // Insertion has turned the negated id into a positive group number, through which the part
        // is looked up in the document's list. Elements without a registered part got 0 above.
        ASSERT_GT(e->groupNumber, 0);
        const ChartPartElement* part =
            asChartPart(static_cast<GraphElement*>(getGroupElement(d->elements, e->groupNumber)));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->partId, ids[i]);
    }
}

} // namespace

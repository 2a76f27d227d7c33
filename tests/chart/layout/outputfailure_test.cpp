// The output layer when memory runs out: the error bit 0x800 is set,
// nothing is stored, the list and the registry stay as they were, and
// nothing leaks (the test build runs under the leak checker).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "outputfixture.h"
#include "tests/support/allocfail.h"

namespace {

// The name serves the failure messages and also selects the emitters that may keep partial output.
// Some of the functions capture the test's arrays by reference, so they must not outlive them.
struct Emitter {
    const char* name;
    std::function<void(Chart*)> emit;
};

// Each round moves the failure one allocation further, so each allocation an emitter makes gets
// its turn. The first round without a failure checks that the error bit stays clear and ends the
// loop.
TEST(OutputMemory, EveryEmitterSetsTheErrorBitAndStoresNothing) {
    const int32_t quad[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const ChartPoint points[3] = {{0, 0, 0, 0}, {5, 0, 0, 0}, {5, 5, 0, 0}};
    const Emitter emitters[] = {
        {"line", [](Chart* c) { emitLine(c, 0, 0, 0, 5, 5, 5); }},
        {"quad", [&](Chart* c) { emitQuad(c, quad); }},
        {"clipped quad", [&](Chart* c) { emitClippedQuad(c, quad, 5, 1); }},
        {"polygon", [&](Chart* c) { emitPointPrimitive(c, points, 3, 7, 1); }},
        {"rect marker", [](Chart* c) { emitRectMarker(c, 0, 0, 0, 5, 5); }},
        {"marker", [](Chart* c) { emitMarker(c, 0, 0, 0, 5); }},
        {"ellipse", [](Chart* c) { emitEllipseArc(c, 0, 0, 0, 5, 5, 0, 0, 0); }},
        {"box", [](Chart* c) { emitBox(c, 0, 0, 0, 5, 5, 5); }},
        {"text", [](Chart* c) { emitText(c, 0, 0, 0, 5, 5, "a/p{10}b", nullptr, 0, 0, nullptr); }},
        {"plain text", [](Chart* c) { emitText(c, 0, 0, 0, 5, 5, "ab", nullptr, 0, 0, nullptr); }},
        {"trapezoid", [](Chart* c) { emitTrapezoidOutline(c, 0, 10, 10, 0, 10, 0, 1, 1); }},
        {"registry", [](Chart* c) { registerElement(c, 4, 3, 4, 0, 0); }},
    };
    for (const Emitter& e : emitters) {
        // Fail the first, then the second ... allocation until the emitter
        // runs through.
        for (int n = 1; n < 20; ++n) {
            // A new chart per round keeps the error bit and any stored primitives of the last
            // round out of this one. It is set up before the failure is armed, so the count starts
            // with the emitter's own allocations.
            ChartPtr chart = makeOutputChart();
            Chart* c = chart.get();
            setAttributes(c, &kTestLine, &kTestFill);
            failAllocation(n);
            e.emit(c);
            // The outcome is read first and the failure then disarmed, so the checks below cannot
            // run into it.
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                EXPECT_EQ(c->stateFlags & 0x800, 0u) << e.name;
                break;
            }
            EXPECT_NE(c->stateFlags & 0x800, 0u) << e.name << " failing allocation " << n;
            // The faces or points before the failure stay; the error bit
            // fails the computation as a whole.
            if (std::string(e.name) == "box" || std::string(e.name) == "trapezoid") continue;
            EXPECT_EQ(countPrimitives(c), 0) << e.name;
            EXPECT_EQ(c->registryCount, 0) << e.name;
        }
    }
}

// The buffer takes 1024 points before it has to grow, so the failure hits the next push. That push
// returns 0 and leaves the count alone. The final call with 2 closes the run and stores it as one
// primitive, which still holds the 1024 points.
TEST(OutputMemory, TheGrowingPointBufferKeepsItsPoints) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributeRecord(c, &kTestLine);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(pushPolylinePoint(c, i, i, 0, 0, 1), 1);
    failAllocation(1);
    EXPECT_EQ(pushPolylinePoint(c, 5000, 0, 0, 0, 1), 0);
    failAllocation(0);
    EXPECT_NE(c->stateFlags & 0x800, 0u);
    EXPECT_EQ(c->pointCount, 1024);
    EXPECT_EQ(pushPolylinePoint(c, 0, 0, 0, 0, 2), 1);
    EXPECT_EQ(getPrimitive(c, 1)->pointCount, 1024);
}

// The chart is made before the failure is armed, so n counts the allocations of beginChartOutput
// alone. After a failure both pointers must be null again, so that nothing half built stays
// attached to the chart.
TEST(OutputMemory, BeginLeavesNothingBehind) {
    for (int n = 1; n < 5; ++n) {
        ChartPtr chart = makeChart(1, 1);
        failAllocation(n);
        const int result = beginChartOutput(chart.get());
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(chart->primitives, nullptr);
        EXPECT_EQ(chart->workPointer, nullptr);
    }
}

} // namespace

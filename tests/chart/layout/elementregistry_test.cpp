// Element identifiers and the element registry.
#include <gtest/gtest.h>

#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/model/chart.h"
#include "outputfixture.h"

namespace {

// The base depends on the group: 10000 for group 1, 30000 for 3, 30100 for 4, 30600 for 9 and
// 30700 for 10. Group 0 adds nothing, so 22001 passes through unchanged.
TEST(SetElementId, GroupBasePlusIndex) {
    struct Case {
        int16_t index, group, id;
    };
    const Case cases[] = {{4, 3, 30004}, {1, 9, 30601},   {53, 1, 10053},   {22, 0, 22},
                          {5, 4, 30105}, {21, 10, 30721}, {22001, 0, 22001}};
    ChartPtr chart = makeOutputChart();
    // The row with 22001 must stay last, because the line emitted after the loop takes whatever
    // identifier the final call left in the chart.
    for (const Case& c : cases) {
        setElementId(chart.get(), c.index, c.group);
        EXPECT_EQ(chart->currentElementId, c.id) << c.index << " in group " << c.group;
    }
    // Every primitive stored afterwards carries it.
    setAttributeRecord(chart.get(), &kTestLine);
    emitLine(chart.get(), 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(getPrimitive(chart.get(), 1)->elementId, 22001);
}

TEST(RegisterElement, TheTenthRegistrationGrowsTheArray) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    // Entries count from 1, so nine of them already use up a capacity of ten and the tenth has to
    // double the array.
    for (int i = 1; i <= 9; ++i) registerCurveElement(c, i, 0);
    EXPECT_EQ(c->registryCapacity, 10);
    EXPECT_EQ(c->registryCount, 9);
    registerCurveElement(c, 10, 0);
    EXPECT_EQ(c->registryCapacity, 20);
    EXPECT_EQ(c->registryCount, 10);
    const ElementRegistryEntry& e = c->registry[10];
    // Curve 1 has identifier 22, so curve 10 has 22 + 9 = 31.
    EXPECT_EQ(e.id, 31);
    EXPECT_EQ(e.value, 3);
    EXPECT_EQ(e.parentId, 0); // groupSwitches 0x02 is clear
    EXPECT_EQ(e.flags, 0x1000);
    EXPECT_EQ(c->registry[1].id, 22);
}

TEST(RegisterElement, PartGroupSwitches) {
    struct Case {
        int16_t switches;
        int16_t index;
        int16_t parent;
        bool stored;
        int16_t storedParent;
        int32_t flags;
    };
    // The caller passes flags 5. Parent 20000 adds 0x1000 and parent 23100 adds 0x20000000, even
    // where the switches make the stored parent 0. Parent 23100 is kept only with switch 0x10,
    // while parent 22001 is kept without a switch.
    const Case cases[] = {
        {0x00, 22000, 0, false, 0, 0},
        {0x04, 22000, 0, true, 0, 5},
        {0x00, 5, 23100, true, 0, 0x20000005},
        {0x10, 5, 23100, true, 23100, 0x20000005},
        {0x08, 23000, 20000, true, 0, 0x1005},
        {0x00, 20000, 0, false, 0, 0},
        {0x02, 30004, 20000, true, 20000, 0x1005},
        {0x00, 7, 22001, true, 22001, 5},
    };
    for (const Case& k : cases) {
        ChartPtr chart = makeOutputChart();
        chart->groupSwitches = k.switches;
        registerElement(chart.get(), k.index, 0, 2, 5, k.parent);
        ASSERT_EQ(chart->registryCount, k.stored ? 1 : 0) << k.index;
        if (!k.stored) continue;
        EXPECT_EQ(chart->registry[1].parentId, k.storedParent) << k.index;
        EXPECT_EQ(chart->registry[1].flags, k.flags) << k.index;
        EXPECT_EQ(chart->registry[1].id, k.index);
        EXPECT_EQ(chart->registry[1].value, 2);
    }
}

TEST(RegisterElement, DuplicatesAreKeptAndMeasuringStoresNothing) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    registerElement(c, 4, 3, 4, 0, 0);
    registerElement(c, 4, 3, 4, 1, 0);
    EXPECT_EQ(c->registryCount, 2);
    EXPECT_EQ(c->registry[1].id, 30004);
    EXPECT_EQ(c->registry[2].id, 30004);
    // With 0x400 set the call returns without an entry, so the count stays at the two duplicates.
    c->stateFlags |= 0x400;
    registerElement(c, 5, 3, 4, 0, 0);
    EXPECT_EQ(c->registryCount, 2);
}

TEST(RegisterElement, ManyRegistrationsStayLinear) {
    ChartPtr chart = makeOutputChart();
    for (int i = 0; i < 30000; ++i) registerElement(chart.get(), 1, 0, 0, 0, 0);
    EXPECT_EQ(chart->registryCount, 30000);
    EXPECT_GT(chart->registryCapacity, 30000);
    // The 16-bit count cannot pass its limit: further entries are refused
    // as a failed allocation.
    for (int i = 0; i < 3000; ++i) registerElement(chart.get(), 1, 0, 0, 0, 0);
    // 30000 + 3000 calls ask for 33000 entries, and the count stops at 32766. Refusals show only
    // in state bit 0x800, as the loop gets no result to test.
    EXPECT_EQ(chart->registryCount, INT16_MAX - 1);
    EXPECT_NE(chart->stateFlags & 0x800, 0u);
}

} // namespace

// The internal clipboard releases its charts and its elements through their
// owners when the program ends.
#include <gtest/gtest.h>

#include <vector>

#include "graph/editor/internalclipboard.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/elementclass.h"
#include "graph/model/recordlist.h"

namespace {

// Both callbacks append here, so the order of release can be compared as well as the set. It sits
// at file scope because neither callback gets a pointer to test state.
std::vector<const void*> released;

int destroyCounted(GraphDocument*, GraphElement* element) {
    released.push_back(element);
    return 1;
}
void freeCounted(Chart* chart) { released.push_back(chart); }

constexpr ElementClass kCountedClass{.destroy = destroyCounted};
constexpr GraphChartOps kCountingOps{.freeChart = freeCounted};
constexpr uint8_t kCountedType = 90;

} // namespace

TEST(InternalClipboard, TheEndReleasesEveryChartAndElementThroughItsOwner) {
    // The list outlives a test, so a repeated run would otherwise start with old entries.
    released.clear();
    installElementClass(kCountedType, &kCountedClass);
    setGraphChartOps(&kCountingOps);
    ASSERT_EQ(initInternalClipboard(), 1);
    ASSERT_NE(clipboardElements, nullptr);
    std::vector<const void*> expected;
    int charts[2];
    for (int& c : charts) {
        // The address of a local int serves as the chart pointer; freeCounted records it and does
        // not read through it.
        void* chart = &c;
        ASSERT_EQ(appendArrayItem(&clipboardCharts, &chart), 1);
        expected.push_back(chart);
    }
    for (int i = 0; i < 3; ++i) {
        auto* e = static_cast<GraphElement*>(appendRecord(clipboardElements, sizeof(GraphElement)));
        ASSERT_NE(e, nullptr);
        e->type = kCountedType;
        expected.push_back(e);
    }
    freeInternalClipboard();
    // Two charts come first, then three elements in the order they were appended.
    EXPECT_EQ(released, expected);
    EXPECT_EQ(clipboardElements, nullptr);
    EXPECT_EQ(clipboardCharts.count, 0);
    // Ending again, or without a start, does nothing.
    freeInternalClipboard();
    EXPECT_EQ(released.size(), expected.size());
    // Both tables are global; resetting them keeps the counting callbacks out of later tests.
    setGraphChartOps(nullptr);
    clearElementClasses();
}

// Deep copy, release and exchange of charts and of their sub-records.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/kindchangeparameters.h"
#include "chartfixture.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "tests/support/allocfail.h"
#include "graph/model/recordlist.h"

namespace {

// The record's bytes with every owned pointer, the drawn-item lists and the
// work pointers that a copy clears set to null.
std::vector<unsigned char> normalisedImage(Chart* chart) {
    // The pointers are nulled in a byte image, so the chart itself stays usable and keeps its
    // blocks.
    std::vector<unsigned char> image(sizeof(Chart));
    std::memcpy(image.data(), chart, sizeof(Chart));
    auto clear = [&](const void* field) {
        // The field's address becomes an offset into the record, and the same place in the image
        // is nulled.
        const auto offset = static_cast<const unsigned char*>(field) - reinterpret_cast<unsigned char*>(chart);
        // A slot may lie in a block outside the record, where the offset has no meaning for the
        // image; such slots are skipped.
        if (offset >= 0 && offset + sizeof(void*) <= sizeof(Chart))
            std::memset(image.data() + offset, 0, sizeof(void*));
    };
    // Two deep copies must differ in these pointers, so they would hide a real difference between
    // plain fields.
    for (const CopiedBlock& block : listOwnedBlocks(chart)) clear(block.slot);
    for (ChartAxis& axis : chart->axes) {
        clear(&axis.drawnItems);
        clear(&axis.drawnItems2);
    }
    clear(&chart->layoutCache);
    clear(&chart->workPointer);
    clear(&chart->workPointer2);
    return image;
}

// The copy equals the original field for field and holds its own blocks.
void expectDeepEqual(Chart* original, Chart* copy) {
    const std::vector<unsigned char> imageA = normalisedImage(original);
    const std::vector<unsigned char> imageB = normalisedImage(copy);
    // Finding the first unequal byte gives the failure message an offset, from which the field can
    // be looked up.
    size_t firstDifference = 0;
    while (firstDifference < imageA.size() && imageA[firstDifference] == imageB[firstDifference]) ++firstDifference;
    EXPECT_EQ(firstDifference, imageA.size()) << "record fields differ at byte offset " << firstDifference;
    std::vector<CopiedBlock> a = listOwnedBlocks(original);
    std::vector<CopiedBlock> b = listOwnedBlocks(copy);
    // The two lists are compared by index from here on, so they must have the same length. The
    // assertion leaves only this helper, not the calling test.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        void* pa = *a[i].slot;
        void* pb = *b[i].slot;
        // A block missing on one side stops the comparison, because the code below reads both
        // pointers.
        ASSERT_EQ(pa == nullptr, pb == nullptr) << "block " << i;
        if (!pa) continue;
        EXPECT_NE(pa, pb) << "block " << i << " is shared";
        switch (a[i].kind) {
            case BlockKind::text: EXPECT_STREQ(static_cast<char*>(pa), static_cast<char*>(pb)) << "block " << i; break;
            case BlockKind::bytes:
                EXPECT_EQ(a[i].bytes, b[i].bytes);
                EXPECT_EQ(0, std::memcmp(pa, pb, a[i].bytes)) << "block " << i;
                break;
            case BlockKind::numberMatrix:
                // A matrix is reached through a table of row pointers, which differ between
                // copies, so the values are compared row by row.
                for (int32_t r = 0; r < a[i].rows; ++r)
                    EXPECT_EQ(0, std::memcmp(static_cast<double**>(pa)[r], static_cast<double**>(pb)[r],
                                             a[i].columns * sizeof(double)))
                        << "matrix row " << r;
                break;
            // For a container only the separate address is checked at this point.
            case BlockKind::container: break;
        }
    }
    for (int16_t k = 0; k < original->dataStore.linkCount; ++k) {
        EXPECT_EQ(original->dataStore.links[k].firstLine, copy->dataStore.links[k].firstLine);
        EXPECT_EQ(original->dataStore.links[k].lastLine, copy->dataStore.links[k].lastLine);
    }
}

// Gathers the pointers in a set so that a block shared between two different slots is found too;
// expectDeepEqual compares only slots of the same index.
std::set<void*> ownedPointers(Chart* chart) {
    std::set<void*> pointers;
    for (const CopiedBlock& block : listOwnedBlocks(chart))
        if (*block.slot) pointers.insert(*block.slot);
    for (ChartAxis& axis : chart->axes) {
        if (axis.drawnItems) pointers.insert(axis.drawnItems);
        if (axis.drawnItems2) pointers.insert(axis.drawnItems2);
    }
    return pointers;
}

int32_t sumOfTextBytes(Chart* chart) {
    int32_t sum = 0;
    for (const CopiedBlock& block : listOwnedBlocks(chart))
        if (block.kind == BlockKind::text && *block.slot) sum += std::strlen(static_cast<char*>(*block.slot)) + 1;
    return sum;
}

TEST(CloneChart, PopulatedCopyEqualsOriginalAndSharesNoOwnedBlock) {
    Chart* original = newPopulatedChart(1);
    int32_t counter = 0;
    Chart* copy = cloneChart(original, &counter);
    ASSERT_NE(copy, nullptr);
    expectDeepEqual(original, copy);

    std::set<void*> mine = ownedPointers(original);
    for (void* p : ownedPointers(copy)) EXPECT_EQ(mine.count(p), 0u) << "shared block " << p;
    // A populated chart owns more than its record, so the counter must go beyond the size of the
    // record alone.
    EXPECT_GT(counter, static_cast<int32_t>(sizeof(Chart)));

    // What the copy shares with its source, and the pointers it clears.
    EXPECT_EQ(copy->primitives, original->primitives);
    EXPECT_EQ(copy->registry, original->registry);
    EXPECT_EQ(copy->points, original->points);
    EXPECT_EQ(copy->userSymbols.data, original->userSymbols.data);
    EXPECT_EQ(copy->wordList.data, original->wordList.data);
    EXPECT_EQ(copy->curveObjects[3].data, original->curveObjects[3].data);
    EXPECT_EQ(copy->owner, original->owner);
    for (ChartAxis& axis : copy->axes) {
        EXPECT_EQ(axis.drawnItems, nullptr);
        EXPECT_EQ(axis.drawnItems2, nullptr);
    }

    // The copy goes through freeChart, which leaves the parts shared with the source; destroyChart
    // releases those once, with the original. Calling destroyChart on both would release them
    // twice.
    freeChart(copy, 1);
    destroyChart(original);
}

TEST(CloneChart, AFreedChartTakesItsKindChangeMarkWithIt) {
    // A kind change marks a chart for its next computation; a chart freed
    // before it leaves no mark that a later record at its address would take.
    Chart* chart = newPopulatedChart(1);
    Chart* kept = newPopulatedChart(1);
    markKindChangeParameters(chart);
    markKindChangeParameters(kept);
    // The address is kept as a number because the pointer may not be used once the chart is freed.
    // It serves below as a key for the lookup, and the test never reads through it.
    const auto address = reinterpret_cast<uintptr_t>(chart);
    destroyChart(chart);
    EXPECT_FALSE(takeKindChangeParameters(reinterpret_cast<const Chart*>(address)));
    EXPECT_TRUE(takeKindChangeParameters(kept)) << "a chart kept keeps its mark";
    destroyChart(kept);
}

TEST(CloneChart, ReleasingTheOriginalLeavesTheCopyIntact) {
    Chart* original = newPopulatedChart(2);
    Chart* copy = cloneChart(original, nullptr);
    // Once the original's blocks are released it can no longer serve as a reference, so a second
    // copy takes that role.
    Chart* witness = cloneChart(original, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(witness, nullptr);
    // The 0 keeps the record itself, which destroyChart needs later to reach the shared parts.
    freeChart(original, 0);
    expectDeepEqual(witness, copy); // reads every block of the copy
    destroyChart(original);         // the shared parts go once, with the original
    freeChart(copy, 1);
    freeChart(witness, 1);
}

TEST(CloneChart, ReleasingTheCopyLeavesTheOriginalIntact) {
    Chart* original = newPopulatedChart(2);
    Chart* copy = cloneChart(original, nullptr);
    Chart* witness = cloneChart(original, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(witness, nullptr);
    freeChart(copy, 1);
    expectDeepEqual(witness, original);
    // The list of primitives is shared with the copy, so its one record shows that freeing the
    // copy did not take it along.
    EXPECT_EQ(countRecords(original->primitives, 0), 1);
    freeChart(witness, 1);
    destroyChart(original);
}

TEST(CloneChart, CounterHoldsRecordFitAndTexts) {
    Chart* chart = newDefaultChart();
    // The fit is the one block added by hand, which keeps the expected total exact: record, fit
    // and texts. The pointer and hasFit are set together.
    chart->slots[2].fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
    chart->slots[2].hasFit = 1;
    int32_t counter = 0;
    Chart* copy = cloneChart(chart, &counter);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(counter, static_cast<int32_t>(sizeof(Chart) + sizeof(CurveFit)) + sumOfTextBytes(chart));
    EXPECT_GT(sumOfTextBytes(chart), 0);
    expectDeepEqual(chart, copy);
    freeChart(copy, 1);
    destroyChart(chart);
}

TEST(CloneChart, DefaultChartCopiesWithoutStoreBlocks) {
    Chart* chart = newDefaultChart();
    Chart* copy = cloneChart(chart, nullptr);
    ASSERT_NE(copy, nullptr);
    // Blocks absent from the source must be null in the copy, not allocated with no content.
    EXPECT_EQ(copy->dataStore.cells, nullptr);
    EXPECT_EQ(copy->dataStore.rowNames, nullptr);
    EXPECT_EQ(copy->places, nullptr);
    EXPECT_EQ(copy->placeOffsets, nullptr);
    expectDeepEqual(chart, copy);
    freeChart(copy, 1);
    destroyChart(chart);
}

TEST(CloneChart, StoreWithNamesButNoCellsIsNotShared) {
    Chart* chart = newPopulatedChart(3);
    // Only the cells go; the row names stay. A copy that looked at the cells alone to decide
    // whether the store holds anything would carry over the source's pointer to the names.
    freeDataStore(&chart->dataStore, 0, storeparts::cells);
    Chart* copy = cloneChart(chart, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->dataStore.rowNames, nullptr);
    EXPECT_NE(copy->dataStore.rowNames, chart->dataStore.rowNames);
    expectDeepEqual(chart, copy);
    freeChart(copy, 1);
    destroyChart(chart);
}

TEST(FreeChart, LeavesSharedPartsAndClearsOwnedPointers) {
    Chart* chart = newPopulatedChart(4);
    RecordList* primitives = chart->primitives;
    freeChart(chart, 0);
    for (const CopiedBlock& block : listOwnedBlocks(chart)) EXPECT_EQ(*block.slot, nullptr);
    // The count must fall with its block, or a later reader would walk places that are gone.
    EXPECT_EQ(chart->placeCount, 0);
    EXPECT_EQ(chart->primitives, primitives);
    EXPECT_EQ(countRecords(chart->primitives, 0), 1);
    freeChart(chart, 0); // a second release finds nothing to release
    destroyChart(chart);
}

TEST(SwapCharts, ExchangesWholeRecordsAndSwapsBack) {
    Chart* a = newPopulatedChart(5);
    Chart* b = newDefaultChart();
    // A text of its own makes the exchange visible, since b is otherwise a default chart.
    setString(&b->tableName, "other.qtf");
    std::vector<unsigned char> imageA(sizeof(Chart)), imageB(sizeof(Chart));
    // The images include the pointers, so equality after the swap shows that the records moved as
    // bytes and no block was copied.
    std::memcpy(imageA.data(), a, sizeof(Chart));
    std::memcpy(imageB.data(), b, sizeof(Chart));
    char* tableNameA = a->tableName;

    ASSERT_EQ(swapCharts(a, b), 1);
    EXPECT_EQ(0, std::memcmp(a, imageB.data(), sizeof(Chart)));
    EXPECT_EQ(0, std::memcmp(b, imageA.data(), sizeof(Chart)));
    EXPECT_EQ(b->tableName, tableNameA); // owned blocks move with their record
    EXPECT_STREQ(a->tableName, "other.qtf");

    // A second swap must undo the first exactly, down to the pointer values.
    ASSERT_EQ(swapCharts(a, b), 1);
    EXPECT_EQ(0, std::memcmp(a, imageA.data(), sizeof(Chart)));
    EXPECT_EQ(0, std::memcmp(b, imageB.data(), sizeof(Chart)));
    destroyChart(a);
    destroyChart(b);
}

TEST(CopyCurve, AllocatesCountsAndReleases) {
    Chart* chart = newPopulatedChart(6);
    const ChartCurve& source = chart->slots[5];
    int32_t counter = 0;
    ChartCurve* copy = copyCurve(nullptr, &source, &counter, 1);
    ASSERT_NE(copy, nullptr);
    // The 4 stands for the terminators of the four texts, which the counter includes.
    const int32_t texts = std::strlen(source.legendText) + std::strlen(source.curveText) +
                          std::strlen(source.valueLabels.prefix) + std::strlen(source.valueLabels.suffix) + 4;
    EXPECT_EQ(counter, static_cast<int32_t>(sizeof(ChartCurve) + sizeof(CurveFilter) + sizeof(CurveFit)) + texts);
    EXPECT_NE(copy->fit, source.fit);
    EXPECT_EQ(copy->fit->coefficients[1], source.fit->coefficients[1]);
    EXPECT_STREQ(copy->legendText, source.legendText);
    // The 1 frees the record as well, since copyCurve allocated it when given a null destination.
    freeCurveParts(copy, 1);
    destroyChart(chart);
}

TEST(AssignCurve, ReplacesDestinationBlocks) {
    Chart* chart = newPopulatedChart(7);
    // The destination already has a text and a fit. The old blocks have to be released and the new
    // ones must be its own, or releasing the chart would free a block twice.
    ASSERT_EQ(assignCurve(&chart->slots[1], &chart->slots[9]), 1);
    EXPECT_STREQ(chart->slots[1].legendText, chart->slots[9].legendText);
    EXPECT_NE(chart->slots[1].legendText, chart->slots[9].legendText);
    EXPECT_NE(chart->slots[1].fit, chart->slots[9].fit);
    EXPECT_EQ(chart->slots[1].yColumn, chart->slots[9].yColumn);
    // without a fit the destination's fit goes
    freeMem(chart->slots[9].fit);
    chart->slots[9].fit = nullptr;
    chart->slots[9].hasFit = 0;
    ASSERT_EQ(assignCurve(&chart->slots[1], &chart->slots[9]), 1);
    EXPECT_EQ(chart->slots[1].fit, nullptr);
    EXPECT_EQ(chart->slots[1].hasFit, 0);
    destroyChart(chart);
}

TEST(CopyAxis, NeverCarriesDrawnItems) {
    Chart* chart = newPopulatedChart(8);
    const ChartAxis& source = chart->axes[3];
    // Without drawn items in the source, the null checks on the copy would prove nothing.
    ASSERT_NE(source.drawnItems, nullptr);
    int32_t counter = 0;
    ChartAxis* copy = copyAxis(nullptr, &source, &counter, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->drawnItems, nullptr);
    EXPECT_EQ(copy->drawnItems2, nullptr);
    EXPECT_EQ(copy->tickSets[1].values.count, source.tickSets[1].values.count);
    EXPECT_NE(copy->tickSets[1].values.values, source.tickSets[1].values.values);
    EXPECT_EQ(copy->tickSets[1].values.values[2], source.tickSets[1].values.values[2]);
    EXPECT_STREQ(copy->marks[2].text, source.marks[2].text);
    // Only the numbers are added up: lists of 3 and 4 values would make 56 bytes. The counter must
    // exceed record and numbers together, because the texts come on top.
    const int32_t values = (source.tickSets[0].values.count + source.tickSets[1].values.count) * sizeof(double);
    EXPECT_GT(counter, static_cast<int32_t>(sizeof(ChartAxis)) + values);
    freeAxisParts(copy, 1);
    destroyChart(chart);
}

TEST(CopyValueList, EmptyListsGetNoValues) {
    double value = 1.0;
    // Three forms of an empty list: no count, no pointer and a negative count.
    const ValueList cases[] = {{0, &value}, {3, nullptr}, {-2, &value}};
    for (const ValueList& source : cases) {
        // The destination starts with a count and a pointer to a local variable, so both must be
        // overwritten, and the old pointer must not be freed.
        ValueList copy = {9, &value};
        int32_t counter = 0;
        ASSERT_EQ(copyValueList(&copy, &source, &counter), 1);
        EXPECT_EQ(copy.count, 0);
        EXPECT_EQ(copy.values, nullptr);
        EXPECT_EQ(counter, 0);
    }
}

TEST(AssignAxis, ReleasesTheDestinationsBlocksAndDrawnItems) {
    Chart* chart = newPopulatedChart(9);
    ASSERT_EQ(assignAxis(&chart->axes[0], &chart->axes[4]), 1);
    EXPECT_STREQ(chart->axes[0].titleText, chart->axes[4].titleText);
    // Axis 0 had drawn items for its old content; they may not stay once it shows the content of
    // axis 4.
    EXPECT_EQ(chart->axes[0].drawnItems, nullptr);
    EXPECT_EQ(chart->axes[0].maximum, chart->axes[4].maximum);
    destroyChart(chart); // leak check covers the old blocks of axis 0
}

TEST(CurveSet, SnapshotRestoresCurves) {
    Chart* chart = newPopulatedChart(10);
    // The snapshot records the curve count, and assignCurveSet accepts the set only for a chart
    // with the same count.
    chart->curveCount = 5;
    int32_t counter = 0;
    CurveSet* set = copyCurveSet(nullptr, chart, &counter, 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->curveCount, 5);
    EXPECT_GE(counter, static_cast<int32_t>(sizeof(CurveSet)));
    // One change replaces an owned text and the next a plain field outside the slots, so the
    // restore is tested for both.
    setString(&chart->slots[3].legendText, "changed");
    chart->templateCurve.options = 0xABC;
    ASSERT_EQ(assignCurveSet(chart, set), 1);
    EXPECT_STREQ(chart->slots[3].legendText, set->slots[3].legendText);
    EXPECT_EQ(chart->templateCurve.options, set->templateCurve.options);
    // The set keeps its own blocks after the assignment and is released separately from the chart.
    freeCurveSet(set, 1);
    destroyChart(chart);
}

TEST(CurveSet, CountMismatchChangesNothing) {
    Chart* chart = newPopulatedChart(11);
    chart->curveCount = 5;
    CurveSet* set = copyCurveSet(nullptr, chart, nullptr, 1);
    ASSERT_NE(set, nullptr);
    setString(&chart->slots[2].legendText, "changed");
    // The chart now has 6 curves against 5 in the set, which must be refused.
    chart->curveCount = 6;
    std::vector<unsigned char> before(sizeof(Chart));
    std::memcpy(before.data(), chart, sizeof(Chart));
    EXPECT_EQ(assignCurveSet(chart, set), 0);
    // Equal bytes, pointers included, show that no block was replaced; the text check that follows
    // covers what one of those pointers leads to.
    EXPECT_EQ(0, std::memcmp(before.data(), chart, sizeof(Chart)));
    EXPECT_STREQ(chart->slots[2].legendText, "changed");
    freeCurveSet(set, 1);
    destroyChart(chart);
}

TEST(AxisSet, SnapshotRestoresAxes) {
    Chart* chart = newPopulatedChart(12);
    AxisSet* set = copyAxisSet(nullptr, chart->axes, nullptr, 1);
    ASSERT_NE(set, nullptr);
    setString(&chart->axes[7].titleText, "changed");
    chart->axes[7].maximum = -1;
    ASSERT_EQ(assignAxisSet(chart->axes, set), 1);
    EXPECT_STREQ(chart->axes[7].titleText, set->axes[7].titleText);
    EXPECT_EQ(chart->axes[7].maximum, set->axes[7].maximum);
    freeAxisSet(set, 1);
    destroyChart(chart);
}

// Memory that runs out at any copy leaves all 21 axes as they were, never
// a mixture of the old and the new.
TEST(AxisSet, FailedAssignChangesNoAxis) {
    Chart* chart = newPopulatedChart(12);
    AxisSet* set = copyAxisSet(nullptr, chart->axes, nullptr, 1);
    ASSERT_NE(set, nullptr);
    for (ChartAxis& a : set->axes) setString(&a.titleText, "new");
    // With one text on all axes of the chart and another on all those of the set, a single axis
    // assigned too early shows up.
    for (ChartAxis& a : chart->axes) setString(&a.titleText, "old");
    int failures = 0;
    // Round k makes the k-th allocation fail, so the point of failure moves one step further each
    // time. The loop ends at the first round that gets by without a failure; 200 is only a limit.
    for (int32_t k = 1; k <= 200; ++k) {
        failAllocation(k);
        const int result = assignAxisSet(chart->axes, set);
        const bool failed = allocationFailed();
        // The failure is switched off after its result has been read, so it cannot hit allocations
        // outside the assignment.
        failAllocation(0);
        const char* expected = result ? "new" : "old";
        for (const ChartAxis& a : chart->axes) ASSERT_STREQ(a.titleText, expected) << k;
        if (!failed) break;
        ++failures;
        EXPECT_EQ(result, 0);
    }
    // More failures than axes means that the run went on well beyond the first axis.
    EXPECT_GT(failures, kChartAxisCount);
    freeAxisSet(set, 1);
    destroyChart(chart);
}

TEST(TableLayout, CopyAndSwap) {
    TableChartLayout a{}, b{};
    a.values[2] = 4.5;
    a.flags = 0x1037;
    b.index1 = 7;
    int32_t counter = 0;
    TableChartLayout* copy = copyTableLayout(nullptr, &a, &counter, 1);
    ASSERT_NE(copy, nullptr);
    // The counter holds the layout alone, with no further blocks, so freeMem is enough to release
    // the copy.
    EXPECT_EQ(counter, static_cast<int32_t>(sizeof(TableChartLayout)));
    EXPECT_EQ(0, std::memcmp(copy, &a, sizeof a));
    EXPECT_EQ(swapTableLayouts(&a, &b), 1);
    EXPECT_EQ(a.index1, 7);
    EXPECT_EQ(b.flags, 0x1037);
    freeMem(copy);
}

} // namespace

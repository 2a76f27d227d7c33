// Label records copied field by field, and axis item lists merged into the
// output list: every record or all but two element ids, object references
// moved with their elements, nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "chart/layout/axisitems.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/model/chart.h"
#include "chart/model/labelformat.h"
#include "framework/base/memory.h"
#include "graph/model/element.h"
#include "graph/model/elementclass.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"
#include "tests/support/allocfail.h"

namespace {

int gDestroyed = 0;
// Frees the element as well as counting it. The memory comes from allocMem in newCountedElement,
// so freeMem is its counterpart.
int destroyCounted(GraphDocument*, GraphElement* element) {
    ++gDestroyed;
    freeMem(element);
    return 1;
}
// Ties newCountedElement to kCountedClass: a test must install the class under this number before
// it lets an element be released, or the count says nothing.
constexpr uint8_t kCountedType = 78;
const ElementClass kCountedClass = [] {
    ElementClass row{};
    row.destroy = destroyCounted;
    return row;
}();

GraphElement* newCountedElement() {
    auto* e = static_cast<GraphElement*>(allocMem(sizeof(GraphElement) + 16));
    e->type = kCountedType;
    return e;
}

// A private item list as an axis builds it: the chart's output list is
// switched to a fresh list while the items are emitted.
RecordList* buildItems(Chart* chart, std::initializer_list<int16_t> ids) {
    RecordList* saved = chart->primitives;
    RecordList* items = newRecordList();
    chart->primitives = items;
    setAttributes(chart, &kTestLine, nullptr);
    // Numbers the records from 0 and doubles as their x, so that a record can be recognised after
    // a merge: the fourth one starts at x 3.
    int32_t x = 0;
    for (int16_t id : ids) {
        chart->currentElementId = id;
        if (id == 9) {
            emitObjectReference(chart, x, 0, 0, x + 1, 1, newCountedElement());
        } else {
            emitLine(chart, x, 0, 0, x + 10, 0, 0);
        }
        ++x;
    }
    // Without this the chart would go on emitting into the private list, and the merge would be
    // asked to move a list into itself.
    chart->primitives = saved;
    return items;
}

TEST(MergeAxisItems, BothIdsZeroMovesEveryRecord) {
    installElementClass(kCountedType, &kCountedClass);
    gDestroyed = 0;
    {
        ChartPtr chart = makeOutputChart();
        setAttributes(chart.get(), &kTestLine, nullptr);
        emitLine(chart.get(), 0, 0, 0, 1, 1, 0);
        // One line is already in the output, so the merged records must follow it as numbers 2 to
        // 5, in the order given. The record with id 0 must move too, although 0 is also what the
        // call passes for both ids.
        RecordList* items = buildItems(chart.get(), {4, 0, 9, 5});
        EXPECT_EQ(mergeAxisItems(chart.get(), items, 0, 0), 1);
        ASSERT_EQ(countPrimitives(chart.get()), 5);
        EXPECT_EQ(getPrimitive(chart.get(), 2)->elementId, 4);
        EXPECT_EQ(getPrimitive(chart.get(), 3)->elementId, 0);
        EXPECT_EQ(getPrimitive(chart.get(), 4)->elementId, 9);
        EXPECT_NE(getPrimitive(chart.get(), 4)->object, nullptr);
        EXPECT_EQ(getPrimitive(chart.get(), 5)->elementId, 5);
        const std::vector<ChartPoint> last = pointsOf(getPrimitive(chart.get(), 5));
        // Taking the smaller x keeps the check free of the order in which a line stores its two
        // ends; 3 marks the fourth item.
        EXPECT_EQ(std::min(last[0].x, last[1].x), 3);
        EXPECT_EQ(gDestroyed, 0);
    }
    // The element went with its record and is released once, with the output.
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(mergeAxisItems(makeOutputChart().get(), nullptr, 1, 2), 1);
}

TEST(MergeAxisItems, RecordsOfTheTwoIdsStayOutAndAreReleased) {
    installElementClass(kCountedType, &kCountedClass);
    gDestroyed = 0;
    {
        ChartPtr chart = makeOutputChart();
        // Id 4 stands first and last, so leaving out has to cover every occurrence: of the five
        // records only 5 and 6 remain, in their order.
        RecordList* items = buildItems(chart.get(), {4, 9, 5, 6, 4});
        EXPECT_EQ(mergeAxisItems(chart.get(), items, 4, 9), 1);
        ASSERT_EQ(countPrimitives(chart.get()), 2);
        EXPECT_EQ(getPrimitive(chart.get(), 1)->elementId, 5);
        EXPECT_EQ(getPrimitive(chart.get(), 2)->elementId, 6);
        // The left-out object reference's element is released with the list.
        EXPECT_EQ(gDestroyed, 1);
    }
    EXPECT_EQ(gDestroyed, 1);
}

TEST(MergeAxisItems, LackOfMemorySetsTheErrorBitAndLeaksNothing) {
    installElementClass(kCountedType, &kCountedClass);
    // Each pass lets a later allocation fail. The loop ends at the first n for which the merge ran
    // through without reaching the failing allocation.
    for (int n = 1; n < 20; ++n) {
        gDestroyed = 0;
        {
            ChartPtr chart = makeOutputChart();
            setAttributes(chart.get(), &kTestLine, nullptr);
            // The output list already holds kRecordListStep records before the merge, so the two
            // new ones do not go into an empty list.
            for (int k = 0; k < kRecordListStep; ++k) emitLine(chart.get(), 0, 0, 0, 1, 1, 0);
            RecordList* items = buildItems(chart.get(), {4, 9});
            failAllocation(n);
            mergeAxisItems(chart.get(), items, 0, 0);
            // Read before failAllocation(0) switches the failing off, and before the checks below
            // can allocate anything themselves.
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                EXPECT_EQ(countPrimitives(chart.get()), kRecordListStep + 2);
                break;
            }
            EXPECT_TRUE(chart->stateFlags & chartstate::error) << n;
        }
        // Wherever the merge stopped, the element belongs to exactly one list: 0 here would be a
        // leak, 2 a double release. The chart is gone by now, so both lists have been released.
        EXPECT_EQ(gDestroyed, 1) << n;
    }
}

TEST(LabelRecords, CopiesOfNumberFormatsAndTexts) {
    NumberLabelFormat a{};
    a.decimals = 3;
    a.digits = 5;
    a.exponentForm = 1;
    a.exponent = -2;
    a.decimalSeparator = ',';
    a.value = 1;
    a.thousandsSeparator = '.';
    a.kept = 1;
    a.style.angle = 450;
    NumberLabelFormat b{};
    EXPECT_EQ(copyNumberFormat(&b, &a), 1);
    EXPECT_EQ(b.decimals, 3);
    EXPECT_EQ(b.digits, 5);
    EXPECT_EQ(b.exponentForm, 1);
    EXPECT_EQ(b.exponent, -2);
    EXPECT_EQ(b.decimalSeparator, ',');
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(b.thousandsSeparator, '.');
    EXPECT_EQ(b.kept, 0);        // not a number field
    EXPECT_EQ(b.style.angle, 0); // nor the style
    EXPECT_EQ(copyNumberFormat(&a, &a), 1);
    EXPECT_EQ(a.decimals, 3);

    // Null prefix and suffix copy as null; a copy onto itself changes nothing.
    NumberLabelFormat c{};
    // Unlike copyNumberFormat above, this one takes the style along, which is why the angle of 450
    // arrives.
    ASSERT_EQ(initTextStyleCopy(&c, &a), 1);
    EXPECT_EQ(c.prefix, nullptr);
    EXPECT_EQ(c.suffix, nullptr);
    EXPECT_EQ(c.style.angle, 450);
    a.prefix = static_cast<char*>(allocMem(4));
    // Three bytes and the terminating zero fill the 4 bytes allocated. The slash also ends the hex
    // escape; a hex digit such as b directly after E4 would be read as part of it.
    std::strcpy(a.prefix, "\xE4/b");
    char* const before = a.prefix;
    // Releasing the target's prefix before reading the source would destroy the text here, since
    // both are the same record. The pointer itself must survive.
    EXPECT_EQ(copyTextStyle(&a, &a), 1);
    EXPECT_EQ(a.prefix, before);
    EXPECT_STREQ(a.prefix, "\xE4/b");
    EXPECT_EQ(copyTextStyle(&c, &a), 1);
    EXPECT_STREQ(c.prefix, "\xE4/b");
    // The copy owns its own text, so the two freeTextStyle calls below release different memory.
    EXPECT_NE(c.prefix, a.prefix);
    EXPECT_EQ(c.suffix, nullptr);
    freeTextStyle(&a);
    freeTextStyle(&c);
    EXPECT_EQ(a.prefix, nullptr);
}

} // namespace

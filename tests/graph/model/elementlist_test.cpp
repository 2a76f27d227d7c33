/*
 * Tests how elements in a record list are copied, moved, measured and freed. Type 11 is a test
 * class whose record points to a block of its own, and its functions count their work in the
 * shared counters, so a test can tell whether that block was copied, shared or released. The
 * fixture installs the classes before elements are made and frees the document's list while they
 * are still installed. Positions in a list start at 1, and a deleted record keeps its place until
 * it is purged.
 */
#include "graph/model/elementlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/base/memory.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

// A test kind that owns a block outside its record, as bitmaps and texts do.
struct TestShape {
    // Has to stay first: shapeOf casts a GraphElement pointer to a TestShape pointer, so both must
    // start at the same address.
    GraphElement header;
    ElementLineAttr line;
    ElementFillAttr fill;
    char* owned; // allocMem block with a text; copied by copyOwnedData
};

struct Counters {
    int destroyed = 0;
    // Counts the destroy calls that found a block to free, so it can stay below destroyed.
    int released = 0;
    int boundsComputed = 0;
    bool failCopy = false;
};
// Global because class functions are plain function pointers and get no test object to write to.
Counters counters;

// Valid for records appended with sizeof(TestShape); a record of plain GraphElement size has
// nothing behind the header.
TestShape* shapeOf(GraphElement* e) { return reinterpret_cast<TestShape*>(e); }

// The extra byte holds the terminating zero, so "owned" takes 6 bytes. The block belongs to the
// record that stores it, and destroyShape frees it.
char* ownedText(const char* text) {
    auto* block = static_cast<char*>(allocMem(int32_t(std::strlen(text) + 1)));
    std::strcpy(block, text);
    return block;
}

// params must point to a Rect with the new bounds. The type leads later calls to kShapeClass. The
// extent is derived from the line and so is set after it.
GraphElement* createShape(GraphDocument* document, const void* params) {
    auto* shape = static_cast<TestShape*>(appendRecord(document->elements, sizeof(TestShape)));
    if (!shape) return nullptr;
    shape->header.type = 11;
    shape->header.bounds = *static_cast<const Rect*>(params);
    shape->line = {{10, 20, 30, 0}, 100, linebits::pack(0, 0, 1, 1)};
    shape->header.extent = lineExtent(shape->line);
    shape->owned = ownedText("owned");
    return &shape->header;
}

// Counts the release before clearing the pointer, so a second call would find no block to count.
// Without a document, as when a whole list is freed, the record is not marked.
int destroyShape(GraphDocument* document, GraphElement* element) {
    ++counters.destroyed;
    if (shapeOf(element)->owned) ++counters.released;
    freeMem(shapeOf(element)->owned);
    shapeOf(element)->owned = nullptr;
    if (document) markRecordDeleted(document->elements, element);
    return 1;
}

int drawShape(GraphDocument*, Vgc* vgc, GraphElement* element, const Rect*) {
    TestShape* shape = shapeOf(element);
    // Comes before drawRect, which draws with the attributes the context holds at that moment.
    setAttributesForDraw(vgc, &shape->line, &shape->fill);
    return drawRect(vgc, element->bounds);
}

// On entry the record is a byte copy whose owned still points to the original's block; a new block
// with the same text replaces it. On failure the pointer is left alone, so the copy still shares
// that block and must be dropped without destroy.
GraphElement* copyShapeData(GraphDocument*, GraphElement* element, int16_t) {
    if (counters.failCopy) return nullptr;
    shapeOf(element)->owned = ownedText(shapeOf(element)->owned);
    return element;
}

GraphElement* countBounds(GraphDocument*, GraphElement* element) {
    ++counters.boundsComputed;
    return element;
}

// destroy and copyOwnedData belong together: without the copy, two records would share one block
// and it would be freed twice.
const ElementClass kShapeClass = {
    .create = createShape,
    .destroy = destroyShape,
    .computeBounds = countBounds,
    .draw = drawShape,
    .copyOwnedData = copyShapeData,
    .nameId = ids::grapheditor::bitmap,
};
const ElementClass kGroupClass = {.computeBounds = countBounds, .nameId = ids::grapheditor::group};

class ElementListTest : public RecordingVgcTest {
protected:
    // The counters, the message answer and the preference are globals, reset so that no test sees
    // an earlier one's values.
    void SetUp() override {
        RecordingVgcTest::SetUp();
        counters = Counters{};
        setMessageAnswer(0);
        askBeforeChartPartChange = 1;
        clearElementClasses();
        installElementClass(11, &kShapeClass);
        installElementClass(64, &kGroupClass);
        installElementClass(65, &kGroupClass);
        document.elements = newRecordList();
    }
    // freeElementList finds destroyShape through the class table, so clearing the classes first
    // would leave the owned blocks unfreed.
    void TearDown() override {
        freeElementList(document.elements);
        clearElementClasses();
        RecordingVgcTest::TearDown();
    }

    // Goes through the class, so the element gets an owned block, a line and an extent. The flags
    // follow, as createShape does not set them.
    GraphElement* addShape(Rect bounds, uint8_t flags = 0) {
        GraphElement* e = createElement(11, &document, &bounds);
        EXPECT_NE(e, nullptr);
        e->flags = flags;
        return e;
    }
    // A plain element of any type (no class data).
    GraphElement* addPlain(uint8_t type, Rect bounds, uint8_t flags = 0, int32_t extent = 0) {
        // Makes room for a whole TestShape whatever the type, because destroyShape reads owned
        // from type 11 elements when the list is freed.
        auto* e = static_cast<GraphElement*>(appendRecord(document.elements, sizeof(TestShape)));
        e->type = type;
        e->bounds = bounds;
        e->flags = flags;
        e->extent = extent;
        return e;
    }

    GraphDocument document{};
};

} // namespace

TEST_F(ElementListTest, ElementsDrawThroughTheirClassIntoTheContext) {
    Vgc* vgc = openMapped(kDeviceGem, kRecordingDriver);
    ASSERT_NE(vgc, nullptr);
    GraphElement* e = addShape({1000, 2000, 3000, 4000});
    // Half the line width of 100.
    EXPECT_EQ(e->extent, 50);
    EXPECT_NE(drawElement(&document, vgc, e, nullptr), 0);
    ASSERT_FALSE(recorder.calls.empty());
    const DriverCall& call = recorder.calls.back();
    EXPECT_EQ(call.line.colour.red, 10);
    EXPECT_EQ(call.line.width, 100);
    EXPECT_FALSE(call.points.empty());
    // A group row without draw draws nothing.
    recorder.clear();
    GraphElement* group = addPlain(64, {0, 0, 10, 10});
    EXPECT_EQ(drawElement(&document, vgc, group, nullptr), 0);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ElementListTest, CopyGivesTheElementItsOwnData) {
    GraphElement* original = addShape({0, 0, 10, 10});
    RecordList* scratch = newRecordList();
    // Flags 0 ask for a copy, and target -1 puts it at the end of the list.
    GraphElement* copy = transferElement(&document, document.elements, document.elements, 1, 0, -1);
    ASSERT_NE(copy, nullptr); // copied within the document
    EXPECT_NE(shapeOf(copy)->owned, shapeOf(original)->owned);
    EXPECT_STREQ(shapeOf(copy)->owned, "owned");
    GraphElement* other = transferElement(&document, document.elements, scratch, 1, 0, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(countRecords(scratch, 0), 1);
    EXPECT_EQ(freeElementList(scratch), 1);
    EXPECT_EQ(counters.released, 1);
    // The document's two elements still own their texts (freed in TearDown).
    EXPECT_STREQ(shapeOf(static_cast<GraphElement*>(getRecord(document.elements, 1)))->owned, "owned");
}

TEST_F(ElementListTest, FailedCopyOfOwnedDataDropsTheHalfMadeCopy) {
    GraphElement* original = addShape({0, 0, 10, 10});
    RecordList* scratch = newRecordList();
    counters.failCopy = true;
    EXPECT_EQ(transferElement(&document, document.elements, scratch, 1, 0, -1), nullptr);
    EXPECT_EQ(scratch->count, 0); // nothing left behind, not even marked for the next purge
    EXPECT_EQ(countRecords(scratch, 1), 0);
    // Freeing the scratch list must not release the original's text.
    freeElementList(scratch);
    // The failed copy still pointed to the original's text, so a destroy call for it would have
    // freed the text checked next.
    EXPECT_EQ(counters.destroyed, 0);
    EXPECT_STREQ(shapeOf(original)->owned, "owned");
}

TEST_F(ElementListTest, FailedCopyOfOwnedDataLeavesBothListsAsTheyWere) {
    // Sources of three shapes and a destination of two; each transfer fails
    // in the class and must leave every position, count and record as it was.
    struct Case {
        const char* name;
        int16_t flags;
        bool sameList;
        // The place the element should take in the destination, with -1 for the end.
        int32_t position, target;
    } cases[] = {
        {"move to the front", transferflag::move, false, 2, 1},
        {"move to the end", transferflag::move | transferflag::relink, false, 3, -1},
        {"move within one list, forwards", transferflag::move, true, 1, 3},
        {"move within one list, backwards", transferflag::move, true, 3, 1},
        {"copy into the middle", transferflag::relink, false, 1, 2},
        {"copy within one list", 0, true, 2, 1},
    };
    for (const Case& c : cases) {
        RecordList* source = newRecordList();
        RecordList* destination = c.sameList ? source : newRecordList();
        std::vector<void*> sourceBefore, destinationBefore;
        for (int i = 0; i < 3; ++i) {
            auto* shape = static_cast<TestShape*>(appendRecord(source, sizeof(TestShape)));
            shape->header.type = 11;
            // Selected, so that a relink not undone after the failure would show in selectedCount.
            shape->header.flags = elementflag::selected;
            shape->owned = ownedText("source");
            sourceBefore.push_back(shape);
        }
        if (!c.sameList)
            for (int i = 0; i < 2; ++i) destinationBefore.push_back(appendRecord(destination, sizeof(TestShape)));
        document.selectedCount = 0;
        // The class is asked to copy for moves as well, so this one switch makes every case fail.
        counters.failCopy = true;
        EXPECT_EQ(transferElement(&document, source, destination, c.position, c.flags, c.target), nullptr) << c.name;
        counters.failCopy = false;
        EXPECT_EQ(document.selectedCount, 0) << c.name;
        ASSERT_EQ(source->count, 3) << c.name;
        // Comparing pointers shows that the very same records are still in the same places;
        // position p is index p - 1.
        for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(getRecord(source, p), sourceBefore[size_t(p - 1)]) << c.name;
        // With 1 as second argument deleted records are left out, so 3 means that no source was
        // marked deleted.
        EXPECT_EQ(countRecords(source, 1), 3) << c.name;
        if (!c.sameList) {
            ASSERT_EQ(destination->count, 2) << c.name;
            for (int32_t p = 1; p <= 2; ++p)
                EXPECT_EQ(getRecord(destination, p), destinationBefore[size_t(p - 1)]) << c.name;
            // These records own no blocks, so the list can go without the class. In the one-list
            // cases destination is source, which is freed once below.
            freeRecordList(destination);
        }
        for (void* shape : sourceBefore) EXPECT_STREQ(static_cast<TestShape*>(shape)->owned, "source") << c.name;
        freeElementList(source);
    }
    // Three texts in each of six cases, 18 in all: fewer would mean a lost text, more a double
    // release.
    EXPECT_EQ(counters.released, 3 * 6);
}

// An element counts when it is selected itself and not locked; being selected as a member is not
// enough. The group number changes sign whatever the flags: 3 becomes -3, -4 becomes 4 and 0 stays
// 0.
TEST_F(ElementListTest, RelinkingCountsDirectSelectionAndNegatesGroupNumbers) {
    struct Case {
        uint8_t flags;
        int16_t groupNumber;
        int32_t counted;
        int16_t after;
    };
    const Case cases[] = {
        {elementflag::selected, 3, 1, -3},
        {elementflag::selected | elementflag::locked, 3, 0, -3},
        {elementflag::memberSelected, 2, 0, -2},
        {0, -4, 0, 4},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RecordList* source = newRecordList();
        // A bare GraphElement is enough, as kGroupClass has no function that reads beyond the
        // header.
        auto* e = static_cast<GraphElement*>(appendRecord(source, sizeof(GraphElement)));
        e->type = 64;
        e->flags = c.flags;
        e->groupNumber = c.groupNumber;
        document.selectedCount = 0;
        GraphElement* moved =
            transferElement(&document, source, document.elements, 1, transferflag::move | transferflag::relink | 4, -1);
        ASSERT_EQ(moved, e); // a move keeps the record
        EXPECT_EQ(document.selectedCount, c.counted) << int(c.flags);
        EXPECT_EQ(moved->groupNumber, c.after);
        // The old place still counts in source->count, while countRecords skips it as deleted.
        EXPECT_EQ(source->count, 1);
        EXPECT_EQ(countRecords(source, 1), 0);
        freeRecordList(source);
    }
    // Without the relink bit nothing is counted or negated.
    RecordList* source = newRecordList();
    auto* e = static_cast<GraphElement*>(appendRecord(source, sizeof(GraphElement)));
    e->type = 64;
    e->flags = elementflag::selected;
    e->groupNumber = 5;
    document.selectedCount = 0;
    // The list already holds the five groups moved above; target 1 puts the copy ahead of them.
    GraphElement* copy = transferElement(&document, source, document.elements, 1, 0, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->groupNumber, 5);
    EXPECT_EQ(document.selectedCount, 0);
    EXPECT_EQ(getRecord(document.elements, 1), copy);
    freeRecordList(source);
}

TEST_F(ElementListTest, TransferBeyondTheDestinationFailsAndKeepsTheElement) {
    addShape({0, 0, 10, 10});
    RecordList* scratch = newRecordList();
    // An empty list has no position 3. The source must not give up its element before the target
    // is known to exist.
    EXPECT_EQ(transferElement(&document, document.elements, scratch, 1, transferflag::move, 3), nullptr);
    EXPECT_EQ(countRecords(document.elements, 1), 1);
    EXPECT_NE(getRecord(document.elements, 1), nullptr);
    freeElementList(scratch);
}

TEST_F(ElementListTest, ElementBoundsGrowByAPositiveExtent) {
    struct Case {
        int32_t extent;
        Rect bounds;
    };
    // An extent of 5 moves x and y back by 5 and adds 10 to w and h, which makes room on both
    // sides. Zero and negative extents change nothing.
    const Case cases[] = {{0, {10, 20, 30, 40}}, {-5, {10, 20, 30, 40}}, {5, {5, 15, 40, 50}}};
    for (const Case& c : cases) {
        GraphElement e{};
        e.bounds = {10, 20, 30, 40};
        e.extent = c.extent;
        Rect out{};
        EXPECT_EQ(getElementBounds(&e, &out), &out);
        EXPECT_EQ(out.x, c.bounds.x) << c.extent;
        EXPECT_EQ(out.y, c.bounds.y);
        EXPECT_EQ(out.w, c.bounds.w);
        EXPECT_EQ(out.h, c.bounds.h);
    }
}

TEST_F(ElementListTest, SelectedBoundsSkipLockedAndUnselectedElements) {
    addPlain(11, {0, 0, 10, 10});
    addPlain(11, {100, 100, 10, 10}, elementflag::selected | elementflag::locked);
    Rect rect = {50, 50, 5, 5};
    // One element is unselected and the other locked, so the count is 0 and the rectangle must
    // come back unchanged.
    EXPECT_EQ(unionSelectedBounds(document.elements, &rect, 1), 0);
    EXPECT_EQ(rect.x, 50);
    EXPECT_EQ(rect.w, 5);

    addPlain(11, {20, 30, 10, 10}, elementflag::selected, 2);
    addPlain(11, {60, 70, 10, 10}, elementflag::memberSelected);
    // The starting 50-55 both ways, joined with 20-30 by 30-40 and 60-70 by 70-80, gives 20-70 by
    // 30-80. The last argument 0 leaves out the extent of 2.
    EXPECT_EQ(unionSelectedBounds(document.elements, &rect, 0), 2);
    EXPECT_EQ(rect.x, 20); // the caller's rectangle was extended, not replaced
    EXPECT_EQ(rect.y, 30);
    EXPECT_EQ(rect.x + rect.w, 70);
    EXPECT_EQ(rect.y + rect.h, 80);

    // A zero rectangle counts as empty, so the origin does not enter the union. The extent of 2
    // turns 20 and 30 into 18 and 28.
    Rect withExtent = {};
    EXPECT_EQ(unionSelectedBounds(document.elements, &withExtent, 1), 2);
    EXPECT_EQ(withExtent.x, 18);
    EXPECT_EQ(withExtent.y, 28);
}

TEST_F(ElementListTest, BoundsAtPositions) {
    addPlain(11, {0, 0, 10, 10});
    addPlain(11, {100, 100, 10, 10}, 0, 3);
    addPlain(11, {40, 40, 10, 10});
    const int32_t positions[2] = {2, 3};
    Rect rect = {0, 0, 1, 1};
    // The last argument 1 drops the old rectangle, so x is 40 and not 0. The 0 before it ignores
    // the extent, so the right edge is 100 + 10 = 110.
    EXPECT_EQ(unionBoundsAt(document.elements, positions, 2, &rect, 0, 1), 2);
    EXPECT_EQ(rect.x, 40);
    EXPECT_EQ(rect.x + rect.w, 110);
    // Now the extent counts and the old rectangle is extended: the right edge becomes 110 + 3 =
    // 113 and x stays 40.
    EXPECT_EQ(unionBoundsAt(document.elements, positions, 1, &rect, 1, 0), 1);
    EXPECT_EQ(rect.x + rect.w, 113);
    EXPECT_EQ(rect.x, 40);

    DynArray array;
    initArray(&array, sizeof(int32_t));
    appendArrayItem(&array, &positions[1]);
    int32_t position = 0;
    // The index into the array starts at 0, but the value stored there is a list position: index 0
    // holds 3, the third element.
    GraphElement* e = elementAtListIndex(document.elements, &array, 0, &position);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(e, getRecord(document.elements, 3));
    freeArray(&array);
}

TEST_F(ElementListTest, GroupBoundsAreRecomputedForSelectedGroupsOnly) {
    addPlain(64, {0, 0, 10, 10}, elementflag::selected);
    addPlain(65, {0, 0, 10, 10}, elementflag::memberSelected);
    addPlain(64, {0, 0, 10, 10}, elementflag::selected | elementflag::locked);
    addPlain(64, {0, 0, 10, 10});
    addPlain(11, {0, 0, 10, 10}, elementflag::selected);
    // The first two qualify, as being selected as a member is enough here.
    EXPECT_EQ(updateSelectedGroupBounds(&document, 1), 2);
    EXPECT_EQ(counters.boundsComputed, 2);
    counters.boundsComputed = 0;
    // Given positions are handled whatever their selection or lock. The answer 3 includes the
    // shape at 5, but its computeBounds, which would have raised the counter to 3, is not called.
    const int32_t positions[3] = {3, 4, 5};
    EXPECT_EQ(updateGroupBoundsAt(&document, positions, 3), 3);
    EXPECT_EQ(counters.boundsComputed, 2); // the shape is no group
}

TEST_F(ElementListTest, ChartPartChangesAreConfirmedOnce) {
    struct Case {
        int16_t preference;
        uint8_t chartFlags;
        int16_t answer;
        int16_t result;
        size_t boxes;
    };
    // The box appears when the preference is on and a chart part is selected and not locked.
    // Answer 0 lets the change go on (result 1), while 1 and 2 stop it (result 0). Without a box
    // the prepared answer plays no part: the fourth case has answer 1 and still gives 1.
    const Case cases[] = {
        {1, elementflag::selected, 0, 1, 1},
        {1, elementflag::selected, 1, 0, 1},
        {1, elementflag::selected, 2, 0, 1},
        {0, elementflag::selected, 1, 1, 0},
        {1, 0, 1, 1, 0},
        {1, elementflag::selected | elementflag::locked, 1, 1, 0},
    };
    for (const Case& c : cases) {
        clearRecordList(document.elements);
        addPlain(11, {0, 0, 10, 10}, elementflag::selected);
        addPlain(65, {0, 0, 10, 10}, c.chartFlags);
        // A second part with the same flags: asking once per part would show two boxes.
        addPlain(65, {0, 0, 10, 10}, c.chartFlags);
        askBeforeChartPartChange = c.preference;
        setMessageAnswer(c.answer);
        clearShownMessages();
        EXPECT_EQ(confirmChartPartChange(&document), c.result);
        ASSERT_EQ(shownMessageIds().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(shownMessageIds()[0], 0x16950039u);
        }
    }
}

TEST_F(ElementListTest, FreeingAListDestroysEachElementOnceWithoutADocument) {
    RecordList* list = newRecordList();
    for (int i = 0; i < 3; ++i) {
        auto* shape = static_cast<TestShape*>(appendRecord(list, sizeof(TestShape)));
        shape->header.type = 11;
        shape->owned = ownedText("x");
    }
    auto* deleted = static_cast<TestShape*>(appendRecord(list, sizeof(TestShape)));
    deleted->header.type = 11;
    // With four records in the list, destroyed must still end at 3.
    markRecordDeleted(list, deleted); // already destroyed: only the record is left
    // No document is passed, so destroyShape gets null for it and skips the marking.
    EXPECT_EQ(freeElementList(list), 1);
    EXPECT_EQ(counters.destroyed, 3);
    EXPECT_EQ(counters.released, 3);
    EXPECT_EQ(freeElementList(nullptr), 0);
}

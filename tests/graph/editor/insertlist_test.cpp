// Inserting a loaded element list into a document: fitting, relinking of its
// groups, the selection, undo, and a move that runs out of memory.
#include "editing_fixture.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/insertlist.h"
#include "graph/model/file/graphfile.h"
#include "framework/files/streamfile.h"
#include "tests/framework/scratch_dir.h"
#include "graph/model/elementlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"

class InsertListTest : public EditingTest {
protected:
    // A fresh list holding a group of two rectangles and a third one, all
    // selected, as a reader leaves a pasted stream after relinking.
    RecordList* makeList() {
        RecordList* list = newRecordList();
        RecordList* own = d->elements;
        const int32_t selected = d->selectedCount;
        d->elements = list;
        d->selectedCount = 0;
        RectElement* a = addRect(0, 0, 1000, 1000, false, 100);
        RectElement* b = addRect(3000, 0, 4000, 1000);
        addRect(0, 3000, 1000, 4000);
        groupTwo(&a->header, &b->header);
        selectAll(d, 1);
        d->elements = own;
        d->selectedCount = selected;
        return list;
    }
    void clearDocument() {
        selectAll(d, 1);
        d->undoEnabled = 0;
        deleteSelection(d);
        d->undoEnabled = 1;
    }
};

TEST_F(InsertListTest, TheElementsAreFittedToTheTargetSelectedAndGroupedAgain) {
    const struct {
        const char* name;
        Rect target;
        int32_t farRight, lineWidth; // right edge of the second rectangle, first's line width
    } cases[] = {
        {"moved", {10000, 20000, 4001, 4001}, 14000, 100},
        {"doubled", {10000, 20000, 8001, 8001}, 18000, 200},
        // A target smaller than a pixel keeps the size: a drop at a point.
        {"at a point", {10000, 20000, 0, 0}, 14000, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearDocument();
        RectElement* old = addRect(-9000, -9000, -8000, -8000);
        select(&old->header);
        ASSERT_EQ(insertElementList(frame, makeList(), c.target), 1);
        ASSERT_EQ(count(), 5);
        EXPECT_EQ(old->header.flags & elementflag::selected, 0);
        // The new group and the single rectangle are the selection.
        EXPECT_EQ(d->selectedCount, 2);
        auto* g = reinterpret_cast<GroupElement*>(at(5));
        ASSERT_EQ(at(5)->type, elementtype::group);
        EXPECT_EQ(at(2)->groupNumber, g->ownGroupNumber);
        EXPECT_EQ(at(3)->groupNumber, g->ownGroupNumber);
        EXPECT_EQ(at(4)->groupNumber, 0);
        EXPECT_EQ(rectAt(2)->xMin, 10000);
        EXPECT_EQ(rectAt(2)->yMin, 20000);
        EXPECT_NEAR(rectAt(3)->xMax, c.farRight, 2);
        EXPECT_EQ(rectAt(2)->line.width, c.lineWidth);
        EXPECT_EQ(g->header.bounds.x, 10000);
        // One step takes the insertion back, another brings it again.
        EXPECT_EQ(canUndoRedo(frame, 1), 1);
        undoStep(frame);
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(countGroups(d->elements), 0);
        redoStep(frame);
        ASSERT_EQ(count(), 5);
        EXPECT_EQ(at(2)->groupNumber, reinterpret_cast<GroupElement*>(at(5))->ownGroupNumber);
    }
}

TEST_F(InsertListTest, AFailedMoveLeavesTheDocumentAsItWas) {
    addRect(-9000, -9000, -8000, -8000);
    select(at(1));
    bool failedWhileMoving = false;
    for (int32_t k = 1; k < 40; ++k) {
        RecordList* list = makeList();
        clearShownMessages();
        const int16_t undoBefore = canUndoRedo(frame, 1);
        failAllocation(k);
        const int16_t result = insertElementList(frame, list, Rect{5000, 5000, 0, 0});
        failAllocation(0);
        if (result == 1) {
            EXPECT_EQ(count(), 5);
            break;
        }
        failedWhileMoving = true;
        ASSERT_EQ(shownMessageIds().back(), ids::graph::outOfMemory);
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(countGroups(d->elements), 0);
        EXPECT_EQ(d->selectedCount, 0);
        EXPECT_EQ(canUndoRedo(frame, 1), undoBefore);
    }
    EXPECT_TRUE(failedWhileMoving);
}

// A graph stream read as a paste (elements only, with charts) and inserted:
// its top-level elements arrive in one new group, nested groups inside it.
TEST_F(InsertListTest, APastedStreamArrivesAsOneNewGroup) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(3000, 0, 4000, 1000);
    addRect(0, 3000, 1000, 4000);
    groupTwo(&a->header, &b->header);
    deselectAll(d);
    ScratchDir dir;
    const std::string path = dir.file("PASTE.QGF");
    ASSERT_EQ(saveGraphDocument(d, path.c_str(), 0, 0), 1);
    clearDocument();
    RectElement* old = addRect(-9000, -9000, -8000, -8000);

    RecordList* list = newRecordList();
    RecordList* own = d->elements;
    d->elements = list;
    StreamFile stream{};
    ASSERT_TRUE(openStream(&stream, path.c_str(), 'r'));
    ASSERT_EQ(readGraphFile(d, &stream, path.c_str(), graphread::elementsOnly | graphread::withCharts), 1);
    closeStream(&stream);
    fixGroupsAfterLoad(d);
    selectAll(d, 1);
    d->elements = own;
    ASSERT_EQ(insertElementList(frame, list, Rect{20000, 20000, 0, 0}), 1);

    ASSERT_EQ(count(), 6);
    EXPECT_EQ(at(1), &old->header);
    EXPECT_EQ(countGroups(d->elements), 2);
    auto* outer = reinterpret_cast<GroupElement*>(at(6));
    ASSERT_EQ(at(6)->type, elementtype::group);
    EXPECT_EQ(at(6)->groupNumber, 0);
    EXPECT_EQ(at(6)->flags & elementflag::selected, elementflag::selected);
    EXPECT_EQ(d->selectedCount, 1);
    // The inner group and the single rectangle are members of the new one.
    int32_t members = 0;
    for (int32_t i = 2; i <= 5; ++i)
        if (at(i)->groupNumber == outer->ownGroupNumber) ++members;
    EXPECT_EQ(members, 2);
    EXPECT_EQ(outer->header.bounds.x, 20000);
    undoStep(frame);
    EXPECT_EQ(count(), 1);
}

// Undo records of graph documents on a graph window's undo list, with a test
// element class whose elements own a block outside their record.
#include <cstring>
#include <string>

#include "framework/base/memory.h"
#include "framework/windows/undolist.h"
#include "graph/model/elementclass.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphwindow_fixture.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"

namespace {

// An element that owns a text block.
struct BlockElement {
    // Stays the first member: the class functions cast a GraphElement pointer straight to
    // BlockElement, which holds only while both start at the same address.
    GraphElement header;
    int32_t value;
    // Counts the terminating zero, since add() stores strlen + 1; copyBlock relies on it for both
    // the allocation and the copy.
    int32_t blockSize;
    char* block;
};

int replacedCount = 0;

// Expects a record that is already a byte copy and so still points at its source's block. The
// pointer is replaced without freeing the old block, which belongs to the source. On a failed
// allocation the shared pointer stays in place, so the caller must not destroy that block through
// the copy.
GraphElement* copyBlock(GraphDocument*, GraphElement* e, int16_t) {
    auto* b = reinterpret_cast<BlockElement*>(e);
    if (!b->block) return e;
    auto* copy = static_cast<char*>(allocMem(b->blockSize));
    if (!copy) return nullptr;
    std::memcpy(copy, b->block, static_cast<size_t>(b->blockSize));
    b->block = copy;
    return e;
}
// Without a document only the block is released, which suits a copy held outside any record list;
// with one, the record is marked deleted too.
int destroyBlock(GraphDocument* d, GraphElement* e) {
    auto* b = reinterpret_cast<BlockElement*>(e);
    freeMem(b->block);
    b->block = nullptr;
    if (d) markRecordDeleted(d->elements, e);
    return 1;
}
// Answers the size query through the argument, which must point at an int32_t. A text change is
// only counted and still returns 0, like an unknown message.
int32_t blockMessage(GraphDocument*, int32_t message, GraphElement* e, intptr_t argument) {
    if (message == elementmsg::ownedBytes) {
        *reinterpret_cast<int32_t*>(argument) = reinterpret_cast<BlockElement*>(e)->blockSize;
        return 1;
    }
    if (message == elementmsg::memberTextChanged) ++replacedCount;
    return 0;
}
const ElementClass kBlockClass{.destroy = destroyBlock, .handleMessage = blockMessage, .copyOwnedData = copyBlock};

// A test operation on a selection: adds its amount to every element's value.
struct AddRecord {
    ElementSelection selection;
    // The amount already added; undoing subtracts it, so the record of the reverse step carries it
    // negated.
    int32_t amount;
};
int16_t undoAdd(QplWindow* view, void* data, int16_t type);
void applyAdd(GraphDocument* d, const ElementSelection& s, int32_t amount) {
    for (int32_t i = 0; i < s.count; ++i)
        reinterpret_cast<BlockElement*>(getRecord(d->elements, s.positions[i]))->value += amount;
}
// Type -1 discards the record, any other type takes the amount back, and type 1 also records the
// reverse step. With amount 5 an element at 15 returns to 10 and the new record holds -5, so
// running that one adds 5 again.
int16_t undoAdd(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<AddRecord*>(data);
    if (type == -1) {
        // The selection lies inside the record, so it is released before the record's own memory.
        releaseSelectionRecord(d, &r->selection);
        releaseUndoSize(d, sizeof(AddRecord));
        freeMem(r);
        return 1;
    }
    applyAdd(d, r->selection, -r->amount);
    if (type == 1) {
        // The copy takes over the same positions instead of a new snapshot, so two records share
        // one selection reference; its user count decides when the positions may go.
        AddRecord inverse = *r;
        inverse.amount = -r->amount;
        if (!recordUndo(d, &inverse, sizeof inverse, undoAdd, 1, ids::grapheditor::undoChangeElement)) return 0;
    }
    return 1;
}

class GraphUndoTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        installElementClass(elementtype::rectangle, &kBlockClass);
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        d = doc(frame);
        replacedCount = 0;
    }
    void TearDown() override {
        // Disarms a failure that a test left pending, so that it cannot strike during the
        // teardown. The frame then goes while its element class is still installed and the window
        // library still runs.
        failAllocation(0);
        if (frame) destroyWindow(frame);
        clearElementClasses();
        GraphWindowTest::TearDown();
    }
    // Appends an element without an undo record, so tests choose what gets recorded. The value
    // also sets the left edge: value 2 gives x = 2000.
    BlockElement* add(int32_t value, const char* text, uint8_t flags = 0) {
        auto* b = static_cast<BlockElement*>(appendRecord(d->elements, sizeof(BlockElement)));
        b->header.type = elementtype::rectangle;
        b->header.bounds = {value * 1000, 0, 1000, 1000};
        b->header.flags = flags;
        b->value = value;
        b->blockSize = static_cast<int32_t>(std::strlen(text)) + 1;
        b->block = static_cast<char*>(allocMem(b->blockSize));
        std::memcpy(b->block, text, static_cast<size_t>(b->blockSize));
        // The flag is written directly, so the document's count must be kept in step by hand;
        // memberSelected alone does not raise it.
        if (flags & elementflag::selected) ++d->selectedCount;
        return b;
    }
    // Positions start at 1, unlike the index of ref(), which starts at 0.
    BlockElement* at(int32_t position) { return static_cast<BlockElement*>(getRecord(d->elements, position)); }
    int32_t count() { return countRecords(d->elements, 1); }
    SelectionRef ref(int32_t i) { return *static_cast<SelectionRef*>(getArrayItem(&d->selectionRefs, i)); }
    // Records the add operation on the selection as an editing command does.
    void addToSelection(int32_t amount) {
        AddRecord r{};
        ASSERT_EQ(snapshotSelection(d, &r.selection, nullptr), 1);
        applyAdd(d, r.selection, amount);
        // Filled in after the snapshot and before recording, because undoAdd later reads the
        // amount from the recorded data.
        r.amount = amount;
        ASSERT_NE(recordUndo(d, &r, sizeof r, undoAdd, 0, ids::grapheditor::undoChangeElement), nullptr);
    }
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
};

} // namespace

TEST_F(GraphUndoTest, WithUndoSwitchedOffNothingIsRecorded) {
    add(1, "eins", elementflag::selected);
    d->undoEnabled = 0;
    ElementSelectionCopies s{};
    ASSERT_EQ(snapshotSelectionCopies(d, &s, nullptr), 1);
    EXPECT_EQ(s.copies, nullptr);
    EXPECT_EQ(s.selection.count, 1);
    EXPECT_EQ(recordUndo(d, &s.selection, sizeof s.selection, undoAdd, 0, ids::grapheditor::undoChangeElement),
              nullptr);
    // The refused record comes back emptied, so the caller has no positions left to free.
    EXPECT_EQ(s.selection.count, 0);
    EXPECT_EQ(s.selection.positions, nullptr);
    EXPECT_EQ(countUndoSteps(frame), 0);
    recordElementCreated(d, 1);
    // Success although nothing was recorded: with undo off the caller may go ahead with its
    // change.
    EXPECT_EQ(recordElementChange(d, &at(1)->header), 1);
    EXPECT_EQ(countUndoSteps(frame), 0);
}

TEST_F(GraphUndoTest, SnapshotsTakeSelectedUnlockedElementsOnly) {
    add(1, "a");
    ElementSelection s{};
    EXPECT_EQ(snapshotSelection(d, &s, nullptr), 0); // nothing selected
    EXPECT_EQ(s.count, 0);
    auto always = [](GraphDocument*, GraphElement*) -> int16_t { return 1; };
    EXPECT_EQ(snapshotSelection(d, &s, always), 0); // a predicate still needs a selection
    add(2, "b", elementflag::selected);
    add(3, "c", elementflag::selected | elementflag::locked);
    add(4, "d", elementflag::memberSelected);
    ASSERT_EQ(snapshotSelection(d, &s, nullptr), 1);
    // Element 3 is left out as locked, while element 4 counts through its memberSelected flag.
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.positions[0], 2);
    EXPECT_EQ(s.positions[1], 4);
    // Two positions of four bytes each.
    EXPECT_EQ(s.byteSize, 8);
    freeMem(s.positions);
    ASSERT_EQ(snapshotSelection(d, &s, always), 1);
    // The predicate takes the place of the usual test, so unselected element 1 and locked element
    // 3 are included.
    EXPECT_EQ(s.count, 4);
    freeMem(s.positions);
}

TEST_F(GraphUndoTest, UndoThenRedoLeavesOneUserAndFreesThePositionsOnce) {
    add(10, "x", elementflag::selected);
    add(20, "y", elementflag::selected);
    const int32_t bytesBefore = frame->undoBytes;
    addToSelection(5);
    EXPECT_EQ(at(1)->value, 15);
    ASSERT_EQ(d->selectionRefs.count, 1);
    EXPECT_EQ(ref(0).users, 1);
    EXPECT_EQ(frame->undoBytes - bytesBefore, int32_t(sizeof(AddRecord)) + 8);
    undoStep(frame);
    EXPECT_EQ(at(1)->value, 10);
    EXPECT_EQ(at(2)->value, 20);
    // The undone record and the reverse record made by undoAdd share the positions; after the redo
    // one user is left.
    EXPECT_EQ(ref(0).users, 2);
    redoStep(frame);
    EXPECT_EQ(at(1)->value, 15);
    EXPECT_EQ(ref(0).users, 1);
    undoStep(frame);
    EXPECT_EQ(at(2)->value, 20);
    clearUndoList(frame);
    // The last user has gone, and with it the reference entry and the bytes charged to the window.
    EXPECT_EQ(d->selectionRefs.count, 0);
    EXPECT_EQ(frame->undoBytes, bytesBefore);
}

TEST_F(GraphUndoTest, SelectionReferenceSlotsAreReusedLowestFirst) {
    EXPECT_EQ(newSelectionRef(d), 0);
    EXPECT_EQ(newSelectionRef(d), 1);
    EXPECT_EQ(newSelectionRef(d), 2);
    freeSelectionRef(d, 2);
    // Freeing the last entry shortens the array, whereas a freed middle entry stays as a gap for
    // the next request.
    EXPECT_EQ(d->selectionRefs.count, 2);
    EXPECT_EQ(newSelectionRef(d), 2);
    freeSelectionRef(d, 1); // a middle entry keeps the length
    EXPECT_EQ(d->selectionRefs.count, 3);
    EXPECT_EQ(newSelectionRef(d), 1);
    addSelectionRef(d, 1);
    EXPECT_EQ(ref(1).users, 2);
    // One drop for the user the entry was created with and one for the user added above.
    dropSelectionRef(d, 1);
    dropSelectionRef(d, 1);
    EXPECT_EQ(isSelectionRefUsed(d, 1), 0);
    freeSelectionRef(d, 1);
    // With entry 2 gone the unused entry 1 is also at the end, so both are cut off.
    freeSelectionRef(d, 2);
    EXPECT_EQ(d->selectionRefs.count, 1); // stops at entry 0, still in use
}

TEST_F(GraphUndoTest, ACreatedElementComesBackAtItsPositionWithItsOwnBlock) {
    add(1, "erstes");
    add(2, "zweites €");
    add(3, "drittes");
    recordElementCreated(d, 2);
    EXPECT_EQ(peekUndoRecord(d, 1), 0);
    EXPECT_NE(peekUndoRecord(d, 0), 0);
    undoStep(frame);
    ASSERT_EQ(count(), 2);
    // The third element has moved down into the gap, so the redo must insert in the middle and not
    // append.
    EXPECT_EQ(at(2)->value, 3);
    redoStep(frame);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(at(2)->value, 2);
    EXPECT_STREQ(at(2)->block, "zweites €");
    undoStep(frame);
    ASSERT_EQ(count(), 2);
    redoStep(frame);
    EXPECT_STREQ(at(2)->block, "zweites €");
    // The list releases what it holds; the document keeps its own blocks.
    clearUndoList(frame);
    EXPECT_STREQ(at(2)->block, "zweites €");
    EXPECT_EQ(frame->undoBytes, 0);
}

TEST_F(GraphUndoTest, AChangedElementIsRestoredAndChangedAgain) {
    add(1, "a");
    BlockElement* b = add(2, "vorher");
    // Must come before the change: the record needs its own copy of the old block, which is freed
    // just below.
    ASSERT_EQ(recordElementChange(d, &b->header), 1);
    // The change itself, with a new owned block.
    b->value = 99;
    freeMem(b->block);
    // Seven letters and the terminating zero.
    b->blockSize = 8;
    b->block = static_cast<char*>(allocMem(8));
    std::strcpy(b->block, "nachher");
    undoStep(frame);
    EXPECT_EQ(at(2)->value, 2);
    EXPECT_STREQ(at(2)->block, "vorher");
    EXPECT_EQ(replacedCount, 1);
    redoStep(frame);
    EXPECT_EQ(at(2)->value, 99);
    EXPECT_STREQ(at(2)->block, "nachher");
    undoStep(frame);
    EXPECT_STREQ(at(2)->block, "vorher");
    clearUndoList(frame);
    EXPECT_EQ(frame->undoBytes, 0);
}

TEST_F(GraphUndoTest, AnAllocationFailureWhileRecordingDropsTheListAndKeepsTheChange) {
    add(1, "a", elementflag::selected);
    BlockElement* b = add(2, "b");
    addToSelection(1);
    ASSERT_EQ(countUndoSteps(frame), 1);
    clearShownMessages();
    failAllocation(1);
    EXPECT_EQ(recordElementChange(d, &b->header), 0);
    b->value = 50; // the operation goes on
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::undoAbandoned});
    EXPECT_EQ(countUndoSteps(frame), 0);
    EXPECT_EQ(at(2)->value, 50);
    // The earlier step is dropped without being undone, so element 1 keeps 1 + 1 = 2.
    EXPECT_EQ(at(1)->value, 2);
}

TEST_F(GraphUndoTest, AFailedCopyWhileReinsertingTakesTheElementOutAgain) {
    add(1, "a");
    add(2, "geteilt");
    recordElementCreated(d, 2);
    undoStep(frame);
    ASSERT_EQ(count(), 1);
    clearShownMessages();
    failAllocation(2); // the record, then the owned block
    redoStep(frame);
    EXPECT_TRUE(allocationFailed());
    EXPECT_EQ(count(), 1);
    // Neither an undo nor a redo step may survive the failure.
    EXPECT_EQ(countUndoSteps(frame) + (canUndoRedo(frame, 0) ? 1 : 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::undoAbandoned});
}

TEST_F(GraphUndoTest, AFailedCopyWhileRestoringKeepsTheElementAsItWas) {
    BlockElement* b = add(1, "alt");
    ASSERT_EQ(recordElementChange(d, &b->header), 1);
    b->value = 7;
    // Both words take four bytes with the zero, so the existing block is large enough.
    std::strcpy(b->block, "neu");
    clearShownMessages();
    failAllocation(3); // snapshot, byte copy, then the owned block
    undoStep(frame);
    EXPECT_TRUE(allocationFailed());
    EXPECT_EQ(at(1)->value, 7);
    EXPECT_STREQ(at(1)->block, "neu");
    EXPECT_EQ(countUndoSteps(frame), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::undoAbandoned});
}

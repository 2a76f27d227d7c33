// The undo list of a document window with a test document: push, undo, redo
// and free reach the handler as messages 29, 31 and 30; the byte budget trims
// the oldest steps; the entry being undone is never freed under its handler.
#include <map>
#include <set>
#include <string>

#include "fixture.h"
#include "framework/windows/undolist.h"
#include "resources/stringids.h"

namespace {

// A test document's undo records: a name and the bytes they hold.
struct TestRecord {
    std::string name;
    int32_t bytes;
};

struct TestDocument {
    std::vector<std::string> calls; // "29 B", "30 R(B)", ...
    std::set<TestRecord*> live;
    int32_t recordBytes = 100;
    bool refuseUndo = false;
    bool refuseRedo = false;
    bool clearWhileUndoing = false;
    std::vector<std::string> freedUnderHandler; // records freed while their undo ran
    TestRecord* undoing = nullptr;
};
TestDocument doc;

TestRecord* newRecord(QplWindow* w, const std::string& name) {
    auto* r = new TestRecord{name, doc.recordBytes};
    doc.live.insert(r);
    addUndoBytes(w, r->bytes);
    return r;
}

// The least a document does with its undo list.
int32_t testDocumentHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t) {
    if (msg == qplmsg::undoSwitched) doc.calls.push_back("35 " + std::to_string(mp1));
    if (msg != qplmsg::undo && msg != qplmsg::redo && msg != qplmsg::freeUndo) return 1;
    auto* entry = reinterpret_cast<UndoEntry*>(mp1);
    auto* record = static_cast<TestRecord*>(entry->record);
    switch (msg) {
        case qplmsg::undo: {
            doc.calls.push_back("29 " + record->name);
            if (doc.refuseUndo) return 0;
            doc.undoing = record;
            std::string name = record->name; // the entry may move once the list changes
            StringId text = entry->textId;
            if (doc.clearWhileUndoing) {
                clearUndoList(w);
            } else {
                TestRecord* redo = newRecord(w, "R(" + name + ")");
                if (!pushUndoEntry(w, {redo, text}, 0)) delete redo;
            }
            if (!doc.live.count(record)) doc.freedUnderHandler.push_back(name);
            doc.undoing = nullptr;
            return doc.clearWhileUndoing ? 0 : 1;
        }
        case qplmsg::redo: doc.calls.push_back("31 " + record->name); return doc.refuseRedo ? 0 : 1;
        case qplmsg::freeUndo:
            doc.calls.push_back("30 " + record->name);
            if (record == doc.undoing) doc.freedUnderHandler.push_back(record->name);
            subUndoBytes(w, record->bytes);
            doc.live.erase(record);
            delete record;
            return 1;
        default: return 1;
    }
}

class UndoListTest : public WindowLibTest {
protected:
    QplWindow* w = nullptr;
    void SetUp() override {
        WindowLibTest::SetUp();
        doc = TestDocument{};
        initUndoList(nullptr);
        w = createWindow(nullptr, 0x11, qpltype::document, 7, "/data/a.qgf", testDocumentHandler, nullptr, 0);
        ASSERT_NE(w, nullptr);
        initUndoList(w);
    }
    void TearDown() override {
        freeUndoList(w);
        freeUndoList(nullptr);
        EXPECT_TRUE(doc.live.empty()) << "records leaked";
        EXPECT_TRUE(doc.freedUnderHandler.empty());
        WindowLibTest::TearDown();
    }
    void push(const std::string& name) {
        TestRecord* r = newRecord(w, name);
        ASSERT_EQ(pushUndoEntry(w, {r, ids::framework::typing}, 1), 1);
    }
    // Names of the list's records, newest first.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < w->undoList.count; ++i)
            out.push_back(
                static_cast<TestRecord*>(static_cast<UndoEntry*>(getArrayItem(&w->undoList, i))->record)->name);
        return out;
    }
    std::string undoName() {
        UndoEntry* e = peekUndoEntry(w);
        return e ? static_cast<TestRecord*>(e->record)->name : "";
    }
    std::string redoName() {
        UndoEntry* e = peekRedoEntry(w);
        return e ? static_cast<TestRecord*>(e->record)->name : "";
    }
    using Calls = std::vector<std::string>;
};

TEST_F(UndoListTest, UndoRedoAndUndoAgain) {
    push("A");
    push("B");
    EXPECT_EQ(undoName(), "B");
    EXPECT_EQ(canUndoRedo(w, 0), 0);
    undoStep(w);
    EXPECT_EQ(doc.calls, Calls{"29 B"});
    EXPECT_EQ(names(), (Calls{"R(B)", "B", "A"}));
    EXPECT_EQ(w->undoPos, 2);
    EXPECT_EQ(undoName(), "A");
    EXPECT_EQ(redoName(), "R(B)");
    EXPECT_EQ(canUndoRedo(w, 0), 1);
    EXPECT_EQ(countUndoSteps(w), 1);
    EXPECT_EQ(peekUndoEntry(w)->textId, ids::framework::typing);

    doc.calls.clear();
    redoStep(w);
    EXPECT_EQ(doc.calls, (Calls{"31 R(B)", "30 R(B)"}));
    EXPECT_EQ(names(), (Calls{"B", "A"}));
    EXPECT_EQ(w->undoPos, 0);
    EXPECT_EQ(canUndoRedo(w, 0), 0);
    EXPECT_EQ(undoName(), "B");

    doc.calls.clear();
    undoStep(w);
    undoStep(w);
    EXPECT_EQ(doc.calls, (Calls{"29 B", "29 A"}));
    EXPECT_EQ(names(), (Calls{"R(A)", "R(B)", "B", "A"}));
    EXPECT_EQ(canUndoRedo(w, 1), 0);
    EXPECT_EQ(peekUndoEntry(w), nullptr);
    // Nothing left to undo: nothing is asked.
    doc.calls.clear();
    undoStep(w);
    EXPECT_TRUE(doc.calls.empty());
}

TEST_F(UndoListTest, ANewActionAfterUndosKeepsTheOlderEntries) {
    push("A");
    push("B");
    undoStep(w);
    push("C");
    EXPECT_EQ(names(), (Calls{"C", "R(B)", "B", "A"}));
    EXPECT_EQ(w->undoPos, 0);
    EXPECT_EQ(canUndoRedo(w, 0), 0);
    EXPECT_EQ(countUndoSteps(w), 4);
}

TEST_F(UndoListTest, ARefusedUndoOrRedoEmptiesTheList) {
    push("A");
    push("B");
    doc.refuseUndo = true;
    undoStep(w);
    EXPECT_EQ(doc.calls, (Calls{"29 B", "30 A", "30 B"}));
    EXPECT_EQ(w->undoList.count, 0);
    EXPECT_EQ(w->undoPos, 0);
    EXPECT_EQ(w->undoBytes, 0);

    doc = TestDocument{};
    push("C");
    undoStep(w);
    doc.refuseRedo = true;
    doc.calls.clear();
    redoStep(w);
    EXPECT_EQ(doc.calls, (Calls{"31 R(C)", "30 C", "30 R(C)"}));
    EXPECT_EQ(w->undoList.count, 0);
}

TEST_F(UndoListTest, TheBudgetTrimsOldestStepsButKeepsTheStepsAsked) {
    struct Case {
        int32_t keep, budget, steps;
        Calls kept; // after one more push of "N", newest first
    };
    const Case cases[] = {
        // Trimming off: the budget is never enforced.
        {0, 50, 5, {"N", "S5", "S4", "S3", "S2", "S1"}},
        // Over budget: oldest go, but never below keep - 1 before the push.
        {3, 150, 5, {"N", "S5", "S4"}},
        // Steps fewer than kept: nothing goes.
        {6, 50, 5, {"N", "S5", "S4", "S3", "S2", "S1"}},
        // Enough budget: nothing goes.
        {2, 1000, 5, {"N", "S5", "S4", "S3", "S2", "S1"}},
        // Stops as soon as the total fits.
        {1, 450, 5, {"N", "S5", "S4", "S3"}},
    };
    for (const Case& c : cases) {
        clearUndoList(w);
        setUndoLimits(w, c.keep, 1 << 30);
        for (int i = 1; i <= c.steps; ++i) push("S" + std::to_string(i));
        w->undoBudget = c.budget;
        push("N");
        EXPECT_EQ(names(), c.kept) << "keep " << c.keep << " budget " << c.budget;
        EXPECT_EQ(w->undoBytes, 100 * static_cast<int32_t>(c.kept.size()));
    }
}

TEST_F(UndoListTest, ALowerBudgetTrimsAtOnce) {
    setUndoLimits(w, 2, 1 << 30);
    for (const char* n : {"A", "B", "C", "D"}) push(n);
    doc.calls.clear();
    setUndoLimits(w, 2, 250);
    // Trimmed to the budget with the step count as it stands: keep - 1 at least.
    EXPECT_EQ(doc.calls, (Calls{"30 A", "30 B"}));
    EXPECT_EQ(names(), (Calls{"D", "C"}));
}

TEST_F(UndoListTest, TrimmingDuringAnUndoNeverFreesTheEntryBeingUndone) {
    // One step, the oldest entry, over budget once its redo record is pushed.
    setUndoLimits(w, 1, 150);
    push("A");
    undoStep(w);
    EXPECT_EQ(doc.calls, Calls{"29 A"});
    EXPECT_EQ(names(), (Calls{"R(A)", "A"}));
    EXPECT_EQ(w->undoPos, 2);
    // Redo takes the redo record off again and A can be undone again.
    redoStep(w);
    EXPECT_EQ(names(), Calls{"A"});
    EXPECT_EQ(undoName(), "A");
}

TEST_F(UndoListTest, AClearDuringAnUndoFreesTheEntryAfterTheHandlerIsDone) {
    push("A");
    push("B");
    doc.clearWhileUndoing = true;
    undoStep(w);
    // B is taken off the list at once but freed only after its undo returned.
    EXPECT_EQ(doc.calls, (Calls{"29 B", "30 A", "30 B"}));
    EXPECT_EQ(w->undoList.count, 0);
    EXPECT_EQ(w->undoPos, 0);
}

TEST_F(UndoListTest, SwitchingUndoOffTellsTheHandlerAndClears) {
    push("A");
    clearReceived();
    enableUndo(w, 0);
    EXPECT_EQ(doc.calls, (Calls{"35 0", "30 A"}));
    EXPECT_EQ(w->undoList.count, 0);
    enableUndo(w, 1);
    EXPECT_EQ(doc.calls.back(), "35 1");
}

TEST_F(UndoListTest, FreeingWhileUndoListsAreOffDoesNothing) {
    push("A");
    freeUndoList(nullptr);
    freeUndoList(w);
    EXPECT_EQ(names(), Calls{"A"});
    initUndoList(nullptr);
    freeUndoList(w);
    EXPECT_EQ(doc.calls, Calls{"30 A"});
    initUndoList(w);
}

} // namespace

// Picture symbols of chart parts: setting, replacing and removing a part's
// picture as undo steps, the numbers of the other parts and the undo total.
#include "chart/dialogs/partsymbols.h"

#include <gtest/gtest.h>

#include "chart/dialogs/partdispatch.h"
#include "framework/base/memory.h"
#include "graph/model/file/usersymbol.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"

namespace partsymbols_test {
namespace {

constexpr int16_t kCurve1 = 22, kCurve2 = 23, kCurve3 = 24;

UserSymbol* makeSymbol() {
    auto* s = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    *s = UserSymbol{};
    s->elements = newRecordList();
    return s;
}

class PartSymbols : public ChartUndoTest {
protected:
    // The steps go first (they may free pictures), then the chart's own
    // pictures with their elements.
    void TearDown() override {
        clearUndoList(frame);
        for (int16_t i = 0; i < countUserSymbols(chart); ++i) freeUserSymbol(getUserSymbol(chart, i));
        freeArray(&chart->userSymbols);
        ChartUndoTest::TearDown();
    }
    int16_t numberOf(int n) const { return chart->slots[n].shapeWords[2]; }
    UserSymbol* pictureOf(int16_t id) const { return getPartUserSymbol(chart, id, partclass::curve); }
    // Sets a new symbol on the part as a drop does (mode 0).
    UserSymbol* give(int16_t id, int16_t partClass = partclass::curve) {
        UserSymbol* s = makeSymbol();
        const bool axis = partClass == partclass::axis;
        const int16_t curve = axis ? 0 : static_cast<int16_t>(id - 21);
        const int16_t c = axis ? chart->secondGroup : chart->slots[curve].shapeWords[2];
        SymbolSetChange r{s,     c ? getUserSymbol(chart, static_cast<int16_t>(c - 1)) : nullptr,
                          -1,    chart,
                          curve, static_cast<int16_t>(axis ? 1 : 0)};
        EXPECT_EQ(commitSymbolSet(frame, &r, 0), 1);
        return s;
    }
};

TEST_F(PartSymbols, APictureOnACurveWithoutOneIsAppendedAndUndoRemovesIt) {
    UserSymbol* a = give(kCurve1);
    EXPECT_EQ(countUserSymbols(chart), 1);
    EXPECT_EQ(numberOf(1), 1);
    EXPECT_EQ(frontText(), ids::grapheditor::undoSetPicture);
    undoStep(frame);
    EXPECT_EQ(countUserSymbols(chart), 0);
    EXPECT_EQ(numberOf(1), 0);
    redoStep(frame);
    EXPECT_EQ(pictureOf(kCurve1), a);
}

TEST_F(PartSymbols, ReplacingKeepsThePositionAndUndoPutsTheOldOneBackThere) {
    UserSymbol* a = give(kCurve1);
    UserSymbol* b = give(kCurve2);
    UserSymbol* c = give(kCurve1); // replaces a at position 1
    EXPECT_EQ(countUserSymbols(chart), 2);
    EXPECT_EQ(getUserSymbol(chart, 0), c);
    EXPECT_EQ(numberOf(1), 1);
    undoStep(frame);
    EXPECT_EQ(getUserSymbol(chart, 0), a);
    EXPECT_EQ(getUserSymbol(chart, 1), b);
    EXPECT_EQ(numberOf(1), 1);
    redoStep(frame);
    EXPECT_EQ(getUserSymbol(chart, 0), c);
}

TEST_F(PartSymbols, OnlyCurvesAndTheUpperAxisPartsTakePictures) {
    EXPECT_TRUE(takesUserSymbol(kCurve1, partclass::curve));
    EXPECT_TRUE(takesUserSymbol(30104, partclass::axis));
    EXPECT_TRUE(takesUserSymbol(30121, partclass::axis));
    for (int16_t id : {int16_t(30103), int16_t(30122), int16_t(4), int16_t(30001)})
        EXPECT_FALSE(takesUserSymbol(id, partclass::axis)) << id;
    EXPECT_FALSE(takesUserSymbol(22001, partclass::box));
    EXPECT_EQ(setUserSymbolFromFile(frame, chart, "/nonexistent.qgf", 22001, partclass::box), 0);
    EXPECT_EQ(setUserSymbolFromFile(frame, chart, "/nonexistent.qgf", 30103, partclass::axis), 0);
    EXPECT_EQ(removeUserSymbol(frame, chart, 22001, partclass::box), 0);
    EXPECT_EQ(countUserSymbols(chart), 0);
    EXPECT_EQ(undoEntries(), 0);
    // The axis parts share one picture.
    UserSymbol* s = give(30110, partclass::axis);
    EXPECT_EQ(getPartUserSymbol(chart, 30104, partclass::axis), s);
    EXPECT_EQ(chart->secondGroup, 1);
}

TEST_F(PartSymbols, RemovingAndUndoingPutsThePictureBackAtTheEnd) {
    UserSymbol* a = give(kCurve1);
    UserSymbol* b = give(kCurve2);
    ASSERT_EQ(removeUserSymbol(frame, chart, kCurve1, partclass::curve), 1);
    EXPECT_EQ(frontText(), ids::grapheditor::undoRemovePicture);
    EXPECT_EQ(numberOf(1), 0);
    EXPECT_EQ(pictureOf(kCurve2), b);
    undoStep(frame);
    EXPECT_EQ(countUserSymbols(chart), 2);
    EXPECT_EQ(getUserSymbol(chart, 1), a);
    EXPECT_EQ(numberOf(1), 2);
    EXPECT_EQ(pictureOf(kCurve1), a);
    EXPECT_EQ(pictureOf(kCurve2), b);
    EXPECT_EQ(removeUserSymbol(frame, chart, kCurve3, partclass::curve), 0) << "a curve without a picture";
}

// Three curves share the list; taking the middle one out keeps the numbers
// of the others on their own pictures through undo and redo.
TEST_F(PartSymbols, RemovingFromTheMiddleRenumbersTheOthers) {
    UserSymbol* a = give(kCurve1);
    UserSymbol* b = give(kCurve2);
    UserSymbol* c = give(kCurve3);
    ASSERT_EQ(removeUserSymbol(frame, chart, kCurve2, partclass::curve), 1);
    EXPECT_EQ(pictureOf(kCurve1), a);
    EXPECT_EQ(pictureOf(kCurve3), c);
    EXPECT_EQ(numberOf(3), 2);
    undoStep(frame);
    EXPECT_EQ(pictureOf(kCurve1), a);
    EXPECT_EQ(pictureOf(kCurve2), b);
    EXPECT_EQ(pictureOf(kCurve3), c);
    redoStep(frame);
    EXPECT_EQ(pictureOf(kCurve1), a);
    EXPECT_EQ(pictureOf(kCurve2), nullptr);
    EXPECT_EQ(pictureOf(kCurve3), c);
    // Undo of the set steps after the removal: each takes its own picture.
    undoStep(frame); // the removal again
    undoStep(frame); // the set of c
    EXPECT_EQ(pictureOf(kCurve3), nullptr);
    EXPECT_EQ(pictureOf(kCurve1), a);
    EXPECT_EQ(pictureOf(kCurve2), b);
}

TEST_F(PartSymbols, TheUndoTotalCountsAPictureOnlyTheUndoListHolds) {
    const int32_t start = undoBytes();
    UserSymbol* a = give(kCurve1);
    const int32_t size = getUserSymbolSize(a);
    const int32_t before = undoBytes();
    ASSERT_EQ(removeUserSymbol(frame, chart, kCurve1, partclass::curve), 1);
    EXPECT_EQ(undoBytes(), before + size + static_cast<int32_t>(sizeof(SymbolRemoval)));
    undoStep(frame);
    // Back in the chart: the record of the undo counts, the picture not.
    EXPECT_EQ(undoBytes(), before + 2 * static_cast<int32_t>(sizeof(SymbolRemoval)));
    clearUndoList(frame);
    EXPECT_EQ(undoBytes(), start);
}

// Every picture that leaves the chart is freed once when the steps go
// (the address sanitizer checks the frees).
TEST_F(PartSymbols, ReleasingEveryStepFreesEveryPictureOnce) {
    const int32_t start = undoBytes();
    give(kCurve1);
    give(kCurve1); // the first one now lives only in the set step
    give(kCurve2);
    ASSERT_EQ(removeUserSymbol(frame, chart, kCurve2, partclass::curve), 1);
    undoStep(frame);
    redoStep(frame);
    undoStep(frame);
    undoStep(frame);
    clearUndoList(frame);
    EXPECT_EQ(undoBytes(), start);
    // What the chart still holds it frees with itself.
    EXPECT_EQ(countUserSymbols(chart), 1);
}

TEST_F(PartSymbols, WithoutUndoAReplacedPictureIsFreedAtOnce) {
    d->undoEnabled = 0;
    give(kCurve1);
    give(kCurve1);
    EXPECT_EQ(countUserSymbols(chart), 1);
    ASSERT_EQ(removeUserSymbol(frame, chart, kCurve1, partclass::curve), 1);
    EXPECT_EQ(countUserSymbols(chart), 0);
    EXPECT_EQ(undoEntries(), 0);
}

} // namespace
} // namespace partsymbols_test

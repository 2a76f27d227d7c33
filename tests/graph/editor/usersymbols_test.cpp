// Placing user symbols into a document: fitting, flags and group numbers,
// the count of selected elements, empty symbols and failed copies.
#include "editing_fixture.h"
#include "framework/base/memory.h"
#include "graph/editor/usersymbols.h"
#include "graph/model/file/usersymbol.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"

// The symbol is built by hand with a record list of its own, apart from the document's, and
// TearDown frees it before the base fixture takes the document down.
class UserSymbolTest : public EditingTest {
protected:
    void TearDown() override {
        freeUserSymbol(symbol);
        EditingTest::TearDown();
    }
    // Two rectangles, the first with a line 100 wide, selected as a reader
    // leaves them; the bounds enclose both.
    void makeSymbol() {
        symbol = emptySymbol();
        RecordList* own = d->elements;
        // The creation helper adds to d->elements, so the symbol's list stands in for it while the
        // two rectangles are made. The list and the selected count both go back afterwards, so the
        // document keeps its own elements and count.
        d->elements = symbol->elements;
        const int32_t selected = d->selectedCount;
        addRect(0, 0, 1000, 1000, false, 100);
        addRect(2000, 0, 3000, 1000);
        d->elements = own;
        d->selectedCount = selected;
        symbol->count = 2;
        for (int32_t i = 1; i <= 2; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(symbol->elements, i));
            e->flags = elementflag::selected;
            extendRect(&symbol->bounds, e->bounds);
        }
    }
    static UserSymbol* emptySymbol() {
        auto* s = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
        *s = UserSymbol{};
        s->elements = newRecordList();
        return s;
    }
    UserSymbol* symbol = nullptr;
};

TEST_F(UserSymbolTest, CopiesAreFittedUnflaggedInTheGroupAndTheSelectionStays) {
    makeSymbol();
    RectElement* mine = addRect(-9000, -9000, -8000, -8000);
    select(&mine->header);
    ASSERT_EQ(d->selectedCount, 1);
    const Rect b = symbol->bounds;
    const struct {
        const char* name;
        Rect target;
        int32_t secondX, lineWidth;
    } cases[] = {
        {"moved", {b.x + 5000, b.y + 7000, b.w, b.h}, 7000, 100},
        {"doubled", {b.x, b.y, 2 * b.w - 1, 2 * b.h - 1}, 4000, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again in each pass, as the copies of the first case stay: 1 element before the
        // first case, 3 before the second.
        const int32_t before = count();
        ASSERT_EQ(placeUserSymbol(v, symbol, c.target, 7), 1);
        ASSERT_EQ(count(), before + 2);
        EXPECT_EQ(d->selectedCount, 1);
        for (int32_t i = before + 1; i <= before + 2; ++i) {
            EXPECT_EQ(at(i)->flags, 0);
            EXPECT_EQ(at(i)->groupNumber, 7);
        }
        EXPECT_EQ(rectAt(before + 1)->xMin, c.target.x);
        EXPECT_EQ(rectAt(before + 1)->yMin, c.target.y);
        EXPECT_NEAR(rectAt(before + 2)->xMin, c.secondX, 2);
        EXPECT_EQ(rectAt(before + 1)->line.width, c.lineWidth);
    }
    // The symbol itself is untouched, ready for the next point.
    EXPECT_EQ(countRecords(symbol->elements, 1), 2);
    EXPECT_EQ(reinterpret_cast<RectElement*>(getRecord(symbol->elements, 2))->xMin, 2000);
}

TEST_F(UserSymbolTest, AnEmptySymbolPlacesNothingAndSucceeds) {
    symbol = emptySymbol();
    addRect(0, 0, 10, 10);
    EXPECT_EQ(placeUserSymbol(v, symbol, Rect{0, 0, 100, 100}, 3), 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(UserSymbolTest, AFailedCopyAnswersZeroAndLeavesNothingBehind) {
    makeSymbol();
    RectElement* mine = addRect(-9000, -9000, -8000, -8000);
    select(&mine->header);
    int32_t failures = 0;
    // The failing allocation moves on by one each round until a placement gets through. A failed
    // round must leave the document as it was, since the next one starts from the same single
    // rectangle.
    for (int32_t k = 1; k < 20; ++k) {
        clearShownMessages();
        failAllocation(k);
        const int16_t result = placeUserSymbol(v, symbol, Rect{0, 0, 5000, 5000}, 2);
        failAllocation(0);
        if (result == 1) {
            // The test's own rectangle and the two copies.
            EXPECT_EQ(count(), 3);
            break;
        }
        ++failures;
        EXPECT_EQ(count(), 1) << k;
        EXPECT_EQ(d->selectedCount, 1) << k;
    }
    // The scratch list, the two copies into it and the two into the
    // document can each fail.
    EXPECT_GE(failures, 4);
}

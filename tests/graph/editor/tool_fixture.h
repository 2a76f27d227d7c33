// The editing window as the tool tests drive it: no grid and no object
// snapping, points given as pixel offsets from the centre of the view, and
// the pointer and keys as a user works them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "editing_fixture.h"
#include "framework/windows/formitems.h"
#include "graph/editor/snapping.h"
#include "graph/editor/viewmapping.h"
#include "tests/views/dialog_fixture.h"

class ToolTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        if (HasFatalFailure()) return;
        d->snapToGrid = 0;
        objectSnapping = 0;
        step = viewLength(d, 1);
        c = centre();
    }
    void TearDown() override {
        objectSnapping = 1;
        EditingTest::TearDown();
    }

public:
    // The page point `dx`, `dy` pixels from the centre.
    Point px(int32_t dx, int32_t dy) const { return {c.x + dx * step, c.y + dy * step}; }
    void clickAt(Point p) {
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::click(onDesktop(p.x, p.y));
        win::test::processPending();
    }
    void doubleClickAt(Point p) {
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::doubleClick(onDesktop(p.x, p.y));
        win::test::processPending();
    }
    void dragFrom(Point a, Point b) {
        win::test::movePointer(onDesktop(a.x, a.y));
        win::test::drag(onDesktop(a.x, a.y), onDesktop(b.x, b.y));
        win::test::processPending();
    }
    void type(std::string_view s) {
        win::test::typeText(s);
        win::test::processPending();
    }
    void key(uint16_t named) {
        win::test::pressKey(named);
        win::test::processPending();
    }
    int32_t step = 1; // page units of a pixel
    Point c{};        // the centre of the view
};

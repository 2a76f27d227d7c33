// The rotate tool driven with the pointer, the command that turns by one
// step and the rotation dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tool_fixture.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/undolist.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/rotation.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/graphpalettes.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/graphprefs.h"
#include "tests/views/dialog_fixture.h"

namespace {

// A pixel of the view's client (y from the top) with the exact angle of its
// page point about the pivot, in tenths of a degree counter-clockwise.
struct Pixel {
    int32_t x, y;
    double tenths;
};

class RotateToolTest : public ToolTest {
protected:
    LineElement* addLine(Point a, Point b, int16_t width = 0) {
        ElementLineAttr line{};
        line.width = width;
        line.packed = linebits::pack(0, 0, 1, 1);
        const LineParams p{a.x, a.y, b.x, b.y, &line, nullptr};
        return reinterpret_cast<LineElement*>(createElement(elementtype::line, d, &p));
    }
    // The line of most tests: down to the right across the centre, selected.
    LineElement* selectedLine() {
        LineElement* l = addLine(px(-60, -40), px(60, 40));
        select(&l->header);
        return l;
    }
    void startTool() {
        selectTool(frame, graphtool::rotate, -1);
        win::test::processPending();
    }
    // The direction of the line from its first to its second end, tenths of
    // a degree counter-clockwise on the screen, [0, 3600).
    static double lineTenths(const LineElement* l) {
        double a = std::atan2(-double(l->y2 - l->y1), double(l->x2 - l->x1)) * 1800.0 / std::numbers::pi;
        return a < 0 ? a + 3600.0 : a;
    }
    // The turn between two directions in (-1800, 1800].
    static double turnBetween(double before, double after) {
        double t = std::fmod(after - before, 3600.0);
        if (t > 1800) t -= 3600;
        if (t <= -1800) t += 3600;
        return t;
    }
    double tenthsAt(int32_t deviceX, int32_t deviceY) {
        Point p{};
        deviceToDocPoint(d, deviceX, deviceY, &p.x, &p.y);
        const double a =
            std::atan2(double(p.y - d->toolPointY), double(p.x - d->toolPointX)) * 1800.0 / std::numbers::pi;
        return a >= 0 ? 3600.0 - a : -a;
    }
    // A pixel on the handle of the page point whose angle lies close to a
    // whole tenth, so that its rounding is certain.
    Pixel pickOnHandle(Point page) {
        const Point centre = toDevice(page.x, page.y);
        Pixel best{0, 0, 0};
        double bestOff = 1;
        for (int32_t dy = -4; dy <= 4; ++dy)
            for (int32_t dx = -4; dx <= 4; ++dx) {
                const double t = tenthsAt(centre.x + dx, centre.y + dy);
                const double off = std::abs(t - std::round(t));
                if (off < bestOff) {
                    bestOff = off;
                    best = {centre.x + dx, centre.y + dy, t};
                }
            }
        EXPECT_LT(bestOff, 0.2);
        return best;
    }
    // A pixel at the angle `target` (tenths) about the pivot, within a
    // quarter of a tenth.
    Pixel pickAtAngle(double target) {
        const double radians = target / 1800.0 * std::numbers::pi;
        Pixel best{0, 0, 0};
        double bestOff = 1e9;
        for (int32_t r = 100; r <= 200; ++r) {
            const Point ideal{d->toolPointX + int32_t(std::lround(r * step * std::cos(radians))),
                              d->toolPointY - int32_t(std::lround(r * step * std::sin(radians)))};
            const Point centre = toDevice(ideal.x, ideal.y);
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const double t = tenthsAt(centre.x + dx, centre.y + dy);
                    if (std::abs(t - target) < bestOff) {
                        bestOff = std::abs(t - target);
                        best = {centre.x + dx, centre.y + dy, t};
                    }
                }
        }
        EXPECT_LT(bestOff, 0.25);
        return best;
    }
    void dragPixels(const Pixel& a, const Pixel& b, int button = 1) {
        win::test::movePointer(onView(v, a.x, a.y));
        win::test::drag(onView(v, a.x, a.y), onView(v, b.x, b.y), button);
        win::test::processPending();
    }
    // The top-right corner handle of the selection's box.
    Point topRightHandle() {
        Rect b{0, 0, 0, 0};
        unionSelectedBounds(d->elements, &b, 0);
        return {b.x + b.w, b.y};
    }
    std::string statusText() { return trimmedItemText(d->objectPalette, objectitem::status); }
    static bool sameEnds(const LineElement* a, const LineElement& b, int32_t tolerance) {
        return std::abs(a->x1 - b.x1) <= tolerance && std::abs(a->y1 - b.y1) <= tolerance &&
               std::abs(a->x2 - b.x2) <= tolerance && std::abs(a->y2 - b.y2) <= tolerance;
    }
};

TEST_F(RotateToolTest, CornerDragsTurnByWholeStepsRoundedDownCounterClockwise) {
    LineElement* l = selectedLine();
    startTool();
    ASSERT_EQ(d->tool, graphtool::rotate);
    const LineElement original = *l;
    const Point pivot{d->toolPointX, d->toolPointY};
    struct Case {
        int32_t dragged;    // tenths, counter-clockwise on the screen
        double turn;        // tenths the selection turns by
        const char* status; // the rotation the drag showed, in degrees
    };
    // The step is 5 degrees: 7 and 12 go down to 5 and 10; clockwise drags
    // count from 3600 down, so 7 degrees clockwise (353) goes down to 350.
    const Case cases[] = {{70, 50, "5.0"}, {120, 100, "10.0"}, {-50, -50, "355.0"}, {-70, -100, "350.0"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dragged);
        const LineElement before = *l;
        const Pixel from = pickOnHandle(topRightHandle());
        const Pixel to = pickAtAngle(std::round(from.tenths) + k.dragged);
        dragPixels(from, to);
        EXPECT_NEAR(turnBetween(lineTenths(&before), lineTenths(l)), k.turn, 0.5);
        EXPECT_EQ(statusText(), std::string("Angle: ") + k.status);
        EXPECT_EQ(d->toolPointX, pivot.x);
        EXPECT_EQ(d->toolPointY, pivot.y);
        // Undo turns back by 3600 - a about the same pivot (the turned
        // points are whole units, so a unit or two may stay).
        undoStep(frame);
        win::test::processPending();
        EXPECT_TRUE(sameEnds(l, before, 2)) << l->x1 - before.x1 << " " << l->y1 - before.y1;
        EXPECT_EQ(d->tool, graphtool::rotate) << "the tool stays";
    }
    EXPECT_TRUE(sameEnds(l, original, 8)) << "each turn was undone";
    // Redo turns again by the last case's angle.
    const LineElement undone = *l;
    redoStep(frame);
    win::test::processPending();
    EXPECT_NEAR(turnBetween(lineTenths(&undone), lineTenths(l)), -100, 0.5);
}

TEST_F(RotateToolTest, AReleaseWithoutMovementOrAnEscRecordsNothing) {
    LineElement* l = selectedLine();
    startTool();
    const LineElement original = *l;
    const Pixel corner = pickOnHandle(topRightHandle());
    dragPixels(corner, corner);
    EXPECT_TRUE(sameEnds(l, original, 0));
    EXPECT_EQ(peekUndoEntry(frame), nullptr);
    // Esc during a drag turns nothing either.
    const Pixel to = pickAtAngle(std::round(corner.tenths) + 200);
    win::test::movePointer(onView(v, corner.x, corner.y));
    win::test::pressButton(onView(v, corner.x, corner.y));
    win::test::movePointer(onView(v, to.x, to.y));
    win::test::processPending();
    key(win::vk::esc);
    win::test::releaseButton(onView(v, to.x, to.y));
    win::test::processPending();
    EXPECT_TRUE(sameEnds(l, original, 0));
    EXPECT_EQ(peekUndoEntry(frame), nullptr);
    EXPECT_EQ(d->tool, graphtool::rotate);
    // Esc while idle returns to the pointer tool.
    key(win::vk::esc);
    EXPECT_EQ(d->tool, graphtool::pointer);
}

TEST_F(RotateToolTest, ThePivotFollowsTheAlignmentOfTheBoxWithLineWidths) {
    // A thick line: its box with line widths reaches beyond its ends.
    LineElement* l = addLine(px(-50, -30), px(50, 30), 400);
    select(&l->header);
    Rect b{};
    getElementBounds(&l->header, &b);
    ASSERT_GT(b.w, l->x2 - l->x1 + 1) << "the line width widens the box";
    struct Case {
        int32_t alignment;
        int32_t x, y;
    };
    const int32_t right = b.x + b.w - 1, bottom = b.y + b.h - 1;
    const Case cases[] = {{5, b.x + (b.w - 1) / 2, b.y + (b.h - 1) / 2},
                          {0, b.x, b.y},
                          {10, right, bottom},
                          {8 | 1, right, b.y + (b.h - 1) / 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.alignment);
        d->pivotAlignment = k.alignment;
        startTool();
        EXPECT_EQ(d->toolPointX, k.x);
        EXPECT_EQ(d->toolPointY, k.y);
        key(win::vk::esc);
        ASSERT_EQ(d->selectedCount, 1) << "Esc keeps the selection";
    }
}

TEST_F(RotateToolTest, AStoredStepOutsideOneTo3600TurnsByTheDraggedAngle) {
    LineElement* l = selectedLine();
    for (int16_t stored : {int16_t(0), int16_t(-50), int16_t(4000)}) {
        SCOPED_TRACE(stored);
        graphPreferences().rotationStep = stored;
        EXPECT_EQ(rotationAngleStep(), 1);
        startTool();
        const LineElement before = *l;
        const Pixel from = pickOnHandle(topRightHandle());
        const Pixel to = pickAtAngle(std::round(from.tenths) + 73);
        dragPixels(from, to);
        EXPECT_NEAR(turnBetween(lineTenths(&before), lineTenths(l)), 73, 0.5);
    }
}

TEST_F(RotateToolTest, CommandTurnsBySteps) {
    LineElement* l = selectedLine();
    const LineElement original = *l;
    graphPreferences().rotationStep = 150;
    sendWindowMessage(frame, qplmsg::command, 115, 0);
    win::test::processPending();
    EXPECT_NEAR(turnBetween(lineTenths(&original), lineTenths(l)), 150, 0.5);
    // About the centre: the middle of the line stays.
    EXPECT_NEAR((l->x1 + l->x2) / 2.0, (original.x1 + original.x2) / 2.0, 2);
    EXPECT_NEAR((l->y1 + l->y2) / 2.0, (original.y1 + original.y2) / 2.0, 2);
    undoStep(frame);
    win::test::processPending();
    EXPECT_TRUE(sameEnds(l, original, 2));
}

TEST_F(RotateToolTest, TheDialogStoresStepAndAlignmentAndTurnsAboutTheNewPivot) {
    LineElement* l = selectedLine();
    const LineElement original = *l;
    runScripted({[&](QplForm* f) {
                     EXPECT_EQ(trimmedItemText(f, 12), "5.0");
                     EXPECT_EQ(trimmedItemText(f, 17), "0.0");
                     setFormItemText(f, 12, "-90");
                     setFormItemText(f, 17, "30");
                     win::sendMessage(formItemWindow(f, 10), win::bm::click, 0, 0); // right
                     win::sendMessage(formItemWindow(f, 4), win::bm::click, 0, 0);  // top
                 },
                 [&](QplForm* f) { win::sendMessage(formItemWindow(f, 19), win::bm::click, 0, 0); }},
                [&] { return sendWindowMessage(frame, qplmsg::command, 116, 0); });
    EXPECT_EQ(graphPreferences().rotationStep, 2700) << "-90 degrees is 270";
    EXPECT_EQ(d->pivotAlignment, 8);
    EXPECT_NEAR(turnBetween(lineTenths(&original), lineTenths(l)), 300, 0.5);
    // The box's top-right corner was the pivot: the end there stays.
    EXPECT_EQ(d->toolPointX, std::max(original.x1, original.x2));
    EXPECT_EQ(d->toolPointY, std::min(original.y1, original.y2));
    // A step of 0 becomes a tenth of a degree; no angle turns nothing.
    const LineElement turned = *l;
    runScripted({[&](QplForm* f) {
                    setFormItemText(f, 12, "0");
                    win::sendMessage(formItemWindow(f, 19), win::bm::click, 0, 0);
                }},
                [&] { return sendWindowMessage(frame, qplmsg::command, 116, 0); });
    EXPECT_EQ(graphPreferences().rotationStep, 1);
    EXPECT_TRUE(sameEnds(l, turned, 0));
}

TEST_F(RotateToolTest, ThePivotMovesWithTheDragButtonAndUndoPutsItBack) {
    selectedLine();
    startTool();
    const Point before{d->toolPointX, d->toolPointY};
    const Point onPivot = toDevice(before.x, before.y);
    dragPixels({onPivot.x, onPivot.y, 0}, {onPivot.x + 30, onPivot.y + 20, 0}, 2);
    EXPECT_NEAR(d->toolPointX, before.x + 30 * step, step);
    EXPECT_NEAR(d->toolPointY, before.y + 20 * step, step);
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(d->toolPointX, before.x);
    EXPECT_EQ(d->toolPointY, before.y);
}

} // namespace

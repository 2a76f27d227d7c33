// The zoom tool's click and rectangle, and the attribute pipette: picking up
// from one element and applying all or one kind to another, with its undo
// step, and the held set outliving every graph window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/pipette.h"
#include "graph/editor/tools/texttool.h"
#include "graph/editor/tools/zoomrect.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elements/attributeset.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/elements/textelement.h"
#include "platform/win/test.h"
#include "platform/win/messages.h"
#include "tool_fixture.h"

namespace {

// Starts each test with the zoom tool chosen in an open graph window.
class ZoomToolTest : public ToolTest {
public:
    void SetUp() override {
        ToolTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the window is used.
        if (HasFatalFailure()) return;
        selectTool(frame, graphtool::zoom, -1);
        ASSERT_EQ(d->tool, graphtool::zoom);
    }
    void clickWith(Point p, int button) {
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::click(onDesktop(p.x, p.y), button);
        win::test::processPending();
    }
};

TEST_F(ZoomToolTest, AClickZoomsInWithTheSelectButtonAndOutWithTheOther) {
    struct Case {
        int button;
        double factor;
    };
    // Button 1 multiplies the zoom by 1.5 and button 2 divides by it, so the second pass ends
    // about where the first began. The tool is chosen and the mapping refreshed in each pass,
    // because the click before has changed the zoom.
    for (const Case& k : {Case{1, 1.5}, Case{2, 1 / 1.5}}) {
        selectTool(frame, graphtool::zoom, -1);
        refreshViewMapping(d);
        c = centre();
        const double before = d->zoom;
        // 5 pixels of movement stay a click.
        const Point p = px(-40, 30);
        win::test::movePointer(onDesktop(p.x, p.y));
        win::test::pressButton(onDesktop(p.x, p.y), k.button);
        win::test::movePointer(onDesktop(p.x + 5 * step, p.y - 5 * step));
        win::test::releaseButton(onDesktop(p.x + 5 * step, p.y - 5 * step), k.button);
        win::test::processPending();
        EXPECT_NEAR(d->zoom, before * k.factor, 1e-9) << k.button;
        EXPECT_EQ(isZoomRectangleActive(), 0);
        // The clicked point stays in view.
        refreshViewMapping(d);
        const Rect shown = visibleDoc();
        EXPECT_TRUE(p.x >= shown.x && p.x < shown.x + shown.w && p.y >= shown.y && p.y < shown.y + shown.h) << k.button;
    }
}

TEST_F(ZoomToolTest, BothDragDirectionsOfOneRectangleGiveTheSameZoom) {
    const Point a = px(-60, -40), b = px(20, 30);
    const double before = d->zoom;
    dragFrom(a, b);
    const double zoomForward = d->zoom;
    const int32_t scrollX = v->scrollX, scrollY = v->scrollY;
    // 80 x 70 pixels fitted into the view: a real zoom in.
    EXPECT_GT(zoomForward, before * 2);
    // swapZoom brings back the zoom from before the first drag, so that the second drag starts
    // from the same view. The tool has to be chosen again, as a finished rectangle returns to the
    // pointer.
    swapZoom(v);
    EXPECT_DOUBLE_EQ(d->zoom, before);
    refreshViewMapping(d);
    selectTool(frame, graphtool::zoom, -1);
    dragFrom(b, a);
    EXPECT_DOUBLE_EQ(d->zoom, zoomForward);
    EXPECT_EQ(v->scrollX, scrollX);
    EXPECT_EQ(v->scrollY, scrollY);
}

TEST_F(ZoomToolTest, ADragWithTheOtherButtonZoomsOut) {
    const double before = d->zoom;
    const Point a = px(-60, -40), b = px(20, 30);
    win::test::movePointer(onDesktop(a.x, a.y));
    win::test::drag(onDesktop(a.x, a.y), onDesktop(b.x, b.y), 2);
    win::test::processPending();
    // The 80 x 70 pixels of the drag play no part with button 2: the factor is the same 1 / 1.5 as
    // for a click.
    EXPECT_NEAR(d->zoom, before / 1.5, 1e-9);
}

TEST_F(ZoomToolTest, EscKeepsTheZoomAndReturnsToThePointer) {
    const double before = d->zoom;
    const int32_t scrollX = v->scrollX, scrollY = v->scrollY;
    const Point a = px(-60, -40), b = px(20, 30);
    win::test::movePointer(onDesktop(a.x, a.y));
    win::test::pressButton(onDesktop(a.x, a.y));
    win::test::movePointer(onDesktop(b.x, b.y));
    win::test::processPending();
    ASSERT_EQ(isZoomRectangleActive(), 1);
    win::test::pressKey(win::vk::esc);
    win::test::processPending();
    EXPECT_EQ(isZoomRectangleActive(), 0);
    // The button is still down after Esc. Its release must not finish the cancelled rectangle, so
    // zoom and scroll position are compared after it.
    win::test::releaseButton(onDesktop(b.x, b.y));
    win::test::processPending();
    EXPECT_EQ(d->zoom, before);
    EXPECT_EQ(v->scrollX, scrollX);
    EXPECT_EQ(v->scrollY, scrollY);
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_EQ(v->overrideHandler, nullptr);
}

// A tool's own tracking that a zoom rectangle interrupts: it counts the
// messages the rectangle hands on.
int32_t interruptedMessages = 0;
int32_t interruptedHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    ++interruptedMessages;
    // Passing the message on keeps the view working while this handler is set.
    return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
}

TEST_F(ZoomToolTest, ARectangleStartedInsideAnotherToolGivesItsHandlerBack) {
    interruptedMessages = 0;
    setOverrideHandler(v, interruptedHandler);
    const Point a = px(-60, -40), b = px(20, 30);
    const Point da = toDevice(a.x, a.y);
    // The rectangle starts from device coordinates, hence the conversion of the document point.
    // The call comes straight from the test, without a button press, as a tool in the middle of
    // its own tracking would make it.
    startZoomRectangle(d, da.x, da.y);
    ASSERT_EQ(v->overrideHandler, &zoomTrackingHandler);
    win::test::movePointer(onDesktop(b.x, b.y));
    win::test::processPending();
    EXPECT_EQ(interruptedMessages, 0); // the drag is the rectangle's
    const double before = d->zoom;
    win::test::releaseButton(onDesktop(b.x, b.y));
    win::test::processPending();
    EXPECT_GT(d->zoom, before * 2);
    // The end of the rectangle puts back the handler that was set when it started, where the Esc
    // test, which had none, finds null.
    EXPECT_EQ(v->overrideHandler, &interruptedHandler);
    EXPECT_EQ(d->tool, graphtool::pointer);
    // The test's handler is taken off again before the fixture closes the window.
    setOverrideHandler(v, nullptr);
}

class PipetteTest : public ToolTest {
public:
    void SetUp() override {
        ToolTest::SetUp();
        if (HasFatalFailure()) return;
        // The held set belongs to no window and lives on from test to test, so each one has to
        // start with an empty set.
        heldAttributes() = AttributeSet{};
        win::test::clearTones();
    }
    // A text with an outline of width 70 and a solid fill of colour (1, 2, 3).
    TextElement* addText(Point corner) {
        TextParams p{};
        defaultTextParams(d, corner.x, corner.y, corner.x + 1, corner.y + 1, &p);
        p.text = "Gr\xfc\xdf Text";
        p.textLength = static_cast<int32_t>(std::strlen(p.text));
        p.autoSize = 1;
        p.line.width = 70;
        p.line.packed = linebits::pack(0, 0, 1, 1);
        p.line.colour = {9, 8, 7, 0};
        p.fill.kind = 1;
        p.fill.colour = {1, 2, 3, 0};
        return reinterpret_cast<TextElement*>(createElement(elementtype::text, d, &p));
    }
    static Point middle(const GraphElement* e) {
        return {e->bounds.x + e->bounds.w / 2, e->bounds.y + e->bounds.h / 2};
    }
    // Picks up from the text with a fresh pipette.
    void pickUpText() {
        const int32_t position = count();
        selectTool(frame, graphtool::pipette, -1);
        clickAt(middle(at(position)));
        ASSERT_EQ(d->subTool, 0);
        ASSERT_EQ(heldAttributes().shape.mask, 11);
    }
};

TEST_F(PipetteTest, EachSubToolAppliesItsKindOnlyAndARefusedKindBeeps) {
    struct Case {
        int16_t subTool;
        bool line, fill, beeps;
    };
    // Sub-tool 0 applies line and fill, 1 the line and 2 the fill. The rectangle refuses the kind
    // of sub-tool 3, which leaves it unchanged and sounds a tone.
    for (const Case& k : {Case{0, true, true, false}, Case{1, true, false, false}, Case{2, false, true, false},
                          Case{3, false, false, true}}) {
        // Each case on a fresh text and rectangle, on top of the earlier ones.
        addText(px(-80, 40));
        pickUpText();
        addRect(px(20, -20).x, px(20, -20).y, px(60, 20).x, px(60, 20).y, true, 10);
        // Cleared after the pick-up, so that a tone found below comes from the apply.
        win::test::clearTones();
        selectTool(frame, graphtool::pipette, k.subTool);
        // The middle of the rectangle, which runs from 20 to 60 across and from -20 to 20 down.
        clickAt(px(40, 0));
        const RectElement* r = rectAt(count());
        EXPECT_EQ(r->line.width, k.line ? 70 : 10) << k.subTool;
        EXPECT_EQ(r->line.colour.red, k.line ? 9 : 0) << k.subTool;
        EXPECT_EQ(r->fill.colour.blue, k.fill ? 3 : 0) << k.subTool;
        EXPECT_EQ(win::test::tones().empty(), !k.beeps) << k.subTool;
        // The held set keeps every kind after applying one.
        EXPECT_EQ(heldAttributes().shape.mask, 11) << k.subTool;
    }
}

TEST_F(PipetteTest, APickUpChangesNothingAndUndoOfAnApplyRestoresTheAttributes) {
    addText(px(-80, 40));
    const int32_t stepsBefore = canUndoRedo(frame, 1);
    pickUpText();
    addRect(px(20, -20).x, px(20, -20).y, px(60, 20).x, px(60, 20).y, true, 10);
    // Neither the pick-up nor the rectangle added by the helper makes an undo step, so the one
    // step found later belongs to the apply.
    EXPECT_EQ(canUndoRedo(frame, 1), stepsBefore);
    selectTool(frame, graphtool::pipette, 0);
    clickAt(px(40, 0));
    ASSERT_EQ(rectAt(2)->line.width, 70);
    ASSERT_EQ(canUndoRedo(frame, 1), 1);
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(rectAt(2)->line.width, 10);
    EXPECT_EQ(rectAt(2)->line.colour.red, 0);
    EXPECT_EQ(rectAt(2)->fill.colour.blue, 0);
    EXPECT_EQ(rectAt(2)->fill.kind, 1);
}

TEST_F(PipetteTest, AClickOnEmptyPageAndAnEmptySetDoNothing) {
    addRect(px(20, -20).x, px(20, -20).y, px(60, 20).x, px(60, 20).y, true, 10);
    // Nothing held yet: sub-tool 1 has no line attributes to apply.
    selectTool(frame, graphtool::pipette, 1);
    clickAt(px(40, 0));
    EXPECT_EQ(rectAt(1)->line.width, 10);
    // An apply that finds nothing to apply leaves no undo step either.
    EXPECT_EQ(canUndoRedo(frame, 1), 0);
    // A pick-up on empty page keeps the pipette empty.
    selectTool(frame, graphtool::pipette, -1);
    clickAt(px(-100, -60));
    // A pick-up that hits an element would have moved on to sub-tool 0.
    EXPECT_EQ(d->subTool, -1);
    EXPECT_EQ(heldAttributes().shape.mask, 0);
}

TEST_F(PipetteTest, TheHeldAttributesSurviveClosingEveryGraphWindow) {
    addText(px(-80, 40));
    pickUpText();
    d->modified = 0;
    destroyWindow(frame);
    win::test::processPending();
    // The fixture's pointers still refer to the closed window and its document, so they are all
    // set anew and the undo and grid settings made again for the new document.
    frame = openNew();
    ASSERT_NE(frame, nullptr);
    d = doc(frame);
    v = view(frame);
    d->undoEnabled = 1;
    enableUndo(frame, 1);
    d->snapToGrid = 0;
    refreshViewMapping(d);
    c = centre();
    addRect(px(20, -20).x, px(20, -20).y, px(60, 20).x, px(60, 20).y, true, 10);
    selectTool(frame, graphtool::pipette, 2);
    clickAt(px(40, 0));
    // The text with this fill went with the first document, so the colour can come only from the
    // held set. Sub-tool 2 leaves the line at 10.
    EXPECT_EQ(rectAt(1)->fill.colour.blue, 3);
    EXPECT_EQ(rectAt(1)->line.width, 10);
}

} // namespace

namespace {

TEST_F(PipetteTest, TheContextMenusFillEntryAppliesOnlyTheFill) {
    addText(px(-80, 40));
    pickUpText();
    addRect(px(20, -20).x, px(20, -20).y, px(60, 20).x, px(60, 20).y, true, 10);
    // A right click on the rectangle, then the second entry.
    const Point p = px(40, 0);
    win::test::movePointer(onDesktop(p.x, p.y));
    // The click and the keys are queued together before any message is processed, so the keys are
    // already waiting when the menu opens. The first Down marks the first entry and the second
    // Down the fill entry.
    win::test::queueClick(onDesktop(p.x, p.y), 2);
    for (int i = 0; i < 2; ++i) win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::enter);
    win::test::processPending();
    EXPECT_EQ(rectAt(2)->fill.colour.blue, 3);
    EXPECT_EQ(rectAt(2)->line.width, 10);
    EXPECT_EQ(heldAttributes().shape.mask, 11);
}

} // namespace

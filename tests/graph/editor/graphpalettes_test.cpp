// The palettes docked in a graph window and the view beside them: where the
// tool palette, the object palette, the view and the view's scroll bars lie
// on the screen, what a window without palettes shows, the palettes' clicks
// and the line between tool palette and view.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/resources/systemvalues.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/graphpalettes.h"
#include "graph/editor/viewgeometry.h"
#include "graphwindow_fixture.h"
#include "platform/win/paint.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/support/allocfail.h"

namespace graphpalettes_test {

namespace {

// What the palette operations were called with.
std::vector<std::string> calls;
int16_t recordToolClick(QplForm*, int16_t item) {
    calls.push_back("tool " + std::to_string(item));
    return -1;
}
int16_t recordObjectClick(QplForm*, int16_t item) {
    calls.push_back("object " + std::to_string(item));
    return -1;
}
void recordPointerTool(QplWindow*) { calls.push_back("pointer tool"); }
void recordRefresh(QplWindow*) { calls.push_back("switches"); }
constexpr GraphServiceOps kPaletteRecorder{.toolPaletteCallback = recordToolClick,
                                           .objectPaletteCallback = recordObjectClick,
                                           .selectPointerTool = recordPointerTool,
                                           .refreshPaletteSwitches = recordRefresh};

// Desktop bounds of a system window, and of a point set of a client.
win::Bounds onDesktop(win::Hwnd hwnd) {
    const win::Bounds b = win::windowRect(hwnd);
    const win::Point low = win::test::toDesktop(hwnd, {b.left, b.bottom});
    return {low.x, low.y, low.x + gpi::widthOf(b), low.y + gpi::heightOf(b)};
}
bool inside(const win::Bounds& inner, const win::Bounds& outer) {
    return inner.left >= outer.left && inner.bottom >= outer.bottom && inner.right <= outer.right &&
           inner.top <= outer.top && inner.right > inner.left && inner.top > inner.bottom;
}
// The centre of a form item's window on the desktop.
win::Point paletteItemCentre(QplForm* form, int16_t item) {
    const win::Bounds b = onDesktop(formItemWindow(form, item));
    return {(b.left + b.right) / 2, (b.bottom + b.top) / 2};
}

class GraphPalettesTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        calls.clear();
    }
    QplWindow* openWithFlags(int32_t flags) {
        QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, flags);
        win::test::processPending();
        return frame;
    }
};

} // namespace

TEST_F(GraphPalettesTest, TheViewWithItsScrollBarsLiesInsideTheFrameBesideBothPalettes) {
    QplWindow* frame = openNew();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = doc(frame);
    QplWindow* v = d->viewWindow;
    ASSERT_TRUE(d->toolPalette && d->objectPalette);
    win::test::saveDesktopPng(std::string(QAVO_BINARY_DIR) + "/graphwindow_palettes.png");
    const win::Bounds client = onDesktop(frame->clientHwnd);
    const win::Bounds tool = onDesktop(d->toolPalette->frame);
    const win::Bounds object = onDesktop(d->objectPalette->frame);
    const win::Bounds viewFrame = onDesktop(v->frameHwnd);
    const int32_t toolWidth = getToolPaletteWidth(d), objectHeight = getObjectPaletteHeight(d);
    ASSERT_GT(toolWidth, 0);
    ASSERT_GT(objectHeight, 0);
    // Tool palette down the left edge, object palette along the bottom.
    EXPECT_EQ(tool.left, client.left);
    EXPECT_EQ(tool.top, client.top);
    EXPECT_EQ(tool.bottom, client.bottom);
    EXPECT_EQ(gpi::widthOf(tool), toolWidth);
    EXPECT_EQ(object.left, client.left);
    EXPECT_EQ(object.right, client.right);
    EXPECT_EQ(object.bottom, client.bottom);
    EXPECT_EQ(gpi::heightOf(object), objectHeight);
    // The view's frame starts one pixel right of the tool palette, runs to
    // the client's right and top edges and overlaps the object palette's top
    // row by one pixel.
    EXPECT_EQ(viewFrame.left, client.left + toolWidth + 1);
    EXPECT_EQ(viewFrame.right, client.right);
    EXPECT_EQ(viewFrame.top, client.top);
    EXPECT_EQ(viewFrame.bottom, client.bottom + objectHeight - 1);
    // Both scroll bars are inside the frame's client, beside and below the
    // view's client, and the visible area is the view's whole client.
    const win::Hwnd vertical = win::windowFromId(v->frameHwnd, win::fid::vertScroll);
    const win::Hwnd horizontal = win::windowFromId(v->frameHwnd, win::fid::horzScroll);
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_TRUE(inside(onDesktop(vertical), client));
    EXPECT_TRUE(inside(onDesktop(horizontal), client));
    const win::Bounds viewClient = onDesktop(v->clientHwnd);
    EXPECT_EQ(onDesktop(vertical).left, viewClient.right);
    EXPECT_EQ(onDesktop(horizontal).top, viewClient.bottom);
    EXPECT_EQ(v->view.w, gpi::widthOf(viewClient));
    EXPECT_EQ(v->view.h, gpi::heightOf(viewClient));
}

TEST_F(GraphPalettesTest, PaletteClicksReachTheirCallbacksAndANewWindowGetsThePointerTool) {
    setGraphServiceOps(&kPaletteRecorder);
    QplWindow* frame = openNew();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = doc(frame);
    EXPECT_EQ(calls, (std::vector<std::string>{"pointer tool", "switches"}));
    calls.clear();
    win::test::click(paletteItemCentre(d->toolPalette, 4));
    win::test::click(paletteItemCentre(d->toolPalette, 11));
    win::test::click(paletteItemCentre(d->objectPalette, objectitem::showGrid));
    win::test::processPending();
    EXPECT_EQ(calls, (std::vector<std::string>{"tool 4", "tool 11", "object 1"}));
    // The status field takes a text.
    EXPECT_EQ(setFormItemText(d->objectPalette, objectitem::status, "x=0.000  y=0.000 cm"), 1);
}

TEST_F(GraphPalettesTest, WindowFlagsLeaveOutThePalettesAndTheViewTakesTheirRoom) {
    setGraphServiceOps(&kPaletteRecorder);
    struct Case {
        int32_t flags;
        bool tool, object;
    };
    for (const Case c : {Case{graphflag::noToolPalette, false, false}, Case{graphflag::noObjectPalette, true, false},
                         Case{0, true, true}}) {
        SCOPED_TRACE(c.flags);
        calls.clear();
        QplWindow* frame = openWithFlags(c.flags);
        ASSERT_NE(frame, nullptr);
        GraphDocument* d = doc(frame);
        EXPECT_EQ(d->toolPalette != nullptr, c.tool);
        EXPECT_EQ(d->objectPalette != nullptr, c.object);
        EXPECT_EQ(d->toolResources != nullptr, c.tool);
        const win::Bounds client = onDesktop(frame->clientHwnd);
        const win::Bounds viewFrame = onDesktop(d->viewWindow->frameHwnd);
        EXPECT_EQ(viewFrame.left, client.left + (c.tool ? getToolPaletteWidth(d) + 1 : 0));
        EXPECT_EQ(viewFrame.bottom, client.bottom + (c.object ? getObjectPaletteHeight(d) - 1 : 0));
        EXPECT_EQ(viewFrame.right, client.right);
        // Only windows with a tool palette choose the pointer tool; only those
        // with an object palette set its switches.
        const bool pointer = std::find(calls.begin(), calls.end(), "pointer tool") != calls.end();
        const bool switches = std::find(calls.begin(), calls.end(), "switches") != calls.end();
        EXPECT_EQ(pointer, c.tool);
        EXPECT_EQ(switches, c.object);
        destroyWindow(frame);
        win::test::processPending();
    }
}

TEST_F(GraphPalettesTest, ResizingTheFrameKeepsPalettesViewAndScrollBarsInPlace) {
    QplWindow* frame = openNew();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = doc(frame);
    Rect smaller = frame->client;
    smaller.w -= 200;
    smaller.h -= 150;
    setWindowRect(frame, &smaller);
    win::test::processPending();
    const win::Bounds client = onDesktop(frame->clientHwnd);
    EXPECT_EQ(gpi::widthOf(client), smaller.w);
    const win::Bounds viewFrame = onDesktop(d->viewWindow->frameHwnd);
    EXPECT_EQ(viewFrame.right, client.right);
    EXPECT_EQ(viewFrame.top, client.top);
    EXPECT_EQ(viewFrame.bottom, client.bottom + getObjectPaletteHeight(d) - 1);
    EXPECT_EQ(onDesktop(d->objectPalette->frame).right, client.right);
    EXPECT_EQ(onDesktop(d->toolPalette->frame).bottom, client.bottom);
    const win::Hwnd vertical = win::windowFromId(d->viewWindow->frameHwnd, win::fid::vertScroll);
    EXPECT_TRUE(inside(onDesktop(vertical), client));
    const win::Bounds viewClient = onDesktop(d->viewWindow->clientHwnd);
    EXPECT_EQ(d->viewWindow->view.w, gpi::widthOf(viewClient));
    EXPECT_EQ(d->viewWindow->view.h, gpi::heightOf(viewClient));
}

TEST_F(GraphPalettesTest, ALineSeparatesToolPaletteAndView) {
    QplWindow* frame = openNew();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = doc(frame);
    invalidateWindow(frame, nullptr);
    win::test::processPending();
    ColourRecord dark{};
    getSystemColour(syscolour::darkGrey, &dark);
    const win::Bounds client = onDesktop(frame->clientHwnd);
    const int32_t x = client.left + getToolPaletteWidth(d);
    const gpi::Colour expected = (static_cast<gpi::Colour>(dark.red) << 16) | (dark.green << 8) | dark.blue;
    for (int32_t y : {client.top - 5, (client.top + client.bottom) / 2})
        EXPECT_EQ(win::test::desktopPixel({x, y}) & 0xFFFFFF, expected) << y;
}

// The tool palette's buttons drawn while a modal dialog disabled the window
// (uncovered under it) draw enabled again as soon as the dialog ends.
TEST_F(GraphPalettesTest, ThePaletteButtonsDrawEnabledRightAfterAModalDialog) {
    QplWindow* frame = openNew();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = doc(frame);
    const win::Bounds palette = onDesktop(d->toolPalette->frame);
    auto pixels = [&] {
        win::test::processPending();
        std::vector<gpi::Colour> out;
        for (int32_t y = palette.bottom; y < palette.top; ++y)
            for (int32_t x = palette.left; x < palette.right; ++x) out.push_back(win::test::desktopPixel({x, y}));
        return out;
    };
    const std::vector<gpi::Colour> enabled = pixels();
    QplForm dialog{};
    ASSERT_EQ(openForm(&dialog, "RSCHINTS", 1, nullptr, formflag::titled), 1);
    ASSERT_EQ(showForm(&dialog), 1);
    EXPECT_FALSE(win::isWindowEnabled(formItemWindow(d->toolPalette, 4)));
    win::invalidateRect(d->toolPalette->frame, nullptr, true); // uncovered while disabled
    const std::vector<gpi::Colour> disabled = pixels();
    EXPECT_NE(disabled, enabled) << "disabled buttons look the same";
    hideForm(&dialog);
    closeForm(&dialog);
    EXPECT_TRUE(win::isWindowEnabled(formItemWindow(d->toolPalette, 4)));
    EXPECT_EQ(pixels(), enabled) << "the buttons still drawn disabled";
}

TEST_F(GraphPalettesTest, AnAllocationFailureWhileCreatingLeavesNoHalfWindowAndNoLeak) {
    for (int32_t n = 1; n < 400; ++n) {
        failAllocation(n);
        QplWindow* frame = createGraphWindow(kDefaultGraphFrameStyle, 0);
        const bool failed = allocationFailed();
        failAllocation(0);
        // A window that came about in spite of the failure is whole.
        if (frame) {
            EXPECT_TRUE(doc(frame) && doc(frame)->viewWindow && doc(frame)->toolPalette) << n;
        }
        const int16_t left = countWindows(qpltype::document, kGraphWindowKind, 0);
        if (frame) destroyWindow(frame);
        win::test::processPending();
        if (!failed) break;
        EXPECT_EQ(left, frame ? 1 : 0) << n;
    }
}

} // namespace graphpalettes_test

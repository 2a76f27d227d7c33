// A newcomer's mouse on the X server: the started program on the x11
// presenter with fresh settings, driven through XTest as a real mouse drives
// it (moves without a button, the first button pressed on an element, moves
// that carry the button's state, the release). A line drawn with the line
// tool and a new line chart are dragged with the pointer tool: they move by
// the pointer's travel and their outline shows on the X server meanwhile;
// the first clicks into the table and into the graphics library act with
// the hints on show beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/windows/form.h"
#include "framework/windows/hintnote.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/toolselect.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/system.h"
#include "platform/win/window.h"
#include "shell/graphicslibraryops.h"
#include "shell/libraries/graphicslibrarywindow.h"
#include "shell/libraries/librarystartup.h"
#include "tests/graph/editor/previewfile_fixture.h"
#include "views/listview.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class NewcomerX11 : public ChartScenarioX11 {
protected:
    // A point of the desktop (y up) on the root window.
    void toRoot(win::Point at, int* rootX, int* rootY) {
        const int32_t height = win::querySysValue(win::SysValue::screenHeight);
        ::Window child = 0;
        XTranslateCoordinates(x, qavo, DefaultRootWindow(x), at.x, height - 1 - at.y, rootX, rootY, &child);
    }
    void moveTo(win::Point at) {
        int rx = 0, ry = 0;
        toRoot(at, &rx, &ry);
        XTestFakeMotionEvent(x, -1, rx, ry, 0);
        XSync(x, False);
        x11test::pumpFor(std::chrono::milliseconds(60));
    }
    void button(bool down) {
        XTestFakeButtonEvent(x, 1, down ? True : False, 0);
        XSync(x, False);
        x11test::pumpFor(std::chrono::milliseconds(150));
    }
    void clickAt(win::Point at, bool shift) override {
        const KeyCode shiftKey = XKeysymToKeycode(x, XK_Shift_L);
        moveTo(at);
        if (shift) XTestFakeKeyEvent(x, shiftKey, True, 0);
        button(true);
        button(false);
        if (shift) XTestFakeKeyEvent(x, shiftKey, False, 0);
        x11test::pumpFor(std::chrono::milliseconds(300));
    }
    // Pressed at `from`, moved in steps with the button held (the X server
    // gives these moves the button's state), released at `to`; `midway`
    // runs before the release.
    template <class Midway>
    void drag(win::Point from, win::Point to, Midway midway) {
        moveTo({from.x - 3, from.y});
        moveTo(from);
        button(true);
        for (int i = 1; i <= 6; ++i) moveTo({from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
        x11test::pumpFor(std::chrono::milliseconds(200));
        midway();
        button(false);
        x11test::pumpFor(std::chrono::milliseconds(300));
    }

    // A hand's gestures sent to the X server at once, as a quick user gives
    // them: for each, a move to its start, the press (with Shift held for a
    // shift-click), moves with the button held (a click's hand still moves a
    // pixel), the release. The program reads them only afterwards, so a box
    // that came up at one of the moves and held the input would take the rest.
    struct Gesture {
        win::Point from, to;
        bool shift = false;
    };
    void sendGestures(std::initializer_list<Gesture> gestures) {
        const KeyCode shiftKey = XKeysymToKeycode(x, XK_Shift_L);
        auto motion = [&](win::Point at) {
            int rx = 0, ry = 0;
            toRoot(at, &rx, &ry);
            XTestFakeMotionEvent(x, -1, rx, ry, 0);
        };
        for (const Gesture& g : gestures) {
            motion({g.from.x - 4, g.from.y});
            motion(g.from);
            if (g.shift) XTestFakeKeyEvent(x, shiftKey, True, 0);
            XTestFakeButtonEvent(x, 1, True, 0);
            if (g.from.x == g.to.x && g.from.y == g.to.y) {
                motion({g.from.x + 1, g.from.y});
                motion(g.from);
            } else {
                for (int i = 1; i <= 6; ++i)
                    motion({g.from.x + (g.to.x - g.from.x) * i / 6, g.from.y + (g.to.y - g.from.y) * i / 6});
            }
            XTestFakeButtonEvent(x, 1, False, 0);
            if (g.shift) XTestFakeKeyEvent(x, shiftKey, False, 0);
        }
        XSync(x, False);
    }
    // Sends `gestures` and pumps until `done` (at most five seconds). A form
    // that runs meanwhile (hints that take the input) is counted and answered
    // after a few ticks, once the queued input went to it, so that the test
    // goes on to fail rather than wait. The number of such forms.
    int gesturesActed(std::initializer_list<Gesture> gestures, const std::function<bool()>& done) {
        int forms = 0, ticks = 0;
        size_t left = 0;
        const x11test::FormStep answer = [&](QplForm*) {
            if (++ticks < 10) return false;
            ++forms;
            ticks = 0;
            x11test::sendKey(x, XK_Return);
            return true;
        };
        x11test::runFormScript(
            {answer, answer},
            [&] {
                sendGestures(gestures);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!done() && std::chrono::steady_clock::now() < until)
                    x11test::pumpFor(std::chrono::milliseconds(20));
                x11test::pumpFor(std::chrono::milliseconds(100));
                return 0;
            },
            &left);
        return forms;
    }

    // What the X server shows of the view's client.
    screenpicture::Picture grabbedView(QplWindow* v) {
        const int32_t width = win::querySysValue(win::SysValue::screenWidth);
        const int32_t height = win::querySysValue(win::SysValue::screenHeight);
        XSync(x, False);
        XImage* img =
            XGetImage(x, qavo, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!img) return {};
        const win::Point topLeft = win::test::toDesktop(v->clientHwnd, {0, v->client.h - 1});
        gpi::Surface* shot = x11test::pictureOf(img, topLeft.x, height - 1 - topLeft.y, v->client.w, v->client.h);
        XDestroyImage(img);
        screenpicture::Picture p = screenpicture::pictureOf(shot);
        gpi::destroySurface(shot);
        return p;
    }

    static win::Point onView(QplWindow* v, Point p) {
        return win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
    }
    static Point toView(GraphDocument* d, int32_t px, int32_t py) {
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, px, py, &p.x, &p.y);
        return p;
    }
    static GraphElement* topElement(GraphDocument* d) {
        for (int32_t i = countRecords(d->elements, 1); i >= 1; --i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            if (e && !isRecordDeleted(e) && e->groupNumber == 0) return e;
        }
        return nullptr;
    }

    // Drags the element from the view pixel `grip` by `travel` pixels with
    // the pointer tool; checks that it moved by that much and that its
    // outline showed on the X server while the button was held.
    void dragAndCheck(GraphDocument* d, GraphElement* e, Point grip, Point travel, const std::string& name) {
        QplWindow* v = d->viewWindow;
        const Rect before = e->bounds;
        const Point corner = toView(d, before.x, before.y);
        screenpicture::Picture still = grabbedView(v), during;
        drag(onView(v, grip), onView(v, {grip.x + travel.x, grip.y + travel.y}), [&] { during = grabbedView(v); });
        ASSERT_FALSE(during.pixels.empty());
        screenpicture::savePicture(during, std::string(QAVO_BINARY_DIR) + "/newcomer_x11_" + name + ".png");
        // The outline's corner at the new place shows while the button is held.
        int64_t changed = 0;
        const Point far = toView(d, before.x + before.w, before.y + before.h);
        for (int32_t py = corner.y + travel.y - 2; py <= far.y + travel.y + 2; ++py)
            for (int32_t px = corner.x + travel.x - 2; px <= far.x + travel.x + 2; ++px)
                if (px >= 0 && py >= 0 && px < still.width && py < still.height &&
                    still.at(px, py) != during.at(px, py))
                    ++changed;
        EXPECT_GT(changed, 20) << name << ": no outline on the X server during the drag";
        Point moved{};
        deviceToDocPoint(d, corner.x + travel.x, corner.y + travel.y, &moved.x, &moved.y);
        EXPECT_NEAR(e->bounds.x, moved.x, viewLength(d, 3)) << name << " moved by the pointer's travel";
        EXPECT_NEAR(e->bounds.y, moved.y, viewLength(d, 3)) << name;
        EXPECT_EQ(e->bounds.w, before.w) << name;
        EXPECT_EQ(e->bounds.h, before.h) << name;
        EXPECT_EQ(v->overrideHandler, nullptr) << name << ": the drag ended with the release";
    }
};

} // namespace

TEST_F(NewcomerX11, ALineAndALineChartMoveWithTheMouseAndShowTheirOutline) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* v = d->viewWindow;
    x11test::pumpFor(std::chrono::seconds(1));
    GraphElement* chart = topElement(d);
    ASSERT_NE(chart, nullptr);

    // The chart: selected by a click inside it, then dragged from there.
    const Rect c = chart->bounds;
    const Point inside = toView(d, c.x + c.w / 3, c.y + c.h / 3);
    clickAt(onView(v, inside), false);
    ASSERT_TRUE(chart->flags & elementflag::selected) << "the click selected the chart";
    dragAndCheck(d, chart, inside, {30, 20}, "chart");

    // A line drawn with the line tool beside it, then dragged by its middle.
    selectTool(frame, graphtool::line, -1); // as the palette button chooses it: any direction
    const Point from{40, v->client.h - 60}, to{200, v->client.h - 30};
    drag(onView(v, from), onView(v, to), [] {});
    GraphElement* line = topElement(d);
    ASSERT_NE(line, chart);
    ASSERT_EQ(line->type, elementtype::line);
    selectPointerTool(frame);
    // Its middle, where the grid put its ends.
    const Point middle = toView(d, line->bounds.x + line->bounds.w / 2, line->bounds.y + line->bounds.h / 2);
    clickAt(onView(v, middle), false);
    ASSERT_TRUE(line->flags & elementflag::selected);
    dragAndCheck(d, line, middle, {25, -20}, "line");
}

TEST_F(NewcomerX11, TheFirstClicksIntoATableActWithTheHintsOnShow) {
    graphPreferences().preferenceFlags &= ~(kHintsShown | kTableHintsShown);
    writeTwoColumnTable("ZWEI.QTF");
    openThroughDialog("ZWEI.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    TableDocument* t = tableDocumentOf(table);
    auto onCell = [&](int32_t line, int32_t column) {
        const Rect cell = cellRect(table, line, column);
        return win::test::toDesktop(table->clientHwnd,
                                    {cell.x + cell.w / 2, table->client.h - 1 - (cell.y + cell.h / 2)});
    };
    // The first click selects its cell; the hints come as a note at the move.
    clickAt(onCell(5, 2), false);
    EXPECT_EQ(t->selLine1, 5) << "the first click selected its cell";
    EXPECT_EQ(t->selColumn1, 2);
    moveTo({onCell(5, 2).x + 4, onCell(5, 2).y});
    x11test::pumpFor(std::chrono::milliseconds(300));
    ASSERT_NE(shownHintNote(), nullptr) << "the hints show";
    EXPECT_EQ(modalDepth(), 0);
    // The first shift-click extends the selection, the first drag selects
    // its block, though the note is on show.
    clickAt(onCell(7, 3), true);
    EXPECT_EQ(t->selLine1, 5);
    EXPECT_EQ(t->selLine2, 7) << "the shift-click extended the selection";
    EXPECT_EQ(t->selColumn2, 3);
    drag(onCell(2, 1), onCell(3, 2), [] {});
    EXPECT_EQ(t->selLine1, 2) << "the drag selected its block";
    EXPECT_EQ(t->selLine2, 3);
    EXPECT_EQ(t->selColumn2, 2);
    closeHintNote();
}

// The main window made smaller (70 %) and larger again, as a window manager
// does: a graph window keeps its place from the top-left corner, and its view
// shows the page outline and the grey beside the page again.
TEST_F(NewcomerX11, AfterTheMainWindowIsResizedTheViewShowsThePageAgain) {
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* v = d->viewWindow;
    x11test::pumpFor(std::chrono::milliseconds(800));
    const Rect placed = frame->client;
    // Dark outline pixels, and grey pixels right of the page.
    auto outlineAndGrey = [&](const screenpicture::Picture& p) {
        int64_t dark = 0, grey = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                const uint32_t c = p.at(x, y);
                dark += ((c >> 16) & 0xFF) < 0x80;
                grey += c != 0xFFFFFF && ((c >> 16) & 0xFF) >= 0xC0 && ((c >> 16) & 0xFF) < 0xFF;
            }
        return std::pair<int64_t, int64_t>{dark, grey};
    };
    const auto before = outlineAndGrey(grabbedView(v));
    ASSERT_GT(before.first, 200) << "no page outline to begin with";
    ASSERT_GT(before.second, 10000);
    XWindowAttributes at{};
    ASSERT_NE(XGetWindowAttributes(x, qavo, &at), 0);
    XResizeWindow(x, qavo, static_cast<unsigned>(at.width * 7 / 10), static_cast<unsigned>(at.height * 7 / 10));
    XSync(x, False);
    x11test::pumpFor(std::chrono::milliseconds(1500));
    XResizeWindow(x, qavo, static_cast<unsigned>(at.width - 24), static_cast<unsigned>(at.height - 8));
    XSync(x, False);
    x11test::pumpFor(std::chrono::milliseconds(1500));
    const screenpicture::Picture after = grabbedView(v);
    screenpicture::savePicture(after, std::string(QAVO_BINARY_DIR) + "/newcomer_x11_resized.png");
    const auto shown = outlineAndGrey(after);
    // The frame ends at the edges of the smaller desktop and keeps that
    // size: its view is smaller than before, so the floors are those of the
    // view as it started.
    EXPECT_GT(shown.first, 200) << "the page outline is gone";
    EXPECT_GT(shown.second, 10000) << "the grey beside the page is gone";
    EXPECT_EQ(frame->client.x, placed.x);
    EXPECT_EQ(frame->client.y, placed.y) << "the frame moved from the top edge";
    // All of the view is drawn anew: a repaint of the whole of it changes nothing.
    win::invalidateRect(v->clientHwnd, nullptr, true);
    x11test::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(screenpicture::pixelsDifferent(after, grabbedView(v)), 0) << "parts of the view not repainted";
    XResizeWindow(x, qavo, static_cast<unsigned>(at.width), static_cast<unsigned>(at.height));
    XSync(x, False);
    x11test::pumpFor(std::chrono::milliseconds(800));
    d->modified = 0;
    destroyWindow(frame);
}

// A document frame made smaller and larger again by a drag of its
// bottom-right corner, as a user sizes it: its view, at the zoom it had,
// shows what a repaint of the whole view shows (no strip left white or
// stale), the page outline among it.
TEST_F(NewcomerX11, AFrameResizedByItsBorderRepaintsItsWholeViewAtItsZoom) {
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* v = d->viewWindow;
    win::setWindowPos(frame->frameHwnd, 0, 20, 60, 620, 520, win::swp::move | win::swp::size);
    x11test::pumpFor(std::chrono::milliseconds(800));
    const double zoom = d->zoom;
    auto darkPixels = [](const screenpicture::Picture& p) {
        int64_t dark = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) dark += ((p.at(x, y) >> 16) & 0xFF) < 0x80;
        return dark;
    };
    ASSERT_GT(darkPixels(grabbedView(v)), 200) << "no page outline to begin with";
    struct Step {
        int32_t dx, dy; // the corner's travel on the desktop (y up)
        const char* name;
    };
    for (const Step& s : {Step{-170, 120, "smaller"}, Step{230, -150, "larger"}}) {
        SCOPED_TRACE(s.name);
        const win::Bounds r = win::windowRect(frame->frameHwnd);
        const int32_t width = r.right - r.left, height = r.top - r.bottom;
        const win::Point corner = win::test::toDesktop(frame->frameHwnd, {r.right - 2, r.bottom + 2});
        drag(corner, {corner.x + s.dx, corner.y + s.dy}, [] {});
        const win::Bounds now = win::windowRect(frame->frameHwnd);
        EXPECT_NEAR(now.right - now.left, width + s.dx, 8) << "the drag did not size the frame";
        EXPECT_NEAR(now.top - now.bottom, height - s.dy, 8);
        EXPECT_EQ(d->zoom, zoom) << "the zoom changed";
        const screenpicture::Picture shown = grabbedView(v);
        ASSERT_FALSE(shown.pixels.empty());
        EXPECT_EQ(shown.width, v->client.w);
        EXPECT_GT(darkPixels(shown), 200) << "the page outline is gone";
        // What a repaint of the whole view draws.
        win::invalidateRect(v->clientHwnd, nullptr, true);
        x11test::pumpFor(std::chrono::milliseconds(300));
        const screenpicture::Picture whole = grabbedView(v);
        EXPECT_EQ(screenpicture::pixelsDifferent(shown, whole), 0) << "parts of the view not repainted";
        if (HasFailure())
            screenpicture::savePicture(shown, std::string(QAVO_BINARY_DIR) + "/newcomer_x11_frame_" + s.name + ".png");
    }
    d->modified = 0;
    destroyWindow(frame);
}

// View > Zoom to fit page shows the whole page on the X server, all four
// edges inside what the view shows, for every paper format both ways round
// (A0 in the smaller window needs about the least zoom), in the main window
// at its size from the start, after the window manager made it smaller and
// when it is as large again.
TEST_F(NewcomerX11, ZoomToFitPageShowsAllFourEdgesOfEveryPaperFormat) {
    constexpr int32_t kFitPageCommand = 90;
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* v = d->viewWindow;
    x11test::pumpFor(std::chrono::milliseconds(800));
    // The page's edges on the X server: pixels just inside each edge are
    // the page's white, and the page fills the view in one direction at
    // least (the fit is not merely small).
    auto checkWholePage = [&](const std::string& where) {
        for (int16_t paper = 0; paper < kPaperFormats; ++paper)
            for (int16_t orientation : {kPortrait, kLandscape}) {
                char name[40] = "";
                getPaperName(paper, name);
                SCOPED_TRACE(std::string(name) + (orientation == kLandscape ? " landscape, " : " portrait, ") + where);
                int16_t shownOrientation = 0, shownPaper = 0, unit = 0;
                getPageFormat(d, &shownOrientation, &shownPaper, &unit);
                applyPageFormat(d, paper, unit, orientation);
                sendWindowMessage(frame, qplmsg::command, kFitPageCommand, 0);
                const Point a = toView(d, d->pageX, d->pageY);
                const Point b = toView(d, d->pageX + d->pageWidth, d->pageY + d->pageHeight);
                const int32_t left = std::min(a.x, b.x), right = std::max(a.x, b.x) - 1;
                const int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y) - 1;
                const bool wide = orientation == kLandscape;
                EXPECT_EQ(right - left > bottom - top, wide) << "the page's shape";
                EXPECT_TRUE(right - left + 1 >= v->view.w - 2 || bottom - top + 1 >= v->view.h - 2)
                    << "the page fills the view one way: " << right - left + 1 << " x " << bottom - top + 1 << " in "
                    << v->view.w << " x " << v->view.h;
                const int32_t width = win::querySysValue(win::SysValue::screenWidth);
                const int32_t height = win::querySysValue(win::SysValue::screenHeight);
                // What the X server shows, once the page is drawn there (at
                // most three seconds): the points just inside the four edges
                // that do not show the page's white, and whether the right and
                // bottom edges end the white.
                int missing = 0;
                bool whiteBeyond = false;
                std::string edgesMissing;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                do {
                    x11test::pumpFor(std::chrono::milliseconds(40));
                    XSync(x, False);
                    XImage* img = XGetImage(x, qavo, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                            AllPlanes, ZPixmap);
                    ASSERT_NE(img, nullptr);
                    // The colour the X server shows at a pixel of the view.
                    auto shown = [&](int32_t px, int32_t py) -> uint32_t {
                        const win::Point at = onView(v, {px, py});
                        const int32_t sx = at.x, sy = height - 1 - at.y;
                        if (sx < 0 || sy < 0 || sx >= width || sy >= height) return 0x1000000; // off the screen
                        return static_cast<uint32_t>(XGetPixel(img, sx, sy) & 0xFFFFFF);
                    };
                    missing = 0;
                    edgesMissing.clear();
                    for (int i = 1; i <= 7; ++i) {
                        const int32_t px = left + (right - left) * i / 8, py = top + (bottom - top) * i / 8;
                        const struct {
                            int32_t x, y;
                            const char* edge;
                        } edges[] = {{px, top + 2, "top"},
                                     {px, bottom - 2, "bottom"},
                                     {left + 2, py, "left"},
                                     {right - 2, py, "right"}};
                        for (const auto& e : edges)
                            if (shown(e.x, e.y) != 0xFFFFFF) {
                                ++missing;
                                edgesMissing += std::string(" ") + e.edge;
                            }
                    }
                    // Past the right and bottom edges: not the page's white.
                    whiteBeyond =
                        (right + 3 < v->view.x + v->view.w && shown(right + 3, (top + bottom) / 2) == 0xFFFFFF) ||
                        (bottom + 3 < v->view.y + v->view.h && shown((left + right) / 2, bottom + 3) == 0xFFFFFF);
                    XDestroyImage(img);
                } while ((missing > 3 || whiteBeyond) && std::chrono::steady_clock::now() < until);
                // A few points may fall on the system texts of the new page.
                EXPECT_LE(missing, 3) << "edges not shown:" << edgesMissing;
                EXPECT_FALSE(whiteBeyond) << "the page's white goes on past its right or bottom edge";
                if (HasFailure())
                    screenpicture::savePicture(grabbedView(v), std::string(QAVO_BINARY_DIR) + "/newcomer_x11_fit.png");
            }
    };
    checkWholePage("the window as started");
    XWindowAttributes at{};
    ASSERT_NE(XGetWindowAttributes(x, qavo, &at), 0);
    XResizeWindow(x, qavo, static_cast<unsigned>(at.width * 7 / 10), static_cast<unsigned>(at.height * 7 / 10));
    XSync(x, False);
    x11test::pumpFor(std::chrono::milliseconds(1500));
    checkWholePage("the window made smaller");
    XResizeWindow(x, qavo, static_cast<unsigned>(at.width), static_cast<unsigned>(at.height));
    XSync(x, False);
    x11test::pumpFor(std::chrono::milliseconds(1500));
    checkWholePage("the window as large again");
    d->modified = 0;
    destroyWindow(frame);
}

// A click anywhere on a document window behind another (its title bar, its
// border, its client: here the view) activates and raises it, as the Window
// menu does.
TEST_F(NewcomerX11, AClickOnTheTitleBarOfAWindowBehindActivatesIt) {
    QplWindow* first = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    QplWindow* second = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_TRUE(first && second);
    // The first lower right, its title bar below the second's frame.
    win::setWindowPos(first->frameHwnd, 0, 300, 100, 500, 400, win::swp::move | win::swp::size);
    win::setWindowPos(second->frameHwnd, 0, 0, 300, 500, 400, win::swp::move | win::swp::size);
    x11test::pumpFor(std::chrono::milliseconds(800));
    ASSERT_EQ(win::queryActiveWindow(), second->frameHwnd);
    const win::Hwnd title = win::windowFromId(first->frameHwnd, win::fid::titleBar);
    ASSERT_NE(title, 0u);
    const win::Bounds b = win::windowRect(title);
    const win::Bounds f = win::windowRect(first->frameHwnd);
    QplWindow* view = graphDocumentOf(first)->viewWindow;
    const struct {
        const char* part;
        win::Point at;
    } parts[] = {
        {"title bar", win::test::toDesktop(title, {b.right - 60, b.top / 2})},
        // The right border, below the second window's frame.
        {"border", win::test::toDesktop(first->frameHwnd, {f.right - 2, f.top / 3})},
        {"client", win::test::toDesktop(view->clientHwnd, {view->client.w - 40, view->client.h / 3})},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        win::setActiveWindow(second->frameHwnd);
        x11test::pumpFor(std::chrono::milliseconds(200));
        ASSERT_EQ(win::queryActiveWindow(), second->frameHwnd);
        ASSERT_EQ(win::queryChildren(0).front(), second->frameHwnd);
        clickAt(p.at, false);
        EXPECT_EQ(win::queryActiveWindow(), first->frameHwnd);
        EXPECT_EQ(getActiveDocWindow(nullptr), first);
        EXPECT_EQ(win::queryChildren(0).front(), first->frameHwnd) << "not raised";
    }
    graphDocumentOf(first)->modified = 0;
    graphDocumentOf(second)->modified = 0;
    destroyWindow(first);
    destroyWindow(second);
}

// The tool palette's buttons, repainted under a modal dialog while it
// disabled them, show enabled on the X server as soon as the dialog ends,
// without a hover or a click.
TEST_F(NewcomerX11, ThePaletteButtonsShowEnabledRightAfterAModalDialog) {
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    x11test::pumpFor(std::chrono::milliseconds(800));
    const win::Hwnd palette = d->toolPalette->frame;
    const win::Bounds r = win::windowRect(palette);
    auto shown = [&] { return x11test::grabbedWindow(x, qavo, palette, r.right - r.left, r.top - r.bottom); };
    const screenpicture::Picture enabled = shown();
    ASSERT_FALSE(enabled.pixels.empty());
    screenpicture::Picture disabled;
    QplForm dialog{};
    ASSERT_EQ(openForm(&dialog, "RSCHINTS", 1, nullptr, formflag::titled), 1);
    size_t left = 0;
    x11test::runFormScript(
        {[&](QplForm*) {
            // Uncovered while the dialog is up.
            win::invalidateRect(palette, nullptr, true);
            x11test::pumpFor(std::chrono::milliseconds(200));
            disabled = shown();
            x11test::sendKey(x, XK_Escape);
            return true;
        }},
        [&] { return runForm(&dialog, 7); }, &left);
    closeForm(&dialog);
    ASSERT_EQ(left, 0u);
    EXPECT_GT(screenpicture::pixelsDifferent(disabled, enabled), 0) << "the buttons look the same disabled";
    // Within a moment, and without the pointer over them.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    screenpicture::Picture after = shown();
    while (screenpicture::pixelsDifferent(after, enabled) != 0 && std::chrono::steady_clock::now() < until) {
        x11test::pumpFor(std::chrono::milliseconds(50));
        after = shown();
    }
    EXPECT_EQ(screenpicture::pixelsDifferent(after, enabled), 0) << "the buttons still show disabled";
    if (HasFailure()) screenpicture::savePicture(after, std::string(QAVO_BINARY_DIR) + "/newcomer_x11_palette.png");
    d->modified = 0;
    destroyWindow(frame);
}

// The mouse wheel over a graph view and over a table scrolls them, down and
// back up, as their scroll bars' arrows do.
TEST_F(NewcomerX11, TheWheelScrollsTheGraphViewAndTheTable) {
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    writeTwoColumnTable("ROLLEN.QTF");
    openThroughDialog("ROLLEN.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    win::setWindowPos(frame->frameHwnd, 0, 0, 100, 450, 400, win::swp::move | win::swp::size);
    win::setWindowPos(table->frameHwnd, 0, 500, 100, 450, 400, win::swp::move | win::swp::size);
    x11test::pumpFor(std::chrono::milliseconds(800));
    auto turn = [&](unsigned xButton, int notches) {
        for (int i = 0; i < notches; ++i) {
            XTestFakeButtonEvent(x, xButton, True, 0);
            XTestFakeButtonEvent(x, xButton, False, 0);
        }
        XSync(x, False);
        x11test::pumpFor(std::chrono::milliseconds(300));
    };
    for (QplWindow* w : {graphDocumentOf(frame)->viewWindow, table}) {
        SCOPED_TRACE(w == table ? "table" : "graph view");
        moveTo(win::test::toDesktop(w->clientHwnd, {w->client.w / 2, w->client.h / 2}));
        const int32_t top = w->scrollY;
        turn(5, 2);
        EXPECT_GT(w->scrollY, top) << "turned down";
        turn(4, 2);
        EXPECT_EQ(w->scrollY, top) << "turned back up";
    }
    graphDocumentOf(frame)->modified = 0;
    destroyWindow(frame);
}

// The graphics library window with fresh settings, clicked through the X
// server: the first click on a picture selects it and no form runs; the
// hints follow at the next move as a note in the desktop's bottom-right
// corner that takes neither the activation nor the input (a click meanwhile
// still selects), and only once per settings.
TEST_F(NewcomerX11, TheFirstClickIntoTheGraphicsLibrarySelectsAndTheHintsFollow) {
    namespace fs = std::filesystem;
    const fs::path folder = dir / "Bilder";
    fs::create_directories(folder);
    for (const char* name : {"Plan.QGF", "Skizze.QGF"}) writeGraphFixture((folder / name).string(), {1}, 20, 10);
    installLibraryWindows();
    graphPreferences().preferenceFlags &= ~0x0002; // the library's hints not seen yet
    ASSERT_EQ(newGraphicsLibrary(folder.c_str(), 0), 1);
    GraphicsLibraryView* view = graphicsLibraryViewOf(findGraphicsLibraryWindow((folder / "Bilder.QGE").c_str()));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(countLibraryItems(view), 2);
    fillLibraryPreviews(view, -1);
    QplWindow* library = view->list->window;
    win::setWindowPos(library->frameHwnd, win::kHwndTop, 40, 200, 500, 400, win::swp::move | win::swp::size);
    x11test::pumpFor(std::chrono::milliseconds(500));
    auto onItem = [&](int32_t index) {
        const Rect cell = getListViewCellRect(view->list, index);
        return win::test::toDesktop(library->clientHwnd,
                                    {cell.x + cell.w / 2, library->client.h - 1 - (cell.y + cell.h / 2)});
    };
    // A form that runs at the click (the hints as a modal box) is answered,
    // so that the test goes on to fail rather than wait.
    bool formRan = false;
    size_t left = 0;
    x11test::runFormScript(
        {[&](QplForm*) {
            formRan = true;
            x11test::sendKey(x, XK_Return);
            return true;
        }},
        [&] {
            clickAt(onItem(0), false);
            return 0;
        },
        &left);
    EXPECT_FALSE(formRan) << "a form took the first click";
    EXPECT_EQ(countSelectedListViewItems(view->list), 1) << "the first click selected nothing";
    EXPECT_NE(graphPreferences().preferenceFlags & 0x0002, 0) << "the hints are counted as seen";
    // The hints show at the next move over the library, out of the way.
    moveTo({onItem(0).x + 5, onItem(0).y});
    QplForm* note = shownHintNote();
    ASSERT_NE(note, nullptr) << "the hints show after the click";
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_EQ(win::queryActiveWindow(), library->frameHwnd) << "the note took the activation";
    const win::Bounds at = win::windowBounds(note->frame);
    EXPECT_GT(at.right, win::querySysValue(win::SysValue::screenWidth) - 40) << "not in the bottom-right corner";
    EXPECT_LT(at.bottom, 40);
    // A click on the other picture while the note is on show selects it.
    clickAt(onItem(1), false);
    ASSERT_EQ(countSelectedListViewItems(view->list), 1);
    EXPECT_EQ(findSelectedListViewItem(view->list, 0), 1) << "the click meanwhile did not select";
    closeHintNote();
    moveTo({onItem(1).x + 9, onItem(1).y});
    EXPECT_EQ(shownHintNote(), nullptr) << "the hints show once";
    destroyWindow(library);
    setGraphicsLibraryOps(nullptr);
}

// With fresh settings (the hints not seen yet), a newcomer's first gestures
// in a graph window on the X server, each followed at once by the next: the
// first click with the pointer tool on an empty part of the page deselects
// the selected box, and the shift-click after it selects the other; the
// first drag with the box, the oval and the line tool draws, and the click
// after it (with the pointer tool the drawing hands back) deselects it. In a table then, the first drag selects its
// block and the shift-click after it extends the block. No form runs; the hints show as a note beside the work.
TEST_F(NewcomerX11, TheFirstGesturesInAGraphAndATableActWithTheHintsOn) {
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* v = d->viewWindow;
    x11test::pumpFor(std::chrono::milliseconds(800));
    auto at = [&](int32_t dx, int32_t dy) { return onView(v, {v->client.w / 2 + dx, v->client.h / 2 + dy}); };
    auto ofType = [&](uint8_t type) {
        std::vector<GraphElement*> found;
        for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            if (e && !isRecordDeleted(e) && e->groupNumber == 0 && e->type == type) found.push_back(e);
        }
        return found;
    };
    auto selected = [](const GraphElement* e) { return (e->flags & elementflag::selected) != 0; };
    // A point on the left edge of an element, in view pixels.
    auto onEdge = [&](const GraphElement* e) {
        const Point p = toView(d, e->bounds.x, e->bounds.y + e->bounds.h / 2);
        return onView(v, p);
    };

    // Two boxes drawn with the hints seen; the first selected alone.
    graphPreferences().preferenceFlags |= kHintsShown;
    for (int32_t dx : {-130, -50}) {
        selectTool(frame, graphtool::rectangle, 0);
        const size_t before = ofType(elementtype::rectangle).size();
        gesturesActed({{at(dx, -90), at(dx + 50, -40)}},
                      [&] { return ofType(elementtype::rectangle).size() > before; });
    }
    const std::vector<GraphElement*> boxes = ofType(elementtype::rectangle);
    ASSERT_EQ(boxes.size(), 2u);
    selectPointerTool(frame);
    gesturesActed({{onEdge(boxes[0]), onEdge(boxes[0])}}, [&] { return selected(boxes[0]) && !selected(boxes[1]); });
    ASSERT_TRUE(selected(boxes[0]) && !selected(boxes[1])) << "the setting-up click selected";

    auto fresh = [&] {
        closeHintNote();
        graphPreferences().preferenceFlags &= ~kHintsShown;
        d->hintsDue = 0;
    };
    auto hintsBeside = [&](const char* name) {
        moveTo(at(80, 70));
        moveTo(at(84, 70));
        EXPECT_NE(shownHintNote(), nullptr) << name << ": the hints show";
        EXPECT_EQ(modalDepth(), 0) << name;
        EXPECT_NE(graphPreferences().preferenceFlags & kHintsShown, 0) << name << ": counted as seen";
    };

    // The pointer tool: a click on the empty page, then a shift-click on the
    // second box; only that box is selected when both acted.
    fresh();
    EXPECT_EQ(gesturesActed({{at(70, 60), at(70, 60)}, {onEdge(boxes[1]), onEdge(boxes[1]), true}},
                            [&] { return !selected(boxes[0]) && selected(boxes[1]); }),
              0)
        << "a form took the input";
    EXPECT_FALSE(selected(boxes[0])) << "the first click on the empty page did not deselect";
    EXPECT_TRUE(selected(boxes[1])) << "the shift-click after it did not select";
    hintsBeside("pointer");

    struct Case {
        const char* name;
        int16_t tool, subTool;
        uint8_t type;
    };
    constexpr Case cases[] = {{"box", graphtool::rectangle, 0, elementtype::rectangle},
                              {"oval", graphtool::arc, -1, elementtype::ellipse},
                              {"line", graphtool::line, -1, elementtype::line}};
    int32_t row = 0;
    for (const Case& c : cases) {
        fresh();
        selectTool(frame, c.tool, c.subTool);
        const size_t before = ofType(c.type).size();
        const int32_t y = 10 + 45 * row++;
        // The drag, then a click on the empty page with the pointer tool that
        // the finished drawing handed back, which deselects the new element.
        auto drawnAndDeselected = [&] {
            const std::vector<GraphElement*> now = ofType(c.type);
            return now.size() == before + 1 && !selected(now.back());
        };
        EXPECT_EQ(gesturesActed({{at(-150, y), at(-100, y + 35)}, {at(70, 60), at(70, 60)}}, drawnAndDeselected), 0)
            << c.name << ": a form took the input";
        const std::vector<GraphElement*> now = ofType(c.type);
        ASSERT_EQ(now.size(), before + 1) << c.name << ": the first drag did not draw";
        EXPECT_FALSE(selected(now.back())) << c.name << ": the click after it did not deselect";
        hintsBeside(c.name);
    }
    closeHintNote();

    // A table: a cell selected with the table's hints seen, then with fresh
    // settings a drag and a shift-click at once.
    graphPreferences().preferenceFlags |= kTableHintsShown;
    writeTwoColumnTable("ZWEI.QTF");
    openThroughDialog("ZWEI.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    TableDocument* t = tableDocumentOf(table);
    auto onCell = [&](int32_t line, int32_t column) {
        const Rect cell = cellRect(table, line, column);
        return win::test::toDesktop(table->clientHwnd,
                                    {cell.x + cell.w / 2, table->client.h - 1 - (cell.y + cell.h / 2)});
    };
    gesturesActed({{onCell(5, 2), onCell(5, 2)}}, [&] { return t->selLine1 == 5 && t->selColumn1 == 2; });
    ASSERT_EQ(t->selLine1, 5);
    closeHintNote();
    graphPreferences().preferenceFlags &= ~kTableHintsShown;
    EXPECT_EQ(gesturesActed({{onCell(2, 1), onCell(3, 2)}, {onCell(7, 3), onCell(7, 3), true}},
                            [&] { return t->selLine1 == 2 && t->selLine2 == 7 && t->selColumn2 == 3; }),
              0)
        << "table: a form took the input";
    EXPECT_EQ(t->selLine1, 2) << "the first drag did not select its block";
    EXPECT_EQ(t->selColumn1, 1);
    EXPECT_EQ(t->selLine2, 7) << "the shift-click after it did not extend the block";
    EXPECT_EQ(t->selColumn2, 3);
    moveTo({onCell(6, 2).x + 4, onCell(6, 2).y});
    EXPECT_NE(shownHintNote(), nullptr) << "table: the hints show";
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_NE(graphPreferences().preferenceFlags & kTableHintsShown, 0);
    closeHintNote();
    d->modified = 0;
    destroyWindow(frame);
}

// A newcomer's first minutes in the started program with fresh settings, on
// the headless presenter: the shapes drawn with the box and oval tools show
// on the screen and in the EPS, elements are dragged with the first button
// as a mouse drives it, the bitmap export keeps its colours, the first click
// into a table or graph window acts before any hints show, a click on a
// column header selects the whole column without scrolling, and the undo
// items read plainly "Undo" and "Redo" while there is nothing to undo.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "framework/windows/form.h"
#include "framework/windows/hintnote.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "platform/win/menu.h"
#include "resources/stringids.h"
#include "tests/shell/chartscenario.h"
#include "tests/support/messagebox_double.h"

namespace newcomer_test {

namespace fs = std::filesystem;
using screenpicture::Picture;

constexpr int16_t kImportCommand = 31; // graph window: Import

// The output of a command line, or "" when it cannot run.
std::string outputOf(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 512> buffer{};
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
        ::pclose(p);
    }
    return out;
}

bool isDark(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 3 * 100; }

class Newcomer : public chartscenario::ChartScenario {
public:
    QplWindow* frame = nullptr;
    GraphDocument* doc = nullptr;
    QplWindow* view = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        ChartScenario::SetUp();
        installMessageRecorder();
    }

    void openGraph() {
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(frame, nullptr);
        doc = graphDocumentOf(frame);
        view = doc->viewWindow;
        win::test::processPending();
    }
    // A pixel of the view's client (y down from its top) on the desktop.
    win::Point at(Point p) const { return win::test::toDesktop(view->clientHwnd, {p.x, view->client.h - 1 - p.y}); }
    // The view pixel of a page point.
    Point toView(int32_t x, int32_t y) const {
        Point p{};
        doc->viewVgc->toLogical.point(&doc->viewVgc->toLogical, x, y, &p.x, &p.y);
        return p;
    }
    Point toPage(Point pixel) const {
        Point p{};
        deviceToDocPoint(doc, pixel.x, pixel.y, &p.x, &p.y);
        return p;
    }
    // The first button pressed at `from`, the pointer moved to `to` in
    // steps with the button held, and let go there.
    void dragWithButtonOne(Point from, Point to, void (*midway)(Newcomer*) = nullptr) {
        win::test::movePointer(at(from));
        win::test::processPending();
        win::test::pressButton(at(from));
        win::test::processPending();
        for (int i = 1; i <= 4; ++i) {
            win::test::movePointer(at({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}));
            win::test::processPending();
        }
        if (midway) midway(this);
        win::test::releaseButton(at(to));
        win::test::processPending();
    }
    // The elements of the page, top level, in drawing order.
    std::vector<GraphElement*> elements() const {
        std::vector<GraphElement*> out;
        for (int32_t i = 1; i <= countRecords(doc->elements, 1); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(doc->elements, i));
            if (e && !isRecordDeleted(e) && e->groupNumber == 0) out.push_back(e);
        }
        return out;
    }
    // The view as the screen shows it once everything is painted again.
    Picture repaintedView() {
        invalidateWindow(view, nullptr);
        win::test::processPending();
        return screenpicture::clientPicture(view->clientHwnd, view->client.w, view->client.h);
    }
    // Whether a dark pixel lies within two pixels of every point of the
    // segment from a to b (view pixels), checked at every pixel along it.
    static bool darkAlong(const Picture& shot, Point a, Point b, std::string* where) {
        const int32_t steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int32_t i = 0; i <= steps; ++i) {
            const int32_t x = a.x + (steps ? (b.x - a.x) * i / steps : 0);
            const int32_t y = a.y + (steps ? (b.y - a.y) * i / steps : 0);
            bool dark = false;
            for (int32_t dy = -2; dy <= 2 && !dark; ++dy)
                for (int32_t dx = -2; dx <= 2 && !dark; ++dx) {
                    const int32_t px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < shot.width && py < shot.height) dark = isDark(shot.at(px, py));
                }
            if (!dark) {
                if (where) *where = std::to_string(x) + "," + std::to_string(y);
                return false;
            }
        }
        return true;
    }
};

// ---- Shapes with fresh settings ----

TEST_F(Newcomer, BoxAndOvalDrawnWithFreshSettingsShowOnTheScreenAndInTheEps) {
    openGraph();
    ASSERT_FALSE(HasFatalFailure());
    const Point boxFrom{120, 120}, boxTo{260, 200};
    const Point ovalFrom{320, 120}, ovalTo{460, 220};
    selectTool(frame, graphtool::rectangle, 0);
    dragWithButtonOne(boxFrom, boxTo);
    selectTool(frame, graphtool::arc, 0); // the ellipse from the corner of its box
    dragWithButtonOne(ovalFrom, ovalTo);
    const std::vector<GraphElement*> shapes = elements();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->type, elementtype::rectangle);
    EXPECT_EQ(shapes[1]->type, elementtype::ellipse);

    // Without their handles the page shows both outlines.
    drawSelectionMarks(doc, 0);
    deselectAll(doc);
    const Picture shot = repaintedView();
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/newcomer_shapes.png");
    std::string where;
    const Rect& box = shapes[0]->bounds;
    const Point corners[4] = {toView(box.x, box.y), toView(box.x + box.w - 1, box.y),
                              toView(box.x + box.w - 1, box.y + box.h - 1), toView(box.x, box.y + box.h - 1)};
    for (int side = 0; side < 4; ++side)
        EXPECT_TRUE(darkAlong(shot, corners[side], corners[(side + 1) % 4], &where))
            << "side " << side << " of the box is not drawn at " << where;
    // The oval touches the middle of each side of its box.
    const Rect& oval = shapes[1]->bounds;
    const Point left = toView(oval.x, oval.y + oval.h / 2), right = toView(oval.x + oval.w - 1, oval.y + oval.h / 2);
    const Point top = toView(oval.x + oval.w / 2, oval.y), bottom = toView(oval.x + oval.w / 2, oval.y + oval.h - 1);
    for (const Point& p : {left, right, top, bottom})
        EXPECT_TRUE(darkAlong(shot, p, p, &where)) << "the oval is not drawn at " << where;
    // Inside, the page stays white.
    const Point middle = toView(box.x + box.w / 2, box.y + box.h / 2);
    EXPECT_FALSE(isDark(shot.at(middle.x, middle.y))) << "no fill";

    // The EPS strokes both: rendered by Ghostscript, it shows their outlines.
    const std::string eps = (dir / "shapes.EPS").string();
    ASSERT_EQ(exportPostScript(doc, eps.c_str(), "EPS", 0, 0, 0), 1);
    if (outputOf("command -v gs").empty()) GTEST_SKIP() << "Ghostscript is not installed";
    const std::string png = std::string(QAVO_BINARY_DIR) + "/newcomer_shapes_eps.png";
    outputOf("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r72 -sOutputFile=" + png + " " + eps);
    const Picture rendered = screenpicture::loadPicture(png);
    ASSERT_GT(rendered.width, 0) << "Ghostscript rendered nothing";
    int64_t darkPixels = 0;
    for (uint32_t p : rendered.pixels) darkPixels += isDark(p) ? 1 : 0;
    EXPECT_GT(darkPixels, 300) << "the EPS page lacks the outlines";
    EXPECT_LT(darkPixels, static_cast<int64_t>(rendered.pixels.size()) / 4) << "outlines, not filled shapes";
}

// ---- Dragging with the first button ----

TEST_F(Newcomer, SelectedElementsMoveWithTheFirstButtonAndShowTheirOutlineMeanwhile) {
    openGraph();
    ASSERT_FALSE(HasFatalFailure());
    // A box, a line and a text, as the tools make them.
    selectTool(frame, graphtool::rectangle, 0);
    dragWithButtonOne({100, 100}, {200, 170});
    selectTool(frame, graphtool::line, -1); // as the palette button chooses it: any direction
    dragWithButtonOne({260, 100}, {380, 160});
    selectTool(frame, graphtool::text, 0);
    win::test::click(at({120, 260}));
    win::test::processPending();
    win::test::typeText("Hallo Welt");
    win::test::processPending();
    win::test::pressKey(win::vk::esc);
    win::test::processPending();
    selectPointerTool(frame);
    win::test::processPending();
    const std::vector<GraphElement*> made = elements();
    ASSERT_EQ(made.size(), 3u);

    const Point travel{40, 30};
    for (size_t i = 0; i < made.size(); ++i) {
        GraphElement* e = made[i];
        SCOPED_TRACE(i == 0 ? "the box, pressed inside" : i == 1 ? "the line" : "the text");
        // Selected by a click, then dragged from a point of its own.
        const Rect before = e->bounds;
        const Point topLeft = toView(before.x, before.y),
                    bottomRight = toView(before.x + before.w, before.y + before.h);
        const Point grip{(topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2};
        if (i != 0) {
            // Away from the grip, so that the press to come is no double click.
            const Point quarter = toView(before.x + before.w / 4, before.y + before.h / 4);
            win::test::movePointer(at(quarter));
            win::test::click(at(quarter));
            win::test::processPending();
        } else {
            // The box's interior is empty: selected by a click on its edge.
            win::test::click(at({topLeft.x, grip.y}));
            win::test::processPending();
        }
        ASSERT_TRUE(e->flags & elementflag::selected);
        // The outline follows the pointer while the button is held.
        static Picture during;
        dragWithButtonOne(grip, {grip.x + travel.x, grip.y + travel.y}, [](Newcomer* t) {
            during = screenpicture::clientPicture(t->view->clientHwnd, t->view->client.w, t->view->client.h);
        });
        const Picture after = repaintedView();
        int64_t outlinePixels = 0;
        for (int32_t y = topLeft.y + travel.y - 2; y <= bottomRight.y + travel.y + 2; ++y)
            for (int32_t x = topLeft.x + travel.x - 2; x <= bottomRight.x + travel.x + 2; ++x)
                if (x >= 0 && y >= 0 && x < after.width && y < after.height && during.at(x, y) != after.at(x, y))
                    ++outlinePixels;
        EXPECT_GT(outlinePixels, 20) << "no outline at the new place during the drag";
        const Point moved = toPage({toView(before.x, before.y).x + travel.x, toView(before.x, before.y).y + travel.y});
        EXPECT_NEAR(e->bounds.x, moved.x, viewLength(doc, 2)) << "moved by the pointer's travel";
        EXPECT_NEAR(e->bounds.y, moved.y, viewLength(doc, 2));
        EXPECT_EQ(e->bounds.w, before.w);
        EXPECT_EQ(e->bounds.h, before.h);
        EXPECT_EQ(view->overrideHandler, nullptr) << "the drag ended with the release";
    }
    // A click without moving keeps the element where it is.
    GraphElement* line = made[1];
    const Rect still = line->bounds;
    const Point onLine = toView(still.x + still.w / 2, still.y + still.h / 2);
    win::test::click(at(onLine));
    win::test::processPending();
    EXPECT_EQ(line->bounds.x, still.x);
    EXPECT_EQ(line->bounds.y, still.y);
    EXPECT_TRUE(line->flags & elementflag::selected);
    screenpicture::savePicture(repaintedView(), std::string(QAVO_BINARY_DIR) + "/newcomer_dragged.png");
}

// ---- The bitmap export ----

TEST_F(Newcomer, WithFreshSettingsTheBitmapExportWritesTwentyFourBitsPerPixel) {
    EXPECT_EQ(graphExportOptions().depthCode, 4) << "24 bits per pixel";
    openGraph();
    ASSERT_FALSE(HasFatalFailure());
    selectTool(frame, graphtool::rectangle, 0);
    dragWithButtonOne({100, 100}, {200, 170});
    ASSERT_EQ(elements().size(), 1u);
    const std::string tiff = (dir / "page.TIF").string();
    ASSERT_EQ(exportTiffFile(doc, graphExportOptions().resolution, graphExportOptions().depthCode, tiff.c_str()), 1);
    if (outputOf("command -v tiffinfo").empty()) GTEST_SKIP() << "tiffinfo is not installed";
    const std::string info = outputOf("tiffinfo " + tiff + " 2>&1");
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
}

// ---- The first click ----

TEST_F(Newcomer, TheFirstClickIntoATableActsAndTheHintsComeAfterIt) {
    graphPreferences().preferenceFlags &= ~(kHintsShown | kTableHintsShown);
    writeTwoColumnTable("ZWEI.QTF");
    openThroughDialog("ZWEI.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    TableDocument* t = tableDocumentOf(table);
    const Rect cell = cellRect(table, 4, 2);
    const win::Point onCell =
        win::test::toDesktop(table->clientHwnd, {cell.x + cell.w / 2, table->client.h - 1 - (cell.y + cell.h / 2)});
    win::test::click(onCell);
    win::test::processPending();
    EXPECT_EQ(t->selLine1, 4) << "the click selected its cell";
    EXPECT_EQ(t->selColumn1, 2);
    // The hints come with the next move of the pointer, as a note that takes
    // no input: the next shift-click extends the selection.
    win::test::movePointer({onCell.x + 3, onCell.y});
    win::test::processPending();
    QplForm* note = shownHintNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->helpId, 10002);
    EXPECT_EQ(modalDepth(), 0);
    const Rect below = cellRect(table, 6, 3);
    win::test::click(
        win::test::toDesktop(table->clientHwnd, {below.x + below.w / 2, table->client.h - 1 - (below.y + below.h / 2)}),
        1, win::kc::shift);
    win::test::processPending();
    EXPECT_EQ(t->selLine1, 4);
    EXPECT_EQ(t->selLine2, 6) << "the shift-click extended the selection";
    EXPECT_EQ(t->selColumn2, 3);
    EXPECT_TRUE(graphPreferences().preferenceFlags & kTableHintsShown);
    // Once.
    closeHintNote();
    win::test::click(onCell);
    win::test::movePointer({onCell.x + 5, onCell.y});
    win::test::processPending();
    EXPECT_EQ(shownHintNote(), nullptr);
}

TEST_F(Newcomer, TheFirstClickIntoAGraphWindowActsAndTheHintsComeAfterIt) {
    openGraph();
    ASSERT_FALSE(HasFatalFailure());
    selectTool(frame, graphtool::rectangle, 0);
    dragWithButtonOne({100, 100}, {200, 170});
    deselectAll(doc);
    ASSERT_EQ(elements().size(), 1u);
    GraphElement* box = elements()[0];
    graphPreferences().preferenceFlags &= ~(kHintsShown | kTableHintsShown);
    const Point edge = toView(box->bounds.x, box->bounds.y + box->bounds.h / 2);
    win::test::movePointer(at(edge));
    win::test::click(at(edge));
    win::test::processPending();
    EXPECT_TRUE(box->flags & elementflag::selected) << "the click selected the box";
    win::test::movePointer(at({edge.x + 20, edge.y}));
    win::test::processPending();
    QplForm* note = shownHintNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->helpId, 10006);
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_TRUE(box->flags & elementflag::selected);
    // The note takes no input: the next box drag draws.
    selectTool(frame, graphtool::rectangle, 0);
    dragWithButtonOne({250, 100}, {330, 170});
    EXPECT_EQ(elements().size(), 2u) << "the drag drew a box";
    closeHintNote();
    win::test::click(at({edge.x + 40, edge.y + 40}));
    win::test::movePointer(at({edge.x + 45, edge.y + 40}));
    win::test::processPending();
    EXPECT_EQ(shownHintNote(), nullptr) << "once";
}

// ---- Column headers and the undo items ----

TEST_F(Newcomer, AClickOnAColumnHeaderSelectsTheWholeColumnAndADragAlongTheHeadersDoesNotScroll) {
    writeTwoColumnTable("ZWEI.QTF");
    openThroughDialog("ZWEI.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    TableDocument* t = tableDocumentOf(table);
    const int32_t band = t->roleLineTop + t->unitHeight + t->unitHeight / 2; // the number line
    auto header = [&](int32_t column) {
        const Rect r = cellRect(table, 0, column);
        return win::test::toDesktop(table->clientHwnd, {r.x + r.w / 2, table->client.h - 1 - band});
    };
    const int32_t scrollBefore = table->scrollY;
    win::test::click(header(2));
    win::test::processPending();
    EXPECT_EQ(t->selColumn1, 2);
    EXPECT_EQ(t->selColumn2, 2);
    EXPECT_EQ(t->selLine1, 0);
    EXPECT_EQ(table->scrollY, scrollBefore);
    // Every visible line of the column shows selected, as painted afresh.
    const Picture shot = screenpicture::clientPicture(table->clientHwnd, table->client.w, table->client.h);
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/newcomer_column.png");
    invalidateWindow(table, nullptr);
    win::test::processPending();
    const Picture fresh = screenpicture::clientPicture(table->clientHwnd, table->client.w, table->client.h);
    EXPECT_EQ(screenpicture::pixelsDifferent(shot, fresh), 0) << "the selection is painted as a repaint shows it";
    for (int32_t line = 0; line <= lastVisibleLine(table); ++line) {
        const Rect r = cellRect(table, line, 2);
        if (r.y + r.h > table->client.h) break;
        EXPECT_TRUE(isDark(fresh.at(r.x + r.w - 3, r.y + r.h / 2))) << "line " << line << " is not shown selected";
    }
    // Along the headers with the button held: more columns, no scrolling down.
    win::test::pressButton(header(1));
    for (int32_t column : {2, 3, 2, 3}) win::test::movePointer(header(column));
    win::test::releaseButton(header(3));
    win::test::processPending();
    EXPECT_EQ(t->selColumn1, 1);
    EXPECT_EQ(t->selColumn2, 3);
    EXPECT_EQ(table->scrollY, scrollBefore) << "the table scrolled down to line " << t->selLine2;
    const Picture dragged = screenpicture::clientPicture(table->clientHwnd, table->client.w, table->client.h);
    invalidateWindow(table, nullptr);
    win::test::processPending();
    EXPECT_EQ(screenpicture::pixelsDifferent(
                  dragged, screenpicture::clientPicture(table->clientHwnd, table->client.w, table->client.h)),
              0);
}

TEST_F(Newcomer, TheUndoItemsReadPlainlyWhileThereIsNothingToUndo) {
    openGraph();
    ASSERT_FALSE(HasFatalFailure());
    auto itemText = [&](int16_t id) { return win::queryMenuItemText(frame->hasMenu, static_cast<uint16_t>(id)); };
    auto enabled = [&](int16_t id) {
        return (sendWindowMessage(view, qplmsg::commandState, id, 0) & cmdstate::enabled) == cmdstate::enabled;
    };
    EXPECT_EQ(itemText(chartscenario::kUndoCommand), "~Undo\tAlt+Backspace");
    EXPECT_EQ(itemText(chartscenario::kRedoCommand), "~Redo\tAlt+Shift+Backspace");
    EXPECT_FALSE(enabled(chartscenario::kUndoCommand));
    EXPECT_FALSE(enabled(chartscenario::kRedoCommand));
    selectTool(frame, graphtool::rectangle, 0);
    dragWithButtonOne({100, 100}, {200, 170});
    ASSERT_EQ(elements().size(), 1u);
    const std::string undoText = itemText(chartscenario::kUndoCommand);
    EXPECT_TRUE(undoText.starts_with("~Undo (") && undoText.ends_with(")\tAlt+Backspace")) << undoText;
    EXPECT_GT(undoText.size(), std::string("~Undo ()\tAlt+Backspace").size()) << "the step is named";
    EXPECT_TRUE(enabled(chartscenario::kUndoCommand));
    EXPECT_EQ(sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0), 1);
    win::test::processPending();
    EXPECT_EQ(itemText(chartscenario::kUndoCommand), "~Undo\tAlt+Backspace");
    const std::string redoText = itemText(chartscenario::kRedoCommand);
    EXPECT_TRUE(redoText.starts_with("~Redo (") && redoText.ends_with(")\tAlt+Shift+Backspace")) << redoText;
    EXPECT_EQ(sendWindowMessage(frame, qplmsg::command, chartscenario::kRedoCommand, 0), 1);
    win::test::processPending();
    EXPECT_EQ(itemText(chartscenario::kRedoCommand), "~Redo\tAlt+Shift+Backspace");
    EXPECT_EQ(elements().size(), 1u);
}

// A drawing that ezdxf wrote (R2010, its extents left "unknown"), opened
// through the Open dialog with the step panel's default: the import fits
// it into the default A5 page by the extents of its vertices, so every
// element it made lies on the page's printable area and prints whole.
TEST_F(Newcomer, AnEzdxfDrawingOpensWholeOnThePrintableAreaOfTheDefaultPage) {
    fs::copy_file(std::string(QAVO_FIXTURES) + "/io/graphics/dxf/ezdxf_r2010.dxf", dir / "PLAN.DXF");
    QplWindow* main = getMainWindow();
    const int dialogs = runWithFileDialogs(
        [&] { sendWindowMessage(main, qplmsg::command, chartscenario::kOpenCommand, 0); },
        {typeFileName("PLAN.DXF"), [](QplForm* f) { win::sendMessage(formItemWindow(f, 4), win::bm::click, 0, 0); }});
    EXPECT_EQ(dialogs, 2) << "the file dialog and the step panel";
    win::test::processPending();
    frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
    ASSERT_NE(frame, nullptr);
    doc = graphDocumentOf(frame);
    Rect print{};
    getPrintAreaUnits(doc, &print);
    ASSERT_GT(print.w, 0);
    ASSERT_LE(print.w, doc->pageWidth);
    int32_t polylines = 0;
    Rect drawing{};
    for (GraphElement* e : elements()) {
        Rect b{};
        getElementBounds(e, &b);
        if (polylines++ == 0) drawing = b;
        unionRect(&drawing, drawing, b);
    }
    EXPECT_EQ(polylines, 2) << "the polylines of 4 points";
    EXPECT_GE(drawing.x, print.x) << "past the left edge by " << unitsToCm(print.x - drawing.x) << " cm";
    EXPECT_LE(drawing.x + drawing.w, print.x + print.w)
        << "past the right edge by " << unitsToCm(drawing.x + drawing.w - print.x - print.w) << " cm";
    EXPECT_GE(drawing.y, print.y) << "past the top edge by " << unitsToCm(print.y - drawing.y) << " cm";
    EXPECT_LE(drawing.y + drawing.h, print.y + print.h)
        << "past the bottom edge by " << unitsToCm(drawing.y + drawing.h - print.y - print.h) << " cm";
    // The 2:1 drawing takes the area's width, less a step and a line.
    EXPECT_GE(drawing.w, print.w - 2000);
}

// A folder of shape files that pyshp wrote (areas with a hole and of two
// islands, roads, towns; names beyond ASCII) imported into a new graph
// window with the Import command, every file of the folder, and placed with
// a click of the first button (the pointer moving a pixel meanwhile) or a
// drag: the page shows the shapes at once, the outline of every area and
// road, not only the handles of their group; the click keeps the size the
// import fitted to the page.
TEST_F(Newcomer, AnImportedShapeFolderShowsItsShapesAsSoonAsItIsPlaced) {
    const fs::path places = fs::path(QAVO_FIXTURES) / "io" / "graphics" / "shape" / "places";
    fs::create_directories(dir / "places");
    for (const char* name : {"areas", "roads", "towns"})
        for (const char* ext : {".shp", ".shx", ".dbf"})
            fs::copy_file(places / (std::string(name) + ext), dir / "places" / (std::string(name) + ext));
    openGraph();
    ASSERT_FALSE(HasFatalFailure());
    const Point from{100, 100};
    for (const Point to : {Point{101, 101}, Point{500, 340}}) {
        SCOPED_TRACE(to.x);
        setMessageAnswer(0); // every shape file of the folder
        const std::string chosen = (dir / "places" / "areas.shp").string();
        const int dialogs = runWithFileDialogs(
            [&] { sendWindowMessage(frame, qplmsg::command, kImportCommand, 0); },
            {typeFileName(chosen), [](QplForm* f) { win::sendMessage(formItemWindow(f, 3), win::bm::click, 0, 0); }});
        EXPECT_EQ(dialogs, 2) << "the file dialog and the shape panel";
        dragWithButtonOne(from, to);
        const std::vector<GraphElement*> placed = elements();
        ASSERT_EQ(placed.size(), 1u);
        ASSERT_EQ(placed[0]->type, elementtype::group);
        std::vector<GraphElement*> members;
        for (int32_t i = 1; i <= countRecords(doc->elements, 1); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(doc->elements, i));
            if (e && !isRecordDeleted(e) && e->groupNumber != 0) members.push_back(e);
        }
        ASSERT_EQ(members.size(), 7u) << "three areas, two roads, two towns";
        if (to.x == from.x + 1) {
            // The areas, roads and towns span 1000 x 550 drawing units, fitted
            // into the page less 2 cm each way.
            const Rect& box = placed[0]->bounds;
            EXPECT_NEAR(static_cast<double>(box.w) / box.h, 1000.0 / 550.0, 0.02);
            EXPECT_NEAR(box.w, doc->pageWidth - 20000, 200);
            const Point corner = toPage(from);
            EXPECT_NEAR(box.x, corner.x, 2000);
            EXPECT_NEAR(box.y, corner.y, 2000);
        }
        // Right after the drag, nothing repainted on purpose, handles hidden.
        drawSelectionMarks(doc, 0);
        win::test::processPending();
        const Picture shot = screenpicture::clientPicture(view->clientHwnd, view->client.w, view->client.h);
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/newcomer_shapes_imported_" +
                                             std::to_string(to.x) + ".png");
        // The first side of every area's first ring and the first stretch of
        // every road, as far as the view shows them.
        for (GraphElement* e : members) {
            if (e->type == elementtype::marker) continue;
            const Point* p = e->type == elementtype::polyline
                                 ? polylinePoints(reinterpret_cast<PolylineElement*>(e))
                                 : openPolylinePoints(reinterpret_cast<OpenPolylineElement*>(e));
            const Point a = toView(p[0].x, p[0].y), b = toView(p[1].x, p[1].y);
            std::string where;
            EXPECT_TRUE(darkAlong(shot, a, b, &where))
                << (e->type == elementtype::polyline ? "an area's first side" : "a road's first stretch")
                << ", no ink at " << where;
        }
        EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk}));
        clearShownMessages();
        EXPECT_EQ(sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0), 1);
        win::test::processPending();
        EXPECT_TRUE(elements().empty());
    }
}

} // namespace newcomer_test

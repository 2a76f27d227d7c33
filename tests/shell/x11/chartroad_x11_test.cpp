// A line chart made from a table file in the started program shown by the
// x11 presenter: the columns are selected with clicks sent to the X server,
// and the new graph window's view, grabbed from the X server, matches the
// same golden picture as the headless run. A double click sent to the X
// server on an axis opens the axis notebook, whose pages the X server shows
// as their golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/dialogs/axisjoin.h"
#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/legenddialog.h"
#include "chart/layout/axischain.h"
#include "chart/dialogs/partdispatch.h"
#include "framework/windows/notebookpages.h"
#include "graph/editor/hittest.h"
#include "graph/editor/toolselect.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/recordlist.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "tests/table/window/formsteps.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr double kTolerance = 0.001;

class ChartRoadX11 : public ChartScenarioX11 {
protected:
    // The click goes to the X server, which hands it to the presenter.
    void clickAt(win::Point at, bool shift) override {
        const int32_t height = win::querySysValue(win::SysValue::screenHeight);
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(x, qavo, DefaultRootWindow(x), at.x, height - 1 - at.y, &rootX, &rootY, &child);
        const KeyCode shiftKey = XKeysymToKeycode(x, XK_Shift_L);
        XTestFakeMotionEvent(x, -1, rootX, rootY, 0);
        if (shift) XTestFakeKeyEvent(x, shiftKey, True, 0);
        XTestFakeButtonEvent(x, 1, True, 0);
        XTestFakeButtonEvent(x, 1, False, 0);
        if (shift) XTestFakeKeyEvent(x, shiftKey, False, 0);
        XSync(x, False);
        x11test::pumpFor(std::chrono::milliseconds(300));
    }

public:
    // The press and release of button 1 at a desktop point, sent to the X
    // server without waiting: a modal loop running meanwhile takes them.
    void sendClick(win::Point at, int clicks) { x11test::sendClicks(x, qavo, at, clicks); }

    // The press and release of a key sent to the X server without waiting.
    void sendKey(KeySym key) { x11test::sendKey(x, key); }

    // What the X server shows of `width` x `height` pixels of the window
    // from its top-left corner.
    screenpicture::Picture grabbed(win::Hwnd hwnd, int32_t width, int32_t height) {
        return x11test::grabbedWindow(x, qavo, hwnd, width, height);
    }

    // What the X server shows of the view's client.
    screenpicture::Picture grabbedView(QplWindow* frame) {
        QplWindow* view = graphDocumentOf(frame)->viewWindow;
        invalidateWindow(view, nullptr);
        return x11test::settledWindow(x, qavo, view->clientHwnd, view->client.w, view->client.h);
    }
};

} // namespace

TEST_F(ChartRoadX11, TheNewGraphWindowOnTheXServerShowsTheGoldenLineChart) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    const screenpicture::Picture shot = grabbedView(frame);
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/linechart_view_x11.png");
    const screenpicture::Picture golden = screenpicture::loadPicture(chartscenario::goldenPath());
    ASSERT_FALSE(golden.pixels.empty()) << chartscenario::goldenPath();
    EXPECT_LE(screenpicture::shareOff(shot, golden, 0, 0), kTolerance);
    // One pixel off fails.
    EXPECT_GT(screenpicture::shareOff(shot, golden, 1, 0), kTolerance);
    EXPECT_GT(screenpicture::shareOff(shot, golden, 0, 1), kTolerance);
}

namespace {

bool pointOnAxis(QplWindow* frame, int16_t n, win::Point* out) {
    return chartscenario::pointOnPart(frame, n, true, out);
}

// Steps played one per tick of a timer into the modal loop of the
// notebook: a step answers false to be played again at the next tick (it
// waits for something), true to let the next one come.
struct NotebookScript {
    std::vector<std::function<bool(QplForm*)>> steps;
    size_t next = 0;
    QplForm* (*book)() = getAxisNotebookForm; // the dialog played into
};
NotebookScript* gScript = nullptr;

win::MsgResult playNotebookStep(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(hwnd, msg, mp1, mp2);
    QplForm* book = gScript ? gScript->book() : nullptr;
    // A step that pumps the window system meets the next tick inside: that
    // one waits for it.
    static bool playing = false;
    if (playing || !gScript || !book || gScript->next >= gScript->steps.size()) return 0;
    playing = true;
    if (gScript->steps[gScript->next](book)) ++gScript->next;
    playing = false;
    return 0;
}

// Double clicks `at` through the X server with the steps played into the
// notebook that opens; false when the notebook did not end after the last
// step.
template <class Fixture>
bool doubleClickWithScript(Fixture* f, win::Point at, NotebookScript* script) {
    if (!win::classProc("qavo-x11-notebook-script"))
        win::registerClass("qavo-x11-notebook-script", playNotebookStep, 0, 0);
    const win::Hwnd ticker = win::createWindow({.className = "qavo-x11-notebook-script"});
    gScript = script;
    win::startTimer(ticker, 1, 20);
    bool opened = false;
    f->sendClick(at, 2);
    const bool ended = x11test::pumpUntil([&] {
        opened = opened || script->next > 0;
        return opened && script->next == script->steps.size() && !script->book();
    });
    win::stopTimer(ticker, 1);
    win::destroyWindow(ticker);
    gScript = nullptr;
    return ended;
}

std::string axisPageGolden(int16_t order) {
    return std::string(QAVO_FIXTURES) + "/chart/axispage_x11_" + std::to_string(order) + ".png";
}

} // namespace

// The road of the axis notebook as the X server carries it: a double click
// on the Y axis of the new line chart opens the notebook; the X server shows
// its frame with each page as its golden picture; the Y axis set to 0..50
// with a step of 5 and, through a second double click, the X axis to a
// log10 scale, the view matches the golden picture of the headless road, and
// two undo steps bring back the first picture.
TEST_F(ChartRoadX11, ADoubleClickOnAnAxisOpensItsNotebookOnTheXServer) {
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const screenpicture::Picture first = grabbedView(frame);

    constexpr int16_t kXAxis = 1, kYAxis = 4;
    win::Point onY{}, onX{};
    ASSERT_TRUE(pointOnAxis(frame, kYAxis, &onY));

    // The frame with each page on top, as the X server shows it once the
    // presenter has caught up with the desktop.
    std::vector<screenpicture::Picture> shots(axispage::count);
    NotebookScript y;
    for (int16_t order = 0; order < axispage::count; ++order) {
        y.steps.push_back([order](QplForm* book) {
            turnNotebookPage(book, axisbookitem::notebook, order);
            return true;
        });
        y.steps.push_back([this, order, &shots, tries = 0](QplForm* book) mutable {
            // Painted, and the desktop's changes handed to the presenter.
            win::test::processPending();
            const win::Bounds r = win::windowRect(book->frame);
            const int32_t w = r.right - r.left, h = r.top - r.bottom;
            shots[order] = grabbed(book->frame, w, h);
            const screenpicture::Picture drawn = screenpicture::clientPicture(book->frame, w, h);
            // The page on top once the desktop shows another page than before
            // and the X server shows the desktop.
            const bool turned = order == 0 || screenpicture::pixelsDifferent(drawn, shots[order - 1]) > 0;
            return (turned && screenpicture::pixelsDifferent(shots[order], drawn) == 0) || ++tries > 150;
        });
    }
    auto typed = [](int16_t order, int16_t item, const char* text) {
        return [=](QplForm* book) {
            turnNotebookPage(book, axisbookitem::notebook, order);
            formsteps::typeInto(getAxisNotebookPage(order), item, text);
            return true;
        };
    };
    auto pressOk = [this](QplForm* book) {
        sendClick(itemCentre(book, axisbookitem::ok), 1);
        return true;
    };
    y.steps.push_back(typed(0, axisrangeitem::minimum, "0"));
    y.steps.push_back(typed(0, axisrangeitem::maximum, "50"));
    y.steps.push_back([](QplForm* book) {
        turnNotebookPage(book, axisbookitem::notebook, axispage::scale);
        QplForm* scale = getAxisNotebookPage(axispage::scale);
        if (isFormItemChecked(scale, axisscaleitem::automaticStep))
            formsteps::click(scale, axisscaleitem::automaticStep);
        return true;
    });
    y.steps.push_back(typed(1, axisscaleitem::step, "5"));
    y.steps.push_back(pressOk);
    ASSERT_TRUE(doubleClickWithScript(this, onY, &y)) << "the notebook opened on the double click and closed on OK";
    EXPECT_EQ(chart->axes[kYAxis - 1].maximum, 50.0);
    EXPECT_EQ(chart->axes[kYAxis - 1].majorStep, 5.0);

    // Esc through the X server, the focus in an entry of a page, ends the
    // notebook as Cancel does: the axis and the undo list as they were.
    const int32_t undoSteps = frame->undoList.count;
    NotebookScript esc;
    esc.steps.push_back(typed(0, axisrangeitem::minimum, "7"));
    esc.steps.push_back([this](QplForm*) {
        sendKey(XK_Escape);
        return true;
    });
    x11test::pumpFor(std::chrono::milliseconds(600));
    ASSERT_TRUE(doubleClickWithScript(this, onY, &esc)) << "Esc ended the notebook";
    EXPECT_EQ(chart->axes[kYAxis - 1].minimum, 0.0);
    EXPECT_EQ(frame->undoList.count, undoSteps);

    for (int16_t order = 0; order < axispage::count; ++order) {
        SCOPED_TRACE(testing::Message() << "page " << order);
        screenpicture::savePicture(shots[order],
                                   std::string(QAVO_BINARY_DIR) + "/axispage_x11_" + std::to_string(order) + ".png");
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shots[order], axisPageGolden(order));
        const screenpicture::Picture golden = screenpicture::loadPicture(axisPageGolden(order));
        ASSERT_FALSE(golden.pixels.empty()) << axisPageGolden(order);
        EXPECT_LE(screenpicture::shareOff(shots[order], golden, 0, 0), kTolerance);
        if (order > 0) {
            EXPECT_GT(screenpicture::shareOff(shots[order], shots[order - 1], 0, 0), kTolerance);
        }
    }

    NotebookScript xs;
    xs.steps.push_back(typed(0, axisrangeitem::minimum, "1"));
    xs.steps.push_back(typed(0, axisrangeitem::maximum, "100"));
    xs.steps.push_back([](QplForm* book) {
        turnNotebookPage(book, axisbookitem::notebook, axispage::scale);
        formsteps::clickEntry(getAxisNotebookPage(axispage::scale), axisscaleitem::scaleList, 1);
        return true;
    });
    xs.steps.push_back(pressOk);
    // The second double click comes after the double-click time of the
    // first, on the X axis of the recomputed chart.
    x11test::pumpFor(std::chrono::milliseconds(600));
    ASSERT_TRUE(pointOnAxis(frame, kXAxis, &onX));
    ASSERT_TRUE(doubleClickWithScript(this, onX, &xs));
    EXPECT_EQ(chart->axes[kXAxis - 1].scaleTransform, 3); // log10

    const screenpicture::Picture changed = grabbedView(frame);
    screenpicture::savePicture(changed, std::string(QAVO_BINARY_DIR) + "/linechart_axes_view_x11.png");
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/linechart_axes_view.png";
    const screenpicture::Picture expected = screenpicture::loadPicture(golden);
    ASSERT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(changed, expected, 0, 0), kTolerance);
    EXPECT_GT(screenpicture::shareOff(changed, first, 0, 0), kTolerance) << "the axes changed the picture";

    for (int k = 0; k < 2; ++k) {
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        x11test::pumpFor(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(screenpicture::pixelsDifferent(grabbedView(frame), first), 0);
}

// A double click sent to the X server on the legend of the new line chart
// opens the legend dialog; its Cancel, clicked through the X server, closes
// it and leaves the chart and the undo list as they were.
TEST_F(ChartRoadX11, ADoubleClickOnTheLegendOpensItsDialogOnTheXServer) {
    constexpr int16_t kLegendPart = 22001;
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    const screenpicture::Picture first = grabbedView(frame);
    win::Point onLegend{};
    ASSERT_TRUE(chartscenario::pointOnPart(frame, kLegendPart, false, &onLegend))
        << "a point that finds the legend part";
    const int32_t steps = frame->undoList.count;
    NotebookScript cancel;
    cancel.book = getLegendDialogForm;
    screenpicture::Picture dialog;
    cancel.steps.push_back([this, &dialog, tries = 0](QplForm* book) mutable {
        // Painted, and shown by the X server.
        win::test::processPending();
        const win::Bounds r = win::windowRect(book->frame);
        const int32_t w = r.right - r.left, h = r.top - r.bottom;
        dialog = grabbed(book->frame, w, h);
        return screenpicture::pixelsDifferent(dialog, screenpicture::clientPicture(book->frame, w, h)) == 0 ||
               ++tries > 150;
    });
    cancel.steps.push_back([this](QplForm* book) {
        sendClick(itemCentre(book, legendbookitem::cancel), 1);
        return true;
    });
    ASSERT_TRUE(doubleClickWithScript(this, onLegend, &cancel)) << "the dialog opened on the double click and closed";
    screenpicture::savePicture(dialog, std::string(QAVO_BINARY_DIR) + "/legenddialog_x11.png");
    EXPECT_GT(dialog.width, 0) << "the X server showed the dialog";
    EXPECT_EQ(frame->undoList.count, steps);
    EXPECT_EQ(screenpicture::pixelsDifferent(grabbedView(frame), first), 0);
}

// The join dialog of the new line chart's left Y axis, opened as the axis
// part's context menu opens it: the X server shows it, its "opposite side"
// chosen through the X server, as its golden picture; Cancel changes nothing;
// OK adds a joined axis as one undo step, and undo takes it back.
TEST_F(ChartRoadX11, TheJoinDialogOfAnAxisShowsOnTheXServer) {
    constexpr int16_t kYAxis = 4;
    constexpr int32_t kJoinKind = 0x400000;
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    ASSERT_TRUE(offersChartElement(frame, chart, kYAxis, partclass::axis, kJoinKind));
    const auto joinedAxes = [&chart] { return 16 - countFreeExtraAxes(chart->axes); };
    const int before = joinedAxes();
    const int32_t steps = frame->undoList.count;

    screenpicture::Picture shot;
    size_t left = 0;
    const int16_t cancelled = x11test::runFormScript(
        {[this](QplForm* form) {
             sendClick(itemCentre(form, axisjoinitem::opposite), 1);
             x11test::pumpFor(std::chrono::milliseconds(100));
             return true;
         },
         x11test::grabFormStep(x, qavo, &shot),
         [this](QplForm* form) {
             sendClick(itemCentre(form, axisjoinitem::cancel), 1);
             return true;
         }},
        [&] { return editChartElement(frame, chart, kYAxis, partclass::axis, kJoinKind); }, &left);
    EXPECT_EQ(left, 0u) << "the dialog ran its script";
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(joinedAxes(), before);
    EXPECT_EQ(frame->undoList.count, steps);
    ASSERT_FALSE(shot.pixels.empty());
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/axisjoin_x11.png");
    const std::string golden = std::string(QAVO_FIXTURES) + "/chart/axisjoin_x11.png";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
    const screenpicture::Picture expected = screenpicture::loadPicture(golden);
    ASSERT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), kTolerance);

    const int16_t joined = x11test::runFormScript(
        {[this](QplForm* form) {
            sendClick(itemCentre(form, axisjoinitem::ok), 1);
            return true;
        }},
        [&] { return editChartElement(frame, chart, kYAxis, partclass::axis, kJoinKind); }, &left);
    EXPECT_NE(joined, 0);
    EXPECT_EQ(joinedAxes(), before + 1);
    EXPECT_EQ(frame->undoList.count, steps + 1);
    sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
    x11test::pumpFor(std::chrono::milliseconds(200));
    chart = static_cast<Chart*>(getArrayPtr(&graphDocumentOf(frame)->charts, 0));
    EXPECT_EQ(joinedAxes(), before) << "undo took the joined axis back";
}

// A solid separated pie (kind 3, subtype 6) made from the two columns of a
// table file: the X column gives the sectors' sizes, the Y column their
// heights. The X server shows the new graph window's view as the program
// draws it.
TEST_F(ChartRoadX11, ASolidPieShowsOnTheXServerAsTheProgramDrawsIt) {
    constexpr int16_t kPieCommand = 142;
    writeTwoColumnTable("TORTE.QTF");
    openThroughDialog("TORTE.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    selectBothColumns(table);
    chartscenario::panelSubtype() = 6;
    const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    sendWindowMessage(table, qplmsg::command, kPieCommand, 0);
    win::test::processPending();
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 1) << "a new graph window";
    QplWindow* frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
    const screenpicture::Picture drawn = chartscenario::viewPicture(frame);
    const screenpicture::Picture shot = grabbedView(frame);
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/solidpie_view_x11.png");
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_LE(screenpicture::shareOff(shot, drawn, 0, 0), kTolerance);
    // The pie is there: many pixels of the view are neither white nor black.
    int32_t coloured = 0;
    for (uint32_t p : shot.pixels) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
    EXPECT_GT(coloured, 2000);
}

namespace {

// A table file of fifty scattered points of a fixed pseudo-random sequence:
// the row coordinate (role X), the column coordinate (role Z) and the value
// (role Y), written by the program.
std::string writeScatteredTable(const std::filesystem::path& dir, const std::string& name) {
    const std::string path = (dir / name).string();
    TableDocument* doc = newTableDocument();
    EXPECT_NE(doc, nullptr);
    if (!doc) return path;
    setCellText(doc, 0, 1, "L\x84nge", 0); // code page 850
    setCellText(doc, 0, 2, "Breite", 0);
    setCellText(doc, 0, 3, "H\x94he", 0);
    uint32_t s = 142;
    const auto next = [&] {
        s = s * 1103515245u + 12345u;
        return static_cast<double>((s >> 8) % 100000) / 1000.0;
    };
    for (int32_t line = 1; line <= 50; ++line) {
        const double a = next(), b = next() / 2, c = 1.0 + next();
        for (const auto& [column, v] : {std::pair{1, a}, std::pair{2, b}, std::pair{3, c}}) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", v);
            setCellText(doc, line, column, text, 0);
        }
    }
    setColumnRole(doc, 1, 2, 0); // X
    setColumnRole(doc, 2, 3, 0); // Z
    setColumnRole(doc, 3, 1, 0); // Y
    EXPECT_EQ(writeTableFile(doc, path.c_str()), 1);
    deleteTableDocument(doc);
    return path;
}

} // namespace

// The three columns of a table file selected by their titles, the contour
// chart chosen from the table's chart menu (flat filled contours), the
// gridding dialog that comes up confirmed with Enter through the X server;
// the new graph window's view as the X server shows it is what the program
// drew, and matches its golden picture.
TEST_F(ChartRoadX11, AContourChartOfScatteredPointsShowsOnTheXServer) {
    constexpr int16_t kXyzCommand = 147;
    writeScatteredTable(dir, "PUNKTE.QTF");
    openThroughDialog("PUNKTE.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    selectColumns(table, 3);
    chartscenario::panelSubtype() = 11;
    const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    std::string dialog;
    size_t left = 0;
    screenpicture::Picture settings;
    x11test::runFormScript(
        {x11test::grabFormStep(x, qavo, &settings),
         [&](QplForm* form) {
             dialog = form->resourceName;
             sendKey(XK_Return);
             return true;
         }},
        [&] {
            sendWindowMessage(table, qplmsg::command, kXyzCommand, 0);
            return 0;
        },
        &left);
    win::test::processPending();
    EXPECT_EQ(left, 0u) << "the gridding dialog came up";
    EXPECT_EQ(dialog, "RSCXYZ");
    // The settings dialog as the X server shows it, every label whole.
    ASSERT_FALSE(settings.pixels.empty());
    screenpicture::savePicture(settings, std::string(QAVO_BINARY_DIR) + "/griddingdialog_x11.png");
    const std::string dialogPath = std::string(QAVO_FIXTURES) + "/graph/griddingdialog_x11.png";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(settings, dialogPath);
    const screenpicture::Picture dialogGolden = screenpicture::loadPicture(dialogPath);
    ASSERT_FALSE(dialogGolden.pixels.empty()) << dialogPath;
    EXPECT_LE(screenpicture::shareOff(settings, dialogGolden, 0, 0), kTolerance);
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 1) << "a new graph window";
    QplWindow* frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
    const screenpicture::Picture drawn = chartscenario::viewPicture(frame);
    const screenpicture::Picture shot = grabbedView(frame);
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/contourchart_view_x11.png");
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_LE(screenpicture::shareOff(shot, drawn, 0, 0), kTolerance);
    const std::string goldenPath = std::string(QAVO_FIXTURES) + "/graph/contourchart_view.png";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, goldenPath);
    const screenpicture::Picture golden = screenpicture::loadPicture(goldenPath);
    ASSERT_FALSE(golden.pixels.empty()) << goldenPath;
    EXPECT_LE(screenpicture::shareOff(shot, golden, 0, 0), kTolerance);
    // The filled levels are there: many pixels of the view are coloured.
    int32_t coloured = 0;
    for (uint32_t p : shot.pixels) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
    EXPECT_GT(coloured, 5000);
}

namespace {

// A table file of `lines` rows and `columns` value columns (all Y), titled
// "Reihe 1" and on, written by the program; values from 2 to 14.
std::string writeValueTable(const std::filesystem::path& dir, const std::string& name, int32_t lines, int32_t columns) {
    const std::string path = (dir / name).string();
    TableDocument* doc = newTableDocument();
    EXPECT_NE(doc, nullptr);
    if (!doc) return path;
    for (int32_t column = 1; column <= columns; ++column) {
        setCellText(doc, 0, column, ("Reihe " + std::to_string(column)).c_str(), 0);
        for (int32_t line = 1; line <= lines; ++line)
            setCellText(doc, line, column, std::to_string(2 + (line * column) % 7 + column).c_str(), 0);
        setColumnRole(doc, column, 1, 0);
    }
    EXPECT_EQ(writeTableFile(doc, path.c_str()), 1);
    deleteTableDocument(doc);
    return path;
}

struct LegendCase {
    const char* name;
    int16_t command; // the kind's new-chart command
    int16_t subtype;
    int32_t lines, columns;
    int32_t entries; // legend entries the chart draws
};

} // namespace

// The legend of a new chart on the X server: the view that the X server
// shows is the one the program draws (as the export draws it), every entry
// of the legend with its name and its key in the entry's colour.
class LegendOnTheXServer : public ChartRoadX11 {
protected:
    void check(const LegendCase& c) {
        const std::string file = std::string(c.name).substr(0, 8) + ".QTF";
        writeValueTable(dir, file, c.lines, c.columns);
        openThroughDialog(file);
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        ASSERT_NE(table, nullptr);
        selectColumns(table, c.columns);
        chartscenario::panelSubtype() = c.subtype;
        const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
        sendWindowMessage(table, qplmsg::command, c.command, 0);
        win::test::processPending();
        ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 1) << "a new graph window";
        QplWindow* frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
        const screenpicture::Picture drawn = chartscenario::viewPicture(frame);
        const screenpicture::Picture shot = grabbedView(frame);
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/legend_" + c.name + "_x11.png");
        screenpicture::savePicture(drawn, std::string(QAVO_BINARY_DIR) + "/legend_" + c.name + "_drawn.png");
        ASSERT_FALSE(shot.pixels.empty());
        EXPECT_LE(screenpicture::shareOff(shot, drawn, 0, 0), kTolerance);
        // The legend's box on the view (the view's pixel rows run down as
        // the picture's): each entry's key shows there in the
        // fill of its curve slot.
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
        const GraphElement* legend = nullptr;
        const int32_t count = countRecords(d->elements, 0);
        for (int32_t i = 1; i <= count && !legend; ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || e->type != elementtype::chartPart) continue;
            const auto* part = reinterpret_cast<const ChartPartElement*>(e);
            if (part->partId == 22001 && !(part->partFlags & 0x200)) legend = e;
        }
        ASSERT_NE(legend, nullptr) << "the legend";
        Point low{}, high{};
        const VgcTransform& toView = d->viewVgc->toLogical;
        toView.point(&toView, legend->bounds.x, legend->bounds.y, &low.x, &low.y);
        toView.point(&toView, legend->bounds.x + legend->bounds.w, legend->bounds.y + legend->bounds.h, &high.x,
                     &high.y);
        const int32_t left = std::max(0, std::min(low.x, high.x)),
                      right = std::min(shot.width, std::max(low.x, high.x));
        const int32_t top = std::max(0, std::min(low.y, high.y));
        const int32_t bottom = std::min(shot.height, std::max(low.y, high.y));
        for (int32_t k = 1; k <= c.entries; ++k) {
            const ColourRecord& key = chart->slots[k].fill2.colour;
            int32_t seen = 0;
            for (int32_t row = top; row < bottom; ++row)
                for (int32_t column = left; column < right; ++column) {
                    const uint32_t p = shot.at(column, row);
                    seen += std::abs(static_cast<int>(p >> 16 & 0xFF) - key.red) < 16 &&
                            std::abs(static_cast<int>(p >> 8 & 0xFF) - key.green) < 16 &&
                            std::abs(static_cast<int>(p & 0xFF) - key.blue) < 16;
                }
            EXPECT_GT(seen, 40) << "the key of entry " << k;
        }
    }
};

TEST_F(LegendOnTheXServer, StackedAreasShowTheirKeys) {
    check({"stackedareas", chartscenario::kLineChartCommand, 3, 12, 2, 2});
}

TEST_F(LegendOnTheXServer, AStarOfTenRowsShowsTenEntries) {
    constexpr int16_t kSpecialCommand = 149;
    check({"star", kSpecialCommand, 2, 10, 3, 10});
}

// A line chart made from a table file in the started program on the
// headless presenter, as the user meets it: the new graph window's view
// against a golden picture (which a copy one pixel off fails), the picture
// after saving through the file dialog, closing and opening the file again,
// and undo and redo of the creation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <fstream>
#include <string>

#include "chartscenario.h"
#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/griddialog.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/curvefilterdialog.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/dialogs/legenddialog.h"
#include "chart/dialogs/spectrumoptions.h"
#include "chart/dialogs/titledialog.h"
#include "chart/dialogs/valuelabeldialog.h"
#include "framework/windows/notebookpages.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"
#include "chart/model/chart.h"
#include "chart/model/chartcommands.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrequests.h"
#include "shell/charthooks.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/filteroptions.h"
#include "framework/windows/undolist.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/selection.h"
#include "graph/editor/styles/markerstyle.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/rectelement.h"
#include "graph/editor/hittest.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "framework/windows/canvas.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "platform/win/paint.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "tests/support/messagebox_double.h"

namespace chartroad_test {

namespace {

using chartscenario::ChartScenario;
using chartscenario::viewPicture;
using screenpicture::Picture;

// The tolerance of the golden comparison: the share of pixels that may be
// off by more than 24 in a channel.
constexpr double kTolerance = 0.001;
constexpr int16_t kCloseCommand = 26;
constexpr int16_t kExitCommand = 49; // main window: File > Exit
// The buttons of the question about unsaved changes.
constexpr int16_t kCancelAnswer = 2;

Chart* onlyChart(QplWindow* frame) {
    GraphDocument* d = graphDocumentOf(frame);
    if (!d || d->charts.count != 1) return nullptr;
    return static_cast<Chart*>(getArrayPtr(&d->charts, 0));
}

// Top-level elements of the page that are chart parts.
int32_t chartPartsOnPage(GraphDocument* d) {
    int32_t n = 0;
    const int32_t count = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (e && !isRecordDeleted(e) && e->groupNumber == 0 && e->type == elementtype::chartPart) ++n;
    }
    return n;
}

// The kind panel's double: confirms, into the chosen window when one is set.
QplWindow* gChosenWindow = nullptr;
int16_t confirmIntoChosen(KindPanelRequest* request) {
    if (gChosenWindow) *request->windowSlot = gChosenWindow;
    return 1;
}
constexpr KindPanelOps kChoosingPanel{.runKindPanel = confirmIntoChosen};

class ChartRoad : public ChartScenario {
protected:
    void SetUp() override {
        ChartScenario::SetUp();
        // The boxes of the road are recorded, from an empty list.
        installMessageRecorder();
        clearShownMessages();
        gChosenWindow = nullptr;
        setKindPanelOps(&kChoosingPanel);
    }

    // The view of the new window, checked against the golden picture; also
    // written beside the build for a look.
    Picture checkedAgainstGolden(QplWindow* frame, const char* what) {
        const Picture shot = viewPicture(frame);
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/linechart_view_" + what + ".png");
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, chartscenario::goldenPath());
        const Picture golden = screenpicture::loadPicture(chartscenario::goldenPath());
        EXPECT_FALSE(golden.pixels.empty()) << chartscenario::goldenPath();
        EXPECT_LE(screenpicture::shareOff(shot, golden, 0, 0), kTolerance) << what;
        return shot;
    }
};

} // namespace

TEST_F(ChartRoad, TheNewGraphWindowShowsTheGoldenLineChart) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->kind, 1);
    EXPECT_EQ(chart->dataStore.columns, 2);
    EXPECT_GT(chartPartsOnPage(graphDocumentOf(frame)), 0) << "drawn on the page";
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    const Picture shot = checkedAgainstGolden(frame, "new");
    // The same picture one pixel off, either way, fails the comparison.
    const Picture golden = screenpicture::loadPicture(chartscenario::goldenPath());
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        SCOPED_TRACE(testing::Message() << "shifted by " << dx << ", " << dy);
        EXPECT_GT(screenpicture::shareOff(shot, golden, dx, dy), kTolerance);
    }
}

// The view repainted through an update of several bands (as the window
// system hands over what other windows uncovered) shows the picture it shows
// repainted whole, pixel for pixel: the dotted grid keeps its dots at every
// seam between the bands, upright or across.
TEST_F(ChartRoad, TheViewRepaintedInBandsShowsThePictureItShowsRepaintedWhole) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    QplWindow* view = graphDocumentOf(frame)->viewWindow;
    const Picture whole = viewPicture(frame);
    for (const bool upright : {false, true}) {
        SCOPED_TRACE(upright ? "upright bands" : "bands across");
        const int32_t w = view->client.w, h = view->client.h;
        gpi::Region bands;
        for (int32_t at = 0, step = 37; at < (upright ? w : h); at += step)
            bands.unite(upright ? gpi::Bounds{at, 0, std::min(w, at + step), h}
                                : gpi::Bounds{0, at, w, std::min(h, at + step)});
        win::invalidateRegion(view->clientHwnd, bands, true);
        EXPECT_EQ(screenpicture::pixelsDifferent(viewPicture(frame), whole), 0);
    }
}

TEST_F(ChartRoad, UndoLeavesAnEmptyPageAndRedoBringsTheChartBack) {
    // A chart made into a new window is where that window starts: its
    // creation is no undo step there.
    QplWindow* first = makeLineChartFromTableFile();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(peekUndoEntry(first), nullptr);
    EXPECT_EQ(graphDocumentOf(first)->undoEnabled, graphPreferences().undoOn) << "undo is on again after it";

    // Placed into an empty window the user chose, the creation is undone
    // and redone there.
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    setWindowRect(frame, &first->client);
    win::test::processPending();
    GraphDocument* d = graphDocumentOf(frame);
    const Picture empty = viewPicture(frame);
    gChosenWindow = frame;
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    sendWindowMessage(table, qplmsg::command, chartscenario::kLineChartCommand, 0);
    win::test::processPending();
    EXPECT_EQ(d->charts.count, 0) << "it waits for the click that places it";
    QplWindow* view = d->viewWindow;
    clickAt(win::test::toDesktop(view->clientHwnd, {view->client.w / 4, view->client.h * 3 / 4}), false);
    ASSERT_EQ(d->charts.count, 1);
    EXPECT_GT(chartPartsOnPage(d), 0);
    const Picture placed = viewPicture(frame);
    screenpicture::savePicture(placed, std::string(QAVO_BINARY_DIR) + "/linechart_view_placed.png");
    EXPECT_GT(screenpicture::pixelsDifferent(placed, empty), 1000) << "the chart is drawn";
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    const UndoEntry* step = peekUndoEntry(frame);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->textId, ids::grapheditor::undoAddChart);
    ASSERT_EQ(sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0), 1);
    win::test::processPending();
    EXPECT_EQ(chartPartsOnPage(d), 0);
    const Picture undone = viewPicture(frame);
    screenpicture::savePicture(undone, std::string(QAVO_BINARY_DIR) + "/linechart_view_undone.png");
    EXPECT_EQ(screenpicture::pixelsDifferent(undone, empty), 0) << "an empty page";

    ASSERT_EQ(sendWindowMessage(frame, qplmsg::command, chartscenario::kRedoCommand, 0), 1);
    win::test::processPending();
    EXPECT_GT(chartPartsOnPage(d), 0);
    EXPECT_LE(screenpicture::shareOff(viewPicture(frame), placed, 0, 0), kTolerance) << "the chart again";
}

// A chart placed by a click at the page's left edge is moved onto the
// printable area after its first computation; undo takes the whole creation
// back and redo gives the chart as it was placed, moved, not as it stood
// before the move.
TEST_F(ChartRoad, RedoOfAChartPlacedAtThePagesEdgeGivesItWhereItWasMoved) {
    QplWindow* first = makeLineChartFromTableFile();
    ASSERT_NE(first, nullptr);
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    setWindowRect(frame, &first->client);
    win::test::processPending();
    GraphDocument* d = graphDocumentOf(frame);
    gChosenWindow = frame;
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    sendWindowMessage(table, qplmsg::command, chartscenario::kLineChartCommand, 0);
    win::test::processPending();
    QplWindow* view = d->viewWindow;
    clickAt(win::test::toDesktop(view->clientHwnd, {2, view->client.h / 2}), false);
    ASSERT_EQ(d->charts.count, 1);
    for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << "placed: " << off;
    const Picture placed = viewPicture(frame);

    ASSERT_EQ(sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0), 1);
    win::test::processPending();
    EXPECT_EQ(chartPartsOnPage(d), 0);
    ASSERT_EQ(sendWindowMessage(frame, qplmsg::command, chartscenario::kRedoCommand, 0), 1);
    win::test::processPending();
    EXPECT_GT(chartPartsOnPage(d), 0);
    for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << "redone: " << off;
    EXPECT_EQ(screenpicture::pixelsDifferent(viewPicture(frame), placed), 0) << "the chart where it was moved";
}

TEST_F(ChartRoad, SavedAndOpenedAgainItShowsTheSamePicture) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    const Picture made = checkedAgainstGolden(frame, "before_save");
    const int dialogs = runWithFileDialogs(
        [&] { sendWindowMessage(frame, qplmsg::command, chartscenario::kSaveAsCommand, 0); }, {typeFileName("LINIE")});
    EXPECT_EQ(dialogs, 1);
    const std::string saved = (dir / "LINIE.qgf").string();
    ASSERT_TRUE(std::filesystem::exists(saved)) << "the computed chart is written with its window";
    EXPECT_EQ(graphDocumentOf(frame)->modified, 0);

    // Closed (saved, so without a question) and opened again: a window
    // still showing the file would only come to the top.
    sendWindowMessage(frame, qplmsg::command, kCloseCommand, 0);
    win::test::processPending();
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), 0);
    openThroughDialog("LINIE.QGF");
    QplWindow* again = chartscenario::lastWindow(chartscenario::isGraphFrame);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(onlyChart(again), nullptr) << "the chart came back";
    const Picture reopened = viewPicture(again);
    screenpicture::savePicture(reopened, std::string(QAVO_BINARY_DIR) + "/linechart_view_reopened.png");
    EXPECT_EQ(screenpicture::pixelsDifferent(reopened, made), 0);
}

namespace {

// A point of the view's picture (rows from the top) in the chart's
// centimetres: x from the page's left edge, y up from its bottom edge.
struct CmPoint {
    double x;
    double y;
};
CmPoint chartCmOf(GraphDocument* d, const Chart* chart, int32_t column, int32_t row) {
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, column, row, &x, &y);
    return {(x + chart->originX) / 10000.0, (chart->originY - y) / 10000.0};
}

class ThreeColumnChart : public ChartRoad {
protected:
    // A table of X and two Y columns, opened, the three columns selected by
    // their titles, and the line chart command: the new graph window.
    QplWindow* makeLineChartOfTwoCurves() {
        const std::string path = (dir / "DREI.QTF").string();
        TableDocument* doc = newTableDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc) return nullptr;
        setCellText(doc, 0, 1, "Zeit", 0);
        setCellText(doc, 0, 2, "Weg", 0);
        setCellText(doc, 0, 3, "Kraft", 0);
        for (int32_t line = 1; line <= chartscenario::kLines; ++line) {
            setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
            setCellText(doc, line, 2, std::to_string((line - 6) * (line - 6)).c_str(), 0);
            setCellText(doc, line, 3, std::to_string(3 * line).c_str(), 0);
        }
        setColumnRole(doc, 1, 2, 0); // X
        setColumnRole(doc, 2, 1, 0); // Y
        setColumnRole(doc, 3, 1, 0); // Y
        EXPECT_EQ(writeTableFile(doc, path.c_str()), 1);
        deleteTableDocument(doc);
        openThroughDialog("DREI.QTF");
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        EXPECT_NE(table, nullptr);
        if (!table) return nullptr;
        TableDocument* opened = tableDocumentOf(table);
        const int32_t band = opened->roleLineTop + opened->unitHeight + opened->unitHeight / 2;
        auto titleOf = [&](int32_t column) {
            const Rect r = cellRect(table, 0, column);
            return win::test::toDesktop(table->clientHwnd, {r.x + r.w / 2, table->client.h - 1 - band});
        };
        clickAt(titleOf(1), false);
        clickAt(titleOf(3), true);
        EXPECT_EQ(opened->selColumn1, 1);
        EXPECT_EQ(opened->selColumn2, 3);
        sendWindowMessage(table, qplmsg::command, chartscenario::kLineChartCommand, 0);
        win::test::processPending();
        return chartscenario::lastWindow(chartscenario::isGraphFrame);
    }
};

} // namespace

// A new line chart of two curves with fresh settings: its legend stands on
// the page and shows its entries on the screen.
TEST_F(ThreeColumnChart, TheLegendStandsOnThePageAndShowsItsEntries) {
    QplWindow* frame = makeLineChartOfTwoCurves();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
    const Picture shot = viewPicture(frame);
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/linechart_two_curves.png");

    // The legend's box: left, top, width and height in centimetres.
    const double* box = chart->valueBoxes[0].values;
    const double pageW = unitsToCm(d->pageWidth), pageH = unitsToCm(d->pageHeight);
    SCOPED_TRACE(testing::Message() << "legend " << box[0] << ", " << box[1] << ", " << box[2] << " x " << box[3]
                                    << " on a page of " << pageW << " x " << pageH);
    EXPECT_GT(box[2], 0.5);
    EXPECT_GT(box[3], 0.3);
    EXPECT_GE(box[0], 0.0);
    EXPECT_LE(box[0] + box[2], pageW);
    EXPECT_GE(box[1] - box[3], 0.0);
    EXPECT_LE(box[1], pageH);

    // Inside the frame, the entries: their lines in the curves' colours and
    // their texts.
    int32_t ink = 0, coloured = 0;
    for (int32_t row = 0; row < shot.height; ++row)
        for (int32_t column = 0; column < shot.width; ++column) {
            const CmPoint p = chartCmOf(d, chart, column, row);
            if (p.x < box[0] + 0.1 || p.x > box[0] + box[2] - 0.1 || p.y > box[1] - 0.1 || p.y < box[1] - box[3] + 0.1)
                continue;
            const uint32_t c = shot.at(column, row);
            if (c != 0xFFFFFF) ++ink;
            if ((c >> 16 & 0xFF) != (c & 0xFF) || (c >> 8 & 0xFF) != (c & 0xFF)) ++coloured;
        }
    EXPECT_GT(ink, 40) << "an empty legend on the screen";
    EXPECT_GT(coloured, 10) << "no curve colours in the legend";
}

TEST_F(ChartRoad, ExitAsksBeforeItThrowsAwayTheNewChartWindow) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(graphDocumentOf(frame)->modified, 0) << "a computed chart is unsaved content";
    // File > Exit; the user keeps the program with Cancel.
    clearShownMessages();
    setMessageAnswer(kCancelAnswer);
    sendWindowMessage(getMainWindow(), qplmsg::command, kExitCommand, 0);
    win::test::processPending();
    setMessageAnswer(0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::saveChangesAsk});
    EXPECT_EQ(chartscenario::lastWindow(chartscenario::isGraphFrame), frame) << "the window stays";
}

// A CSV file with a header line, opened as it stands: the header gives the
// column titles, and a line chart of both columns draws the rising first
// column as X, not as a curve of its own; columns with roles keep theirs.
TEST_F(ChartRoad, ACsvHeaderGivesTitlesAndARisingFirstColumnBecomesX) {
    struct Case {
        const char* name;
        const char* text;
        uint8_t firstRole; // after the chart command
    };
    const Case cases[] = {
        {"rising.csv", "Zeit,Weg\n1,1\n2,4\n3,9\n4,16\n", ColumnRole::x},
        {"falling.csv", "Zeit,Weg\n4,1\n3,4\n2,9\n1,16\n", ColumnRole::y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / c.name) << c.text;
        openThroughDialog(c.name);
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        ASSERT_NE(table, nullptr);
        TableDocument* doc = tableDocumentOf(table);
        EXPECT_STREQ(getCellText(doc, 0, 1), "Zeit");
        EXPECT_STREQ(getCellText(doc, 0, 2), "Weg");
        EXPECT_STREQ(getCellText(doc, 1, 1), c.name[0] == 'r' ? "1" : "4") << "the header is no data line";
        selectBothColumns(table);
        sendWindowMessage(table, qplmsg::command, chartscenario::kLineChartCommand, 0);
        win::test::processPending();
        EXPECT_EQ(doc->columnRecords[1].roleKind, c.firstRole);
        EXPECT_EQ(doc->columnRecords[2].roleKind, ColumnRole::y);
    }
    // A role the user gave stays: both columns Y.
    std::ofstream(dir / "own.csv") << "Zeit,Weg\n1,1\n2,4\n3,9\n";
    openThroughDialog("own.csv");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    TableDocument* doc = tableDocumentOf(table);
    setColumnRole(doc, 1, ColumnRole::y, 0);
    setColumnRole(doc, 2, ColumnRole::y, 0);
    selectBothColumns(table);
    sendWindowMessage(table, qplmsg::command, chartscenario::kLineChartCommand, 0);
    win::test::processPending();
    EXPECT_EQ(doc->columnRecords[1].roleKind, ColumnRole::y);
}

namespace {

// The relative luminance of a colour 0xRRGGBB (sRGB).
double luminanceOf(uint32_t c) {
    auto channel = [](uint32_t v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel(c & 0xFF);
}

// The contrast ratio of two colours, 1 to 21.
double contrastOf(uint32_t a, uint32_t b) {
    const double la = luminanceOf(a), lb = luminanceOf(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Ink against background inside a rectangle of the picture: the colour most
// pixels have, and the pixel farthest from it in luminance.
double textContrastIn(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::map<uint32_t, int32_t> counts;
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, p.height - 1); ++y)
        for (int32_t x = std::max(x0, 0); x <= std::min(x1, p.width - 1); ++x) ++counts[p.at(x, y)];
    if (counts.empty()) return 0;
    uint32_t background = 0;
    int32_t most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, background = colour;
    double contrast = 1;
    for (const auto& [colour, n] : counts) contrast = std::max(contrast, contrastOf(colour, background));
    return contrast;
}

} // namespace

// The texts of a new chart read well against what lies behind them: a bar
// chart's class labels stood on the dark grey of the axis area before, which
// they took over from the axis line drawn just before them (and which a
// black and white bitmap turned into a pattern).
TEST_F(ChartRoad, EveryTextOfANewBarChartStandsOutFromItsBackground) {
    writeTwoColumnTable("ZWEI.QTF");
    openThroughDialog("ZWEI.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    selectBothColumns(table);
    sendWindowMessage(table, qplmsg::command, chartscenario::kBarChartCommand, 0);
    win::test::processPending();
    QplWindow* frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    const Picture shot = viewPicture(frame);
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/barchart_view.png");
    int32_t texts = 0;
    for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::text) continue;
        Point a{}, b{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, e->bounds.x, e->bounds.y, &a.x, &a.y);
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, e->bounds.x + e->bounds.w, e->bounds.y + e->bounds.h, &b.x,
                                    &b.y);
        ++texts;
        EXPECT_GE(textContrastIn(shot, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)),
                  7.0)
            << "text " << texts << " at " << std::min(a.x, b.x) << ", " << std::min(a.y, b.y);
    }
    // The class labels of the twelve lines, the axis labels and titles, the
    // legend's entry.
    EXPECT_GE(texts, 12 + 9 + 2 + 1);
}

} // namespace chartroad_test

namespace chartroad_test {

// The double click on the page's part of axis n: the part's editor, as the
// editing tool runs it; 0 when the page has no such part.
int doubleClickAxis(QplWindow* frame, int16_t n) {
    GraphDocument* d = graphDocumentOf(frame);
    const int32_t count = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::chartPart) continue;
        const auto* part = reinterpret_cast<const ChartPartElement*>(e);
        if (!(part->partFlags & 0x200) || part->partId != n) continue;
        const ElementClass* c = getElementClass(e->type);
        return c && c->editProperties ? c->editProperties(d, e, 0) : 0;
    }
    ADD_FAILURE() << "no part of axis " << n;
    return 0;
}

// The axis notebook on a line chart made from a table file: the Y axis set
// to 0..50 with a step of 5, the X axis to a log10 scale, each through the
// pages of the notebook; the recomputed page matches its golden picture and
// two undo steps bring the first picture back pixel for pixel.
TEST_F(ChartRoad, TheAxisNotebookChangesThePictureAndUndoBringsItBack) {
    using Step = std::function<void(QplForm*)>;
    auto page = [](int16_t order) { return getAxisNotebookPage(order); };
    auto onPage = [page](int16_t order, std::function<void(QplForm*)> act) -> Step {
        return [=](QplForm*) {
            turnNotebookPage(getAxisNotebookForm(), axisbookitem::notebook, order);
            act(page(order));
        };
    };
    auto typed = [onPage](int16_t order, int16_t item, std::string text) {
        return onPage(order, [=](QplForm* p) { formsteps::typeInto(p, item, text); });
    };
    const Step stepByHand = onPage(1, [](QplForm* p) {
        if (isFormItemChecked(p, axisscaleitem::automaticStep)) formsteps::click(p, axisscaleitem::automaticStep);
    });
    const Step ok = [](QplForm*) { formsteps::click(getAxisNotebookForm(), axisbookitem::ok); };

    // The status bar's Recalc switch on: a change recomputes the chart.
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    const Picture first = viewPicture(frame);

    constexpr int16_t kXAxis = 1, kYAxis = 4;
    EXPECT_NE(runScripted({typed(0, axisrangeitem::minimum, "0"), typed(0, axisrangeitem::maximum, "50"), stepByHand,
                           typed(1, axisscaleitem::step, "5"), ok},
                          [&] { return doubleClickAxis(frame, kYAxis); }),
              0);
    EXPECT_NE(runScripted({typed(0, axisrangeitem::minimum, "1"), typed(0, axisrangeitem::maximum, "100"),
                           onPage(1, [](QplForm* p) { formsteps::clickEntry(p, axisscaleitem::scaleList, 1); }), ok},
                          [&] { return doubleClickAxis(frame, kXAxis); }),
              0);
    EXPECT_EQ(chart->axes[kYAxis - 1].maximum, 50.0);
    EXPECT_EQ(chart->axes[kYAxis - 1].majorStep, 5.0);
    EXPECT_EQ(chart->axes[kXAxis - 1].scaleTransform, 3); // log10
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    const Picture changed = viewPicture(frame);
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/linechart_axes_view.png";
    screenpicture::savePicture(changed, std::string(QAVO_BINARY_DIR) + "/linechart_axes_view.png");
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(changed, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(changed, expected, 0, 0), kTolerance);
    EXPECT_GT(screenpicture::shareOff(changed, first, 0, 0), kTolerance) << "the axes changed the picture";

    for (int k = 0; k < 2; ++k) {
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        win::test::processPending();
    }
    const Picture undone = viewPicture(frame);
    EXPECT_EQ(screenpicture::shareOff(undone, first, 0, 0), 0.0);
}

} // namespace chartroad_test

namespace chartroad_test {

// A desktop point of the view where a click finds the chart's part of axis
// n; false when there is none.
bool pointOnAxisOf(QplWindow* frame, const Chart* chart, int16_t n, win::Point* out) {
    GraphDocument* d = graphDocumentOf(frame);
    const int32_t count = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::chartPart) continue;
        const auto* part = reinterpret_cast<const ChartPartElement*>(e);
        if (!(part->partFlags & 0x200) || part->partId != n || part->chartKey != chart->headerValue) continue;
        const Rect b = e->bounds;
        for (int32_t sy = 1; sy < 16; ++sy)
            for (int32_t sx = 1; sx < 16; ++sx) {
                const int32_t px = b.x + b.w * sx / 16, py = b.y + b.h * sy / 16;
                if (asChartPart(hitTestTopLevel(d, px, py, 1)) != part) continue;
                Point p{};
                d->viewVgc->toLogical.point(&d->viewVgc->toLogical, px, py, &p.x, &p.y);
                QplWindow* v = d->viewWindow;
                *out = win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
                return true;
            }
    }
    return false;
}

// The pipette takes the left Y axis of one chart (set to 0..50 with a step
// of 5 in its notebook) and gives it to the left Y axis of a second chart in
// the same window: one undo step, the second chart recomputed with that
// range and step (a golden picture), and undo brings back the picture
// before pixel for pixel.
TEST_F(ChartRoad, ThePipetteGivesOneChartsAxisToAnother) {
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    constexpr int16_t kYAxis = 4;
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    Chart* first = onlyChart(frame);
    ASSERT_NE(first, nullptr);
    {
        using Step = std::function<void(QplForm*)>;
        auto typed = [](int16_t order, int16_t item, std::string text) -> Step {
            return [=](QplForm*) {
                turnNotebookPage(getAxisNotebookForm(), axisbookitem::notebook, order);
                formsteps::typeInto(getAxisNotebookPage(order), item, text);
            };
        };
        const Step stepByHand = [](QplForm*) {
            turnNotebookPage(getAxisNotebookForm(), axisbookitem::notebook, 1);
            QplForm* p = getAxisNotebookPage(1);
            if (isFormItemChecked(p, axisscaleitem::automaticStep)) formsteps::click(p, axisscaleitem::automaticStep);
        };
        const Step ok = [](QplForm*) { formsteps::click(getAxisNotebookForm(), axisbookitem::ok); };
        // 40 mm: short enough to leave room for the second chart beside it.
        EXPECT_NE(
            runScripted({typed(0, axisrangeitem::minimum, "0"), typed(0, axisrangeitem::maximum, "50"),
                         typed(0, axisrangeitem::length, "40"), stepByHand, typed(1, axisscaleitem::step, "5"), ok},
                        [&] { return doubleClickAxis(frame, kYAxis); }),
            0);
    }
    ASSERT_EQ(first->axes[kYAxis - 1].maximum, 50.0);
    win::test::processPending();

    // The second chart, placed by a click on the page above the first one.
    gChosenWindow = frame;
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    sendWindowMessage(table, qplmsg::command, chartscenario::kLineChartCommand, 0);
    win::test::processPending();
    QplWindow* view = d->viewWindow;
    clickAt(win::test::toDesktop(view->clientHwnd, {140, view->client.h - 1 - 100}), false);
    ASSERT_EQ(d->charts.count, 2);
    Chart* second = static_cast<Chart*>(getArrayPtr(&d->charts, 1));
    const double secondTop = second->axes[kYAxis - 1].maximum;
    ASSERT_NE(secondTop, 50.0);
    const Picture before = viewPicture(frame);
    const int32_t steps = frame->undoList.count;

    win::Point from{}, to{};
    ASSERT_TRUE(pointOnAxisOf(frame, first, kYAxis, &from));
    ASSERT_TRUE(pointOnAxisOf(frame, second, kYAxis, &to));
    selectTool(view, graphtool::pipette, -1);
    win::test::processPending();
    clickAt(from, false); // picks up
    EXPECT_EQ(d->subTool, 0) << "the pipette holds the axis";
    clickAt(to, false); // gives it
    EXPECT_EQ(second->axes[kYAxis - 1].maximum, 50.0);
    EXPECT_EQ(second->axes[kYAxis - 1].majorStep, 5.0);
    EXPECT_EQ(frame->undoList.count, steps + 1);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    const Picture changed = viewPicture(frame);
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/linechart_pipette_view.png";
    screenpicture::savePicture(changed, std::string(QAVO_BINARY_DIR) + "/linechart_pipette_view.png");
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(changed, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(changed, expected, 0, 0), kTolerance);
    EXPECT_GT(screenpicture::shareOff(changed, before, 0, 0), kTolerance) << "the axis changed the picture";

    selectPointerTool(view);
    sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
    win::test::processPending();
    EXPECT_EQ(second->axes[kYAxis - 1].maximum, secondTop);
    EXPECT_EQ(screenpicture::pixelsDifferent(viewPicture(frame), before), 0);
}

} // namespace chartroad_test

namespace chartroad_test {

// The double click on the chart's legend: the legend part's editor, as the
// editing tool runs it; 0 when the page has no legend part.
int doubleClickLegend(QplWindow* frame) {
    constexpr int16_t kLegendPart = 22001;
    GraphDocument* d = graphDocumentOf(frame);
    const int32_t count = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::chartPart) continue;
        if (reinterpret_cast<const ChartPartElement*>(e)->partId != kLegendPart) continue;
        const ElementClass* c = getElementClass(e->type);
        return c && c->editProperties ? c->editProperties(d, e, 0) : 0;
    }
    ADD_FAILURE() << "no legend part";
    return 0;
}

// Runs the steps in the dialog that `open` starts; a dialog still open
// after them fails the test and is cancelled, so that no dialog can keep
// the run waiting.
void runDialog(std::vector<std::function<void(QplForm*)>> steps, int16_t cancelItem, const std::function<int()>& open) {
    const size_t count = steps.size();
    steps.push_back([cancelItem](QplForm*) {
        ADD_FAILURE() << "the dialog stayed open";
        if (QplForm* f = runningForm()) formsteps::click(f, cancelItem);
    });
    if (!win::classProc("qavo-test-script")) win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
    DialogScript script;
    script.steps = std::move(steps);
    script.ticker = win::createWindow({.className = "qavo-test-script"});
    currentScript() = &script;
    win::startTimer(script.ticker, 1, 2);
    open();
    win::stopTimer(script.ticker, 1);
    win::destroyWindow(script.ticker);
    currentScript() = nullptr;
    EXPECT_GE(script.next, count) << "steps left when the dialog ended";
}

// The titles (a menu command), the legend (a double click on it) and the
// value labels (a menu command) changed one after the other in the started
// program: each dialog ends, the page matches its golden picture, and the
// undo steps (the titles and the legend; the value labels of a curve without
// labels change nothing) bring the first picture back pixel for pixel.
TEST_F(ChartRoad, TitlesLegendAndValueLabelsChangeThePictureAndUndoBringsItBack) {
    constexpr int16_t kTitleCommand = 153, kValueLabelCommand = 155;
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    const Picture first = viewPicture(frame);
    const int32_t steps = frame->undoList.count;
    auto noMessage = [](const char* dialog) {
        for (StringId id : shownMessageIds()) ADD_FAILURE() << dialog << ": message " << std::hex << id;
        clearShownMessages();
    };
    auto command = [frame](int16_t id) {
        return [frame, id] {
            sendWindowMessage(frame, qplmsg::command, id, 0);
            win::test::processPending();
            return 1;
        };
    };

    runDialog({[](QplForm*) { formsteps::typeInto(runningForm(), titleitem::text1, "Messreihe 7"); },
               [](QplForm*) { formsteps::click(runningForm(), titleitem::ok); }},
              titleitem::cancel, command(kTitleCommand));
    EXPECT_EQ(frame->undoList.count, steps + 1) << "the titles are one undo step";
    noMessage("titles");

    runDialog({[](QplForm*) {
                   turnNotebookPage(getLegendDialogForm(), legendbookitem::notebook, 0);
                   formsteps::click(getLegendDialogPage(0), legendboxitem::shadowedFrame);
               },
               [](QplForm*) {
                   turnNotebookPage(getLegendDialogForm(), legendbookitem::notebook, 1);
                   formsteps::click(getLegendDialogPage(1), legendplaceitem::below);
               },
               [](QplForm*) { formsteps::click(getLegendDialogForm(), legendbookitem::ok); }},
              legendbookitem::cancel, [&] { return doubleClickLegend(frame); });
    EXPECT_EQ(chart->valueBoxes[0].option, 2) << "the legend is boxed with a shadow";
    EXPECT_TRUE(static_cast<uint32_t>(chart->valueBoxes[0].value1) & legendbit::below) << "the legend went below";
    EXPECT_EQ(frame->undoList.count, steps + 2) << "the legend is one undo step";
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::legendPlacedAnew})
        << "a new arrangement says the entries are placed anew";
    clearShownMessages();

    // The curve draws no labels: a distance typed for them changes nothing
    // the chart keeps, and records no step.
    runDialog({[](QplForm*) { formsteps::typeInto(runningForm(), valuelabelitem::distance, "0.5"); },
               [](QplForm*) { formsteps::click(runningForm(), valuelabelitem::ok); }},
              valuelabelitem::cancel, command(kValueLabelCommand));
    EXPECT_EQ(frame->undoList.count, steps + 2) << "the value labels changed nothing";
    noMessage("value labels");

    const Picture changed = viewPicture(frame);
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/linechart_lettering_view.png";
    screenpicture::savePicture(changed, std::string(QAVO_BINARY_DIR) + "/linechart_lettering_view.png");
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(changed, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(changed, expected, 0, 0), kTolerance);
    EXPECT_GT(screenpicture::shareOff(changed, first, 0, 0), kTolerance) << "the dialogs changed the picture";

    for (int k = 0; k < 2; ++k) {
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        win::test::processPending();
    }
    EXPECT_EQ(screenpicture::shareOff(viewPicture(frame), first, 0, 0), 0.0);
}

} // namespace chartroad_test

namespace chartroad_test {

// The results-table command (158) twice on the new line chart: each run
// opens a table of the chart's columns. The mark that keeps a curve from
// being copied twice in one run is also the layout's mark of a curve drawn
// on its axes, which every computation sets.
TEST_F(ChartRoad, TheResultsTableCommandCopiesTheColumnsEachTime) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const int32_t tables = chartscenario::countWindowsOf(chartscenario::isTableWindow);
        ASSERT_EQ(runChartCommand(d->viewWindow, 158), 1);
        win::test::processPending();
        EXPECT_EQ(chart->stateFlags & chartstate::resultsToTable, 0u) << "the run ended";
        ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isTableWindow), tables + 1) << "a results table";
        const TableDocument* results = tableDocumentOf(chartscenario::lastWindow(chartscenario::isTableWindow));
        ASSERT_NE(results, nullptr);
        ASSERT_GE(usedColumnCount(results), 2) << "the curve's X and Y columns";
        EXPECT_EQ(usedLineCount(results), chartscenario::kLines + 1) << "a header and the values";
        for (int32_t column : {1, 2}) {
            const char* first = getCellText(results, 1, column);
            EXPECT_TRUE(first && *first) << "column " << column << " holds values";
        }
        EXPECT_NE(chart->slots[1].options5 & 0x40000000u, 0u) << "the curve was marked copied, and drawn";
    }
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
}

} // namespace chartroad_test

namespace chartroad_test {

// The chart part of curve n (part id 21 + n) of the chart, or null.
GraphElement* curvePartOf(GraphDocument* d, const Chart* chart, int16_t n) {
    const int32_t count = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::chartPart) continue;
        const auto* part = reinterpret_cast<const ChartPartElement*>(e);
        if (part->partId == 21 + n && part->chartKey == chart->headerValue) return e;
    }
    return nullptr;
}

// A desktop point of the view where a click finds the element `target`
// (a top-level chart part); false when there is none.
bool pointOnPart(QplWindow* frame, GraphElement* target, win::Point* out) {
    GraphDocument* d = graphDocumentOf(frame);
    const Rect b = target->bounds;
    for (int32_t sy = 1; sy < 32; ++sy)
        for (int32_t sx = 1; sx < 32; ++sx) {
            const int32_t px = b.x + b.w * sx / 32, py = b.y + b.h * sy / 32;
            if (hitTestTopLevel(d, px, py, 1) != target) continue;
            Point p{};
            d->viewVgc->toLogical.point(&d->viewVgc->toLogical, px, py, &p.x, &p.y);
            QplWindow* v = d->viewWindow;
            *out = win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
            return true;
        }
    return false;
}

int32_t pixelsOf(const Picture& shot, uint32_t colour) {
    int32_t n = 0;
    for (int32_t row = 0; row < shot.height; ++row)
        for (int32_t column = 0; column < shot.width; ++column)
            if ((shot.at(column, row) & 0xFFFFFF) == colour) ++n;
    return n;
}

// The pipette picks up the line and fill of a rectangle and gives them to
// the first curve and then to the left Y axis: each is its own undo steps,
// the recomputed chart shows the red line, and undo brings the curve's and
// the axis's lines back.
TEST_F(ThreeColumnChart, ThePipetteGivesARectanglesLineAndFillToACurveAndAnAxis) {
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    QplWindow* frame = makeLineChartOfTwoCurves();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d->viewWindow;
    // A red-lined, blue-filled rectangle in the page's top left corner.
    ElementLineAttr line{{255, 0, 0, 0}, 600, linebits::pack(0, 0, 1, 1)};
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.colour = {0, 0, 255, 0};
    const RectParams params{1000, 1000, 4000, 3000, &line, &fill, nullptr};
    ASSERT_NE(createElement(elementtype::rectangle, d, &params), nullptr);
    invalidateWindow(view, nullptr);
    win::test::processPending();
    GraphElement* rect = nullptr;
    for (int32_t i = 1; i <= countRecords(d->elements, 1) && !rect; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (e && !isRecordDeleted(e) && e->type == elementtype::rectangle && e->groupNumber == 0) rect = e;
    }
    ASSERT_NE(rect, nullptr);
    const LineStyleEntry curveBefore = chart->slots[1].line2;
    const LineStyleEntry axisBefore = chart->axes[3].axisLine;
    const int32_t redBefore = pixelsOf(viewPicture(frame), 0xFF0000);
    const int32_t steps = frame->undoList.count;

    win::Point onRect{}, onCurve{}, onAxis{};
    ASSERT_TRUE(pointOnPart(frame, rect, &onRect));
    GraphElement* curve = curvePartOf(d, chart, 1);
    ASSERT_NE(curve, nullptr);
    ASSERT_TRUE(pointOnPart(frame, curve, &onCurve));
    selectTool(view, graphtool::pipette, -1);
    win::test::processPending();
    clickAt(onRect, false);  // picks up
    clickAt(onCurve, false); // gives
    win::test::processPending();
    EXPECT_EQ(chart->slots[1].line2.colour.red, 255);
    EXPECT_EQ(chart->slots[1].line2.colour.green, 0);
    EXPECT_EQ(chart->slots[1].line2.width, 600);
    EXPECT_EQ(chart->slots[1].fill2.colour.blue, 255);
    EXPECT_EQ(frame->undoList.count, steps + 2) << "the fill and the line, one step each";
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoLineStyle);
    const int32_t redOnCurve = pixelsOf(viewPicture(frame), 0xFF0000);
    EXPECT_GT(redOnCurve, redBefore + 50) << "the recomputed chart draws the curve red";

    ASSERT_TRUE(pointOnAxisOf(frame, chart, 4, &onAxis));
    // The tool may have gone back to the pointer: taken anew.
    selectTool(view, graphtool::pipette, -1);
    win::test::processPending();
    clickAt(onRect, false);
    clickAt(onAxis, false);
    win::test::processPending();
    EXPECT_EQ(chart->axes[3].axisLine.colour.red, 255);
    EXPECT_EQ(chart->axes[3].axisLine.width, 600);
    EXPECT_EQ(frame->undoList.count, steps + 4);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    selectPointerTool(view);
    for (int i = 0; i < 4; ++i) sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
    win::test::processPending();
    EXPECT_EQ(chart->slots[1].line2.colour.red, curveBefore.colour.red);
    EXPECT_EQ(chart->slots[1].line2.width, curveBefore.width);
    EXPECT_EQ(chart->axes[3].axisLine.colour.red, axisBefore.colour.red);
    EXPECT_EQ(chart->axes[3].axisLine.width, axisBefore.width);
}

// The marker command on both selected curves gives both the marker in one
// undo step, which undo takes back from both.
TEST_F(ThreeColumnChart, TheMarkerCommandGivesBothSelectedCurvesTheMarker) {
    QplWindow* frame = makeLineChartOfTwoCurves();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    GraphElement* first = curvePartOf(d, chart, 1);
    GraphElement* second = curvePartOf(d, chart, 2);
    ASSERT_TRUE(first && second);
    deselectAll(d);
    selectElement(d, first, 1);
    selectElement(d, second, 1);
    const int32_t before1 = chart->slots[1].styleValue, before2 = chart->slots[2].styleValue;
    const int32_t steps = frame->undoList.count;
    ElementLineAttr line{{0, 128, 0, 0}, 100, linebits::pack(0, 0, 1, 1)};
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.colour = {0, 128, 0, 0};
    ASSERT_EQ(applySelectionMarker(d, MarkerRecord{3500, 6}, line, fill), 1);
    for (int n : {1, 2}) {
        EXPECT_EQ(chart->slots[n].styleValue, 3500) << n;
        EXPECT_EQ(chart->slots[n].styleWord, 6) << n;
        EXPECT_EQ(chart->slots[n].line1.colour.green, 128) << n;
    }
    EXPECT_EQ(frame->undoList.count, steps + 1);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoMarker);
    // Selecting by that marker finds both curves again.
    deselectAll(d);
    EXPECT_EQ(selectMarkersByMarker(d, MarkerRecord{3500, 6}), 2);
    sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
    win::test::processPending();
    EXPECT_EQ(chart->slots[1].styleValue, before1);
    EXPECT_EQ(chart->slots[2].styleValue, before2);
}

} // namespace chartroad_test

namespace chartroad_test {
namespace {

constexpr int16_t kSpecialKind = 6;
constexpr int16_t kFftSubtype = 13;
constexpr int16_t kPeriodogramSubtype = 16;

// A line chart made from the table file turned into a special chart of the
// subtype, its dialog played by `steps` while the chart is computed.
class SpectrumRoad : public ChartRoad {
protected:
    Chart* makeSpecialChart(int16_t subtype, std::vector<std::function<void(QplForm*)>> steps) {
        frame = makeLineChartFromTableFile();
        Chart* chart = frame ? onlyChart(frame) : nullptr;
        if (!chart) return nullptr;
        chart->kind = kSpecialKind;
        chart->subtype = subtype;
        chart->stateFlags |= chartstate::rescaleX | chartstate::rescaleY; // as a change of kind asks
        runScripted(std::move(steps), [&] {
            updateCharts(frame, chart, nullptr, nullptr, 1);
            return 0;
        });
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        return onlyChart(frame);
    }
    QplWindow* frame = nullptr;
};

std::function<void(QplForm*)> typeStep(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
std::function<void(QplForm*)> clickStep(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}

// The X axis of a periodogram of 12 rows spaced 1 runs up to the highest
// frequency asked for: 0.25 of the 0.5 the data offer.
TEST_F(SpectrumRoad, APeriodogramAsksItsOptionsAndIsComputedWithThem) {
    std::string offered;
    Chart* chart = makeSpecialChart(kPeriodogramSubtype,
                                    {[&](QplForm* f) { offered = trimmedItemText(f, lombitem::upperLimit); },
                                     typeStep(lombitem::oversampling, "4"), typeStep(lombitem::highest, "0.25"),
                                     clickStep(lombitem::significanceLines), clickStep(lombitem::ok)});
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(offered, "0.5");
    EXPECT_NE(chart->kindFlags & 0x2000000u, 0u);
    EXPECT_DOUBLE_EQ(getLombOversampling(&chart->templateCurve), 4.0);
    EXPECT_DOUBLE_EQ(getLombHighest(&chart->templateCurve), 0.25);
    EXPECT_NE(chart->templateCurve.filterFlags & filteropt::noSignificanceLines, 0u);
    EXPECT_LT(chart->axes[0].maximum, 0.4)
        << "the largest frequency computed " << chart->axes[0].minimum << " " << chart->axes[0].maximum;
    EXPECT_GE(chart->axes[0].maximum, 0.25);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);

    // A later computation asks again and shows what was stored.
    std::string factor, highest;
    runScripted({[&](QplForm* f) {
                     factor = formsteps::fieldText(f, lombitem::oversampling);
                     highest = formsteps::fieldText(f, lombitem::highest);
                 },
                 clickStep(lombitem::ok)},
                [&] {
                    updateCharts(frame, chart, nullptr, nullptr, 1);
                    return 0;
                });
    EXPECT_EQ(factor, "4");
    EXPECT_EQ(highest, "0.25");
    EXPECT_DOUBLE_EQ(getLombOversampling(&chart->templateCurve), 4.0);
    EXPECT_LT(chart->axes[0].maximum, 0.4);

    // Cancel stops the computation with the chart's data and settings kept.
    auto cells = [&] {
        std::vector<double> values;
        const ChartDataStore& store = chart->dataStore;
        for (int32_t r = 0; r <= store.rows; ++r)
            for (int32_t c = 0; c <= store.columns; ++c) values.push_back(store.cells[r][c]);
        return values;
    };
    const std::vector<double> data = cells();
    const ChartCurve settings = chart->templateCurve;
    runScripted({typeStep(lombitem::oversampling, "7"), clickStep(lombitem::cancel)}, [&] {
        updateCharts(frame, chart, nullptr, nullptr, 1);
        return 0;
    });
    EXPECT_EQ(cells(), data);
    EXPECT_EQ(chart->templateCurve.filterFlags, settings.filterFlags);
    EXPECT_EQ(getLombOversampling(&chart->templateCurve), getLombOversampling(&settings));
    EXPECT_EQ(getLombHighest(&chart->templateCurve), getLombHighest(&settings));
}

// A window that a pipe session owns shows no dialog: its periodogram is
// computed with the stored options.
int gPeriodogramDialogs = 0;
int16_t countPeriodogramDialog(Chart*, QplWindow*, ChartCurve*) {
    ++gPeriodogramDialogs;
    return 1;
}
constexpr ChartRequestOps kCountingRequests{.editPeriodogramParameters = countPeriodogramDialog};

TEST_F(SpectrumRoad, AWindowThatASessionOwnsShowsNoDialog) {
    Chart* chart = makeSpecialChart(kPeriodogramSubtype, {clickStep(lombitem::ok)});
    ASSERT_NE(chart, nullptr);
    setChartRequestOps(&kCountingRequests);
    gPeriodogramDialogs = 0;
    frame->ownerTag = 1;
    updateCharts(frame, chart, nullptr, nullptr, 1);
    EXPECT_EQ(gPeriodogramDialogs, 0);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    frame->ownerTag = 0;
    updateCharts(frame, chart, nullptr, nullptr, 1);
    EXPECT_EQ(gPeriodogramDialogs, 1) << "the window's own dialog";
    installChartHooks();
}

TEST_F(SpectrumRoad, AnFftSpectrumIsComputedWithTheWindowAndDetrendingChosen) {
    Chart* chart =
        makeSpecialChart(kFftSubtype, {clickStep(fftspectrumitem::cosineWindow),
                                       clickStep(fftspectrumitem::powerSpectrum), clickStep(fftspectrumitem::ok)});
    ASSERT_NE(chart, nullptr);
    EXPECT_NE(chart->kindFlags & 0x40000u, 0u);
    const uint32_t options = chart->templateCurve.filterFlags;
    EXPECT_NE(options & filteropt::cosineWindow, 0u);
    EXPECT_NE(options & filteropt::powerSpectrum, 0u);
    EXPECT_NE(options & filteropt::detrendFirst, 0u) << "a new spectrum removes the trend unless unchecked";
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
    // The axes name what they show now: frequency along X (not the time
    // column's title), power up Y; the chart's own data keep their names.
    auto title = [](const ChartAxis& axis) { return std::string(axis.titleText ? axis.titleText : "(none)"); };
    EXPECT_EQ(title(chart->axes[0]), "Frequency");
    EXPECT_EQ(title(chart->axes[3]), "FFT spectrum: Power");
    ASSERT_NE(chart->dataStore.columnNames, nullptr);
    EXPECT_EQ(chart->dataStore.columns, 2);
    EXPECT_NE(std::string(chart->dataStore.columnNames[1]), "Frequency");
    EXPECT_NE(std::string(chart->dataStore.columnNames[2]), "Power");
    // Computed again as an amplitude spectrum, the Y axis says so.
    chart->templateCurve.filterFlags &= ~filteropt::powerSpectrum;
    runScripted({clickStep(fftspectrumitem::ok)}, [&] {
        updateCharts(frame, chart, nullptr, nullptr, 1);
        return 0;
    });
    EXPECT_EQ(title(chart->axes[0]), "Frequency");
    EXPECT_EQ(title(chart->axes[3]), "FFT spectrum: Amplitude");
}

// The filter command of a curve on the new line chart: a low pass changes
// the curve drawn, and one undo draws the unfiltered curve again.
TEST_F(SpectrumRoad, AFilteredLineCurveIsUndoneToTheUnfilteredCurve) {
    constexpr int16_t kCurve1 = 22;
    frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    const Picture first = viewPicture(frame);
    const int32_t steps = frame->undoList.count;
    const auto page = [](int16_t p) {
        turnNotebookPage(getCurveFilterBook(), filterbookitem::notebook, p);
        return getCurveFilterPage(p);
    };
    const int16_t applied =
        runScripted({[&](QplForm*) { formsteps::click(page(filterpage::edges), filteredgeitem::lowPass); },
                     [&](QplForm*) { formsteps::typeInto(page(filterpage::edges), filteredgeitem::lowEdge, "0.15"); },
                     [](QplForm*) { formsteps::click(getCurveFilterBook(), filterbookitem::ok); }},
                    [&] { return editChartElement(frame, chart, kCurve1, partclass::curve, 0x40000); });
    ASSERT_EQ(applied, 1);
    EXPECT_EQ(frame->undoList.count, steps + 1);
    EXPECT_EQ(chart->slots[1].filterFlags & filteropt::kindMask, filteropt::lowPass);
    updateCharts(frame, chart, nullptr, nullptr, 1);
    win::test::processPending();
    const Picture filtered = viewPicture(frame);
    EXPECT_GT(screenpicture::pixelsDifferent(filtered, first), 50) << "the filtered curve is drawn";
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
    win::test::processPending();
    chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->slots[1].filter, nullptr);
    updateCharts(frame, chart, nullptr, nullptr, 1);
    win::test::processPending();
    const Picture undone = viewPicture(frame);
    screenpicture::savePicture(first, std::string(QAVO_BINARY_DIR) + "/linechart_filter_before.png");
    screenpicture::savePicture(filtered, std::string(QAVO_BINARY_DIR) + "/linechart_filter_lowpass.png");
    screenpicture::savePicture(undone, std::string(QAVO_BINARY_DIR) + "/linechart_filter_undone.png");
    EXPECT_EQ(screenpicture::shareOff(undone, first, 0, 0), 0.0) << "the unfiltered curve again";
}

// Three columns of scattered points that have no roles yet, the contour
// chart chosen for them (flat filled contours): the columns take X, Y and Z
// in their order, the gridding settings come up and, confirmed, the points
// are gridded into a chart drawn without a message.
TEST_F(ChartRoad, ThreeColumnsWithoutRolesMakeAGriddedContourChart) {
    constexpr int16_t kAreaCommand = 147;
    const std::string path = (dir / "PUNKTE.QTF").string();
    TableDocument* doc = newTableDocument();
    ASSERT_NE(doc, nullptr);
    setCellText(doc, 0, 1, "x", 0);
    setCellText(doc, 0, 2, "y", 0);
    setCellText(doc, 0, 3, "z", 0);
    uint32_t seed = 142;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 100000) / 1000.0;
    };
    for (int32_t line = 1; line <= 40; ++line)
        for (int32_t column = 1; column <= 3; ++column) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", next());
            setCellText(doc, line, column, text, 0);
        }
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    deleteTableDocument(doc);
    openThroughDialog("PUNKTE.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    selectColumns(table, 3);
    setKindPanelOps(&chartscenario::kConfirmingPanel);
    chartscenario::panelSubtype() = 11;
    const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    std::string dialog;
    runScripted({[&](QplForm* f) {
                    dialog = f->resourceName;
                    formsteps::click(f, griditem::ok);
                }},
                [&] {
                    sendWindowMessage(table, qplmsg::command, kAreaCommand, 0);
                    return 0;
                });
    win::test::processPending();
    EXPECT_EQ(dialog, "RSCXYZ") << "the gridding settings came up";
    const TableDocument* t = tableDocumentOf(table);
    ASSERT_NE(t, nullptr);
    const uint8_t roles[] = {ColumnRole::x, ColumnRole::y, ColumnRole::z};
    for (int32_t column = 1; column <= 3; ++column)
        EXPECT_EQ(t->columnRecords[column].roleKind, roles[column - 1]) << "column " << column;
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 1);
    GraphDocument* d = graphDocumentOf(chartscenario::lastWindow(chartscenario::isGraphFrame));
    ASSERT_EQ(d->charts.count, 1);
    const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
    EXPECT_EQ(chart->kind, 4);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
}

} // namespace
} // namespace chartroad_test

// The road of a chart in the started program: a table with X and Y
// columns, the table window's line chart command, the kind panel (a double
// that confirms), and the chart in a new graph window or dragged open in an
// existing one; Esc and a cancelled panel leave nothing behind.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chartscenario.h"
#include "chart/model/chart.h"
#include "chart/3d/chartcompute.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/charttemplates.h"
#include "chart/model/chartneighbourops.h"
#include "chart/dialogs/kindpanels.h"
#include "chart/dialogs/linksdialog.h"
#include "chart/dialogs/wholechartchange.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartstate.h"
#include "chart/model/diagramchange.h"
#include "chart/model/kindsetup.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "chart/model/chartpartids.h"
#include "framework/base/rect.h"
#include "graph/editor/selection.h"
#include "graph/model/elements/chartpartelement.h"
#include "graphics/geometry.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "framework/windows/mainclose.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "platform/gpi/rgbcolour.h"
#include "platform/win/test.h"
#include "shell/startup.h"
#include "table/columnformats.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tableview.h"
#include "table/window/tablemenus.h"
#include "table/window/tableopen.h"
#include "table/window/tablewindowframe.h"
#include "resources/stringids.h"
#include "tests/chart/model/recordio.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"

namespace chartcreation_test {

namespace fs = std::filesystem;

namespace {

// The kind panel double: confirms (or cancels) and may choose a window.
struct PanelScript {
    int16_t answer = 1;
    QplWindow* chooseWindow = nullptr;
    bool turned = false;
    int16_t copyName = 0;
    int16_t kind = 0;    // the kind the panel chooses (the 3-D line panel), 0: its own
    int16_t subtype = 0; // chosen in the panel; 0: as remembered
    int16_t plusTen = 0; // kind 10: the subtypes 11 to 20
    int runs = 0;
};
// Global: the script of the running test.
PanelScript gPanel;
int16_t runPanel(KindPanelRequest* request) {
    ++gPanel.runs;
    if (gPanel.chooseWindow) *request->windowSlot = gPanel.chooseWindow;
    request->choices->turned = gPanel.turned ? 1 : 0;
    if (request->dataSetWord) *request->dataSetWord = gPanel.copyName;
    if (gPanel.kind) request->choices->kind = gPanel.kind;
    if (gPanel.subtype) {
        request->choices->subtype = gPanel.subtype;
        request->choices->plusTen = gPanel.plusTen;
    }
    return gPanel.answer;
}
constexpr KindPanelOps kPanel{.runKindPanel = runPanel};

constexpr int16_t kLineChartCommand = 139;
constexpr int16_t kPolarCommand = 150; // kind 10

int32_t countGraphWindows() { return countWindows(qpltype::document, kGraphWindowKind, 0); }

class ChartCreation : public ::testing::Test {
protected:
    fs::path settings = fs::temp_directory_path() / ("qavo-chart-" + std::to_string(std::random_device{}()));
    QplWindow* table = nullptr;
    TableDocument* doc = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        graphPreferences().preferenceFlags |= kHintsShown;
        resetKindChoices();
        setKindPanelOps(&kPanel);
        gPanel = PanelScript{};
        table = openTableWindow("", nullptr, 0, 0);
        ASSERT_NE(table, nullptr);
        doc = tableDocumentOf(table);
        ASSERT_NE(doc, nullptr);
        setCellText(doc, 0, 1, "Zeit", 0);
        setCellText(doc, 0, 2, "H\xC3\xB6he", 0);
        for (int line = 1; line <= 6; ++line) {
            setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
            setCellText(doc, line, 2, std::to_string(line * line).c_str(), 0);
        }
        setColumnRole(doc, 1, 2, 0); // X
        setColumnRole(doc, 2, 1, 0); // Y
        selectCells(table, 1, 1, 6, 2, 0, 0);
        win::test::processPending();
        clearShownMessages();
    }
    void TearDown() override {
        // The document windows close without the questions about changes.
        chartscenario::closeDocumentWindows();
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
    static QplWindow* lastGraphWindow() { return chartscenario::lastWindow(chartscenario::isGraphFrame); }
    Chart* onlyChart(QplWindow* frame) {
        GraphDocument* d = graphDocumentOf(frame);
        if (!d || d->charts.count != 1) return nullptr;
        return static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    }
    // Presses the button at the document point of the view, drags to the
    // second point and lets go.
    void dragIn(QplWindow* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        GraphDocument* d = graphDocumentOf(frame);
        QplWindow* v = d->viewWindow;
        auto desk = [&](int32_t x, int32_t y) {
            Point p{};
            d->viewVgc->toLogical.point(&d->viewVgc->toLogical, x, y, &p.x, &p.y);
            return win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
        };
        win::test::pressButton(desk(x1, y1), 1);
        win::test::queueMove(desk(x2, y2));
        win::test::queueRelease(desk(x2, y2), 1);
        win::test::processPending();
    }
};

TEST_F(ChartCreation, LineChartOpensANewWindowWithTheComputedChart) {
    const int32_t before = countGraphWindows();
    tableWindowCommand(table, kLineChartCommand, 0);
    win::test::processPending();
    EXPECT_EQ(gPanel.runs, 1);
    ASSERT_EQ(countGraphWindows(), before + 1);
    QplWindow* frame = lastGraphWindow();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->kind, 1);
    EXPECT_EQ(chart->dataStore.rows, 6);
    EXPECT_EQ(chart->dataStore.columns, 2);
    EXPECT_EQ(chart->version, 80) << "computed";
    EXPECT_NE(findChartPartElement(graphDocumentOf(frame), chart, 20000), nullptr) << "drawn on the page";
    EXPECT_TRUE(shownMessages().empty());
}

// A new line chart draws its curve: curve 1's part holds a drawn polyline
// in the default line of curve 1, and the window shows it in red.
TEST_F(ChartCreation, NewLineChartDrawsItsCurveInTheDefaultCurveLine) {
    tableWindowCommand(table, kLineChartCommand, 0);
    win::test::processPending();
    QplWindow* frame = lastGraphWindow();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    const GraphElement* part = findChartPartElement(d, chart, 22);
    ASSERT_NE(part, nullptr) << "curve 1 is drawn";
    const int16_t group = reinterpret_cast<const GroupElement*>(part)->ownGroupNumber;
    std::vector<LineStyleEntry> lines;
    for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (e->groupNumber != group) continue;
        if (e->type == elementtype::polyline) lines.push_back(reinterpret_cast<const PolylineElement*>(e)->line);
        if (e->type == elementtype::openPolyline)
            lines.push_back(reinterpret_cast<const OpenPolylineElement*>(e)->line);
    }
    ASSERT_FALSE(lines.empty()) << "the curve's polyline";
    for (const LineStyleEntry& line : lines) {
        EXPECT_EQ(line.colour.red, 255);
        EXPECT_EQ(line.colour.green, 0);
        EXPECT_EQ(line.colour.blue, 0);
        EXPECT_EQ(line.colour.black, 0);
        EXPECT_EQ(line.width, 300);
        EXPECT_EQ(linebits::lineMode(line.packed), linemode::drawn);
    }
    win::test::processPending();
    QplWindow* view = d->viewWindow;
    ASSERT_NE(view, nullptr);
    int32_t red = 0;
    for (int32_t y = 0; y < view->client.h; ++y)
        for (int32_t x = 0; x < view->client.w; ++x) {
            const gpi::Colour c = win::test::peekDesktopPixel(win::test::toDesktop(view->clientHwnd, {x, y}));
            if (gpi::redOf(c) > 200 && gpi::greenOf(c) < 80 && gpi::blueOf(c) < 80) ++red;
        }
    EXPECT_GT(red, 100) << "the red curve on the screen";
}

// A new chart in a new window stands whole on the page of every paper
// format the page format dialog offers new documents (A5 portrait, the
// default, A4 and Letter): no element of any of its parts, the legend's
// entries among them, reaches past the page's printable area, and it stays
// there when computed again. Line (four Y columns), X-Y line, bar and pie
// charts with long column titles.
TEST_F(ChartCreation, ANewChartStandsWholeOnThePageOfEveryPaperFormat) {
    struct Paper {
        const char* name;
        int16_t format;
    };
    constexpr Paper kPapers[] = {{"A5", 0}, {"A4", 1}, {"Letter", 4}};
    struct Kind {
        const char* name;
        int16_t command;
        int16_t firstRole; // of column 1: 2 X, 1 Y
    };
    constexpr Kind kKinds[] = {{"line", kLineChartCommand, 1},
                               {"X-Y line", kLineChartCommand, 2},
                               {"bar", kLineChartCommand + 2, 2},
                               {"pie", kLineChartCommand + 3, 1}};
    // Three curves with long titles (code page 850) make a wide legend.
    setCellText(doc, 0, 2,
                "H\x94he \x81"
                "ber dem Meeresspiegel (m)",
                0);
    setCellText(doc, 0, 3,
                "Temperatur der Probe (\xF8"
                "C)",
                0);
    setCellText(doc, 0, 4, "Druck im Beh\x84lter (hPa)", 0);
    for (int line = 1; line <= 6; ++line) {
        setCellText(doc, line, 3, std::to_string(20 + 3 * line).c_str(), 0);
        setCellText(doc, line, 4, std::to_string(1013 - 7 * line).c_str(), 0);
    }
    setColumnRole(doc, 3, 1, 0);
    setColumnRole(doc, 4, 1, 0);
    GraphPreferences& prefs = graphPreferences();
    const GraphPreferences saved = prefs;
    for (const Paper& paper : kPapers) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(testing::Message() << kind.name << " chart on " << paper.name);
            prefs.paperFormat = paper.format;
            prefs.portrait = 1;
            setColumnRole(doc, 1, kind.firstRole, 0);
            selectCells(table, 1, 1, 6, 4, 0, 0);
            tableWindowCommand(table, kind.command, 0);
            win::test::processPending();
            QplWindow* frame = lastGraphWindow();
            ASSERT_NE(frame, nullptr);
            Chart* chart = onlyChart(frame);
            ASSERT_NE(chart, nullptr);
            for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
            clearShownMessages();
            GraphDocument* d = graphDocumentOf(frame);
            int32_t paperWidth = 0, paperHeight = 0;
            ASSERT_EQ(getPaperSizeUnits(1, paper.format, &paperWidth, &paperHeight), 1);
            EXPECT_EQ(d->pageWidth, paperWidth);
            EXPECT_EQ(d->pageHeight, paperHeight);
            // The legend is there (a pie names its sectors beside them).
            if (kind.command != kLineChartCommand + 3) EXPECT_GT(chart->valueBoxes[0].values[2], 2.0) << "a legend";
            // Every element stands inside the printable area of the page (a
            // printout shows it whole).
            Rect print{};
            getPrintAreaUnits(d, &print);
            EXPECT_GE(print.x, d->pageX);
            EXPECT_LE(print.x + print.w, d->pageX + d->pageWidth);
            int32_t checked = 0;
            const int32_t count = countRecords(d->elements, 1);
            for (int32_t i = 1; i <= count; ++i) {
                const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
                if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
                Rect b{};
                getElementBounds(e, &b);
                if (b.w <= 0 && b.h <= 0) continue;
                ++checked;
                EXPECT_GE(b.x, print.x) << "element " << i << " of type " << int(e->type) << " past the left edge";
                EXPECT_LE(b.x + b.w, print.x + print.w)
                    << "element " << i << " of type " << int(e->type) << " past the right edge by "
                    << unitsToCm(b.x + b.w - print.x - print.w) << " cm";
                EXPECT_GE(b.y, print.y) << "element " << i << " of type " << int(e->type) << " past the top edge";
                EXPECT_LE(b.y + b.h, print.y + print.h)
                    << "element " << i << " of type " << int(e->type) << " past the bottom edge by "
                    << unitsToCm(b.y + b.h - print.y - print.h) << " cm";
            }
            EXPECT_GT(checked, 10) << "the chart's elements";
            // Computed again, the chart stays where it was put.
            const double legendBox[4] = {chart->valueBoxes[0].values[0], chart->valueBoxes[0].values[1],
                                         chart->valueBoxes[0].values[2], chart->valueBoxes[0].values[3]};
            updateCharts(frame, chart, nullptr, nullptr, 1);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(chart->valueBoxes[0].values[k], legendBox[k], 1e-9) << k;
            // The graph window goes without its question about changes.
            d->modified = 0;
            while (d->charts.count > 0) {
                auto* last = static_cast<Chart*>(getArrayPtr(&d->charts, d->charts.count - 1));
                deleteArrayItem(&d->charts, d->charts.count - 1);
                freeChartParts(nullptr, last, chartparts::unplaced);
            }
            destroyWindow(frame);
            win::test::processPending();
        }
    }
    prefs = saved;
}

// Charts whose legend is long or drawn by their own renderer, on the
// default A5 page: a star chart of ten named rows (its legend names every
// row, in two columns beside the stars or below them) and stacked areas of
// four curves. Every element stands on the printable area, so the screen,
// which shows the page, shows each legend entry the export shows.
TEST_F(ChartCreation, LongLegendsStandWholeOnTheDefaultPage) {
    struct Kind {
        const char* name;
        int16_t command;
        int16_t subtype;
        int32_t entries; // texts naming rows (0) or columns (1)
    };
    constexpr Kind kKinds[] = {{"star", 149, 2, 10}, {"stacked areas", kLineChartCommand, 3, 4}};
    const char* kColumns[] = {"Stickstoff (\xF8"
                              "C)",
                              "Sauerstoff", "Kohlendioxid", "Wasserdampf", "Argon"};
    for (int column = 1; column <= 5; ++column) {
        setCellText(doc, 0, column, kColumns[column - 1], 0);
        for (int line = 1; line <= 10; ++line)
            setCellText(doc, line, column, std::to_string(2 + (line * column) % 7 + column).c_str(), 0);
        setColumnRole(doc, column, 1, 0);
    }
    for (int line = 1; line <= 10; ++line)
        setCellText(doc, line, 0, ("Messpunkt M\x81hle " + std::to_string(line)).c_str(), 0);
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        gPanel.subtype = kind.subtype;
        selectCells(table, 1, 1, 10, kind.entries == 4 ? 4 : 5, 0, 0);
        tableWindowCommand(table, kind.command, 0);
        win::test::processPending();
        QplWindow* frame = lastGraphWindow();
        ASSERT_NE(frame, nullptr);
        Chart* chart = onlyChart(frame);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->subtype, kind.subtype);
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        clearShownMessages();
        GraphDocument* d = graphDocumentOf(frame);
        Rect print{};
        getPrintAreaUnits(d, &print);
        std::vector<std::string> texts;
        const int32_t count = countRecords(d->elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
            if (e->type == elementtype::text) {
                const auto* t = reinterpret_cast<const TextElement*>(e);
                texts.emplace_back(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
            }
            Rect b{};
            getElementBounds(e, &b);
            if (b.w <= 0 && b.h <= 0) continue;
            EXPECT_GE(b.x, print.x) << "element " << i << " past the left edge";
            EXPECT_LE(b.x + b.w, print.x + print.w)
                << "element " << i << " of type " << int(e->type) << " past the right edge by "
                << unitsToCm(b.x + b.w - print.x - print.w) << " cm";
            EXPECT_GE(b.y, print.y) << "element " << i << " past the top edge";
            EXPECT_LE(b.y + b.h, print.y + print.h)
                << "element " << i << " of type " << int(e->type) << " past the bottom edge by "
                << unitsToCm(b.y + b.h - print.y - print.h) << " cm";
        }
        // Each row (star) or curve (areas) is named in the legend.
        for (int k = 1; k <= kind.entries; ++k) {
            const std::string name =
                kind.entries == 10 ? "Messpunkt M\x81hle " + std::to_string(k) : std::string(kColumns[k - 1]);
            const bool named = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
                return t.size() >= name.size() && t.compare(t.size() - name.size(), name.size(), name) == 0;
            });
            EXPECT_TRUE(named) << name;
        }
        d->modified = 0;
        while (d->charts.count > 0) {
            auto* last = static_cast<Chart*>(getArrayPtr(&d->charts, d->charts.count - 1));
            deleteArrayItem(&d->charts, d->charts.count - 1);
            freeChartParts(nullptr, last, chartparts::unplaced);
        }
        destroyWindow(frame);
        win::test::processPending();
    }
}

// The box of a chart part element with its members; empty when it has no
// size.
Rect partBox(GraphElement* e) {
    Rect b{};
    getElementBounds(e, &b);
    return normalizedRect(b);
}

// Charts of more curves than one column of the legend holds beside the plot
// on the default A5 page (twelve curves: the ninth and later entries wrap),
// flat and in depth: the legend's columns stand on the printable area and
// clear of every other part of the chart (axes with their labels and walls,
// curves, titles).
TEST_F(ChartCreation, ALegendOfManyCurvesWrapsIntoColumnsClearOfTheChart) {
    constexpr int kColumns = 13; // X and twelve curves
    for (int column = 1; column <= kColumns; ++column) {
        setCellText(doc, 0, column, column == 1 ? "Zeit" : ("Messreihe \x94" + std::to_string(column - 1)).c_str(), 0);
        for (int line = 1; line <= 6; ++line)
            setCellText(doc, line, column, std::to_string(column == 1 ? line : line * column % 11 + column).c_str(), 0);
        setColumnRole(doc, column, column == 1 ? 2 : 1, 0);
    }
    struct Kind {
        const char* name;
        int16_t command;
    };
    constexpr Kind kKinds[] = {{"line", kLineChartCommand}, {"3-D lines", 146}};
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        selectCells(table, 1, 1, 6, kColumns, 0, 0);
        tableWindowCommand(table, kind.command, 0);
        win::test::processPending();
        QplWindow* frame = lastGraphWindow();
        ASSERT_NE(frame, nullptr);
        Chart* chart = onlyChart(frame);
        ASSERT_NE(chart, nullptr);
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        clearShownMessages();
        GraphDocument* d = graphDocumentOf(frame);
        for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
        GraphElement* legend = findChartPartElement(d, chart, partid::legendBox);
        ASSERT_NE(legend, nullptr) << "a legend";
        const Rect box = partBox(legend);
        EXPECT_GT(box.w, 0);
        int32_t others = 0;
        const int32_t count = countRecords(d->elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr;
            if (!part || part->partId == partid::wholeChart || part->partId == partid::legendBox ||
                part->partId == partid::legendEntries)
                continue;
            const Rect b = partBox(e);
            if (b.w <= 0 || b.h <= 0) continue;
            // The places of the legend's own entries stand inside it.
            if (b.x >= box.x && b.y >= box.y && b.x + b.w <= box.x + box.w && b.y + b.h <= box.y + box.h) continue;
            ++others;
            Rect cut{};
            EXPECT_FALSE(overlapRect(&cut, box, b))
                << "the legend (" << unitsToCm(box.x) << ", " << unitsToCm(box.y) << ", " << unitsToCm(box.w) << " x "
                << unitsToCm(box.h) << " cm) over part " << part->partId << " (" << unitsToCm(b.x) << ", "
                << unitsToCm(b.y) << ", " << unitsToCm(b.w) << " x " << unitsToCm(b.h) << " cm) by " << unitsToCm(cut.w)
                << " x " << unitsToCm(cut.h) << " cm";
        }
        EXPECT_GT(others, 12) << "the axes and curves";
        d->modified = 0;
        while (d->charts.count > 0) {
            auto* last = static_cast<Chart*>(getArrayPtr(&d->charts, d->charts.count - 1));
            deleteArrayItem(&d->charts, d->charts.count - 1);
            freeChartParts(nullptr, last, chartparts::unplaced);
        }
        destroyWindow(frame);
        win::test::processPending();
    }
}

// What the page of a graph document shows: each element's type and bounds,
// and a text element's text.
std::vector<std::string> pageContents(GraphDocument* d) {
    std::vector<std::string> out;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
        Rect b{};
        getElementBounds(e, &b);
        std::string line = std::to_string(e->type) + " " + std::to_string(b.x) + "," + std::to_string(b.y) + " " +
                           std::to_string(b.w) + "x" + std::to_string(b.h);
        if (e->type == elementtype::text) {
            const auto* t = reinterpret_cast<const TextElement*>(e);
            line += " " + std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
        }
        out.push_back(line);
    }
    return out;
}

// A line chart of a table whose X column holds dates (a column with a date
// format, 90 days of 1997): its first drawing is the one Recalculate gives,
// with the dates written under the X axis and ticks a reader can tell apart
// (not one a day).
TEST_F(ChartCreation, ADateAxisDrawsAtOnceWhatRecalculateDraws) {
    setCellText(doc, 0, 1, "Datum", 0);
    ASSERT_EQ(applyColumnFormat(doc, 1, 1, "DD.MM.YYYY"), 1);
    constexpr int kDays = 90;
    for (int line = 1; line <= kDays; ++line) {
        char date[16];
        const int month = line <= 31 ? 1 : line <= 59 ? 2 : 3;
        const int day = line - (month == 1 ? 0 : month == 2 ? 31 : 59);
        std::snprintf(date, sizeof date, "%02d.%02d.1997", day, month);
        setCellText(doc, line, 1, date, 0);
        setCellText(doc, line, 2, std::to_string(1000 + (line * 37) % 101).c_str(), 0);
    }
    selectCells(table, 1, 1, kDays, 2, 0, 0);
    tableWindowCommand(table, kLineChartCommand, 0);
    win::test::processPending();
    QplWindow* frame = lastGraphWindow();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_TRUE(chart->axes[0].dateFlags & 0x01) << "a date axis";
    const std::vector<std::string> first = pageContents(d);
    for (const char* date : {" 01.01.", " 01.03."}) {
        const bool written = std::any_of(first.begin(), first.end(), [&](const std::string& line) {
            return line.size() > std::strlen(date) &&
                   line.compare(line.size() - std::strlen(date), std::string::npos, date) == 0;
        });
        EXPECT_TRUE(written) << date << " under the X axis";
    }
    // The parts of the bottom axis (axis 1): its line, grid and sub-parts.
    std::vector<int16_t> groups;
    for (int16_t id : {1, 10001, 30001, 30101, 30201, 30301, 30401, 30501, 30601, 30701})
        if (const GraphElement* part = findChartPartElement(d, chart, id))
            groups.push_back(reinterpret_cast<const GroupElement*>(part)->ownGroupNumber);
    int32_t lines = 0;
    for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (e && !isRecordDeleted(e) && e->type != elementtype::text &&
            std::find(groups.begin(), groups.end(), e->groupNumber) != groups.end())
            ++lines;
    }
    EXPECT_LT(lines, kDays / 3) << "the X axis and its ticks";
    ASSERT_EQ(sendWindowMessage(d->viewWindow, qplmsg::command, 137, 0), 1) << "Recalculate";
    EXPECT_EQ(pageContents(d), first);
}

// Polar charts of twelve angles and radii up to 8, every entry of the polar
// panel (lines, markers, areas; lines and areas with their grid of circles
// and rays) on every paper format new documents take (A5 portrait, the
// default, A4 and Letter): each stands whole on the page, legend included,
// is computed again to the same picture with no message; the grid chosen
// draws circles and rays around a plot a reader can read, and the radius
// axis encloses the largest radius. Without the grid the chart draws its
// axes (the outer circle, its angles, the radius axis) and stands where the
// gridded chart stands, at its size: without them its curves floated
// small and apart from the circle they belong to.
TEST_F(ChartCreation, APolarChartStandsOnThePageAndIsComputedAgain) {
    setCellText(doc, 0, 1, "Winkel (\xF8)", 0);
    setCellText(doc, 0, 2, "Radius", 0);
    for (int line = 1; line <= 12; ++line) {
        setCellText(doc, line, 1, std::to_string(line * 30).c_str(), 0);
        setCellText(doc, line, 2, std::to_string(2 + line / 2.0).c_str(), 0);
    }
    // Everything drawn for the chart: its box, and the circles and lines.
    struct Drawn {
        Rect box{};
        int32_t circles = 0;
        int32_t largestCircle = 0; // document units across
        Rect outerCircle{};        // the largest circle's box
        int32_t lines = 0;
    };
    auto drawn = [](GraphDocument* d) {
        Drawn out;
        bool any = false;
        const int32_t count = countRecords(d->elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
            Rect b{};
            getElementBounds(e, &b);
            if (b.w <= 0 && b.h <= 0) continue;
            if (e->type == elementtype::ellipse) {
                ++out.circles;
                if (b.w > out.largestCircle) out.outerCircle = b;
                out.largestCircle = std::max(out.largestCircle, b.w);
            }
            if (e->type == elementtype::line) ++out.lines;
            if (any)
                unionRect(&out.box, out.box, b);
            else
                out.box = b;
            any = true;
        }
        return out;
    };
    struct Paper {
        const char* name;
        int16_t format;
    };
    constexpr Paper kPapers[] = {{"A5", 0}, {"A4", 1}, {"Letter", 4}};
    struct Entry {
        const char* name;
        int16_t subtype; // as the panel shows it
        bool grid;       // "Circles and rays"
    };
    constexpr Entry kEntries[] = {
        {"lines", 1, false}, {"lines with the grid", 1, true}, {"markers", 2, false},
        {"areas", 3, false}, {"areas with the grid", 3, true},
    };
    GraphPreferences& prefs = graphPreferences();
    const GraphPreferences saved = prefs;
    for (const Paper& paper : kPapers) {
        std::vector<std::pair<const Entry*, Drawn>> made;
        for (const Entry& entry : kEntries) {
            SCOPED_TRACE(testing::Message() << entry.name << " on " << paper.name);
            const bool grid = entry.grid;
            prefs.paperFormat = paper.format;
            prefs.portrait = 1;
            selectCells(table, 1, 1, 12, 2, 0, 0);
            gPanel.subtype = entry.subtype;
            gPanel.plusTen = grid ? 1 : 0;
            tableWindowCommand(table, kPolarCommand, 0);
            win::test::processPending();
            QplWindow* frame = lastGraphWindow();
            ASSERT_NE(frame, nullptr);
            Chart* chart = onlyChart(frame);
            ASSERT_NE(chart, nullptr);
            EXPECT_EQ(chart->kind, 10);
            EXPECT_EQ(chart->subtype, grid ? entry.subtype + 10 : entry.subtype);
            EXPECT_EQ((chart->templateCurve.options & 0x200) != 0, grid) << "the grid chosen";
            EXPECT_EQ((chart->slots[1].options & 0x200) != 0, entry.subtype == 3) << "the curve filled as an area";
            GraphDocument* d = graphDocumentOf(frame);
            for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
            clearShownMessages();
            EXPECT_GT(chart->valueBoxes[0].values[2], 1.0) << "a legend";
            const Drawn first = drawn(d);
            made.emplace_back(&entry, first);
            // The outer circle, the angle axis's ticks and the radius axis
            // with or without the grid; the grid's rays and circles only
            // with it.
            EXPECT_GE(first.circles, grid ? 2 : 1) << "the outer circle and the radius grid's circles";
            EXPECT_GE(first.lines, 12) << "the ticks of the angle axis and the rays of its grid";
            EXPECT_GE(unitsToCm(first.largestCircle), 6.0) << "a polar plot of readable size on the page";
            EXPECT_EQ(findChartPartElement(d, chart, 10001) != nullptr, grid) << "the rays of the angle axis";
            EXPECT_EQ(findChartPartElement(d, chart, 10004) != nullptr, grid) << "the circles of the radius axis";
            EXPECT_NE(findChartPartElement(d, chart, 4), nullptr) << "the radius axis";
            // The radius axis reaches past the largest radius.
            EXPECT_GT(chart->axes[3].maximum, 8.0);
            // Every part stands on the page, the legend among them.
            Rect print{};
            getPrintAreaUnits(d, &print);
            EXPECT_GE(first.box.x, print.x);
            EXPECT_LE(first.box.x + first.box.w, print.x + print.w)
                << "past the right edge by " << unitsToCm(first.box.x + first.box.w - print.x - print.w) << " cm";
            EXPECT_GE(first.box.y, print.y);
            EXPECT_LE(first.box.y + first.box.h, print.y + print.h);

            // The second computation draws the same chart, without a message.
            updateCharts(frame, chart, nullptr, nullptr, 1);
            for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id << " computed again";
            clearShownMessages();
            EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
            const Drawn second = drawn(d);
            EXPECT_EQ(second.circles, first.circles);
            EXPECT_EQ(second.lines, first.lines);
            EXPECT_EQ(second.box.x, first.box.x);
            EXPECT_EQ(second.box.y, first.box.y);
            EXPECT_EQ(second.box.w, first.box.w);
            EXPECT_EQ(second.box.h, first.box.h);
            // The graph window goes without its question about changes.
            d->modified = 0;
            while (d->charts.count > 0) {
                auto* last = static_cast<Chart*>(getArrayPtr(&d->charts, d->charts.count - 1));
                deleteArrayItem(&d->charts, d->charts.count - 1);
                freeChartParts(nullptr, last, chartparts::unplaced);
            }
            destroyWindow(frame);
            win::test::processPending();
        }
        // Each chart's outer circle is that of the gridded lines, on the
        // same page; lines and areas stand where they stand with their grid.
        const auto griddedOf = [&made](int16_t subtype) {
            return std::find_if(made.begin(), made.end(),
                                [subtype](const auto& m) { return m.first->grid && m.first->subtype == subtype; });
        };
        ASSERT_NE(griddedOf(1), made.end());
        const Rect c = griddedOf(1)->second.outerCircle;
        for (const auto& [entry, d] : made) {
            SCOPED_TRACE(testing::Message() << entry->name << " on " << paper.name << " beside the gridded form");
            EXPECT_EQ(d.outerCircle.w, c.w) << "the size of the circle";
            EXPECT_EQ(d.outerCircle.h, c.h);
            EXPECT_EQ(d.outerCircle.x + d.outerCircle.w / 2, c.x + c.w / 2) << "the centre of the circle";
            EXPECT_EQ(d.outerCircle.y + d.outerCircle.h / 2, c.y + c.h / 2);
            const auto partner = griddedOf(entry->subtype);
            if (partner == made.end()) continue;
            const Rect box = partner->second.box;
            EXPECT_EQ(d.box.x, box.x) << "the chart's place";
            EXPECT_EQ(d.box.w, box.w);
            EXPECT_EQ(d.box.y, box.y);
            EXPECT_EQ(d.box.h, box.h);
        }
    }
    prefs = saved;
}

// A rose of 24 directions (kind 6, subtype 12) on every paper format: the
// circle stands whole on the page at a readable size, its outer ring past
// the longest sector, and a second computation draws the same rose.
TEST_F(ChartCreation, ARoseStandsOnThePageOfEveryPaperFormat) {
    setCellText(doc, 0, 1, "Richtung (\xF8)", 0);
    for (int line = 1; line <= 24; ++line) setCellText(doc, line, 1, std::to_string((line * 47) % 360).c_str(), 0);
    for (int line = 1; line <= 8; ++line) setCellText(doc, 24 + line, 1, std::to_string(40 + line).c_str(), 0);
    setColumnRole(doc, 1, 1, 0);
    struct Paper {
        const char* name;
        int16_t format;
    };
    constexpr Paper kPapers[] = {{"A5", 0}, {"A4", 1}, {"Letter", 4}};
    GraphPreferences& prefs = graphPreferences();
    const GraphPreferences saved = prefs;
    for (const Paper& paper : kPapers) {
        SCOPED_TRACE(paper.name);
        prefs.paperFormat = paper.format;
        prefs.portrait = 1;
        selectCells(table, 1, 1, 32, 1, 0, 0);
        gPanel.subtype = 12;
        tableWindowCommand(table, 149, 0);
        win::test::processPending();
        QplWindow* frame = lastGraphWindow();
        ASSERT_NE(frame, nullptr);
        Chart* chart = onlyChart(frame);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->kind, 6);
        EXPECT_EQ(chart->subtype, 12);
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        clearShownMessages();
        GraphDocument* d = graphDocumentOf(frame);
        // The sector from 40 to 60 degrees holds 47 and 48 of the 24 and the
        // eight from 41 to 48: the longest, ten.
        EXPECT_GT(chart->axes[3].maximum, 10.0) << "the outer ring past the longest sector";
        Rect print{};
        getPrintAreaUnits(d, &print);
        int32_t largestCircle = 0;
        const int32_t count = countRecords(d->elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
            Rect b{};
            getElementBounds(e, &b);
            if (b.w <= 0 && b.h <= 0) continue;
            if (e->type == elementtype::ellipse) largestCircle = std::max(largestCircle, b.w);
            EXPECT_GE(b.x, print.x) << "element " << i;
            EXPECT_LE(b.x + b.w, print.x + print.w)
                << "element " << i << " past the right edge by " << unitsToCm(b.x + b.w - print.x - print.w) << " cm";
            EXPECT_GE(b.y, print.y) << "element " << i;
            EXPECT_LE(b.y + b.h, print.y + print.h) << "element " << i;
        }
        EXPECT_GE(unitsToCm(largestCircle), 6.0) << "a rose of readable size";
        updateCharts(frame, chart, nullptr, nullptr, 1);
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id << " computed again";
        clearShownMessages();
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
        d->modified = 0;
        while (d->charts.count > 0) {
            auto* last = static_cast<Chart*>(getArrayPtr(&d->charts, d->charts.count - 1));
            deleteArrayItem(&d->charts, d->charts.count - 1);
            freeChartParts(nullptr, last, chartparts::unplaced);
        }
        destroyWindow(frame);
        win::test::processPending();
    }
    prefs = saved;
}

TEST_F(ChartCreation, CancelledPanelLeavesNoChartAndNoWindow) {
    const int32_t before = countGraphWindows();
    gPanel.answer = 0;
    tableWindowCommand(table, kLineChartCommand, 0);
    win::test::processPending();
    EXPECT_EQ(countGraphWindows(), before);
}

// A chart whose columns do not fit its kind is refused with the column
// check's message, and the window opened for it goes again: the window list
// is as it was. A ternary chart needs a right part that X and Y lack.
TEST_F(ChartCreation, ARefusedChartLeavesTheWindowListAsItWas) {
    const int32_t windows = countGraphWindows();
    gPanel.subtype = 9;
    tableWindowCommand(table, 149, 0);
    win::test::processPending();
    EXPECT_EQ(gPanel.runs, 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tooFewRoleColumns});
    EXPECT_EQ(countGraphWindows(), windows) << "no empty window left behind";
}

// Every chart command on a selection of one cell either makes its chart in
// a new window or refuses it with a message that says why; no kind leaves
// an empty graph window behind, and the windows open before stay.
TEST_F(ChartCreation, NoChartCommandLeavesAnEmptyWindowForOneCell) {
    QplWindow* before = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(before, nullptr);
    selectCells(table, 1, 1, 1, 1, 0, 0);
    win::test::processPending();
    for (int16_t command = 139; command <= 151; ++command) {
        if (command == 144) continue; // no chart command
        SCOPED_TRACE(command);
        const int32_t windows = countGraphWindows();
        clearShownMessages();
        tableWindowCommand(table, command, 0);
        win::test::processPending();
        if (countGraphWindows() == windows) {
            EXPECT_FALSE(shownMessageIds().empty()) << "a refused chart says why";
        } else {
            ASSERT_EQ(countGraphWindows(), windows + 1);
            GraphDocument* d = graphDocumentOf(lastGraphWindow());
            ASSERT_NE(d, nullptr);
            EXPECT_GT(d->charts.count, 0) << "a new window holds its chart";
        }
        EXPECT_GE(indexOfWindow(before), 0) << "the window open before stays";
        EXPECT_GE(indexOfWindow(table), 0);
    }
}

// F3 closes the window it is pressed in as its close button does: a
// changed document asks first; Cancel keeps the window and its changes,
// Discard lets the window go. The other windows stay open.
TEST_F(ChartCreation, F3AsksBeforeItClosesAChangedWindow) {
    tableWindowCommand(table, kLineChartCommand, 0);
    win::test::processPending();
    QplWindow* graph = lastGraphWindow();
    ASSERT_NE(onlyChart(graph), nullptr);
    ASSERT_NE(graphDocumentOf(graph)->modified, 0) << "a new chart is content not yet saved";
    doc->flags = static_cast<uint8_t>(doc->flags | tableflag::modified);
    constexpr int16_t kDiscard = 1, kCancel = 2;
    struct Case {
        const char* what;
        bool inGraph;
        int16_t answer;
        bool closes;
    };
    const Case cases[] = {
        {"graph window, Cancel", true, kCancel, false},
        {"table window, Cancel", false, kCancel, false},
        {"graph window, Discard", true, kDiscard, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QplWindow* w = c.inGraph ? graph : table;
        QplWindow* other = c.inGraph ? table : graph;
        focusWindow(c.inGraph ? graphDocumentOf(graph)->viewWindow : table);
        win::test::processPending();
        clearShownMessages();
        setMessageAnswer(c.answer);
        win::test::pressKey(win::vk::f3);
        win::test::processPending();
        setMessageAnswer(0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::saveChangesAsk});
        EXPECT_EQ(indexOfWindow(w) < 0, c.closes);
        EXPECT_GE(indexOfWindow(other), 0);
        EXPECT_FALSE(isMainClosePending()) << "another document window is open";
        if (!c.closes && c.inGraph) EXPECT_NE(graphDocumentOf(graph)->modified, 0);
        if (!c.closes && !c.inGraph) EXPECT_NE(doc->flags & tableflag::modified, 0);
    }
}

// A graph window partly under the table window paints what comes out from
// under it: when the table window moves off it (at once or in small steps),
// goes behind it, or hides, the view shows the page and the chart exactly
// as before it was covered.
TEST_F(ChartCreation, TheViewUncoveredByTheTableWindowShowsItsChartAgain) {
    tableWindowCommand(table, kLineChartCommand, 0);
    win::test::processPending();
    QplWindow* graph = lastGraphWindow();
    ASSERT_NE(onlyChart(graph), nullptr);
    QplWindow* view = graphDocumentOf(graph)->viewWindow;
    const win::Hwnd tableFrame = table->frameHwnd;
    const win::Bounds tableAt = win::windowBounds(tableFrame);
    // The table window over the middle of the view, where the chart is.
    const win::Point viewAt = win::test::toDesktop(view->clientHwnd, {0, 0});
    const int32_t coverX = viewAt.x + view->client.w / 4, coverY = viewAt.y + view->client.h / 4;
    const int32_t coverW = view->client.w / 2, coverH = view->client.h / 2;
    const auto cover = [&] {
        win::showWindow(tableFrame, true);
        win::setWindowPos(tableFrame, win::kHwndTop, coverX, coverY, coverW, coverH,
                          win::swp::move | win::swp::size | win::swp::zorder);
        win::test::processPending();
    };
    const screenpicture::Picture shown = chartscenario::viewPicture(graph);
    struct Case {
        const char* what;
        std::function<void()> uncover;
    };
    const Case cases[] = {
        {"moved off at once", [&] { win::setWindowPos(tableFrame, 0, coverX, -coverH - 50, 0, 0, win::swp::move); }},
        {"moved off in steps",
         [&] {
             for (int step = 1; step <= 8; ++step) {
                 win::setWindowPos(tableFrame, 0, coverX, coverY - step * (coverY + coverH + 50) / 8, 0, 0,
                                   win::swp::move);
                 win::test::processPending();
             }
         }},
        {"the graph window raised over it", [&] { raiseWindow(graph); }},
        {"hidden", [&] { win::showWindow(tableFrame, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cover();
        ASSERT_NE(chartscenario::viewPicture(graph).pixels, shown.pixels) << "the table window covers the chart";
        c.uncover();
        win::test::processPending();
        EXPECT_EQ(screenpicture::pixelsDifferent(chartscenario::viewPicture(graph), shown), 0);
    }
    win::showWindow(tableFrame, true);
    win::setWindowPos(tableFrame, 0, tableAt.left, tableAt.bottom, tableAt.right - tableAt.left,
                      tableAt.top - tableAt.bottom, win::swp::move | win::swp::size);
    win::test::processPending();
}

// Columns without a role take the roles the chosen kind needs, in the order
// of the selection; the roles the user gave stay.
namespace roles {
int16_t roleOf(const TableDocument* doc, int32_t column) {
    const ColumnRecord& r = doc->columnRecords[column];
    return static_cast<int16_t>(r.roleKind + ((r.roleFlags & 1) ? 7 : 0));
}
} // namespace roles

TEST_F(ChartCreation, ColumnsWithoutARoleTakeTheRolesTheKindNeeds) {
    // Three more columns of values, without roles; none rises.
    for (int line = 1; line <= 6; ++line)
        for (int column = 3; column <= 5; ++column)
            setCellText(doc, line, column, std::to_string(10 + (line * column) % 7).c_str(), 0);
    struct Case {
        const char* name;
        int16_t command, kind, subtype;
        int32_t firstColumn, lastColumn;
        std::vector<int16_t> roles; // afterwards, from the first column on
        int16_t chartKind;
    };
    const Case cases[] = {
        // Columns 1 and 2 keep X and Y; 3 and 4 join as Y: 3 values a row.
        {"high-low of four columns", 145, 0, 1, 1, 4, {2, 1, 1, 1}, 11},
        {"3-D scatter of three new columns", 146, 4, 5, 3, 5, {2, 1, 3}, 4},
        {"ternary of three new columns", 149, 0, 9, 3, 5, {2, 1, 8}, 6},
        {"box plot of three new columns", 149, 0, 4, 3, 5, {1, 1, 1}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int column = 3; column <= 5; ++column) setColumnRole(doc, column, 0, 0);
        gPanel.kind = c.kind;
        gPanel.subtype = c.subtype;
        selectCells(table, 1, c.firstColumn, 6, c.lastColumn, 0, 0);
        win::test::processPending();
        clearShownMessages();
        const int32_t windows = countGraphWindows();
        tableWindowCommand(table, c.command, 0);
        win::test::processPending();
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        for (int32_t column = c.firstColumn; column <= c.lastColumn; ++column)
            EXPECT_EQ(roles::roleOf(doc, column), c.roles[static_cast<size_t>(column - c.firstColumn)])
                << "column " << column;
        ASSERT_EQ(countGraphWindows(), windows + 1);
        Chart* chart = onlyChart(lastGraphWindow());
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->kind, c.chartKind);
        EXPECT_EQ(chart->dataStore.columns, c.lastColumn - c.firstColumn + 1) << "every column in the chart";
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    }
}

// A first chart of columns 1 and 2 gives them their roles; a second chart
// of more columns takes the new ones as well and draws them: a box a column,
// the ranges of four columns, the triangle of three. The columns' roles are
// those the first chart gave, not set by hand.
TEST_F(ChartCreation, ASecondChartOfMoreColumnsDrawsTheNewOnes) {
    for (int line = 1; line <= 6; ++line)
        for (int column = 3; column <= 4; ++column)
            setCellText(doc, line, column, std::to_string(10 + (line * column) % 7).c_str(), 0);
    struct Case {
        const char* name;
        int16_t command, subtype;
        int32_t lastColumn;
        int16_t parts; // the curve parts drawn, from part 22 on
        int16_t chartKind;
    };
    const Case cases[] = {
        {"box plot of columns 1 to 3", 149, 4, 3, 3, 6},
        {"high-low of columns 1 to 4", 145, 1, 4, 1, 11},
        {"ternary of columns 1 to 3", 149, 9, 3, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int column = 1; column <= 4; ++column) setColumnRole(doc, column, 0, 0);
        gPanel = PanelScript{};
        selectCells(table, 1, 1, 6, 2, 0, 0);
        win::test::processPending();
        tableWindowCommand(table, kLineChartCommand, 0);
        win::test::processPending();
        ASSERT_NE(onlyChart(lastGraphWindow()), nullptr) << "the first chart";
        EXPECT_EQ(roles::roleOf(doc, 3), 0) << "column 3 was not in the first chart";

        gPanel.subtype = c.subtype;
        selectCells(table, 1, 1, 6, c.lastColumn, 0, 0);
        win::test::processPending();
        clearShownMessages();
        const int32_t windows = countGraphWindows();
        tableWindowCommand(table, c.command, 0);
        win::test::processPending();
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        ASSERT_EQ(countGraphWindows(), windows + 1);
        QplWindow* frame = lastGraphWindow();
        Chart* chart = onlyChart(frame);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->kind, c.chartKind);
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
        GraphDocument* d = graphDocumentOf(frame);
        int16_t drawn = 0;
        for (int16_t id = 22; id < 22 + 8; ++id)
            if (findChartPartElement(d, chart, id)) ++drawn;
        EXPECT_EQ(drawn, c.parts) << "curve parts drawn";
    }
}

// "Lines by rows" of a table of three rows and five columns draws three
// curves of five points, a curve for each row across the columns: each
// curve's points rise and fall as its row's values do, the legend names
// the rows, the X axis the columns. "Lines" of the same table draws five
// curves of three points. The chart keeps the table as it was given.
TEST_F(ChartCreation, LinesByRowsDrawACurveForEachRowAcrossTheColumns) {
    const char* columnNames[] = {"Jan", "Feb", "M\xC3\xA4rz", "Apr", "Mai"};
    const char* rowNames[] = {"Nord", "M\xC3\xBChle", "Ost"};
    const double values[3][5] = {{3, 9, 4, 8, 5}, {12, 11, 14, 10, 13}, {20, 16, 19, 17, 18}};
    for (int column = 1; column <= 5; ++column) {
        setCellText(doc, 0, column, columnNames[column - 1], 0);
        for (int line = 1; line <= 3; ++line)
            setCellText(doc, line, column, std::to_string(values[line - 1][column - 1]).c_str(), 0);
        setColumnRole(doc, column, 1, 0);
    }
    for (int line = 1; line <= 3; ++line) setCellText(doc, line, 0, rowNames[line - 1], 0);
    // The vertices of curve `n`'s polylines, from the left.
    auto curveVertices = [](GraphDocument* d, Chart* chart, int16_t n) {
        std::vector<Point> out;
        const GraphElement* part = findChartPartElement(d, chart, static_cast<int16_t>(21 + n));
        if (!part) return out;
        const int16_t group = reinterpret_cast<const GroupElement*>(part)->ownGroupNumber;
        for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || e->groupNumber != group) continue;
            if (e->type == elementtype::openPolyline) {
                auto* p = reinterpret_cast<OpenPolylineElement*>(e);
                out.insert(out.end(), openPolylinePoints(p), openPolylinePoints(p) + p->pointCount);
            } else if (e->type == elementtype::polyline) {
                auto* p = reinterpret_cast<PolylineElement*>(e);
                out.insert(out.end(), polylinePoints(p), polylinePoints(p) + p->pointCount);
            }
        }
        std::sort(out.begin(), out.end(), [](Point a, Point b) { return a.x < b.x; });
        return out;
    };
    struct Case {
        const char* name;
        int16_t subtype;
        int16_t curves, points;
    };
    for (const Case c : {Case{"lines by rows", 5, 3, 5}, Case{"lines", 1, 5, 3}}) {
        SCOPED_TRACE(c.name);
        gPanel.subtype = c.subtype;
        selectCells(table, 1, 1, 3, 5, 0, 0);
        win::test::processPending();
        clearShownMessages();
        tableWindowCommand(table, kLineChartCommand, 0);
        win::test::processPending();
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        QplWindow* frame = lastGraphWindow();
        ASSERT_NE(frame, nullptr);
        Chart* chart = onlyChart(frame);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->kind, 1);
        EXPECT_EQ(chart->subtype, c.subtype);
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
        EXPECT_EQ(chart->dataStore.rows, 3) << "the table as it was given";
        EXPECT_EQ(chart->dataStore.columns, 5);
        GraphDocument* d = graphDocumentOf(frame);
        EXPECT_EQ(findChartPartElement(d, chart, static_cast<int16_t>(22 + c.curves)), nullptr) << "no more curves";
        for (int16_t n = 1; n <= c.curves; ++n) {
            SCOPED_TRACE(testing::Message() << "curve " << n);
            const std::vector<Point> points = curveVertices(d, chart, n);
            ASSERT_EQ(static_cast<int32_t>(points.size()), c.points);
            // The values of the curve from the left: a row across the
            // columns, or a column down the rows; the higher value stands
            // higher on the page (y runs down).
            for (int k = 1; k < c.points; ++k) {
                const double before = c.subtype == 5 ? values[n - 1][k - 1] : values[k - 1][n - 1];
                const double after = c.subtype == 5 ? values[n - 1][k] : values[k][n - 1];
                const bool higher = points[k].y < points[k - 1].y;
                EXPECT_EQ(higher, after > before) << "point " << k;
            }
        }
        if (c.subtype == 5) {
            // The axis of the columns is named at its ticks, not after the
            // first row.
            EXPECT_STREQ(chart->axes[0].titleText ? chart->axes[0].titleText : "", "");
            const std::vector<std::string> page = pageContents(d);
            auto written = [&page](const std::string& text) {
                return std::any_of(page.begin(), page.end(), [&](const std::string& line) {
                    return line.size() > text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
                });
            };
            for (const char* name : {" Nord", " M\xC3\xBChle", " Ost"})
                EXPECT_TRUE(written(name)) << name << " in the legend";
            for (const char* name : {" Jan", " M\xC3\xA4rz", " Mai"})
                EXPECT_TRUE(written(name)) << name << " under the X axis";
        }
    }
}

// A high-low chart of three columns without roles: the close, the high and
// the low of each day, as the panel's entry names them. The closes of a
// climbing stock rise, and a first column that rises took the X role: two
// value columns were left, and the chart was refused with the message that
// they come in threes. All three are the curve's values: the line runs
// through the closes, each day's range from its low to its high.
TEST_F(ChartCreation, AHighLowChartOfThreeNewColumnsTakesThemAsCloseHighAndLow) {
    const double closes[6] = {10, 11, 12.5, 13, 14, 15.5};
    setCellText(doc, 0, 3, "Schluss", 0);
    setCellText(doc, 0, 4, "H\xC3\xB6he", 0);
    setCellText(doc, 0, 5, "Tiefst", 0);
    for (int line = 1; line <= 6; ++line) {
        const double close = closes[line - 1];
        setCellText(doc, line, 3, std::to_string(close).c_str(), 0);
        setCellText(doc, line, 4, std::to_string(close + 1 + line % 3).c_str(), 0);
        setCellText(doc, line, 5, std::to_string(close - 2 + line % 2).c_str(), 0);
    }
    gPanel.subtype = 1;
    selectCells(table, 1, 3, 6, 5, 0, 0);
    win::test::processPending();
    clearShownMessages();
    tableWindowCommand(table, 145, 0);
    win::test::processPending();
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
    for (int32_t column = 3; column <= 5; ++column) EXPECT_EQ(roles::roleOf(doc, column), 1) << "column " << column;
    QplWindow* frame = lastGraphWindow();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->kind, 11);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    GraphDocument* d = graphDocumentOf(frame);
    // The segments of a part: its lines and the sides of its polylines.
    struct Segment {
        Point a, b;
    };
    auto segmentsOf = [&](int16_t id) {
        std::vector<Segment> out;
        const GraphElement* part = findChartPartElement(d, chart, id);
        if (!part) return out;
        const int16_t group = reinterpret_cast<const GroupElement*>(part)->ownGroupNumber;
        for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || e->groupNumber != group) continue;
            if (e->type == elementtype::line) {
                const auto* l = reinterpret_cast<const LineElement*>(e);
                out.push_back({{l->x1, l->y1}, {l->x2, l->y2}});
            } else if (e->type == elementtype::openPolyline || e->type == elementtype::polyline) {
                const bool open = e->type == elementtype::openPolyline;
                auto* op = reinterpret_cast<OpenPolylineElement*>(e);
                auto* pl = reinterpret_cast<PolylineElement*>(e);
                const Point* p = open ? openPolylinePoints(op) : polylinePoints(pl);
                const int32_t n = open ? op->pointCount : pl->pointCount;
                for (int32_t k = 1; k < n; ++k) out.push_back({p[k - 1], p[k]});
            }
        }
        return out;
    };
    const std::vector<Segment> line = segmentsOf(22), ranges = segmentsOf(1022);
    ASSERT_EQ(ranges.size(), 6u) << "a range a day";
    ASSERT_GE(line.size(), 5u) << "the line through the closes";
    for (const Segment& range : ranges) {
        EXPECT_EQ(range.a.x, range.b.x) << "upright";
        // The close of the day stands on the line, inside the day's range.
        int32_t closeY = 0;
        bool found = false;
        for (const Segment& s : line)
            for (Point p : {s.a, s.b})
                if (std::abs(p.x - range.a.x) <= 1) closeY = p.y, found = true;
        ASSERT_TRUE(found) << "the close at x " << range.a.x;
        EXPECT_GT(closeY, std::min(range.a.y, range.b.y)) << "above the low";
        EXPECT_LT(closeY, std::max(range.a.y, range.b.y)) << "below the high";
    }
}

// The statistics double: what it was given, and its answer.
struct StatisticsSeen {
    int calls = 0;
    int32_t rows = 0, columns = 0;
    int16_t session = -1;
    int16_t answer = 1;
};
// Global: what the double saw in the running test.
StatisticsSeen gStatistics;
char gResultWindow; // stands for the result window
int16_t statisticsDouble(Chart* scratch, int16_t session) {
    ++gStatistics.calls;
    gStatistics.rows = scratch->dataStore.rows;
    gStatistics.columns = scratch->dataStore.columns;
    gStatistics.session = session;
    if (gStatistics.answer) scratch->owner = &gResultWindow;
    return gStatistics.answer;
}
int16_t summaryDouble(QplWindow*, Chart* scratch, int16_t) {
    ++gStatistics.calls;
    gStatistics.rows = scratch->dataStore.rows;
    return 4711;
}
constexpr SelectionStatisticsOps kStatistics{.computeDescriptiveStatistics = statisticsDouble,
                                             .computeFrequencyDistribution = statisticsDouble,
                                             .computeStatisticsSummary = summaryDouble};

// The scratch chart of the statistics holds the selection and is released
// on every path (the sanitizer's leak check); the result window comes back.
TEST_F(ChartCreation, StatisticsAndHistogramReleaseTheirScratchChart) {
    setSelectionStatisticsOps(&kStatistics);
    gStatistics = {};
    EXPECT_EQ(showSelectionStatistics(table), reinterpret_cast<QplWindow*>(&gResultWindow));
    EXPECT_EQ(gStatistics.rows, 6);
    EXPECT_EQ(gStatistics.columns, 2);
    EXPECT_EQ(gStatistics.session, 0);
    EXPECT_EQ(showSelectionHistogram(table), reinterpret_cast<QplWindow*>(&gResultWindow));
    gStatistics.answer = 0;
    EXPECT_EQ(showSelectionStatistics(table), nullptr);
    EXPECT_EQ(showSelectionHistogram(table), nullptr);
    EXPECT_EQ(selectionStatisticsText(table), 4711);
    // The table window's commands reach them.
    const int before = gStatistics.calls;
    tableWindowCommand(table, 83, 0);
    tableWindowCommand(table, 85, 0);
    EXPECT_EQ(gStatistics.calls, before + 2);
    // An empty selection copies nothing and computes nothing.
    TableDocument* empty = doc;
    for (int line = 1; line <= 6; ++line) {
        setCellText(empty, line, 1, "", 0);
        setCellText(empty, line, 2, "", 0);
    }
    const int calls = gStatistics.calls;
    EXPECT_EQ(showSelectionStatistics(table), nullptr);
    EXPECT_EQ(gStatistics.calls, calls);
    setSelectionStatisticsOps(nullptr);
}

// Charts refilled from a template ---------------------------------------

// The template file's reader stands in: it gives the document three line
// charts that carry rescale requests and a foreign title flag.
int16_t loadThreeCharts(QplWindow* frame, const char*, int16_t) {
    for (int i = 0; i < 3; ++i) {
        auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        if (!chart) return 0;
        initChart(chart);
        chart->kind = 1;
        chart->subtype = 1;
        chart->groupSwitches = 31;
        chart->stateFlags |= chartstate::rescaleX | chartstate::rescaleY | chartstate::rescaleZ | 0x10000000;
        if (!addChartToGraph(frame, chart)) return 0;
    }
    return 1;
}
// Global: the computations of the running test, by chart, and each chart's
// state flags as its computation began.
std::vector<const Chart*> gComputed;
std::vector<uint32_t> gFlagsAtStart;
int16_t recordingCheck(Chart* chart, ColumnTypeCounts* counts) {
    gFlagsAtStart.push_back(chart->stateFlags);
    return programChartComputeOps()->checkColumns(chart, counts);
}
int16_t countingDiagram(QplWindow* window, Chart* chart, ColumnTypeCounts* counts) {
    gComputed.push_back(chart);
    return programChartComputeOps()->makeDiagram(window, chart, counts);
}

class TemplateCharts : public ChartCreation {
protected:
    GraphServiceOps services{};
    ChartComputeOps compute{};
    std::string templatePath;
    void SetUp() override {
        ChartCreation::SetUp();
        services = *getGraphServiceOps();
        services.loadGraphDocument = loadThreeCharts;
        setGraphServiceOps(&services);
        compute = *programChartComputeOps();
        compute.makeDiagram = countingDiagram;
        compute.checkColumns = recordingCheck;
        setChartComputeOps(&compute);
        gComputed.clear();
        gFlagsAtStart.clear();
        fs::create_directories(settings);
        templatePath = (settings / "Vorlage.qgf").string();
        FILE* f = std::fopen(templatePath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("template", f);
        std::fclose(f);
    }
    std::vector<Chart*> chartsOf(QplWindow* frame) {
        std::vector<Chart*> out;
        GraphDocument* d = graphDocumentOf(frame);
        for (int32_t i = 0; d && i < d->charts.count; ++i)
            out.push_back(static_cast<Chart*>(getArrayPtr(&d->charts, i)));
        return out;
    }
};

TEST_F(TemplateCharts, ThreeChartsTakeTheTableAndAreComputedOnce) {
    QplWindow* frame = createChartsFromTemplateFile(table, templatePath.c_str(), 0, 0, 1, 0, 0);
    ASSERT_NE(frame, nullptr);
    const std::vector<Chart*> charts = chartsOf(frame);
    ASSERT_EQ(charts.size(), 3u);
    for (Chart* chart : charts) {
        EXPECT_EQ(chart->dataStore.rows, 6);
        EXPECT_EQ(chart->dataStore.columns, 2);
        EXPECT_EQ(chart->version, 80);
    }
    ASSERT_EQ(gComputed.size(), 3u) << "each chart computed once";
    for (uint32_t flags : gFlagsAtStart)
        EXPECT_EQ(flags & (chartstate::rescaleX | chartstate::rescaleY | chartstate::rescaleZ), 0u)
            << "without bit 2 the rescale requests are cleared";
    EXPECT_EQ(gComputed[0], charts[0]);
    EXPECT_EQ(gComputed[2], charts[2]);
    EXPECT_EQ(graphDocumentOf(frame)->hasFile, 0) << "an untitled copy of the template";
    for (Chart* chart : charts)
        EXPECT_NE(findChartPartElement(graphDocumentOf(frame), chart, 20000), nullptr) << "drawn on the page";
}

TEST_F(TemplateCharts, OptionBitsSetButOnlyBitTwoClears) {
    struct Case {
        int16_t options;
        uint32_t set;   // bits every chart has afterwards
        uint32_t clear; // bits no chart has afterwards
    };
    const uint32_t rescale = chartstate::rescaleX | chartstate::rescaleY | chartstate::rescaleZ;
    const Case cases[] = {
        {0x03, chartstate::takeTableTitles | chartstate::namesFromColumns | 0x10000000, rescale},
        {0x04, rescale | 0x10000000, 0},
        {0x10, chartstate::rescaleX | 0x10000000, chartstate::rescaleY | chartstate::rescaleZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        gFlagsAtStart.clear();
        QplWindow* frame = createChartsFromTemplateFile(table, templatePath.c_str(), c.options, 0, 1, 0, 0);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(gFlagsAtStart.size(), 3u);
        for (uint32_t flags : gFlagsAtStart) {
            EXPECT_EQ(flags & c.set, c.set);
            EXPECT_EQ(flags & c.clear, 0u);
        }
    }
}

class ChartPlacement : public ChartCreation {
protected:
    QplWindow* target = nullptr;
    void SetUp() override {
        ChartCreation::SetUp();
        target = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(target, nullptr);
        win::test::processPending();
        gPanel.chooseWindow = target;
    }
};

TEST_F(ChartPlacement, DraggedRectangleGivesTheAxisLengths) {
    tableWindowCommand(table, kLineChartCommand, 0);
    GraphDocument* d = graphDocumentOf(target);
    ASSERT_NE(pendingNewChart(d->viewWindow), nullptr) << "waits for the rectangle";
    EXPECT_EQ(d->charts.count, 0);
    dragIn(target, -40000, -30000, 40000, 20000); // 8 cm by 5 cm
    EXPECT_EQ(pendingNewChart(d->viewWindow), nullptr);
    Chart* chart = onlyChart(target);
    ASSERT_NE(chart, nullptr);
    EXPECT_NEAR(chart->axes[0].length, 8.0, 0.05);
    EXPECT_NEAR(chart->axes[3].length, 5.0, 0.05);
    EXPECT_EQ(chart->version, 80);
}

TEST_F(ChartPlacement, SmallRectangleTakesTheDefaultLengths) {
    tableWindowCommand(table, kLineChartCommand, 0);
    dragIn(target, 1000, 1000, 1000, 1000);
    Chart* chart = onlyChart(target);
    ASSERT_NE(chart, nullptr);
    EXPECT_DOUBLE_EQ(chart->axes[0].length, chartPreferences.axisLength);
    EXPECT_DOUBLE_EQ(chart->axes[3].length, chartPreferences.otherAxisLength);
}

// A chart placed by a click (the default lengths) near the left margin of
// the default A5 page, with long column titles: its legend beside the plot
// would stand past the right edge; every element stands on the printable
// area, and the legend names every curve.
TEST_F(ChartPlacement, AClickNearTheLeftMarginKeepsTheChartAndItsLegendOnThePage) {
    setCellText(doc, 0, 2,
                "Temperatur der Probe (\xF8"
                "C)",
                0);
    setCellText(doc, 0, 3, "Druck im Beh\x84lter (hPa)", 0);
    for (int line = 1; line <= 6; ++line) setCellText(doc, line, 3, std::to_string(1013 - 7 * line).c_str(), 0);
    setColumnRole(doc, 3, 1, 0);
    selectCells(table, 1, 1, 6, 3, 0, 0);
    tableWindowCommand(table, kLineChartCommand, 0);
    GraphDocument* d = graphDocumentOf(target);
    ASSERT_NE(pendingNewChart(d->viewWindow), nullptr);
    Rect print{};
    getPrintAreaUnits(d, &print);
    const int32_t x = print.x + 5000, y = print.y + 30000; // 0.5 cm in, 3 cm down
    dragIn(target, x, y, x, y);
    Chart* chart = onlyChart(target);
    ASSERT_NE(chart, nullptr);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
    EXPECT_GT(chart->valueBoxes[0].values[2], 2.0) << "a legend";
    for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
    std::vector<std::string> texts;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::text) continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        texts.emplace_back(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
    for (const char* name : {"Temperatur der Probe", "Druck im Beh\x84lter"})
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t.find(name) != std::string::npos;
        })) << name;
}

// A polar chart dragged open in a frame, with its grid and without: its
// outer circle stands in the frame, as high as the frame and centred on
// its height, the same circle in the same place in both forms (without
// the grid nothing but the curve was drawn, apart from the circle it
// belongs to).
TEST_F(ChartPlacement, APolarChartStandsInItsFrameWithOrWithoutItsGrid) {
    setCellText(doc, 0, 1, "Winkel", 0);
    setCellText(doc, 0, 2, "Radius", 0);
    for (int line = 1; line <= 12; ++line) {
        setCellText(doc, line, 1, std::to_string(line * 30).c_str(), 0);
        setCellText(doc, line, 2, std::to_string(2 + line / 2.0).c_str(), 0);
    }
    GraphDocument* d = graphDocumentOf(target);
    const Rect frame{-50000, -35000, 100000, 70000}; // 10 cm by 7 cm round the page's middle
    std::vector<Rect> circles;
    for (const bool grid : {true, false}) {
        SCOPED_TRACE(grid ? "with the grid" : "without it");
        gPanel.subtype = 1;
        gPanel.plusTen = grid ? 1 : 0;
        selectCells(table, 1, 1, 12, 2, 0, 0);
        tableWindowCommand(table, kPolarCommand, 0);
        ASSERT_NE(pendingNewChart(d->viewWindow), nullptr);
        dragIn(target, frame.x, frame.y, frame.x + frame.w, frame.y + frame.h);
        Chart* chart = onlyChart(target);
        ASSERT_NE(chart, nullptr);
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        clearShownMessages();
        Rect circle{};
        for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || e->type != elementtype::ellipse) continue;
            Rect b{};
            getElementBounds(e, &b);
            if (b.w > circle.w) circle = b;
        }
        ASSERT_GT(circle.w, 0) << "the outer circle";
        const Rect f = normalizedRect(frame);
        EXPECT_NEAR(circle.h, f.h, 1000) << "as high as the frame";
        EXPECT_NEAR(circle.y + circle.h / 2, f.y + f.h / 2, 1000) << "centred on the frame's height";
        EXPECT_GE(circle.x, f.x - 1000);
        EXPECT_LE(circle.x + circle.w, f.x + f.w + 1000);
        circles.push_back(circle);
        d->modified = 0;
        while (d->charts.count > 0) {
            auto* last = static_cast<Chart*>(getArrayPtr(&d->charts, d->charts.count - 1));
            deleteArrayItem(&d->charts, d->charts.count - 1);
            freeChartParts(nullptr, last, chartparts::unplaced);
        }
        win::test::processPending();
    }
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].x, circles[1].x);
    EXPECT_EQ(circles[0].y, circles[1].y);
    EXPECT_EQ(circles[0].w, circles[1].w);
    EXPECT_EQ(circles[0].h, circles[1].h);
}

TEST_F(ChartPlacement, TurnedChartExchangesTheLengths) {
    gPanel.turned = true;
    tableWindowCommand(table, kLineChartCommand, 0);
    dragIn(target, -40000, -30000, 40000, 20000);
    Chart* chart = onlyChart(target);
    ASSERT_NE(chart, nullptr);
    EXPECT_NEAR(chart->axes[0].length, 5.0, 0.05);
    EXPECT_NEAR(chart->axes[3].length, 8.0, 0.05);
}

// While the chart waits for its click the status field says so, also as
// the pointer moves (in place of the pointer position).
TEST_F(ChartPlacement, TheStatusFieldTellsHowToPlaceTheChart) {
    tableWindowCommand(table, kLineChartCommand, 0);
    GraphDocument* d = graphDocumentOf(target);
    ASSERT_NE(pendingNewChart(d->viewWindow), nullptr);
    ASSERT_NE(d->objectPalette, nullptr);
    const std::string hint = getResString(ids::grapheditor::placeChartHint);
    auto status = [&] {
        char text[256] = "";
        getFormItemText(d->objectPalette, 4, text, sizeof text);
        std::string shown(text);
        shown.erase(shown.find_last_not_of(' ') + 1); // the field pads its text
        return shown;
    };
    EXPECT_EQ(status(), hint);
    QplMouseEvent move{};
    move.x = 40;
    move.y = 30;
    d->viewWindow->overrideHandler(d->viewWindow, qplmsg::mouseMove, reinterpret_cast<intptr_t>(&move), 0);
    EXPECT_EQ(status(), hint);
    dragIn(target, -40000, -30000, 40000, 20000);
    EXPECT_NE(onlyChart(target), nullptr);
}

// Placed by a drag or a click, or given up with Esc, the chart no longer
// waits: the status field no longer says to place it.
TEST_F(ChartPlacement, ThePlacingHintGoesWhenTheChartIsPlacedOrGivenUp) {
    enum class End { drag, click, esc };
    struct Case {
        const char* name;
        End end;
        int32_t charts;
    };
    const Case cases[] = {{"drag", End::drag, 1}, {"click", End::click, 1}, {"Esc", End::esc, 0}};
    // Each case places its chart beside the one before; the page has room.
    const std::string hint = getResString(ids::grapheditor::placeChartHint);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphDocument* d = graphDocumentOf(target);
        const int32_t before = d->charts.count;
        tableWindowCommand(table, kLineChartCommand, 0);
        ASSERT_NE(pendingNewChart(d->viewWindow), nullptr);
        ASSERT_NE(d->objectPalette, nullptr);
        auto status = [&] {
            char text[256] = "";
            getFormItemText(d->objectPalette, 4, text, sizeof text);
            std::string shown(text);
            shown.erase(shown.find_last_not_of(' ') + 1);
            return shown;
        };
        ASSERT_EQ(status(), hint);
        if (c.end == End::drag) dragIn(target, -40000, -30000, 40000, 20000);
        if (c.end == End::click) dragIn(target, 1000, 1000, 1000, 1000);
        if (c.end == End::esc) {
            QplKeyEvent esc{qplkey::esc, qplkey::named, 0, 0};
            d->viewWindow->overrideHandler(d->viewWindow, qplmsg::key, reinterpret_cast<intptr_t>(&esc), 0);
        }
        win::test::processPending();
        EXPECT_EQ(pendingNewChart(d->viewWindow), nullptr);
        EXPECT_EQ(d->charts.count, before + c.charts);
        EXPECT_NE(status(), hint);
    }
}

TEST_F(ChartPlacement, EscDiscardsThePreparedChart) {
    const int32_t lines = doc->lineCount;
    tableWindowCommand(table, kLineChartCommand, 0);
    GraphDocument* d = graphDocumentOf(target);
    ASSERT_NE(pendingNewChart(d->viewWindow), nullptr);
    QplKeyEvent esc{qplkey::esc, qplkey::named, 0, 0};
    d->viewWindow->overrideHandler(d->viewWindow, qplmsg::key, reinterpret_cast<intptr_t>(&esc), 0);
    EXPECT_EQ(pendingNewChart(d->viewWindow), nullptr);
    EXPECT_EQ(d->viewWindow->overrideHandler, nullptr);
    EXPECT_EQ(d->charts.count, 0);
    EXPECT_EQ(doc->lineCount, lines);
    EXPECT_EQ(getCellText(doc, 1, 1) ? std::string(getCellText(doc, 1, 1)) : "", "1");
}

// The links dialog ----------------------------------------------------------

// The diagram change double: counts the steps and recomputes on commit as
// the program does.
struct ChangeLog {
    int begun = 0, committed = 0, abandoned = 0;
};
// Global: the log of the running test.
ChangeLog gChanges;
int16_t beginChange(QplWindow* window, DiagramChange* change, const DynArray* charts) {
    ++gChanges.begun;
    change->window = window;
    initArray(&change->charts, sizeof(Chart*));
    return copyArray(&change->charts, charts);
}
int16_t commitChange(QplWindow* window, DiagramChange* change, int16_t mode) {
    if (mode == 0) {
        ++gChanges.committed;
        updateCharts(window, nullptr, &change->charts, nullptr, 1);
    }
    freeArray(&change->charts);
    return 1;
}
void abandonChange(QplWindow*, DiagramChange* change) {
    ++gChanges.abandoned;
    freeArray(&change->charts);
}
constexpr DiagramChangeOps kChanges{.begin = beginChange, .commit = commitChange, .abandon = abandonChange};

using formsteps::click;
using formsteps::clickEntry;
using formsteps::enabled;
using Step = std::function<void(QplForm*)>;

class ChartLinks : public ChartCreation {
protected:
    QplWindow* frame = nullptr;
    Chart* chart = nullptr;
    std::string tablePath;
    void SetUp() override {
        ChartCreation::SetUp();
        fs::create_directories(settings);
        tablePath = (settings / "Messung \xC3\xBC.qtf").string();
        ASSERT_EQ(writeTableFile(doc, tablePath.c_str()), 1);
        std::snprintf(doc->path, sizeof doc->path, "%s", tablePath.c_str());
        doc->flags |= tableflag::hasFile;
        gPanel.copyName = 1;
        tableWindowCommand(table, kLineChartCommand, 0);
        win::test::processPending();
        frame = lastGraphWindow();
        ASSERT_NE(frame, nullptr);
        chart = onlyChart(frame);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->dataStore.linkCount, 1);
        gChanges = {};
        setDiagramChangeOps(&kChanges);
        clearShownMessages();
    }
    void TearDown() override {
        setDiagramChangeOps(nullptr);
        ChartCreation::TearDown();
    }
    int16_t run(std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return linksDialog(frame, chart); });
    }
    std::string link0() const {
        const char* name = chart->dataStore.links[0].fileName;
        return name ? name : "";
    }
};

TEST_F(ChartLinks, RowsShowEveryColumnAndASingleLinkStays) {
    std::vector<std::string> rows;
    bool removable = true;
    run({[&](QplForm* f) {
        rows = listTexts(f, linksitem::list);
        removable = enabled(f, linksitem::removeData);
        click(f, linksitem::cancel);
    }});
    ASSERT_EQ(rows.size(), 2u);
    const std::string x = std::string(getResString(ids::table::lowerAxisText)) + " X1";
    const std::string y = std::string(getResString(ids::table::leftAxisText)) + " Y1";
    char expected[2][160];
    std::snprintf(expected[0], sizeof expected[0], "%-30.30s %-30.30s %-7.7s", "Messung \xC3\xBC", "Zeit", x.c_str());
    std::snprintf(expected[1], sizeof expected[1], "%-30.30s %-30.30s %-7.7s", "Messung \xC3\xBC", "H\xC3\xB6he",
                  y.c_str());
    EXPECT_EQ(rows[0], expected[0]);
    EXPECT_EQ(rows[1], expected[1]);
    EXPECT_FALSE(removable) << "a single link cannot be removed";
    EXPECT_EQ(gChanges.abandoned, 1);
    EXPECT_EQ(gChanges.committed, 0);
}

TEST_F(ChartLinks, YToNoneDropsItsXAndCancelKeepsTheChart) {
    std::vector<std::string> rows;
    run({[&](QplForm* f) { clickEntry(f, linksitem::list, 1); }, [&](QplForm* f) { click(f, linksitem::roleNone); },
         [&](QplForm* f) {
             rows = listTexts(f, linksitem::list);
             click(f, linksitem::cancel);
         }});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(62), "       ") << "the X of the dropped curve lost its role";
    EXPECT_EQ(rows[1].substr(62), "       ");
    EXPECT_EQ(chart->dataStore.columns, 2) << "cancelled: the store is as it was";
    EXPECT_EQ(gChanges.committed, 0);
}

TEST_F(ChartLinks, SecondXBesideOneYIsRefused) {
    run({[&](QplForm* f) { clickEntry(f, linksitem::list, 1); }, [&](QplForm* f) { click(f, linksitem::roleX); },
         [&](QplForm* f) { click(f, linksitem::cancel); }});
    ASSERT_FALSE(shownMessageIds().empty());
    EXPECT_EQ(shownMessageIds()[0], ids::analysis::roleMoreThanY);
}

TEST_F(ChartLinks, CancelRestoresTheNameAndTheOptions) {
    const uint16_t options = chart->creationOptions;
    std::string during;
    run({[&](QplForm* f) { clickEntry(f, linksitem::list, 0); }, [&](QplForm* f) { click(f, linksitem::unlink); },
         [&](QplForm* f) { click(f, linksitem::titles); },
         [&](QplForm* f) {
             during = link0();
             click(f, linksitem::cancel);
         }});
    EXPECT_EQ(during, getResString(ids::graph::defaultTableName));
    EXPECT_EQ(link0(), tablePath);
    EXPECT_EQ(chart->creationOptions, options);
}

TEST_F(ChartLinks, OkCommitsOneStepAndRecalculates) {
    chart->version = 0; // set again by the recalculation
    run({[&](QplForm* f) { click(f, linksitem::ok); }});
    EXPECT_EQ(gChanges.begun, 1);
    EXPECT_EQ(gChanges.committed, 1);
    EXPECT_EQ(gChanges.abandoned, 0);
    EXPECT_EQ(chart->version, 80);
    EXPECT_EQ(std::string(chart->tableName ? chart->tableName : ""), tablePath);
}

// The chart's name in the links dialog: the field shows an automatic name
// without its '@' marker, as the chart's menu does; OK with the field as it
// was keeps the stored name byte for byte (its marker, a name longer than
// the field, a name in the code page's letters); a typed name is kept as
// typed, a leading '@' included (the naming rules make it an automatic
// name); Cancel keeps the stored name whatever was typed.
TEST_F(ChartLinks, TheNameFieldHidesTheAutomaticMarkerAndKeepsTheNameUnlessEdited) {
    ASSERT_NE(chart->chartName, nullptr);
    const std::string automatic = chart->chartName;
    ASSERT_GT(automatic.size(), 1u);
    ASSERT_EQ(automatic[0], '@') << "a new chart has its automatic name";
    const std::string longName(300, 'w');
    struct Case {
        const char* what;
        std::string stored;
        std::string shown;
        const char* typed; // null: the field is left as it is
        int16_t button;
        std::string kept;
    };
    const Case cases[] = {
        {"automatic name", automatic, automatic.substr(1), nullptr, linksitem::ok, automatic},
        {"automatic name in the code page's letters",
         "@Gr\x94\xE1"
         "enverlauf",
         "Gr\x94\xE1"
         "enverlauf",
         nullptr, linksitem::ok,
         "@Gr\x94\xE1"
         "enverlauf"},
        {"a name of the user's",
         "Druck \x84 Kr\x84"
         "fte",
         "Druck \x84 Kr\x84"
         "fte",
         nullptr, linksitem::ok,
         "Druck \x84 Kr\x84"
         "fte"},
        {"a name of the user's beginning with a blank", " @Lauf", " @Lauf", nullptr, linksitem::ok, " @Lauf"},
        {"a name longer than the field", longName, longName.substr(0, 256), nullptr, linksitem::ok, longName},
        {"the bare marker", "@", "", nullptr, linksitem::ok, "@"},
        {"typed over the automatic name", automatic, automatic.substr(1), "Messreihe K\x94ln", linksitem::ok,
         "Messreihe K\x94ln"},
        {"typed with a leading marker", automatic, automatic.substr(1), "@Eigener Name", linksitem::ok,
         "@Eigener Name"},
        {"emptied", "Alt", "Alt", "", linksitem::ok, ""},
        {"typed and cancelled", automatic, automatic.substr(1), "Verworfen", linksitem::cancel, automatic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(setString(&chart->chartName, c.stored.c_str()), 1);
        std::string shown = "?";
        run({[&](QplForm* f) {
                 shown = formsteps::fieldText(f, linksitem::chartName);
                 if (c.typed) formsteps::typeInto(f, linksitem::chartName, c.typed);
             },
             [&](QplForm* f) { click(f, c.button); }});
        EXPECT_EQ(shown, c.shown);
        ASSERT_NE(chart->chartName, nullptr);
        EXPECT_EQ(std::string(chart->chartName), c.kept);
    }
}

// The links dialog with the program's undoable diagram change: OK after a
// changed link is one step of the graph window that undo takes back and
// redo gives again byte for byte; with undo off OK changes the chart and
// records nothing.
class ChartLinksUndo : public ChartLinks {
protected:
    void SetUp() override {
        ChartLinks::SetUp();
        setDiagramChangeOps(&kUndoableDiagramChanges);
        graph = graphDocumentOf(frame);
        ASSERT_NE(graph, nullptr);
        clearUndoList(frame);
    }
    GraphDocument* graph = nullptr;
};

TEST_F(ChartLinksUndo, OkAfterAChangedLinkIsOneStepThatUndoAndRedoRestore) {
    struct Case {
        const char* what;
        std::vector<Step> edit;
    };
    const Case cases[] = {
        {"unlinked",
         {[](QplForm* f) { clickEntry(f, linksitem::list, 0); }, [](QplForm* f) { click(f, linksitem::unlink); }}},
        {"Y on the second side",
         {[](QplForm* f) { clickEntry(f, linksitem::list, 1); }, [](QplForm* f) { click(f, linksitem::secondSide); }}},
    };
    graph->undoEnabled = 1;
    const int32_t startBytes = frame->undoBytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = writeChartBytes(chart);
        std::vector<Step> steps = c.edit;
        steps.emplace_back([](QplForm* f) { click(f, linksitem::ok); });
        EXPECT_EQ(run(steps), 1);
        ASSERT_EQ(frame->undoList.count, 1) << "OK is one step";
        EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoCharts);
        const Bytes after = writeChartBytes(chart);
        ASSERT_NE(firstDifference(after, before), -1) << "OK changed the chart";
        undoStep(frame);
        EXPECT_EQ(firstDifference(writeChartBytes(chart), before), -1) << "undo";
        redoStep(frame);
        EXPECT_EQ(firstDifference(writeChartBytes(chart), after), -1) << "redo";
        undoStep(frame);
        EXPECT_EQ(firstDifference(writeChartBytes(chart), before), -1) << "undo again";
        clearUndoList(frame);
        EXPECT_EQ(frame->undoBytes, startBytes) << "every step released";
    }
    for (StringId shown : shownMessageIds()) EXPECT_EQ(shown, ids::grapheditor::unlinkQuestion) << "only the question";
}

TEST_F(ChartLinksUndo, WithoutUndoOkChangesTheChartAndRecordsNothing) {
    graph->undoEnabled = 0;
    EXPECT_EQ(run({[](QplForm* f) { clickEntry(f, linksitem::list, 0); },
                   [](QplForm* f) { click(f, linksitem::unlink); }, [](QplForm* f) { click(f, linksitem::ok); }}),
              1);
    EXPECT_EQ(link0(), getResString(ids::graph::defaultTableName));
    EXPECT_EQ(frame->undoList.count, 0);
}

// The program's own kind panels, played as the user meets them: a new line
// chart into the graph window chosen in the panel or into a new one, charts
// from a template through the table window's command, and a bar chart made
// a pie through its panel as one undo step.
class KindPanelRoad : public ChartCreation {
protected:
    GraphServiceOps services{};
    ChartComputeOps compute{};
    void SetUp() override {
        ChartCreation::SetUp();
        setKindPanelOps(&kKindPanels);
        graphPreferences().undoOn = 1;
    }
    // The table window's command with the panel played by the steps.
    void command(int16_t id, std::vector<std::function<void(QplForm*)>> steps) {
        runScripted(std::move(steps), [&] {
            tableWindowCommand(table, id, 0);
            return 0;
        });
        win::test::processPending();
    }
};

// A template of three plain line charts, which ask for no rescaling.
int16_t loadPlainCharts(QplWindow* frame, const char* path, int16_t mode) {
    if (!loadThreeCharts(frame, path, mode)) return 0;
    GraphDocument* d = graphDocumentOf(frame);
    for (int32_t i = 0; i < d->charts.count; ++i)
        static_cast<Chart*>(getArrayPtr(&d->charts, i))->stateFlags &=
            ~(chartstate::rescaleX | chartstate::rescaleY | chartstate::rescaleZ);
    return 1;
}

namespace linepanel {
constexpr int16_t ok = 27, list = 26, link = 30;
}

TEST_F(KindPanelRoad, ALineChartGoesIntoTheWindowChosenInItsPanel) {
    // No graph window: a new one, as the first entry says.
    command(kLineChartCommand, {[](QplForm* f) { click(f, linepanel::ok); }});
    ASSERT_EQ(countGraphWindows(), 1);
    QplWindow* first = lastGraphWindow();
    ASSERT_NE(onlyChart(first), nullptr);
    EXPECT_EQ(onlyChart(first)->kind, 1);

    // The window chosen in the list takes the next chart where it is placed.
    QplWindow* target = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(target, nullptr);
    win::test::processPending();
    command(kLineChartCommand,
            {[](QplForm* f) { clickEntry(f, linepanel::list, 2); }, [](QplForm* f) { click(f, linepanel::ok); }});
    EXPECT_EQ(countGraphWindows(), 2) << "no new window";
    EXPECT_EQ(graphDocumentOf(target)->charts.count, 0) << "it waits for the click that places it";
    dragIn(target, 20000, -20000, 120000, -90000);
    ASSERT_NE(onlyChart(target), nullptr);
    EXPECT_EQ(graphDocumentOf(first)->charts.count, 1);
    // The table was never saved: each panel asked before it linked.
    for (StringId id : shownMessageIds()) EXPECT_EQ(id, ids::analysis::tableLinkUnsaved);
}

TEST_F(KindPanelRoad, TheTemplateCommandAsksTheTemplatePanel) {
    services = *getGraphServiceOps();
    services.loadGraphDocument = loadPlainCharts;
    setGraphServiceOps(&services);
    compute = *programChartComputeOps();
    compute.checkColumns = recordingCheck;
    setChartComputeOps(&compute);
    gFlagsAtStart.clear();
    fs::create_directories(settings);
    FILE* f = std::fopen((settings / "Vorlage.qgf").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("template", f);
    std::fclose(f);
    const fs::path was = fs::current_path();
    fs::current_path(settings);
    constexpr int16_t kTemplateCommand = 170;
    bool panelSeen = false;
    const int dialogs =
        runWithFileDialogs([&] { tableWindowCommand(table, kTemplateCommand, 0); },
                           {typeFileName("Vorlage.qgf"), [&](QplForm* form) {
                                panelSeen = std::string(form->resourceName) == "RSCSPEC" && form->templateIndex == 8;
                                // The table's titles; X rescaled, Y and Z not.
                                if (!isFormItemChecked(form, 5)) click(form, 5);
                                if (!isFormItemChecked(form, 7)) click(form, 7);
                                if (isFormItemChecked(form, 12)) click(form, 12);
                                if (isFormItemChecked(form, 13)) click(form, 13);
                                click(form, 2); // OK
                            }});
    fs::current_path(was);
    win::test::processPending();
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(panelSeen);
    QplWindow* frame = lastGraphWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(graphDocumentOf(frame)->charts.count, 3);
    // Each chart computed with the options chosen in the panel (the
    // template's charts ask for no titles and no rescaling of their own).
    ASSERT_EQ(gFlagsAtStart.size(), 3u);
    for (uint32_t flags : gFlagsAtStart) {
        EXPECT_NE(flags & chartstate::takeTableTitles, 0u);
        EXPECT_NE(flags & chartstate::rescaleX, 0u);
        EXPECT_EQ(flags & (chartstate::rescaleY | chartstate::rescaleZ), 0u);
    }
}

TEST_F(KindPanelRoad, ABarChartBecomesAPieInOneUndoStepAndCancelKeepsIt) {
    constexpr int16_t kBarOk = 40, kPieOk = 10, kPieCancel = 11;
    command(chartscenario::kBarChartCommand, {[](QplForm* f) { click(f, kBarOk); }});
    QplWindow* frame = lastGraphWindow();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->kind, 2);
    GraphDocument* d = graphDocumentOf(frame);
    d->undoEnabled = 1;
    clearUndoList(frame);
    const Bytes bar = writeChartBytes(chart);

    // Cancel: the chart as it was, no step.
    EXPECT_EQ(runScripted({[](QplForm* f) { click(f, kPieCancel); }}, [&] { return changeChartKind(frame, chart, 3); }),
              0);
    EXPECT_EQ(firstDifference(writeChartBytes(chart), bar), -1);
    EXPECT_EQ(frame->undoList.count, 0);

    EXPECT_EQ(runScripted({[](QplForm* f) { click(f, 6); }, [](QplForm* f) { click(f, kPieOk); }},
                          [&] { return changeChartKind(frame, chart, 3); }),
              1);
    EXPECT_EQ(chart->kind, 3);
    EXPECT_EQ(chart->subtype, 4);
    ASSERT_EQ(frame->undoList.count, 1) << "one step";
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoChartKind);
    undoStep(frame);
    EXPECT_EQ(firstDifference(writeChartBytes(chart), bar), -1) << "the bar chart byte for byte";
}

} // namespace

} // namespace chartcreation_test

namespace chartcreation_test {

namespace {

// A table of X, two Y columns and a deviation, without a Z column, given
// the charts of a value matrix (contours flat and in 3-D, a surface, cells
// sized by value): on each road the refusal is told once (its message,
// nothing after it) and leaves no chart: placed by a rectangle in a graph
// window of the user's, in a new window, and as the kind of a line chart
// of the table, which stays as it was.
TEST_F(ChartPlacement, AMatrixChartOfRefusedRolesIsToldOnceOnEveryRoad) {
    setCellText(doc, 0, 3, "Breite \xC2\xB5m", 0);
    setCellText(doc, 0, 4, "\xCE\x94 H\xC3\xB6he", 0);
    for (int line = 1; line <= 6; ++line) {
        setCellText(doc, line, 3, std::to_string(line + 3).c_str(), 0);
        setCellText(doc, line, 4, "0.5", 0);
    }
    setColumnRole(doc, 3, 1, 0); // Y
    setColumnRole(doc, 4, 4, 0); // deviation
    selectCells(table, 1, 1, 6, 4, 0, 0);
    win::test::processPending();
    const auto told = [] {
        std::string ids;
        for (StringId id : shownMessageIds()) {
            char text[16];
            std::snprintf(text, sizeof text, "%x ", static_cast<unsigned>(id));
            ids += text;
        }
        clearShownMessages();
        return ids;
    };
    char refusal[16];
    std::snprintf(refusal, sizeof refusal, "%x ", static_cast<unsigned>(ids::analysis::zColumnsDoNotPair));
    constexpr int16_t kAreaChartCommand = 147;
    for (const int16_t subtype : {int16_t{12}, int16_t{9}, int16_t{4}, int16_t{13}}) {
        SCOPED_TRACE("subtype " + std::to_string(subtype));
        gPanel.subtype = subtype;
        clearShownMessages();
        gPanel.chooseWindow = target;
        tableWindowCommand(table, kAreaChartCommand, 0);
        GraphDocument* d = graphDocumentOf(target);
        ASSERT_NE(pendingNewChart(d->viewWindow), nullptr);
        dragIn(target, -40000, -30000, 40000, 20000);
        EXPECT_EQ(told(), refusal) << "placed in a window";
        EXPECT_EQ(d->charts.count, 0);

        const int32_t windows = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
        gPanel.chooseWindow = nullptr;
        tableWindowCommand(table, kAreaChartCommand, 0);
        win::test::processPending();
        EXPECT_EQ(told(), refusal) << "in a new window";
        EXPECT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), windows) << "a window left";

        gPanel.subtype = 1;
        tableWindowCommand(table, kLineChartCommand, 0);
        win::test::processPending();
        QplWindow* frame = lastGraphWindow();
        Chart* chart = onlyChart(frame);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(told(), "") << "the lines";
        gPanel.subtype = subtype;
        changeChartKind(frame, chart, 4);
        win::test::processPending();
        EXPECT_EQ(told(), refusal) << "given as the kind";
        EXPECT_EQ(chart->kind, 1);
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
        EXPECT_NE(findChartPartElement(graphDocumentOf(frame), chart, chartpartid::wholeChart), nullptr);
    }
}

} // namespace

} // namespace chartcreation_test

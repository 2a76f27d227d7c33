// The road of a line chart through the started program, as a user takes it:
// a table file with two columns opened through the file dialog, both
// columns selected by their titles, the line chart command (the kind
// panel's double confirms), the new graph window's view; saving it as a
// graph file through the file dialog and opening that again; undo and redo
// of the creation. Shared by the headless run and the run on an X server.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "chart/dialogs/viewchange.h"
#include "chart/model/chart.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "framework/base/dynarray.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/model/elementlist.h"
#include "graph/editor/hittest.h"
#include "graphics/point.h"
#include "graphics/vgc.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graph/model/graphprefs.h"
#include "platform/win/input.h"
#include "platform/win/test.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tablehints.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/screenpicture.h"

namespace chartscenario {

namespace fs = std::filesystem;

constexpr int16_t kOpenCommand = 24;       // main window: Open
constexpr int16_t kSaveAsCommand = 28;     // graph window: Save As
constexpr int16_t kUndoCommand = 51;       // graph window: Undo
constexpr int16_t kRedoCommand = 52;       // graph window: Redo
constexpr int16_t kLineChartCommand = 139; // table window: line chart
constexpr int16_t kBarChartCommand = 141;  // table window: bar chart
constexpr int32_t kLines = 12;

// The output and the exit status of a shell command (an outside checker
// such as Ghostscript).
struct CommandRun {
    std::string output;
    int status = -1;
};
inline CommandRun runCommand(const std::string& command) {
    CommandRun r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    r.status = ::pclose(pipe);
    return r;
}

// The kind panel's double: confirms without choosing a window, with the
// subtype set here when it is not 0.
inline int16_t& panelSubtype() {
    static int16_t subtype = 0;
    return subtype;
}
inline int16_t confirmKindPanel(KindPanelRequest* request) {
    if (panelSubtype() != 0 && request->choices) request->choices->subtype = panelSubtype();
    return 1;
}
constexpr KindPanelOps kConfirmingPanel{.runKindPanel = confirmKindPanel};

inline bool isGraphFrame(const QplWindow* w) { return w->type == qpltype::document && w->kindCode == kGraphWindowKind; }
inline bool isTableWindow(const QplWindow* w) {
    return w->type == qpltype::document && w->kindCode == kTableWindowKind;
}

// The window of the kind opened last, or null.
inline QplWindow* lastWindow(bool (*kind)(const QplWindow*)) {
    QplWindow* found = nullptr;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (kind(w)) found = w;
    return found;
}
inline int32_t countWindowsOf(bool (*kind)(const QplWindow*)) {
    int32_t n = 0;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (kind(w)) ++n;
    return n;
}

// The view of a graph window as the screen shows it.
// Every document window closed without the question about changes; a
// graph document's charts go first.
inline void closeDocumentWindows() {
    for (QplWindow* w = lastWindow(isGraphFrame); w; w = lastWindow(isGraphFrame)) {
        if (GraphDocument* d = graphDocumentOf(w)) {
            d->modified = 0;
            while (d->charts.count > 0) {
                auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, d->charts.count - 1));
                deleteArrayItem(&d->charts, d->charts.count - 1);
                freeChartParts(nullptr, chart, chartparts::unplaced);
            }
        }
        destroyWindow(w);
        win::test::processPending();
    }
    for (QplWindow* w = lastWindow(isTableWindow); w; w = lastWindow(isTableWindow)) {
        if (TableDocument* t = tableDocumentOf(w)) t->flags = static_cast<uint8_t>(t->flags & ~tableflag::modified);
        destroyWindow(w);
        win::test::processPending();
    }
}

inline screenpicture::Picture viewPicture(QplWindow* frame) {
    win::test::processPending();
    QplWindow* view = graphDocumentOf(frame)->viewWindow;
    return screenpicture::clientPicture(view->clientHwnd, view->client.w, view->client.h);
}

class ChartScenario : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-chartroad-" + std::to_string(std::random_device{}()));
    bool started = false;

    void SetUp() override {
        fs::create_directories(dir / "config");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        started = true;
        // No texts of the system (file name, date, time) on new pages; the
        // hints of the first click in graph and table windows were seen.
        programSettings.fileNameText = programSettings.dateText = programSettings.timeText = 0;
        graphPreferences().preferenceFlags |= kHintsShown | kTableHintsShown;
        graphPreferences().undoOn = 1;
        resetKindChoices();
        panelSubtype() = 0;
        setKindPanelOps(&kConfirmingPanel);
        std::snprintf(programSettings.lastOpenDir, sizeof programSettings.lastOpenDir, "%s", dir.c_str());
    }
    void TearDown() override {
        if (started) {
            closeDocumentWindows();
            setKindPanelOps(nullptr);
            panelSubtype() = 0;
            endProgram();
        }
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // A table file of two titled columns, X and Y, written by the program.
    std::string writeTwoColumnTable(const std::string& name) {
        const std::string path = (dir / name).string();
        TableDocument* doc = newTableDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc) return path;
        setCellText(doc, 0, 1, "Zeit", 0);
        setCellText(doc, 0, 2, "H\x94he", 0); // code page 850
        for (int32_t line = 1; line <= kLines; ++line) {
            setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
            setCellText(doc, line, 2, std::to_string((line - 6) * (line - 6)).c_str(), 0);
        }
        setColumnRole(doc, 1, 2, 0); // X
        setColumnRole(doc, 2, 1, 0); // Y
        EXPECT_EQ(writeTableFile(doc, path.c_str()), 1);
        deleteTableDocument(doc);
        return path;
    }

    // The main window's Open command with `name` typed into its dialog.
    static void openThroughDialog(const std::string& name) {
        QplWindow* main = getMainWindow();
        const int dialogs = runWithFileDialogs([&] { sendWindowMessage(main, qplmsg::command, kOpenCommand, 0); },
                                               {typeFileName(name)});
        EXPECT_EQ(dialogs, 1);
        win::test::processPending();
    }

    // A graph file of the fixtures opened through the Open dialog as a copy
    // named `name` in the scenario's folder; its window, or null.
    QplWindow* openFixtureGraph(const std::string& fixture, const std::string& name) {
        std::filesystem::copy_file(fixture, dir / name, std::filesystem::copy_options::overwrite_existing);
        openThroughDialog(name);
        return lastWindow(isGraphFrame);
    }

    // A click of button 1 at a point of the desktop (y up), with Shift when
    // asked; the input goes in where the presenter takes it.
    virtual void clickAt(win::Point at, bool shift) {
        win::test::click(at, 1, shift ? win::kc::shift : 0);
        win::test::processPending();
    }

    // Clicks the title band of the first column and Shift-clicks the second's.
    void selectBothColumns(QplWindow* table) { selectColumns(table, 2); }
    // Clicks the title band of the first column and Shift-clicks the last's.
    void selectColumns(QplWindow* table, int32_t last) {
        TableDocument* doc = tableDocumentOf(table);
        const int32_t band = doc->roleLineTop + doc->unitHeight + doc->unitHeight / 2;
        auto titleOf = [&](int32_t column) {
            const Rect r = cellRect(table, 0, column);
            return win::test::toDesktop(table->clientHwnd, {r.x + r.w / 2, table->client.h - 1 - band});
        };
        clickAt(titleOf(1), false);
        clickAt(titleOf(last), true);
    }

    // The whole road up to the new graph window: null when it did not come.
    QplWindow* makeLineChartFromTableFile() {
        writeTwoColumnTable("ZWEI.QTF");
        openThroughDialog("ZWEI.QTF");
        QplWindow* table = lastWindow(isTableWindow);
        EXPECT_NE(table, nullptr) << "the table opened";
        if (!table) return nullptr;
        selectBothColumns(table);
        const TableDocument* doc = tableDocumentOf(table);
        EXPECT_EQ(doc->selColumn1, 1);
        EXPECT_EQ(doc->selColumn2, 2);
        EXPECT_EQ(doc->selLine1, 0) << "whole columns, titles too";
        EXPECT_GE(doc->selLine2, kLines);
        const int32_t graphs = countWindowsOf(isGraphFrame);
        sendWindowMessage(table, qplmsg::command, kLineChartCommand, 0);
        win::test::processPending();
        EXPECT_EQ(countWindowsOf(isGraphFrame), graphs + 1) << "a new graph window";
        QplWindow* frame = lastWindow(isGraphFrame);
        if (!frame || countWindowsOf(isGraphFrame) != graphs + 1) return nullptr;
        return frame;
    }
};

// The desktop point of the view where a click finds the page's chart part
// `id` (the part itself, not a member of it); `axis` asks for an axis's
// part. False when there is none.
inline bool pointOnPart(QplWindow* frame, int16_t id, bool axis, win::Point* out) {
    GraphDocument* d = graphDocumentOf(frame);
    const int32_t count = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::chartPart) continue;
        const auto* part = reinterpret_cast<const ChartPartElement*>(e);
        if (axis != ((part->partFlags & 0x200) != 0) || part->partId != id) continue;
        const Rect b = e->bounds;
        for (int32_t sy = 1; sy < 16; ++sy)
            for (int32_t sx = 1; sx < 16; ++sx) {
                const int32_t px = b.x + b.w * sx / 16, py = b.y + b.h * sy / 16;
                if (asChartPart(hitTestTopLevel(d, px, py, 1)) != part) continue;
                Point p{};
                d->viewVgc->toLogical.point(&d->viewVgc->toLogical, px, py, &p.x, &p.y);
                // Where the click lands, after the rounding to pixels; the
                // first click selects the element around, whose handles the
                // second one must miss.
                int16_t handle = -1;
                if (asChartPart(hitTestAt(d, p.x, p.y, &handle, 1)) != part) continue;
                const GraphElement* selected = hitTestAt(d, p.x, p.y, &handle, 0);
                if (selected && findHandle(d->viewVgc, p.x, p.y, selected->bounds) >= 0) continue;
                QplWindow* v = d->viewWindow;
                *out = win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
                return true;
            }
    }
    return false;
}

// The elements of the document that stand past an edge of the page's
// printable area (hidden ones aside), each named with the edge and by how
// much in cm: what a printout would cut.
inline std::vector<std::string> elementsOffThePrintableArea(GraphDocument* d) {
    Rect print{};
    getPrintAreaUnits(d, &print);
    std::vector<std::string> off;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
        Rect b{};
        getElementBounds(e, &b);
        if (b.w <= 0 && b.h <= 0) continue;
        const std::pair<const char*, int32_t> past[] = {{"left", print.x - b.x},
                                                        {"right", b.x + b.w - print.x - print.w},
                                                        {"top", print.y - b.y},
                                                        {"bottom", b.y + b.h - print.y - print.h}};
        for (const auto& [edge, by] : past)
            if (by > 0)
                off.push_back("element " + std::to_string(i) + " of type " + std::to_string(int(e->type)) +
                              " past the " + edge + " edge by " + std::to_string(unitsToCm(by)) + " cm");
    }
    return off;
}

// The change the 3-D view dialog's OK makes, with a turn and tilt the
// dialog's own turns do not reach: its preview refuses a view from behind
// the back wall, but a view stored with the chart (read from its file, set
// by another program) is handed on as it stands by OK.
inline void turnByViewChange(QplWindow* frame, Chart* chart, int32_t turn, int32_t tilt) {
    ViewChangeRecord record;
    initViewChange(&record, chart);
    record.angleX = tilt * std::numbers::pi / 180;
    record.angleY = (90 - turn) * std::numbers::pi / 180;
    EXPECT_EQ(applyChartChange(frame, &record.head, 0), 1);
    win::test::processPending();
}

inline std::string goldenPath() { return std::string(QAVO_FIXTURES) + "/graph/linechart_view.png"; }

} // namespace chartscenario

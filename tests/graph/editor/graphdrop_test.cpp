// Files dragged over and dropped on a graph view, a change of the screen
// resolution, the first scroll of a new view, and the requests that chart
// computations post to the view.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "framework/windows/canvas.h"
#include "graph/editor/graphdrop.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdrop.h"
#include "graphwindow_fixture.h"

namespace graphdrop_test {

namespace {

// What the chart parts and the services were asked.
std::vector<std::string> calls;
// Read by chartPartMessage only. SetUp sets it back to false, so a test that wants the parts to
// take files must turn it on itself.
bool partsTakeFiles = false;
const Rect kPartArea{-20000, -10000, 30000, 20000};

// Calls with an element or without info return 0 and leave no entry, since the tests compare the
// log exactly. The entry is written before partsTakeFiles is checked, so a refused offer shows up
// too. A null path leaves just the number, as in "parts 3".
int32_t chartPartMessage(GraphDocument*, int32_t message, GraphElement* element, intptr_t argument) {
    auto* info = reinterpret_cast<ElementDropInfo*>(argument);
    if (element || !info) return 0;
    calls.push_back("parts " + std::to_string(message) + (info->path ? std::string(" ") + info->path : ""));
    if (!partsTakeFiles) return 0;
    if (message == elementmsg::dragOverFile || message == elementmsg::dragOverFile2) info->area = kPartArea;
    return 1;
}
const ElementClass kChartPartClass{.handleMessage = chartPartMessage};

int16_t importFile(QplWindow*, const char* path, int32_t point) {
    calls.push_back(std::string("import ") + path + " " + std::to_string(point));
    return 1;
}
// The answer 7 differs from the 0 and 1 the view gives on its own, so a test can tell who
// answered.
int32_t handleRequest(QplWindow*, int32_t msg, intptr_t mp1, intptr_t) {
    calls.push_back("request " + std::to_string(msg) + " " + std::to_string(mp1));
    return 7;
}
// Reads the list but doesn't free it, because the view does that.
void updateList(QplWindow*, DynArray* list, intptr_t flags) {
    calls.push_back("update " + std::to_string(list->count) + " " + std::to_string(flags));
}
// The chart pointer is logged as a number and never followed, so a test may pass a made-up
// address.
void selectPart(QplWindow*, Chart* chart, int16_t part) {
    calls.push_back("select " + std::to_string(reinterpret_cast<intptr_t>(chart)) + " " + std::to_string(part));
}
constexpr GraphServiceOps kServices{.importDroppedFile = importFile,
                                    .handleChartRequest = handleRequest,
                                    .updateChartList = updateList,
                                    .selectChartPart = selectPart};

// Packs x into the high 16 bits and y into the low 16: (100, 100) gives 100 * 65536 + 100 =
// 6553700. y must lie in 0..65535, since a negative y would overwrite the bits of x. The shift is
// done unsigned so that a large x can't overflow a signed value.
int32_t packPoint(int32_t x, int32_t y) { return static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | y); }

class GraphDropTest : public GraphWindowTest {
protected:
    // The chart part class and the services are in place before the window opens. If opening
    // fails, the assertion leaves d and v null and the test body is skipped, but TearDown still
    // runs.
    void SetUp() override {
        GraphWindowTest::SetUp();
        installElementClass(elementtype::chartPart, &kChartPartClass);
        setGraphServiceOps(&kServices);
        calls.clear();
        partsTakeFiles = false;
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        d = doc(frame);
        v = d->viewWindow;
    }
    void TearDown() override {
        // Puts back the 80 dpi that the margin in the scroll test relies on, after a test that
        // changed it.
        setDriverValue(kDeviceScreen, kSetResolution, 80);
        if (frame) destroyWindow(frame);
        clearElementClasses();
        GraphWindowTest::TearDown();
    }
    // Returns the handler's own answer, but first lets pending messages run, so that pixels and
    // the log can be checked straight afterwards.
    int32_t send(int32_t msg, intptr_t mp1, intptr_t mp2) {
        const int32_t answer = graphViewHandler(v, msg, mp1, mp2);
        win::test::processPending();
        return answer;
    }
    // The visible area in document units, inset by 5 pixels' length.
    Rect insetVisible() {
        refreshViewMapping(d);
        Vgc* vgc = d->viewVgc;
        const int32_t inset = vgc->fromLogical.lengthX(&vgc->fromLogical, 5);
        Rect r{};
        vgc->fromLogical.rect(&vgc->fromLogical, &v->view, &r);
        // The mapping can turn the y axis over and give a negative height. Without this step the
        // inset would enlarge the area: y 1000, h -400 becomes y 600, h 400, and an inset of 10
        // then gives y 610, h 380.
        if (r.h < 0) {
            r.y += r.h;
            r.h = -r.h;
        }
        return Rect{r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset};
    }
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    QplWindow* v = nullptr;
};

bool sameDropRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

} // namespace

TEST_F(GraphDropTest, AGraphFileDraggedOverTheViewShowsTheInvertedAreaInsetByFivePixels) {
    const int32_t y = v->client.h / 2;
    // Colours before the drag, for comparison: x = 5 lies on the left edge of the outline, x = 40
    // well inside it.
    const gpi::Colour before = viewPixel(v, 5, y);
    const gpi::Colour inside = viewPixel(v, 40, y);
    EXPECT_EQ(send(qplmsg::dragOver, 1, packPoint(100, 100)), 1);
    EXPECT_TRUE(sameDropRect(d->dragFeedback, insetVisible()));
    // The outline runs five pixels inside the view's edge, inverting what was there.
    EXPECT_EQ(viewPixel(v, 5, y), (~before) & 0xFFFFFF);
    EXPECT_EQ(viewPixel(v, 40, y), inside);
    // The same area again draws nothing; leaving erases it.
    EXPECT_EQ(send(qplmsg::dragOver, 1, packPoint(120, 90)), 1);
    // Inverting twice restores the old colour, so a pixel that is still inverted shows that the
    // outline wasn't drawn a second time. The mask drops the high byte that ~ sets: 0xFFFFFF turns
    // into 0.
    EXPECT_EQ(viewPixel(v, 5, y), (~before) & 0xFFFFFF);
    send(qplmsg::dragLeave, 0, 0);
    EXPECT_EQ(viewPixel(v, 5, y), before);
    // A width of 0 means that no feedback is showing.
    EXPECT_EQ(d->dragFeedback.w, 0);
    // A macro is refused and shows nothing.
    EXPECT_EQ(send(qplmsg::dragOver, 15, packPoint(100, 100)), 0);
    EXPECT_EQ(viewPixel(v, 5, y), before);
    EXPECT_EQ(d->dragFeedback.w, 0);
}

TEST_F(GraphDropTest, ChartPartsMayShowTheirOwnDropArea) {
    partsTakeFiles = true;
    EXPECT_EQ(send(qplmsg::dragOver, 5, packPoint(10, 10)), 1);
    EXPECT_TRUE(sameDropRect(d->dragFeedback, kPartArea));
    EXPECT_EQ(send(qplmsg::dragOver, 27, packPoint(10, 10)), 1);
    // File type 5 is offered as message 3 and type 27 as message 4. A drag carries no path, so the
    // entries end after the number.
    EXPECT_EQ(calls, (std::vector<std::string>{"parts 3", "parts 4"}));
    send(qplmsg::dragLeave, 0, 0);
    EXPECT_EQ(d->dragFeedback.w, 0);
}

TEST_F(GraphDropTest, DroppedFilesGoToTheChartPartsOrToTheImportAndOthersAreRefused) {
    char table[] = "/data/Messwerte.qtf";
    char picture[] = "/data/Bild.bmp";
    char macro[] = "/data/start.qcd";
    const int32_t at = packPoint(200, 150);
    send(qplmsg::dragOver, 5, at);
    // Removes the entry of the drag, which was only there to give the drop some feedback to erase.
    calls.clear();
    // Nothing takes the files: they go to the import at the drop point.
    EXPECT_EQ(send(qplmsg::drop, reinterpret_cast<intptr_t>(table), at), 1);
    EXPECT_EQ(d->dragFeedback.w, 0);
    EXPECT_EQ(send(qplmsg::drop, reinterpret_cast<intptr_t>(picture), at), 1);
    // The macro is refused before the parts are asked, so it adds nothing to the log.
    EXPECT_EQ(send(qplmsg::drop, reinterpret_cast<intptr_t>(macro), at), 0);
    const std::string point = std::to_string(at);
    EXPECT_EQ(calls, (std::vector<std::string>{"parts 3 /data/Messwerte.qtf", "import /data/Messwerte.qtf " + point,
                                               "parts 4 /data/Bild.bmp", "import /data/Bild.bmp " + point}));
    // Chart parts that take them get them instead.
    calls.clear();
    partsTakeFiles = true;
    EXPECT_EQ(send(qplmsg::drop, reinterpret_cast<intptr_t>(table), at), 1);
    EXPECT_EQ(send(qplmsg::drop, reinterpret_cast<intptr_t>(picture), at), 1);
    // Each file is first offered with the drag message, 3 or 4, and once accepted is handed over
    // with 6 or 5. The import isn't called.
    EXPECT_EQ(calls, (std::vector<std::string>{"parts 3 /data/Messwerte.qtf", "parts 6 /data/Messwerte.qtf",
                                               "parts 4 /data/Bild.bmp", "parts 5 /data/Bild.bmp"}));
}

TEST_F(GraphDropTest, ANewScreenResolutionShowsThePageAtOneHundredPercentOfIt) {
    // Any zoom other than 1.0 will do, so that the reset can be seen.
    d->zoom = 2.5;
    setDriverValue(kDeviceScreen, kSetResolution, 120);
    send(qplmsg::resolutionChanged, 0, 0);
    EXPECT_DOUBLE_EQ(d->zoom, 1.0);
    // Page lengths count 25400 units to the inch. A page 210000 wide would give 210000 * 120 /
    // 25400 = 992.1, rounded to 992 pixels.
    const int32_t expectedWidth = static_cast<int32_t>(d->pageWidth * 120.0 / 25400.0 + 0.5);
    EXPECT_EQ(v->canvasWidth, expectedWidth);
    // The page on the screen is as wide as the canvas.
    Rect page{};
    const Rect doc{d->pageX, d->pageY, d->pageWidth, d->pageHeight};
    d->viewVgc->toLogical.rect(&d->viewVgc->toLogical, &doc, &page);
    EXPECT_NEAR(std::abs(page.w), expectedWidth, 1);
}

TEST_F(GraphDropTest, ChartRequestsGoToTheChartCodeAndOwnedWindowsAnswerTheInteractiveOnesThemselves) {
    EXPECT_EQ(send(275, 11, 0), 7);
    EXPECT_EQ(send(278, 12, 0), 7);
    EXPECT_EQ(send(291, 13, 0), 7);
    // Not passed on: the answer is 0 and the log has no entry for 14.
    EXPECT_EQ(send(276, 14, 0), 0);
    // A nonzero tag makes the window an owned one. Request 275 still reaches the chart code
    // afterwards.
    frame->ownerTag = 3;
    EXPECT_EQ(send(275, 15, 0), 7);
    // Answered 1 without asking the chart code: the computation goes on
    // with its stored parameters and shows no box.
    EXPECT_EQ(send(278, 16, 0), 1);
    EXPECT_EQ(send(288, 17, 0), 1);
    EXPECT_EQ(send(289, 18, 0), 1);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"request 275 11", "request 278 12", "request 291 13", "request 275 15"}));
    calls.clear();
    // The list of charts to compute is the view's to free.
    auto* list = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
    // The view frees the list, so it has to come from allocMem and mustn't be touched after the
    // send.
    initArrayStep(list, sizeof(void*), 4);
    void* chart = reinterpret_cast<void*>(0x40);
    appendArrayItem(list, &chart);
    EXPECT_EQ(send(283, reinterpret_cast<intptr_t>(list), 1), 1);
    EXPECT_EQ(send(284, 0x40, 23000), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"update 1 1", "select 64 23000"}));
}

TEST_F(GraphDropTest, AGraphFileDroppedOnTheViewGoesToTheImportAtTheDropPoint) {
    // The literal is split because a hex escape takes in every hex digit that follows: the b and e
    // of the name would otherwise become part of it.
    char graph[] = "/data/\x9A"
                   "bersicht.QGF"; // code page 850
    char macro[] = "/data/START.QCD";
    const int32_t at = packPoint(210, 160);
    const int32_t y = v->client.h / 2;
    const gpi::Colour edge = viewPixel(v, 5, y);
    EXPECT_EQ(send(qplmsg::dragOver, 1, at), 1);
    EXPECT_EQ(viewPixel(v, 5, y), (~edge) & 0xFFFFFF);
    EXPECT_EQ(send(qplmsg::drop, reinterpret_cast<intptr_t>(graph), at), 1);
    // The drop erased the feedback.
    EXPECT_EQ(viewPixel(v, 5, y), edge);
    EXPECT_EQ(d->dragFeedback.w, 0);
    EXPECT_EQ(send(qplmsg::dragOver, 15, at), 0);
    EXPECT_EQ(send(qplmsg::drop, reinterpret_cast<intptr_t>(macro), at), 0);
    const std::string point = std::to_string(at);
    // The first entry comes from the drag and has no path. The macro leaves no trace, neither
    // dragged nor dropped.
    EXPECT_EQ(calls, (std::vector<std::string>{"parts 4", "parts 4 " + std::string(graph),
                                               "import " + std::string(graph) + " " + point}));
}

TEST_F(GraphDropTest, TheFirstScrollShowsThePageTwoCentimetresInWhenThereIsRoom) {
    // Two centimetres of the 80 dpi screen, whatever the zoom.
    struct Case {
        double zoom;
        bool room; // the canvas is wider than the view by the margin
    };
    for (const Case c : {Case{0.2, false}, Case{3.0, true}}) {
        SCOPED_TRACE(c.zoom);
        d->zoom = c.zoom;
        setZoom(v, zoomkind::keepSaved, v->view, 0);
        // 2 / 2.54 * 80 = 62.99, rounded to 63 pixels.
        const int32_t margin = 63;
        // 17 is neither of the expected horizontal positions, 0 and 63, so a scroll that did
        // nothing would fail.
        v->scrollX = v->scrollY = 17;
        initialScroll(v);
        // Checks that the zoom really gives the case it stands for: a view 600 wide needs a canvas
        // of at least 663.
        EXPECT_EQ(v->canvasWidth >= margin + v->view.w, c.room);
        EXPECT_EQ(v->scrollX, c.room ? margin : 0);
        // Vertically the margin is measured from the far end: canvas 900 and view 400 give 437,
        // while canvas 300 gives -163 and so 0.
        EXPECT_EQ(v->scrollY, std::max(0, v->canvasHeight - v->view.h - margin));
        if (!c.room) {
            EXPECT_EQ(v->scrollY, 0);
        }
    }
}

} // namespace graphdrop_test

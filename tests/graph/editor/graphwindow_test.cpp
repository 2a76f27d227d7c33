// Graph windows as a user meets them: new windows, their place, page and
// untitled number, opening files (present, empty, missing, already shown),
// and the view geometry of zoom, scroll and rulers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/base/stringid.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/recordlist.h"
#include "graphwindow_fixture.h"
#include "resources/stringids.h"

namespace graphwindow_test {
namespace {

namespace fs = std::filesystem;

// Drives openGraphWindow and the view commands on the headless window system, then reads the
// results back from the document, its view window and the recorded messages. Tests steer the
// surroundings before they open a window: setMessageAnswer decides how a question is answered,
// GraphFiles supplies real files in a scratch directory, and kFakeReader makes fakeLoad hand the
// stored view to the document. That view sits in variables shared by the tests, so it has to be
// set before the open that should use it. The base fixture resets preferences, service operations
// and messages for each test.
bool samePlace(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

class GraphFiles : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("qavo-graphwin-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The windows are shut down first, and the directory they may refer to is removed
        // afterwards.
        GraphWindowTest::TearDown();
        fs::remove_all(dir);
    }
    std::string file(const char* name, const std::string& content) {
        const std::string path = (dir / name).string();
        // The unnamed stream closes at the end of the statement, so the content is written before
        // the path is returned; binary mode keeps the bytes unchanged.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    fs::path dir;
};

// A reader standing in for the graph file reader: the stored view of the file.
double storedZoom = 1.0;
int32_t storedScrollX = 0, storedScrollY = 0;
// Ignores the file's content and fills in only the saved view. The 1 reports success, after which
// the open itself has to turn the saved zoom and scroll into the shown ones.
int16_t fakeLoad(QplWindow* frame, const char*, int16_t) {
    GraphDocument* d = graphDocumentOf(frame);
    d->savedZoom = storedZoom;
    d->savedScrollX = storedScrollX;
    d->savedScrollY = storedScrollY;
    return 1;
}
constexpr GraphServiceOps kFakeReader{.loadGraphDocument = fakeLoad};

int32_t countGraphFrames() { return countWindows(qpltype::document, kGraphWindowKind, 0); }

} // namespace

TEST_F(GraphWindowTest, NewWindowsArePlacedInStepsWithThePreferencePageAndTheLowestFreeNumber) {
    graphPreferences().paperFormat = 2; // A3 landscape in millimetres
    graphPreferences().orientation = 0;
    QplWindow* first = openNew();
    QplWindow* second = openNew();
    ASSERT_TRUE(first && second);
    // The first window sits 8 pixels in from the left and top, and the next one 16 further on both
    // axes, at 24.
    EXPECT_EQ(frameRect(first).x, 8);
    EXPECT_EQ(frameRect(first).y, 8);
    EXPECT_EQ(frameRect(second).x, 24);
    EXPECT_EQ(frameRect(second).y, 24);
    for (QplWindow* f : {first, second}) {
        EXPECT_EQ(doc(f)->paperFormat, 2);
        EXPECT_EQ(doc(f)->orientation, 0);
        // Page sizes are in thousandths of a millimetre: 420 mm by 297 mm.
        EXPECT_EQ(doc(f)->pageWidth, 420000);
        EXPECT_EQ(doc(f)->pageHeight, 297000);
        EXPECT_DOUBLE_EQ(doc(f)->zoom, 1.0);
        EXPECT_EQ(doc(f)->hasFile, 0);
    }
    EXPECT_EQ(doc(first)->untitledNumber, 1);
    EXPECT_EQ(doc(second)->untitledNumber, 2);
    EXPECT_STREQ(first->title, "Untitled 1");
    EXPECT_STREQ(doc(second)->fileName, "Untitled 2");
    // Closing the first window frees number 1 while 2 stays taken, so the third window gets 1 and
    // the fourth, with 1 and 2 in use, gets 3.
    destroyWindow(first);
    win::test::processPending();
    QplWindow* third = openNew();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(doc(third)->untitledNumber, 1);
    EXPECT_STREQ(third->title, "Untitled 1");
    QplWindow* fourth = openNew();
    EXPECT_EQ(doc(fourth)->untitledNumber, 3);
}

// A graph file of no bytes was cut short: it is reported damaged, for every
// owner, and no window is left.
TEST_F(GraphFiles, AFileOfNoBytesIsReportedDamagedAndOpensNoWindow) {
    const std::string path = file("leer.qgf", "");
    // The outcome must not depend on the owner, so the untagged case 0 and a tagged one both run.
    for (const int32_t owner : {0, 5}) {
        SCOPED_TRACE(owner);
        clearShownMessages();
        EXPECT_EQ(openGraphWindow(path.c_str(), 0, 0, owner == 0 ? 1 : 0, owner, 0, 0), nullptr);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
        EXPECT_EQ(countGraphFrames(), 0);
        EXPECT_EQ(findGraphWindow(path.c_str()), nullptr);
    }
}

// A window under a file's name comes back to the same owner, to another
// owner not at all.
TEST_F(GraphFiles, AWindowUnderAFileNameComesBackToItsOwnerOnly) {
    const std::string path = (dir / "neu.qgf").string();
    setMessageAnswer(1); // the new document the question offers
    QplWindow* frame = openGraphWindow(path.c_str(), 0, 1, 1, 0, 0, 0);
    // Back to the default answer, so that the later opens cannot create a document through a
    // question.
    setMessageAnswer(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(doc(frame)->fileName, path.c_str());
    EXPECT_EQ(doc(frame)->hasFile, 1);
    EXPECT_EQ(doc(frame)->untitledNumber, 0);
    EXPECT_EQ(openGraphWindow(path.c_str(), 0, 1, 1, 0, 0, 0), frame);
    // Retags the open window in place: owner 7 is then refused, while owner 5 gets the same frame
    // back.
    frame->ownerTag = 5;
    EXPECT_EQ(openGraphWindow(path.c_str(), 0, 1, 1, 7, 0, 0), nullptr);
    EXPECT_EQ(openGraphWindow(path.c_str(), 0, 1, 1, 5, 0, 0), frame);
    // The search by name takes no owner, so it finds the window that owner 7 was refused.
    EXPECT_EQ(findGraphWindow(path.c_str()), frame);
    EXPECT_EQ(countGraphFrames(), 1);
}

TEST_F(GraphFiles, AMissingFileAsksAndOnlyTheSecondAnswerKeepsAWindow) {
    const std::string path = (dir / "neu-ä.qgf").string();
    struct Case {
        int16_t answer;
        bool kept;
    };
    // Only answer 1 keeps the window; -3 shows that a nonzero answer is not enough.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{-3, false}}) {
        SCOPED_TRACE(c.answer);
        clearShownMessages();
        setMessageAnswer(c.answer);
        // Compared as a difference, so the check holds whatever frames are already open.
        const int32_t before = countGraphFrames();
        QplWindow* frame = openGraphWindow(path.c_str(), 0, 1, 1, 0, 0, 0);
        win::test::processPending();
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileMissingAsk});
        EXPECT_EQ(shownMessages()[0].args.at(0), path);
        EXPECT_EQ(frame != nullptr, c.kept);
        EXPECT_EQ(countGraphFrames(), before + (c.kept ? 1 : 0));
        if (frame) {
            EXPECT_STREQ(doc(frame)->fileName, path.c_str());
            EXPECT_EQ(doc(frame)->hasFile, 1);
            EXPECT_EQ(doc(frame)->untitledNumber, 0);
            // The next case opens the same path; a window still shown under it would be returned
            // without the question.
            destroyWindow(frame);
        }
    }
    // Without allowMissing the open fails silently.
    clearShownMessages();
    EXPECT_EQ(openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0), nullptr);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(GraphFiles, AFileTheReaderRefusesLeavesNoWindow) {
    // The file exists and has content, so neither the missing nor the empty case applies, and the
    // fixture's null service operations are in force instead of fakeLoad.
    const std::string path = file("voll.qgf", "QGF data");
    EXPECT_EQ(openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(countGraphFrames(), 0);
}

TEST_F(GraphFiles, AStoredViewOpensAsStoredAndTheDefaultViewAtOneHundredPercent) {
    setGraphServiceOps(&kFakeReader);
    const std::string path = file("view.qgf", "QGF data");
    storedZoom = 2.0;
    storedScrollX = 120;
    storedScrollY = 340;
    QplWindow* frame = openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(doc(frame)->zoom, 2.0);
    EXPECT_EQ(view(frame)->scrollX, 120);
    EXPECT_EQ(view(frame)->scrollY, 340);
    // The path is opened again below with other stored values; with the window still open, that
    // call would return it instead of loading anew.
    destroyWindow(frame);
    storedZoom = 1.0;
    // Zoom 1.0 with no scroll is the default view, for which the scroll is worked out by the open
    // and so is checked only against its range.
    storedScrollX = storedScrollY = 0;
    frame = openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    QplWindow* v = view(frame);
    EXPECT_DOUBLE_EQ(doc(frame)->zoom, 1.0);
    // Zoom 100 % about the middle of the view: the page point under the
    // middle stays there (within the clamped scroll range).
    const int32_t maxX = std::max(0, v->canvasWidth - v->view.w), maxY = std::max(0, v->canvasHeight - v->view.h);
    EXPECT_GE(v->scrollX, 0);
    EXPECT_LE(v->scrollX, maxX);
    EXPECT_LE(v->scrollY, maxY);
    EXPECT_EQ(doc(frame)->hasFile, 1);
}

// An older graph file stored as a GEM metafile is read into a document that
// keeps its untitled title and number: the next new window does not take
// the same title, and Save asks for a name instead of writing a file called
// "Untitled 1". A graph file gives its name.
TEST_F(GraphFiles, AnOlderGemGraphFileOpensUntitledAndKeepsItsNumber) {
    setGraphServiceOps(&kFakeReader);
    const std::string gem = file("alt.gem", "GEM data");
    const std::string qgf = file("neu.qgf", "QGF data");
    QplWindow* old = openGraphWindow(gem.c_str(), 0, 1, 1, 0, 0, 0);
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old->title, "Untitled 1");
    EXPECT_EQ(doc(old)->untitledNumber, 1);
    EXPECT_EQ(doc(old)->hasFile, 0) << "Save asks for a name";
    QplWindow* named = openGraphWindow(qgf.c_str(), 0, 1, 1, 0, 0, 0);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->title, qgf.c_str());
    EXPECT_EQ(doc(named)->untitledNumber, 0);
    EXPECT_EQ(doc(named)->hasFile, 1);
    // The window with a file name holds number 0 and the older file still holds 1, so the lowest
    // free number is 2, not 3.
    QplWindow* fresh = openNew();
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->title, "Untitled 2");
}

TEST_F(GraphWindowTest, ZoomStopsAtItsLimitsAndKindFiveKeepsTheSavedZoom) {
    QplWindow* frame = openNew();
    QplWindow* v = view(frame);
    GraphDocument* d = doc(frame);
    // More steps than are needed to reach the limit, so the surplus ones show that the zoom stays
    // there; the loop downwards does the same.
    for (int i = 0; i < 40; ++i) zoomGraph(v, zoomkind::in, 0);
    EXPECT_DOUBLE_EQ(d->zoom, 100.0);
    for (int i = 0; i < 60; ++i) zoomGraph(v, zoomkind::out, 0);
    EXPECT_DOUBLE_EQ(d->zoom, 0.1);
    struct Case {
        int16_t kind;
        double before, expected;
        bool savesZoom;
    };
    const Case cases[] = {
        {zoomkind::actual, 3.0, 1.0, true},
        {zoomkind::out, 3.0, 2.0, true},
        {zoomkind::in, 2.0, 3.0, true},
        {zoomkind::twice, 0.5, 2.0, true},
        {zoomkind::keepSaved, 3.0, 3.0, false},
        {zoomkind::keepScroll, 3.0, 3.0, true},
        {zoomkind::smaller, 4.0, 3.0, true},
        {zoomkind::larger, 2.0, 3.0, true},
        {42, 3.0, 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        d->zoom = c.before;
        // A marker that no case uses as its starting zoom: if 7.0 is still there afterwards, the
        // call did not save the old zoom.
        d->savedZoom = 7.0;
        setZoom(v, c.kind, Rect{0, 0, 20, 20}, 0);
        EXPECT_DOUBLE_EQ(d->zoom, c.expected);
        // A saving kind stores the zoom from before the call, so zooming in from 2.0 leaves 3.0
        // shown and 2.0 saved.
        EXPECT_DOUBLE_EQ(d->savedZoom, c.savesZoom ? c.before : 7.0);
    }
    // Fit the page: the whole page fits the visible rectangle.
    setZoom(v, zoomkind::fitPage, Rect{0, 0, 20, 20}, 0);
    EXPECT_LE(v->canvasWidth, v->view.w);
    EXPECT_LE(v->canvasHeight, v->view.h);
    // Fitting alone would also hold for a tiny page; one side must come within a pixel of the
    // visible area, which makes this the largest zoom that fits.
    EXPECT_TRUE(v->canvasWidth >= v->view.w - 1 || v->canvasHeight >= v->view.h - 1);
}

TEST_F(GraphWindowTest, SwapZoomRestoresZoomAndScroll) {
    graphPreferences().paperFormat = 2; // A3: room to scroll at 200 %
    QplWindow* frame = openNew();
    QplWindow* v = view(frame);
    GraphDocument* d = doc(frame);
    zoomGraph(v, zoomkind::twice, 0);
    v->scrollX = 300;
    v->scrollY = 500;
    // Zooming in saves the view being left, here zoom 2.0 at 300, 500, and that is what the swap
    // brings back.
    zoomGraph(v, zoomkind::in, 0);
    EXPECT_DOUBLE_EQ(d->zoom, 3.0);
    const int32_t x3 = v->scrollX, y3 = v->scrollY;
    swapZoom(v);
    EXPECT_DOUBLE_EQ(d->zoom, 2.0);
    EXPECT_EQ(v->scrollX, 300);
    EXPECT_EQ(v->scrollY, 500);
    // The first swap saved the 3.0 view in turn, so a second one returns to it with its scroll.
    swapZoom(v);
    EXPECT_DOUBLE_EQ(d->zoom, 3.0);
    EXPECT_EQ(v->scrollX, x3);
    EXPECT_EQ(v->scrollY, y3);
    // The same through the menu command.
    EXPECT_EQ(runGraphCommand(v, 93), 1);
    EXPECT_DOUBLE_EQ(d->zoom, 2.0);
}

TEST_F(GraphWindowTest, RulersTakeTwentyFourPixelsOffTheVisibleAreaAndScrollRegions) {
    QplWindow* frame = openNew();
    QplWindow* v = view(frame);
    // Copies taken before the rulers appear, because toggling changes the window's own rectangles.
    const Rect visible = v->view, h = v->hScrollArea, vert = v->vScrollArea;
    EXPECT_EQ(queryGraphCommand(v, 96), cmdstate::enabled | cmdstate::unchecked);
    toggleRulers(v);
    EXPECT_EQ(doc(frame)->rulersShown, 1);
    // The left and top edges move in by 24 and the size shrinks by as much, so the right and
    // bottom edges stay. Each scroll region gives way only along its own direction.
    EXPECT_TRUE(samePlace(v->view, Rect{visible.x + 24, visible.y + 24, visible.w - 24, visible.h - 24}));
    EXPECT_TRUE(samePlace(v->hScrollArea, Rect{h.x + 24, h.y, h.w - 24, h.h}));
    EXPECT_TRUE(samePlace(v->vScrollArea, Rect{vert.x, vert.y + 24, vert.w, vert.h - 24}));
    EXPECT_EQ(queryGraphCommand(v, 96), cmdstate::enabled | cmdstate::checked);
    // The command toggles as well, so a second run must restore exactly the rectangles saved at
    // the start.
    runGraphCommand(v, 96);
    EXPECT_TRUE(samePlace(v->view, visible));
    EXPECT_TRUE(samePlace(v->hScrollArea, h));
    EXPECT_TRUE(samePlace(v->vScrollArea, vert));
}

TEST_F(GraphWindowTest, AnElementAtTheCentreStaysInTheMiddleOfANewPage) {
    QplWindow* frame = openNew();
    GraphDocument* d = doc(frame);
    applyPageFormat(d, 2, 1, kLandscape);
    // The page is laid around the origin, with half its size on either side, so a point at 0, 0 is
    // its centre.
    EXPECT_EQ(d->pageX, -d->pageWidth / 2);
    EXPECT_EQ(d->pageY, -d->pageHeight / 2);
    double xCm = 0, yCm = 0;
    // The conversion goes through the view's mapping, which has to be brought up to the new page
    // format first.
    refreshViewMapping(d);
    unitsPointToCm(d->viewVgc, 0, 0, &xCm, &yCm);
    // Half of 42 cm, and below it half of 29.7 cm.
    EXPECT_DOUBLE_EQ(xCm, 21.0);
    EXPECT_DOUBLE_EQ(yCm, 14.85);
}

} // namespace graphwindow_test

// Files dragged from another window through the drag loop onto a graph view
// of the started program: while the file is over the view, the inverting
// feedback runs five pixels inside the view's edge; at the release a graph
// file reaches the import of dropped files, and a macro is refused.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/windows/canvas.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "platform/win/test.h"
#include "shell/startup.h"
#include "tests/support/messagebox_double.h"

namespace graphdrag_test {

namespace fs = std::filesystem;

namespace {

// What the drag showed and where the files went.
struct Seen {
    std::vector<std::string> imports; // "path x,y" of each file given to the import
    // Pixels of the view's client while the file was over it: on the left
    // edge of the feedback and one pixel outside it, and their colours before.
    gpi::Colour onEdge = 0, outside = 0;
    bool looked = false;
} seen;

// Global: the view being dropped on and its pixels before the drag, for the
// source window's handler.
QplWindow* targetView = nullptr;
gpi::Colour edgeBefore = 0, outsideBefore = 0;
win::Point releaseAt{};

win::Point onView(QplWindow* v, int32_t x, int32_t y) {
    return win::test::toDesktop(v->clientHwnd, {x, v->client.h - 1 - y});
}

int16_t recordImport(QplWindow*, const char* path, int32_t point) {
    seen.imports.push_back(fs::path(path).filename().string() + " " + std::to_string(point >> 16) + "," +
                           std::to_string(point & 0xFFFF));
    return 1;
}

// The window the files are dragged from. Its timer runs while the drag loop
// waits with the pointer over the view: it looks at the feedback, then lets
// the button go.
int32_t sourceHandler(QplWindow* w, int32_t msg, intptr_t, intptr_t) {
    if (msg != qplmsg::timer) return 1;
    setWindowTimer(w, 0);
    const int32_t y = targetView->client.h / 2;
    seen.onEdge = win::test::peekDesktopPixel(onView(targetView, 5, y)) & 0xFFFFFF;
    seen.outside = win::test::peekDesktopPixel(onView(targetView, 4, y)) & 0xFFFFFF;
    seen.looked = true;
    win::test::queueRelease(releaseAt, 2);
    return 1;
}

class GraphDrag : public ::testing::Test {
protected:
    fs::path settings = fs::temp_directory_path() / ("qavo-drag-" + std::to_string(std::random_device{}()));
    GraphServiceOps services{};
    QplWindow* frame = nullptr;
    QplWindow* source = nullptr;
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        // The hints panel of the first click in a view (a modal form) has
        // been shown in an earlier run.
        graphPreferences().preferenceFlags |= kHintsShown;
        services = *getGraphServiceOps();
        services.importDroppedFile = recordImport;
        setGraphServiceOps(&services);
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(frame, nullptr);
        targetView = graphDocumentOf(frame)->viewWindow;
        source = createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 99, "source", sourceHandler, nullptr, 0);
        ASSERT_NE(source, nullptr);
        Rect client{600, 500, 150, 150};
        showWindow(source, &client);
        win::test::processPending();
        seen = Seen{};
    }
    void TearDown() override {
        if (source) destroyWindow(source);
        if (frame) graphDocumentOf(frame)->modified = 0;
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
    // Drags `path` from the source window to the middle of the view with the
    // drag button; the result of the drag.
    int16_t dragToView(const char* path) {
        const int32_t y = targetView->client.h / 2;
        edgeBefore = win::test::desktopPixel(onView(targetView, 5, y)) & 0xFFFFFF;
        outsideBefore = win::test::desktopPixel(onView(targetView, 4, y)) & 0xFFFFFF;
        releaseAt = onView(targetView, targetView->client.w / 2, y);
        win::test::pressButton(win::test::toDesktop(source->clientHwnd, {50, 50}), 2);
        win::test::queueMove(onView(targetView, 100, y));
        win::test::queueMove(releaseAt);
        setWindowTimer(source, 50);
        const int16_t result = startFileDrag(source, path);
        win::test::processPending();
        return result;
    }
};

} // namespace

TEST_F(GraphDrag, AGraphFileShowsTheFeedbackAndReachesTheImport) {
    EXPECT_EQ(dragToView("/data/files/\x9A"
                         "bersicht.qgf"),
              1);
    ASSERT_TRUE(seen.looked);
    // The outline inverts the pixels five pixels in, and only those.
    EXPECT_EQ(seen.onEdge, (~edgeBefore) & 0xFFFFFF);
    EXPECT_EQ(seen.outside, outsideBefore);
    const int32_t y = targetView->client.h / 2;
    const std::string at = std::to_string(targetView->client.w / 2) + "," + std::to_string(y);
    EXPECT_EQ(seen.imports, (std::vector<std::string>{"\x9A"
                                                      "bersicht.qgf " +
                                                      at}));
    // The feedback is gone after the drop.
    EXPECT_EQ(win::test::desktopPixel(onView(targetView, 5, y)) & 0xFFFFFF, edgeBefore);
}

TEST_F(GraphDrag, AMacroIsRefusedAndShowsNoFeedback) {
    EXPECT_EQ(dragToView("/data/files/start.qcd"), 1);
    ASSERT_TRUE(seen.looked);
    EXPECT_EQ(seen.onEdge, edgeBefore);
    EXPECT_TRUE(seen.imports.empty());
}

// Without a display nothing but the test driver gives input: a drag with no
// release to come ends without a drop instead of waiting forever.
TEST_F(GraphDrag, ADragWithNoInputToComeEndsWithoutADrop) {
    const int32_t y = targetView->client.h / 2;
    const gpi::Colour edge = win::test::desktopPixel(onView(targetView, 5, y)) & 0xFFFFFF;
    // The drag starts with the pointer over the view, where it shows its
    // feedback, and is taken away again when the drag ends.
    win::test::pressButton(win::test::toDesktop(source->clientHwnd, {50, 50}), 2);
    win::test::movePointer(onView(targetView, 100, y));
    EXPECT_EQ(startFileDrag(source, "/data/files/plan.qgf"), 1);
    win::test::releaseButton(onView(targetView, 100, y), 2);
    EXPECT_TRUE(seen.imports.empty());
    EXPECT_EQ(win::test::desktopPixel(onView(targetView, 5, y)) & 0xFFFFFF, edge);
}

} // namespace graphdrag_test

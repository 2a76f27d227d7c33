// The pipe's graph commands on a shown graph window that a session owns:
// the window is redrawn for the session only while its automatic redraw is
// on, text boxes take the session's styles or the plain text attributes and
// size themselves to their lines, and the elements are centred and moved
// to the page corner.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/pipecommands.h"
#include "automation/pipeprotocol.h"
#include "automation/pipeserver.h"
#include "framework/files/streamfile.h"
#include "framework/windows/jobs.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphprefs.h"
#include "graph/model/elements/textelement.h"
#include "platform/os/pipe.h"
#include "tests/support/allocfail.h"
#include "tests/graph/editor/editing_fixture.h"

namespace pipegraph_test {

struct Fields {
    std::vector<uint8_t> bytes;
    Fields& u16(uint16_t v) {
        bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
        return *this;
    }
    Fields& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Fields& f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    Fields& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
};

class PipeGraphTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        char dir[] = "/tmp/qavo-pipegraph-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtimeDir = dir;
        setenv("XDG_RUNTIME_DIR", dir, 1);
        ASSERT_NE(initJobs(), nullptr);
        ASSERT_EQ(startPipeServer(), 1);
        ASSERT_TRUE(os::openPipeClient(kPipeName, &client));
        const uint8_t head[kPipeHeaderSize] = {};
        ASSERT_TRUE(os::writePipeAll(client, head, sizeof head));
        uint8_t id[4];
        uint32_t got = 0;
        while (got < 4) {
            const int64_t n = os::readPipeSome(client, id + got, 4 - got);
            ASSERT_GT(n, 0);
            got += static_cast<uint32_t>(n);
        }
        session = int32_t(id[0] | id[1] << 8 | id[2] << 16 | uint32_t{id[3]} << 24);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!findPipeSession(session) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(findPipeSession(session), nullptr);
        handle = giveWindowToSession(frame, session);
    }
    void TearDown() override {
        if (client) os::closePipeHandle(client);
        stopPipeServer();
        termJobs();
        unsetenv("XDG_RUNTIME_DIR");
        const std::string qavoDir = runtimeDir + "/qavo";
        std::remove((qavoDir + "/" + kPipeName).c_str());
        rmdir(qavoDir.c_str());
        rmdir(runtimeDir.c_str());
        EditingTest::TearDown();
    }
    // Runs the command as the main window would; its reply.
    int32_t send(int16_t command, const Fields& fields) {
        Fields all;
        all.i32(session);
        all.bytes.insert(all.bytes.end(), fields.bytes.begin(), fields.bytes.end());
        PipeCommandCall call;
        call.sessionId = session;
        call.payload.bytes = all.bytes;
        dispatchPipeCommand(command, call);
        if (call.reply.size() != 4) return 99;
        return int32_t(call.reply[0] | call.reply[1] << 8 | call.reply[2] << 16 | uint32_t{call.reply[3]} << 24);
    }
    Fields onWindow() const {
        Fields f;
        f.i32(handle);
        return f;
    }
    int32_t textBox(double width, const std::string& text) {
        return send(24, onWindow().f64(3).f64(3).f64(width).f64(width).u16(0).text(text));
    }
    GraphElement* last() {
        const int32_t n = countRecords(d->elements, 1);
        return n > 0 ? static_cast<GraphElement*>(getRecord(d->elements, n)) : nullptr;
    }
    int32_t count() { return countRecords(d->elements, 1); }
    // The view's pixels on a coarse grid.
    std::vector<gpi::Colour> grid() {
        std::vector<gpi::Colour> out;
        for (int32_t x = 4; x < v->client.w; x += 16)
            for (int32_t y = 4; y < v->client.h; y += 16) out.push_back(viewPixel(v, x, y));
        return out;
    }
    std::string runtimeDir;
    int32_t client = 0;
    int32_t session = 0;
    int32_t handle = 0;
};

TEST_F(PipeGraphTest, WithAutomaticRedrawOffTheWindowIsRedrawnOnlyAfterTheUpdate) {
    win::test::processPending();
    const std::vector<gpi::Colour> empty = grid();
    ASSERT_EQ(send(32, Fields{}.i32(0x0000FF).i32(0).u16(1).u16(0).u16(1 | 4)), 0); // red, filled
    ASSERT_EQ(send(45, onWindow().u16(0)), 0);
    const int32_t before = count();
    // A red bar over the page: the document has it at once.
    ASSERT_EQ(send(27, onWindow().f64(-5).f64(-5).f64(60).f64(60)), 0);
    EXPECT_EQ(count(), before + 1);
    win::test::processPending();
    EXPECT_EQ(grid(), empty) << "the window was redrawn with automatic redraw off";
    ASSERT_EQ(send(45, onWindow().u16(1)), 0);
    win::test::processPending();
    EXPECT_NE(grid(), empty) << "QG_UPDATE 1 did not redraw the pending area";
}

TEST_F(PipeGraphTest, TextBoxesTakeTheSessionFillAndThePlainTextLine) {
    ASSERT_EQ(send(32, Fields{}.i32(0x00FF00).i32(0).u16(1).u16(0).u16(1 | 4)), 0);
    ASSERT_EQ(textBox(4, "fill only"), 0);
    auto* t = reinterpret_cast<TextElement*>(last());
    ASSERT_TRUE(t && t->header.type == elementtype::text);
    const PipeServerSession* s = findPipeSession(session);
    EXPECT_EQ(std::memcmp(&t->fill, &s->fillStyle, sizeof t->fill), 0) << "not the session fill";
    const ElementLineAttr plain{{0, 0, 0, 255}, 100, 0};
    EXPECT_EQ(std::memcmp(&t->line, &plain, sizeof plain), 0) << "not the plain text line";
    // Once the client sets a line style, text boxes take it.
    ASSERT_EQ(send(31, Fields{}.f64(0.03).i32(0xFF).u16(0).u16(0).u16(1).u16(1 | 2 | 8)), 0);
    ASSERT_EQ(textBox(4, "both"), 0);
    t = reinterpret_cast<TextElement*>(last());
    EXPECT_EQ(std::memcmp(&t->line, &s->lineStyle, sizeof t->line), 0);
}

TEST_F(PipeGraphTest, ATextBoxOfWidthZeroTakesTheSizeOfItsLines) {
    ASSERT_EQ(textBox(0, "a"), 0);
    const Rect one = reinterpret_cast<TextElement*>(last())->box;
    ASSERT_EQ(textBox(0, "a/nb"), 0);
    const Rect two = reinterpret_cast<TextElement*>(last())->box;
    EXPECT_GT(one.w, 0);
    EXPECT_GT(one.h, 0);
    EXPECT_GT(two.h, one.h * 3 / 2) << "the box does not hold two lines";
    EXPECT_LT(two.h, one.h * 5 / 2);
}

TEST_F(PipeGraphTest, ElementsWiderThanThePageAreCentredOnlyVertically) {
    ASSERT_EQ(send(26, onWindow().f64(-10).f64(3).f64(60).f64(3)), 0);
    const Rect wide = last()->bounds;
    ASSERT_GT(wide.w, d->pageWidth);
    ASSERT_EQ(send(50, onWindow()), 0);
    const Rect centred = last()->bounds;
    EXPECT_EQ(centred.x, wide.x) << "moved sideways";
    EXPECT_NEAR(centred.y - d->pageY, (d->pageHeight - centred.h) / 2, 2);
    // The zoom to the elements moves their box to the page corner.
    ASSERT_EQ(send(48, onWindow()), 0);
    EXPECT_EQ(last()->bounds.x, d->pageX);
    EXPECT_EQ(last()->bounds.y, d->pageY);
}

// QG_OPENEXTD with both flags: a window without palettes or menu that
// fills the screen.
TEST_F(PipeGraphTest, AnExtendedOpenWithBothFlagsFillsTheScreenWithoutPalettes) {
    const int32_t opened = send(47, Fields{}.u16(0).u16(1).u16(1).text(""));
    ASSERT_GT(opened, 0);
    QplWindow* w = sessionWindow(opened, session);
    ASSERT_NE(w, nullptr);
    win::test::processPending();
    const GraphDocument* other = graphDocumentOf(w);
    EXPECT_EQ(other->toolPalette, nullptr);
    EXPECT_EQ(other->objectPalette, nullptr);
    EXPECT_EQ(w->menu, nullptr);
    int16_t width = 0, height = 0;
    getWindowSize(getMainWindow(), &width, &height);
    Rect frameBox{};
    calcFrameRect(w, &w->client, &frameBox, 0);
    EXPECT_EQ(frameBox.w, width);
    EXPECT_EQ(frameBox.h, height);
    // Without the flags: the palettes and the menu of a graph window.
    const int32_t plain = send(47, Fields{}.u16(0).u16(0).u16(0).text(""));
    ASSERT_GT(plain, 0);
    QplWindow* p = sessionWindow(plain, session);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(graphDocumentOf(p)->toolPalette, nullptr);
    destroyWindow(w);
    destroyWindow(p);
    win::test::processPending();
}

// An open that fails (a missing file, a damaged one) answers -1 and leaves
// no window.
TEST_F(PipeGraphTest, AFailingOpenLeavesNoWindow) {
    const std::string damaged = runtimeDir + "/damaged.QGF";
    std::FILE* f = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a graph", f);
    std::fclose(f);
    const int16_t windows = countWindows(qpltype::document, -1, 0);
    EXPECT_EQ(send(7, Fields{}.u16(0).text(damaged)), -1);
    EXPECT_EQ(send(7, Fields{}.u16(1).text(runtimeDir + "/missing.QGF")), -1);
    EXPECT_EQ(send(47, Fields{}.u16(0).u16(1).u16(1).text(damaged)), -1);
    win::test::processPending();
    EXPECT_EQ(countWindows(qpltype::document, -1, 0), windows);
    std::remove(damaged.c_str());
}

namespace {
int16_t windowsWhileLoading = 0;
// A loader that takes any file and counts the document windows open then.
int16_t countWindowsWhileLoading(QplWindow*, const char*, int16_t) {
    windowsWhileLoading = countWindows(qpltype::document, -1, 0);
    return 1;
}
constexpr GraphServiceOps kCountingLoader{.loadGraphDocument = countWindowsWhileLoading};
} // namespace

// With "recalculate charts after loading" on, QG_OPEN and QG_OPENEXTD have
// an empty graph window of the program's open while the file loads, gone
// after the reply (also when the open failed); off, the file's window alone.
TEST_F(PipeGraphTest, RecalculationAfterLoadingOpensAnEmptyWindowForTheLoad) {
    const std::string path = runtimeDir + "/loaded.qgf";
    std::ofstream(path) << "graph";
    const GraphServiceOps* installed = getGraphServiceOps();
    setGraphServiceOps(&kCountingLoader);
    const int16_t before = countWindows(qpltype::document, -1, 0);
    for (int16_t on : {int16_t{0}, int16_t{1}})
        for (int16_t command : {int16_t{7}, int16_t{47}}) {
            SCOPED_TRACE(testing::Message() << "preference " << on << " command " << command);
            graphPreferences().recalculateAfterLoad = on;
            windowsWhileLoading = 0;
            const int32_t opened =
                command == 7 ? send(7, Fields{}.u16(0).text(path)) : send(47, Fields{}.u16(0).u16(0).u16(0).text(path));
            ASSERT_GT(opened, 0);
            EXPECT_EQ(windowsWhileLoading, before + 1 + on);
            win::test::processPending();
            EXPECT_EQ(countWindows(qpltype::document, -1, 0), before + 1);
            QplWindow* w = sessionWindow(opened, session);
            ASSERT_NE(w, nullptr);
            graphDocumentOf(w)->modified = 0;
            destroyWindow(w);
            win::test::processPending();
            EXPECT_EQ(send(7, Fields{}.u16(0).text(runtimeDir + "/missing.qgf")), -1);
            win::test::processPending();
            EXPECT_EQ(countWindows(qpltype::document, -1, 0), before);
        }
    graphPreferences().recalculateAfterLoad = 0;
    setGraphServiceOps(installed);
    std::remove(path.c_str());
}

// Every drawing command that runs out of memory answers -1 or -3 and leaves
// the document as it was; with memory enough it draws.
TEST_F(PipeGraphTest, DrawingWithoutMemoryLeavesTheDocumentAsItWas) {
    ASSERT_EQ(send(44, Fields{}.text("Drawn")), 0);
    const std::vector<std::pair<int16_t, Fields>> requests = {
        {26, onWindow().f64(1).f64(1).f64(5).f64(5)},
        {27, onWindow().f64(1).f64(1).f64(5).f64(5)},
        {28, onWindow().f64(1).f64(1).f64(5).f64(5).f64(0.5)},
        {29, onWindow().u16(0).u16(1800).f64(4).f64(4).f64(2).f64(1)},
        {30, onWindow().i32(6).f64(1).f64(1).f64(2).f64(3).f64(4).f64(1)},
        {24, onWindow().f64(3).f64(3).f64(0).f64(0).u16(0).text("a/nb")},
    };
    for (const auto& [command, fields] : requests) {
        int32_t answer = 0;
        for (int32_t n = 1; n < 200; ++n) {
            const int32_t before = count();
            failAllocation(n);
            answer = send(command, fields);
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) break;
            EXPECT_TRUE(answer == 0 || answer == -1 || answer == -3) << command << " at " << n << ": " << answer;
            EXPECT_EQ(count(), answer == 0 ? before + 1 : before) << command << " at allocation " << n;
        }
        EXPECT_EQ(answer, 0) << command;
    }
    d->modified = 0;
}

namespace {

// The PostScript renderer of the test: a line into the work file.
int16_t writePostScript(GraphDocument*, const char* path, const char*, const char*, int16_t, int32_t, int32_t) {
    std::ofstream(path) << "%!PS\n";
    return 1;
}
// The preview of an EPS file: a few bytes onto its stream.
int16_t writePreview(GraphDocument*, StreamFile* stream, const char*, int16_t, int32_t, int32_t, int16_t) {
    return writeBytes(stream, "II*", 3);
}
constexpr GraphExportOps kPostScriptOnly{.renderBitmap = writePreview, .renderPostScript = writePostScript};

} // namespace

// The pipe's save (8) and export (9) of a graph write the file under the name
// the caller gave: its case, blanks and extension kept, ".qgf" (a save) or
// the code's extension (an export) added in lower case only to a name
// without one. An export to a name whose extension is no picture format
// is refused and writes nothing.
TEST_F(PipeGraphTest, SavesAndExportsWriteTheNamesGiven) {
    setGraphExportOps(&kPostScriptOnly);
    namespace fs = std::filesystem;
    const fs::path base = fs::path(runtimeDir) / "names";
    const std::vector<std::string> given = {"a.qgf", "A.QGF", "Mixed Case.qgf", "noext", "dir with space/x.eps"};
    struct Route {
        const char* name;
        int16_t command;
        std::vector<std::string> expected; // "" nothing written
    };
    const Route routes[] = {
        {"save", 8, {"a.qgf", "A.QGF", "Mixed Case.qgf", "noext.qgf", "dir with space/x.eps"}},
        {"export, code 1 (EPS)", 9, {"", "", "", "noext.eps", "dir with space/x.eps"}},
    };
    int n = 0;
    for (const Route& route : routes)
        for (size_t i = 0; i < given.size(); ++i) {
            SCOPED_TRACE(std::string(route.name) + ": " + given[i]);
            const fs::path folder = base / std::to_string(n++);
            fs::create_directories(folder / "dir with space");
            const std::string path = (folder / given[i]).string();
            const int32_t reply = route.command == 8 ? send(8, onWindow().text(path))
                                                     : send(9, onWindow().i32(1).u16(150).u16(0).text(path));
            // A name whose extension is no export format is a bad argument.
            EXPECT_EQ(reply, route.expected[i].empty() ? -4 : 0);
            std::vector<std::string> files;
            for (const auto& e : fs::recursive_directory_iterator(folder))
                if (e.is_regular_file()) files.push_back(fs::relative(e.path(), folder).string());
            EXPECT_EQ(files, route.expected[i].empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{route.expected[i]});
            // A saved graph is named after its file.
            if (route.command == 8) EXPECT_EQ(std::string(d->fileName), (folder / route.expected[i]).string());
        }
    setGraphExportOps(nullptr);
    d->modified = 0;
    std::error_code ignored;
    fs::remove_all(base, ignored);
}

} // namespace pipegraph_test

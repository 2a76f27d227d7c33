// The graph clipboard of the started program under a virtual X server, with
// xclip as the other program: a copy of graph elements is offered to other
// programs as a PNG picture of the elements alone, and the program's own
// formats stay inside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>

#include "graph/editor/clipboardpaste.h"
#include "framework/windows/window.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/selection.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "shell/programsettings.h"
#include "shell/startup.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"

namespace fs = std::filesystem;

namespace {

using x11test::runPumping;

class GraphClipboardX11 : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
        for (const char* tool : {"xclip", "identify"})
            if (std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) != 0)
                GTEST_SKIP() << tool << " is missing";
        dir = fs::temp_directory_path() / ("qavo-x11graphclip-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        started = true;
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(frame, nullptr);
        d = graphDocumentOf(frame);
        x11test::pumpFor(std::chrono::milliseconds(100));
    }
    void TearDown() override {
        // The window closes as the user closes it, before the program ends:
        // its elements go through their classes while these are installed.
        if (d) d->modified = 0;
        if (frame) destroyWindow(frame);
        if (started) endProgram();
        ::unsetenv("QAVOTMP");
        fs::remove_all(dir);
    }
    GraphElement* addRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = 1;
        const RectParams p{x1, y1, x2, y2, &line, &fill, nullptr};
        return static_cast<GraphElement*>(createElement(elementtype::rectangle, d, &p));
    }
    bool started = false;
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    fs::path dir;
};

} // namespace

TEST_F(GraphClipboardX11, OtherProgramsSeeACopyAsAPngOfTheElementsAlone) {
    programSettings.renderBitmap = 1;
    programSettings.renderMetafile = 1;
    programSettings.clipboardResolution = 100;
    programSettings.clipboardBitmapMode = 4;
    // Two inches by one, then an element that stays behind.
    GraphElement* a = addRect(0, 0, 25400, 25400);
    GraphElement* b = addRect(25400, 0, 50800, 25400);
    addRect(-90000, -90000, -80000, -80000);
    deselectAll(d);
    setElementSelected(d, a, 1);
    setElementSelected(d, b, 1);
    ASSERT_EQ(copySelection(d, 0), 1);

    std::istringstream targets(runPumping("xclip -selection clipboard -t TARGETS -o"));
    bool png = false;
    for (std::string line; std::getline(targets, line);) {
        if (line == "image/png") png = true;
        EXPECT_EQ(line.find("Qavo"), std::string::npos) << line;
        EXPECT_EQ(line.find("etafile"), std::string::npos) << line;
        EXPECT_EQ(line.find("QPL"), std::string::npos) << line;
    }
    EXPECT_TRUE(png);

    const std::string out = (dir / "copy.png").string();
    ASSERT_EQ(runPumping("xclip -selection clipboard -t image/png -o > '" + out + "'"), "");
    const std::string size = runPumping("identify -format '%m %w %h' '" + out + "'");
    int w = 0, h = 0;
    char format[16] = "";
    ASSERT_EQ(std::sscanf(size.c_str(), "%15s %d %d", format, &w, &h), 3) << size;
    EXPECT_STREQ(format, "PNG");
    // The bitmap renderer of the exports: two inches by one at 100 dpi with
    // the margin of two pixels, the width widened to whole 4-pixel groups.
    EXPECT_EQ(w, 204);
    EXPECT_EQ(h, 102);
}

// A PNG that another program puts on the clipboard pastes as one bitmap
// element holding its pixels.
TEST_F(GraphClipboardX11, APngOfAnotherProgramPastesAsABitmapElement) {
    const std::string png = (dir / "other.png").string();
    ASSERT_EQ(runPumping("convert -size 4x3 xc:'#FF0000' -fill '#0000FF' -draw 'point 1,1' PNG24:'" + png + "'"), "");
    ASSERT_EQ(runPumping("xclip -selection clipboard -t image/png -i '" + png + "' >/dev/null 2>&1"), "");
    x11test::pumpFor(std::chrono::milliseconds(100));
    ASSERT_EQ(pasteFromClipboard(d), 1);
    ASSERT_EQ(countRecords(d->elements, 1), 1);
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, 1));
    ASSERT_EQ(e->type, elementtype::bitmap);
    const PixelImage& image = reinterpret_cast<BitmapElement*>(e)->image;
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 3);
    ASSERT_EQ(image.bitsPerPixel, 24);
    // Blue, green, red per pixel, the bottom row first.
    const uint8_t* bottomLeft = image.data;
    EXPECT_EQ(bottomLeft[0], 0);
    EXPECT_EQ(bottomLeft[2], 255);
    const uint8_t* middle = image.data + image.bytesPerRow + 3;
    EXPECT_EQ(middle[0], 255);
    EXPECT_EQ(middle[2], 0);
}

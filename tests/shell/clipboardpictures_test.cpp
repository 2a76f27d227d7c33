// The pictures that Copy in a graph window of the started program offers on
// the clipboard: the bitmap and the metafile rendered by the graph export's
// renderers from the copied elements alone, read back from the clipboard as
// a reader of the formats gets them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/files/paths.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/clipboardpaste.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/grouping.h"
#include "graph/editor/selection.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/importplacement.h"
#include "framework/files/streamfile.h"
#include "automation/pipeserver.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "tests/graphics/drivers/record_walkers.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {

constexpr int16_t kCopyCommand = 55;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The format read from the open clipboard into its exchange file; the
// file's bytes ("" when the clipboard does not hand it out).
std::string clipboardFile(const char* format) {
    char path[kMaxPath] = "";
    if (!getClipboardData(path, format, 0)) return "";
    const std::string bytes = readBytes(path);
    fs::remove(path);
    return bytes;
}

// The header fields of a bitmap file (a Windows or OS/2 2.0 header).
struct BitmapHeader {
    uint32_t bitsOffset = 0;
    int32_t width = 0, height = 0;
    int bitsPerPixel = 0;
};

BitmapHeader headerOf(const std::string& b) {
    BitmapHeader h;
    if (b.size() < 30 || b.compare(0, 2, "BM") != 0) return h;
    h.bitsOffset = walkers::u32(b, 10);
    h.width = static_cast<int32_t>(walkers::u32(b, 18));
    h.height = static_cast<int32_t>(walkers::u32(b, 22));
    h.bitsPerPixel = walkers::u16(b, 28);
    return h;
}

// The blue, green and red bytes of a 24-bit pixel, x from the left, y
// from the top.
uint32_t pixel24(const std::string& b, const BitmapHeader& h, int32_t x, int32_t y) {
    const size_t stride = (static_cast<size_t>(h.width) * 3 + 3) / 4 * 4;
    const size_t at = h.bitsOffset + static_cast<size_t>(h.height - 1 - y) * stride + static_cast<size_t>(x) * 3;
    if (at + 3 > b.size()) return 0xFFFFFFFF;
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16;
}

class ClipboardPictures : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-clippictures-" + std::to_string(std::random_device{}()));

    void SetUp() override {
        ::unsetenv("DISPLAY");
        fs::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        started = true;
        kept = programSettings;
        stopPipeServer();
        installMessageRecorder();
        clearShownMessages();
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(frame, nullptr);
        d = graphDocumentOf(frame);
        win::test::processPending();
    }
    void TearDown() override {
        programSettings.clipboardBitmapMode = kept.clipboardBitmapMode;
        programSettings.clipboardResolution = kept.clipboardResolution;
        programSettings.renderMetafile = kept.renderMetafile;
        programSettings.renderBitmap = kept.renderBitmap;
        if (d) d->modified = 0;
        if (started) endProgram();
        ::unsetenv("QAVOTMP");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    GraphElement* addRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t lineWidth, ColourRecord colour = {}) {
        ElementLineAttr line{};
        line.width = lineWidth;
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = 1;
        fill.colour = colour;
        const RectParams p{x1, y1, x2, y2, &line, &fill, nullptr};
        return static_cast<GraphElement*>(createElement(elementtype::rectangle, d, &p));
    }
    // The union of the elements' bounds with their line widths.
    static Rect boundsOf(const std::vector<GraphElement*>& elements) {
        Rect out{};
        for (size_t i = 0; i < elements.size(); ++i) {
            Rect r{};
            getElementBounds(elements[i], &r);
            if (i == 0)
                out = r;
            else
                unionRect(&out, out, r);
        }
        return out;
    }
    bool started = false;
    ProgramSettings kept{};
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
};

} // namespace

// Copy offers the bitmap and the metafile beside the program's own format;
// read back, the bitmap has the size of the copied elements at the
// clipboard's resolution with the export's margin and widened rows, at the
// clipboard's depth, and the metafile's fields walk from its begin to its
// end with the elements' size in its descriptor.
TEST_F(ClipboardPictures, CopyOffersTheExportRenderersBitmapAndMetafileOfTheSelection) {
    // Two inches by one and a bit, a wide outline, and one that stays behind.
    GraphElement* a = addRect(0, 0, 25400, 27000, 400);
    GraphElement* b = addRect(25400, 0, 50800, 13000, 0);
    ASSERT_NE(addRect(-90000, -90000, -80000, -80000, 0), nullptr);
    deselectAll(d);
    setElementSelected(d, a, 1);
    setElementSelected(d, b, 1);
    const Rect box = boundsOf({a, b});
    ASSERT_GT(box.w, 50800);

    struct Case {
        int16_t mode;
        int16_t resolution;
        int bits;
    };
    // The modes of the preferences; 16 bits, which bitmaps in memory do not
    // offer, come out as true colour.
    for (const Case c : {Case{4, 100, 24}, Case{0, 150, 1}, Case{2, 72, 8}, Case{1, 90, 4}, Case{3, 60, 24}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.resolution) + " dpi");
        programSettings.renderBitmap = 1;
        programSettings.renderMetafile = 1;
        programSettings.clipboardBitmapMode = c.mode;
        programSettings.clipboardResolution = c.resolution;
        ASSERT_EQ(sendWindowMessage(d->viewWindow, qplmsg::command, kCopyCommand, 0), 1);
        win::test::processPending();
        EXPECT_TRUE(isClipboardFormatAvailable(kClipBitmap));
        EXPECT_TRUE(isClipboardFormatAvailable(kClipMetafile));
        EXPECT_TRUE(isClipboardFormatAvailable(kGraphClipboardFormat));

        ASSERT_EQ(openClipboard(), 1);
        const std::string bitmap = clipboardFile(kClipBitmap);
        const std::string metafile = clipboardFile(kClipMetafile);
        closeClipboard();

        const BitmapHeader h = headerOf(bitmap);
        const int rows = static_cast<int>(std::lround(box.h * double(c.resolution) / 25400)) + 2;
        int width = static_cast<int>(std::lround(box.w * double(c.resolution) / 25400)) + 2;
        if (c.bits == 24) width = (width + 3) / 4 * 4;
        width = (c.bits * width + 31) / 32 * 32 / c.bits;
        EXPECT_EQ(h.width, width);
        EXPECT_EQ(h.height, rows);
        EXPECT_EQ(h.bitsPerPixel, c.bits);
        if (c.bits == 24) {
            // The margin and the widened rows are white, the filled box is
            // black, and the element that stayed behind is not drawn.
            EXPECT_EQ(pixel24(bitmap, h, width - 1, 0), 0xFFFFFFu);
            EXPECT_EQ(pixel24(bitmap, h, width - 1, rows - 1), 0xFFFFFFu);
            EXPECT_EQ(pixel24(bitmap, h, width / 4, rows / 2), 0u);
        }

        const std::vector<uint8_t> bytes(metafile.begin(), metafile.end());
        const std::vector<walkers::Field> fields = walkers::readFields(bytes);
        ASSERT_GT(fields.size(), 4u);
        EXPECT_EQ(fields.front().type, 0xA8A8u); // begin document
        EXPECT_EQ(fields.back().type, 0xA9A8u);  // end document
        bool described = false;
        size_t segmentBytes = 0;
        for (const walkers::Field& f : fields) {
            if (f.type == 0xEEBB) segmentBytes += f.data.size();
            if (f.type != 0xA6BB || f.data.size() < 43) continue;
            // The picture's size in twips, truncated: the copied elements'.
            const std::string data(f.data.begin(), f.data.end());
            EXPECT_EQ(static_cast<int32_t>(walkers::u32(data, 31)), box.w * 1440 / 25400);
            EXPECT_EQ(static_cast<int32_t>(walkers::u32(data, 39)), box.h * 1440 / 25400);
            described = true;
        }
        EXPECT_TRUE(described);
        EXPECT_GT(segmentBytes, 20u);
    }
    EXPECT_TRUE(shownMessageIds().empty());
}

// With the pictures switched off in the preferences only the program's own
// format is offered.
TEST_F(ClipboardPictures, PicturesSwitchedOffAreNotOffered) {
    GraphElement* a = addRect(0, 0, 25400, 25400, 0);
    deselectAll(d);
    setElementSelected(d, a, 1);
    programSettings.renderBitmap = 0;
    programSettings.renderMetafile = 0;
    ASSERT_EQ(sendWindowMessage(d->viewWindow, qplmsg::command, kCopyCommand, 0), 1);
    win::test::processPending();
    EXPECT_FALSE(isClipboardFormatAvailable(kClipBitmap));
    EXPECT_FALSE(isClipboardFormatAvailable(kClipMetafile));
    EXPECT_TRUE(isClipboardFormatAvailable(kGraphClipboardFormat));
}

namespace {

// The members of a group and their union of bounds.
struct Members {
    int count = 0;
    int shapes = 0;
    Rect bounds{};
};

int addMember(GraphDocument*, GraphElement* e, void* data) {
    auto* m = static_cast<Members*>(data);
    Rect r{};
    getElementBounds(e, &r);
    if (m->count++ == 0)
        m->bounds = r;
    else
        unionRect(&m->bounds, m->bounds, r);
    m->shapes += e->type == elementtype::openPolyline || e->type == elementtype::polyline;
    return 0;
}

// The files in `dir` itself.
int filesIn(const fs::path& dir) {
    int n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// The program's picture import with the metafile's work file cut short
// before it is read.
int16_t importDamagedPicture(GraphDocument* d, const char* format, const char* path) {
    fs::resize_file(path, 40);
    return importPastedPicture(d, format, path);
}

// The document's elements drawn into a 24-bit memory bitmap at 150 dpi, as
// the bytes of the bitmap file.
std::string drawnBitmap(GraphDocument* d, const fs::path& path) {
    StreamFile stream{};
    if (createStream(&stream, path.c_str()) != 1) return "";
    const int16_t drawn = exportWindowsBmp(d, &stream, path.c_str(), 4, 150);
    closeStream(&stream);
    const std::string bytes = drawn == 1 ? readBytes(path) : "";
    fs::remove(path);
    return bytes;
}

// Pixels of two 24-bit bitmaps of one size off by more than 24 in a channel,
// the best of the shifts by a pixel either way (the border left out); -1
// when the sizes differ.
int64_t pixelsOff(const std::string& a, const std::string& b) {
    const BitmapHeader ha = headerOf(a), hb = headerOf(b);
    if (ha.width != hb.width || ha.height != hb.height || ha.bitsPerPixel != 24 || hb.bitsPerPixel != 24) return -1;
    int64_t best = INT64_MAX;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            int64_t off = 0;
            for (int32_t y = 1; y + 1 < ha.height; ++y)
                for (int32_t x = 1; x + 1 < ha.width; ++x) {
                    const uint32_t p = pixel24(a, ha, x, y), q = pixel24(b, hb, x + dx, y + dy);
                    for (int shift = 0; shift < 24; shift += 8)
                        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 24) {
                            ++off;
                            break;
                        }
                }
            best = std::min(best, off);
        }
    return best;
}

} // namespace

// A selection copied and pasted as the clipboard's metafile comes back as
// one group of its shapes with the selection's size and picture; the work
// file of the paste is gone afterwards.
TEST_F(ClipboardPictures, ACopiedSelectionPastesBackFromTheMetafile) {
    GraphElement* a = addRect(0, 0, 25400, 27000, 400, {40, 120, 220, 0});
    GraphElement* b = addRect(25400, 0, 50800, 13000, 0, {230, 160, 0, 0});
    deselectAll(d);
    setElementSelected(d, a, 1);
    setElementSelected(d, b, 1);
    const Rect box = boundsOf({a, b});
    const std::string source = drawnBitmap(d, dir / "source.bmp");
    ASSERT_FALSE(source.empty());
    programSettings.renderMetafile = 1;
    ASSERT_EQ(sendWindowMessage(d->viewWindow, qplmsg::command, kCopyCommand, 0), 1);
    win::test::processPending();
    ASSERT_TRUE(isClipboardFormatAvailable(kClipMetafile));
    const int before = countRecords(d->elements, 1);
    const int files = filesIn(dir);

    ASSERT_EQ(pasteClipboardFormat(d, kClipMetafile), 1);
    auto* group = static_cast<GraphElement*>(getRecord(d->elements, countRecords(d->elements, 1)));
    ASSERT_EQ(group->type, elementtype::group);
    EXPECT_EQ(group->groupNumber, 0);
    Members m;
    forEachMember(d, reinterpret_cast<GroupElement*>(group), addMember, &m);
    EXPECT_EQ(countRecords(d->elements, 1), before + m.count + 1);
    EXPECT_GE(m.shapes, 2);
    // The size of the copied rectangles within a twip and their lines.
    EXPECT_NEAR(m.bounds.w, box.w, 450);
    EXPECT_NEAR(m.bounds.h, box.h, 450);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(filesIn(dir), files);

    // Drawn alone into a memory bitmap (its members, since the group reaches
    // out by their widest line), the pasted copy is the selection's picture
    // within 0.1 % of the pixels.
    removeElement(d, a);
    removeElement(d, b);
    deselectAll(d);
    selectAll(d, 0);
    ASSERT_EQ(ungroupSelection(d), 1);
    deselectAll(d);
    const std::string pasted = drawnBitmap(d, dir / "pasted.bmp");
    const BitmapHeader h = headerOf(source);
    ASSERT_GT(h.width, 100);
    const int64_t off = pixelsOff(source, pasted);
    EXPECT_GE(off, 0) << "sizes " << h.width << " x " << h.height << " and " << headerOf(pasted).width << " x "
                      << headerOf(pasted).height;
    EXPECT_LE(off, int64_t{h.width} * h.height / 1000) << "of " << h.width << " x " << h.height;
}

// A damaged metafile from the clipboard is reported with its work file's
// path and pastes nothing; the work file is removed.
TEST_F(ClipboardPictures, ADamagedClipboardMetafileIsReportedAndPastesNothing) {
    GraphElement* a = addRect(0, 0, 25400, 27000, 400);
    deselectAll(d);
    setElementSelected(d, a, 1);
    programSettings.renderMetafile = 1;
    ASSERT_EQ(sendWindowMessage(d->viewWindow, qplmsg::command, kCopyCommand, 0), 1);
    win::test::processPending();
    const GraphCommandOps* programOps = getGraphCommandOps();
    ASSERT_NE(programOps, nullptr);
    GraphCommandOps injected = *programOps;
    injected.importClipboardPicture = importDamagedPicture;
    setGraphCommandOps(&injected);
    const int before = countRecords(d->elements, 1);
    const int files = filesIn(dir);
    clearShownMessages();
    EXPECT_EQ(pasteClipboardFormat(d, kClipMetafile), 0);
    setGraphCommandOps(programOps);
    EXPECT_EQ(countRecords(d->elements, 1), before);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::fileDamaged);
    ASSERT_EQ(shownMessages()[0].args.size(), 1u);
    EXPECT_EQ(fs::path(shownMessages()[0].args[0]).parent_path(), dir);
    EXPECT_FALSE(fs::exists(shownMessages()[0].args[0]));
    EXPECT_EQ(filesIn(dir), files);
}

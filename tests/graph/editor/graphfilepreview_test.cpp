// The preview of graph files in the file dialogs: the image of the preview
// chunk, files without one, files that are not graph files, and how each is
// drawn.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "framework/files/chunkfile.h"
#include "graph/editor/graphfilepreview.h"
#include "graphics/imagefile.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graph/editor/previewfile_fixture.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

// Frees the pixel data before the header, because the header holds the only pointer to that data.
// Null is accepted, so a loop can call this for cases that yield no image.
void release(PixelImage* image) {
    if (!image) return;
    freeImageData(image);
    freeMem(image);
}

} // namespace

// Captures both channels a preview can use: the messages shown and the drawing calls made on the
// recording device. The test framework builds a new fixture object for each test, so files written
// to the scratch directory by one test are not in the way of another.
class GraphPreviewTest : public RecordingVgcTest {
protected:
    void SetUp() override {
        installMessageRecorder();
        RecordingVgcTest::SetUp();
    }
    ScratchDir dir;
};

TEST_F(GraphPreviewTest, TheFirstPreviewChunkIsReadWhereverItStands) {
    const struct {
        const char* name;
        std::vector<int16_t> tags;
        int16_t found;
        // Cases that give no height get 20 rows. The last one sets 0: its chunk with tag 1 is
        // present, yet the result must be the same as for a file without that chunk.
        int32_t height = 20;
    } cases[] = {
        {"first", {1, 7, 11}, 1},    {"behind other chunks", {7, 8, 1, 11}, 1},    {"none", {7, 8, 11}, 0},
        {"no chunks at all", {}, 0}, {"a picture without rows", {1, 7, 11}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("g.qgf");
        writeGraphFixture(path, c.tags, 30, c.height);
        clearShownMessages();
        // Starts from a non-null value so that the null expected below can only have been stored
        // by the reader itself.
        PixelImage* image = reinterpret_cast<PixelImage*>(1);
        EXPECT_EQ(readGraphPreview(path.c_str(), &image), c.found);
        // A graph file without a preview is an ordinary result and stays silent, unlike the
        // missing and foreign files of the next test.
        EXPECT_TRUE(shownMessageIds().empty());
        if (c.found) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->width, 30);
            EXPECT_EQ(image->height, 20);
            EXPECT_EQ(image->data[0], 0x5A);
        } else {
            EXPECT_EQ(image, nullptr);
        }
        release(image);
    }
}

TEST_F(GraphPreviewTest, MissingAndForeignFilesAreReportedWithTheirPath) {
    // This file exists and can be opened, so it is its content that must be refused, with a
    // different message from that of a missing file.
    const std::string foreign = dir.write("text.qgf", "not a graph at all");
    const struct {
        std::string path;
        StringId message;
    } cases[] = {
        {dir.file("missing.qgf"), ids::graph::fileCannotOpen},
        {foreign, ids::grapheditor::notGraphFile},
    };
    for (const auto& c : cases) {
        clearShownMessages();
        PixelImage* image = nullptr;
        EXPECT_EQ(readGraphPreview(c.path.c_str(), &image), 0);
        EXPECT_EQ(image, nullptr);
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].id, c.message);
        EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{c.path});
    }
}

TEST_F(GraphPreviewTest, ThePreviewIsCentredOnWhiteAndAFileWithoutOneIsGrey) {
    Vgc* vgc = open(kDeviceGem, kRecordingDriver);
    ASSERT_NE(vgc, nullptr);
    writeGraphFixture(dir.file("small.qgf"), {1, 11}, 30, 20);
    writeGraphFixture(dir.file("plain.qgf"), {7, 11}, 0, 0);
    writeGraphFixture(dir.file("big.mtl"), {1}, 300, 200);
    // Holds the same preview chunk as small.qgf, so its grey box below shows that the file name
    // decides before the content counts.
    writeGraphFixture(dir.file("picture.txt"), {1}, 30, 20);
    const struct {
        const char* name;
        int32_t boxRight, boxTop; // the filled box's far corner
        uint8_t red;
        // For small.qgf, x is the area's left edge 10, an inset of 3 and half the spare width,
        // (100 - 30) / 2 = 35, giving 48; y is 0 + 1 + (60 - 20) / 2 = 21. The 300 by 200 picture
        // exceeds the area, so it gets no centring offset and keeps its full size at 13, 1.
        std::vector<int64_t> image; // x, y, w, h of the image; empty: none
    } cases[] = {
        {"small.qgf", 110, 60, 255, {10 + 3 + 35, 0 + 1 + 20, 30, 20}},
        {"big.mtl", 110, 60, 255, {13, 1, 300, 200}},
        {"plain.qgf", 113, 63, 222, {}},
        // Only graph documents and templates are asked for a preview.
        {"picture.txt", 113, 63, 222, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        // The call answers 1 with or without a preview, so the two outcomes are told apart by the
        // recorded calls.
        EXPECT_EQ(drawGraphFilePreview(dir.file(c.name).c_str(), vgc, 10, 0, 100, 60, nullptr), 1);
        const auto boxes = recorder.callsOf("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].fill.colour.red, c.red);
        EXPECT_EQ(boxes[0].fill.kind, kFillSolid);
        const auto images = recorder.callsOf("image");
        if (c.image.empty()) {
            EXPECT_TRUE(images.empty());
            continue;
        }
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(std::vector<int64_t>(images[0].values.begin(), images[0].values.begin() + 4), c.image);
    }
}

// Graph files from elsewhere whose preview declares a huge picture in a few
// bytes of run-length or raw data (tests/fixtures/graph/make_hostile_previews.py),
// and a FIFO: the Open dialog shows them without a preview at once, reading
// no more than the image header.
TEST_F(GraphPreviewTest, HugePreviewsAndFifosShowAsNoPreviewAtOnce) {
    const std::string script = std::string(QAVO_FIXTURES) + "/graph/make_hostile_previews.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.file("") + "'").c_str()), 0);
    const std::string fifo = dir.file("fifo.qgf");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
    // owner may read it, so the expected cannotOpen does not come from its permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Vgc* vgc = open(kDeviceGem, kRecordingDriver);
    ASSERT_NE(vgc, nullptr);
    const struct {
        const char* name;
        PreviewRead read;
    } cases[] = {
        {"rle-0.5mb.qgf", PreviewRead::tooLarge}, {"rle-2.1mb.qgf", PreviewRead::tooLarge},
        {"rle-8.5mb.qgf", PreviewRead::tooLarge}, {"raw-8mb.qgf", PreviewRead::tooLarge},
        {"fifo.qgf", PreviewRead::cannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock covers both the direct read and the drawing, which together must stay under
        // one second.
        const auto start = std::chrono::steady_clock::now();
        PixelImage* image = reinterpret_cast<PixelImage*>(1);
        EXPECT_EQ(readGraphPreviewQuietly(dir.file(c.name).c_str(), &image), c.read);
        EXPECT_EQ(image, nullptr);
        recorder.clear();
        EXPECT_EQ(drawGraphFilePreview(dir.file(c.name).c_str(), vgc, 10, 0, 100, 60, nullptr), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_TRUE(recorder.callsOf("image").empty());
        const auto boxes = recorder.callsOf("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].fill.colour.red, 222) << "the grey of no preview";
    }
}

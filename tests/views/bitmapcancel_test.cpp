// Cancelling a bitmap file write in the progress box: every writer answers
// -1 and leaves a cut file; the export removes it.
#include "dialog_fixture.h"

#include <filesystem>
#include <random>
#include <vector>

#include "framework/files/streamfile.h"
#include "graphics/bitmapfile.h"
#include "graphics/drivers/bitmapexport.h"
#include "resources/stringids.h"

namespace fs = std::filesystem;

namespace {

// Each object gets its own directory, named with a random number, so runs side by side don't share
// files. The destructor uses the remove_all overload that takes an error_code, since an exception
// leaving a destructor would end the program.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("qavo-cancel-" + std::to_string(std::random_device{}()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

class BitmapCancelTest : public DialogTest {
protected:
    // A box whose Cancel button is clicked and the question answered Yes.
    static ProgressBox* cancelledBox() {
        setMessageAnswer(0);
        ProgressBox* box = openProgressBox(nullptr, "Exporting", 0);
        if (!box) return nullptr;
        // Messages left from opening the box are drained before the click is queued. The click
        // then stays in the queue until the code that writes the file pumps messages, so the
        // cancel falls inside the write.
        win::test::processPending();
        win::test::queueClick(centreOf(&box->form, progressitem::cancel));
        return box;
    }
};

TEST_F(BitmapCancelTest, EveryWriterAnswersMinusOneAndLeavesACutFile) {
    TempDir dir;
    const int32_t width = 400, height = 300, bytesPerRow = 400;
    std::vector<uint8_t> bits(size_t(bytesPerRow) * height, 0x5A);
    std::vector<int32_t> palette(256, 0x123456);
    const struct {
        BitmapWriter writer;
        const char* name;
    } cases[] = {{writeTiff, "c.tif"},
                 {writeBmp, "c.bmp"},
                 {writePcx, "c.pcx"},
                 {writeImageFile, "c.img"},
                 {writeOs2Bmp, "c.os2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each writer starts with an empty record, so the comparison at the end of the round means
        // that exactly one question was asked.
        clearShownMessages();
        ProgressBox* box = cancelledBox();
        ASSERT_NE(box, nullptr);
        const std::string path = (dir.path / c.name).string();
        StreamFile s{};
        ASSERT_TRUE(createStream(&s, path.c_str()));
        BitmapFileInfo info{bits.data(), palette.data(), width, height, bytesPerRow, 8, 80, 80, 0, 0};
        EXPECT_EQ(c.writer(&s, path.c_str(), box, &info), kBitmapCancelled);
        closeStream(&s);
        closeProgressBox(box);
        // 400 * 300 is 120000 bytes of pixels, so the file must stay below 60000.
        EXPECT_LT(fs::file_size(path), size_t(bytesPerRow) * height / 2) << "the rows stop at the cancel";
        if (c.writer == writeBmp) {
            EXPECT_EQ(info.status, kBitmapStatusCancelled);
        }
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::stopOperation});
    }
}

// The export removes the cut file; a box whose question is answered No lets
// the file be written whole.
TEST_F(BitmapCancelTest, TheExportRemovesACancelledFile) {
    TempDir dir;
    VectorPage page{};
    page.unitsPerInch = 80;
    page.width = 400;
    page.height = 300;
    const std::string path = (dir.path / "page.bmp").string();
    ProgressBox* box = cancelledBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(exportBitmap(path.c_str(), writeBmp, {8, 80, 80, 0}, page, box), kBitmapCancelled);
    closeProgressBox(box);
    EXPECT_FALSE(fs::exists(path));

    box = cancelledBox();
    // Set after cancelledBox, which sets the answer to Yes itself. The click is still waiting in
    // the queue, so the question comes up during the export and gets this No.
    setMessageAnswer(1); // No: go on
    EXPECT_EQ(exportBitmap(path.c_str(), writeBmp, {8, 80, 80, 0}, page, box), kBitmapWritten);
    closeProgressBox(box);
    // 54 bytes of headers, 256 palette entries of 4 bytes and 120000 pixel bytes make 121078; a
    // width of 400 divides by 4, so the rows need no padding.
    EXPECT_EQ(fs::file_size(path), size_t(54 + 1024 + 400 * 300));
}

} // namespace

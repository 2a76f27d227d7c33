// The file preview: text files, QTF files with and without comment, damaged
// files, and the preview painted into a memory bitmap against a golden image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "resources/stringids.h"
#include "table/filepreview.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {

// Writes text and table files into a temporary directory made for each test, and checks what
// readFilePreview and paintFilePreview make of them. The helpers write and table return the path
// of a finished file, and readFilePreview fills the shared lines and count, so a test checks both
// before its next call. The damage test also reads the recorded message boxes, which SetUp clears.
// The last test paints into a memory bitmap, saves it as a PPM file and has ImageMagick compare
// that with the golden image.
class FilePreviewTest : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<std::string> lines;
    int32_t count = -1;

    void SetUp() override {
        // A static local opens the library once per process, while the assertion below still runs
        // for every test.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        std::random_device rd;
        dir = fs::temp_directory_path() / ("qavo-preview-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        clearShownMessages();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps CR, LF and NUL bytes as given.
        std::ofstream((dir / name), std::ios::binary) << bytes;
        return (dir / name).string();
    }
    // A QTF file of a table of `lines` x `columns` (one cell filled at the
    // far corner) with the comment, or none.
    std::string table(const std::string& name, int32_t tableLines, int32_t columns, const std::string& comment) {
        TableDocument* doc = newTableDocument();
        // Cell indexes start at 0: for 5 lines and 3 columns cell (4, 2) is filled, and that one
        // cell gives the table its full size.
        setCellText(doc, tableLines - 1, columns - 1, "x", 0);
        if (!comment.empty()) {
            resizeArray(&doc->comment, static_cast<int32_t>(comment.size() + 1));
            std::memcpy(doc->comment.data, comment.c_str(), comment.size() + 1);
        }
        const std::string path = (dir / name).string();
        // ASSERT_EQ returns void and would not compile in a function that returns a string.
        // EXPECT_EQ also lets the document be deleted after a failed write.
        EXPECT_EQ(writeTableFile(doc, path.c_str()), 1);
        deleteTableDocument(doc);
        return path;
    }
};

TEST_F(FilePreviewTest, TextLinesAreCutAtTheWidthAndEndAtAnyLineEnd) {
    const std::string longLine = "0123456789012345678901234567890123456789-rest of the long line";
    const std::string path =
        write("DATA.TXT", longLine + "\r\nsecond\rthird\nfourth\r\n\r\nsixth" + std::string(1, '\0') + "seventh\n");
    ASSERT_EQ(readFilePreview(path.c_str(), &lines, 16, 38, &count), 1);
    // The width of 38 leaves room for 37 characters. The rest of the long line is dropped, not
    // carried over into lines[1].
    EXPECT_EQ(lines[0], longLine.substr(0, 37));
    EXPECT_EQ(lines[1], "second");
    EXPECT_EQ(lines[2], "third");
    EXPECT_EQ(lines[3], "fourth");
    // CR LF counts as one line end, so the two pairs after "fourth" give a single empty line.
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "sixth");
    EXPECT_EQ(lines[6], "seventh");
    EXPECT_EQ(count, 6) << "the index of the last line filled";

    std::string many;
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(readFilePreview(write("MANY.TXT", many).c_str(), &lines, 16, 38, &count), 1);
    EXPECT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[15], "line 15");
    EXPECT_EQ(count, 15);
}

TEST_F(FilePreviewTest, TableShowsItsCountsAndComment) {
    ASSERT_EQ(readFilePreview(table("NONE.QTF", 5, 3, "").c_str(), &lines, 16, 38, &count), 1);
    EXPECT_EQ(lines[0], "Columns: 3, Lines: 5");
    EXPECT_EQ(lines[1], getResString(ids::table::previewNoComment));
    // For a table, count is the number of lines filled, here 2, whereas for a text file it is the
    // index of the last one.
    EXPECT_EQ(count, 2);

    // The literal is split after \x81 because a hex escape takes in every hex digit that follows,
    // and the "be" of "ber" would become part of it.
    const std::string comment = "Messwerte \x81"
                                "ber 40 Zeichen hinaus, in drei Zeilen geschnitten: Ende";
    ASSERT_EQ(readFilePreview(table("SOME.QTF", 2, 2, comment).c_str(), &lines, 16, 38, &count), 1);
    EXPECT_EQ(lines[0], "Columns: 2, Lines: 2");
    EXPECT_EQ(lines[1], comment.substr(0, 37));
    // The comment has 66 characters, so the second piece holds the remaining 29.
    EXPECT_EQ(lines[2], comment.substr(37, 37));
    EXPECT_EQ(count, 3);

    // Only as many lines as there are buffers.
    ASSERT_EQ(readFilePreview(table("LONG.QTF", 2, 2, std::string(5000, 'c')).c_str(), &lines, 4, 10, &count), 1);
    EXPECT_EQ(lines.size(), 4u);
    // A width of 10 keeps 9 characters a line. The counts take the first of the four buffers,
    // which leaves three for the comment.
    EXPECT_EQ(lines[3], std::string(9, 'c'));
    EXPECT_EQ(count, 4);
}

TEST_F(FilePreviewTest, DamagedOrMissingFilesSaySo) {
    const std::string path = table("CUT.QTF", 3, 3, "a comment");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Cut inside the size record.
    ASSERT_EQ(readFilePreview(write("C1.QTF", bytes.substr(0, 14)).c_str(), &lines, 16, 38, &count), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
    // The next check compares the whole list, so the message about the damaged file has to go
    // first.
    clearShownMessages();
    EXPECT_EQ(readFilePreview((dir / "NONE.TXT").c_str(), &lines, 16, 38, &count), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
    // Every prefix reads or fails cleanly.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const int16_t result = readFilePreview(write("P.QTF", bytes.substr(0, n)).c_str(), &lines, 16, 38, &count);
        EXPECT_TRUE(result == 0 || result == 1);
        EXPECT_LE(count, 16);
    }
}

TEST_F(FilePreviewTest, PaintedPreviewMatchesTheGoldenImage) {
    constexpr int32_t kWidth = 300, kHeight = 260;
    installScreenDriver();
    initVgcDrivers();
    registerGpiDrivers();
    gpi::Surface* surface = gpi::createSurface(kWidth, kHeight);
    gpi::PresSpace* ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kWidth, kHeight}));
    Vgc* screen = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), ps, nullptr);
    ASSERT_NE(screen, nullptr);
    BitmapDescription d{24, 96, 96, kWidth, kHeight};
    Vgc* bitmap = openVgc(kDeviceMemoryBitmap, 0, nullptr, &d);
    ASSERT_NE(bitmap, nullptr);
    setVgcMapping(bitmap, 0, 0, 96, 96); // pixels, y down from the top
    setVgcRounding(bitmap, 1);

    const std::string qtf = table("PREVIEW.QTF", 12, 4,
                                  "Temperatur und Druck, gemessen im M\x84rz \x81"
                                  "ber "
                                  "drei Wochen; die Spalte 3 ist korrigiert.");
    EXPECT_EQ(paintFilePreview(qtf.c_str(), bitmap, 10, 10, kWidth - 20, kHeight - 20), 1);
    EXPECT_EQ(paintFilePreview((dir / "PICTURE.QGF").c_str(), bitmap, 0, 0, 10, 10), 0) << "not a previewed type";

    const fs::path out = dir / "preview.ppm";
    {
        BitmapBits bits{};
        ASSERT_EQ(sendVgcEscape(bitmap, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)), 1);
        ASSERT_NE(bits.bits, nullptr);
        const int32_t rowBytes = (kWidth * 3 + 3) / 4 * 4;
        // The enclosing block closes this stream, so the image is fully on disk before ImageMagick
        // opens it.
        std::ofstream ppm(out, std::ios::binary);
        ppm << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        // The bitmap stores its bottom row first and PPM its top row first, so the rows are
        // written from the last to the first.
        for (int32_t y = kHeight - 1; y >= 0; --y) {
            const uint8_t* row = bits.bits + size_t(y) * size_t(rowBytes);
            for (int32_t x = 0; x < kWidth; ++x) {
                // Each pixel is stored as blue, green, red, and PPM wants red first.
                const char rgb[3] = {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
                ppm.write(rgb, 3);
            }
        }
        sendVgcEscape(bitmap, kEscapeFreeBits, 0);
    }
    closeVgc(bitmap);
    closeVgc(screen);
    shutdownVgcDrivers();
    gpi::closePresSpace(ps);
    gpi::destroySurface(surface);

    const fs::path golden = fs::path(QAVO_FIXTURES) / "table" / "preview_golden.png";
    ASSERT_TRUE(fs::exists("/usr/bin/convert") && fs::exists("/usr/bin/compare"))
        << "ImageMagick is missing (run ./setup)";
    // With this variable set, the golden image is replaced before the comparison, which then
    // compares the new picture with itself.
    if (std::getenv("QAVO_UPDATE_GOLDEN"))
        std::system(("/usr/bin/convert '" + out.string() + "' '" + golden.string() + "'").c_str());
    // The AE metric counts the pixels that differ by more than the fuzz. compare prints that
    // number to stderr, hence the redirection into the pipe.
    const std::string command =
        "/usr/bin/compare -metric AE -fuzz 20% '" + golden.string() + "' '" + out.string() + "' null: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    const int status = pclose(pipe);
    const std::string answer(buffer, n);
    // pclose returns a wait status, in which exit code 1 appears as 256. compare exits with 1 when
    // the images differ, which is still acceptable here, and with 2 on an error.
    EXPECT_TRUE(status == 0 || status == 256) << answer;
    // The limit is 300 * 260 / 500 = 156 pixels.
    EXPECT_LE(std::atof(answer.c_str()), kWidth * kHeight / 500) << "pixels off the golden image: " << answer;
}

} // namespace

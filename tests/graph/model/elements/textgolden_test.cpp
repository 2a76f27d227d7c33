// A rotated rich text element with margins, outline and fill drawn into a
// memory bitmap, compared with a golden image.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "graph/model/elementdispatch.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "tests/graph/model/elements/text_fixture.h"

namespace {

namespace fs = std::filesystem;
using graphtest::StandInDocument;
using texttest::kBitmapHeight;
using texttest::kBitmapWidth;
using texttest::TextElementTest;

// The bitmap's bits as a binary PPM file (rows top-down, RGB).
bool writePpm(Vgc* bitmap, const fs::path& path) {
    BitmapBits bits{};
    // The escape fills `bits` through its address passed as an integer. A result other than 1, or
    // a null pixel pointer, ends the function before the output file is created.
    if (sendVgcEscape(bitmap, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) != 1 || !bits.bits) return false;
    // Rows in the bitmap are padded to a multiple of four bytes: a width of 5 would need 15 bytes
    // and take 16. Stepping by width times 3 would shear the image.
    const int32_t rowBytes = (kBitmapWidth * 3 + 3) / 4 * 4;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kBitmapWidth << " " << kBitmapHeight << "\n255\n";
    // The bitmap holds its bottom row first, while PPM wants the top row first, so the rows are
    // walked from the last to the first.
    for (int32_t y = kBitmapHeight - 1; y >= 0; --y) {
        const uint8_t* row = bits.bits + size_t(y) * size_t(rowBytes);
        for (int32_t x = 0; x < kBitmapWidth; ++x) {
            // Pixels lie in memory as blue, green, red; the order is turned round for PPM.
            const char rgb[3] = {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
            out.write(rgb, 3);
        }
    }
    sendVgcEscape(bitmap, kEscapeFreeBits, 0);
    // A stream stays in its failed state, so this one test also covers a failed open and an
    // earlier failed write.
    return bool(out);
}

// Pixels that differ by more than the fuzz between the image and the golden one.
double differingPixels(const fs::path& image, const fs::path& golden) {
    // compare prints the metric on stderr, so 2>&1 brings it into the pipe; null: discards the
    // difference picture.
    const std::string command =
        "/usr/bin/compare -metric AE -fuzz 20% '" + golden.string() + "' '" + image.string() + "' null: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 1e9;
    char buffer[256] = {};
    const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    const int status = pclose(pipe);
    // pclose gives a wait status, in which exit code 1 appears as 256. compare exits with 1 when
    // the images merely differ, so the count is still valid then; other codes mean that no
    // comparison took place, and 1e9 exceeds the caller's limit.
    if (status != 0 && status != 256) return 1e9;
    return std::atof(std::string(buffer, n).c_str());
}

TEST_F(TextElementTest, ARotatedRichTextMatchesTheGoldenImage) {
    ASSERT_TRUE(fs::exists("/usr/bin/convert") && fs::exists("/usr/bin/compare"))
        << "ImageMagick is missing (run ./setup)";
    StandInDocument doc;
    TextParams p = params({12000, 60000, 70000, 20000});
    p.angle = 300; // 30 degrees anticlockwise about the top-left corner
    p.marginX = 2000;
    p.marginY = 1500;
    p.line = ElementLineAttr{{0, 0, 160, 0}, 300, linebits::pack(0, 0, 1, 1)};
    p.fill.kind = 1;
    p.fill.colour = ColourRecord{255, 240, 200, 0};
    TextElement* t = create(doc, p);
    ASSERT_NE(t, nullptr);
    TextFormat sans = face("Nimbus Sans", 14000), bold = face("Nimbus Sans Bold", 18000);
    TextFormat roman = face("Nimbus Roman Regular", 12000), mono = face("Nimbus Mono PS Regular", 10000);
    // Two faces resolving to the same font would make the picture useless as a check of mixed
    // fonts, so this fails before anything is drawn.
    ASSERT_NE(sans.font, bold.font);
    ASSERT_NE(roman.font, mono.font);
    TextFormat red = roman;
    red.colour = ColourRecord{200, 0, 0, 0};
    mono.leftIndent = 5080;
    mono.tabCount = 1;
    mono.tabs[0] = TabStop{30000, kTabLeft, 0};
    append(t, "Turned ", bold);
    append(t, "text\n", sans);
    append(t, "in Roman and ", roman);
    append(t, "red\n", red);
    append(t, "x\t12.5", mono);
    // The element is looked up again by position, so the drawing does not depend on the pointer
    // held before the appends.
    t = textAt(doc, 1);
    FillAttr white{};
    white.kind = kFillSolid;
    white.colour = ColourRecord{255, 255, 255, 0};
    setFillAttr(bitmap, white);
    // Converts pixels at 96 to the inch into drawing units at 25400 to the inch: 480 pixels would
    // be 127000 units. The white ground gives the pixels outside the element a defined colour.
    drawRect(bitmap, Rect{0, 0, kBitmapWidth * 25400 / 96, kBitmapHeight * 25400 / 96});
    drawElement(&doc.d, bitmap, &t->header, nullptr);

    const fs::path out =
        fs::temp_directory_path() / ("qavo_text_element_" + std::to_string(std::random_device{}()) + ".ppm");
    ASSERT_TRUE(writePpm(bitmap, out));
    const fs::path golden = fs::path(QAVO_FIXTURES) / "graph" / "text_element_golden.png";
    // With the variable set, the new picture replaces the golden one first, so the comparison
    // below then runs against the picture just drawn.
    if (std::getenv("QAVO_UPDATE_GOLDEN"))
        std::system(("/usr/bin/convert '" + out.string() + "' '" + golden.string() + "'").c_str());
    // One pixel in a thousand may differ. The check does not end the test, so the temporary file
    // is removed after a mismatch too.
    EXPECT_LE(differingPixels(out, golden), kBitmapWidth * kBitmapHeight / 1000) << "pixels off the golden image";
    fs::remove(out);
}

} // namespace

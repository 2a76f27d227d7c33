// metdump: the fields, segments, orders and attribute states of the OS/2
// metafile fixtures (written by makemet.py beside them) and of a drawing of
// every primitive the metafile device records, compared with golden texts.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/gpi/metafile.h"
#include "tests/graphics/drivers/record_walkers.h"

namespace metdump_test {

// Runs the metdump program as a child process and compares its exit status and whole standard
// output with stored texts. A table drives the fixtures, where one stem names both the .met input
// and the .dump text expected from it. The last test builds its metafile through the gpi device
// instead, saves it to a temporary file and sends that through the same runner.
const std::string kFixtures = std::string(QAVO_FIXTURES) + "/io/graphics/met/";

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs metdump on the file; its exit status and what it printed.
std::pair<int, std::string> runMetdump(const std::string& path) {
    // The single quotes keep a path with spaces in one piece for the shell; the path itself must
    // not contain a single quote.
    const std::string command = QAVO_BINARY_DIR "/tools/dump/metdump '" + path + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // Closing waits for the child, so it comes after the output was read to its end. If the pipe
    // could not be opened, the status -1 does not count as a normal exit and the caller gets -1,
    // which matches no expected status.
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

struct GoldenCase {
    const char* name;
    int status; // of metdump: 0 read, 1 refused
};

// The status is written out because the name does not decide it: bad_segment_start is still read
// with 0, while zero_x_resolution is refused with 1.
constexpr GoldenCase kGoldenCases[] = {
    {"empty", 0},
    {"scale_wide", 0},
    {"scale_tall", 0},
    {"scale_within", 0},
    {"zero_x_resolution", 1},
    {"zero_y_resolution", 1},
    {"unknown_parts", 0},
    {"character_box", 0},
    {"fonts", 0},
    {"colours", 0},
    {"image", 0},
    {"segments", 0},
    {"attributes", 0},
    {"bad_segment_start", 0},
    {"bad_field_length", 1},
    {"bad_field_past_end", 1},
    {"bad_class", 1},
    {"bad_segment_past_end", 1},
    {"bad_order_straddles", 1},
    {"bad_image_past_buffer", 1},
    {"bad_image_before_header", 1},
    {"bad_image_name", 1},
    {"bad_short_layout", 1},
    {"bad_long_layout", 1},
    {"bad_order_shortfall", 1},
    {"bad_parameter_shortfall", 1},
    {"cut_short", 1},
    {"move_polyline", 0},
    {"two_polylines", 0},
    {"boxes", 0},
    {"arcs", 0},
    {"markers", 0},
    {"area", 0},
    {"area_figures", 0},
    {"strings", 0},
    {"paths", 0},
    {"bitblt", 0},
    {"bad_arc_parameters", 1},
    {"bad_bitblt", 1},
};

TEST(MetDump, FixturesDumpAsTheirGoldenTexts) {
    for (const GoldenCase& c : kGoldenCases) {
        SCOPED_TRACE(c.name);
        const auto [status, out] = runMetdump(kFixtures + c.name + ".met");
        EXPECT_EQ(status, c.status);
        // Refused files are compared too, so their golden texts hold whatever the tool printed
        // before it gave up.
        EXPECT_EQ(out, readFile(kFixtures + c.name + ".dump"));
    }
}

TEST(MetDump, MissingFileAndWrongArguments) {
    EXPECT_EQ(runMetdump("/nonexistent/x.met").first, 2);
    // The runner above always passes a path, so the call without arguments opens its own pipe.
    std::FILE* pipe = popen(QAVO_BINARY_DIR "/tools/dump/metdump 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 2);
}

// Every primitive the device records: colours, line bundles of each type,
// strokes of lines, curves and closed figures, fills by both rules with and
// without boundary, boxes, clip paths, texts in two faces and turned, and
// bitmaps of 1, 8 and 24 bits.
void drawEveryPrimitive(gpi::Metafile* m) {
    gpi::setMetafileColour(m, gpi::makeColour(200, 30, 40));
    for (gpi::LineType type :
         {gpi::LineType::solid, gpi::LineType::dot, gpi::LineType::shortDash, gpi::LineType::dashDot,
          gpi::LineType::longDash, gpi::LineType::dashDoubleDot, gpi::LineType::alternate})
        gpi::setMetafileLine(m, gpi::LineStyle{gpi::makeColour(0, 0, 255), 20, type, gpi::LineEnd::round});
    // Set after the loop, so this style and not the last one of the list precedes the strokes
    // below.
    gpi::setMetafileLine(m, gpi::LineStyle{gpi::makeColour(0, 0, 0), 1, gpi::LineType::solid, gpi::LineEnd::flat});
    gpi::Path p;
    gpi::moveTo(p, 100, 100);
    gpi::lineTo(p, 1000, 100);
    gpi::curveTo(p, 1200, 300, 1200, 600, 1000, 800);
    gpi::lineTo(p, 100, 800);
    gpi::closeFigure(p);
    gpi::strokeMetafilePath(m, p);
    gpi::fillMetafilePath(m, p, gpi::FillRule::alternate, true);
    // The outline does not cross itself, so both rules cover the same area; the two calls differ
    // in what is recorded, not in the shape filled.
    gpi::fillMetafilePath(m, p, gpi::FillRule::winding, false);
    gpi::fillMetafileBox(m, 1500, 100, 2500, 900);
    gpi::setMetafileClipPath(m, &p);
    gpi::setMetafileClipPath(m, nullptr);
    // The literal is split because a hex escape takes in every hex digit after it: the final e
    // would otherwise become part of \xE1.
    gpi::drawMetafileText(m, "Helvetica", 240, 0, 200, 1200,
                          "Gr\x81\xE1"
                          "e");
    gpi::drawMetafileText(m, "Times", 480, 30, 200, 1800, "Turned");
    // A width of 33 is no multiple of 8, so each row ends in a partly used byte. The target box is
    // 660 by 60, which makes every pixel 20 by 20 units.
    gpi::Bitmap mono = gpi::makeBitmap(33, 3, 1);
    mono.bits[0] = 0xF0;
    gpi::drawMetafileBitmap(m, mono, gpi::Bounds{100, 2000, 760, 2060});
    gpi::Bitmap grey = gpi::makeBitmap(4, 2, 8);
    gpi::drawMetafileBitmap(m, grey, gpi::Bounds{1000, 2000, 1400, 2200});
    gpi::Bitmap colour = gpi::makeBitmap(2, 2, 24);
    colour.bits[0] = 0x12;
    gpi::drawMetafileBitmap(m, colour, gpi::Bounds{1500, 2000, 1700, 2200});
}

TEST(MetDump, TheMetafileDeviceDrawingDumpsAsItsGoldenText) {
    gpi::Metafile* m = gpi::createMetafile(2880, 2880);
    ASSERT_NE(m, nullptr);
    drawEveryPrimitive(m);
    // The process id keeps test processes running at the same time from sharing one file.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-device.met";
    ASSERT_TRUE(gpi::saveMetafile(m, path));
    // The vector holds its own bytes, so the metafile can be destroyed before the fields are read.
    const std::vector<uint8_t> bytes = gpi::metafileBytes(m);
    gpi::destroyMetafile(m);
    const std::vector<walkers::Field> fields = walkers::readFields(bytes);
    // Must stop the test on failure, since front and back of an empty vector are undefined.
    ASSERT_GT(fields.size(), 10u);
    EXPECT_EQ(fields.front().type, 0xA8A8u);
    EXPECT_EQ(fields.back().type, 0xA9A8u);
    const auto [status, out] = runMetdump(path);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, readFile(kFixtures + "device.dump"));
    // After a failed check the file stays behind, so its dump can be compared by hand.
    if (!HasFailure()) std::remove(path.c_str());
}

} // namespace metdump_test

// One sample page exported and read back by outside programs: the text of the
// second Windows metafile kind where the EPS puts it (wmf2svg, Ghostscript),
// and the sample's colours in every vector and bitmap export.
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "export_fixture.h"
#include "tests/graphics/drivers/record_walkers.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

bool haveTool(const char* name) { return runTool(std::string("command -v ") + name).status == 0; }

class ExportReadBackTest : public ExportTest {};

} // namespace

// The second kind of Windows metafile writes a text as one extended text
// record. Read by wmf2svg, its characters stand at the size and places of
// the EPS of the same page, as Ghostscript reads that (within a pixel at
// 100 dpi): a thin frame around the text gives both pictures their extent.
TEST_F(ExportReadBackTest, MetafileTextStandsWhereTheEpsPutsIt) {
    for (const char* tool : {"wmf2svg", "gs"})
        if (!haveTool(tool)) GTEST_SKIP() << tool << " (libwmf-bin, ghostscript) is not installed";
    setA4(d, kPortrait);
    addRect(-80000, -30000, 80000, 30000, false, 100);
    ASSERT_NE(addText(-60000, 0, "Nimbus Sans"), nullptr);
    GraphDocument* page = saveAndReopen("TEXT.QGF");
    ASSERT_NE(page, nullptr);
    const std::string eps = exportAs(page, "EPS");
    // The EPS: the frame's outer edges, then each character's origin and the size.
    const ToolRun ink = runTool("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox " + quoted(eps));
    double left = 0, bottom = 0, right = 0, top = 0;
    const size_t box = ink.output.find("%%HiResBoundingBox: ");
    ASSERT_NE(box, std::string::npos) << ink.output;
    ASSERT_EQ(std::sscanf(ink.output.c_str() + box + 20, "%lf %lf %lf %lf", &left, &bottom, &right, &top), 4);
    const ToolRun text = runTool("gs -q -dSAFER -dNOPAUSE -dBATCH -sPAPERSIZE=letter -dFIXEDMEDIA -r720 "
                                 "-sDEVICE=txtwrite -dTextFormat=0 -sOutputFile=- " +
                                 quoted(eps));
    struct Place {
        double x, y;
    };
    std::vector<Place> epsChars;
    double epsEnd = 0; // where the last character ends
    const std::regex charBox("<char bbox=\"(-?\\d+) (-?\\d+) (-?\\d+) ");
    for (auto it = std::sregex_iterator(text.output.begin(), text.output.end(), charBox); it != std::sregex_iterator();
         ++it) {
        // Device pixels at 720 dpi from the top of the letter page, as points from the frame's corner.
        epsChars.push_back({std::stod((*it)[1]) / 10 - left, top - (792 - std::stod((*it)[2]) / 10)});
        epsEnd = std::stod((*it)[3]) / 10 - left;
    }
    std::smatch size;
    ASSERT_TRUE(std::regex_search(text.output, size, std::regex("size=\"([0-9.]+)\""))) << text.output;
    const double epsSize = std::stod(size[1]);
    ASSERT_EQ(epsChars.size(), 9u) << "the sample's characters but its blanks: " << text.output;

    for (const char* name : {"WMF, second driver", "WMF"}) {
        SCOPED_TRACE(name);
        const std::string wmf = exportAs(page, name);
        const std::string svgPath = (dir.path / "page.svg").string();
        const ToolRun run = runTool("wmf2svg -o " + quoted(svgPath) + " " + quoted(wmf));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string svg = readBytes(svgPath);
        std::smatch extent;
        ASSERT_TRUE(std::regex_search(svg, extent, std::regex("<svg width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
        // Pixels of the picture per point of the frame.
        const double scale = std::stod(extent[1]) / (right - left);
        EXPECT_NEAR(std::stod(extent[2]) / scale, top - bottom, 0.72) << "the picture keeps the frame's shape";
        const std::regex glyph(
            "font-size:([0-9.]+);[^>]*matrix\\([^ ]+ [^ ]+ [^ ]+ [^ ]+ ([-0-9.]+) ([-0-9.]+)\\)\"\\s*>([^<]*)<");
        std::vector<Place> svgChars;
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), glyph); it != std::sregex_iterator(); ++it) {
            EXPECT_NEAR(std::stod((*it)[1]) / scale, epsSize, 0.72) << "the font size";
            if ((*it)[4] == " ") continue;
            svgChars.push_back({std::stod((*it)[2]) / scale, std::stod((*it)[3]) / scale});
        }
        ASSERT_EQ(svgChars.size(), epsChars.size()) << svg;
        for (size_t i = 0; i < svgChars.size(); ++i) {
            EXPECT_NEAR(svgChars[i].x, epsChars[i].x, 0.72) << "character " << i;
            EXPECT_NEAR(svgChars[i].y, epsChars[i].y, 0.72) << "character " << i;
        }
        if (std::string(name) != "WMF") {
            // The extended text record: every character advances, the last
            // one too, so that the text ends where the EPS's ends.
            const std::string bytes = readBytes(wmf);
            double advances = -1;
            for (size_t at = 22 + 18; at + 6 <= bytes.size();) {
                const uint32_t words = walkers::u32(bytes, at);
                if (words < 3) break;
                if (walkers::u16(bytes, at + 4) == 0x0A32) {
                    const int16_t count = walkers::s16(bytes, at + 10);
                    EXPECT_EQ(walkers::u16(bytes, at + 12) & 0x0004, 0) << "no clipping";
                    const size_t dx = at + 14 + static_cast<size_t>((count + 1) / 2 * 2);
                    advances = 0;
                    for (int16_t i = 0; i < count; ++i) {
                        const int16_t v = walkers::s16(bytes, dx + 2 * static_cast<size_t>(i));
                        EXPECT_GT(v, 0) << "character " << i;
                        advances += v;
                    }
                }
                at += 2 * static_cast<size_t>(words);
            }
            EXPECT_NEAR(advances * 72 / 576, epsEnd - epsChars.front().x, 0.72);
        }
    }
}

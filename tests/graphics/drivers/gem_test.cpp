// The GEM metafile driver: a walker over the records of the reference
// drawing (every length, the end word), the header, colour modes,
// attribute caching, texts, gradients inside their areas and write errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/textout.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"
#include "tests/graphics/drivers/record_walkers.h"
#include "tests/graphics/drivers/vector_fixture.h"

namespace gem_test {

namespace {

using walkers::GemFile;
using walkers::GemRecord;
using walkers::walkGem;

std::vector<GemRecord> recordsOf(const GemFile& f, int16_t opcode) {
    std::vector<GemRecord> out;
    for (const GemRecord& r : f.records)
        if (r.opcode == opcode) out.push_back(r);
    return out;
}

FillAttr solid(int16_t r, int16_t g, int16_t b) {
    FillAttr f{};
    f.kind = kFillSolid;
    f.colour = {r, g, b, 0};
    return f;
}

} // namespace

class GemTest : public VectorTest {
protected:
    GemFile write(int16_t mode, const std::function<void(Vgc*)>& draw, DocumentBounds bounds = {}) {
        FileDeviceParams p{};
        p.option = mode;
        return walkGem(writeKind(kDeviceGem, "g.gem", draw, p, bounds));
    }
    // The records after the header's own attribute groups.
    static std::vector<GemRecord> drawn(const GemFile& f, size_t headerRecords) {
        return {f.records.begin() + static_cast<std::ptrdiff_t>(std::min(headerRecords, f.records.size())),
                f.records.end()};
    }
};

// The reference drawing in both colour modes of the export: every record's
// counts fit the file, the end word closes it, and it holds polylines,
// fill areas, bars, arcs, texts and the font names.
TEST_F(GemTest, ReferenceDrawingWalksToTheEndWord) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    for (int16_t mode : {2, 3}) {
        const std::string path = file("reference.gem");
        ASSERT_EQ(exportGem(path.c_str(), mode, page), 1);
        const GemFile f = walkGem(readWholeFile(path));
        ASSERT_TRUE(f.ok) << f.fault;
        EXPECT_EQ(f.header[2], 101);
        EXPECT_GT(recordsOf(f, 6).size(), 10u); // polylines
        EXPECT_GT(recordsOf(f, 9).size(), 10u); // fill areas: bands and hatch background
        size_t texts = 0, fontNames = 0;
        for (const GemRecord& r : recordsOf(f, 11)) texts += r.sub == 10;
        for (const GemRecord& r : recordsOf(f, 5))
            fontNames += r.sub == 99 && !r.integers.empty() && r.integers[0] == 120;
        EXPECT_EQ(texts, 3u); // the three texts, one character each
        EXPECT_EQ(fontNames, 3u);
    }
}

// The header: corners, the page size in tenths of a millimetre (11 inches
// give 2794), the page rectangle: the window a reader draws onto that page.
TEST_F(GemTest, Header) {
    const int32_t inch = 1542;
    const GemFile f = write(2, [](Vgc*) {}, {10, 20, 300, 400, {0, 0, 11 * inch, 5 * inch}});
    ASSERT_TRUE(f.ok) << f.fault;
    const std::vector<int16_t> expected = {-1, 24,           101,           2, 10, 20, 300, 400, 2794, 1270,
                                           0,  5 * inch - 1, 11 * inch - 1, 0};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(f.header[i], expected[i]) << i;
    for (size_t i = expected.size(); i < 24; ++i) EXPECT_EQ(f.header[i], 0) << i;
    // Write mode 1, then the full line, text and fill groups.
    ASSERT_FALSE(f.records.empty());
    EXPECT_EQ(f.records[0].opcode, 32);
    EXPECT_EQ(f.records[0].integers, std::vector<int16_t>{1});
}

// Mode 2: a fill is a standard colour in a pattern of density style / 8 on
// white. A grey of 128 fills with standard colour 1 and pattern 4 (its
// darkness); white is 0. Another colour takes the standard colour and
// density nearest to it: (200, 30, 30) is red at 7/8, (255, 32, 32) on
// paper; the standard colours fill solid (style 8), as a chart's curves
// show them, not at the density of their darkness (5 for pure red, which
// a reader shows pink).
TEST_F(GemTest, SixteenColourMode) {
    struct Case {
        ColourRecord colour;
        int16_t index;
        int16_t style;
    };
    for (const Case& c : {Case{{128, 128, 128, 0}, 1, 4}, Case{{200, 30, 30, 0}, 2, 7}, Case{{255, 255, 255, 0}, 0, 0},
                          Case{{255, 0, 0, 0}, 2, 8}, Case{{0, 0, 255, 0}, 4, 8}, Case{{0, 255, 255, 0}, 5, 8},
                          Case{{85, 0, 85, 0}, 15, 8}, Case{{255, 128, 128, 0}, 2, 4}}) {
        const GemFile f = write(2, [&](Vgc* v) {
            setFillAttr(v, solid(c.colour.red, c.colour.green, c.colour.blue));
            drawBox(v, CornerBox{0, 0, 100, 100});
        });
        ASSERT_TRUE(f.ok) << f.fault;
        const std::vector<GemRecord> colours = recordsOf(f, 25), styles = recordsOf(f, 24);
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(colours.back().integers, std::vector<int16_t>{c.index});
        ASSERT_FALSE(styles.empty());
        EXPECT_EQ(styles.back().integers, std::vector<int16_t>{c.style});
        // Mode 2 exchanges the bar's y values.
        const std::vector<GemRecord> bars = recordsOf(f, 11);
        ASSERT_FALSE(bars.empty());
        EXPECT_EQ(bars.back().sub, 1);
        EXPECT_EQ(bars.back().vertices[0].y, 100);
        EXPECT_EQ(bars.back().vertices[1].y, 0);
    }
}

// Mode 3: RGB records scaled to 0..1000.
TEST_F(GemTest, RgbMode) {
    const GemFile f = write(3, [](Vgc* v) {
        setFillAttr(v, solid(255, 128, 0));
        drawBox(v, CornerBox{0, 0, 100, 100});
    });
    ASSERT_TRUE(f.ok) << f.fault;
    const std::vector<GemRecord> rgb = recordsOf(f, 138);
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(rgb.back().sub, 1);
    EXPECT_EQ(rgb.back().integers, (std::vector<int16_t>{1000, 502, 0}));
}

// Unchanged attributes are written once: two polylines alike give one set
// of line attribute records; a text "AB" writes one record with "A".
TEST_F(GemTest, AttributesAreWrittenOnlyWhenTheyChange) {
    size_t headerRecords = 0;
    const GemFile empty = write(3, [](Vgc*) {});
    headerRecords = empty.records.size();
    const GemFile f = write(3, [](Vgc* v) {
        LineAttr l{};
        l.colour = {0, 0, 255, 0};
        l.style = 2;
        setLineAttr(v, l);
        const Point p[2] = {{0, 0}, {100, 0}};
        drawPolyline(v, 2, p);
        drawPolyline(v, 2, p);
        drawText(v, 10, 20, "AB"); // in the text attributes the header wrote
    });
    ASSERT_TRUE(f.ok) << f.fault;
    std::vector<int16_t> opcodes;
    for (const GemRecord& r : drawn(f, headerRecords)) opcodes.push_back(r.opcode);
    // Line colour (RGB), line type, then the two polylines; the text record alone.
    EXPECT_EQ(opcodes, (std::vector<int16_t>{138, 15, 6, 6, 11})) << ::testing::PrintToString(opcodes);
    const GemRecord text = drawn(f, headerRecords).back();
    EXPECT_EQ(text.sub, 10);
    EXPECT_EQ(text.integers, (std::vector<int16_t>{0, 0, 'A'}));
}

// Without clip paths a gradient is cut to its area: every fill area of a
// gradient-filled triangle lies inside the triangle.
TEST_F(GemTest, GradientsStayInsideTheirArea) {
    const Point corners[3] = {{1000, 1000}, {5000, 1500}, {2000, 6000}};
    const GemFile f = write(3, [&](Vgc* v) { drawGradientTriangle(v, corners); });
    ASSERT_TRUE(f.ok) << f.fault;
    const std::vector<GemRecord> areas = recordsOf(f, 9);
    EXPECT_GT(areas.size(), 50u);
    for (const GemRecord& r : areas)
        for (const Point& p : r.vertices) EXPECT_TRUE(nearTriangle(p, corners, 2)) << p.x << "," << p.y;
}

// A write error anywhere makes the export fail and say so; an open without
// an open stream says why it failed.
TEST_F(GemTest, WriteErrorsAreReported) {
    clearShownMessages();
    FileDeviceParams p{};
    p.fileName = "x.gem";
    EXPECT_EQ(openVgc(kDeviceGem, 0, nullptr, &p), nullptr);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::fileNotOpened});
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    expectWriteErrorsReported([&](const std::string& path) { return exportGem(path.c_str(), 3, page); }, false);
}

} // namespace gem_test

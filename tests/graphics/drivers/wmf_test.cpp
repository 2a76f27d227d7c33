// The Windows metafile driver: the reference drawing read by libwmf's
// wmf2svg, a walker over the records checked field by field against the
// headers, object reuse, fonts, texts, figures, arrowheads of long lines,
// gradients inside their areas and write errors.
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

namespace {

using walkers::s16;
using walkers::u16;
using walkers::u32;
using walkers::walkWmf;
using walkers::WmfFile;
using walkers::WmfRecord;

std::vector<WmfRecord> recordsOf(const WmfFile& f, uint16_t function) {
    std::vector<WmfRecord> out;
    for (const WmfRecord& r : f.records)
        if (r.function == function) out.push_back(r);
    return out;
}

size_t countOf(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

LineAttr lineOf(int16_t r, int16_t g, int16_t b, int16_t start = 0, int16_t end = 0) {
    LineAttr l{};
    l.colour = {r, g, b, 0};
    l.style = 1;
    l.lineEnd = start;
    l.lineJoin = end;
    return l;
}

} // namespace

class WmfTest : public VectorTest {
protected:
    WmfFile write(const std::function<void(Vgc*)>& draw, DeviceKind kind = kDeviceWmf, int16_t variant = kWmfPlain,
                  DocumentBounds bounds = {0, 0, 999, 999, {}}) {
        FileDeviceParams p{};
        p.option = variant;
        bytes = writeKind(kind, "w.wmf", draw, p, bounds);
        return walkWmf(bytes, variant == kWmfPlaceable ? 22 : variant == kWmfClipboard ? 101 : 0);
    }
    // The records the drawing added after the header's.
    std::vector<WmfRecord> drawnRecords(const WmfFile& f) const {
        const size_t header = 19; // the set-up records of the header
        std::vector<WmfRecord> out(f.records.begin() + static_cast<std::ptrdiff_t>(std::min(header, f.records.size())),
                                   f.records.end());
        if (!out.empty()) out.pop_back(); // the end record
        return out;
    }
    std::string bytes;
};

// wmf2svg reads the placeable metafile of the reference drawing; its SVG
// holds the drawing's lines, fills, images and the texts' characters.
TEST_F(WmfTest, Wmf2svgReadsTheReferenceDrawing) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    const std::string wmf = file("reference.wmf"), svg = file("reference.svg");
    ASSERT_EQ(exportWindowsMetafile(wmf.c_str(), kWmfPlaceable, 0, page), 1);
    const WmfFile f = walkWmf(readWholeFile(wmf), 22);
    EXPECT_TRUE(f.ok) << f.fault;
    const ToolRun run = runTool("/usr/bin/wmf2svg -o " + quoted(svg) + " " + quoted(wmf));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = readWholeFile(svg);
    EXPECT_GT(countOf(text, "<polyline"), 10u) << text.substr(0, 2000);
    EXPECT_GT(countOf(text, "<polygon") + countOf(text, "<path"), 20u);
    EXPECT_GE(countOf(text, "<image"), 3u);
    EXPECT_GE(countOf(text, "<text"), 3u);
    EXPECT_NE(text.find(">Q<"), std::string::npos);
}

// The placeable header of the corners (100, 50) and (299, 149), with its
// checksum, and the counts patched at close.
TEST_F(WmfTest, PlaceableHeader) {
    const WmfFile f = write([](Vgc*) {}, kDeviceWmf, kWmfPlaceable, {100, 50, 299, 149, {}});
    ASSERT_TRUE(f.ok) << f.fault;
    const std::vector<uint16_t> expected = {0xCDD7, 0x9AC6, 0, 100, 50, 304, 154, 576, 0, 0};
    uint16_t sum = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(u16(bytes, 2 * i), expected[i]) << i;
        sum ^= expected[i];
    }
    EXPECT_EQ(u16(bytes, 20), sum);
    EXPECT_EQ(f.objects, 8);
    // Window origin (top, left) and extent (height + 1, width + 1).
    EXPECT_EQ(recordsOf(f, 0x020B).at(0).parameters, (std::vector<int16_t>{50, 100}));
    EXPECT_EQ(recordsOf(f, 0x020C).at(0).parameters, (std::vector<int16_t>{101, 201}));
}

// The clipboard file: its header, the data length patched at close and the
// metafile header patched behind the picture header.
TEST_F(WmfTest, ClipboardFile) {
    const WmfFile f = write(
        [](Vgc* v) {
            setLineAttr(v, lineOf(0, 0, 0));
            const Point p[2] = {{0, 0}, {100, 0}};
            drawPolyline(v, 2, p);
        },
        kDeviceWmf, kWmfClipboard);
    ASSERT_TRUE(f.ok) << f.fault;
    EXPECT_EQ(u16(bytes, 0), 0xC350);
    EXPECT_EQ(u16(bytes, 2), 1);
    EXPECT_EQ(u16(bytes, 4), 3);
    EXPECT_EQ(u32(bytes, 6), f.sizeWords * 2 + 8);
    EXPECT_EQ(u32(bytes, 10), 93u);
    EXPECT_EQ(u16(bytes, 93), 8);
    EXPECT_EQ(u16(bytes, 99), 4878);
}

// Equal attributes create one pen; a new colour selects the null pen,
// deletes slot 5, creates the pen and selects it; a fill between two
// strokes makes the pen be created again.
TEST_F(WmfTest, PensAreCreatedOnlyWhenTheyChange) {
    const WmfFile f = write([](Vgc* v) {
        const Point p[2] = {{0, 0}, {100, 0}};
        setLineAttr(v, lineOf(0, 0, 255));
        drawPolyline(v, 2, p);
        drawPolyline(v, 2, p);
        setLineAttr(v, lineOf(255, 0, 0));
        drawPolyline(v, 2, p);
    });
    ASSERT_TRUE(f.ok) << f.fault;
    std::vector<uint16_t> functions;
    for (const WmfRecord& r : drawnRecords(f)) functions.push_back(r.function);
    const std::vector<uint16_t> expected = {0x012D, 0x01F0, 0x02FA, 0x012D, 0x0325, 0x0325,
                                            0x012D, 0x01F0, 0x02FA, 0x012D, 0x0325};
    EXPECT_EQ(functions, expected) << ::testing::PrintToString(functions);
    const std::vector<WmfRecord> pens = recordsOf(f, 0x02FA);
    EXPECT_EQ(pens.back().parameters, (std::vector<int16_t>{0, 1, 0, 0xFF, 0})); // solid, width 1, red
    const WmfFile again = write([](Vgc* v) {
        const Point p[2] = {{0, 0}, {100, 0}};
        setLineAttr(v, lineOf(0, 0, 255));
        drawPolyline(v, 2, p);
        FillAttr fill{};
        fill.kind = kFillSolid;
        setFillAttr(v, fill);
        drawBox(v, CornerBox{0, 0, 10, 10});
        drawPolyline(v, 2, p);
    });
    EXPECT_EQ(recordsOf(again, 0x02FA).size(), 4u); // two in the header, two drawn
}

// A 12 pt font is created with height -96; texts of kind 5 write one
// character, converted to the Windows set; kind 9 writes a positioned run
// as one extended text record with the spacing of its characters.
TEST_F(WmfTest, FontsAndTexts) {
    const int16_t sans = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    const WmfFile f = write([&](Vgc* v) {
        TextAttr t{};
        t.size = 12000;
        t.fontId = sans;
        setTextAttr(v, t);
        drawText(v, 10, 20, "\x82X");
    });
    ASSERT_TRUE(f.ok) << f.fault;
    const std::vector<WmfRecord> fonts = recordsOf(f, 0x02FB);
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.back().parameters[0], -96);
    const std::vector<WmfRecord> texts = recordsOf(f, 0x0521);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].parameters, (std::vector<int16_t>{1, 0xE9, 20, 10}));
    int32_t lastAdvance = 0;
    const WmfFile run = write(
        [&](Vgc* v) {
            TextAttr t{};
            t.size = 12000;
            t.fontId = sans;
            setTextAttr(v, t);
            const int32_t offsets[3] = {0, 100, 250};
            drawTextPositioned(v, 10, 20, 3, "ab\x82", offsets);
            getCharWidths(v, 0x82, &lastAdvance, nullptr, nullptr);
            lastAdvance = v->toDevice.lengthX(&v->toDevice, lastAdvance);
        },
        kDeviceWmf2);
    ASSERT_TRUE(run.ok) << run.fault;
    const std::vector<WmfRecord> ext = recordsOf(run, 0x0A32);
    ASSERT_EQ(ext.size(), 1u);
    // No clipping rectangle (readers would size the text by it), and the
    // last character advances by its own width.
    ASSERT_GT(lastAdvance, 0);
    const std::vector<int16_t> expected = {
        20, 10, 3, 0, 'a' | 'b' << 8, 0xE9, 100, 150, static_cast<int16_t>(lastAdvance)};
    EXPECT_EQ(ext[0].parameters, expected) << ::testing::PrintToString(ext[0].parameters);
}

// Figures: a filled path of several figures is one poly-polygon; one of
// 127 figures writes nothing. Trailing equal points are dropped.
TEST_F(WmfTest, FiguresAndTrailingPoints) {
    auto figures = [](int n, std::vector<Point>& points, std::vector<uint8_t>& types) {
        for (int i = 0; i < n; ++i) {
            const int32_t x = 10 * i;
            for (Point p : {Point{x, 0}, Point{x + 5, 0}, Point{x + 5, 5}, Point{x, 0}}) points.push_back(p);
            for (uint8_t t : {uint8_t{2}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) types.push_back(t);
        }
    };
    for (int n : {3, 126, 127}) {
        std::vector<Point> points;
        std::vector<uint8_t> types;
        figures(n, points, types);
        const WmfFile f = write([&](Vgc* v) {
            FillAttr fill{};
            fill.kind = kFillSolid;
            setFillAttr(v, fill);
            fillPath(v, static_cast<int32_t>(points.size()), types.data(), points.data());
        });
        ASSERT_TRUE(f.ok) << f.fault;
        const std::vector<WmfRecord> polys = recordsOf(f, 0x0538);
        if (n == 127) {
            EXPECT_TRUE(polys.empty());
            continue;
        }
        ASSERT_EQ(polys.size(), 1u) << n;
        EXPECT_EQ(polys[0].parameters[0], n);
    }
    const WmfFile f = write([](Vgc* v) {
        setLineAttr(v, lineOf(0, 0, 0));
        const Point three[4] = {{0, 0}, {100, 0}, {100, 0}, {100, 0}};
        drawPolyline(v, 4, three);
        const Point same[2] = {{5, 5}, {5, 5}};
        drawPolyline(v, 2, same);
    });
    const std::vector<WmfRecord> lines = recordsOf(f, 0x0325);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].parameters[0], 2);
    EXPECT_EQ(lines[1].parameters[0], 2);
}

// Arrowheads of a polyline longer than 1024 points are filled polygons and
// the line keeps every inner point.
TEST_F(WmfTest, ArrowheadsOfLongPolylines) {
    std::vector<Point> points;
    for (int32_t i = 0; i < 3000; ++i) points.push_back({i * 3, (i % 2) * 7});
    const WmfFile f = write([&](Vgc* v) {
        setLineAttr(v, lineOf(0, 0, 0, 1, 1));
        drawPolyline(v, static_cast<int32_t>(points.size()), points.data());
    });
    ASSERT_TRUE(f.ok) << f.fault;
    const std::vector<WmfRecord> lines = recordsOf(f, 0x0325);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0].parameters[0], 2900);
    EXPECT_EQ(recordsOf(f, 0x0324).size(), 2u); // the two heads
}

// Without clip paths a gradient is cut to its area: every polygon of a
// gradient-filled triangle lies inside the triangle.
TEST_F(WmfTest, GradientsStayInsideTheirArea) {
    const Point corners[3] = {{100, 100}, {900, 150}, {300, 800}};
    const WmfFile f = write([&](Vgc* v) { drawGradientTriangle(v, corners); });
    ASSERT_TRUE(f.ok) << f.fault;
    const std::vector<WmfRecord> polygons = recordsOf(f, 0x0324);
    EXPECT_GT(polygons.size(), 50u);
    for (const WmfRecord& r : polygons)
        for (size_t i = 1; i + 1 < r.parameters.size(); i += 2) {
            const Point p{r.parameters[i], r.parameters[i + 1]};
            EXPECT_TRUE(nearTriangle(p, corners, 2)) << p.x << "," << p.y;
        }
}

// A file that cannot be created is reported at open; a write error at any
// point is reported at close.
TEST_F(WmfTest, FailuresAreReported) {
    clearShownMessages();
    FileDeviceParams p{};
    const std::string missing = file("no/such/dir/x.wmf");
    p.fileName = missing.c_str();
    EXPECT_EQ(openVgc(kDeviceWmf, 0, nullptr, &p), nullptr);
    ASSERT_EQ(shownMessageIds().size(), 1u);
    EXPECT_EQ(shownMessageIds()[0], ids::framework::fileNotOpened);
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    // The metafile is left as it is (its writer keeps it).
    expectWriteErrorsReported(
        [&](const std::string& path) { return exportWindowsMetafile(path.c_str(), kWmfPlaceable, 0, page); }, false);
}

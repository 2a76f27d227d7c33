// A graph written by our GEM metafile driver and read again: with the
// program's own records (colour mode 0) its groups, colours and fonts come
// back; as exported (variants 2 and 3) its shapes come back, and the imported
// drawing, drawn into a memory bitmap, is the original's picture.
#include <cstdio>
#include <set>

#include "export_fixture.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementtransform.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/drawingbounds.h"
#include "io/graphics/gemreader.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/rendertodevice.h"
#include "io/graphics/wmfimport.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace gemroundtrip_test {

bool haveConvert() { return runTool("command -v convert").status == 0; }

int32_t gemUnits(int32_t units) {
    return static_cast<int32_t>(int64_t{units} * queryDriverValue(kDeviceGem, kQueryResolutionX) / 25400);
}

class GemRoundTripTest : public ExportTest {
protected:
    int16_t fontA = 0, fontB = 0;

    // Every kind the driver writes: filled and outlined shapes, an open arc
    // and a pie, a line, polylines with point types, a polygon, a marker,
    // texts in two fonts, a gradient and a group of two.
    void drawEveryKind() {
        setA4(d, kPortrait);
        ElementLineAttr line{{200, 0, 0, 0}, 300, linebits::pack(0, 0, 1, 1)};
        ElementFillAttr fill{};
        fill.kind = 1;
        fill.colour = {0, 120, 220, 0};
        ElementParams p{};
        p.rectangle = {-90000, -130000, -50000, -100000, &line, &fill, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::rectangle, &p, 0, 0), nullptr);
        p.roundRect = {-40000, -130000, 0, -100000, 3000, &line, &fill, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::roundRect, &p, 0, 0), nullptr);
        p.arc = {30000, -115000, 20000, 12000, 0, 3600, 0, &line, &fill, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::ellipse, &p, 0, 0), nullptr);
        p.arc = {-70000, -60000, 15000, 15000, 300, 1500, 0, &line, &fill, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::ellipse, &p, 0, 0), nullptr);
        ElementFillAttr none{};
        p.arc = {-20000, -60000, 15000, 15000, 300, 1500, 0, &line, &none, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::ellipse, &p, 0, 0), nullptr);
        p.line = {20000, -70000, 80000, -50000, &line, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::line, &p, 0, 0), nullptr);
        const int32_t zigzag[8] = {-90000, -20000, -70000, 0, -50000, -20000, -30000, 0};
        uint8_t types[4] = {0, 0, 0, 0};
        p.polyline = {zigzag, types, 8, &line, &none, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::polyline, &p, 0, 0), nullptr);
        const int32_t triangle[6] = {0, -20000, 40000, -20000, 20000, 10000};
        p.freehand = {triangle, 6, &line, &fill, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::openPolyline, &p, 0, 0), nullptr);
        const MarkerRecord marker{4000, 1};
        p.marker = {70000, -10000, 0, &marker, &line, &fill, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::marker, &p, 0, 0), nullptr);
        GraphElement* sans = addText(-80000, 30000, "Nimbus Sans");
        GraphElement* serif = addText(-80000, 60000, "Nimbus Roman Regular");
        ASSERT_TRUE(sans && serif);
        fontA = reinterpret_cast<TextElement*>(sans)->editor.baseFormat.font;
        fontB = reinterpret_cast<TextElement*>(serif)->editor.baseFormat.font;
        ElementFillAttr gradient{};
        gradient.kind = kFillPattern;
        gradient.colour = {255, 0, 0, 0};
        gradient.background = {255, 255, 0, 0};
        p.rectangle = {20000, 90000, 80000, 120000, &line, &gradient, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::rectangle, &p, 0, 0), nullptr);
        GraphElement* a = reinterpret_cast<GraphElement*>(addRect(-90000, 90000, -60000, 110000, true, 200));
        GraphElement* b = reinterpret_cast<GraphElement*>(addRect(-50000, 90000, -20000, 110000, false, 200));
        groupTwo(a, b);
        deselectAll(d);
    }

    // The document through the GEM driver in a colour mode, as the export
    // renders it.
    std::string writeGem(GraphDocument* document, int16_t mode) {
        const std::string path = dir.file("mode" + std::to_string(mode) + ".gem");
        StreamFile stream{};
        EXPECT_EQ(createStream(&stream, path.c_str()), 1);
        FileDeviceParams p{};
        p.stream = &stream;
        p.option = mode;
        p.pageWidth = gemUnits(document->pageWidth);
        p.pageHeight = gemUnits(document->pageHeight);
        Vgc* vgc = openVgc(kDeviceGem, 0, nullptr, &p);
        EXPECT_NE(vgc, nullptr);
        if (!vgc) return path;
        setVgcMapping(vgc, 0, 0, 25400, 25400);
        setVgcRounding(vgc, 1);
        Rect drawing{}, area{};
        getDrawingBounds(document->elements, &drawing);
        getPrintAreaUnits(document, &area);
        const DocumentBounds bounds{drawing.x, drawing.y, drawing.x + drawing.w, drawing.y + drawing.h, area};
        setVgcBounds(vgc, &bounds);
        declareElementFonts(vgc, document->elements);
        EXPECT_EQ(renderToDevice(document, nullptr, "", document->elements, vgc, 100), 1);
        EXPECT_EQ(closeVgc(vgc), 1);
        closeStream(&stream);
        return path;
    }

    GraphDocument* importInto(const std::string& path, int16_t options) {
        QplWindow* other = openNew();
        EXPECT_NE(other, nullptr);
        if (!other) return nullptr;
        opened.push_back(other);
        GraphDocument* imported = doc(other);
        StreamFile stream{};
        EXPECT_EQ(openStream(&stream, path.c_str(), 'r'), 1);
        EXPECT_GT(importGemMetafile(imported, &stream, nullptr, options, 0, importflag::noProgress), 0);
        closeStream(&stream);
        fixGroupsAfterLoad(imported);
        return imported;
    }
};

// What the reader makes of the driver's header: micrometres of its page per
// micrometre of the window.
Scale scaleOf(const std::string& path) {
    const std::string b = readBytes(path);
    const auto word = [&](int i) { return static_cast<int16_t>(uint8_t(b[2 * i]) | uint8_t(b[2 * i + 1]) << 8); };
    const double unit = 25400.0 / queryDriverValue(kDeviceGem, kQueryResolutionX);
    return {word(8) * 100.0 / ((std::abs(word(12) - word(10)) + 1) * unit),
            word(9) * 100.0 / ((std::abs(word(13) - word(11)) + 1) * unit)};
}

struct Kinds {
    int32_t rectangles = 0, ellipses = 0, lines = 0, polylines = 0, texts = 0, groups = 0;
    std::set<int16_t> fonts;
    std::set<uint32_t> fillColours;
};

Kinds kindsOf(GraphDocument* document) {
    Kinds k;
    const int32_t n = countRecords(document->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(document->elements, i));
        switch (e->type) {
            case elementtype::rectangle: {
                ++k.rectangles;
                const ColourRecord& c = reinterpret_cast<RectElement*>(e)->fill.colour;
                k.fillColours.insert(static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue));
                break;
            }
            case elementtype::ellipse: ++k.ellipses; break;
            case elementtype::line: ++k.lines; break;
            case elementtype::openPolyline:
            case elementtype::polyline: ++k.polylines; break;
            case elementtype::text:
                ++k.texts;
                k.fonts.insert(reinterpret_cast<TextElement*>(e)->editor.baseFormat.font);
                break;
            case elementtype::group: ++k.groups; break;
            default: break;
        }
    }
    return k;
}

TEST_F(GemRoundTripTest, OwnRecordsKeepGroupsColoursAndFonts) {
    drawEveryKind();
    ASSERT_NE(fontA, fontB);
    const std::string written = writeGem(d, 0);
    GraphDocument* imported = importInto(written, 0);
    ASSERT_NE(imported, nullptr);
    const Kinds k = kindsOf(imported);
    // The filled rectangles; the driver draws an unfilled one as a polyline.
    EXPECT_EQ(k.rectangles, 3);
    EXPECT_EQ(k.ellipses, 3);
    EXPECT_GE(k.lines + k.polylines, 3);
    EXPECT_GE(k.texts, 2);
    EXPECT_EQ(k.fonts, (std::set<int16_t>{fontA, fontB}));
    EXPECT_EQ(k.groups, 1);
    EXPECT_TRUE(k.fillColours.count(0x0078DC)) << "the blue fill";
    // The group holds its two rectangles again.
    int32_t members = 0;
    const int32_t n = countRecords(imported->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(imported->elements, i));
        if (e->groupNumber > 0) ++members;
    }
    EXPECT_EQ(members, 2);
    // The driver's window (the print area) onto a page of its own size, as
    // the header's words read by the format's description give it: the
    // same drawing within the grid's rounding and the lines' widths, at
    // the same size.
    const Scale f = scaleOf(written);
    EXPECT_NEAR(f.x, 1.0, 0.002);
    EXPECT_NEAR(f.y, 1.0, 0.002);
    const Rect before = drawnBounds(d), after = drawnBounds(imported);
    EXPECT_NEAR(after.x, before.x * f.x, 300);
    EXPECT_NEAR(after.y, before.y * f.y, 300);
    EXPECT_NEAR(after.w, before.w * f.x, 600);
    EXPECT_NEAR(after.h, before.h * f.y, 600);
}

// A chart's part (a group of the chart's elements) comes back as a chart
// part of the same part id and kind, holding its members.
TEST_F(GemRoundTripTest, ChartPartsComeBackAsChartParts) {
    drawEveryKind();
    ElementLineAttr line{{0, 0, 200, 0}, 200, linebits::pack(0, 0, 1, 1)};
    ElementParams p{};
    for (int32_t y : {-40000, -35000}) {
        p.line = {-90000, y, 80000, y, &line, nullptr};
        GraphElement* axis = createGraphObject(d, elementtype::line, &p, 0, 0);
        ASSERT_NE(axis, nullptr);
        axis->groupNumber = -7;
    }
    p.chartPart = ChartPartParams{0, 0, 22001, 4, -7, nullptr};
    ASSERT_NE(createGraphObject(d, elementtype::chartPart, &p, 0, 0), nullptr);
    fixGroupsAfterLoad(d);
    GraphDocument* imported = importInto(writeGem(d, 0), 0);
    ASSERT_NE(imported, nullptr);
    const ChartPartElement* part = nullptr;
    for (int32_t i = 1; i <= countRecords(imported->elements, 1); ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(imported->elements, i));
        if (e->type == elementtype::chartPart) {
            EXPECT_EQ(part, nullptr) << "one chart part";
            part = reinterpret_cast<const ChartPartElement*>(e);
        }
    }
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->partId, 22001);
    EXPECT_EQ(part->partKind, 4);
    int32_t members = 0;
    for (int32_t i = 1; i <= countRecords(imported->elements, 1); ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(imported->elements, i));
        if (e->groupNumber == part->group.ownGroupNumber) {
            ++members;
            EXPECT_TRUE(e->type == elementtype::line || e->type == elementtype::openPolyline) << int{e->type};
        }
    }
    EXPECT_EQ(members, 2);
}

TEST_F(GemRoundTripTest, ImportedDrawingMatchesTheGraph) {
    if (!haveConvert()) GTEST_SKIP() << "convert (ImageMagick) is not installed";
    ASSERT_NE(addWhiteSheet(5000), nullptr);
    drawEveryKind();
    const std::string written = writeGem(d, 0);
    GraphDocument* imported = importInto(written, gemoption::plainGroups);
    ASSERT_NE(imported, nullptr);
    const Scale f = scaleOf(written);
    scaleDocument(imported, {1 / f.x, 1 / f.y});
    // Drawn into memory bitmaps at the export's resolution of 150 dpi, the
    // shapes alone at most 0.1 % of the pixels off (the points come back
    // within the GEM grid). The texts are written a character at a time at
    // the places the driver measured at its own resolution, so that a glyph
    // here and there falls a pixel apart: where the texts are drawn, only
    // pixels that nothing within a pixel matches count, again 0.1 % at most.
    const RgbPicture original = drawnPicture(d, "original.bmp", 150);
    const RgbPicture read = drawnPicture(imported, "imported.bmp", 150);
    removeTexts(d);
    removeTexts(imported);
    const RgbPicture originalShapes = drawnPicture(d, "original-shapes.bmp", 150);
    const RgbPicture readShapes = drawnPicture(imported, "imported-shapes.bmp", 150);
    ASSERT_EQ(original.width, read.width);
    ASSERT_EQ(original.height, read.height);
    ASSERT_EQ(originalShapes.width, original.width);
    ASSERT_EQ(readShapes.height, read.height);
    const int64_t area = int64_t{original.width} * original.height;
    EXPECT_LE(countPixelsOff(originalShapes, readShapes), area / 1000) << "of " << area;
    std::vector<bool> texts = pixelsApart(original, originalShapes);
    const std::vector<bool> readTexts = pixelsApart(read, readShapes);
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = texts[i] || readTexts[i];
    EXPECT_GT(std::count(texts.begin(), texts.end(), true), 2000);
    EXPECT_LE(countPixelsOffNear(original, read, texts), area / 1000) << "of " << area;
}

// A chart as the graph export writes it in GEM (the format's first entry,
// 16 colours) and imported again looks as it does exported and imported as
// a Windows metafile: the same size, its bars in the curves' colours, at
// most 1.5 % of the pixels apart. The curves' default colours are standard
// colours, which the 16 colours keep whole.
TEST_F(GemRoundTripTest, AChartComesBackAsItDoesThroughAWindowsMetafile) {
    if (!haveConvert()) GTEST_SKIP() << "convert (ImageMagick) is not installed";
    ASSERT_NE(addWhiteSheet(5000), nullptr);
    const ElementLineAttr axis{{0, 0, 0, 255}, 200, linebits::pack(0, 0, 1, 1)};
    const ElementLineAttr outline{{0, 0, 0, 255}, 100, linebits::pack(0, 0, 1, 1)};
    ElementParams p{};
    // The plot area's frame, the axes with their ticks and the bars of four
    // curves, two categories each.
    const ElementFillAttr none{};
    p.rectangle = {-80000, -110000, 80000, 60000, &outline, &none, nullptr};
    ASSERT_NE(createGraphObject(d, elementtype::rectangle, &p, 0, 0), nullptr);
    for (int32_t tick = 0; tick <= 5; ++tick) {
        const int32_t y = 60000 - tick * 34000;
        p.line = {-83000, y, -80000, y, &axis, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::line, &p, 0, 0), nullptr);
    }
    const ColourRecord curves[4] = {{255, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {0, 255, 255, 0}};
    for (int32_t category = 0; category < 2; ++category)
        for (int32_t curve = 0; curve < 4; ++curve) {
            ElementFillAttr fill{};
            fill.kind = 1;
            fill.colour = curves[curve];
            const int32_t left = -70000 + category * 75000 + curve * 15000;
            const int32_t top = -100000 + (curve + 2 * category) * 9000;
            p.rectangle = {left, top, left + 13000, 60000, &outline, &fill, nullptr};
            ASSERT_NE(createGraphObject(d, elementtype::rectangle, &p, 0, 0), nullptr);
        }
    ASSERT_NE(addText(-60000, 80000, "Nimbus Sans"), nullptr);
    deselectAll(d);

    const std::string gem = exportAs(d, "GEM");
    const std::string wmf = exportAs(d, "WMF");
    GraphDocument* fromGem = importInto(gem, gemoption::plainGroups | gemoption::legacyChars);
    ASSERT_NE(fromGem, nullptr);
    QplWindow* other = openNew();
    ASSERT_NE(other, nullptr);
    opened.push_back(other);
    GraphDocument* fromWmf = doc(other);
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, wmf.c_str(), 'r'), 1);
    ASSERT_EQ(importWindowsMetafile(fromWmf, &stream, wmf.c_str(), importflag::noProgress), 1);
    closeStream(&stream);
    fixGroupsAfterLoad(fromWmf);

    const RgbPicture viaGem = drawnPicture(fromGem, "via-gem.bmp", 100);
    const RgbPicture viaWmf = drawnPicture(fromWmf, "via-wmf.bmp", 100);
    // The Windows metafile reader stretches the drawing onto the header's
    // box, two units of the file wider and higher (half a percent here).
    ASSERT_NEAR(viaGem.width, viaWmf.width, viaWmf.width / 100);
    ASSERT_NEAR(viaGem.height, viaWmf.height, viaWmf.height / 100);
    const int64_t area = int64_t{std::min(viaGem.width, viaWmf.width)} * std::min(viaGem.height, viaWmf.height);
    EXPECT_LE(countPixelsOff(viaGem, viaWmf), area * 15 / 1000) << "of " << area;
}

// The export's variants write font ids rather than places in their font
// list, and two-colour fills as solid ones: their shapes, fonts, line and
// fill colours come back.
TEST_F(GemRoundTripTest, ExportedVariantsKeepShapesAndColours) {
    drawEveryKind();
    for (const int16_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        GraphDocument* imported = importInto(writeGem(d, mode), gemoption::plainGroups);
        ASSERT_NE(imported, nullptr);
        const Kinds k = kindsOf(imported);
        EXPECT_EQ(k.rectangles, 3);
        EXPECT_EQ(k.ellipses, 3);
        EXPECT_EQ(k.texts, 18);
        EXPECT_EQ(k.groups, 0);
        // The texts in their two fonts: the font numbers are font ids, which
        // the font names written beside them give.
        EXPECT_EQ(k.fonts, (std::set<int16_t>{fontA, fontB}));
        // Mode 2 takes the standard colour and pattern density that come
        // nearest on white: (0, 120, 220) is blue, solid.
        EXPECT_TRUE(k.fillColours.count(mode == 3 ? 0x0078DC : 0x0000FF)) << "the blue fill";
    }
}

} // namespace gemroundtrip_test

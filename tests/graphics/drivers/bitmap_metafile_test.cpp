// The memory bitmap (bits and palette through escapes) and the OS/2
// metafile (a valid structured-field document saved through escape 7).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/pixelimage.h"
#include "graphics/textout.h"
#include "platform/gpi/metafile.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graphics/drivers/drivers_fixture.h"
#include "tests/graphics/drivers/record_walkers.h"
#include "tests/graphics/drivers/reference_drawing.h"

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
using walkers::be16;
using walkers::Field;
using walkers::readFields;

Vgc* openBitmap(int16_t bits, int32_t w, int32_t h) {
    BitmapDescription d{bits, 96, 96, w, h};
    Vgc* v = openVgc(kDeviceMemoryBitmap, 0, nullptr, &d);
    if (v) {
        setVgcMapping(v, 0, 0, 96, 96); // one page unit a pixel
    }
    return v;
}

// The orders of the graphics segment (the data of its fields after the
// 16-byte segment header), walked by the four GOCA encodings; fails the test
// when they do not end exactly at the segment's end.
struct Order {
    uint8_t code;
    std::vector<uint8_t> params;
};

std::vector<Order> readOrders(const std::vector<Field>& fields) {
    std::vector<uint8_t> stream;
    for (const Field& f : fields)
        if (f.type == 0xEEBB) stream.insert(stream.end(), f.data.begin(), f.data.end());
    std::vector<Order> out;
    size_t at = 16;
    while (at < stream.size()) {
        const uint8_t code = stream[at];
        size_t head = 2, length = 0;
        if (code == 0x00 || code == 0xFF)
            head = 1;
        else if (!(code & 0x80) && (code & 0x08))
            head = 1, length = 1; // a short order: one byte of parameter
        else if (code == 0xFE)
            head = 4, length = be16(&stream[at + 2]);
        else
            length = stream[at + 1];
        const size_t end = std::min(stream.size(), at + head + length);
        out.push_back(
            {code,
             {stream.begin() + static_cast<long>(std::min(end, at + head)), stream.begin() + static_cast<long>(end)}});
        at += head + length;
    }
    EXPECT_EQ(at, stream.size());
    return out;
}

// One image object of the resource group: what its fields record.
struct ImageObject {
    std::string name;
    size_t paletteEntries = 0;                    // colours of its colour table
    uint32_t width = 0, height = 0;               // from the image data descriptor
    uint32_t contentWidth = 0, contentHeight = 0; // from the image size parameter
    int ideSize = 0;                              // bits a pixel
    std::vector<uint8_t> rows;                    // the image data, top row first
    bool ended = false;                           // the content and segment were closed
};

// The image objects of a document; fails the test when a field inside one
// is malformed.
std::vector<ImageObject> readImages(const std::vector<Field>& fields) {
    std::vector<ImageObject> out;
    ImageObject* im = nullptr;
    for (const Field& f : fields) {
        if (f.type == 0xA8FB) {
            out.emplace_back();
            im = &out.back();
            im->name.assign(f.data.begin(), f.data.end());
        } else if (f.type == 0xA9FB) {
            if (im) {
                EXPECT_EQ(im->name, std::string(f.data.begin(), f.data.end()));
            }
            im = nullptr;
        } else if (im && f.type == 0xB077) {
            // Colour table: a 3-byte head, then entries of at most 64 colours.
            size_t at = 3;
            while (at < f.data.size()) {
                const size_t length = f.data[at];
                EXPECT_GE(length, 11u);
                EXPECT_EQ((length - 11) % 3, 0u);
                if (length < 11) break;
                im->paletteEntries += (length - 11) / 3;
                at += length;
            }
            EXPECT_EQ(at, f.data.size());
        } else if (im && f.type == 0xA6FB) {
            EXPECT_EQ(f.data.size(), 9u);
            if (f.data.size() < 9) continue;
            im->width = be16(&f.data[5]);
            im->height = be16(&f.data[7]);
        } else if (im && f.type == 0xEEFB) {
            // Image segment parameters: one-byte codes with one-byte lengths, 0xFE
            // codes with two-byte lengths.
            size_t at = 0;
            while (at < f.data.size()) {
                const uint8_t code = f.data[at];
                const bool longForm = code == 0xFE;
                const size_t head = longForm ? 4 : 2;
                EXPECT_LE(at + head, f.data.size());
                if (at + head > f.data.size()) break;
                const size_t length = longForm ? be16(&f.data[at + 2]) : f.data[at + 1];
                EXPECT_LE(at + head + length, f.data.size());
                if (at + head + length > f.data.size()) break;
                const uint8_t* p = &f.data[at + head];
                if (code == 0x94 && length >= 9) im->contentWidth = be16(p + 5), im->contentHeight = be16(p + 7);
                if (code == 0x96 && length == 1) im->ideSize = p[0];
                if (longForm && f.data[at + 1] == 0x92) im->rows.insert(im->rows.end(), p, p + length);
                if (code == 0x71) im->ended = true;
                at += head + length;
            }
        }
    }
    return out;
}

// A picture of 3 x 2 pixels at a depth, every pixel a different value.
struct TestImage {
    std::vector<uint8_t> data;
    std::vector<int32_t> palette;
    PixelImage image{};
};

void makeTestImage(TestImage* t, uint16_t bits) {
    PixelImage& im = t->image;
    im.version = kImageVersion;
    im.bitsPerPixel = bits;
    im.resolution = 96;
    im.width = 3;
    im.height = 2;
    im.bytesPerRow = (3 * bits + 31) / 32 * 4;
    t->data.assign(static_cast<size_t>(im.bytesPerRow) * 2, 0);
    for (size_t i = 0; i < t->data.size(); ++i) t->data[i] = static_cast<uint8_t>(0x11 * (i % 15 + 1));
    if (bits <= 8) t->palette.assign(size_t{1} << bits, 0x00FF00);
    im.palette = t->palette.empty() ? nullptr : t->palette.data();
    im.paletteBytes = static_cast<uint16_t>(4 * t->palette.size());
    im.data = t->data.data();
    im.dataBytes = static_cast<int32_t>(t->data.size());
}

Vgc* openMetafile(int32_t width, int32_t height) {
    MetafileSize size{width, height};
    Vgc* m = openVgc(kDeviceOs2Metafile, 0, nullptr, &size);
    if (m) setVgcMapping(m, 0, 0, 1440, 1440); // one page unit a twip
    return m;
}

// Ends the drawing and gives its document's structured fields.
std::vector<Field> takeFields(Vgc* m) {
    auto* taken = reinterpret_cast<gpi::Metafile*>(queryVgcValue(m, 11));
    EXPECT_NE(taken, nullptr);
    if (!taken) return {};
    std::vector<Field> fields = readFields(gpi::metafileBytes(taken));
    gpi::destroyMetafile(taken);
    return fields;
}

int32_t sle32(const uint8_t* p) { return static_cast<int32_t>(le32(p)); }

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST_F(ScreenTest, FreshBitmapIsWhiteAndEscapesGiveBitsAndPalette) {
    struct Case {
        int16_t bits;
        int32_t width;
        int32_t rowBytes;
        bool palette;
    } cases[] = {{24, 10, 32, false}, {8, 10, 12, true}, {4, 10, 8, true}, {1, 10, 4, true}};
    for (const Case& c : cases) {
        Vgc* v = openBitmap(c.bits, c.width, 6);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(queryDriverValue(kDeviceMemoryBitmap, 0), 23);
        EXPECT_EQ(queryVgcValue(v, 3), c.width);
        EXPECT_EQ(queryVgcValue(v, 5), 96);
        BitmapBits out{};
        ASSERT_EQ(sendVgcEscape(v, 5, reinterpret_cast<intptr_t>(&out)), 1);
        ASSERT_NE(out.bits, nullptr);
        EXPECT_EQ(out.palette != nullptr, c.palette) << c.bits;
        // White everywhere: 24-bit bytes of 255, else the palette entry of white.
        if (c.bits == 24) {
            EXPECT_EQ(out.bits[0], 255);
            EXPECT_EQ(out.bits[3 * 9 + 2], 255);
        } else {
            const uint8_t first = c.bits == 8 ? out.bits[0] : c.bits == 4 ? out.bits[0] >> 4 : out.bits[0] >> 7;
            EXPECT_EQ(le32(out.palette + 4 * first) & 0xFFFFFF, 0xFFFFFFu) << c.bits;
        }
        // Red box in the bottom-left 3 x 3 pixels (page y counts down from the top).
        FillAttr f = kDefaultFillAttr;
        f.kind = kFillSolid;
        f.colour = {255, 0, 0, 0};
        setFillAttr(v, f);
        drawBox(v, CornerBox{0, 3, 3, 6});
        ASSERT_EQ(sendVgcEscape(v, 5, reinterpret_cast<intptr_t>(&out)), 1);
        if (c.bits == 24) {
            EXPECT_EQ(out.bits[2], 255); // blue, green, red
            EXPECT_EQ(out.bits[0], 0);
            EXPECT_EQ(out.bits[32 + 3 * 2 + 1], 0); // second row from the bottom, third pixel
            EXPECT_EQ(out.bits[3 * 3], 255);        // fourth pixel stays white
            EXPECT_EQ(out.bits[32 * 3], 255);       // fourth row stays white
        } else if (c.bits == 8) {
            EXPECT_EQ(le32(out.palette + 4 * out.bits[0]) & 0xFFFFFF, 0xFF0000u);
            EXPECT_EQ(le32(out.palette + 4 * out.bits[3]) & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(le32(out.palette + 4 * out.bits[c.rowBytes * 3]) & 0xFFFFFF, 0xFFFFFFu);
        }
        EXPECT_EQ(sendVgcEscape(v, 6, 0), 1);
        closeVgc(v);
    }
}

TEST_F(ScreenTest, BitmapHeaderBlockHasTheOs2FileLayout) {
    // The header block lies just before the palette.
    Vgc* v = openBitmap(8, 10, 4);
    BitmapBits out{};
    ASSERT_EQ(sendVgcEscape(v, 5, reinterpret_cast<intptr_t>(&out)), 1);
    const uint8_t* h = out.palette - kBitmapFileHeaderSize;
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    EXPECT_EQ(le32(h + 2), 78u);
    EXPECT_EQ(le32(h + 10), 78u + 1024u);
    EXPECT_EQ(le32(h + 14), 64u);
    EXPECT_EQ(le32(h + 18), 10u);
    EXPECT_EQ(le32(h + 22), 4u);
    EXPECT_EQ(h[28], 8);
    EXPECT_EQ(le32(h + 38), 3779u); // 96 dots per inch in pels per metre
    closeVgc(v);
    EXPECT_EQ(setVgcValue(v = openBitmap(24, 4, 4), 3, 10), 0); // accepts no settings
    closeVgc(v);
}

TEST_F(ScreenTest, TextMeasuresTheSameOnEveryKind) {
    TextAttr t = kDefaultTextAttr;
    t.fontId = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    t.size = 10000;
    setTextAttr(vgc, t);
    int32_t screenWidth = 0, lead = -1, trail = -1;
    getTextWidth(vgc, "Qavo graphs", &screenWidth, &lead, &trail);
    EXPECT_GT(screenWidth, 0);
    Vgc* bitmap = openBitmap(24, 50, 50);
    setVgcMapping(bitmap, 0, 0, 25400, 25400);
    setTextAttr(bitmap, t);
    int32_t bitmapWidth = 0;
    getTextWidth(bitmap, "Qavo graphs", &bitmapWidth, nullptr, nullptr);
    EXPECT_EQ(bitmapWidth, screenWidth);
    // A 10-point Helvetica-metric text: 'W' is 944/1000 of the em, 3528 micrometres.
    int32_t advance = 0;
    getCharWidths(bitmap, 'W', &advance, nullptr, nullptr);
    EXPECT_NEAR(advance, 3330, 40);
    int32_t w = 1, l = 1, r = 1;
    getTextWidth(vgc, "", &w, &l, &r);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
    TextMetrics m{};
    getFontMetrics(bitmap, &m);
    EXPECT_GT(m.maxAscender, m.lowerCaseAscent);
    EXPECT_GT(m.lowerCaseAscent, 1500);
    EXPECT_EQ(m.charSlope, 0);
    closeVgc(bitmap);
    // The device size of the font: mulDiv(10000, 25400, 72) x 80 / 25400 = 11111.
    prepareText(vgc);
    EXPECT_EQ(vgc->fontDeviceSize, 11111);
    t.size = 100;
    setTextAttr(vgc, t);
    prepareText(vgc);
    EXPECT_EQ(vgc->fontDeviceSize, 2000);
    FontRecord rec{};
    EXPECT_EQ(getFontRecord(t.fontId, &rec), 0);
    EXPECT_STREQ(rec.faceName, "Nimbus Sans");
    EXPECT_EQ(getFontRecord(-1, &rec), -1);
    EXPECT_EQ(getFontRecord(static_cast<int16_t>(fontTable.count), &rec), -1);
}

TEST_F(ScreenTest, PositionedTextLandsAtItsOffsets) {
    TextAttr t = kDefaultTextAttr;
    t.fontId = getFontIdByName(0, 0, "Nimbus Sans Bold", 0, 0);
    t.size = 24000;
    t.colour = {0, 0, 0, 0};
    setTextAttr(vgc, t);
    const int32_t offsets[3] = {0, 20000, 50000};
    drawTextPositioned(vgc, 10000, 40000, 3, "III", offsets);
    auto inkNear = [&](int32_t x) {
        for (int32_t dx = 0; dx < 2500; dx += 317)
            if (pageColour(x + dx, 37000) != 0xFFFFFFu) return true;
        return false;
    };
    EXPECT_TRUE(inkNear(10000));
    EXPECT_TRUE(inkNear(30000));
    EXPECT_TRUE(inkNear(60000));
    EXPECT_FALSE(inkNear(45000));
}

TEST_F(ScreenTest, MetafileIsSavedAsAValidDocument) {
    ScratchDir dir;
    MetafileSize size{1440 * 5, 1440 * 4};
    Vgc* m = openVgc(kDeviceOs2Metafile, 0, nullptr, &size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(queryVgcValue(m, 5), 1440);
    EXPECT_EQ(kOs2MetafileDriver.capLineWidth, 12);
    setVgcMapping(m, 0, 0, 25400, 25400);
    setVgcRounding(m, 1);
    drawReferencePicture(m);
    const std::string path = dir.write("PICTURE.MET", "an older file");
    ASSERT_EQ(sendVgcEscape(m, 7, reinterpret_cast<intptr_t>(path.c_str())), 1);
    // The drawing has ended: a second save writes nothing.
    EXPECT_EQ(sendVgcEscape(m, 7, reinterpret_cast<intptr_t>(dir.file("AGAIN.MET").c_str())), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("AGAIN.MET")));
    closeVgc(m);

    const std::vector<Field> fields = readFields(readFile(path));
    ASSERT_GE(fields.size(), 10u);
    EXPECT_EQ(fields.front().type, 0xA8A8u); // begin document
    EXPECT_EQ(fields.back().type, 0xA9A8u);  // end document
    // Begin and end fields pair up in nesting order.
    std::vector<uint32_t> open;
    int graphicsData = 0, images = 0, fonts = 0;
    for (const Field& f : fields) {
        if ((f.type >> 8) == 0xA8) open.push_back(f.type & 0xFF);
        if ((f.type >> 8) == 0xA9) {
            ASSERT_FALSE(open.empty());
            EXPECT_EQ(open.back(), f.type & 0xFF);
            open.pop_back();
        }
        if (f.type == 0xEEBB) ++graphicsData;
        if (f.type == 0xA8FB) ++images;
        if (f.type == 0xAB8A) {
            ++fonts;
            EXPECT_EQ(f.data.size(), 80u);
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_GE(graphicsData, 1);
    EXPECT_EQ(images, 3);
    EXPECT_EQ(fonts, 3);
    // The graphics segment's length counts exactly the orders that follow its header.
    size_t orders = 0;
    const Field* first = nullptr;
    for (const Field& f : fields)
        if (f.type == 0xEEBB) {
            if (!first) first = &f;
            orders += f.data.size();
        }
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->data[0], 0x70);
    const size_t segment = be16(&first->data[8]) + ((be16(&first->data[14]) >> 3) << 16);
    EXPECT_EQ(segment, orders - 16);
    // The orders walk exactly to the segment's end, by the four GOCA encodings.
    std::map<uint8_t, int> codes;
    for (const Order& o : readOrders(fields)) ++codes[o.code];
    EXPECT_EQ(codes[0xD6], 3);           // the three bitmaps
    EXPECT_EQ(codes[0xC3], 3);           // the three texts
    EXPECT_EQ(codes[0x68], codes[0x60]); // areas begin and end
    EXPECT_EQ(codes[0xD0], codes[0x7F]); // paths begin and end
    EXPECT_GT(codes[0xA5], 0);           // Bezier curves
    EXPECT_GT(codes[0xD7], 0);           // stroked paths
    // The picture descriptor gives the drawing's size in twips.
    for (const Field& f : fields)
        if (f.type == 0xA6BB) {
            ASSERT_GE(f.data.size(), 49u);
            EXPECT_EQ(f.data[9], 0xF6);
            EXPECT_EQ(le32(&f.data[9 + 2 + 4 + 12 + 4]), 7200u); // x-right
        }
}

TEST_F(ScreenTest, MetafileHandleTakenEndsTheDrawing) {
    ScratchDir dir;
    MetafileSize size{1440, 1440};
    Vgc* m = openVgc(kDeviceOs2Metafile, 0, nullptr, &size);
    ASSERT_NE(m, nullptr);
    auto* taken = reinterpret_cast<gpi::Metafile*>(queryVgcValue(m, 11));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(sendVgcEscape(m, 7, reinterpret_cast<intptr_t>(dir.file("X.MET").c_str())), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("X.MET")));
    EXPECT_EQ(drawBox(m, CornerBox{0, 0, 100, 100}), 0);
    closeVgc(m);
    EXPECT_FALSE(gpi::metafileBytes(taken).empty());
    gpi::destroyMetafile(taken);
}

TEST_F(ScreenTest, MetafileNamesAtMost254Fonts) {
    // More fonts than a metafile can name: the table gets copies under new names.
    const FontRecord base = *static_cast<const FontRecord*>(getArrayItem(&fontTable, 0));
    while (fontTable.count < 260) {
        FontRecord r = base;
        std::snprintf(r.outputName, sizeof r.outputName, "Face %d", fontTable.count);
        ASSERT_TRUE(appendArrayItem(&fontTable, &r));
    }
    MetafileSize size{1440, 1440};
    Vgc* m = openVgc(kDeviceOs2Metafile, 0, nullptr, &size);
    setVgcMapping(m, 0, 0, 1440, 1440);
    TextAttr t = kDefaultTextAttr;
    t.size = 10000;
    for (int16_t id = 0; id < 255; ++id) {
        t.fontId = id;
        setTextAttr(m, t);
        drawText(m, 100, 100, "x");
        if (id < 254) {
            EXPECT_TRUE(shownMessages().empty()) << id;
        }
    }
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, 0x07B40010u);
    auto* taken = reinterpret_cast<gpi::Metafile*>(queryVgcValue(m, 11));
    EXPECT_EQ(gpi::metafileFontCount(taken), 254);
    gpi::destroyMetafile(taken);
    closeVgc(m);
}

TEST_F(ScreenTest, MetafileRecordsImagesAtTheirOwnDepth) {
    struct Case {
        uint16_t bits;
        size_t paletteEntries;
        size_t stride; // bytes a row, padded to 4
    } cases[] = {{1, 2, 4}, {4, 16, 4}, {8, 256, 4}, {16, 0, 8}, {24, 0, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        TestImage t;
        makeTestImage(&t, c.bits);
        Vgc* m = openMetafile(1440, 1440);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(drawImage(m, Rect{100, 400, 300, 200}, &t.image, 0), 0);
        const std::vector<Field> fields = takeFields(m);
        closeVgc(m);
        const std::vector<ImageObject> images = readImages(fields);
        ASSERT_EQ(images.size(), 1u);
        const ImageObject& im = images[0];
        EXPECT_EQ(im.ideSize, c.bits);
        EXPECT_EQ(im.paletteEntries, c.paletteEntries);
        EXPECT_EQ(im.width, 3u);
        EXPECT_EQ(im.height, 2u);
        EXPECT_EQ(im.contentWidth, 3u);
        EXPECT_EQ(im.contentHeight, 2u);
        EXPECT_TRUE(im.ended);
        // The image's own rows, the last one first, each padded to 4 bytes.
        ASSERT_EQ(im.rows.size(), 2 * c.stride);
        const size_t row = static_cast<size_t>(t.image.bytesPerRow);
        const size_t used = (3 * c.bits + 7) / 8;
        for (size_t i = 0; i < used; ++i) {
            EXPECT_EQ(im.rows[i], t.data[row + i]) << i;
            EXPECT_EQ(im.rows[c.stride + i], t.data[i]) << i;
        }
        // One bit-blt order places it: source size 3 x 2 pixels.
        int blits = 0;
        for (const Order& o : readOrders(fields))
            if (o.code == 0xD6) {
                ++blits;
                ASSERT_EQ(o.params.size(), 40u);
                EXPECT_EQ(sle32(&o.params[32]), 3);
                EXPECT_EQ(sle32(&o.params[36]), 2);
            }
        EXPECT_EQ(blits, 1);
    }
}

TEST_F(ScreenTest, SixteenBitImagesShowInTheirColoursOnScreen) {
    // Little-endian words, 5 bits each of blue, green and red from the low end.
    TestImage t;
    makeTestImage(&t, 16);
    for (size_t i = 0; i + 1 < t.data.size(); i += 2) t.data[i] = 0x00, t.data[i + 1] = 0x7C; // red
    t.data[0] = 0x1F, t.data[1] = 0x00; // the first pixel of the first row blue
    ASSERT_EQ(drawImage(vgc, Rect{20000, 20000, 30000, 20000}, &t.image, 0), 0);
    // Each 10 x 10 mm pixel shows its colour widened to 8 bits; one is blue.
    std::map<gpi::Colour, int> seen;
    for (int32_t y = 500; y < 60000; y += 1000)
        for (int32_t x = 500; x < 80000; x += 1000) ++seen[pageColour(x, y)];
    EXPECT_NEAR(seen[0xF80000u], 500, 60);
    EXPECT_NEAR(seen[0x0000F8u], 100, 30);
    EXPECT_EQ(seen.size(), 3u); // and white around them
}

TEST_F(ScreenTest, MetafileDrawsPositionedTextACharacterAtATime) {
    // The metafile has no positioned text of its own: each character is a
    // string of its own at its offset along the baseline.
    Vgc* m = openMetafile(1440 * 4, 1440);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->driver->drvTextPositioned, nullptr);
    TextAttr t = kDefaultTextAttr;
    t.size = 12000;
    setTextAttr(m, t);
    const int32_t offsets[3] = {0, 300, 750};
    drawTextPositioned(m, 1000, 700, 3, "Qav", offsets);
    const std::vector<Field> fields = takeFields(m);
    closeVgc(m);
    std::vector<int32_t> xs;
    std::string text;
    for (const Order& o : readOrders(fields))
        if (o.code == 0xC3) {
            ASSERT_EQ(o.params.size(), 9u);
            xs.push_back(sle32(&o.params[0]));
            EXPECT_EQ(sle32(&o.params[4]), 1440 - 700); // the baseline, y up from the picture's foot
            text += static_cast<char>(o.params[8]);
        }
    EXPECT_EQ(text, "Qav");
    EXPECT_EQ(xs, (std::vector<int32_t>{1000, 1300, 1750}));
}

TEST_F(ScreenTest, MetafileBoxesKeepTheirCornersWithTheTopEdgeAtThePictureTop) {
    // A picture of twips has no pixel rows: a box from (100, 0) to (500, 600),
    // y down on the page, is the box of those corners, y up from the
    // picture's foot, not one unit short of its far corner or a unit low.
    Vgc* m = openMetafile(1440, 1440);
    ASSERT_NE(m, nullptr);
    drawBox(m, CornerBox{100, 0, 500, 600});
    const std::vector<Field> fields = takeFields(m);
    closeVgc(m);
    int boxes = 0;
    for (const Order& o : readOrders(fields))
        if (o.code == 0xC0) {
            ASSERT_GE(o.params.size(), 18u);
            ++boxes;
            EXPECT_EQ(sle32(&o.params[2]), 100);
            EXPECT_EQ(sle32(&o.params[6]), 1440 - 600);
            EXPECT_EQ(sle32(&o.params[10]), 500);
            EXPECT_EQ(sle32(&o.params[14]), 1440);
        }
    EXPECT_EQ(boxes, 1);
}

// The Windows metafile reader on the fixtures of
// tests/fixtures/io/graphics/wmf (written by makewmf.py there): scale and
// centring, outlines and fills, texts, objects and their slots, bitmaps, the
// group of every import, damaged files and lack of memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/files/streamfile.h"
#include "graph/model/elementlist.h"
#include "framework/base/rect.h"
#include "graph/model/elements/elementparams.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/wmfimport.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/cputime.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace wmfimport_test {

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "wmf" / name).string();
}

class WmfImportTest : public EditingTest {
protected:
    WmfReader reader;
    void SetUp() override {
        EditingTest::SetUp();
        clearShownMessages();
    }
    void TearDown() override {
        failAllocation(0);
        clearShownMessages();
        EditingTest::TearDown();
    }
    void clear() {
        while (count() > 0) removeElement(d, at(count()));
    }
    // Reads the fixture into the emptied document; the reader keeps the
    // final state.
    int16_t read(const std::string& name) {
        clear();
        reader = WmfReader{};
        StreamFile stream{};
        if (!openStream(&stream, fixture(name).c_str(), 'r')) return -99;
        reader.stream = &stream;
        const int16_t result = readWindowsMetafile(d, &reader, fixture(name).c_str());
        closeStream(&stream);
        return result;
    }
    int16_t import(const std::string& name) {
        clear();
        StreamFile stream{};
        if (!openStream(&stream, fixture(name).c_str(), 'r')) return -99;
        const int16_t result = importWindowsMetafile(d, &stream, fixture(name).c_str(), 0);
        closeStream(&stream);
        return result;
    }
    template <typename T>
    T* element(int32_t i, uint8_t type) {
        GraphElement* e = i <= count() ? at(i) : nullptr;
        EXPECT_TRUE(e && e->type == type) << "element " << i;
        return e && e->type == type ? reinterpret_cast<T*>(e) : nullptr;
    }
    std::string textOf(int32_t i) {
        auto* t = element<TextElement>(i, elementtype::text);
        return t ? std::string(t->editor.text, static_cast<size_t>(t->editor.length)) : std::string();
    }
};

unsigned modeOf(const ElementLineAttr& line) { return linebits::lineMode(line.packed); }

struct Box {
    int32_t x1, y1, x2, y2;
};

void expectRect(const RectElement* r, Box b) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->xMin, b.x1);
    EXPECT_EQ(r->yMin, b.y1);
    EXPECT_EQ(r->xMax, b.x2);
    EXPECT_EQ(r->yMax, b.y2);
}

// The same rectangle (10, 20)-(110, 220) before and after SetWindowExt.
TEST_F(WmfImportTest, ScaleAndCentring) {
    // 17 micrometres a unit; the extent (1000, 2000) only moves the picture
    // by half of it.
    ASSERT_EQ(read("plain.wmf"), 1);
    expectRect(element<RectElement>(1, elementtype::rectangle), {170, 340, 1870, 3740});
    expectRect(element<RectElement>(2, elementtype::rectangle), {170 - 8500, 340 - 17000, 1870 - 8500, 3740 - 17000});
    // 1440 units an inch: 17.64 micrometres; the extent (5760, 720) of the
    // box (2880, 1440) halves x and doubles y.
    ASSERT_EQ(read("placeable.wmf"), 1);
    expectRect(element<RectElement>(1, elementtype::rectangle), {176, 353, 1940, 3881});
    expectRect(element<RectElement>(2, elementtype::rectangle), {88 - 25400, 706 - 12700, 970 - 25400, 7761 - 12700});
    EXPECT_NEAR(reader.xFactor, 25400.0 / 1440 / 2, 1e-9);
    EXPECT_NEAR(reader.yFactor, 25400.0 / 1440 * 2, 1e-9);
}

TEST_F(WmfImportTest, OutlinesFillsAndContours) {
    ASSERT_EQ(read("outlines.wmf"), 1);
    ASSERT_EQ(count(), 5);
    // A polyline keeps its outline under the null pen and is never filled.
    if (auto* p = element<OpenPolylineElement>(1, elementtype::openPolyline)) {
        EXPECT_EQ(modeOf(p->line), 1u);
        EXPECT_EQ(p->fill.kind, 0);
        EXPECT_EQ(p->pointCount, 3);
    }
    // A pie: never outlined, the red brush, angles from its start and end.
    if (auto* a = element<ArcElement>(2, elementtype::ellipse)) {
        EXPECT_EQ(modeOf(a->line), 0u);
        EXPECT_EQ(a->fill.kind, 1);
        EXPECT_EQ(a->fill.colour.red, 255);
        EXPECT_EQ(a->fill.colour.blue, 0);
        EXPECT_EQ(a->cx, 1700);
        EXPECT_EQ(a->cy, 850);
        EXPECT_EQ(a->rx, 1700);
        EXPECT_EQ(a->ry, 850);
        EXPECT_EQ(a->start, 0);
        EXPECT_EQ(a->end, 900);
    }
    // Two contours in one element; the second starts a new figure.
    if (auto* p = element<PolylineElement>(3, elementtype::polyline)) {
        EXPECT_EQ(modeOf(p->line), 0u);
        ASSERT_EQ(p->pointCount, 7);
        const uint8_t* flags = polylineFlags(p);
        for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(flags[i] & 2, i == 3 ? 2 : 0) << i;
        EXPECT_EQ(polylinePoints(p)[3].x, 1700);
    }
    // A grey pen: black share 191; its width mapped.
    if (auto* l = element<LineElement>(4, elementtype::line)) {
        EXPECT_EQ(l->line.colour.red, 64);
        EXPECT_EQ(l->line.colour.black, 191);
        EXPECT_EQ(l->line.width, 34);
        EXPECT_EQ(l->x2, 510);
        EXPECT_EQ(l->y2, 680);
    }
}

TEST_F(WmfImportTest, Texts) {
    ASSERT_EQ(read("texts.wmf"), 1);
    ASSERT_EQ(count(), 6); // the empty extended text made nothing, reading went on
    EXPECT_EQ(textOf(1), std::string(254, 'a'));
    // Windows characters in code page 850; the slash survives the markup.
    EXPECT_EQ(textOf(2), "\x84\x81/");
    // At (0, 0) the record's point is taken, not the current position...
    EXPECT_EQ(textOf(3), "origin");
    auto* origin = element<TextElement>(3, elementtype::text);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->box.x, 0);
    EXPECT_EQ(origin->box.y, 0);
    // ...which only the update flag of the alignment uses.
    auto* current = element<TextElement>(4, elementtype::text);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->box.x, 1700);
    EXPECT_EQ(current->box.y, 3400);
    // A clipped text's rectangle is skipped before its characters.
    EXPECT_EQ(textOf(5), "clip");
    auto* clipped = element<TextElement>(5, elementtype::text);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->box.x, 340);
    EXPECT_EQ(clipped->box.y, 510);
}

TEST_F(WmfImportTest, BrushesFontsAndSlots) {
    ASSERT_EQ(read("brushfont.wmf"), 1);
    if (auto* r = element<RectElement>(1, elementtype::rectangle)) {
        EXPECT_EQ(r->fill.kind, 3);
        EXPECT_EQ(r->fill.colour.green, 255);
        ElementFillAttr vertical = r->fill;
        setFillPreset(&vertical, 0);
        EXPECT_EQ(std::memcmp(&vertical, &r->fill, sizeof vertical), 0) << "the predefined pattern 0";
        ElementFillAttr horizontal = r->fill;
        setFillPreset(&horizontal, 1);
        EXPECT_NE(std::memcmp(&horizontal, &r->fill, sizeof horizontal), 0);
    }
    EXPECT_EQ(reader.text.fontStyle, 3); // bold italic
    EXPECT_EQ(reader.genericKind, 3);    // serif
    EXPECT_EQ(reader.effects, 8);        // underlined
    // The green pen took the slot the red one freed.
    ASSERT_EQ(read("slots.wmf"), 1);
    auto* first = element<LineElement>(1, elementtype::line);
    auto* second = element<LineElement>(2, elementtype::line);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->line.colour.green, 255);
    EXPECT_EQ(first->line.colour.red, 0);
    EXPECT_EQ(second->line.colour.blue, 255);
}

// An arc end point beyond the radius takes the angle of its ray.
TEST_F(WmfImportTest, ArcAngleOfAPointBeyondTheRadius) {
    ASSERT_EQ(read("arcray.wmf"), 1);
    auto* a = element<ArcElement>(1, elementtype::ellipse);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->start, 0);
    EXPECT_EQ(a->end, 2137);
    EXPECT_EQ(a->fill.kind, 0);
    EXPECT_EQ(modeOf(a->line), 1u);
}

TEST_F(WmfImportTest, StretchDibBecomesTheSamePicture) {
    ASSERT_EQ(read("dib.wmf"), 1);
    ASSERT_EQ(count(), 3); // the rectangle after it is read too
    auto* b = element<BitmapElement>(1, elementtype::bitmap);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->placement.x, 1700);
    EXPECT_EQ(b->placement.y, 850);
    EXPECT_EQ(b->placement.w, 680);
    EXPECT_EQ(b->placement.h, 510);
    ASSERT_EQ(b->image.width, 5);
    ASSERT_EQ(b->image.height, 3);
    ASSERT_EQ(b->image.bitsPerPixel, 8);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const uint8_t* row = b->image.data + int64_t{2 - y} * b->image.bytesPerRow;
            EXPECT_EQ(row[x], 16 * y + x) << x << ", " << y;
        }
    EXPECT_EQ(b->image.palette[7] & 0xFFFFFF, 0x070707);
}

// Every import ends with its group, named after the file; every element
// before it is its member.
TEST_F(WmfImportTest, EveryElementBelongsToTheGroupMadeLast) {
    for (const char* name : {"endonly.wmf", "outlines.wmf", "texts.wmf", "dib.wmf"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(read(name), 1);
        auto* g = element<GroupElement>(count(), elementtype::group);
        ASSERT_NE(g, nullptr);
        EXPECT_STREQ(groupName(g), name);
        for (int32_t i = 1; i < count(); ++i) {
            EXPECT_EQ(at(i)->groupNumber, -1) << i;
            EXPECT_FALSE(isGroupType(at(i)->type)) << i;
        }
    }
}

// Damaged files: a clear answer, no crash and no read beyond a record (the
// sanitizers watch); what the reader makes of those it survives.
TEST_F(WmfImportTest, DamagedFiles) {
    struct Case {
        const char* name;
        int16_t result;
        int32_t elements; // after a read, the group counted
    };
    const Case cases[] = {
        {"noend.wmf", -1, 0},      {"size0.wmf", -1, 0},     {"size2.wmf", -1, 0},    {"pastend.wmf", -1, 0},
        {"dibshort.wmf", -1, 0},   {"dibclaims.wmf", -1, 0}, {"slotpast.wmf", 1, 2},  {"noobjects.wmf", 1, 2},
        {"manyobjects.wmf", 1, 2}, {"font200.wmf", 1, 2},    {"facenoend.wmf", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        EXPECT_EQ(import(c.name), c.result);
        EXPECT_TRUE(shownMessages().empty());
        if (c.result == 1) {
            EXPECT_EQ(count(), c.elements);
        }
    }
    // Slots past the table are ignored: the rectangle keeps the start pen.
    ASSERT_EQ(read("slotpast.wmf"), 1);
    if (auto* r = element<RectElement>(1, elementtype::rectangle)) {
        EXPECT_EQ(r->line.colour.red, 0);
    }
    // Without a table the create records find no slot.
    ASSERT_EQ(read("noobjects.wmf"), 1);
    if (auto* r = element<RectElement>(1, elementtype::rectangle)) {
        EXPECT_EQ(r->line.colour.red, 0);
        EXPECT_EQ(r->fill.colour.red, 222);
    }
    ASSERT_EQ(read("manyobjects.wmf"), 1);
    if (auto* r = element<RectElement>(1, elementtype::rectangle)) {
        EXPECT_EQ(r->line.colour.red, 255);
    }
    // A long font record keeps its first words.
    ASSERT_EQ(read("font200.wmf"), 1);
    EXPECT_EQ(reader.text.fontStyle, 3);
    EXPECT_EQ(reader.effects, 8);
}

// A full table of 65535 objects, then 40,000 times a slot freed and two
// objects made: the free slots are not searched for through the table
// (which took 80 s of CPU where this takes 2).
TEST_F(WmfImportTest, CreatesInAFullTableStayFast) {
    std::string body;
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) body += static_cast<char>((v >> (8 * i)) & 255);
    };
    const auto record = [&](uint16_t function, std::initializer_list<uint16_t> words) {
        put(static_cast<uint32_t>(3 + words.size()), 4);
        put(function, 2);
        for (uint16_t w : words) put(w, 2);
    };
    const auto pen = [&] { record(0x02FA, {0, 1, 0, 0xFF, 0}); };
    for (int32_t i = 0; i < 65535; ++i) pen();
    for (int32_t i = 0; i < 40000; ++i) {
        record(0x01F0, {0});
        pen();
        pen();
    }
    record(0, {});
    std::string file;
    for (uint32_t w : {1u, 9u, 0x300u}) {
        for (int i = 0; i < 2; ++i) file += static_cast<char>((w >> (8 * i)) & 255);
    }
    file += std::string("\0\0\0\0\xff\xff\x08\0\0\0\0\0", 12);
    ScratchDir scratch;
    const std::string path = scratch.file("full.wmf");
    std::ofstream(path, std::ios::binary) << file << body;
    const double start = testsupport::processCpuSeconds();
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, path.c_str(), 'r'), 1);
    EXPECT_EQ(importWindowsMetafile(d, &stream, path.c_str(), 4), 1);
    closeStream(&stream);
    EXPECT_LT(testsupport::processCpuSeconds() - start, 20.0);
}

// Lack of memory anywhere ends the import with its message (the text engine
// may still make a text of what it could keep, and some element lists report
// the lack themselves); never a crash or a format error.
TEST_F(WmfImportTest, LackOfMemoryIsReported) {
    for (const char* name : {"dib.wmf", "texts.wmf", "manyobjects.wmf"}) {
        for (int32_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(name) + " allocation " + std::to_string(n));
            clearShownMessages();
            failAllocation(n);
            const int16_t result = import(name);
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                ASSERT_EQ(result, 1);
                break;
            }
            EXPECT_TRUE(result == 0 || result == 1) << result;
            for (StringId id : shownMessageIds()) EXPECT_EQ(id, ids::graph::outOfMemory);
            if (result == 0) {
                EXPECT_FALSE(shownMessageIds().empty());
            }
        }
    }
}

// The dispatcher hands metafiles to the reader; a damaged one gives the
// damaged-file message and leaves the graph as it was.
TEST_F(WmfImportTest, TheDispatcherReadsMetafiles) {
    clear();
    EXPECT_EQ(answerGraphicsImport(d, fixture("outlines.wmf").c_str(), 4, importflag::noProgress),
              importanswer::imported);
    EXPECT_EQ(count(), 5);
    clearShownMessages();
    EXPECT_EQ(answerGraphicsImport(d, fixture("noend.wmf").c_str(), 4, importflag::noProgress), importanswer::refused);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
}

// Inkscape's export of an SVG drawing (inkscape/shapes.svg, its README):
// each shape becomes one element whose box, taken from the drawing's
// corner, is the shape's within 0.1 mm.
TEST_F(WmfImportTest, InkscapeShapesKeepTheirBoxes) {
    ASSERT_EQ(read("inkscape/shapes.wmf"), 1);
    // The shapes of the SVG source in micrometres from its drawing's corner
    // (10 mm, 5 mm): left, top, right, bottom.
    const Box shapes[] = {
        {0, 5000, 30000, 25000},      // rectangle
        {40000, 5000, 80000, 25000},  // ellipse
        {0, 35000, 30000, 65000},     // triangle
        {40000, 35000, 80000, 70000}, // square with a square hole
        {35000, 0, 40000, 70000},     // bar
    };
    ASSERT_EQ(count(), 6);
    Rect all = at(1)->bounds;
    for (int32_t i = 2; i <= 5; ++i) unionRect(&all, all, at(i)->bounds);
    for (int32_t i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const Rect& b = at(i)->bounds;
        const Box& want = shapes[i - 1];
        EXPECT_NEAR(b.x - all.x, want.x1, 100);
        EXPECT_NEAR(b.y - all.y, want.y1, 100);
        EXPECT_NEAR(b.x + b.w - all.x, want.x2, 100);
        EXPECT_NEAR(b.y + b.h - all.y, want.y2, 100);
    }
    // The square's hole is a second contour of the same element.
    auto* holed = element<PolylineElement>(4, elementtype::polyline);
    ASSERT_NE(holed, nullptr);
    const uint8_t* flags = polylineFlags(holed);
    EXPECT_EQ(std::count_if(flags, flags + holed->pointCount, [](uint8_t f) { return (f & 2) != 0; }), 1);
}

// libwmf reads every fixture that is not damaged on purpose.
TEST(WmfFixtures, LibwmfReadsThem) {
    if (std::system("command -v wmf2svg >/dev/null 2>&1") != 0) GTEST_SKIP() << "wmf2svg (libwmf) is not installed";
    const std::vector<std::string> damaged = {"endonly.wmf", "noend.wmf",    "size0.wmf",    "size2.wmf",
                                              "pastend.wmf", "slotpast.wmf", "noobjects.wmf"};
    int32_t checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture(""))) {
        const std::string name = entry.path().filename();
        if (entry.path().extension() != ".wmf" || std::find(damaged.begin(), damaged.end(), name) != damaged.end())
            continue;
        const std::string command = "wmf2svg -o /dev/null '" + entry.path().string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

} // namespace wmfimport_test

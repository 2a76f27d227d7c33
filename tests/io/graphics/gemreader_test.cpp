// The GEM metafile reader on the fixtures of tests/fixtures/io/graphics/gem
// (written by makegem.py there): refused and damaged files, the long-record
// question, the page scale, fills, line and text attributes, fonts, object
// brackets, groups and chart parts, gradient blocks, texts and the wrap group.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/base/colour.h"
#include "framework/base/muldiv.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "graph/editor/gemimport.h"
#include "graph/editor/graphfileops.h"
#include "graph/model/elementlist.h"
#include "graph/model/elementtransform.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/elements/elementparams.h"
#include "graphics/fontman.h"
#include "io/graphics/gemreader.h"
#include "io/graphics/graphicsimport.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace gemreader_test {

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "gem" / name).string();
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GemReaderTest : public EditingTest {
protected:
    GemReader reader;
    ScratchDir dir;
    void SetUp() override {
        EditingTest::SetUp();
        storeProgramDir();
        ASSERT_EQ(initFontLists(), 1);
        clearShownMessages();
        setMessageAnswer(0);
    }
    void TearDown() override {
        failAllocation(0);
        setMessageAnswer(0);
        clearShownMessages();
        freeFontLists();
        EditingTest::TearDown();
    }
    void clear() {
        while (count() > 0) removeElement(d, at(count()));
    }
    // Reads the file into the emptied document; the reader keeps the final
    // state.
    int16_t read(const std::string& path, int16_t options = 0, int16_t wrap = 0) {
        clear();
        reader = GemReader{};
        StreamFile stream{};
        if (!openStream(&stream, path.c_str(), 'r')) return -99;
        reader.stream = &stream;
        reader.options = options;
        const int16_t result = readGemMetafile(d, &reader, wrap);
        closeStream(&stream);
        return result;
    }
    int32_t import(const std::string& path, int16_t options = 0, int16_t wrap = 0) {
        clear();
        StreamFile stream{};
        if (!openStream(&stream, path.c_str(), 'r')) return -99;
        const int32_t result = importGemMetafile(d, &stream, nullptr, options, wrap, 0);
        closeStream(&stream);
        return result;
    }
    template <typename T>
    T* element(int32_t i, uint8_t type) {
        GraphElement* e = i <= count() ? at(i) : nullptr;
        EXPECT_TRUE(e && e->type == type) << "element " << i << " of type " << (e ? e->type : -1);
        return e && e->type == type ? reinterpret_cast<T*>(e) : nullptr;
    }
    std::string textOf(int32_t i) {
        auto* t = element<TextElement>(i, elementtype::text);
        return t ? std::string(t->editor.text, static_cast<size_t>(t->editor.length)) : std::string();
    }
    int16_t fontOf(int32_t i) {
        auto* t = element<TextElement>(i, elementtype::text);
        return t ? t->editor.baseFormat.font : int16_t{-1};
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

bool sameRgb(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(GemReaderTest, RefusedAndDamagedFiles) {
    const struct {
        const char* file;
        int32_t result;
        std::vector<StringId> messages;
    } cases[] = {
        {"notgem.gem", 0, {ids::grapheditor::notGemMetafile}},
        // Every record read, but no end record.
        {"noend.gem", -1, {}},
        {"negative.gem", -1, {}},
        {"negints.gem", -1, {}},
        {"longheader.gem", -1, {}},
        {"gradientnoend.gem", -1, {}},
        // Group numbers of a file are negative: a positive one would join a
        // group of the document.
        {"badgroup.gem", -1, {}},
        {"badtag.gem", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        clearShownMessages();
        EXPECT_EQ(import(fixture(c.file)), c.result);
        EXPECT_EQ(shownMessageIds(), c.messages);
        if (std::string(c.file) == "notgem.gem") EXPECT_EQ(count(), 0);
    }
}

// A file cut anywhere is a read error: never a success, never a crash.
TEST_F(GemReaderTest, FileCutAtEveryByte) {
    const std::string whole = bytesOf(fixture("shapes.gem"));
    ASSERT_GT(whole.size(), 100u);
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::string path = dir.write("cut.gem", whole.substr(0, n));
        ASSERT_EQ(import(path), -1) << "cut after " << n << " bytes";
    }
    EXPECT_EQ(import(dir.write("whole.gem", whole)), static_cast<int32_t>(whole.size() / 2));
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(GemReaderTest, LongRecordAsksAndKeepsItsFirstPoints) {
    setMessageAnswer(1);
    ASSERT_EQ(read(fixture("longline.gem")), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::gemTooManyPoints});
    ASSERT_EQ(count(), 2);
    auto* line = element<OpenPolylineElement>(1, elementtype::openPolyline);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pointCount, kGemMaxPoints);
    // The bar behind it was read from its own first word.
    auto* bar = element<RectElement>(2, elementtype::rectangle);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->xMin, mulDivRound(100, 277000, 32768) - 138500);
    // The first button cancels.
    setMessageAnswer(0);
    EXPECT_EQ(import(fixture("longline.gem")), -2);
}

TEST_F(GemReaderTest, PageScale) {
    // 0..32767 onto 277 x 190 mm about the origin, y up unless the kind is 2.
    ASSERT_EQ(read(fixture("nowindow.gem")), 1);
    expectRect(element<RectElement>(1, elementtype::rectangle), {-138500, -94994, 138492, 95000});
    ASSERT_EQ(read(fixture("nowindowdown.gem")), 1);
    expectRect(element<RectElement>(1, elementtype::rectangle), {-138500, -95000, 138492, 94994});
    // A window reduces a page of 5000 x 3000 to 4318 x 2591 first.
    ASSERT_EQ(read(fixture("bigpage.gem")), 1);
    EXPECT_EQ(reader.pageW, 431800);
    EXPECT_EQ(reader.pageH, 259100);
    EXPECT_EQ(reader.windowW, 1000);
    // Without a window the page is taken as it stands.
    ASSERT_EQ(read(fixture("bigpagenowindow.gem")), 1);
    EXPECT_EQ(reader.pageW, 500000);
    EXPECT_EQ(reader.pageH, 300000);
    expectRect(element<RectElement>(1, elementtype::rectangle), {-250000, -149991, 249985, 150000});
    // A window of 1000 x 500 units on a page of 200 x 100 mm: 200 um a unit,
    // line widths by the page's tenths of a millimetre per unit.
    ASSERT_EQ(read(fixture("window.gem")), 1);
    auto* line = element<OpenPolylineElement>(1, elementtype::openPolyline);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->line.width, 6000);
    ASSERT_EQ(line->pointCount, 2);
    EXPECT_EQ(openPolylinePoints(line)[0].x, -100000);
    EXPECT_EQ(openPolylinePoints(line)[1].x, 99800);
    EXPECT_EQ(openPolylinePoints(line)[1].y, -50000);
    // A window of one unit: what lies beyond the page is kept at the
    // coordinate limit, so that the elements' extents stay in 32 bits.
    ASSERT_EQ(read(fixture("farout.gem")), 1);
    expectRect(element<RectElement>(1, elementtype::rectangle),
               {-kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit});
    auto* ellipse = element<ArcElement>(2, elementtype::ellipse);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->rx, kCoordinateLimit);
}

TEST_F(GemReaderTest, Fills) {
    ASSERT_EQ(read(fixture("fills.gem")), 1);
    ASSERT_EQ(count(), 7);
    const ColourRecord red{255, 0, 0, 0}, green{0, 255, 0, 0}, blue{0, 0, 255, 0};
    const auto tinted = [](ColourRecord c, int16_t amount) {
        ColourRecord out{};
        tintColour(&out, c, amount);
        return out;
    };
    const struct {
        const char* what;
        uint8_t kind;
        ColourRecord colour;
    } cases[] = {
        {"pattern style 4: solid, tinted by 127", 1, tinted(red, 127)},
        {"hatch, then style 4: kept", 3, red},
        {"user pattern of 64 bits: solid, tinted by 64", 1, tinted(green, 64)},
        {"grey level 500: tinted by 128", 1, tinted(blue, 128)},
        {"palette entry 20 set by intensities", 1, {255, 128, 0, 0}},
        {"a direct colour before a palette index", 1, blue},
        {"the palette again for the next element", 1, red},
    };
    for (int32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(cases[i].what);
        auto* r = element<RectElement>(i + 1, elementtype::rectangle);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->fill.kind, cases[i].kind);
        EXPECT_TRUE(sameRgb(r->fill.colour, cases[i].colour))
            << r->fill.colour.red << " " << r->fill.colour.green << " " << r->fill.colour.blue;
    }
    auto* hatch = element<RectElement>(2, elementtype::rectangle);
    ASSERT_NE(hatch, nullptr);
    ElementFillAttr four = hatch->fill;
    setFillPreset(&four, 4);
    EXPECT_EQ(std::memcmp(&four, &hatch->fill, sizeof four), 0) << "the predefined pattern 4";
    ElementFillAttr zero = hatch->fill;
    setFillPreset(&zero, 0);
    EXPECT_NE(std::memcmp(&zero, &hatch->fill, sizeof zero), 0);
}

// Palette indices outside the 256 entries give black; a pattern before any
// fill style has style 0, so no tint: white.
TEST_F(GemReaderTest, IndicesOutsideThePalette) {
    ASSERT_EQ(read(fixture("indices.gem")), 1);
    ASSERT_EQ(count(), 4);
    const ColourRecord white{255, 255, 255, 0}, black{0, 0, 0, 0}, red{255, 0, 0, 0};
    auto* pattern = element<RectElement>(1, elementtype::rectangle);
    auto* outside = element<RectElement>(2, elementtype::rectangle);
    auto* line = element<OpenPolylineElement>(3, elementtype::openPolyline);
    auto* gradient = element<RectElement>(4, elementtype::rectangle);
    ASSERT_TRUE(pattern && outside && line && gradient);
    EXPECT_TRUE(sameRgb(pattern->fill.colour, white));
    EXPECT_TRUE(sameRgb(outside->fill.colour, black));
    EXPECT_TRUE(sameRgb(line->line.colour, black));
    EXPECT_TRUE(sameRgb(reader.textColour, black));
    EXPECT_TRUE(sameRgb(gradient->fill.colour, black));
    EXPECT_TRUE(sameRgb(gradient->fill.background, red));
    // The entry past the palette was not written anywhere.
    EXPECT_TRUE(sameRgb(reader.palette[255], black));
}

TEST_F(GemReaderTest, LineAndTextAttributesAndFonts) {
    ASSERT_EQ(read(fixture("attributes.gem")), 1);
    ASSERT_EQ(count(), 7);
    const unsigned types[] = {1, 1, 3};
    for (int32_t i = 0; i < 3; ++i) {
        auto* p = element<OpenPolylineElement>(i + 1, elementtype::openPolyline);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(linebits::lineType(p->line.packed), types[i]) << i;
        // Polylines are outlined and not filled, whatever the current fill.
        EXPECT_EQ(modeOf(p->line), 1u);
        EXPECT_EQ(p->fill.kind, 0);
    }
    auto* ends = element<OpenPolylineElement>(3, elementtype::openPolyline);
    ASSERT_NE(ends, nullptr);
    EXPECT_EQ(getLineFields(ends->line).startEnd, 1);
    EXPECT_EQ(getLineFields(ends->line).finishEnd, 0);
    // A size of 0 points is 1 point.
    auto* bold = element<TextElement>(4, elementtype::text);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->editor.baseFormat.size, 1000);
    // Face numbers by generic kind and style; after a font name, the table.
    const int16_t boldSans = getFontIdByName(1, 4, "*", 0, 1);
    const int16_t serif = getFontIdByName(0, 3, "*", 0, 1);
    const int16_t courier = getFontIdByName(0, 0, "Courier", 0, 1);
    EXPECT_NE(boldSans, serif);
    EXPECT_NE(courier, boldSans);
    EXPECT_EQ(fontOf(4), boldSans);
    EXPECT_EQ(fontOf(5), serif);
    EXPECT_EQ(fontOf(6), courier);
    // An index past the table: the default font.
    EXPECT_EQ(fontOf(7), d->defaultText.fontId);
    EXPECT_EQ(textOf(7), "outside");
}

TEST_F(GemReaderTest, ObjectBracketJoinsFillAndOutline) {
    ASSERT_EQ(read(fixture("bracket.gem")), 1);
    ASSERT_EQ(count(), 3);
    auto* joined = element<OpenPolylineElement>(1, elementtype::openPolyline);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->pointCount, 5);
    EXPECT_EQ(joined->fill.kind, 1);
    EXPECT_EQ(modeOf(joined->line), 1u);
    // Outside a bracket: the fill area without outline, the polyline apart.
    auto* area = element<OpenPolylineElement>(2, elementtype::openPolyline);
    auto* outline = element<OpenPolylineElement>(3, elementtype::openPolyline);
    ASSERT_TRUE(area && outline);
    EXPECT_EQ(area->fill.kind, 1);
    EXPECT_EQ(modeOf(area->line), 0u);
    EXPECT_EQ(outline->fill.kind, 0);
    EXPECT_EQ(modeOf(outline->line), 1u);
}

TEST_F(GemReaderTest, ShapesInAndOutsideBrackets) {
    ASSERT_EQ(read(fixture("shapes.gem")), 1);
    ASSERT_EQ(count(), 8);
    if (auto* e = element<ArcElement>(1, elementtype::ellipse)) {
        EXPECT_EQ(e->start, 0);
        EXPECT_EQ(e->end, 3600);
        EXPECT_EQ(e->fill.kind, 1);
        EXPECT_EQ(modeOf(e->line), 1u);
        EXPECT_EQ(e->rx, mulDivRound(100, 277000, 32768));
        EXPECT_EQ(e->ry, mulDivRound(50, 190000, 32768));
    }
    if (auto* r = element<RectElement>(2, elementtype::rectangle)) {
        EXPECT_EQ(r->fill.kind, 1);
        EXPECT_EQ(modeOf(r->line), 1u);
    }
    if (auto* r = element<RoundRectElement>(3, elementtype::roundRect)) {
        EXPECT_EQ(r->fill.kind, 1);
        EXPECT_EQ(modeOf(r->line), 1u);
    }
    // The marker replaces the ellipse of its bracket.
    if (auto* m = element<MarkerElement>(4, elementtype::marker)) {
        EXPECT_EQ(m->markerSymbol, 3);
        EXPECT_EQ(m->markerSize, 40);
        EXPECT_EQ(m->x, mulDivRound(300, 277000, 32768) - 138500);
    }
    if (auto* l = element<LineElement>(5, elementtype::line)) EXPECT_EQ(modeOf(l->line), 1u);
    if (auto* pie = element<ArcElement>(6, elementtype::ellipse)) {
        EXPECT_EQ(pie->start, 900);
        EXPECT_EQ(pie->end, 2700);
        EXPECT_EQ(pie->fill.kind, 1);
    }
    if (auto* arc = element<ArcElement>(7, elementtype::ellipse)) {
        EXPECT_EQ(arc->end, 900);
        EXPECT_EQ(arc->fill.kind, 0);
        EXPECT_EQ(modeOf(arc->line), 1u);
    }
    // The record's integers are the point types, two to a word.
    if (auto* p = element<PolylineElement>(8, elementtype::polyline)) {
        ASSERT_EQ(p->pointCount, 3);
        const uint8_t* types = polylineFlags(p);
        EXPECT_EQ(types[0], 0);
        EXPECT_EQ(types[1], 2);
        EXPECT_EQ(types[2], 0);
    }
    // The outline flag of before the brackets is back.
    EXPECT_EQ(modeOf(reader.line), 0u);
}

TEST_F(GemReaderTest, GroupsAndChartParts) {
    const struct {
        const char* what;
        int16_t options;
        uint8_t tagType;
    } cases[] = {{"chart parts", 0, elementtype::chartPart},
                 {"plain groups", gemoption::plainGroups, elementtype::group}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(read(fixture("groups.gem"), c.options), 1);
        ASSERT_EQ(count(), 5);
        EXPECT_EQ(at(1)->groupNumber, -5);
        auto* group = element<GroupElement>(2, elementtype::group);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->link, -5);
        EXPECT_EQ(group->header.groupNumber, -6);
        EXPECT_EQ(at(3)->groupNumber, -6);
        ASSERT_EQ(at(4)->type, c.tagType);
        EXPECT_EQ(reinterpret_cast<GroupElement*>(at(4))->link, -6);
        EXPECT_EQ(at(4)->groupNumber, 0);
        if (c.tagType == elementtype::chartPart) {
            EXPECT_EQ(reinterpret_cast<ChartPartElement*>(at(4))->partId, 22001);
            EXPECT_EQ(reinterpret_cast<ChartPartElement*>(at(4))->partKind, 3);
        }
        // A group named as its own member is not.
        EXPECT_EQ(at(5)->groupNumber, 0);
    }
}

TEST_F(GemReaderTest, WrapGroupGathersEveryElement) {
    ASSERT_EQ(read(fixture("groups.gem"), 0, 1), 1);
    ASSERT_EQ(count(), 6);
    // Tagged elements keep their groups; a group named as its own member has none.
    const int16_t expected[] = {-5, -6, -6, kGemWrapGroup, 0};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(at(i + 1)->groupNumber, expected[i]) << i;
    auto* wrap = element<GroupElement>(6, elementtype::group);
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->link, kGemWrapGroup);
    EXPECT_EQ(wrap->header.groupNumber, 0);
}

TEST_F(GemReaderTest, GradientBlocks) {
    ASSERT_EQ(read(fixture("gradients.gem")), 1);
    ASSERT_EQ(count(), 3);
    // The bands united; palette colours 2 and 3 for kind 12, not reversed.
    if (auto* r = element<RectElement>(1, elementtype::rectangle)) {
        EXPECT_EQ(r->xMin, -138500);
        EXPECT_EQ(r->xMax, mulDivRound(120, 277000, 32768) - 138500);
        EXPECT_TRUE(sameRgb(r->fill.colour, {255, 0, 0, 0}));
        EXPECT_TRUE(sameRgb(r->fill.background, {0, 255, 0, 0}));
        EXPECT_EQ(r->fill.angle, 90);
        EXPECT_EQ(r->fill.style & 0x10, 0);
    }
    if (auto* e = element<ArcElement>(2, elementtype::ellipse)) {
        EXPECT_EQ(e->end, 3600);
        EXPECT_TRUE(sameRgb(e->fill.colour, {0, 200, 0, 0}));
        EXPECT_EQ(e->fill.angle, 180);
        EXPECT_EQ(e->fill.style & 0x10, 0x10);
    }
    // The third form: the angle as it stands; the arc outlines the pie.
    if (auto* pie = element<ArcElement>(3, elementtype::ellipse)) {
        EXPECT_EQ(pie->end, 900);
        EXPECT_TRUE(sameRgb(pie->fill.colour, {10, 20, 30, 0}));
        EXPECT_TRUE(sameRgb(pie->fill.background, {40, 50, 60, 0}));
        EXPECT_EQ(pie->fill.angle, 45);
        EXPECT_EQ(modeOf(pie->line), 1u);
    }
    EXPECT_EQ(modeOf(reader.line), 0u);
}

TEST_F(GemReaderTest, Texts) {
    ASSERT_EQ(read(fixture("texts.gem")), 1);
    ASSERT_EQ(count(), 3);
    // 2048 characters: the last one has no room.
    EXPECT_EQ(textOf(1), std::string(kGemMaxText, 'x'));
    // A font name of 100 characters is looked up by its first 31.
    ASSERT_EQ(reader.fontTable.size(), 1u);
    EXPECT_EQ(reader.fontNames.at(0).name, std::string(kGemMaxFontName, 'F'));
    // Baseline angle 90 degrees: the box moves left by the baseline offset.
    auto* up = element<TextElement>(3, elementtype::text);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->angle, 900);
    const int32_t x = mulDivRound(1000, 277000, 32768) - 138500;
    EXPECT_LT(up->box.x, x);
    EXPECT_EQ(up->box.y, 95000 - mulDivRound(1000, 190000, 32768));
    // The old subscript code becomes markup only with option bit 0.
    const std::string plain = textOf(2);
    ASSERT_EQ(read(fixture("texts.gem"), gemoption::legacyChars), 1);
    EXPECT_NE(textOf(2), plain);
    EXPECT_NE(textOf(2).find('1'), std::string::npos);
}

TEST_F(GemReaderTest, RgbRecordsAndIntensities) {
    ASSERT_EQ(read(fixture("rgb.gem")), 1);
    ASSERT_EQ(count(), 2);
    auto* bar = element<RectElement>(1, elementtype::rectangle);
    ASSERT_NE(bar, nullptr);
    // Intensity 1000 is 255; true colour leaves the palette index alone.
    EXPECT_TRUE(sameRgb(bar->line.colour, {255, 0, 0, 0}));
    EXPECT_TRUE(sameRgb(bar->fill.colour, {0, 255, 0, 0}));
    auto* text = element<TextElement>(2, elementtype::text);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(sameRgb(text->editor.baseFormat.colour, {0, 0, 255, 0}));
}

TEST_F(GemReaderTest, DispatcherImportsIntoOneGroup) {
    ASSERT_EQ(answerGraphicsImport(d, fixture("shapes.gem").c_str(), 3, importflag::noProgress),
              importanswer::imported);
    const int32_t n = count();
    ASSERT_EQ(n, 9);
    for (int32_t i = 1; i < n; ++i) EXPECT_EQ(at(i)->groupNumber, kGemWrapGroup) << i;
    EXPECT_EQ(at(n)->type, elementtype::group);
    // A damaged file is reported as such by the dispatcher.
    clearShownMessages();
    EXPECT_EQ(answerGraphicsImport(d, fixture("noend.gem").c_str(), 3, importflag::noProgress), importanswer::refused);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
}

TEST_F(GemReaderTest, LackOfMemoryIsReported) {
    for (int32_t n = 1; n < 40; ++n) {
        clear();
        clearShownMessages();
        StreamFile stream{};
        ASSERT_EQ(openStream(&stream, fixture("shapes.gem").c_str(), 'r'), 1);
        failAllocation(n);
        const int32_t result = importGemMetafile(d, &stream, nullptr, 0, 1, 0);
        const bool failed = allocationFailed();
        failAllocation(0);
        closeStream(&stream);
        if (!failed) {
            EXPECT_GT(result, 0);
            break;
        }
        EXPECT_EQ(result, 0) << n;
        // The group registry says so itself when it cannot grow.
        EXPECT_FALSE(shownMessageIds().empty()) << n;
        for (StringId id : shownMessageIds()) EXPECT_EQ(id, ids::graph::outOfMemory) << n;
    }
}

// The chart behind the GEM data of an older graph file, as a stand-in: the
// four bytes it was read from.
struct StandInChart {
    char bytes[4];
};
int chartsRead = 0;
Chart* newStandIn() { return reinterpret_cast<Chart*>(new StandInChart{}); }
int readStandIn(Chart* chart, StreamFile* stream) {
    ++chartsRead;
    auto* c = reinterpret_cast<StandInChart*>(chart);
    return readBytes(stream, c->bytes, 4) && std::memcmp(c->bytes, "CHRT", 4) == 0 ? 1 : 0;
}
void freeStandIn(Chart* chart) { delete reinterpret_cast<StandInChart*>(chart); }
constexpr GraphChartOps kStandInCharts{.newChart = newStandIn, .freeChart = freeStandIn, .readChart = readStandIn};

TEST_F(GemReaderTest, OlderGraphFileOpensWithGroupsPartsAndChart) {
    const std::string path = dir.write("old.gem", bytesOf(fixture("oldgraph.gem")) + std::string("MVG\0CHRT", 8));
    setGraphChartOps(&kStandInCharts);
    // Without the reader the file opens empty.
    EXPECT_EQ(importGemFile(d, path.c_str(), 0, 0), 0);
    EXPECT_EQ(count(), 0);
    static constexpr GraphFileOps kOps{.importGemData = readGemGraphData};
    setGraphFileOps(&kOps);
    chartsRead = 0;
    EXPECT_EQ(importGemFile(d, path.c_str(), 0, 0), 1);
    setGraphFileOps(nullptr);
    EXPECT_EQ(chartsRead, 1);
    EXPECT_EQ(d->charts.count, 1);
    for (int32_t i = 0; i < d->charts.count; ++i) freeStandIn(static_cast<Chart*>(getArrayPtr(&d->charts, i)));
    d->charts.count = 0;
    setGraphChartOps(nullptr);
    // The page from the header; two bars in a group, in a chart part with the title.
    EXPECT_EQ(d->pageWidth, 210000);
    ASSERT_EQ(count(), 5);
    auto* group = element<GroupElement>(3, elementtype::group);
    auto* part = element<ChartPartElement>(5, elementtype::chartPart);
    ASSERT_TRUE(group && part);
    EXPECT_GT(group->ownGroupNumber, 0);
    EXPECT_EQ(at(1)->groupNumber, group->ownGroupNumber);
    EXPECT_EQ(at(2)->groupNumber, group->ownGroupNumber);
    EXPECT_EQ(group->header.groupNumber, part->group.ownGroupNumber);
    EXPECT_EQ(at(4)->groupNumber, part->group.ownGroupNumber);
    EXPECT_EQ(textOf(4), "Title");
    EXPECT_EQ(part->partId, 22001);
    // The driver's window fills the page: the first bar lies in its upper left.
    auto* bar = element<RectElement>(1, elementtype::rectangle);
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(bar->xMin, 0);
    EXPECT_LT(bar->yMin, 0);
    EXPECT_TRUE(sameRgb(bar->fill.colour, {0, 0, 255, 0}));
}

// The GEM chunk of the oldest graph files: read from where the chunk starts
// to its end record, so that the next chunk is read from the right place;
// mode 6 (elements only) makes plain groups, flags bit 0 wraps them.
TEST_F(GemReaderTest, GraphFileChunkEndsAtItsEndRecord) {
    const std::string gem = bytesOf(fixture("oldgraph.gem"));
    const std::string path = dir.write("chunk.bin", std::string(10, 'x') + gem + "TAIL");
    const struct {
        int16_t mode, flags;
        uint8_t partType;
        int32_t elements;
    } cases[] = {{2, 0, elementtype::chartPart, 5}, {6, 1, elementtype::group, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        clear();
        StreamFile stream{};
        ASSERT_EQ(openStream(&stream, path.c_str(), 'r'), 1);
        ASSERT_EQ(seekStream(&stream, 0, 10), 1);
        EXPECT_EQ(readGemGraphChunk(d, frame, &stream, nullptr, c.mode, c.flags), 1);
        EXPECT_EQ(tellStream(&stream), static_cast<int32_t>(10 + gem.size()));
        closeStream(&stream);
        ASSERT_EQ(count(), c.elements);
        EXPECT_EQ(at(5)->type, c.partType);
    }
}

// Files of our GEM driver, kept as written (the graph of the round-trip
// test): colour mode 0 with the program's own records, and the export's two
// variants. Each is read to its end record with every kind it holds.
TEST_F(GemReaderTest, DriverFilesOfEveryColourMode) {
    const struct {
        const char* file;
        int32_t rectangles, ellipses, lines, polylines, texts, groups;
    } cases[] = {
        {"driver0.gem", 3, 3, 3, 4, 18, 1},
        {"driver2.gem", 3, 3, 3, 4, 18, 0},
        {"driver3.gem", 3, 3, 3, 4, 18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(read(fixture(c.file)), 1);
        EXPECT_EQ(2 * reader.words, static_cast<int32_t>(bytesOf(fixture(c.file)).size()));
        int32_t kinds[256] = {};
        for (int32_t i = 1; i <= count(); ++i) ++kinds[at(i)->type];
        EXPECT_EQ(kinds[elementtype::rectangle], c.rectangles);
        EXPECT_EQ(kinds[elementtype::ellipse], c.ellipses);
        EXPECT_EQ(kinds[elementtype::line], c.lines);
        EXPECT_EQ(kinds[elementtype::openPolyline] + kinds[elementtype::polyline], c.polylines);
        EXPECT_EQ(kinds[elementtype::text], c.texts);
        EXPECT_EQ(kinds[elementtype::group], c.groups);
    }
}

} // namespace gemreader_test

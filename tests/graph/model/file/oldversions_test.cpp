// Graph files of older format versions, from the fixtures that
// tests/fixtures/graph/make_old_qgf.py writes.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

using namespace graphtest;

namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/graph/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

RectElement* rectAt(TestDocument& t, int32_t position) { return reinterpret_cast<RectElement*>(t.at(position)); }

// No version chunk: window, comment and the page record in 600ths of an inch.
TEST_F(GraphFileTest, FileWithoutVersionReadsItsOldChunks) {
    TestDocument t;
    ASSERT_EQ(load(&t.d, fixture("old-none.qgf")), 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(std::string(static_cast<char*>(t.d.comment.data), size_t(t.d.comment.count)), "Alte Datei \x81");
    EXPECT_EQ(t.d.pageWidth, 82666); // 4960 x 10000 / 600, truncated
    EXPECT_EQ(t.d.pageHeight, 116933);
    EXPECT_EQ(t.d.orientation, 1);
    EXPECT_EQ(t.d.paperFormat, 1);
    EXPECT_EQ(t.d.unit, 2);
    EXPECT_EQ(t.d.gridStepX, 0.25);
    EXPECT_EQ(t.d.gridStepY, 0.5);
    // Pasting takes only the GEM chunk of such a file: nothing here.
    TestDocument paste;
    ASSERT_EQ(load(&paste.d, fixture("old-none.qgf"), graphread::elementsOnly | graphread::withCharts), 1);
    EXPECT_EQ(paste.d.comment.count, 0);
    EXPECT_EQ(paste.d.pageWidth, 210000);
}

// 0x41000: short headers; sizes in the older unit; the oldest fill record.
TEST_F(GraphFileTest, Version41000ConvertsUnitsAndTheOldestFill) {
    TestDocument t;
    ASSERT_EQ(load(&t.d, fixture("old-41000.qgf")), 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(t.d.pageWidth, 21 * 10000);
    EXPECT_EQ(t.d.pageHeight, 29 * 10000);
    EXPECT_EQ(t.d.showBitmaps, 0) << "the show-bitmaps bit is there from 0x40401 on";
    EXPECT_EQ(t.d.showLockedElements, 1);
    ASSERT_EQ(fixGroupsAfterLoad(&t.d), 2);
    auto* group = reinterpret_cast<GroupElement*>(t.at(1));
    ASSERT_EQ(group->header.type, elementtype::group);
    RectElement* r = rectAt(t, 2);
    EXPECT_EQ(r->header.groupNumber, group->ownGroupNumber);
    EXPECT_EQ(r->header.nameLength, 0);
    EXPECT_EQ(r->xMin, -20000);
    EXPECT_EQ(r->yMin, -10000);
    EXPECT_EQ(r->xMax, 30000);
    EXPECT_EQ(r->yMax, 40000);
    EXPECT_EQ(r->line.width, 1000);
    EXPECT_EQ(r->line.colour.blue, 255);
    EXPECT_EQ(r->fill.kind, 3);
    EXPECT_EQ(r->fill.style & 0x07, 4) << "preset 5: crossed hatch";
    EXPECT_EQ(r->fill.angle, 45);
    EXPECT_EQ(r->fill.spacing, 120);
    EXPECT_EQ(r->fill.colour.red, 10);
    EXPECT_EQ(r->fill.background.red, 255);
    EXPECT_EQ(r->fill.background.green, 255);
    EXPECT_EQ(r->fill.background.blue, 255);
    EXPECT_EQ(r->fill.background.black, 0);
}

// 0x50000: the current fill layout without hatchD; colours of three bytes,
// a grey one getting its black share.
TEST_F(GraphFileTest, Version50000ReadsHatchDAsOne) {
    TestDocument t;
    ASSERT_EQ(load(&t.d, fixture("old-50000.qgf")), 1);
    RectElement* r = rectAt(t, 1);
    EXPECT_EQ(r->fill.kind, 2);
    EXPECT_EQ(r->fill.style, 0x21);
    EXPECT_EQ(r->fill.angle, 30);
    EXPECT_EQ(r->fill.spacing, 80);
    EXPECT_EQ(r->fill.hatchA, 7);
    EXPECT_EQ(r->fill.hatchC, 3);
    EXPECT_EQ(r->fill.hatchD, 1);
    EXPECT_EQ(r->fill.background.blue, 6);
    EXPECT_EQ(r->line.colour.black, 255 - 9);
    const ElementLineFields f = getLineFields(r->line);
    EXPECT_EQ(f.startEnd, 1);
    EXPECT_EQ(f.style, 1);
    EXPECT_EQ(f.mode, 1);
    EXPECT_EQ(r->line.width, 50);
}

// 0x60000: a grey without black share gets 255 - red; one with a share keeps
// it; the same grey written now stays as it is.
TEST_F(GraphFileTest, Version60000GivesGreyItsBlackShare) {
    TestDocument t;
    ASSERT_EQ(load(&t.d, fixture("old-60000.qgf")), 1);
    RectElement* r = rectAt(t, 1);
    EXPECT_EQ(r->fill.colour.black, 127);
    EXPECT_EQ(r->line.colour.black, 127);
    EXPECT_EQ(r->fill.background.black, 10);
    EXPECT_EQ(r->fill.hatchD, 2);

    TestDocument now;
    auto* grey = reinterpret_cast<RectElement*>(now.rect(0, 0, 10, 10));
    grey->fill.colour = {128, 128, 128, 0};
    TestDocument back;
    ASSERT_EQ(load(&back.d, save(&now.d)), 1);
    EXPECT_EQ(rectAt(back, 1)->fill.colour.black, 0);
}

// Below 0x60002 the font table has no code pages.
TEST_F(GraphFileTest, Version60001FontTableHasNoCodePages) {
    TestDocument t;
    ASSERT_EQ(load(&t.d, fixture("old-60001.qgf")), 1);
    EXPECT_TRUE(shownMessages().empty());
    auto* label = reinterpret_cast<LabelElement*>(t.at(1));
    EXPECT_EQ(label->fontId, 1); // entry 1: Helvetica
    EXPECT_EQ(label->x, 5);
}

} // namespace

namespace {

struct GemCall {
    int16_t answer = 1;
    int16_t mode = 0, flags = 0;
    int calls = 0;
};
GemCall gem;

int16_t importStandInGem(GraphDocument* d, QplWindow*, StreamFile* f, const char*, int16_t mode, int16_t flags) {
    ++gem.calls;
    gem.mode = mode;
    gem.flags = flags;
    int32_t marker = 0;
    if (!readInt32(f, &marker) || marker != 0x47454d21) return -1;
    const RectParams p{0, 0, 5, 5, nullptr, nullptr, nullptr};
    kRectangleClass.create(d, &p);
    return gem.answer;
}
constexpr GraphImportOps kStandInImport{.importGemChunk = importStandInGem};

// The oldest files carry a GEM metafile, read by the graphics import; its
// answer decides the result and whether the reader reports.
TEST_F(GraphFileTest, GemChunkGoesToTheGraphicsImport) {
    const std::string file = magic().chunk(5, Bytes{}.le32(0x47454d21)).s;
    struct Case {
        int16_t answer, flags;
        int16_t result;
        size_t messages;
        int16_t mode, importFlags;
    };
    const Case cases[] = {
        {1, graphread::withCharts, 1, 0, 2, 0},  {3, graphread::elementsOnly | graphread::quiet, 1, 0, 6, 5},
        {0, graphread::withCharts, 0, 0, 2, 0},  {-2, graphread::withCharts, 0, 0, 2, 0},
        {-1, graphread::withCharts, 0, 1, 2, 0},
    };
    setGraphImportOps(&kStandInImport);
    for (const Case& c : cases) {
        gem = {};
        gem.answer = c.answer;
        clearShownMessages();
        TestDocument t;
        t.d.untitledNumber = 4;
        EXPECT_EQ(load(&t.d, file, c.flags), c.result) << c.answer;
        EXPECT_EQ(shownMessages().size(), c.messages) << c.answer;
        EXPECT_EQ(gem.calls, 1);
        EXPECT_EQ(gem.mode, c.mode);
        EXPECT_EQ(gem.flags, c.importFlags);
        EXPECT_EQ(t.d.untitledNumber, c.result ? 0 : 4);
    }
    setGraphImportOps(nullptr);
    TestDocument without;
    EXPECT_EQ(load(&without.d, file), 0) << "no import: the chunk cannot be read";
}

} // namespace

namespace {

// Before 0x40401 "Info" has no show-bitmaps bit: bitmaps are shown.
TEST_F(GraphFileTest, InfoBeforeShowBitmapsBitShowsBitmaps) {
    for (const auto& [version, shown] : {std::pair{0x40400, 1}, std::pair{0x40401, 0}, std::pair{0x60002, 0}}) {
        const Bytes info = Bytes{}.le16(1).sub("Info", Bytes{}.le16(1).le32(0));
        const Bytes file = magic()
                               .chunk(7, Bytes{}.le32(version))
                               .chunk(8, info)
                               .chunk(11, Bytes{}.le32(0))
                               .chunk(13, Bytes{}.le16(0).le16(3));
        TestDocument t;
        t.d.showBitmaps = 7;
        ASSERT_EQ(load(&t.d, file.s), 1) << version;
        EXPECT_EQ(t.d.showBitmaps, shown) << version;
        EXPECT_EQ(t.d.showLockedElements, 1) << version;
    }
}

} // namespace

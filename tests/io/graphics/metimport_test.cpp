// The OS/2 metafile reader on the fixtures of tests/fixtures/io/graphics/met
// (written by makemet.py there): results and the closing group, picture
// scale, character boxes, colour tables, images, segments across fields,
// attribute orders, damaged files, cancel and lack of memory, and the
// program's own MET export read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/base/colour.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "graph/model/elements/elementparams.h"
#include "graphics/fontman.h"
#include "graphics/pixelimage.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metimport.h"
#include "io/graphics/metsegments.h"
#include "io/graphics/metstate.h"
#include "resources/stringids.h"
#include "platform/os/byteorder.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/cputime.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace metimport_test {

// The path is returned by value, so a c_str() taken from a call lives only to the end of that full
// expression. That is enough for passing it straight to an open or import call, but it must not be
// kept.
std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "met" / name).string();
}

// The states a trace saw: after each order, and after each field read.
struct Recorded {
    // Held by value, because the reader goes on changing the one state while later orders are
    // read. The tests pick entries by position, so an entry's index is the order's place in the
    // file.
    struct Snapshot {
        uint8_t code;
        ElementLineAttr line;
        ElementFillAttr fill;
        uint8_t savedFill[4];
        ColourRecord text;
        int32_t fontSize;
        int16_t angle;
        int16_t markerSymbol;
        int16_t strokeWidth;
        MetTransform transform;
        int16_t transformActive;
    };
    std::vector<Snapshot> orders;
    // The field's type with the font size just after it was read. This catches sizes set by a
    // field's defaults, which no order would show.
    std::vector<std::pair<uint16_t, int32_t>> fontSizeAfterField;
};

// The initialiser follows the member order of Snapshot, so a member added or moved there has to be
// matched here. An array cannot be initialised from another array, so savedFill starts empty and
// is copied afterwards.
Recorded::Snapshot snapshot(const MetImportState* s, uint8_t code) {
    Recorded::Snapshot r{code,           s->line,      s->fill,           {},
                         s->textColour,  s->fontSize,  s->characterAngle, s->markerSymbol,
                         s->strokeWidth, s->transform, s->transformActive};
    std::memcpy(r.savedFill, s->savedFill, 4);
    return r;
}

// The lambdas capture nothing and so convert to plain function pointers. They reach their target
// through the context pointer alone, which must therefore point to a Recorded, as readInto sets
// it. The two hooks not needed here stay null.
constexpr MetTraceOps kRecorder{
    .field = nullptr,
    .fieldRead = [](void* c, const MetImportState* s,
                    uint16_t type) { static_cast<Recorded*>(c)->fontSizeAfterField.emplace_back(type, s->fontSize); },
    .segment = nullptr,
    .order = [](void* c, const MetImportState* s,
                const MetOrderInfo& o) { static_cast<Recorded*>(c)->orders.push_back(snapshot(s, o.code)); },
};

bool sameColour(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.black == b.black;
}

// There are two ways in. read() runs the reader on a state the test can look into afterwards,
// while import() runs the whole importer and shows only its result, the document and the messages.
// GoogleTest builds a new object for each test, so state and recorded start fresh.
class MetImportTest : public EditingTest {
protected:
    MetImportState state;
    Recorded recorded;
    void SetUp() override {
        EditingTest::SetUp();
        clearShownMessages();
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT has ended a test early, so a failure still
        // armed is switched off here before the base class and the next test allocate.
        failAllocation(0);
        clearShownMessages();
        EditingTest::TearDown();
    }
    // Elements are counted from 1, so at(count()) is the last one. Removing from the end repeats
    // until none is left, which lets the counts checked after a read start from zero.
    void clear() {
        while (count() > 0) removeElement(d, at(count()));
    }
    // Reads the fixture into `into` (fresh) with the recorder; the final status.
    int16_t readInto(MetImportState& into, const std::string& name, ProgressBox* box = nullptr) {
        clear();
        StreamFile stream{};
        // -99 stands for a fixture that could not be opened, a value no test here expects, so a
        // missing file cannot pass for a reader's status.
        if (!openStream(&stream, fixture(name).c_str(), 'r')) return -99;
        into.stream = &stream;
        into.document = d;
        into.progress = box;
        into.trace = &kRecorder;
        // The recording is shared by whichever state is passed in and is not emptied here. A
        // second read within one test adds its entries after those of the first.
        into.traceContext = &recorded;
        const int16_t status = readOs2Metafile(&into);
        closeStream(&stream);
        // The stream is a local of this call, while the state lives on for the test's checks, so
        // the pointer is dropped before it would dangle.
        into.stream = nullptr;
        return status;
    }
    int16_t read(const std::string& name, ProgressBox* box = nullptr) { return readInto(state, name, box); }
    // The results seen in these tests are 1 for a picture taken in, -1 for a damaged file and 0
    // for lack of memory.
    int16_t import(const std::string& name, int16_t flags = importflag::noProgress) {
        clear();
        StreamFile stream{};
        if (!openStream(&stream, fixture(name).c_str(), 'r')) return -99;
        const int16_t result = importOs2Metafile(d, &stream, fixture(name).c_str(), flags);
        closeStream(&stream);
        return result;
    }
};

struct ResultCase {
    const char* name;
    int16_t result;
    int32_t elements;
};

// Even empty.met leaves one element, the closing group itself, and attributes.met leaves one more.
// A damaged file must leave nothing behind, so its count is 0 and not just its result -1.
TEST_F(MetImportTest, ResultsAndTheClosingGroup) {
    static constexpr ResultCase kCases[] = {
        {"empty.met", 1, 1},
        {"attributes.met", 1, 2},
        {"image.met", 1, 1},
        {"segments.met", 1, 1},
        {"unknown_parts.met", 1, 1},
        {"zero_x_resolution.met", -1, 0},
        {"zero_y_resolution.met", -1, 0},
        {"bad_field_length.met", -1, 0},
        {"bad_field_past_end.met", -1, 0},
        {"bad_class.met", -1, 0},
        {"bad_segment_past_end.met", -1, 0},
        {"bad_order_straddles.met", -1, 0},
        {"bad_image_past_buffer.met", -1, 0},
        {"bad_image_before_header.met", -1, 0},
        {"bad_image_name.met", -1, 0},
        {"bad_short_layout.met", -1, 0},
        {"bad_long_layout.met", -1, 0},
        {"bad_order_shortfall.met", -1, 0},
        {"bad_parameter_shortfall.met", -1, 0},
        {"cut_short.met", -1, 0},
    };
    for (const ResultCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import(c.name), c.result);
        // This has to be an ASSERT: the checks below fetch the last element, which must exist.
        ASSERT_EQ(count(), c.elements);
        if (c.elements) {
            EXPECT_EQ(at(count())->type, elementtype::group);
            EXPECT_EQ(at(count())->groupNumber, 0);
        }
        // The importer reports damage by its result alone. The message for the user comes from the
        // dispatcher, as a later test shows.
        EXPECT_TRUE(shownMessages().empty());
    }
}

// Unlike the damaged files above, this one counts as imported: result 1, the group kept, and one
// message. The second read goes to the reader directly, as only that shows the stop status and the
// state reached.
TEST_F(MetImportTest, AnUnexpectedSegmentStartKeepsWhatWasReadWithTheMessage) {
    EXPECT_EQ(import("bad_segment_start.met"), 1);
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::grapheditor::bitmapUnsupported);
    ASSERT_EQ(shownMessages()[0].args.size(), 1u);
    EXPECT_EQ(shownMessages()[0].args[0], "Invalid new segment order - try my very best.");
    // The segment read before the bad byte set its colour; the next field was not read.
    clearShownMessages();
    EXPECT_EQ(read("bad_segment_start.met"), metstatus::stop);
    EXPECT_TRUE(sameColour(state.line.colour, {255, 0, 0, 0}));
}

TEST_F(MetImportTest, TheDispatcherReadsMetafilesAndReportsDamagedOnes) {
    EXPECT_EQ(answerGraphicsImport(d, fixture("empty.met").c_str(), 22, importflag::noProgress),
              importanswer::imported);
    // The first call must stay silent, as the message checked after the second one has to be the
    // only one in the list.
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(answerGraphicsImport(d, fixture("bad_class.met").c_str(), 22, importflag::noProgress),
              importanswer::refused);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::fileDamaged);
}

struct ScaleCase {
    const char* name;
    double xFactor, yFactor, unitsPerCentimetre;
};

// A millimetre is 1000 page units, so 1.2 m is 1200000. The wide picture has 2000 units and gets
// 1200000 / 2000 = 600 for both directions. Units per centimetre follow from the x factor: 10000 /
// 600 for that picture, and 10000 / 1000 = 10 for the one within the limit, although its y factor
// is 500.
TEST_F(MetImportTest, PicturesBeyondOnePointTwoMetresAreCappedKeepingTheirAspect) {
    static constexpr ScaleCase kCases[] = {
        {"scale_wide.met", 600, 600, 10000.0 / 600}, // 2 m wide at 1 mm a unit: 1.2 m
        {"scale_tall.met", 800, 800, 12.5},          // only the height beyond
        {"scale_within.met", 1000, 500, 10},         // both within: own factors
    };
    for (const ScaleCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new state for each picture, so a factor the reader failed to set could not be hidden
        // by the value of the case before.
        MetImportState fresh;
        ASSERT_EQ(readInto(fresh, c.name), metstatus::running);
        EXPECT_DOUBLE_EQ(fresh.xFactor, c.xFactor);
        EXPECT_DOUBLE_EQ(fresh.yFactor, c.yFactor);
        EXPECT_DOUBLE_EQ(fresh.unitsPerCentimetre, c.unitsPerCentimetre);
    }
}

TEST_F(MetImportTest, NoViewingTransformKeepsLengthsAndPointsUnchanged) {
    ASSERT_EQ(read("scale_within.met"), metstatus::running);
    EXPECT_EQ(state.transformActive, 0);
    // Low byte first, D2 04 is 0x04D2, or 1234. With no transform active the length must come back
    // as it was read.
    const uint8_t bytes[] = {0xD2, 0x04, 0, 0};
    MetCursor in(os::ByteReader(bytes, sizeof bytes));
    EXPECT_EQ(readScaledLength(&state, in), 1234);
    // Picture y up, page y down: (10, 0) lies at the picture's height.
    EXPECT_EQ(gpsToPage(&state, 10, 0), (Point{10000, 400 * 500}));
    // The way back must undo the flip as well: the page y of 400 * 500 = 200000 is the picture's
    // lower edge, y 0.
    EXPECT_EQ(pageToGps(&state, 10000, 400 * 500), (Point{10, 0}));
}

// Each check looks at something that stands after a skipped part. Were a length misjudged, the
// reader would go on at the wrong byte and these values would not arrive.
TEST_F(MetImportTest, UnknownDefaultsAndFieldsAreSkippedByTheirLength) {
    ASSERT_EQ(read("unknown_parts.met"), metstatus::running);
    EXPECT_EQ(state.pictureWidth, 500);                         // the picture after the unknown type
    EXPECT_EQ(state.geometricsFormat, 4);                       // the parameter format after it
    EXPECT_EQ(state.line.width, 20000);                         // 20 units at 1 mm, read as 16 bits
    EXPECT_TRUE(sameColour(state.line.colour, {255, 0, 0, 0})); // the segment after the unknown field
}

TEST_F(MetImportTest, CharacterBoxesAndCellsSetTheFontSize) {
    // A default size that matches neither expected value, so 12000 and 24000 can only come from
    // the file.
    d->defaultText.size = 10000;
    ASSERT_EQ(read("character_box.met"), metstatus::running);
    // 240 twips high in the defaults: 12 pt.
    ASSERT_GE(recorded.fontSizeAfterField.size(), 2u);
    EXPECT_EQ(recorded.fontSizeAfterField[1].first, 0xA6BB);
    // Sizes are in thousandths of a point and a point is 20 twips: 240 / 20 = 12 gives 12000. For
    // the cell below, 480.5 / 20 = 24.025 comes out as 24000.
    EXPECT_EQ(recorded.fontSizeAfterField[1].second, 12000);
    // The cell: 480.5 twips round to 24 pt; then the angles.
    ASSERT_EQ(recorded.orders.size(), 4u);
    EXPECT_EQ(recorded.orders[0].fontSize, 24000);
    EXPECT_EQ(recorded.orders[1].angle, 1534);
    EXPECT_EQ(recorded.orders[2].angle, 900);
    EXPECT_EQ(recorded.orders[3].angle, 3150);
}

// Angles are tenths of a degree, counter-clockwise from the x axis, from 0 up to but not including
// 3600. For (-2, 1) it is 180 - 26.565 = 153.435 degrees, so 1534. (0, 0) has no direction and
// gives 0.
TEST_F(MetImportTest, CharacterAnglesOfEveryQuadrant) {
    static constexpr struct {
        int32_t x, y;
        int16_t angle;
    } kCases[] = {{1, 0, 0},     {-1, 0, 1800}, {0, 1, 900},    {0, -1, 2700}, {0, 0, 0},
                  {-2, 1, 1534}, {1, 1, 450},   {-1, -1, 2250}, {2, -1, 3334}};
    for (const auto& c : kCases) EXPECT_EQ(metCharacterAngle(c.x, c.y), c.angle) << c.x << "," << c.y;
}

TEST_F(MetImportTest, FontsAreNamedByTheirLocalIdentifier) {
    ASSERT_EQ(read("fonts.met"), metstatus::running);
    EXPECT_STREQ(state.fontNames[1].data(), "Helvetica");
    EXPECT_STREQ(state.fontNames[200].data(), "Courier");
    ASSERT_EQ(recorded.orders.size(), 1u);
    // Compared with a fresh lookup of the name rather than a fixed number, as the identifier
    // belongs to the font list. The match shows that the one order chose the font stored under 1.
    EXPECT_EQ(state.fontId, getFontIdByName(0, 0, "Helvetica", 0, 1));
}

TEST_F(MetImportTest, ColourTablesAndColourIndexes) {
    ASSERT_EQ(read("colours.met"), metstatus::running);
    using Entry = std::array<uint8_t, 4>;
    EXPECT_EQ(state.colourTable[0], (Entry{0, 0, 255, 0})); // red 255: blue, green, red, 0
    EXPECT_EQ(state.colourTable[1], (Entry{255, 128, 0, 0}));
    EXPECT_EQ(state.colourTable[10], (Entry{30, 20, 10, 0})); // triples of 4 bytes
    EXPECT_EQ(state.colourTable[254], (Entry{3, 2, 1, 0}));
    EXPECT_EQ(state.colourTable[255], (Entry{6, 5, 4, 0})); // the entry past 255 ends the list
    // Negative indexes go by their low byte: -254 is 0xFF02, so 2, red, and -255 is 0xFF01, so 1,
    // blue. -247 and -244 have the low bytes 9 and 12 and give black. -1 and -2 are black and
    // white. Index 0 reads the table, where entry 0 was loaded with red.
    static constexpr struct {
        int16_t index;
        ColourRecord colour;
    } kIndexes[] = {{7, {255, 255, 255, 0}}, {-2, {255, 255, 255, 0}}, {8, {0, 0, 0, 0}},      {-1, {0, 0, 0, 0}},
                    {0, {255, 0, 0, 0}},     {-254, {255, 0, 0, 0}},   {-255, {0, 0, 255, 0}}, {-247, {0, 0, 0, 0}},
                    {-244, {0, 0, 0, 0}},    {255, {4, 5, 6, 0}}};
    for (const auto& c : kIndexes) EXPECT_TRUE(sameColour(metColourByIndex(&state, c.index), c.colour)) << c.index;
    // Set extended colour 300 takes entry 255; -300 has a low byte past 9: black.
    ASSERT_GE(recorded.orders.size(), 4u);
    EXPECT_TRUE(sameColour(recorded.orders[2].line.colour, {4, 5, 6, 0}));
    EXPECT_TRUE(sameColour(recorded.orders[3].line.colour, {0, 0, 0, 0}));
}

TEST_F(MetImportTest, ImagesAreKeptInTheDirectoryUnderTheirHandles) {
    ASSERT_EQ(read("image.met"), metstatus::running);
    ASSERT_EQ(state.images.size(), 2u);
    const ImageDirectoryEntry& mono = state.images[0];
    EXPECT_STREQ(mono.name, "IMG1    ");
    EXPECT_EQ(mono.handle, 7);
    ASSERT_NE(mono.image, nullptr);
    EXPECT_EQ(mono.image->width, 33);
    // 33 pixels of one bit need 5 bytes, and rows are filled up to a multiple of four, hence 8.
    // The palette's 8 bytes are two colours of four bytes.
    EXPECT_EQ(mono.image->bytesPerRow, 8);
    EXPECT_EQ(mono.image->paletteBytes, 8);
    EXPECT_EQ(mono.image->palette[1], 0x00FFFF00); // yellow, stored blue, green, red, 0
    EXPECT_EQ(mono.image->resolution, 1000);
    // The first row sent (top) is the last row kept.
    const uint8_t top[] = {0xFF, 0x00, 0xAA, 0x80, 0x00};
    // Offset 16 is two rows of 8 bytes, so the third and last row kept. Only the 5 bytes that
    // carry pixels are compared, not the filling.
    EXPECT_EQ(std::memcmp(mono.image->data + 16, top, sizeof top), 0);
    EXPECT_EQ(mono.image->data[0], 0);
    const ImageDirectoryEntry& rgb = state.images[1];
    EXPECT_EQ(rgb.handle, 8);
    EXPECT_EQ(rgb.image->bitsPerPixel, 24);
    EXPECT_EQ(rgb.image->palette, nullptr);
    EXPECT_EQ(rgb.image->resolution, 100); // 1000 a ten inches
    EXPECT_EQ(rgb.image->data[0], 7);      // rows swapped
}

// Neighbouring orders set different colours, so an order lost, read twice or taken out of turn at
// a segment or field boundary would show up in the sequence.
TEST_F(MetImportTest, SegmentsShareFieldsAndContinueInTheNextField) {
    ASSERT_EQ(read("segments.met"), metstatus::running);
    ASSERT_EQ(recorded.orders.size(), 5u);
    EXPECT_TRUE(sameColour(recorded.orders[0].line.colour, {255, 0, 0, 0}));
    EXPECT_TRUE(sameColour(recorded.orders[1].line.colour, {255, 0, 255, 0}));
    EXPECT_TRUE(sameColour(recorded.orders[2].line.colour, {0, 255, 0, 0}));
    EXPECT_TRUE(sameColour(recorded.orders[3].line.colour, {0, 0, 0, 0})); // extended colour 3: an empty entry
    // The fifth order is the last one, so its colour is read from the final state.
    EXPECT_TRUE(sameColour(state.line.colour, {0, 0, 255, 0}));
}

// The high part of a length is stored shifted left by three bits: 65536 >> 16 is 1, and 1 << 3 is
// 8, with a low part of 0. The count is 65536 orders plus the one in the segment after.
TEST_F(MetImportTest, ASegmentLengthWithHighPartEightIs65536Bytes) {
    ASSERT_EQ(read("long_segment.met"), metstatus::running);
    // 65536 no-operation orders across two fields, then the next segment.
    EXPECT_EQ(recorded.orders.size(), 65537u);
    EXPECT_TRUE(sameColour(state.line.colour, {255, 0, 0, 0}));
}

TEST_F(MetImportTest, AttributeOrders) {
    ASSERT_EQ(read("attributes.met"), metstatus::running);
    // The indexes below are positions in attributes.met. An order added to or taken from that
    // fixture moves the indexes after it.
    const auto& o = recorded.orders;
    ASSERT_GT(o.size(), 70u);
    // Set colour 2: red lines, fills and texts; inside an area only the line.
    EXPECT_TRUE(sameColour(o[0].line.colour, {255, 0, 0, 0}));
    EXPECT_TRUE(sameColour(o[2].line.colour, {0, 255, 0, 0}));
    EXPECT_TRUE(sameColour(o[2].fill.colour, {255, 0, 0, 0}));
    EXPECT_TRUE(sameColour(o[2].text, {255, 0, 0, 0}));
    // Line type 8 hides, 1 shows dotted, 7 solid.
    EXPECT_EQ(linebits::lineMode(o[4].line.packed), 0u);
    EXPECT_EQ(linebits::lineMode(o[5].line.packed), 1u);
    EXPECT_EQ(linebits::lineType(o[5].line.packed), 3u);
    EXPECT_EQ(linebits::lineType(o[6].line.packed), 1u);
    // Line ends 1 flat, 3 round.
    EXPECT_EQ(o[7].line.packed & 0xF, 0);
    EXPECT_EQ(o[8].line.packed & 0xF, 0xA);
    // Pattern 15 no fill; 64 solid white, the saved colour kept; 0 solid
    // again in the saved colour; 9 and 12 hatches.
    EXPECT_EQ(o[9].fill.kind, 0);
    EXPECT_EQ(o[10].fill.kind, 1);
    EXPECT_TRUE(sameColour(o[10].fill.colour, {255, 255, 255, 0}));
    // The white of pattern 64 is only shown: the red set earlier waits in savedFill, from where
    // pattern 0 brings it back below.
    EXPECT_EQ(o[10].savedFill[0], 255);
    EXPECT_EQ(o[10].savedFill[1], 0);
    EXPECT_EQ(o[11].fill.kind, 1);
    EXPECT_TRUE(sameColour(o[11].fill.colour, {255, 0, 0, 0}));
    EXPECT_EQ(o[12].fill.kind, 3);
    EXPECT_EQ(o[13].fill.kind, 3);
    // Patterns 1 and 8 on (160, 80, 40) over a black background: darker
    // solid fills; after a red background, pattern 3 is lighter.
    EXPECT_EQ(o[15].fill.kind, 1);
    int16_t h = 0, s = 0, v = 0;
    rgbToHsv(o[15].fill.colour, &h, &s, &v);
    // The value is the largest of the three colour parts, and a pattern moves it by (255 - v)
    // divided by the pattern number, in whole numbers. Pattern 1 gives 160 - 95 = 65, pattern 8
    // gives 65 - 190 / 8 = 42, and pattern 3 gives 42 + 213 / 3 = 113. Each step starts from the
    // fill left by the one before, not from the colour first set.
    EXPECT_EQ(v, 160 - (255 - 160) / 1);
    const int16_t afterOne = v;
    rgbToHsv(o[16].fill.colour, &h, &s, &v);
    EXPECT_EQ(v, afterOne - (255 - afterOne) / 8);
    const int16_t afterEight = v;
    rgbToHsv(o[18].fill.colour, &h, &s, &v);
    EXPECT_EQ(v, afterEight + (255 - afterEight) / 3);
    EXPECT_EQ(o[19].fill.kind, 0); // pattern 20
    EXPECT_EQ(o[20].markerSymbol, 11);
    EXPECT_EQ(o[21].markerSymbol, 1);
    // 40 twips are 2 points, or 2 / 72 inch = 0.7056 mm, which is 706 page units.
    EXPECT_EQ(o[22].strokeWidth, 706); // 40 twips
    EXPECT_EQ(o[23].strokeWidth, 1);
    // 27 push-and-set and pop orders of one byte and 15 long ones change nothing.
    for (size_t i = 24; i < 24 + 42; ++i) {
        EXPECT_EQ(std::memcmp(&o[i].line, &o[23].line, sizeof o[i].line), 0) << i;
        EXPECT_EQ(std::memcmp(&o[i].fill, &o[23].fill, sizeof o[i].fill), 0) << i;
        EXPECT_EQ(o[i].fontSize, o[23].fontSize);
        EXPECT_EQ(o[i].transform.m31, 0);
    }
    // A fractional line width of length 3 is skipped; the next order is read.
    EXPECT_EQ(o[66].code, 0x11);
    EXPECT_EQ(o[67].code, 0x0A);
    EXPECT_TRUE(sameColour(o[67].line.colour, {255, 255, 0, 0}));
    // Model transforms: flags 3 shifts 100 units in x; 1 and 2 compose; 5
    // and four values are ignored.
    EXPECT_EQ(o[69].transform.m31, 100);
    EXPECT_EQ(o[69].transformActive, 1);
    EXPECT_EQ(o[70].transform.m11, 2);
    // 200 is the earlier shift of 100 scaled by 2 afterwards. The unchanged 220 in the two last
    // snapshots shows that the ignored orders leave the transform alone.
    EXPECT_EQ(o[70].transform.m31, 200);
    EXPECT_EQ(o[70].transform.m32, 50);
    EXPECT_EQ(o[71].transform.m31, 220);
    EXPECT_EQ(o[72].transform.m31, 220);
    EXPECT_EQ(o[73].transform.m31, 220);
    // Every drawing order of the picture has its reader.
    EXPECT_EQ(state.skippedOrders, 0);
}

TEST_F(MetImportTest, AModelTransformMovesLaterPoints) {
    ASSERT_EQ(read("empty.met"), metstatus::running);
    // A round factor makes the expected move easy to follow: a shift of 100 units is 100 * 10 =
    // 1000 on the page.
    state.xFactor = 10;
    const Point before = gpsToPage(&state, 5, 5);
    // After the flags, with 3 in their second byte, come six values of 32 bits, low byte first.
    // The scales are in 65536ths, so 0, 0, 1, 0 means 1.0, while the shift is in whole units, here
    // 100 in x. Together they leave shape and y alone.
    const uint8_t body[] = {0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 100, 0, 0, 0, 0, 0, 0, 0};
    MetCursor in(os::ByteReader(body, sizeof body));
    readLongOrder(&state, 0x24, in);
    const Point after = gpsToPage(&state, 5, 5);
    EXPECT_EQ(after.x - before.x, 1000);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(pageToGps(&state, after.x, after.y), (Point{5, 5}));
}

TEST_F(MetImportTest, ACancelInTheProgressBoxEndsTheImport) {
    ProgressBox* box = openProgressBox(nullptr, "Reading", 0);
    ASSERT_NE(box, nullptr);
    // Set before reading starts, so the test does not depend on when a user would press the
    // button.
    box->cancelled = 1;
    EXPECT_EQ(read("attributes.met", box), metstatus::cancelled);
    closeProgressBox(box);
    EXPECT_EQ(count(), 0);
}

TEST_F(MetImportTest, ADarkShadeStopsAtBlackAndACellNeedsAPictureScale) {
    setMetStartingAttributes(&state);
    state.fill.colour = {50, 50, 50, 0};
    // From the value 50, pattern 1 would give 50 - 205 / 1 = -155, which has to stop at 0.
    EXPECT_FALSE(readShortOrder(&state, 0x28, 1)); // 50 - 205: black, not below
    EXPECT_TRUE(sameColour(state.fill.colour, {0, 0, 0, 0}));
    // No picture descriptor yet: no picture units per centimetre to size by.
    const int32_t size = state.fontSize;
    // Two lengths of 32 bits, low byte first: 256 and 512. They would set a size if a picture
    // scale were known; without one the order must leave the old size in place.
    const uint8_t cell[] = {0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    MetCursor in(os::ByteReader(cell, sizeof cell));
    readLongOrder(&state, 0x33, in);
    EXPECT_EQ(state.fontSize, size);
}

TEST_F(MetImportTest, LackOfMemoryForAnImageIsReported) {
    // A picture larger than the reader builds (65535 x 65535 x 24 bits).
    EXPECT_EQ(import("huge_image.met"), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::outOfMemory);
    clearShownMessages();
    // Armed just before the import and switched off straight after it, so the checks that follow
    // can allocate again.
    failAllocation(1);
    EXPECT_EQ(import("image.met"), 0);
    failAllocation(0);
    ASSERT_FALSE(shownMessages().empty());
    // Only the last message is checked, as others may come before it.
    EXPECT_EQ(shownMessages().back().id, ids::graph::outOfMemory);
    EXPECT_EQ(count(), 0);
}

// A structured field of `type` holding `data`.
void putField(std::vector<uint8_t>& out, uint16_t type, const std::vector<uint8_t>& data) {
    // The length counts the field's own 8 leading bytes: two of length, the 0xD3, two of type and
    // three zeros. It has to fit in 16 bits, so the data may be at most 65527 bytes long.
    os::putBe16(out, static_cast<uint16_t>(data.size() + 8));
    out.push_back(0xD3);
    os::putBe16(out, type);
    out.insert(out.end(), {0, 0, 0});
    out.insert(out.end(), data.begin(), data.end());
}

// The face is a made-up name, so the lookup is not expected to find it. A search repeated for each
// of the 200000 orders would show in the time measured at the end.
TEST_F(MetImportTest, ManyCharacterSetOrdersLookTheirFaceUpOnce) {
    constexpr int32_t kOrders = 200000;
    std::vector<uint8_t> file;
    putField(file, 0xA8A8, {'D', 'O', 'C', ' ', ' ', ' ', ' ', ' ', 0, 0, 5, 0x18, 3, 0x0C, 0, 6, 1, 0, 0, 0, 0, 2, 0});
    std::vector<uint8_t> font{0, 78, 0x0C, 2, 0x86, 0, 'F', 'O', 'N', 'T', ' ', ' ', ' ', ' ', 4, 0x24, 5, 1};
    // The 18 bytes so far plus these 30 make 48. The final size of 80 then leaves 32 for the face
    // name, of which 22 are used with its closing zero and the rest are zeros.
    font.resize(font.size() + 20 + 6 + 4);
    const char face[] = "No Such Face Anywhere";
    font.insert(font.end(), face, face + sizeof face);
    font.resize(80);
    putField(file, 0xAB8A, font);
    // One segment of set-character-set orders across fields of 60000 bytes.
    const int32_t length = 2 * kOrders;
    std::vector<uint8_t> orders{0x70, 0x0E, 'S', 'E', 'G', '1', 0, 0};
    // The length is split as in the long segment test: 400000 is 0x61A80, so the low part is
    // 0x1A80 and the high part 6 is stored as 6 << 3 = 48.
    os::putBe16(orders, static_cast<uint16_t>(length & 0xFFFF));
    orders.insert(orders.end(), {0, 0, 0, 0});
    os::putBe16(orders, static_cast<uint16_t>((length >> 16) << 3));
    for (int32_t i = 0; i < kOrders; ++i) orders.insert(orders.end(), {0x38, 1});
    // The segment header is 16 bytes and an order 2, so cutting at an even 60000 never splits an
    // order between two fields. With 400016 bytes in all this makes seven fields.
    for (size_t at = 0; at < orders.size(); at += 60000)
        putField(file, 0xEEBB,
                 {orders.begin() + static_cast<ptrdiff_t>(at),
                  orders.begin() + static_cast<ptrdiff_t>(std::min(orders.size(), at + 60000))});
    putField(file, 0xA9A8, {'D', 'O', 'C', ' ', ' ', ' ', ' ', ' '});
    const std::string path = ::testing::TempDir() + "manyfonts.met";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is opened for reading.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    StreamFile stream{};
    ASSERT_TRUE(openStream(&stream, path.c_str(), 'r'));
    // Set up by hand rather than through readInto, which would attach the recorder and add 200000
    // snapshots to the time measured.
    state.stream = &stream;
    state.document = d;
    // Processor time rather than clock time, so other work on the machine does not count against
    // the limit.
    const double start = testsupport::processCpuSeconds();
    EXPECT_EQ(readOs2Metafile(&state), metstatus::running);
    const double seconds = testsupport::processCpuSeconds() - start;
    closeStream(&stream);
    std::filesystem::remove(path);
    EXPECT_STREQ(state.fontNames[1].data(), face);
    EXPECT_EQ(state.fontId, getFontIdByName(0, 0, face, 0, 1));
    EXPECT_LT(seconds, 1.0) << "200000 orders";
}

} // namespace metimport_test

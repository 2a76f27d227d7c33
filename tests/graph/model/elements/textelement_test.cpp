// Text elements: the box under scaling, rotation and mirroring, auto-size,
// copies with their own engine data, the text attributes and markup of the
// properties, font collection, and what is drawn on screen and printer.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphstream.h"
#include "tests/graph/model/elements/text_fixture.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

using graphtest::StandInDocument;
using texttest::TextElementTest;

// The sense of the program's rotations: tenths of a degree, rounded.
Point turned(Point p, Point centre, int angle) {
    // A positive angle turns the x axis towards negative y: (100, 0) about the origin by 900
    // becomes (0, -100).
    const double r = angle / 10.0 * std::numbers::pi / 180.0;
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    return {int32_t(std::lround(centre.x + dx * std::cos(r) + dy * std::sin(r))),
            int32_t(std::lround(centre.y - dx * std::sin(r) + dy * std::cos(r)))};
}

// Everything not named stays zero, including scaleSizes, so formats keep their sizes unless a test
// sets it.
ElementTransform scaling(double sx, double sy, int32_t ox = 0, int32_t oy = 0) {
    ElementTransform t{};
    t.flags = transformflag::scale;
    t.originX = ox;
    t.originY = oy;
    t.scaleX = sx;
    t.scaleY = sy;
    return t;
}

TEST(ScaleRotatedBox, AnglesAndCornersFollowTheScale) {
    struct Case {
        const char* what;
        int16_t angle;
        double sx, sy;
        int16_t expected;
    };
    // The expected angle is that of the scaled baseline. At 45 degrees with x doubled the
    // direction (1, 1) becomes (2, 1), and atan(1/2) = 26.57 degrees gives 266; with y doubled
    // atan(2) = 63.43 gives 634. With x squeezed to nothing only the vertical part is left, so the
    // result is 900 or, mirrored, 2700. Angle 0 is kept even for a negative x factor.
    const Case cases[] = {
        {"45 degrees, x doubled", 450, 2, 1, 266},         {"45 degrees, y doubled", 450, 1, 2, 634},
        {"135 degrees, x doubled", 1350, 2, 1, 1534},      {"300 degrees, x doubled", 3000, 2, 1, 3191},
        {"a right angle stays", 900, 3, 0.5, 900},         {"no angle stays", 0, -2, 1, 0},
        {"x squeezed to nothing, y kept", 450, 0, 1, 900}, {"x squeezed to nothing, y mirrored", 450, 0, -1, 2700},
        {"45 degrees mirrored in x", 450, -1, 1, 1350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box is passed by address and changed by the call, so every case starts from a fresh
        // one. Only the angle is checked here.
        Rect box{1000, 2000, 40000, 10000};
        EXPECT_EQ(scaleRotatedBox(&box, c.angle, scaling(c.sx, c.sy)), c.expected);
    }
}

// Mirroring reverses the order of the corners, while a box always runs from its origin along the
// width and then down the height. The mirrored frame can therefore be described with a plain angle
// only if its origin moves to the former bottom left corner.
TEST(ScaleRotatedBox, MirroringPutsTheOriginOnTheFourthCorner) {
    Rect box{10000, 20000, 40000, 10000};
    // The last unit inside a height of 10000 is 9999 below the origin. Turned by 45 degrees about
    // the corner it lands at about (17070, 27070), and mirrored at x = 5000 it is expected near
    // (-7070, 27070).
    const Point bottomLeft = turned({10000, 20000 + 9999}, {10000, 20000}, 450);
    const int16_t angle = scaleRotatedBox(&box, 450, scaling(-1, 1, 5000, 0));
    EXPECT_EQ(angle, 1350);
    EXPECT_NEAR(box.x, 2 * 5000 - bottomLeft.x, 2);
    EXPECT_NEAR(box.y, bottomLeft.y, 2);
    EXPECT_NEAR(box.w, 40000, 2);
    EXPECT_NEAR(box.h, 10000, 2);
    // Unrotated: the box flips onto the other side of the origin, same size.
    Rect flat{10000, 20000, 40000, 10000};
    EXPECT_EQ(scaleRotatedBox(&flat, 0, scaling(-1, 1)), 0);
    // The right edge, 10000 + 39999 = 49999, becomes the new left edge at -49999.
    EXPECT_NEAR(flat.x, -10000 - 39999, 1);
    EXPECT_EQ(flat.y, 20000);
    EXPECT_EQ(flat.w, 40000);
    // Doubling keeps the corner's distance from the origin doubled.
    Rect grown{10000, 20000, 40000, 10000};
    scaleRotatedBox(&grown, 0, scaling(2, 3));
    EXPECT_EQ(grown.x, 20000);
    EXPECT_EQ(grown.y, 60000);
    // The tolerance leaves room for scaling the last unit instead of the width: 39999 * 2 + 1 is
    // 79999, and for the height 9999 * 3 + 1 is 29998.
    EXPECT_NEAR(grown.w, 80000, 2);
    EXPECT_NEAR(grown.h, 30000, 3);
}

TEST_F(TextElementTest, ScalingWithSizesScalesEveryFormat) {
    StandInDocument doc;
    TextElement* t = create(doc, params({0, 0, 80000, 20000}));
    ASSERT_NE(t, nullptr);
    TextFormat f = face("Nimbus Sans", 10000);
    f.leftIndent = 1000;
    append(t, "small", f);
    // Different factors show which one the formats follow. The size and even the horizontal indent
    // double with y, though x stays at 1.
    ElementTransform s = scaling(1, 2);
    s.scaleSizes = 1;
    ASSERT_EQ(transformElement(&doc.d, &t->header, &s), 1);
    TextFormat after;
    getFormatAt(&t->editor, 0, &after);
    EXPECT_EQ(after.size, 20000);
    EXPECT_EQ(after.leftIndent, 2000);
    EXPECT_EQ(after.font, f.font) << "fonts stay";
    EXPECT_NEAR(t->box.h, 40000, 2);
    // Lines are broken at wrapWidth, so it has to follow the box; the margins are zero here.
    EXPECT_EQ(t->editor.wrapWidth, t->box.w);
}

TEST_F(TextElementTest, RotatingAndMirroringMoveTheCornerNotTheCharacters) {
    StandInDocument doc;
    TextElement* t = create(doc, params({10000, 20000, 30000, 8000}, "Mirror me"));
    ASSERT_NE(t, nullptr);
    const std::string text = textOf(t);
    TextFormat before;
    getFormatAt(&t->editor, 0, &before);
    // Only the corner is mirrored: 2 * 50000 - 10000 = 90000. The box still extends to the right
    // from there, unlike the result of scaleRotatedBox with a negative factor.
    ASSERT_EQ(mirrorElement(&doc.d, &t->header, 50000, 0, 1), 1);
    EXPECT_EQ(t->box.x, 90000) << "x' = 2ax - x";
    EXPECT_EQ(t->box.y, 20000);
    EXPECT_EQ(t->box.w, 30000);
    EXPECT_EQ(t->angle, 0) << "the characters are not mirrored";
    EXPECT_EQ(textOf(t), text);
    EXPECT_EQ(t->editor.textRect.x, 90000) << "the engine has the new box";
    // With 0 as the last argument the mirror line is y = 30000, so the corner goes to 2 * 30000 -
    // 20000 = 40000.
    ASSERT_EQ(mirrorElement(&doc.d, &t->header, 0, 30000, 0), 1);
    EXPECT_EQ(t->box.y, 40000);
    TextFormat after;
    getFormatAt(&t->editor, 0, &after);
    EXPECT_TRUE(sameTextFormat(before, after));

    Rotation r;
    initRotation(0, 0, 900, &r);
    ASSERT_EQ(rotateElement(&doc.d, &t->header, &r), 1);
    EXPECT_EQ(t->angle, 900);
    // The second turn adds to the first: 900 + 3000 = 3900, which is stored as 300.
    initRotation(0, 0, 3000, &r);
    rotateElement(&doc.d, &t->header, &r);
    EXPECT_EQ(t->angle, 300) << "modulo 3600";
    // The bounds hold the rotated frame.
    const Rect& b = t->header.bounds;
    // The top right corner at 30 degrees lies about 25980 to the right of the box corner and 15000
    // above it. Bounds taken from the unrotated box would miss it. The one unit allowed at the top
    // is for rounding.
    const Point c = turned({t->box.x + t->box.w - 1, t->box.y}, {t->box.x, t->box.y}, 300);
    EXPECT_GE(c.x, b.x);
    EXPECT_LE(c.x, b.x + b.w);
    EXPECT_GE(c.y, b.y - 1);
    EXPECT_LE(c.y, b.y + b.h);
}

TEST_F(TextElementTest, AutoSizeGrowsTheBoxAndNeverShrinksIt) {
    StandInDocument doc;
    // The starting box is too small for even three characters at this size, so creation itself has
    // to enlarge it.
    TextElement* t = create(doc, params({0, 0, 1000, 1000}, "abc", 1));
    ASSERT_NE(t, nullptr);
    // Taken by value, since later messages change the box in place.
    const Rect first = t->box;
    EXPECT_GT(first.w, 1000);
    EXPECT_GT(first.h, 1000);
    EXPECT_TRUE(editorTextFits(&t->editor));
    EXPECT_EQ(t->editor.lines.count, 1) << "an auto-size text is not wrapped";
    // The replacement is both wider and taller than the first text, because it brings a second
    // line, so growth is tested in both directions.
    ASSERT_NE(sendElementMessage(elementtype::text, &doc.d, elementmsg::replaceText, &t->header,
                                 reinterpret_cast<intptr_t>("a much longer line of text\nand a second line")),
              0);
    EXPECT_GT(t->box.w, first.w);
    EXPECT_GT(t->box.h, first.h);
    const Rect grown = t->box;
    sendElementMessage(elementtype::text, &doc.d, elementmsg::replaceText, &t->header, reinterpret_cast<intptr_t>("x"));
    EXPECT_EQ(textOf(t), "x");
    EXPECT_EQ(t->box.w, grown.w) << "never shrinks";
    EXPECT_EQ(t->box.h, grown.h);
    // Without auto-size the text wraps at the box.
    TextElement* fixed = create(doc, params({0, 0, 10000, 1000}, "several words that wrap in a narrow box"));
    // The box stays as given although the wrapped lines run out of it; the overflow is left
    // standing and editorTextFits reports it.
    EXPECT_EQ(fixed->box.w, 10000);
    EXPECT_GT(fixed->editor.lines.count, 1);
    EXPECT_FALSE(editorTextFits(&fixed->editor));
}

TEST_F(TextElementTest, CopiesGetTheirOwnEngineData) {
    StandInDocument doc;
    TextElement* t = create(doc, params({0, 0, 50000, 10000}, "original"));
    ASSERT_NE(t, nullptr);
    // The record holds the struct and one more byte, and the copy below has to take the same
    // number.
    const int32_t size = int32_t(sizeof(TextElement)) + 1;
    auto* copy = static_cast<TextElement*>(appendRecord(doc.d.elements, size));
    // Appending may move the records, so the first element is looked up again before it is copied
    // from.
    t = textAt(doc, 1);
    // After the plain byte copy both editors point to the same text and runs. Until copyOwnedData
    // has replaced them, changing one element would change the other.
    std::memcpy(static_cast<void*>(copy), t, size_t(size));
    ASSERT_NE(kTextClass.copyOwnedData(&doc.d, &copy->header, 2), nullptr);
    EXPECT_NE(copy->editor.text, t->editor.text);
    EXPECT_NE(copy->editor.runs.data, t->editor.runs.data);
    EXPECT_EQ(copy->editor.host, &doc.d) << "flag bit 1 gives the document as host";
    sendElementMessage(elementtype::text, &doc.d, elementmsg::replaceText, &t->header,
                       reinterpret_cast<intptr_t>("changed"));
    EXPECT_EQ(textOf(copy), "original");
    EXPECT_EQ(textOf(t), "changed");
    // Taking over (bit 0) copies nothing.
    TextEditor shared = copy->editor;
    ASSERT_NE(kTextClass.copyOwnedData(&doc.d, &copy->header, 1), nullptr);
    EXPECT_EQ(copy->editor.text, shared.text);
    EXPECT_EQ(copy->editor.host, nullptr);
}

TEST_F(TextElementTest, TextAttributesChangeOnlyTheMaskedParts) {
    StandInDocument doc;
    TextElement* t = create(doc, params({0, 0, 80000, 10000}));
    ASSERT_NE(t, nullptr);
    TextFormat sans = face("Nimbus Sans", 10000), roman = face("Nimbus Roman Regular", 14000);
    roman.colour = ColourRecord{0, 0, 255, 0};
    append(t, "sans ", sans);
    append(t, "roman", roman);
    ElementTextAttr a{};
    // The text has two formats, and the attributes reported are those of its first run. The mask
    // comes back as 0, so handing the record straight back would ask for no change.
    ASSERT_EQ(getElementProperty(&t->header, propertycode::textAttr, &a), 1);
    EXPECT_EQ(a.fontId, sans.font);
    EXPECT_EQ(a.size, 10000);
    EXPECT_EQ(a.changeMask, 0);
    a.size = 20000;
    a.fontId = roman.font; // not in the mask
    a.changeMask = textmask::size;
    ASSERT_NE(setElementProperty(&doc.d, &t->header, propertycode::textAttr, &a), nullptr);
    TextFormat f0, f1;
    getFormatAt(&t->editor, 0, &f0);
    // The first run fills positions 0 to 4, so position 6 lies in the roman one.
    getFormatAt(&t->editor, 6, &f1);
    EXPECT_EQ(f0.size, 20000);
    EXPECT_EQ(f1.size, 20000);
    EXPECT_EQ(f0.font, sans.font) << "each run keeps its font";
    EXPECT_EQ(f1.font, roman.font);
    EXPECT_EQ(f1.colour.blue, 255);
    // The record still carries the roman font and the size 20000, but now only the format bit lets
    // anything through.
    a.changeMask = textmask::format;
    a.fontStyle = 8;
    setElementProperty(&doc.d, &t->header, propertycode::textAttr, &a);
    // Style 8 arrives in the run as the underline flag, and the getter below turns the flag back
    // into 8.
    getFormatAt(&t->editor, 6, &f1);
    EXPECT_EQ(f1.charFlags & kCharUnderline, kCharUnderline);
    ASSERT_EQ(getElementProperty(&t->header, propertycode::textAttr, &a), 1);
    EXPECT_EQ(a.fontStyle, 8);
}

// Each bit of the change mask changes its one part of every run, and the
// whole mask changes all four.
TEST_F(TextElementTest, EachMaskBitChangesItsPartAndTheWholeMaskAll) {
    // The four flags say which parts are expected to change under the mask; every other part must
    // keep the value it was appended with.
    struct Case {
        const char* what;
        int16_t mask;
        bool font, size, colour, underline;
    };
    const Case cases[] = {
        {"font", textmask::font, true, false, false, false},
        {"size", textmask::size, false, true, false, false},
        {"colour", textmask::colour, false, false, true, false},
        {"format", textmask::format, false, false, false, true},
        {"all", textmask::all, true, true, true, true},
    };
    const TextFormat sans = face("Nimbus Sans", 10000), roman = face("Nimbus Roman Regular", 14000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInDocument doc;
        TextElement* t = create(doc, params({0, 0, 80000, 10000}));
        ASSERT_NE(t, nullptr);
        append(t, "first ", sans);
        append(t, "second", sans);
        // Every value differs from the appended format, so a part changed without its bit shows up
        // in the comparison.
        const ElementTextAttr a = {{0, 0, 255, 0}, 20000, roman.font, 8, 0, c.mask};
        ASSERT_NE(setElementProperty(&doc.d, &t->header, propertycode::textAttr, &a), nullptr);
        // Position 0 lies in the first piece and 7 in the second, which begins at 6, so a change
        // confined to the start of the text would be noticed.
        for (int32_t at : {0, 7}) {
            TextFormat f;
            getFormatAt(&t->editor, at, &f);
            EXPECT_EQ(f.font, c.font ? roman.font : sans.font) << at;
            EXPECT_EQ(f.size, c.size ? 20000 : 10000) << at;
            EXPECT_EQ(f.colour.blue, c.colour ? 255 : sans.colour.blue) << at;
            EXPECT_EQ((f.charFlags & kCharUnderline) != 0, c.underline) << at;
        }
    }
}

TEST_F(TextElementTest, MarkupAndCollectedFonts) {
    StandInDocument doc;
    TextElement* t = create(doc, params({0, 0, 80000, 10000}));
    ASSERT_NE(t, nullptr);
    append(t, "one ", face("Nimbus Sans", 10000));
    append(t, "two", face("Nimbus Roman Regular", 10000));
    // Property 13 gives the length of the markup and needs no buffer. The characters alone number
    // 7, so anything above that is formatting.
    const int32_t n = getElementProperty(&t->header, 13, nullptr);
    ASSERT_GT(n, 7);
    // The extra byte takes the terminator written by property 14 and is cut off again by the
    // resize.
    std::string markup(size_t(n) + 1, '\0');
    ASSERT_EQ(getElementProperty(&t->header, 14, markup.data()), 1);
    markup.resize(size_t(n));
    EXPECT_NE(markup.find("one "), std::string::npos);
    EXPECT_NE(markup.find("two"), std::string::npos);
    // The markup loads back into a second text as the same characters.
    TextElement* other = create(doc, params({0, 0, 80000, 10000}, markup.c_str()));
    t = textAt(doc, 1);
    EXPECT_EQ(textOf(other), "one two");
    TextFormat f;
    // In "one two" position 5 is the w of the second word, which was appended in the roman font.
    // The size 1 in the next line serves only to look up the font id.
    getFormatAt(&other->editor, 5, &f);
    EXPECT_EQ(f.font, face("Nimbus Roman Regular", 1).font);

    // The collecting callback is a plain function without captures. Deriving from FontTable lets
    // it reach the vector through the table pointer it is given.
    struct Collector : FontTable {
        std::vector<int16_t> fonts;
    } collector;
    collector.stream = nullptr;
    collector.collect = [](FontTable* table, int16_t code, int16_t font) -> int16_t {
        EXPECT_EQ(code, 1);
        static_cast<Collector*>(table)->fonts.push_back(font);
        return 1;
    };
    ASSERT_EQ(kTextClass.collectFonts(&collector, &t->header), 1);
    // Only presence is checked, so the order of the fonts and repeated ids do not matter.
    EXPECT_NE(std::find(collector.fonts.begin(), collector.fonts.end(), face("Nimbus Sans", 1).font),
              collector.fonts.end());
    EXPECT_NE(std::find(collector.fonts.begin(), collector.fonts.end(), face("Nimbus Roman Regular", 1).font),
              collector.fonts.end());
}

// Draw calls on screen and printer kinds through the recording driver.
class TextDrawingTest : public RecordingVgcTest {
protected:
    void TearDown() override { RecordingVgcTest::TearDown(); }
    // A closed rectangle drawn as a polyline has five points, the last returning to the first.
    // Together with the style of the not-printed pen this tells the frame from other lines.
    static bool hasDottedFrame(const std::vector<DriverCall>& calls) {
        for (const DriverCall& c : calls)
            if (c.op == "polyline" && c.line.style == kNotPrintedPen.style && c.points.size() == 5) return true;
        return false;
    }
};

TEST_F(TextDrawingTest, AnEmptyTextShowsADottedFrameOnlyOnTheScreen) {
    // This fixture does not share the set-up of TextElementTest, so the text class has to be
    // installed here before an element can be created and drawn.
    installElementClass(elementtype::text, &kTextClass);
    Vgc* screen = openMapped(kDeviceScreen, kRecordingDriver);
    Vgc* printer = openMapped(kDevicePrinter, kRecordingDriver);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(printer, nullptr);
    StandInDocument doc;
    doc.d.viewVgc = screen;
    TextParams p{};
    p.box = {1000, 1000, 20000, 5000};
    p.line = ElementLineAttr{{0, 0, 0, 255}, 100, 0};
    p.format.size = 12000;
    p.format.colour = ColourRecord{0, 0, 0, 255};
    GraphElement* empty = createTextElement(&doc.d, &p, nullptr);
    ASSERT_NE(empty, nullptr);
    // Opening the contexts and creating the element may already have made driver calls; only those
    // of the drawing itself are to count.
    recorder.clear();
    drawElement(&doc.d, screen, empty, nullptr);
    EXPECT_TRUE(hasDottedFrame(recorder.calls)) << "an empty text can be found on the screen";
    recorder.clear();
    drawElement(&doc.d, printer, empty, nullptr);
    // Other driver calls are allowed on the printer; just the listed operations, which would leave
    // marks on the page, are ruled out.
    for (const DriverCall& c : recorder.calls)
        EXPECT_TRUE(c.op != "polyline" && c.op != "polygon" && c.op != "text" && c.op != "textPositioned" &&
                    c.op != "box")
            << "printed, an empty text draws nothing: " << c.op;
    // A text with characters has no dotted frame.
    p.text = "x";
    p.textLength = 1;
    GraphElement* full = createTextElement(&doc.d, &p, nullptr);
    ASSERT_NE(full, nullptr);
    recorder.clear();
    drawElement(&doc.d, screen, full, nullptr);
    EXPECT_FALSE(hasDottedFrame(recorder.calls));
}

} // namespace

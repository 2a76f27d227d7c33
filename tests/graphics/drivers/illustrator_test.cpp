// The Illustrator EPS driver: the reference drawing's structure (balanced
// compound paths, CR LF lines, a sorted bounding box), colours, dashes,
// texts, gradients kept inside their areas, and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/textout.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"
#include "tests/graphics/drivers/vector_fixture.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        out.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

} // namespace

using IllustratorTest = VectorTest;

// The reference drawing: every line ends with CR LF, compound paths open and
// close in pairs without nesting, every path is painted, the header's box
// is written lower left first.
TEST_F(IllustratorTest, ReferenceDrawingIsWellFormed) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    const std::string path = file("reference.ai");
    ASSERT_EQ(exportIllustrator(path.c_str(), page), 1);
    const std::string text = readWholeFile(path);
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << at;
    int open = 0, compounds = 0, painted = 0, texts = 0;
    bool pathOpen = false;
    for (const std::string& l : linesOf(text)) {
        if (l == "*u") {
            ASSERT_EQ(open, 0) << "nested compound path";
            ++open, ++compounds;
        } else if (l == "*U") {
            ASSERT_EQ(open, 1) << "compound path closed twice";
            ASSERT_FALSE(pathOpen);
            --open;
        } else if (l.ends_with(" m") || l.ends_with(" L") || l.ends_with(" c")) {
            pathOpen = true;
        } else if (l == "S" || l == "F") {
            ASSERT_TRUE(pathOpen);
            pathOpen = false;
            ++painted;
        } else if (l == "T") {
            ++texts;
        }
    }
    EXPECT_EQ(open, 0);
    EXPECT_FALSE(pathOpen);
    EXPECT_GT(compounds, 0);
    EXPECT_GT(painted, 50);
    EXPECT_GT(texts, 2);
    EXPECT_TRUE(text.ends_with("%%Trailer\r\n"));
    // The page bounds: 0..360 points wide, 0..270 high once the y axis is turned.
    float x0, y0, x1, y1;
    const size_t box = text.find("%%BoundingBox: ");
    ASSERT_NE(box, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + box, "%%%%BoundingBox: %f %f %f %f", &x0, &y0, &x1, &y1), 4);
    EXPECT_LT(x0, x1);
    EXPECT_LT(y0, y1);
    EXPECT_NEAR(x1 - x0, 360, 1);
    EXPECT_NEAR(y1 - y0, 270, 1);
}

// The header names the program that wrote the file, not another vendor's.
TEST_F(IllustratorTest, TheHeaderNamesTheProgramThatWroteIt) {
    std::vector<int16_t> fonts;
    const std::string path = file("creator.ai");
    ASSERT_EQ(exportIllustrator(path.c_str(), referencePage(fonts)), 1);
    const std::vector<std::string> lines = linesOf(readWholeFile(path));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-2.0 EPSF-1.2");
    const std::string program = *getProgramName() ? getProgramName() : "Qavo";
    EXPECT_EQ(lines[1], "%%Creator: " + program);
}

// Colour forms, widths, caps and dashes of the stroke set-up, the fill
// set-up and the compound path of two figures.
TEST_F(IllustratorTest, SetUpsAndPaths) {
    struct Case {
        const char* what;
        std::function<void(Vgc*)> draw;
        const char* expected;
    };
    auto lineOf = [](int16_t r, int16_t g, int16_t b, int16_t style, int16_t width = 0, int16_t end = 0) {
        LineAttr l{};
        l.colour = {r, g, b, 0};
        l.style = style;
        l.width = width;
        l.lineEnd = end;
        return l;
    };
    const Point two[2] = {{0, 0}, {100, 0}};
    const std::vector<Case> cases = {
        {"grey 128 stroke",
         [&](Vgc* v) {
             setLineAttr(v, lineOf(128, 128, 128, 1));
             drawPolyline(v, 2, two);
         },
         "0.502 G\r\n0.10 w\r\n0 J\r\n[] 0 d\r\n%%Note:\r\n0.00 719.90 m\r\n10.00 719.90 L\r\nS\r\n"},
        {"style 2, round end, width 20",
         [&](Vgc* v) {
             setLineAttr(v, lineOf(0, 0, 255, 2, 20, 2));
             drawPolyline(v, 2, two);
         },
         "1.000 1.000 0.000 0.000 K\r\n2.00 w\r\n1 J\r\n[6 1] 0 d\r\n"},
        {"style 9 clamped",
         [&](Vgc* v) {
             setLineAttr(v, lineOf(0, 0, 0, 9));
             drawPolyline(v, 2, two);
         },
         "[] 0 d\r\n"},
        {"red fill",
         [&](Vgc* v) {
             FillAttr f{};
             f.kind = kFillSolid;
             f.colour = {255, 0, 0, 0};
             setFillAttr(v, f);
             drawBox(v, CornerBox{0, 0, 100, 50});
         },
         "0.000 1.000 1.000 0.000 k\r\n%%Note:\r\n0.00 719.90 m\r\n10.00 719.90 L\r\n10.00 714.90 L\r\n0.00 714.90 "
         "L\r\n"
         "0.00 719.90 L\r\nF\r\n"},
        {"two figures, one compound path",
         [&](Vgc* v) {
             setLineAttr(v, lineOf(0, 0, 0, 1));
             const Point p[4] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
             const uint8_t t[4] = {0, 0, 2, 0};
             strokePath(v, 4, t, p);
         },
         "*u\r\n0.000 G\r\n0.10 w\r\n0 J\r\n[] 0 d\r\n%%Note:\r\n0.00 719.90 m\r\n10.00 719.90 L\r\nS\r\n0.000 G\r\n"
         "0.10 w\r\n0 J\r\n[] 0 d\r\n%%Note:\r\n0.00 709.90 m\r\n10.00 709.90 L\r\nS\r\n*U\r\n"},
    };
    for (const Case& c : cases) {
        FileDeviceParams p{};
        p.option2 = 3;
        p.pageHeight = 7200;
        const std::string text = writeKind(kDeviceIllustrator, "s.ai", c.draw, p);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
    }
}

// The bounding box of corners whose y values the flip turned is written
// sorted; an empty bounds record writes none.
TEST_F(IllustratorTest, BoundingBoxIsSorted) {
    FileDeviceParams p{};
    p.option2 = 3;
    p.pageHeight = 7200;
    const std::string text = writeKind(kDeviceIllustrator, "b.ai", [](Vgc*) {}, p, {100, 7000, 5000, 200, {}});
    EXPECT_NE(text.find("%%BoundingBox: 10.00 20.00 500.00 700.00\r\n"), std::string::npos) << text;
    EXPECT_EQ(writeKind(
                  kDeviceIllustrator, "e.ai", [](Vgc*) {}, p)
                  .find("BoundingBox"),
              std::string::npos);
}

// Texts: one character per call, nothing for a blank, code page 850 turned
// into the Windows set and escaped, the matrix of the angle.
TEST_F(IllustratorTest, Texts) {
    FileDeviceParams p{};
    p.option2 = 3;
    p.pageHeight = 7200;
    const int16_t sans = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    const std::string text = writeKind(
        kDeviceIllustrator, "t.ai",
        [&](Vgc* v) {
            TextAttr t{};
            t.size = 12000;
            t.fontId = sans;
            t.angle = -900;
            setTextAttr(v, t);
            drawText(v, 100, 200, "AB");
            drawText(v, 100, 200, " ");
            t.angle = 0;
            t.colour = {255, 0, 0, 0};
            setTextAttr(v, t);
            drawText(v, 100, 200, "\x82");
            drawText(v, 100, 200, "(");
        },
        p);
    EXPECT_NE(
        text.find(
            "0.000 g\r\n/_Nimbus-Sans 12.00 12.00 0 0 z\r\n[-0.00 -1.00 1.00 -0.00 10.00 699.90]e\r\n(A)t\r\nT\r\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("(B)t"), std::string::npos);
    EXPECT_EQ(text.find("( )t"), std::string::npos);
    EXPECT_NE(text.find("0.000 1.000 1.000 0.000 k\r\n/_Nimbus-Sans"), std::string::npos);
    EXPECT_NE(text.find("(\\351)t\r\n"), std::string::npos);
    EXPECT_NE(text.find("(\\050)t\r\n"), std::string::npos);
    // The older form writes the escaped length.
    p.option2 = 0;
    const std::string old = writeKind(
        kDeviceIllustrator, "o.ai", [&](Vgc* v) { drawText(v, 0, 0, "("); }, p);
    EXPECT_NE(old.find("4 (\\050)t\r\nT\r\n"), std::string::npos) << old;
}

// Clip paths are not part of the format, so the driver answers no clip
// paths and a gradient is cut to its area by the graphics layer: every band
// of a gradient-filled triangle lies inside the triangle.
TEST_F(IllustratorTest, GradientsStayInsideTheirArea) {
    FileDeviceParams p{};
    p.option2 = 3;
    p.pageHeight = 7200;
    const Point corners[3] = {{1000, 1000}, {5000, 1500}, {2000, 6000}};
    const std::string text = writeKind(
        kDeviceIllustrator, "g.ai",
        [&](Vgc* v) {
            EXPECT_EQ(queryVgcValue(v, kQueryClipPaths), 0);
            drawGradientTriangle(v, corners);
        },
        p);
    // Device corners: y turned about 7199.
    Point device[3];
    for (int i = 0; i < 3; ++i) device[i] = {corners[i].x, 7199 - corners[i].y};
    int points = 0;
    for (const std::string& l : linesOf(text)) {
        float x, y;
        if (!(l.ends_with(" m") || l.ends_with(" L")) || std::sscanf(l.c_str(), "%f %f", &x, &y) != 2) continue;
        ++points;
        const Point d{static_cast<int32_t>(x * 10 + 0.5f), static_cast<int32_t>(y * 10 + 0.5f)};
        EXPECT_TRUE(nearTriangle(d, device, 2)) << l;
    }
    EXPECT_GT(points, 100);
}

// A file that cannot be created is reported at open; a write error at any
// point is reported at close and removes the file.
TEST_F(IllustratorTest, FailuresAreReportedAndTheFileRemoved) {
    clearShownMessages();
    FileDeviceParams p{};
    const std::string missing = file("no/such/dir/x.ai");
    p.fileName = missing.c_str();
    EXPECT_EQ(openVgc(kDeviceIllustrator, 0, nullptr, &p), nullptr);
    ASSERT_EQ(shownMessageIds().size(), 1u);
    EXPECT_EQ(shownMessageIds()[0], ids::framework::fileNotOpened);
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    expectWriteErrorsReported([&](const std::string& path) { return exportIllustrator(path.c_str(), page); }, true);
}

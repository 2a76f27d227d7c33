// The HP-GL plotter driver: the reference drawing read by hp2xx, and pens,
// fills, arrowheads, wedges and labels checked against the geometry.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "graphics/vgcdriver.h"
#include "resources/stringids.h"
#include "tests/graphics/drivers/vector_fixture.h"

namespace hpgl_test {

namespace {

LineAttr lineOf(int16_t r, int16_t g, int16_t b, int16_t width, int16_t start = 0, int16_t end = 0) {
    LineAttr l{};
    l.colour = {r, g, b, 0};
    l.width = width;
    l.style = 1;
    l.lineEnd = start;
    l.lineJoin = end;
    return l;
}

FillAttr solid(int16_t r, int16_t g, int16_t b) {
    FillAttr f{};
    f.kind = kFillSolid;
    f.colour = {r, g, b, 0};
    return f;
}

} // namespace

using HpglTest = VectorTest;

// hp2xx reads the whole reference drawing, ignores none of its commands
// and finds it within the page: 400 x 300 pixels at 80 dots per inch are
// 5080 x 3810 plotter units.
TEST_F(HpglTest, Hp2xxReadsTheReferenceDrawing) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    const std::string plt = file("reference.plt");
    ASSERT_EQ(exportPlotter(plt.c_str(), page), 1);
    const std::string text = readWholeFile(plt);
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << at;
    const ToolRun run = runTool("/usr/bin/hp2xx -m eps -f " + quoted(file("reference.eps")) + " " + quoted(plt));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("HPGL command(s) ignored: 0\n"), std::string::npos) << run.output;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const size_t at = run.output.find("Coordinate range: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "Coordinate range: (%lf, %lf) ... (%lf, %lf)", &x0, &y0, &x1, &y1),
              4);
    // In plotter units (12.7 a pixel, y up from 3809): the dash lines begin
    // 10 pixels in, the pie ends 340 + 30 cos 45 pixels in, the texts stand
    // on the line 270 pixels down (a label counts by its start), the first
    // lines run 20 pixels down; images have no plotter form.
    EXPECT_NEAR(x0, 127, 1) << run.output;
    EXPECT_NEAR(x1, (340 + 30 * 0.70710678) * 12.7, 2);
    EXPECT_NEAR(y0, 3809 - 270 * 12.7, 1);
    EXPECT_NEAR(y1, 3809 - 20 * 12.7, 1);
}

// Pens by colour and width, line types and the initialisation and end.
TEST_F(HpglTest, PensLineTypesAndFrame) {
    struct Case {
        const char* what;
        LineAttr line;
        int16_t style;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"black width 1", lineOf(0, 0, 0, 0), 1, "SP1;PT 0.1;\r\nLT;PA 0,10159;\r\nPD 1000,10159;PU;\r\n"},
        {"black width 12", lineOf(0, 0, 0, 12), 1, "SP2;PT 0.3;\r\nLT;"},
        {"grey width 40", lineOf(128, 128, 128, 40), 1, "SP5;PT 0.9;\r\nLT;"},
        {"orange", lineOf(255, 128, 0, 0), 1, "SP6;PT 0.3;\r\nLT;"},
        {"green", lineOf(0, 200, 100, 0), 1, "SP7;PT 0.3;\r\nLT;"},
        {"blue", lineOf(0, 0, 255, 0), 1, "SP8;PT 0.3;\r\nLT;"},
        {"dashed style 2", lineOf(0, 0, 0, 0), 2, "SP1;PT 0.1;\r\nLT 3,2.0;PA"},
        {"dotted style 3", lineOf(0, 0, 0, 0), 3, "LT 1,2.0;PA"},
    };
    for (Case c : cases) {
        c.line.style = c.style;
        const std::string text = writeKind(kDeviceHpgl, "p.plt", [&](Vgc* v) {
            setLineAttr(v, c.line);
            const Point p[2] = {{0, 0}, {1000, 0}};
            drawPolyline(v, 2, p);
        });
        EXPECT_EQ(closed, 1);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.rfind("IN;SP2;CS 33;SS;IP 0,0,4000,4000;SC 0,4000,0,4000;\r\n", 0), 0u);
        EXPECT_TRUE(text.ends_with("PU;SP;\r\n"));
    }
}

// Boxes: a grey 128 fill is pen 2 with fill type 4 at spacing 24, a grey
// of 250 is not drawn, other colours and black fill solidly, hatches by row.
TEST_F(HpglTest, BoxFills) {
    struct Case {
        const char* what;
        FillAttr fill;
        const char* expected; // null: no box
    };
    FillAttr hatched = solid(0, 0, 0);
    hatched.kind = kFillHatch;
    setFillPattern(&hatched, 3);
    const std::vector<Case> cases = {
        {"grey 128", solid(128, 128, 128), "SP2;PT 0.3;\r\nFT 4,24,45;\r\nPA 100,10059;RA 300,9959;PU;\r\n"},
        {"grey 250", solid(250, 250, 250), nullptr},
        {"black", solid(0, 0, 0), "FT 3,40,90;\r\nPA 100,10059;RA 300,9959;PU;\r\n"},
        {"red", solid(255, 0, 0), "SP6;PT 0.3;\r\nFT 3,40,90;\r\nPA"},
    };
    for (const Case& c : cases) {
        const std::string text = writeKind(kDeviceHpgl, "b.plt", [&](Vgc* v) {
            setFillAttr(v, c.fill);
            drawBox(v, CornerBox{100, 100, 300, 200});
        });
        if (c.expected)
            EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
        else
            EXPECT_EQ(text.find("RA"), std::string::npos) << c.what << "\n" << text;
    }
    // The graphics layer draws hatches itself; a hatched box given to the
    // driver takes the fill type of its pattern row.
    const std::string text = writeKind(kDeviceHpgl, "h.plt", [&](Vgc* v) {
        setFillAttr(v, hatched);
        fillDriverBox(v, {100, 100}, {300, 200});
    });
    EXPECT_NE(text.find("FT 3,40,45;\r\nPA 100,100;RA 300,200;PU;\r\n"), std::string::npos) << text;
}

// Arrowheads: each end moves in by the arrow length 3 w + 80, or by half a
// short line; the outlined head has its tip at the line's own end.
TEST_F(HpglTest, ArrowheadsShortenTheLine) {
    const std::string longLine = writeKind(kDeviceHpgl, "a.plt", [](Vgc* v) {
        setLineAttr(v, lineOf(0, 0, 0, 0, 1, 1));
        const Point p[2] = {{1000, 1000}, {2000, 1000}};
        drawPolyline(v, 2, p);
    });
    // Thin lines are one unit wide: the arrow length is 83, the head 21 to
    // each side, its tip at the line's own end (y 1000 is 10159 - 1000 up).
    EXPECT_NE(longLine.find("PA 1083,9159;\r\nPD 1917,9159;PU;\r\n"), std::string::npos) << longLine;
    EXPECT_NE(longLine.find("PA 1083,9180;PD 1083,9138,1000,9159,1083,9180;PU;\r\n"), std::string::npos) << longLine;
    EXPECT_NE(longLine.find("PA 1917,9138;PD 1917,9180,2000,9159,1917,9138;PU;\r\n"), std::string::npos) << longLine;
    const std::string shortLine = writeKind(kDeviceHpgl, "s.plt", [](Vgc* v) {
        setLineAttr(v, lineOf(0, 0, 0, 0, 1, 1));
        const Point p[2] = {{1000, 1000}, {1100, 1000}};
        drawPolyline(v, 2, p);
    });
    // Shorter than two arrows: both ends move in by half its length, and the
    // heads keep the line's direction.
    EXPECT_NE(shortLine.find("PA 1050,9159;\r\nPD 1050,9159;PU;\r\n"), std::string::npos) << shortLine;
    EXPECT_NE(shortLine.find("PA 1050,9180;PD 1050,9138,967,9159,1050,9180;PU;\r\n"), std::string::npos) << shortLine;
    EXPECT_NE(shortLine.find("PA 1050,9138;PD 1050,9180,1133,9159,1050,9138;PU;\r\n"), std::string::npos) << shortLine;
    // The caller's points stay as they were.
    Point p[3] = {{0, 0}, {500, 0}, {500, 500}};
    writeKind(kDeviceHpgl, "c.plt", [&](Vgc* v) {
        setLineAttr(v, lineOf(0, 0, 0, 0, 1, 0));
        drawPolyline(v, 3, p);
    });
    EXPECT_EQ(p[0].x, 0);
}

// A filled pie is a wedge; its outline polyline is left out until the group ends.
TEST_F(HpglTest, WedgesSuppressTheirOutline) {
    const std::string text = writeKind(kDeviceHpgl, "w.plt", [](Vgc* v) {
        setFillAttr(v, solid(255, 0, 0));
        setLineAttr(v, lineOf(0, 0, 0, 0));
        beginVgcGroup(v);
        fillArc(v, 2000, 2000, 500, 500, 0, 900, 0);
        const Point p[2] = {{0, 0}, {100, 0}};
        drawPolyline(v, 2, p);
        endVgcGroup(v);
        drawPolyline(v, 2, p);
    });
    EXPECT_NE(text.find("WG 500,0.0,90.0,1;PU;\r\nSC 0,4000,0,4000;\r\n"), std::string::npos) << text;
    size_t lines = 0;
    for (size_t at = text.find("PD 100,10159;PU;"); at != std::string::npos; at = text.find("PD 100,10159;PU;", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;
}

// A 12 pt label is 0.14 by 0.28 cm, only its first character is written.
TEST_F(HpglTest, LabelsTakeOneCharacter) {
    const std::string text = writeKind(kDeviceHpgl, "t.plt", [](Vgc* v) {
        TextAttr t{};
        t.size = 12000;
        t.angle = 900;
        setTextAttr(v, t);
        drawText(v, 100, 200, "AB");
    });
    EXPECT_NE(text.find("SL 0.0;\r\nSP2;PT 0.3;\r\nSI 0.14,0.28;DI 0.00,1.00;\r\nPA 100,9959;LBA\x03\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("LBB"), std::string::npos);
}

// A file that cannot be created is reported at open; a write error at any
// point is reported at close and removes the file.
TEST_F(HpglTest, FailuresAreReportedAndTheFileRemoved) {
    clearShownMessages();
    FileDeviceParams p{};
    const std::string missing = file("no/such/dir/x.plt");
    p.fileName = missing.c_str();
    EXPECT_EQ(openVgc(kDeviceHpgl, 0, nullptr, &p), nullptr);
    ASSERT_EQ(shownMessageIds().size(), 1u);
    EXPECT_EQ(shownMessageIds()[0], ids::framework::fileNotOpened);
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    expectWriteErrorsReported([&](const std::string& path) { return exportPlotter(path.c_str(), page); }, true);
}

} // namespace hpgl_test

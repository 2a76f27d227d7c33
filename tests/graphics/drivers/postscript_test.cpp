// The PostScript and EPS driver: the reference drawing rendered by
// Ghostscript against the screen driver's picture, the bounding box, font
// embedding, the texts of the file format and write errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/pixelimage.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"
#include "tests/graphics/drivers/page_compare.h"
#include "tests/graphics/drivers/reference_drawing.h"
#include "tests/graphics/drivers/vector_fixture.h"

namespace {

// The first "%%BoundingBox: a b c d" line of a text.
std::array<int, 4> boundingBoxIn(const std::string& text) {
    std::array<int, 4> b{-1, -1, -1, -1};
    const size_t at = text.find("%%BoundingBox: ");
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &b[0], &b[1], &b[2], &b[3]);
    return b;
}

constexpr const char* kGs = "/usr/bin/gs";

// Renders a PostScript file as the 400 x 300 screen at 80 dots per inch,
// under the screen's raster rules. A pixel is inked when its centre lies in
// the area (no fill adjustment). The screen addresses pixels: a stroke at x
// runs through the centre of pixel x, half a pixel right of and below where
// PostScript puts it, while a box from x0 to x1 covers the pixels x0 to
// x1 - 1, where PostScript's centre rule puts it too. So every stroke is
// drawn a little less than half a pixel (0.44 point) right and down; the
// file's y, one tenth of a point lower than the page's (its matrix turns y
// into H - 1 - y), takes 0.1 point less. The little less gives the pixel of
// a stroke edge that meets a pixel centre to the side the screen gives it.
ToolRun renderPostScript(const std::string& ps, const std::string& png, bool quiet = true) {
    return runTool(std::string(kGs) + (quiet ? " -q" : "") +
                   " -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r80 -dDEVICEWIDTHPOINTS=360"
                   " -dDEVICEHEIGHTPOINTS=270 -dFIXEDMEDIA -sOutputFile=" +
                   quoted(png) +
                   " -c '0 0 .setfilladjust2 /stroke {[{/moveto load} {/lineto load} {/curveto load}"
                   " {/closepath load} pathforall] newpath gsave 0.44 -0.34 translate cvx exec"
                   " systemdict /stroke get exec grestore} bind def' -f " +
                   quoted(ps));
}

} // namespace

class PostScriptTest : public VectorTest {
protected:
    bool screenDrawn = false;
    // Exports a page through the PostScript driver; the export's result.
    int16_t exportPage(const std::string& path, const VectorPage& page, bool eps = true, int16_t embed = 0,
                       int16_t copies = 1, bool positioned = false) {
        PostScriptOptions o{};
        o.eps = eps ? 1 : 0;
        o.positioned = positioned ? 1 : 0;
        o.copies = copies;
        o.embedFonts = embed;
        return exportPostScript(path.c_str(), o, page);
    }
    // Draws the page on the screen and through Ghostscript; how they differ.
    PageDifference compareWithScreen(const VectorPage& page, const std::string& name, bool eps = true,
                                     std::vector<gpi::Bounds> text = {}) {
        if (!screenDrawn) page.draw(vgc, page.user);
        screenDrawn = true;
        const std::string ps = file(name), png = file(name + ".png");
        EXPECT_EQ(exportPage(ps, page, eps), 1);
        const ToolRun gs = renderPostScript(ps, png);
        EXPECT_EQ(gs.status, 0) << gs.output;
        EXPECT_EQ(gs.output, "");
        gpi::Surface* drawn = gpi::loadSurfacePng(png);
        if (!drawn) {
            ADD_FAILURE() << "no picture from " << ps;
            return {kWidth * kHeight, 1, "", 0, 0};
        }
        const PageDifference d = comparePages(drawn, surface, text, referenceStrictAreas(kHeight));
        if (!matchesScreen(d, kWidth * kHeight)) {
            gpi::saveSurfacePng(surface, (std::filesystem::temp_directory_path() / (name + "-screen.png")).string());
            std::filesystem::copy_file(png, std::filesystem::temp_directory_path() / (name + "-gs.png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        gpi::destroySurface(drawn);
        return d;
    }
};

// The reference drawing (every dash, widths, ends, hatch and gradient
// fills, arcs, curves, texts at 0, 30 and 90 degrees in three fonts, images)
// as Ghostscript renders the EPS and the plain PostScript: at most 0.1 % of
// the pixels off by more than 24 in a channel.
TEST_F(PostScriptTest, ReferenceDrawingRendersAsOnTheScreen) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    for (const bool eps : {true, false}) {
        const PageDifference d =
            compareWithScreen(page, eps ? "reference.eps" : "reference.ps", eps, referenceTextAreas(vgc));
        EXPECT_TRUE(matchesScreen(d, kWidth * kHeight)) << d;
    }
}

// The comparison sees a dotted line drawn solid, texts drawn bold and the
// dash lines a pixel lower.
TEST_F(PostScriptTest, ComparisonSeesSmallFaults) {
    std::vector<int16_t> fonts;
    VectorPage page = referencePage(fonts);
    static ReferenceFault fault;
    page.draw = [](Vgc* v, void*) { drawReferencePicture(v, fault); };
    for (ReferenceFault f :
         {ReferenceFault::dottedLineSolid, ReferenceFault::boldText, ReferenceFault::dashesPixelLower}) {
        fault = ReferenceFault::none;
        drawReferencePicture(vgc);
        fault = f;
        const std::string ps = file("fault.eps"), png = file("fault.png");
        ASSERT_EQ(exportPage(ps, page), 1);
        ASSERT_EQ(renderPostScript(ps, png).status, 0);
        gpi::Surface* drawn = gpi::loadSurfacePng(png);
        ASSERT_NE(drawn, nullptr);
        const PageDifference d = comparePages(drawn, surface, referenceTextAreas(vgc), referenceStrictAreas(kHeight));
        EXPECT_FALSE(matchesScreen(d, kWidth * kHeight)) << d;
        gpi::destroySurface(drawn);
    }
}

namespace {

// The line types of the table below, one row of 30 pixels each, as the
// screen and the EPS draw them.
struct LineTypeRow {
    const char* what;
    int16_t style;
    uint16_t mask; // the context's mask when the stroke is set
    bool stored;   // unpacked from a graph element's record after the row before
    bool dotted;   // drawn with gaps (else solid)
};
constexpr LineTypeRow kLineTypeRows[] = {
    {"solid", 1, 0xFFFF, false, false},
    {"long dash", 2, 0xFFFF, false, true},
    {"dot", 3, 0xFFFF, false, true},
    {"dash dot", 4, 0xFFFF, false, true},
    {"short dash", 5, 0xFFFF, false, true},
    {"dash double dot", 6, 0xFFFF, false, true},
    {"alternate 0x5555", 7, 0x5555, false, true},
    {"alternate 0xAAAA", 7, 0xAAAA, false, true},
    {"type 7 with a dash mask", 7, 0xF0F0, false, false},
    {"type 7 solid mask", 7, 0xFFFF, false, false},
    {"type 8", 8, 0xFFFF, false, false},
    {"type 9", 9, 0xFFFF, false, false},
    {"type 127", 127, 0xAAAA, false, false},
    {"type 0", 0, 0xFFFF, false, false},
    {"dot, round ends", 3, 0xFFFF, false, true},
    {"dot before a stored line", 3, 0xFFFF, false, true},
    {"stored type 7", 7, 0, true, false},
    {"alternate before a stored line", 7, 0x5555, false, true},
    {"stored type 9", 9, 0, true, false},
};
constexpr int32_t kLineTypeRowPitch = 3175 * 3 / 2; // fifteen pixels
constexpr int32_t kLineTypeRowLength = 3175 * 3;    // thirty pixels

void drawLineTypeRows(Vgc* vgc, void*) {
    int32_t y = kLineTypeRowPitch;
    for (const LineTypeRow& row : kLineTypeRows) {
        LineAttr l = kDefaultLineAttr;
        if (row.stored) {
            // As a graph element sets its line: the context's block with
            // the record unpacked into it.
            l = vgc->line;
            const PackedLineAttr record = {{0, 0, 0, 255}, 0, static_cast<uint16_t>(row.style << 4)};
            unpackLineAttributes(&l, &record);
        } else {
            l.colour = {0, 0, 0, 255};
            l.width = 0;
            l.style = row.style;
            l.dashMask = row.mask;
            if (std::strstr(row.what, "round")) l.lineEnd = l.lineJoin = 2;
        }
        setLineAttr(vgc, l);
        const Point p[2] = {{3175, y}, {3175 + kLineTypeRowLength, y}};
        drawPolyline(vgc, 2, p);
        y += kLineTypeRowPitch;
    }
}

// The runs of ink and gaps along a row of a picture between two columns,
// from the first inked pixel to the last; a column is inked when a pixel
// of it within one row of the line is darker than mid grey. `first` gets
// the first inked column.
std::vector<int> inkRunsAlong(gpi::Surface* s, int y, int x0, int x1, int* first) {
    std::vector<int> runs;
    bool last = false;
    *first = -1;
    for (int x = x0; x <= x1; ++x) {
        bool inked = false;
        for (int dy = -1; dy <= 1; ++dy) inked = inked || darkness(gpi::surfacePixel(s, {x, y + dy})) > 127;
        if (runs.empty() && !inked) continue;
        if (runs.empty()) *first = x;
        if (runs.empty() || inked != last) runs.push_back(0);
        ++runs.back();
        last = inked;
    }
    if (!runs.empty() && !last) runs.pop_back();
    return runs;
}

std::string joinedRuns(const std::vector<int>& runs) {
    std::string text;
    for (int r : runs) text += (text.empty() ? "" : " ") + std::to_string(r);
    return text;
}

} // namespace

// Every line type dashes alike on the screen and in the EPS as Ghostscript
// renders it: the same runs of ink and gaps along each line, a pixel apart
// at most. Line type 7 alternates its dots with the masks of the program's
// dotted outlines only; with any other mask, as every type outside 1..7 and
// every type a stored line carries beyond 6, it is solid; and a stored
// line never takes the dots of the stroke drawn before it.
TEST_F(PostScriptTest, EveryLineTypeDashesAlikeOnTheScreenAndInTheEps) {
    drawLineTypeRows(vgc, nullptr);
    std::vector<int16_t> fonts;
    VectorPage page = referencePage(fonts);
    page.draw = drawLineTypeRows;
    const std::string eps = file("linetypes.eps"), png = file("linetypes.png");
    ASSERT_EQ(exportPage(eps, page), 1);
    const ToolRun gs = renderPostScript(eps, png);
    ASSERT_EQ(gs.status, 0) << gs.output;
    gpi::Surface* printed = gpi::loadSurfacePng(png);
    ASSERT_NE(printed, nullptr);
    int32_t y = kLineTypeRowPitch;
    for (const LineTypeRow& row : kLineTypeRows) {
        int32_t x0, x1, dy;
        vgc->toDevice.point(&vgc->toDevice, 3175, y, &x0, &dy);
        vgc->toDevice.point(&vgc->toDevice, 3175 + kLineTypeRowLength, y, &x1, &dy);
        y += kLineTypeRowPitch;
        int shownFrom, epsFrom;
        const std::vector<int> shown = inkRunsAlong(surface, dy, x0 - 2, x1 + 2, &shownFrom);
        const std::vector<int> inEps = inkRunsAlong(printed, dy, x0 - 2, x1 + 2, &epsFrom);
        EXPECT_EQ(shown.size() > 1, row.dotted) << row.what << ": " << joinedRuns(shown);
        bool alike = shown.size() == inEps.size() && std::abs(shownFrom - epsFrom) <= 1;
        for (size_t i = 0; alike && i < shown.size(); ++i) alike = std::abs(shown[i] - inEps[i]) <= 1;
        EXPECT_TRUE(alike) << row.what << ": screen from " << shownFrom << ": " << joinedRuns(shown) << ", EPS from "
                           << epsFrom << ": " << joinedRuns(inEps);
    }
    gpi::destroySurface(printed);
}

// Cells of `cell` pixels whose ink differs by more than a sixth (and more
// than 8 black pixels' worth) between the pictures.
int inkCellsOff(gpi::Surface* a, gpi::Surface* b, int cell) {
    int off = 0;
    for (int cy = 0; cy < gpi::surfaceHeight(a); cy += cell)
        for (int cx = 0; cx < gpi::surfaceWidth(a); cx += cell) {
            int64_t inkA = 0, inkB = 0;
            for (int y = cy; y < std::min(cy + cell, gpi::surfaceHeight(a)); ++y)
                for (int x = cx; x < std::min(cx + cell, gpi::surfaceWidth(a)); ++x) {
                    inkA += darkness(gpi::surfacePixel(a, {x, y}));
                    inkB += darkness(gpi::surfacePixel(b, {x, y}));
                }
            off += std::abs(inkA - inkB) > std::max<int64_t>(std::max(inkA, inkB) / 6, 255 * 8);
        }
    return off;
}

// Texts with code page 850 letters (é, Ü, ß, ø) and escaped characters, at
// several angles and on a page turned by a quarter, render as on the screen:
// the glyphs' ink agrees cell by cell, and the dashed line of the turned
// page is where the screen has it.
TEST_F(PostScriptTest, NonAsciiAndRotatedTextsRenderAsOnTheScreen) {
    std::vector<int16_t> fonts;
    VectorPage page = referencePage(fonts);
    page.draw = [](Vgc* v, void*) {
        TextAttr t{};
        t.size = 16000;
        t.fontId = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
        for (int i = 0; i < 4; ++i) {
            t.angle = static_cast<int16_t>(i * 450);
            t.colour = {static_cast<int16_t>(i * 60), 0, static_cast<int16_t>(200 - i * 50), 0};
            setTextAttr(v, t);
            drawText(v, 20000 + i * 25000, 45000, "\x82t\x9A \xE1\x9B (\\)");
        }
        // A quarter turn about the origin: page x runs up the sheet, so the
        // texts of negative x stand on it.
        const double turn[6] = {0, -1, 1, 0, 0, 0};
        setVgcMatrix(v, turn);
        t.angle = 0;
        t.colour = {0, 0, 0, 0};
        setTextAttr(v, t);
        drawText(v, -90000, 10000, "R\x82sum\x82");
        LineAttr l{};
        l.colour = {0, 0, 0, 0};
        l.style = 2;
        setLineAttr(v, l);
        const Point p[2] = {{-90000, 14000}, {-20000, 14000}};
        drawPolyline(v, 2, p);
        const double identity[6] = {1, 0, 0, 1, 0, 0};
        setVgcMatrix(v, identity);
    };
    page.draw(vgc, nullptr);
    const std::string ps = file("texts.eps"), png = file("texts.png");
    ASSERT_EQ(exportPage(ps, page), 1);
    const ToolRun gs = renderPostScript(ps, png);
    ASSERT_EQ(gs.status, 0) << gs.output;
    gpi::Surface* drawn = gpi::loadSurfacePng(png);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(inkCellsOff(drawn, surface, 25), 0);
    // Some ink is where the turned text and line must be (left of x = 60).
    int64_t turnedInk = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 60; ++x) turnedInk += darkness(gpi::surfacePixel(drawn, {x, y}));
    EXPECT_GT(turnedInk, 255 * 100);
    if (HasFailure()) {
        gpi::saveSurfacePng(surface, (std::filesystem::temp_directory_path() / "texts-screen.png").string());
        gpi::saveSurfacePng(drawn, (std::filesystem::temp_directory_path() / "texts-gs.png").string());
    }
    gpi::destroySurface(drawn);
    // Without the encoding the accented letters would be missing: the file
    // re-encodes the font and writes them as octal escapes.
    const std::string text = readWholeFile(ps);
    EXPECT_NE(text.find("(\\202t\\232 \\341\\233 \\050\\\\\\051) 16.0 font2 t"), std::string::npos);
}

// The written bounding box is the drawing's, and Ghostscript's bbox device
// finds the ink inside it, within a point of its edges.
TEST_F(PostScriptTest, BoundingBoxAgreesWithGhostscript) {
    std::vector<int16_t> fonts;
    VectorPage page = referencePage(fonts);
    drawReferencePicture(vgc);
    const std::array<int, 4> ink = inkBounds(surface);
    // Pixels to page micrometres: the drawing's corners.
    const int32_t px = 25400 / 80;
    // The surface counts rows from the bottom.
    page.bounds.x0 = ink[0] * px;
    page.bounds.y0 = (kHeight - 1 - ink[3]) * px;
    page.bounds.x1 = (ink[2] + 1) * px;
    page.bounds.y1 = (kHeight - ink[1]) * px;
    const std::string ps = file("bounds.eps");
    ASSERT_EQ(exportPage(ps, page), 1);
    const std::array<int, 4> written = boundingBoxIn(readWholeFile(ps));
    const ToolRun bbox = runTool(std::string(kGs) + " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox " + quoted(ps));
    ASSERT_EQ(bbox.status, 0) << bbox.output;
    const std::array<int, 4> found = boundingBoxIn(bbox.output);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(found[i], written[i], 2) << i << "\n" << bbox.output;
    // 360 x 270 points: the ink reaches near every edge of the page.
    EXPECT_LE(written[0], 10);
    EXPECT_GE(written[2], 330);
}

// With embedding on, the fonts travel in the file: Ghostscript loads none
// from disk, and the header lists them as supplied.
TEST_F(PostScriptTest, EmbeddedFontsAreNotLoadedFromDisk) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    const std::string ps = file("embedded.eps"), png = file("embedded.png");
    ASSERT_EQ(exportPage(ps, page, true, 1), 1);
    const std::string text = readWholeFile(ps);
    EXPECT_NE(text.find("%%DocumentSuppliedFonts: NimbusMonoPS-Regular\r\n%%+ NimbusRoman-Regular\r\n"
                        "%%+ NimbusSans-Regular\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("%%BeginFont: NimbusSans-Regular\r\n"), std::string::npos);
    EXPECT_EQ(text.find("%%IncludeFont"), std::string::npos);
    const ToolRun gs = renderPostScript(ps, png, false);
    EXPECT_EQ(gs.status, 0) << gs.output;
    EXPECT_EQ(gs.output.find("Loading"), std::string::npos) << gs.output;
    // Without embedding Ghostscript does load them: the check above can fail.
    const std::string plain = file("plain.eps");
    ASSERT_EQ(exportPage(plain, page, true, 0), 1);
    EXPECT_NE(readWholeFile(plain).find("%%IncludeFont: NimbusSans-Regular\r\n"), std::string::npos);
    EXPECT_NE(renderPostScript(plain, png, false).output.find("Loading NimbusSans-Regular"), std::string::npos);
}

namespace {

// The body of a file after the line "%%EndProlog" and the font definitions.
std::string bodyOf(const std::string& text) {
    const size_t at = text.find("/QPLDefFont {/Courier} bind def\r\n");
    return at == std::string::npos ? text : text.substr(at);
}

} // namespace

class PostScriptFileTest : public VectorTest {
protected:
    // Opens a kind-3 or kind-10 context on `name` with 720 page units per
    // inch (page units are device units), sends the bounds, runs `draw` and
    // closes; the file's text.
    std::string write(const std::string& name, const std::function<void(Vgc*)>& draw, FileDeviceParams p = {},
                      DocumentBounds bounds = {0, 0, 7200, 7200, {0, 0, 7200, 7200}}, DeviceKind kind = kDeviceEps,
                      const std::vector<int16_t>& fonts = {}) {
        const std::string path = file(name);
        p.fileName = path.c_str();
        if (!p.pageHeight) p.pageHeight = 7200;
        if (!p.copies) p.copies = 1;
        Vgc* v = openVgc(kind, 0, nullptr, &p);
        if (!v) return "";
        setVgcMapping(v, 0, 0, 720, 720);
        for (int16_t id : fonts) {
            char face[32];
            int16_t cp;
            getFontName(id, face, &cp);
            defineVgcFont(v, id, face);
        }
        // The bounds record goes to the driver as it stands (device units).
        sendVgcEscape(v, kEscapeDocumentBounds, reinterpret_cast<intptr_t>(&bounds));
        draw(v);
        result = closeVgc(v);
        return readWholeFile(path);
    }
    int16_t result = 0;
};

// The header: the EPS line and the bounding box of the corners (100, 7000)
// and (5000, 200); the plain form has neither box nor copies line when one copy.
TEST_F(PostScriptFileTest, HeaderAndTrailer) {
    FileDeviceParams p{};
    p.option = 1;
    const std::string eps = write("a.eps", [](Vgc*) {}, p, {100, 7000, 5000, 200, {0, 0, 0, 0}});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\r\n%%BoundingBox: 9 19 500 700\r\n%%Title: ", 0), 0u) << eps;
    EXPECT_NE(eps.find("%%Pages: 1\r\n%%EndComments\r\n% QAVOPS.INI"), std::string::npos);
    EXPECT_NE(eps.find("%%EndProlog\r\n%\r\n% new font encodings and definitions\r\n%\r\n"), std::string::npos);
    EXPECT_TRUE(eps.ends_with("\r\nshowpage\r\n%%Trailer\r\n"));
    // Every line ends with CR LF.
    for (size_t at = eps.find('\n'); at != std::string::npos; at = eps.find('\n', at + 1))
        ASSERT_EQ(eps[at - 1], '\r') << at;
    // Two copies of plain PostScript; EPS never writes copies.
    p.option = 0;
    p.copies = 2;
    const std::string ps = write(
        "b.ps", [](Vgc*) {}, p, {}, kDevicePostScript);
    EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0\r\n%%Title: ", 0), 0u);
    EXPECT_TRUE(ps.ends_with("\r\n/#copies 2 def\r\nshowpage\r\n/#copies 1 def\r\n%%Trailer\r\n")) << ps;
    p.option = 1;
    EXPECT_EQ(write(
                  "c.eps", [](Vgc*) {}, p)
                  .find("#copies"),
              std::string::npos);
}

// Strokes, fills and colours, as the table of the file format gives them.
TEST_F(PostScriptFileTest, PathsAndColours) {
    struct Case {
        const char* what;
        std::function<void(Vgc*)> draw;
        const char* expected;
    };
    auto lineOf = [](int16_t r, int16_t g, int16_t b, int16_t style) {
        LineAttr l{};
        l.colour = {r, g, b, 0};
        l.style = style;
        return l;
    };
    const std::vector<Case> cases = {
        {"grey polyline, closed",
         [&](Vgc* v) {
             setLineAttr(v, lineOf(128, 128, 128, 1));
             const Point p[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 10}};
             drawPolyline(v, 4, p);
         },
         "0 setlinejoin\r\n1.0 718.9 m\r\n2.0 718.9 l\r\n2.0 717.9 l\r\n1.0 718.9 l\r\nls1 1 ls 0.1 0.502 pgc\r\n"},
        {"red open polyline of a style beyond the dashes: solid",
         [&](Vgc* v) {
             setLineAttr(v, lineOf(255, 0, 0, 9));
             const Point p[2] = {{0, 0}, {100, 0}};
             drawPolyline(v, 2, p);
         },
         "0 setlinejoin\r\n0.0 719.9 m\r\n10.0 719.9 l\r\nls1 1 ls 0.1 1.000 0.000 0.000 pc\r\n"},
        {"alternating dots",
         [&](Vgc* v) {
             LineAttr l = lineOf(0, 0, 0, 7);
             l.dashMask = 0x5555;
             setLineAttr(v, l);
             const Point p[2] = {{0, 0}, {100, 0}};
             drawPolyline(v, 2, p);
         },
         "0 setlinejoin\r\n0.0 719.9 m\r\n10.0 719.9 l\r\nls7 1 ls 0.1 0.000 pg\r\n"},
        {"round ends",
         [&](Vgc* v) {
             LineAttr l = lineOf(0, 0, 0, 1);
             l.lineEnd = l.lineJoin = 2;
             l.width = 200;
             setLineAttr(v, l);
             const Point p[2] = {{0, 0}, {100, 0}};
             drawPolyline(v, 2, p);
         },
         "1 setlinejoin\r\n0.0 719.9 m\r\n10.0 719.9 l\r\nls1 21 ls 20.0 0.000 pg\r\n"
         "0.0 719.9 0.0 719.9 rnd\r\n10.0 719.9 10.0 719.9 rnd\r\n"},
        {"Bezier segment and a second figure",
         [&](Vgc* v) {
             setLineAttr(v, lineOf(0, 0, 255, 1));
             const Point p[6] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {50, 50}, {0, 0}};
             const uint8_t t[6] = {1, 0, 0, 0, 2, 0};
             strokePath(v, 6, t, p);
         },
         "0.0 719.9 m\r\n0.0 719.9 l\r\n1.0 719.9 1.0 718.9 0.0 718.9 c\r\n0.0 718.9 l\r\n5.0 714.9 m\r\n"
         "0.0 719.9 l\r\nls1 1 ls 0.1 0.000 0.000 1.000 pc\r\n"},
        {"solid box",
         [&](Vgc* v) {
             FillAttr f{};
             f.kind = kFillSolid;
             f.colour = {0, 128, 255, 0};
             setFillAttr(v, f);
             drawBox(v, CornerBox{0, 0, 100, 50});
         },
         "0.0 719.9 m\r\n10.0 719.9 l\r\n10.0 714.9 l\r\n0.0 714.9 l\r\n0.0 719.9 l\r\n0.000 0.502 1.000 fc\r\n"},
    };
    for (const Case& c : cases) {
        const std::string body = bodyOf(write("p.eps", c.draw));
        EXPECT_NE(body.find(c.expected), std::string::npos) << c.what << "\n" << body;
    }
}

// In CMYK mode every colour has four operands and the prolog sets them
// with setcmykcolor.
TEST_F(PostScriptFileTest, CmykModeWritesFourComponents) {
    const std::string text = write("k.eps",
                                   [](Vgc* v) {
                                       v->colorModel = 3;
                                       v->colorModelOn = 1;
                                       LineAttr l{};
                                       l.colour = {255, 0, 0, 0};
                                       l.style = 1;
                                       setLineAttr(v, l);
                                       const Point p[2] = {{0, 0}, {100, 0}};
                                       drawPolyline(v, 2, p);
                                       l.colour = {0, 0, 0, 0};
                                       setLineAttr(v, l);
                                       drawPolyline(v, 2, p);
                                       // A black share above what 255 - R leaves: cyan is clamped to 0.
                                       l.colour = {200, 100, 50, 100};
                                       setLineAttr(v, l);
                                       drawPolyline(v, 2, p);
                                   },
                                   FileDeviceParams{}, {0, 0, 7200, 7200, {}});
    // The prolog was copied before the mode was set: the header stays RGB here.
    EXPECT_NE(text.find("ls1 1 ls 0.1 0.000 1.000 1.000 0.000 pc\r\n"), std::string::npos) << bodyOf(text);
    EXPECT_NE(text.find("ls1 1 ls 0.1 0.000 0.000 0.000 1.000 pc\r\n"), std::string::npos);
    EXPECT_NE(text.find("ls1 1 ls 0.1 0.000 0.216 0.412 0.392 pc\r\n"), std::string::npos);
    // Set before the header, the prolog is made CMYK too.
    const std::string path = file("k2.eps");
    FileDeviceParams p{};
    p.fileName = path.c_str();
    p.pageHeight = 7200;
    Vgc* v = openVgc(kDeviceEps, 0, nullptr, &p);
    ASSERT_NE(v, nullptr);
    v->colorModel = 3;
    v->colorModelOn = 1;
    DocumentBounds b{};
    sendVgcEscape(v, kEscapeDocumentBounds, reinterpret_cast<intptr_t>(&b));
    closeVgc(v);
    const std::string cmyk = readWholeFile(path);
    EXPECT_NE(cmyk.find("/pc {setcmykcolor qStroke} bind def"), std::string::npos);
    EXPECT_EQ(cmyk.find("rgb"), std::string::npos);
}

// Texts: escapes of parentheses, backslash and codes above 127, control
// codes as blanks, the font procedures, and the caller's text left alone.
TEST_F(PostScriptFileTest, TextsAreEscapedAndUseTheirFonts) {
    const int16_t sans = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    const int16_t roman = getFontIdByName(0, 0, "Nimbus Roman Regular", 0, 0);
    const int16_t symbol = getSymbolFontId();
    const int16_t undefined = getFontIdByName(0, 0, "Nimbus Mono PS Regular", 0, 0);
    ASSERT_GT(sans, 0);
    char caller[] = "a(b)c\\d\xE9\x01";
    char symbolText[] = "\x82";
    const std::string text = write("t.eps",
                                   [&](Vgc* v) {
                                       TextAttr t{};
                                       t.size = 12000;
                                       t.fontId = sans;
                                       t.colour = {255, 0, 0, 0};
                                       setTextAttr(v, t);
                                       drawText(v, 100, 200, caller);
                                       t.fontId = symbol;
                                       t.angle = 900;
                                       t.colour = {0, 0, 0, 0};
                                       setTextAttr(v, t);
                                       drawText(v, 100, 200, symbolText);
                                       t.fontId = undefined;
                                       t.angle = 0;
                                       setTextAttr(v, t);
                                       drawText(v, 0, 0, "x");
                                   },
                                   {}, {0, 0, 7200, 7200, {}}, kDeviceEps, {sans, roman, sans, symbol});
    // Later definitions go to the front of the list: symbol 0, roman 1, sans 2.
    EXPECT_NE(text.find("/font0 {/StandardSymbolsPS} bind def\r\n"
                        "newencoding /_NimbusRoman-Regular /NimbusRoman-Regular RE\r\n"
                        "/font1 {/_NimbusRoman-Regular} bind def\r\n"
                        "newencoding /_NimbusSans-Regular /NimbusSans-Regular RE\r\n"
                        "/font2 {/_NimbusSans-Regular} bind def\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("1.000 0.000 0.000 sc\r\n 0.0 10.0 699.9 ts\r\n(a\\050b\\051c\\\\d\\351 ) 12.0 font2 t\r\nte\r\n"),
        std::string::npos)
        << bodyOf(text);
    // The symbol font translates 0x82 (é) to the Windows code 0xE9.
    EXPECT_NE(text.find("0.000 sg\r\n 90.0 10.0 699.9 ts\r\n(\\351) 12.0 font0 t\r\nte\r\n"), std::string::npos);
    EXPECT_NE(text.find("(x) 12.0 QPLDefFont t\r\n"), std::string::npos);
    EXPECT_STREQ(caller, "a(b)c\\d\xE9\x01");
    EXPECT_STREQ(symbolText, "\x82");
    // A font defined twice keeps one entry.
    EXPECT_NE(text.find("%%DocumentFonts: StandardSymbolsPS\r\n%%+ NimbusRoman-Regular\r\n%%+ NimbusSans-Regular\r\n"
                        "%%DocumentNeededFonts"),
              std::string::npos);
}

// A Euro font writes every code above 127 as the octal escape of 0xB3 (a
// decimal "\179" is no PostScript escape); others as their own octal code.
TEST_F(PostScriptFileTest, EuroFontsWriteOctal263) {
    const int16_t sans = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    const std::string text = write("e.eps", [&](Vgc* v) {
        TextAttr t{};
        t.size = 10000;
        t.fontId = sans;
        setTextAttr(v, t);
        drawText(v, 0, 0, "\xE9");
        // Defined after the header: used by the text, declared nowhere.
        defineVgcFont(v, sans, "EuroSans Regular");
        drawText(v, 0, 0, "\xE9\x82");
    });
    EXPECT_NE(text.find("(\\351) 10.0 QPLDefFont t"), std::string::npos) << bodyOf(text);
    EXPECT_NE(text.find("(\\263\\263) 10.0 font0 t"), std::string::npos) << bodyOf(text);
    EXPECT_EQ(text.find("EuroSans-Regular"), std::string::npos);
}

namespace {

// The hexadecimal samples of the first image of an EPS text (between its
// data procedure's line and "grestore"), without the line breaks.
std::string imageSamplesIn(const std::string& text) {
    const size_t procedure = text.find("{currentfile qImageData readhexstring pop}");
    if (procedure == std::string::npos) return "";
    const size_t start = text.find("\r\n", procedure) + 2;
    const size_t end = text.find("grestore", start);
    std::string hex = text.substr(start, end - start);
    std::erase(hex, '\r');
    std::erase(hex, '\n');
    return hex;
}

// An image of w x h pixels of one depth, every pixel the given bytes (a
// palette index, a 16-bit word low byte first, or blue, green, red).
struct PsSampleImage {
    std::vector<uint8_t> data;
    std::vector<int32_t> palette;
    PixelImage image{};
    PsSampleImage(uint16_t bits, int32_t w, int32_t h, std::vector<uint8_t> pixel, std::vector<int32_t> colours = {})
        : palette(std::move(colours)) {
        // (Made in place only: the record points into the vectors.)
        image.version = kImageVersion;
        image.bitsPerPixel = bits;
        image.width = w;
        image.height = h;
        image.bytesPerRow = (w * bits + 31) / 32 * 4;
        data.assign(static_cast<size_t>(image.bytesPerRow) * static_cast<size_t>(h), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* row = data.data() + static_cast<size_t>(y) * static_cast<size_t>(image.bytesPerRow);
                if (bits == 1) {
                    if (pixel[0]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                } else if (bits == 4) {
                    row[x / 2] |= static_cast<uint8_t>(x % 2 ? pixel[0] : pixel[0] << 4);
                } else {
                    std::copy(pixel.begin(), pixel.end(), row + x * static_cast<int32_t>(pixel.size()));
                }
            }
        image.data = data.data();
        image.dataBytes = static_cast<int32_t>(data.size());
        image.palette = palette.empty() ? nullptr : palette.data();
        image.paletteBytes = static_cast<uint16_t>(4 * palette.size());
    }
    PsSampleImage(const PsSampleImage&) = delete;
    PsSampleImage& operator=(const PsSampleImage&) = delete;
};

} // namespace

// Images are written in their colours as the screen shows them: colour
// images with "colorimage" and three samples a pixel (four, cyan to black,
// in CMYK mode), images whose every colour is grey with "image" and one; a
// 1-bit image in black and white. The data procedure reads a row at a time
// and the file holds exactly the image's samples: nothing is left over for
// the interpreter to take as program text (the grey images of before were
// padded to whole 256-byte buffers, whose rest stayed on the operand stack).
TEST_F(PostScriptFileTest, ImagesAreWrittenInTheirColoursSampleForSample) {
    struct Case {
        const char* name;
        PsSampleImage image;
        bool cmyk;
        int components;
        const char* pixel; // the samples of every pixel
    };
    const Case cases[] = {
        {"24 bits", PsSampleImage(24, 5, 3, {0x10, 0x20, 0xC0}), false, 3, "c02010"},
        {"24 bits grey", PsSampleImage(24, 5, 3, {0x40, 0x40, 0x40}), false, 1, "40"},
        {"16 bits red", PsSampleImage(16, 3, 2, {0x00, 0x7C}), false, 3, "f80000"},
        {"8 bits palette", PsSampleImage(8, 6, 2, {1}, {0x0000FF, 0x00A000}), false, 3, "00a000"},
        {"8 bits grey palette", PsSampleImage(8, 6, 2, {1}, {0x000000, 0x808080}), false, 1, "80"},
        {"4 bits palette", PsSampleImage(4, 7, 2, {2}, {0, 0, 0xFFFF00}), false, 3, "ffff00"},
        {"1 bit, black first", PsSampleImage(1, 9, 2, {0}, {0x000000, 0xFFFFFF}), false, 1, "00"},
        {"1 bit, coloured palette", PsSampleImage(1, 9, 2, {0}, {0x0000FF, 0xFFFF00}), false, 1, "ff"},
        {"CMYK red", PsSampleImage(24, 4, 2, {0x00, 0x00, 0xFF}), true, 4, "00ffff00"},
        {"CMYK grey", PsSampleImage(24, 4, 2, {0x80, 0x80, 0x80}), true, 4, "7f7f7f00"},
    };
    for (const Case& c : cases) {
        const PixelImage& im = c.image.image;
        const std::string text = write("i.eps", [&](Vgc* v) {
            v->colorModel = c.cmyk ? 3 : 0;
            v->colorModelOn = c.cmyk ? 1 : 0;
            drawImage(v, Rect{0, 0, 720, 720}, &im, 0);
        });
        const int rowBytes = im.width * c.components;
        EXPECT_NE(text.find("/qImageData " + std::to_string(rowBytes) + " string def"), std::string::npos) << c.name;
        EXPECT_NE(text.find(std::to_string(im.width) + " " + std::to_string(im.height) + " 8 [" +
                            std::to_string(im.width) + " 0 0 " + std::to_string(im.height) + " 0 0]"),
                  std::string::npos)
            << c.name;
        const bool colour = c.components > 1;
        EXPECT_NE(text.find(colour ? "readhexstring pop} bind false " + std::to_string(c.components) + " colorimage\r\n"
                                   : "readhexstring pop} bind image\r\n"),
                  std::string::npos)
            << c.name;
        std::string expected;
        for (int i = 0; i < im.width * im.height; ++i) expected += c.pixel;
        EXPECT_EQ(imageSamplesIn(text), expected) << c.name;
    }
}

// A row longer than a PostScript string (65535 bytes) is read in equal
// pieces of whole pixels that divide it; the file still holds exactly the
// row's samples.
TEST_F(PostScriptFileTest, RowsLongerThanAStringAreReadInEqualPieces) {
    const struct {
        int32_t width;
        int pieceBytes;
    } cases[] = {{30000, 45000}, {21851, 3}}; // 15000 pixels a piece; 21851 is a prime
    for (const auto& c : cases) {
        const PsSampleImage image(24, c.width, 1, {0x01, 0x02, 0x03});
        const std::string text = write("wide.eps", [&](Vgc* v) { drawImage(v, Rect{0, 0, 720, 10}, &image.image, 0); });
        EXPECT_NE(text.find("/qImageData " + std::to_string(c.pieceBytes) + " string def"), std::string::npos)
            << c.width;
        EXPECT_EQ(imageSamplesIn(text).size(), 6u * static_cast<size_t>(c.width)) << c.width;
    }
}

// Ghostscript renders a colour image of the EPS in its colours (red, green,
// blue and yellow cells). The prolog's grey stand-in for interpreters
// without colorimage, called in its place, draws the cells in their grey
// levels (0.3 red + 0.59 green + 0.11 blue) and nothing in colour.
TEST_F(PostScriptFileTest, ColourImagesRenderInColourAndInGreyWithoutColorimage) {
    PsSampleImage cells(24, 2, 2, {0, 0, 0});
    const uint8_t bgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};
    for (int i = 0; i < 4; ++i)
        std::copy(bgr[i], bgr[i] + 3, cells.data.data() + (i / 2) * cells.image.bytesPerRow + (i % 2) * 3);
    const std::string text = write("cells.eps", [&](Vgc* v) {
        drawImage(v, Rect{720, 2880, 2160, 2160}, &cells.image, 0);
    });
    const size_t call = text.find("bind false 3 colorimage");
    ASSERT_NE(call, std::string::npos);
    std::string grey = text;
    grey.replace(call, std::strlen("bind false 3 colorimage"), "bind false 3 qGreyImage");
    const std::string greyPath = file("grey.eps");
    {
        std::ofstream out(greyPath, std::ios::binary);
        out << grey;
    }
    // The colours found in a rendering, each channel rounded down to a multiple of 8.
    auto coloursOf = [&](const std::string& eps) {
        const std::string png = eps + ".png";
        const ToolRun gs = runTool(std::string(kGs) + " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r20 " +
                                   "-sOutputFile=" + quoted(png) + " " + quoted(eps));
        EXPECT_EQ(gs.status, 0) << gs.output;
        std::set<uint32_t> found;
        gpi::Surface* page = gpi::loadSurfacePng(png);
        if (!page) return found;
        for (int y = 0; y < gpi::surfaceHeight(page); ++y)
            for (int x = 0; x < gpi::surfaceWidth(page); ++x) {
                const gpi::Colour c = gpi::surfacePixel(page, {x, y});
                found.insert(static_cast<uint32_t>(gpi::redOf(c) / 8 * 8) << 16 |
                             static_cast<uint32_t>(gpi::greenOf(c) / 8 * 8) << 8 |
                             static_cast<uint32_t>(gpi::blueOf(c) / 8 * 8));
            }
        gpi::destroySurface(page);
        return found;
    };
    const std::set<uint32_t> coloured = coloursOf(file("cells.eps"));
    for (uint32_t c : {0xF80000u, 0x00F800u, 0x0000F8u, 0xF8F800u}) EXPECT_TRUE(coloured.count(c)) << std::hex << c;
    const std::set<uint32_t> greys = coloursOf(greyPath);
    // 0.3 x 255, 0.59 x 255, 0.11 x 255 and 0.89 x 255 (77, 150, 28, 227).
    for (uint32_t g : {0x484848u, 0x909090u, 0x181818u, 0xE0E0E0u}) EXPECT_TRUE(greys.count(g)) << std::hex << g;
    for (uint32_t c : greys) EXPECT_TRUE(c >> 16 == (c & 0xFF)) << std::hex << c;
}

// A font with no PostScript form turns the report into an .ERR file; the
// fonts that have one give a .LOG file.
TEST_F(PostScriptFileTest, FontReportNamesFontsWithoutPostScriptForm) {
    const int16_t sans = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    const int16_t dejavu = getFontIdByName(0, 0, "DejaVu Sans", 0, 0);
    int16_t missing = -1;
    for (int32_t i = 0; i < fontTable.count && missing < 0; ++i) {
        char face[32], ps[32];
        int16_t cp, resident;
        getFontName(static_cast<int16_t>(i), face, &cp);
        if (mapPsFontName(face, ps, &resident) == 2) missing = static_cast<int16_t>(i);
    }
    ASSERT_GE(missing, 0) << "every installed font has a PostScript form";
    write("fonts.eps", [](Vgc*) {}, {}, {}, kDeviceEps, {sans, dejavu});
    EXPECT_TRUE(std::filesystem::exists(file("fonts.LOG")));
    const std::string log = readWholeFile(file("fonts.LOG"));
    EXPECT_NE(log.find("Font names in this document:\r\n\r\n'DejaVu-Sans' substituted by 'NimbusSans-Regular'\r\n"
                       "'NimbusSans-Regular'\r\n"),
              std::string::npos)
        << log;
    write("bad.eps", [](Vgc*) {}, {}, {}, kDeviceEps, {missing});
    EXPECT_FALSE(std::filesystem::exists(file("bad.LOG")));
    const std::string err = readWholeFile(file("bad.ERR"));
    EXPECT_NE(err.find("IS NOT A POSTSCRIPT PFB-FONT, unable to substitute or embed!\r\n"), std::string::npos) << err;
}

// A write error at any point (a small file-size limit) gives the message
// "could not be written" at close and removes the file.
TEST_F(PostScriptFileTest, WriteErrorsRemoveTheFile) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    for (const int16_t embed : {0, 1})
        expectWriteErrorsReported(
            [&](const std::string& path) {
                PostScriptOptions o{};
                o.eps = 1;
                o.copies = 1;
                o.embedFonts = embed;
                return exportPostScript(path.c_str(), o, page);
            },
            true);
}

// An EPS with a preview: the 30-byte header, the preview's bytes, then the
// PostScript, whose length close patches in. A missing preview fails the open.
TEST_F(PostScriptFileTest, PreviewHeaderIsPatchedAtClose) {
    const std::string preview = file("preview.tif");
    {
        std::FILE* f = std::fopen(preview.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 100; ++i) std::fputc(i, f);
        std::fclose(f);
    }
    FileDeviceParams p{};
    p.option = 1;
    p.previewFile = preview.c_str();
    const std::string bytes = write(
        "p.eps", [](Vgc*) {}, p);
    ASSERT_GT(bytes.size(), 200u);
    auto u32 = [&](size_t at) { return os::loadLe32(reinterpret_cast<const uint8_t*>(bytes.data() + at)); };
    EXPECT_EQ(u32(0), 0xC6D3D0C5u);
    EXPECT_EQ(u32(4), 130u);
    EXPECT_EQ(u32(8), bytes.size() - 130);
    EXPECT_EQ(u32(12), 0u);
    EXPECT_EQ(u32(16), 0u);
    EXPECT_EQ(u32(20), 30u);
    EXPECT_EQ(u32(24), 100u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[29]), 0xFF);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(static_cast<uint8_t>(bytes[30 + static_cast<size_t>(i)]), i);
    EXPECT_EQ(bytes.compare(130, 23, "%!PS-Adobe-2.0 EPSF-2.0"), 0);
    clearShownMessages();
    const std::string missing = file("missing.tif"), out = file("m.eps");
    p.previewFile = missing.c_str();
    p.fileName = out.c_str();
    EXPECT_EQ(openVgc(kDeviceEps, 0, nullptr, &p), nullptr);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::fileNotWritten});
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Kind 10 writes a positioned run as one text; kind 3 gets it a character
// at a time from the graphics layer.
TEST_F(PostScriptFileTest, PositionedTexts) {
    const int32_t offsets[3] = {0, 100, 200};
    auto draw = [&](Vgc* v) {
        TextAttr t{};
        t.size = 10000;
        setTextAttr(v, t);
        drawTextPositioned(v, 0, 0, 3, "abcdef", offsets);
    };
    const std::string eps = write("k10.eps", draw, {}, {}, kDeviceEps);
    EXPECT_NE(eps.find("(abc) 10.0 QPLDefFont t"), std::string::npos) << bodyOf(eps);
    const std::string ps = write("k3.ps", draw, {}, {}, kDevicePostScript);
    EXPECT_NE(ps.find("(a) 10.0 QPLDefFont t"), std::string::npos);
    EXPECT_NE(ps.find(" 0.0 20.0 719.9 ts\r\n(c) 10.0 QPLDefFont t"), std::string::npos) << bodyOf(ps);
}

// An export maps page units to the nearest device unit: 3175 micrometres
// are 90 tenths of a point (9.0), not the 89 that truncating
// 89.99999... gives, in x and in the turned y alike.
TEST_F(PostScriptFileTest, ExportsRoundPageUnitsToTheNearestDeviceUnit) {
    VectorPage page{};
    page.unitsPerInch = 25400;
    page.width = page.height = 25400;
    page.bounds = {0, 0, 25400, 25400, {0, 0, 25400, 25400}};
    page.draw = [](Vgc* v, void*) {
        LineAttr l{};
        l.style = 1;
        setLineAttr(v, l);
        const Point p[2] = {{3175, 3175}, {6350, 9525}};
        drawPolyline(v, 2, p);
    };
    PostScriptOptions o{};
    o.eps = 1;
    o.copies = 1;
    ASSERT_EQ(exportPostScript(file("r.eps").c_str(), o, page), 1);
    const std::string text = readWholeFile(file("r.eps"));
    // The page is 720 units high: y' = 719 - y.
    EXPECT_NE(text.find("\r\n9.0 62.9 m\r\n18.0 44.9 l\r\n"), std::string::npos) << bodyOf(text);
}

namespace {

// The points of the paths in a file's text as the prolog draws them, in
// device units: "x.x y.y m" and "l", "x y M" and "L", and the steps of
// "dxk dyk ... dx1 dy1 k R" (the first step last) from the point reached.
// A new path starts at each moveto.
std::vector<std::vector<Point>> pathsDrawnBy(const std::string& text) {
    std::vector<std::vector<Point>> paths;
    std::vector<int64_t> stack;
    Point at{};
    const auto take = [&](size_t k) {
        if (stack.size() < k) ADD_FAILURE() << "operands missing";
        const int64_t v = stack.empty() ? 0 : stack.back();
        if (!stack.empty()) stack.pop_back();
        return static_cast<int32_t>(v);
    };
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = std::min(text.find_first_of(" \r\n", i), text.size());
        const std::string token = text.substr(i, end - i);
        i = end + 1;
        if (token.empty()) continue;
        char* rest = nullptr;
        const double v = std::strtod(token.c_str(), &rest);
        if (rest && *rest == 0) {
            stack.push_back(token.find('.') == std::string::npos ? static_cast<int64_t>(v)
                                                                 : static_cast<int64_t>(std::lround(v * 10)));
            continue;
        }
        if (token == "m" || token == "M" || token == "l" || token == "L") {
            const int32_t y = take(2), x = take(1);
            at = {x, y};
            if (token == "m" || token == "M") paths.emplace_back();
            if (paths.empty())
                ADD_FAILURE() << "a lineto without a moveto";
            else
                paths.back().push_back(at);
        } else if (token == "R") {
            const int32_t k = take(1);
            // The operands below k, first step at the top.
            if (static_cast<int64_t>(stack.size()) < 2 * int64_t{k} || paths.empty()) {
                ADD_FAILURE() << "R without its steps";
                return paths;
            }
            for (int32_t j = 0; j < k; ++j) {
                const int32_t dy = take(2), dx = take(1);
                at = {at.x + dx, at.y + dy};
                paths.back().push_back(at);
            }
            if (!stack.empty()) ADD_FAILURE() << stack.size() << " operands left beside R";
        } else {
            stack.clear();
        }
    }
    return paths;
}

} // namespace

// The first point and every further point of a polyline come back from the
// file as written: long lists (64 points on) as steps between whole device
// units, with zero and large steps; points beyond the range of PostScript's
// integer sums as absolute "x y L"; shorter lists one point a line. A solid
// open polyline of more than 1024 points is stroked in pieces, each starting
// on the last but one point of the one before; dashed and closed ones stay
// one stroke.
TEST_F(PostScriptFileTest, PointListsKeepEveryPoint) {
    const auto wave = [](int32_t n, int32_t base) {
        std::vector<Point> v;
        for (int32_t i = 0; i < n; ++i) v.push_back({base + i * 7 % 23, base + (i % 5 == 0 ? 0 : i * i % 1000)});
        return v;
    };
    std::vector<Point> far = wave(80, 1000);
    far[40] = {(1 << 30) + 5, 40};
    std::vector<Point> repeated(70, Point{500, 500});
    repeated[69] = {-700, 123456};
    std::vector<Point> closed = wave(3000, 100);
    closed.back() = closed.front();
    const struct {
        const char* name;
        std::vector<Point> points;
        int16_t style;
        const char* start; // how the first point is written
        bool steps;        // the others as steps ("k R")
        size_t strokes;
    } cases[] = {
        {"sixty-three points", wave(63, 100), 1, "\r\n10.0 259.9 m\r\n", false, 1},
        {"sixty-four points", wave(64, 100), 1, "\r\n100 2599 M\r\n", true, 1},
        {"1024 points", wave(1024, 100), 1, "\r\n100 2599 M\r\n", true, 1},
        {"1025 points", wave(1025, 100), 1, "\r\n100 2599 M\r\n", true, 2},
        {"long list", wave(5000, -300), 1, "\r\n-300 2999 M\r\n", true, 5},
        {"long dashed list", wave(5000, -300), 2, "\r\n-300 2999 M\r\n", true, 1},
        {"long closed list", closed, 1, "\r\n100 2599 M\r\n", true, 1},
        {"zero and large steps", repeated, 1, "\r\n500 2199 M\r\n", true, 1},
        {"beyond the integer sums", far, 1, "\r\n100.0 169.9 m\r\n", false, 1},
    };
    FileDeviceParams p{};
    p.pageHeight = 2700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineAttr l{};
        l.style = c.style;
        const std::string text = write(
            "points.eps",
            [&](Vgc* v) {
                setLineAttr(v, l);
                drawPolyline(v, static_cast<int32_t>(c.points.size()), c.points.data());
            },
            p);
        ASSERT_EQ(result, 1);
        const std::string body = bodyOf(text);
        EXPECT_NE(body.find(c.start), std::string::npos) << body.substr(0, 300);
        EXPECT_EQ(body.find(" R\r\n") != std::string::npos, c.steps);
        size_t strokes = 0;
        for (size_t at = body.find(" ls "); at != std::string::npos; at = body.find(" ls ", at + 1)) ++strokes;
        EXPECT_EQ(strokes, c.strokes);
        const std::vector<std::vector<Point>> paths = pathsDrawnBy(body);
        ASSERT_EQ(paths.size(), c.strokes);
        std::vector<Point> drawn = paths[0];
        for (size_t k = 1; k < paths.size(); ++k) {
            ASSERT_GE(paths[k].size(), 2u);
            EXPECT_TRUE(paths[k][0] == drawn[drawn.size() - 2] && paths[k][1] == drawn.back()) << k;
            drawn.insert(drawn.end(), paths[k].begin() + 2, paths[k].end());
        }
        ASSERT_EQ(drawn.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(drawn[i].x, c.points[i].x) << i;
            EXPECT_EQ(drawn[i].y, 2699 - c.points[i].y) << i;
        }
    }
}

// A long polyline or polygon is written as steps in whole device units,
// several to a CR LF line of fewer than 255 characters, and a wide polyline
// of 2,500 points that turns a right angle where its first piece ends is
// stroked in three overlapping pieces; Ghostscript draws them exactly as the
// same points written one "l" a line in one stroke and one fill (the turn's
// join whole), and the file is smaller even where the steps are long.
TEST_F(PostScriptFileTest, LongPointListsAreWrittenCompactly) {
    std::vector<Point> zigzag, star, elbow;
    for (int32_t i = 0; i < 300; ++i) zigzag.push_back({100 + 11 * i, 300 + (i * 37) % 200 * 10});
    for (int32_t i = 0; i < 2500; ++i) elbow.push_back(i < 1024 ? Point{600 + i, 600} : Point{1623, i - 423});
    for (int32_t i = 0; i < 100; ++i) {
        const double a = i * 2 * 3.14159265 / 100, r = i % 2 ? 400 : 1000;
        star.push_back({static_cast<int32_t>(1800 + r * std::cos(a)), static_cast<int32_t>(1350 + r * std::sin(a))});
    }
    const std::vector<uint8_t> types(elbow.size(), 0);
    FileDeviceParams p{};
    p.pageHeight = 2700; // the 360 x 270 points that the renderer's page has
    LineAttr l{};
    l.colour = {0, 0, 200, 0};
    l.style = 1;
    LineAttr wide{};
    wide.colour = {200, 0, 0, 0};
    wide.style = 1;
    wide.width = 60; // a join left out shows
    FillAttr f{};
    f.kind = kFillSolid;
    f.colour = {0, 150, 0, 0};
    const auto n = [](const std::vector<Point>& v) { return static_cast<int32_t>(v.size()); };
    const std::string compact = write(
        "compact.eps",
        [&](Vgc* v) {
            setLineAttr(v, wide);
            drawPolyline(v, n(elbow), elbow.data());
            setLineAttr(v, l);
            drawPolyline(v, n(zigzag), zigzag.data());
            setFillAttr(v, f);
            fillPolygon(v, n(star), star.data());
        },
        p);
    ASSERT_EQ(result, 1);
    const std::string plain = write(
        "plain.eps",
        [&](Vgc* v) {
            setLineAttr(v, wide);
            strokePath(v, n(elbow), types.data(), elbow.data());
            setLineAttr(v, l);
            strokePath(v, n(zigzag), types.data(), zigzag.data());
            setFillAttr(v, f);
            fillPath(v, n(star), types.data(), star.data());
        },
        p);
    ASSERT_EQ(result, 1);
    // The first point, then the second as the first step of its line (the
    // last on the line) and the last point as the first of the last line.
    const std::string body = bodyOf(compact);
    const size_t start = body.find("\r\n100 2399 M\r\n");
    ASSERT_NE(start, std::string::npos) << body.substr(0, 400);
    const size_t firstSteps = body.find(" R\r\n", start);
    ASSERT_NE(firstSteps, std::string::npos);
    EXPECT_NE(body.rfind(" 11 -370 ", firstSteps), std::string::npos);
    const size_t stroke = body.rfind("\r\nls1 1 ls ");
    ASSERT_NE(stroke, std::string::npos);
    const size_t lastLine = body.rfind("\r\n", stroke - 1) + 2;
    const std::string lastStep = "11 " + std::to_string(((298 * 37) % 200 - (299 * 37) % 200) * 10) + " ";
    EXPECT_EQ(body.compare(lastLine, lastStep.size(), lastStep), 0) << body.substr(lastLine, stroke - lastLine);
    EXPECT_EQ(body.find(" l\r\n"), std::string::npos);
    size_t lines = 0;
    for (size_t at = 0, end; (end = compact.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
        ASSERT_GT(end, at);
        ASSERT_EQ(compact[end - 1], '\r') << at;
        ASSERT_LT(end - at, 255u) << compact.substr(at, end - at);
    }
    EXPECT_LT(body.size() * 10, bodyOf(plain).size() * 7);
    const std::string a = file("compact.png"), b = file("plain.png");
    ASSERT_EQ(renderPostScript(file("compact.eps"), a).status, 0);
    ASSERT_EQ(renderPostScript(file("plain.eps"), b).status, 0);
    gpi::Surface* drawnCompact = gpi::loadSurfacePng(a);
    gpi::Surface* drawnPlain = gpi::loadSurfacePng(b);
    ASSERT_TRUE(drawnCompact && drawnPlain);
    int differing = 0, blue = 0, green = 0, red = 0;
    for (int y = 0; y < gpi::surfaceHeight(drawnPlain); ++y)
        for (int x = 0; x < gpi::surfaceWidth(drawnPlain); ++x) {
            const gpi::Colour c = gpi::surfacePixel(drawnCompact, {x, y});
            differing += c != gpi::surfacePixel(drawnPlain, {x, y});
            blue += c == 0x0000C8;
            green += c == 0x009600;
            red += c == 0xC80000;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(blue, 300);
    EXPECT_GT(green, 1000);
    EXPECT_GT(red, 500);
    gpi::destroySurface(drawnCompact);
    gpi::destroySurface(drawnPlain);
}

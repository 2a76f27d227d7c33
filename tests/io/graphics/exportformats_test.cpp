// A sample graph saved by the graph file writer and opened again (A4
// landscape: shapes, fills, texts in two fonts with "Größe ±5 µm", a bitmap,
// a group), exported by exportByExtension to every format and read back by
// the outside checkers or the record walkers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "export_fixture.h"
#include "io/graphics/metimport.h"
#include "io/graphics/metstate.h"
#include "tests/graphics/drivers/record_walkers.h"
#include "tests/support/screenpicture.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

// Every "%%BoundingBox:" (or "%%HiResBoundingBox:" with `hiRes`) of a text.
std::vector<Box> boxesIn(const std::string& text, bool hiRes) {
    std::vector<Box> out;
    const std::string key = hiRes ? "%%HiResBoundingBox: " : "%%BoundingBox: ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        if (!hiRes && at > 0 && text[at - 1] == 's') continue;
        Box b;
        if (std::sscanf(text.c_str() + at + key.size(), "%lf %lf %lf %lf", &b.x0, &b.y0, &b.x1, &b.y1) == 4)
            out.push_back(b);
    }
    return out;
}

// What Ghostscript marks on each page, in points.
std::vector<Box> inkOf(const std::string& path) {
    const ToolRun run = runTool("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox " + quoted(path));
    EXPECT_EQ(run.status, 0) << run.output;
    return boxesIn(run.output, true);
}

// The text Ghostscript extracts, UTF-8.
std::string textOf(const std::string& path) {
    return runTool("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- " + quoted(path)).output;
}

// "Größe ±5 µm" as Ghostscript gives it back.
constexpr const char* kSampleUtf8 = "Gr\xc3\xb6\xc3\x9f"
                                    "e \xc2\xb1"
                                    "5 \xc2\xb5m";

// A field of tiffinfo's report ("Image Width: 1234" -> "1234").
std::string tiffField(const std::string& report, const std::string& name) {
    const size_t at = report.find(name + ": ");
    if (at == std::string::npos) return "";
    const size_t start = at + name.size() + 2;
    return report.substr(start, report.find_first_of(" \n", start) - start);
}

class ExportFormatsTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        drawSample(kLandscape);
        sample = saveAndReopen("SAMPLE.QGF");
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(countRecords(sample->elements, 1), countRecords(d->elements, 1));
        out = dir.path / "out";
        fs::create_directory(out);
        // The work folder, where the font reports go.
        work = dir.path / "work";
        fs::create_directory(work);
        const char* before = std::getenv("QAVOTMP");
        if (before) workBefore = before;
        hadWork = before != nullptr;
        ::setenv("QAVOTMP", work.c_str(), 1);
    }
    void TearDown() override {
        if (hadWork)
            ::setenv("QAVOTMP", workBefore.c_str(), 1);
        else
            ::unsetenv("QAVOTMP");
        ExportTest::TearDown();
    }
    // Exports the sample in the format; the written file's path.
    std::string exportAs(const std::string& name) {
        for (const ExportCase& f : exportFormats())
            if (name == f.name) {
                const std::string path = (out / "sample").string();
                // Each format starts afresh: no question about an old file.
                fs::remove(f.file(path));
                EXPECT_EQ(f.run(sample, path), 1) << name;
                return f.file(path);
            }
        ADD_FAILURE() << "no format " << name;
        return "";
    }
    GraphDocument* sample = nullptr;
    fs::path out, work;
    std::string workBefore;
    bool hadWork = false;
};

} // namespace

TEST_F(ExportFormatsTest, EpsIsDrawnInsideItsBoundingBoxWithTheTiffPreviewAndNoWorkFileLeft) {
    // A file of the user's named like the font report.
    std::ofstream(out / "sample.LOG") << "mine";
    const std::string eps = exportAs("EPS");
    // The preview made for the file is gone; the EPS is left beside the
    // user's file, which is untouched, and the driver's report of its fonts
    // goes to the work folder under the target's name.
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"sample.LOG", "sample.eps"}));
    EXPECT_EQ(readBytes((out / "sample.LOG").string()), "mine");
    EXPECT_NE(readBytes((work / "sample.log").string()).find("NimbusSans-Regular"), std::string::npos);
    const std::string bytes = readBytes(eps);
    ASSERT_GT(bytes.size(), 30u);
    ASSERT_EQ(bytes.substr(0, 4), "\xc5\xd0\xd3\xc6");
    const std::vector<Box> declared = boxesIn(bytes, false);
    ASSERT_EQ(declared.size(), 1u);
    const std::vector<Box> ink = inkOf(eps);
    ASSERT_EQ(ink.size(), 1u);
    EXPECT_GE(ink[0].x0, declared[0].x0 - 1);
    EXPECT_GE(ink[0].y0, declared[0].y0 - 1);
    EXPECT_LE(ink[0].x1, declared[0].x1 + 1);
    EXPECT_LE(ink[0].y1, declared[0].y1 + 1);
    // The landscape drawing stays landscape, nearly the page's width.
    EXPECT_GT(ink[0].width(), ink[0].height());
    EXPECT_GT(ink[0].width(), 700);
    EXPECT_NE(textOf(eps).find(kSampleUtf8), std::string::npos) << textOf(eps);

    // The preview: an 8-bit TIFF at 80 dpi, found by epstool.
    const std::string preview = (dir.path / "preview.tif").string();
    const ToolRun extracted = runTool("epstool --extract-preview " + quoted(eps) + " " + quoted(preview));
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    const ToolRun info = runTool("tiffinfo " + quoted(preview));
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_EQ(tiffField(info.output, "Bits/Sample"), "8") << info.output;
    EXPECT_NE(info.output.find("Resolution: 80, 80 pixels/inch"), std::string::npos) << info.output;

    // The second driver with the fonts embedded writes a plain EPS whose
    // text Ghostscript finds as well.
    const std::string second = exportAs("EPS, second driver, fonts embedded");
    const std::string text = readBytes(second);
    EXPECT_TRUE(text.starts_with("%!PS-Adobe"));
    EXPECT_NE(text.find("%%BeginFont"), std::string::npos);
    EXPECT_NE(textOf(second).find(kSampleUtf8), std::string::npos);
}

TEST_F(ExportFormatsTest, PostScriptIsOnePortraitPageWithTheLandscapeDrawingTurned) {
    const std::string ps = exportAs("PS");
    const std::vector<Box> ink = inkOf(ps);
    ASSERT_EQ(ink.size(), 1u); // one page
    // Turned: taller than wide, inside an A4 portrait sheet (595 x 842 points).
    EXPECT_GT(ink[0].height(), ink[0].width());
    EXPECT_GT(ink[0].height(), 700);
    EXPECT_GE(ink[0].x0, 0);
    EXPECT_GE(ink[0].y0, 0);
    EXPECT_LE(ink[0].x1, 596);
    EXPECT_LE(ink[0].y1, 843);
    // The texts run down the sheet: one character a line, the two texts
    // side by side; read down the first column they spell the sample.
    const std::string text = textOf(ps);
    std::string column;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        if (words >> first) column += first;
    }
    EXPECT_EQ(column, "Gr\xc3\xb6\xc3\x9f"
                      "e\xc2\xb1"
                      "5\xc2\xb5m")
        << text;
}

TEST_F(ExportFormatsTest, WindowsMetafilesAreReadByWmf2svgAndTheirHeaderIsTheDrawingsBounds) {
    const Rect drawn = drawnBounds(sample);
    for (const char* name : {"WMF", "WMF, second driver"}) {
        SCOPED_TRACE(name);
        const std::string wmf = exportAs(name);
        const ToolRun svg = runTool("wmf2svg -o " + quoted((dir.path / "out.svg").string()) + " " + quoted(wmf));
        EXPECT_EQ(svg.status, 0) << svg.output;
        EXPECT_GT(fs::file_size(dir.path / "out.svg"), 1000u);
        const std::string bytes = readBytes(wmf);
        const walkers::WmfFile f = walkers::walkWmf(bytes, 22);
        EXPECT_TRUE(f.ok) << f.fault;
        // The placeable header: the drawing's corner at the origin, its size
        // at 576 units an inch.
        ASSERT_EQ(walkers::u32(bytes, 0), 0x9AC6CDD7u);
        const int16_t left = walkers::s16(bytes, 6), top = walkers::s16(bytes, 8);
        const int16_t right = walkers::s16(bytes, 10), bottom = walkers::s16(bytes, 12);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(walkers::u16(bytes, 14), 576);
        EXPECT_NEAR(right - left, drawn.w * 576.0 / 25400, 6);
        EXPECT_NEAR(bottom - top, drawn.h * 576.0 / 25400, 6);
    }
    // The clipboard file: its records walk to the end.
    const std::string clp = readBytes(exportAs("CLP"));
    const walkers::WmfFile f = walkers::walkWmf(clp, 101);
    EXPECT_TRUE(f.ok) << f.fault;
    EXPECT_GT(f.records.size(), 20u);
}

TEST_F(ExportFormatsTest, GemAndOs2MetafilesWalkToTheirEnds) {
    for (const char* name : {"GEM", "GEM RGB"}) {
        SCOPED_TRACE(name);
        const walkers::GemFile f = walkers::walkGem(readBytes(exportAs(name)));
        EXPECT_TRUE(f.ok) << f.fault;
        EXPECT_GT(f.records.size(), 20u);
    }
    const std::string met = readBytes(exportAs("MET"));
    const std::vector<uint8_t> bytes(met.begin(), met.end());
    const std::vector<walkers::Field> fields = walkers::readFields(bytes);
    ASSERT_GT(fields.size(), 4u);
    EXPECT_EQ(fields.front().type, 0xA8A8u); // begin document
    EXPECT_EQ(fields.back().type, 0xA9A8u);  // end document
    size_t segmentBytes = 0;
    for (const walkers::Field& f : fields)
        if (f.type == 0xEEBB) segmentBytes += f.data.size();
    EXPECT_GT(segmentBytes, 500u);
    // The program's own metafile import reads every field and order of it.
    StreamFile stream{};
    ASSERT_TRUE(openStream(&stream, exportAs("MET").c_str(), 'r'));
    MetImportState state;
    state.stream = &stream;
    state.document = d;
    const int32_t before = countRecords(d->elements, 1);
    EXPECT_EQ(readOs2Metafile(&state), metstatus::running);
    closeStream(&stream);
    EXPECT_EQ(state.fields, static_cast<int32_t>(fields.size()));
    // Every drawing order is read, into elements and their group.
    EXPECT_EQ(state.skippedOrders, 0);
    EXPECT_GT(countRecords(d->elements, 1) - before, 20);
    EXPECT_GT(state.pictureWidth, 0);
    EXPECT_GT(state.pictureHeight, 0);
}

TEST_F(ExportFormatsTest, IllustratorIsWellFormedOnAPortraitSheet) {
    const std::string text = readBytes(exportAs("AI"));
    int open = 0, painted = 0;
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        const std::string l = text.substr(start, at - start);
        start = at + 2;
        if (l == "*u") ++open;
        if (l == "*U") --open;
        ASSERT_GE(open, 0);
        painted += l == "S" || l == "F" || l == "B" || l == "f" || l == "s" || l == "b";
    }
    EXPECT_EQ(open, 0);
    EXPECT_GT(painted, 5);
    EXPECT_TRUE(text.ends_with("%%Trailer\r\n"));
    const std::vector<Box> box = boxesIn(text, false);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_GT(box[0].height(), box[0].width());
}

// HP-GL drawn by hp2xx without a complaint; the landscape page unturned
// and a portrait page turned, so that both lie on the landscape sheet.
TEST_F(ExportFormatsTest, HpglIsReadWholeByHp2xxOnALandscapeSheet) {
    // A drawing on a portrait page, tall as the page.
    QplWindow* tall = openNew();
    opened.push_back(tall);
    GraphDocument* portrait = doc(tall);
    setA4(portrait, kPortrait);
    ASSERT_GT(portrait->pageHeight, portrait->pageWidth);
    ElementLineAttr line{};
    line.width = 300;
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementParams p{};
    p.line = {0, -portrait->pageHeight / 2 + 5000, 0, portrait->pageHeight / 2 - 5000, &line, nullptr};
    ASSERT_NE(createGraphObject(portrait, elementtype::line, &p, 0, 0), nullptr);
    struct Case {
        GraphDocument* document;
        const char* name;
    };
    for (const Case& c : {Case{sample, "landscape"}, Case{portrait, "portrait"}}) {
        SCOPED_TRACE(c.name);
        const std::string plt = (out / c.name).string() + ".PLT";
        ASSERT_EQ(exportHpgl(c.document, plt.c_str()), 1);
        const std::string eps = (dir.path / "plot.eps").string();
        const ToolRun run = runTool("hp2xx -m eps -f " + quoted(eps) + " " + quoted(plt));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("HPGL command(s) ignored: 0\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Unexpected event(s):  0\n"), std::string::npos) << run.output;
        for (const char* complaint : {"nknown", "rror", "arning"})
            EXPECT_EQ(run.output.find(complaint), std::string::npos) << run.output;
        const std::vector<Box> box = boxesIn(readBytes(eps), false);
        ASSERT_FALSE(box.empty());
        EXPECT_GT(box[0].width(), box[0].height());
    }
}

// Bitmaps: round(size x dpi / 25400) + 2 rows, the width widened to whole
// 4-byte rows, the resolution and the depth as asked.
TEST_F(ExportFormatsTest, BitmapsHaveTheDrawingsSizeWithTheMarginAtTheirResolutionAndDepth) {
    const Rect drawn = drawnBounds(sample);
    struct Case {
        const char* name;
        int dpi;
        int bits;
    };
    for (const Case& c : {Case{"TIF", 150, 8}, Case{"BMP", 150, 24}, Case{"OS/2 BMP", 100, 4}, Case{"PCX", 150, 1}}) {
        SCOPED_TRACE(c.name);
        const std::string path = exportAs(c.name);
        const int rows = static_cast<int>(std::lround(drawn.h * double(c.dpi) / 25400)) + 2;
        int width = static_cast<int>(std::lround(drawn.w * double(c.dpi) / 25400)) + 2;
        if (c.bits == 24) width = (width + 3) / 4 * 4;
        width = (c.bits * width + 31) / 32 * 32 / c.bits;
        if (std::string(c.name) == "TIF") {
            const ToolRun info = runTool("tiffinfo " + quoted(path));
            ASSERT_EQ(info.status, 0) << info.output;
            EXPECT_EQ(tiffField(info.output, "Image Width"), std::to_string(width)) << info.output;
            EXPECT_EQ(tiffField(info.output, "Image Length"), std::to_string(rows)) << info.output;
            EXPECT_EQ(tiffField(info.output, "Bits/Sample"), std::to_string(c.bits)) << info.output;
            EXPECT_NE(info.output.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << info.output;
        }
        const ToolRun id = runTool("identify -units PixelsPerInch -format '%w %h %x\\n' " + quoted(path));
        ASSERT_EQ(id.status, 0) << id.output;
        int w = 0, h = 0;
        double x = 0;
        ASSERT_EQ(std::sscanf(id.output.c_str(), "%d %d %lf", &w, &h, &x), 3) << id.output;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, rows);
        // PCX keeps whole dots per inch; the BMPs pixels per metre.
        EXPECT_NEAR(x, c.dpi, 0.6) << id.output;
        // The depth as the headers store it.
        const std::string bytes = readBytes(path);
        ASSERT_GT(bytes.size(), 70u);
        const auto byte = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
        if (std::string(c.name) == "PCX") {
            EXPECT_EQ(byte(3) * byte(65), c.bits);
        } else if (std::string(c.name) != "TIF") {
            EXPECT_EQ(byte(28) | byte(29) << 8, c.bits);
        }
    }
}

// PostScript, EPS and Illustrator files are written beside their target and
// renamed; their title and the font report name the target, not the work
// file they were written as.
TEST_F(ExportFormatsTest, PostScriptFilesNameTheirTargetInTheirTitle) {
    for (const char* name : {"EPS", "EPS, second driver, fonts embedded", "PS", "AI"}) {
        SCOPED_TRACE(name);
        const std::string path = exportAs(name);
        const std::string bytes = readBytes(path);
        const size_t at = bytes.find("%%Title: ");
        ASSERT_NE(at, std::string::npos);
        const std::string title = bytes.substr(at + 9, bytes.find_first_of("\r\n", at) - at - 9);
        EXPECT_EQ(title, path);
        if (std::string(name) == "AI") continue;
        // The font report in the work folder names it too.
        const std::string report = readBytes((work / "sample.log").string());
        const size_t named = report.find(path);
        ASSERT_NE(named, std::string::npos) << report;
        EXPECT_TRUE(report[named + path.size()] == '\r' || report[named + path.size()] == '\n') << report;
    }
}

namespace {

struct Rgb {
    int r, g, b;
};

// The sample's own colours: the red of its lines and the blue of its fills.
constexpr Rgb kSampleColours[] = {{200, 0, 0}, {0, 120, 220}};

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The pixels of the picture within `tolerance` of each sample colour.
std::vector<int64_t> countSampleColours(const screenpicture::Picture& p, int tolerance = 24) {
    std::vector<int64_t> counts(std::size(kSampleColours), 0);
    for (uint32_t c : p.pixels) {
        const Rgb rgb{static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c & 0xFF)};
        for (size_t i = 0; i < std::size(kSampleColours); ++i) counts[i] += near(rgb, kSampleColours[i], tolerance);
    }
    return counts;
}

// The picture of a PNG file an outside program wrote; empty when it wrote none.
screenpicture::Picture pictureOfTool(const std::string& command, const std::string& png) {
    fs::remove(png);
    const ToolRun run = runTool(command);
    EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
    return screenpicture::loadPicture(png);
}

} // namespace

// The sample page's colours on the screen, and in each export as its reader
// draws it: Ghostscript for EPS and PS, ImageMagick for the bitmap; the
// colours written into the Illustrator, GEM and metafile files, which no
// reader here draws exactly.
TEST_F(ExportFormatsTest, EveryExportShowsTheColoursOfTheScreen) {
    for (const char* tool : {"gs", "convert"})
        if (runTool(std::string("command -v ") + tool).status != 0)
            GTEST_SKIP() << tool << " (ghostscript, imagemagick) is not installed";
    QplWindow* v = sample->viewWindow;
    ASSERT_NE(v, nullptr);
    repaint(v);
    screenpicture::Picture screen{v->client.w, v->client.h, {}};
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x) screen.pixels.push_back(viewPixel(v, x, y));
    const std::vector<int64_t> shown = countSampleColours(screen);
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_GT(shown[i], 20) << "the screen shows sample colour " << i;

    const std::string png = (dir.path / "page.png").string();
    // Ghostscript's default rendering, as viewers draw EPS and PS: a graph
    // whose colour model the user left at RGB shows the screen's colours
    // within 2 levels (CMYK would go through Ghostscript's press profile).
    ASSERT_EQ(sample->colourModel, 0);
    const std::string gs = "gs -q -dSAFER -dNOPAUSE -dBATCH -r40 -sDEVICE=png16m -sOutputFile=" + quoted(png) + " ";
    std::vector<std::pair<std::string, screenpicture::Picture>> pictures;
    pictures.emplace_back("EPS", pictureOfTool(gs + "-dEPSCrop " + quoted(exportAs("EPS")), png));
    pictures.emplace_back("PS", pictureOfTool(gs + quoted(exportAs("PS")), png));
    pictures.emplace_back("BMP", pictureOfTool("convert " + quoted(exportAs("BMP")) + " " + quoted(png), png));
    for (const auto& [name, picture] : pictures) {
        ASSERT_FALSE(picture.pixels.empty()) << name;
        const std::vector<int64_t> counts = countSampleColours(picture, name == "BMP" ? 24 : 2);
        for (size_t i = 0; i < counts.size(); ++i) EXPECT_GT(counts[i], 20) << name << ": sample colour " << i;
    }

    // Illustrator: the CMYK of each fill (k) and stroke (K) colour.
    std::vector<Rgb> written;
    std::istringstream ai(readBytes(exportAs("AI")));
    for (std::string line; std::getline(ai, line);) {
        double c = 0, m = 0, y = 0, k = 0;
        char op[3] = {};
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %2s", &c, &m, &y, &k, op) == 5 &&
            (std::string(op) == "k" || std::string(op) == "K"))
            written.push_back({static_cast<int>(std::lround((1 - c) * (1 - k) * 255)),
                               static_cast<int>(std::lround((1 - m) * (1 - k) * 255)),
                               static_cast<int>(std::lround((1 - y) * (1 - k) * 255))});
    }
    // GEM with RGB records: the colours in thousandths (opcode 138); the
    // plain kind gives the standard colour indexes of lines (opcode 17) and
    // fills (opcode 25), which must not all be black (1) or white (0).
    std::vector<Rgb> gemWritten;
    const walkers::GemFile rgbGem = walkers::walkGem(readBytes(exportAs("GEM RGB")));
    EXPECT_TRUE(rgbGem.ok) << rgbGem.fault;
    for (const walkers::GemRecord& r : rgbGem.records)
        if (r.opcode == 138 && r.integers.size() >= 3)
            gemWritten.push_back({r.integers[0] * 255 / 1000, r.integers[1] * 255 / 1000, r.integers[2] * 255 / 1000});
    const walkers::GemFile plainGem = walkers::walkGem(readBytes(exportAs("GEM")));
    EXPECT_TRUE(plainGem.ok) << plainGem.fault;
    std::set<int16_t> indexes;
    for (const walkers::GemRecord& r : plainGem.records)
        if ((r.opcode == 17 || r.opcode == 25) && !r.integers.empty()) indexes.insert(r.integers[0]);
    EXPECT_GE(std::count_if(indexes.begin(), indexes.end(), [](int16_t i) { return i > 1; }), 2)
        << "the sample's red and blue as standard colours";
    // Both kinds of Windows metafile: the colours of their pens and brushes
    // (wmf2svg names each colour by the nearest SVG colour name and halves
    // the brushes' opacity, so its picture cannot be compared).
    std::vector<Rgb> wmfWritten[2];
    const char* wmfNames[2] = {"WMF", "WMF, second driver"};
    for (int k = 0; k < 2; ++k) {
        const std::string wmf = readBytes(exportAs(wmfNames[k]));
        const walkers::WmfFile f = walkers::walkWmf(wmf, 22);
        EXPECT_TRUE(f.ok) << f.fault;
        for (size_t at = 22 + 18; at + 6 <= wmf.size();) {
            const uint32_t words = walkers::u32(wmf, at);
            if (words < 3) break;
            const uint16_t function = walkers::u16(wmf, at + 4);
            // CreatePenIndirect: style, width (x, y), colour; CreateBrushIndirect: style, colour.
            const size_t colour = function == 0x02FA ? at + 12 : function == 0x02FC ? at + 8 : 0;
            if (colour) wmfWritten[k].push_back({wmf[colour] & 0xFF, wmf[colour + 1] & 0xFF, wmf[colour + 2] & 0xFF});
            at += 2 * static_cast<size_t>(words);
        }
    }
    const std::pair<const char*, const std::vector<Rgb>*> files[] = {
        {"AI", &written}, {"GEM RGB", &gemWritten}, {"WMF", &wmfWritten[0]}, {"WMF, second driver", &wmfWritten[1]}};
    for (const auto& [name, colours] : files)
        for (const Rgb& want : kSampleColours)
            EXPECT_TRUE(std::any_of(colours->begin(), colours->end(), [&](Rgb c) { return near(c, want, 3); }))
                << name << " lacks " << want.r << " " << want.g << " " << want.b;
}

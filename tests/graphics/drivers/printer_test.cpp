// The printer driver against a private CUPS server: the reference drawing
// printed and rendered by Ghostscript against the screen's picture, copies,
// an aborted document, the page information of query 23, where the page
// matrices put the page's top-left corner, and a server that is not there.
#include "graphics/drivers/printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/windows/jobs.h"
#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/drivers/printerqueues.h"
#include "graphics/vgc.h"
#include "platform/gpi/bitmap.h"
#include "platform/os/savefile.h"
#include "resources/stringids.h"
#include "tests/graphics/drivers/page_compare.h"
#include "tests/graphics/drivers/reference_drawing.h"
#include "tests/graphics/drivers/vector_fixture.h"
#include "tests/support/cupsserver.h"

namespace {

constexpr double kA4WidthPoints = 21000 * 72.0 / 2540;
constexpr double kA4HeightPoints = 29700 * 72.0 / 2540;

// Renders a printed job's PostScript on an A4 sheet at `dpi`; null on
// failure. `centres`: a pixel is ink only when the shape holds its centre,
// as on the screen; otherwise every pixel the shape touches is.
gpi::Surface* renderJob(const std::string& data, const std::string& dir, int dpi, bool centres = true) {
    const std::string ps = dir + "/job.ps", png = dir + "/job.png";
    std::ofstream(ps, std::ios::binary) << data;
    const ToolRun gs = runTool("/usr/bin/gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r" + std::to_string(dpi) +
                               " -dDEVICEWIDTHPOINTS=" + std::to_string(kA4WidthPoints) + " -dDEVICEHEIGHTPOINTS=" +
                               std::to_string(kA4HeightPoints) + " -dFIXEDMEDIA -sOutputFile=" + quoted(png) +
                               (centres ? " -c '0 0 .setfilladjust2' -f " : " ") + quoted(ps));
    EXPECT_EQ(gs.status, 0) << gs.output;
    return gpi::loadSurfacePng(png);
}

// The top-left w x h pixels of a picture, as a picture of their own.
gpi::Surface* topLeft(gpi::Surface* s, int w, int h) {
    const int sh = gpi::surfaceHeight(s);
    const gpi::Bitmap b = gpi::readBits(s, gpi::Bounds{0, sh - h, w, sh}, 24);
    gpi::Surface* out = gpi::createSurface(w, h);
    gpi::PresSpace* ps = gpi::openPresSpace(out, {0, 0}, gpi::Region(gpi::Bounds{0, 0, w, h}));
    gpi::drawBitmap(ps, b, gpi::Bounds{0, 0, w, h});
    gpi::closePresSpace(ps);
    return out;
}

// Work files of the program left in a directory.
int workFilesIn(const std::filesystem::path& dir) {
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (os::isWorkFileName(f.path().filename().c_str())) ++n;
    return n;
}

} // namespace

class PrinterTest : public VectorTest {
protected:
    PrivateCupsServer server;
    std::filesystem::path work;
    void SetUp() override {
        VectorTest::SetUp();
        freePrinterState();
        ASSERT_NE(initJobs(), nullptr);
        work = dir / "work";
        std::filesystem::create_directories(work);
        setenv("QAVOTMP", work.c_str(), 1);
        ASSERT_TRUE(server.start()) << server.error;
        ASSERT_TRUE(server.addQueue("Office", "Office printer")) << server.error;
        ASSERT_TRUE(server.setDefault("Office")) << server.error;
    }
    void TearDown() override {
        termJobs();
        freePrinterState();
        unsetenv("QAVOTMP");
        server.stop();
        VectorTest::TearDown();
    }
    // Prints a page with the job and waits for the spool job; the result.
    int16_t print(const VectorPage& page, PrinterOpenBlock job = {1, 0, 1, 0}, const char* name = "Graph 1") {
        PrintRequest r{};
        r.job = job;
        r.documentName = name;
        const int16_t result = printGraph(&r, page);
        waitForJobs();
        lastRequest = r;
        return result;
    }
    PrintRequest lastRequest{};
};

// Where the printed reference drawing cannot look like the screen's by
// rule: the dashed lines, whose dashes a printer measures in page units
// rather than in pixels, and the hatch field, whose lines (two printer dots
// wide) are finer than a screen pixel and partly fall between the pixel
// centres when Ghostscript renders the page at the screen's resolution.
// They are checked on their own (below). Screen pixels, bottom-up.
std::vector<gpi::Bounds> finerThanTheScreen(int height) {
    return {{8, height - 86, 132, height - 26},
            {148, height - 106, 342, height - 94},
            {8, height - 172, 102, height - 108}};
}

// The ink of the printed dashed lines and the hatch field, in a 300 dpi
// render: each dashed line by the share of its length that is inked, the
// hatch field by the number of lines crossing its middle row.
struct FineInk {
    double coverage[8] = {}; // by line style 1..7
    int hatchLines = 0;
};

bool isInk(gpi::Surface* s, int x, int topDownY) {
    return channelDistance(gpi::surfacePixel(s, {x, gpi::surfaceHeight(s) - 1 - topDownY}), 0xFFFFFF) > 96;
}

int darkRuns(gpi::Surface* s, int y, int x0, int x1) {
    int runs = 0;
    bool inside = false;
    for (int x = x0; x < x1; ++x) {
        const bool ink = isInk(s, x, y);
        if (ink && !inside) ++runs;
        inside = ink;
    }
    return runs;
}

FineInk measureFineInk(gpi::Surface* sheet) {
    constexpr double kScale = 300.0 / 80; // sheet pixels a screen pixel
    FineInk f;
    const int x0 = static_cast<int>(12 * kScale), x1 = static_cast<int>(128 * kScale);
    for (int style = 1; style <= 7; ++style) {
        const int centre = static_cast<int>((10 + 10 * style) * kScale);
        for (int y = centre - 3; y <= centre + 3; ++y) {
            int inked = 0;
            for (int x = x0; x < x1; ++x) inked += isInk(sheet, x, y) ? 1 : 0;
            f.coverage[style] = std::max(f.coverage[style], static_cast<double>(inked) / (x1 - x0));
        }
    }
    f.hatchLines =
        darkRuns(sheet, static_cast<int>(141 * kScale), static_cast<int>(12 * kScale), static_cast<int>(98 * kScale));
    return f;
}

void expectFineInk(const FineInk& f, int screenHatchLines) {
    EXPECT_GT(f.coverage[1], 0.95) << "the solid line";
    // Style 7 alternates single printer dots: even at 300 dpi it inks the
    // whole line, so only that it is there can be seen.
    for (int style = 2; style <= 7; ++style) {
        EXPECT_GT(f.coverage[style], 0.15) << "style " << style << " is missing";
        if (style < 7) {
            EXPECT_LT(f.coverage[style], 0.9) << "style " << style << " is solid";
        }
    }
    EXPECT_NEAR(f.hatchLines, screenHatchLines, 1);
}

// The reference drawing as printed, rendered by Ghostscript at the screen's
// 80 dots per inch: outside the parts finer than a screen pixel, at most
// 0.1 % of the pixels off by more than 24 in a channel; those parts hold
// their dashes and lines at 300 dots per inch. The job is one job named by
// the document, and the work file is gone.
TEST_F(PrinterTest, ReferenceDrawingPrintsAsOnTheScreen) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    page.draw(vgc, page.user);
    ASSERT_EQ(print(page, {1, 0, 1, 0},
                    "Gr\x84"
                    "fik 1"),
              1);
    const std::vector<PrintedJob> jobs = server.jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Gr\xC3\xA4"
                             "fik 1"); // the name crosses as UTF-8
    EXPECT_EQ(jobs[0].data.compare(0, 4, "%!PS"), 0);
    EXPECT_EQ(workFilesIn(work), 0);
    EXPECT_STREQ(lastRequest.printerName, "Office printer");
    EXPECT_EQ(lastRequest.resolution, 600);

    gpi::Surface* sheet = renderJob(jobs[0].data, dir.string(), 80);
    ASSERT_NE(sheet, nullptr);
    gpi::Surface* drawn = topLeft(sheet, kWidth, kHeight);
    std::vector<gpi::Bounds> apart = referenceTextAreas(vgc);
    const std::vector<gpi::Bounds> fine = finerThanTheScreen(kHeight);
    apart.insert(apart.end(), fine.begin(), fine.end());
    const PageDifference d = comparePages(drawn, surface, apart);
    EXPECT_TRUE(matchesScreen(d, kWidth * kHeight)) << d;
    if (!matchesScreen(d, kWidth * kHeight)) {
        gpi::saveSurfacePng(drawn, (std::filesystem::temp_directory_path() / "printed-gs.png").string());
        gpi::saveSurfacePng(surface, (std::filesystem::temp_directory_path() / "printed-screen.png").string());
    }
    gpi::destroySurface(drawn);
    gpi::destroySurface(sheet);

    gpi::Surface* fineSheet = renderJob(jobs[0].data, dir.string(), 300, false);
    ASSERT_NE(fineSheet, nullptr);
    expectFineInk(measureFineInk(fineSheet), darkRuns(surface, 141, 12, 98));
    gpi::destroySurface(fineSheet);
}

// The check of the dashed lines sees a dotted line left out or drawn solid.
TEST_F(PrinterTest, ComparisonSeesSmallFaults) {
    std::vector<int16_t> fonts;
    VectorPage page = referencePage(fonts);
    page.draw(vgc, page.user);
    size_t printed = 0;
    for (const ReferenceFault fault : {ReferenceFault::dottedLineMissing, ReferenceFault::dottedLineSolid}) {
        page.user = const_cast<ReferenceFault*>(&fault);
        page.draw = [](Vgc* v, void* user) { drawReferencePicture(v, *static_cast<ReferenceFault*>(user)); };
        ASSERT_EQ(print(page), 1);
        const std::vector<PrintedJob> jobs = server.jobs(++printed);
        ASSERT_EQ(jobs.size(), printed);
        gpi::Surface* fineSheet = renderJob(jobs.back().data, dir.string(), 300, false);
        ASSERT_NE(fineSheet, nullptr);
        const FineInk f = measureFineInk(fineSheet);
        EXPECT_TRUE(f.coverage[3] < 0.15 || f.coverage[3] > 0.9) << f.coverage[3];
        gpi::destroySurface(fineSheet);
    }
}

// The copies of the open block, those set later and those of the job
// properties reach the backend.
TEST_F(PrinterTest, CopiesReachTheBackend) {
    std::vector<int16_t> fonts;
    const VectorPage page = referencePage(fonts);
    ASSERT_EQ(print(page, {1, 0, 2, 0}), 1);
    Vgc* v = openVgc(kDevicePrinter, 0, nullptr, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(queryVgcValue(v, kQueryPrintsCopies), 1);
    setVgcValue(v, kSetCopies, 3);
    ASSERT_EQ(sendVgcEscape(v, kEscapeStartJob, 0), 1);
    ASSERT_EQ(sendVgcEscape(v, kEscapeEndJob, 0), 1);
    closeVgc(v);
    // A single copy asked for leaves the job properties' copies in force.
    spl::setOption(printerState().jobProperties, "copies", "4");
    ASSERT_EQ(print(page, {1, 0, 1, 0}), 1);
    const std::vector<PrintedJob> jobs = server.jobs(3);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].copies, 2);
    EXPECT_EQ(jobs[1].copies, 3);
    EXPECT_EQ(jobs[1].title, "Print Job");
    EXPECT_EQ(jobs[2].copies, 4);
}

// An aborted document, and one never ended, send nothing and leave no file.
TEST_F(PrinterTest, AbortSendsNothing) {
    for (const bool abort : {true, false}) {
        PrinterOpenBlock job{1, 0, 1, 0};
        Vgc* v = openVgc(kDevicePrinter, 0, nullptr, &job);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(sendVgcEscape(v, kEscapeStartJob, reinterpret_cast<intptr_t>("Dropped")), 1);
        drawReferencePicture(v);
        if (abort) {
            EXPECT_EQ(sendVgcEscape(v, kEscapeAbortJob, 0), 1);
        }
        closeVgc(v);
    }
    EXPECT_EQ(countJobs(), 0);
    EXPECT_EQ(workFilesIn(work), 0);
    EXPECT_TRUE(server.settledJobs().empty());
}

// Query 23 answers margins and printable size in centimetres, exchanged when
// the page's shape and the orientation disagree; the open block learns the
// page's orientation.
TEST_F(PrinterTest, PageInformationFollowsTheOrientation) {
    const struct {
        bool landscapePage;
        int16_t orientation;
        bool exchanged;
    } cases[] = {{false, 1, false}, {false, 0, true}, {true, 1, true}, {true, 0, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(loadQueueList(), 1);
        spl::setOption(printerState().jobProperties, "orientation-requested", c.landscapePage ? "4" : "3");
        PrinterOpenBlock job{c.orientation, 0, 1, 0};
        Vgc* v = openVgc(kDevicePrinter, 0, nullptr, &job);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(job.orientation, c.landscapePage ? 0 : 1);
        const auto* info = reinterpret_cast<const PrinterPageInfo*>(queryVgcValue(v, kQueryPageBlock));
        const double longSide = 29.7, shortSide = 21.0;
        const double width = c.landscapePage ? longSide : shortSide, height = c.landscapePage ? shortSide : longSide;
        EXPECT_NEAR(info->width, c.exchanged ? height : width, 0.01) << c.landscapePage << c.orientation;
        EXPECT_NEAR(info->height, c.exchanged ? width : height, 0.01) << c.landscapePage << c.orientation;
        EXPECT_EQ(queryVgcValue(v, kQueryWidth), c.landscapePage ? 7016 : 4961);
        closeVgc(v);
    }
}

// A 5 mm square in the page's top-left corner, printed with orientation 1,
// orientation 0 and the rotate flag, lands in the corner of the sheet that
// the page matrix names: top-left, bottom-right (turned half round) and
// top-right (turned a quarter clockwise).
TEST_F(PrinterTest, TopLeftMarkLandsWhereThePageMatrixPutsIt) {
    const struct {
        PrinterOpenBlock job;
        bool right;
        bool bottom;
    } cases[] = {{{1, 0, 1, 0}, false, false}, {{0, 0, 1, 0}, true, true}, {{1, 0, 1, 1}, true, false}};
    VectorPage page{};
    page.unitsPerInch = 25400;
    page.draw = [](Vgc* v, void*) {
        FillAttr f{};
        f.kind = kFillSolid;
        f.colour = {0, 0, 0, 0};
        setFillAttr(v, f);
        const Point corners[5] = {{0, 0}, {5000, 0}, {5000, 5000}, {0, 5000}, {0, 0}};
        fillPolygon(v, 5, corners);
    };
    int n = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(print(page, c.job), 1);
        const std::vector<PrintedJob> jobs = server.jobs(static_cast<size_t>(++n));
        ASSERT_EQ(jobs.size(), static_cast<size_t>(n));
        gpi::Surface* sheet = renderJob(jobs.back().data, dir.string(), 20);
        ASSERT_NE(sheet, nullptr);
        const int w = gpi::surfaceWidth(sheet), h = gpi::surfaceHeight(sheet);
        const std::array<int, 4> ink = inkBounds(sheet);
        // inkBounds counts rows up from the bottom.
        const int x0 = c.right ? w - 4 : 0, y0 = c.bottom ? 0 : h - 4;
        EXPECT_NEAR(ink[0], x0, 1) << n;
        EXPECT_NEAR(ink[1], y0, 1) << n;
        EXPECT_NEAR(ink[2], x0 + 3, 1) << n;
        EXPECT_NEAR(ink[3], y0 + 3, 1) << n;
        gpi::destroySurface(sheet);
    }
}

// Without a server nothing waits: no queue, message 0x07B40014, no printout.
TEST(PrinterWithoutServer, NothingIsPrintedAndNothingWaits) {
    clearShownMessages();
    freePrinterState();
    setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
    registerGpiDrivers();
    const auto start = std::chrono::steady_clock::now();
    PrintRequest r{};
    r.job = {1, 0, 1, 0};
    VectorPage page{};
    page.unitsPerInch = 25400;
    EXPECT_EQ(printGraph(&r, page), 0);
    EXPECT_STREQ(r.printerName, "No system Default printer");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(countJobs(), 0);
    const std::vector<StringId> shown = shownMessageIds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), ids::framework::noPrinterInstalled);
    freePrinterState();
}

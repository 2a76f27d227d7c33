// Printing graph documents in the started program against a private CUPS
// server: "/P" from the command line (in the program and as a process), the
// print dialog as the user fills it in, the batch of a file list with a file
// missing, printers that do or do not make the copies themselves, printing
// into files with bad targets, and no print server at all. Printed jobs are
// rendered by Ghostscript and measured.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/base/dynarray.h"
#include "framework/windows/jobs.h"
#include "framework/windows/window.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/pageformat.h"
#include "graph/model/elementdispatch.h"
#include "graph/editor/selection.h"
#include "graph/editor/tools/texttool.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/printer.h"
#include "graphics/drivers/printerqueues.h"
#include "graphics/fontman.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "io/graphics/graphprint.h"
#include "platform/gpi/bitmap.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/test.h"
#include "platform/win/unattended.h"
#include "automation/pipecommands.h"
#include "automation/pipeserver.h"
#include "platform/os/pipe.h"
#include "resources/stringids.h"
#include "shell/commandline.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "tests/views/dialog_fixture.h"
#include "tests/graphics/drivers/page_compare.h"
#include "tests/support/cupsserver.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"

namespace graphprint_test {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kInternalOwner = -1;
constexpr int kDpi = 36;

namespace printitem {
constexpr int16_t scale = 5, copies = 8, ok = 9, cancel = 10, optionA = 17, optionB = 18, outputName = 20;
} // namespace printitem

int32_t countGraphFrames() { return countWindows(qpltype::document, kGraphWindowKind, 0); }

// The ink of a rendered page: the box of its non-white pixels, in pixels
// from the top left, and the page's size.
struct Ink {
    int pageWidth = 0, pageHeight = 0;
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    int width() const { return x0 < 0 ? 0 : x1 - x0 + 1; }
    int height() const { return y0 < 0 ? 0 : y1 - y0 + 1; }
};

// Renders PostScript with Ghostscript at kDpi on its own page size.
Ink renderInk(const std::string& postscript, const fs::path& dir) {
    const fs::path ps = dir / "job.ps", ppm = dir / "job.ppm";
    std::ofstream(ps, std::ios::binary) << postscript;
    const std::string command = "/usr/bin/gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r" + std::to_string(kDpi) +
                                " -sOutputFile='" + ppm.string() + "' '" + ps.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Ink ink;
    std::ifstream in(ppm, std::ios::binary);
    // The header's words, past the comment lines Ghostscript writes.
    auto word = [&in] {
        std::string w;
        while (in >> w && w[0] == '#') std::getline(in, w);
        return w;
    };
    const std::string magic = word();
    ink.pageWidth = std::atoi(word().c_str());
    ink.pageHeight = std::atoi(word().c_str());
    word(); // the largest value
    in.get();
    EXPECT_EQ(magic, "P6");
    std::vector<unsigned char> rgb(static_cast<size_t>(ink.pageWidth) * ink.pageHeight * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    for (int y = 0; y < ink.pageHeight; ++y)
        for (int x = 0; x < ink.pageWidth; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * ink.pageWidth + x) * 3];
            if (p[0] > 128 && p[1] > 128 && p[2] > 128) continue;
            if (ink.x0 < 0 || x < ink.x0) ink.x0 = x;
            if (ink.y0 < 0 || y < ink.y0) ink.y0 = y;
            ink.x1 = std::max(ink.x1, x);
            ink.y1 = std::max(ink.y1, y);
        }
    return ink;
}

// A printer driver that leaves the copies to the program: the real printer
// driver, but query 12 answers 0.
VgcDriver copiesByPasses;
intptr_t queryWithoutCopies(Vgc* vgc, int16_t code) {
    return code == kQueryPrintsCopies ? 0 : kPrinterDriver.drvQuery(vgc, code);
}
// The printer driver's open puts itself in the context: the double takes
// its place again.
int16_t openWithoutCopies(Vgc* vgc, int16_t flags, void* target, void* parameter) {
    const int16_t opened = kPrinterDriver.drvOpen(vgc, flags, target, parameter);
    if (opened) vgc->driver = &copiesByPasses;
    return opened;
}

class GraphPrinting : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-print-" + std::to_string(std::random_device{}()));
    PrivateCupsServer server;
    std::string oldTemp = std::getenv("QAVOTMP") ? std::getenv("QAVOTMP") : "";

    void SetUp() override {
        ::unsetenv("DISPLAY");
        fs::create_directories(dir / "export");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        ASSERT_TRUE(server.start()) << server.error;
        ASSERT_TRUE(server.addQueue("Office", "Office printer")) << server.error;
        ASSERT_TRUE(server.setDefault("Office")) << server.error;
        ASSERT_EQ(startProgram(), 1);
        stopPipeServer();
        graphPreferences().preferenceFlags &= ~1;
        installMessageRecorder();
        setUserItemContextOps(&kItemContextOps);
        clearShownMessages();
        setMessageAnswer(0);
        std::snprintf(programSettings.exportDir, sizeof programSettings.exportDir, "%s", (dir / "export").c_str());
    }
    void TearDown() override {
        registerVgcDriver(kDevicePrinter, &kPrinterDriver);
        graphPreferences().preferenceFlags &= ~(printflag::toFile | printflag::optionA | printflag::optionB);
        for (QplWindow* w = lastGraphWindow(); w; w = lastGraphWindow()) {
            graphDocumentOf(w)->modified = 0;
            destroyWindow(w);
        }
        endProgram();
        setMessageAnswer(0);
        if (oldTemp.empty())
            ::unsetenv("QAVOTMP");
        else
            ::setenv("QAVOTMP", oldTemp.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    static QplWindow* lastGraphWindow() {
        QplWindow* found = nullptr;
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
            if (w->type == qpltype::document && w->kindCode == kGraphWindowKind) found = w;
        return found;
    }
    // A graph of the preferences' paper (A5), or of `paperFormat`, in the
    // orientation (1 portrait) with one black box at (x, y) centimetres from
    // the page's corner, w by h centimetres, saved under `name`; its window
    // stays open when `keep`.
    GraphDocument* makeGraph(const std::string& name, int16_t orientation, double x, double y, double w, double h,
                             bool keep = false, int16_t paperFormat = -1) {
        QplWindow* frame = openGraphWindow("", 0, 1, 0, kInternalOwner, 0, 0);
        EXPECT_NE(frame, nullptr);
        GraphDocument* d = graphDocumentOf(frame);
        int16_t o = 0, paper = 0, unit = 0;
        getPageFormat(d, &o, &paper, &unit);
        applyPageFormat(d, paperFormat >= 0 ? paperFormat : paper, unit, orientation);
        ElementLineAttr line{};
        ElementFillAttr fill{};
        fill.kind = 1;
        const auto um = [](double cm) { return static_cast<int32_t>(std::lround(cm * 10000)); };
        const RectParams p{d->pageX + um(x), d->pageY + um(y), d->pageX + um(x + w), d->pageY + um(y + h), &line, &fill,
                           nullptr};
        EXPECT_NE(createElement(elementtype::rectangle, d, &p), nullptr);
        EXPECT_EQ(saveGraphDocument(d, (dir / name).c_str(), 1, 0), 1);
        if (keep) return d;
        destroyWindow(frame);
        return nullptr;
    }
    // The jobs the server printed once the program's spool jobs have handed
    // theirs over and the server has printed every one (at least `count`).
    std::vector<PrintedJob> sentJobs(size_t count = 0) {
        waitForJobs();
        return server.settledJobs(count);
    }
    // The print dialog of a document with the steps played into it.
    int16_t printWithDialog(GraphDocument* d, std::vector<std::function<void(QplForm*)>> steps) {
        return runScripted(std::move(steps), [&] { return printFileList(d, nullptr, "", 0); });
    }
};

// Types the values into the dialog, then presses OK.
std::vector<std::function<void(QplForm*)>> fillIn(const std::string& copies, const std::string& scale) {
    return {
        [=](QplForm* f) {
            formsteps::typeInto(f, printitem::copies, copies);
            formsteps::typeInto(f, printitem::scale, scale);
        },
        [](QplForm* f) { formsteps::click(f, printitem::ok); },
    };
}

std::vector<std::function<void(QplForm*)>> pressOk() {
    return {[](QplForm* f) { formsteps::click(f, printitem::ok); }};
}

} // namespace

TEST_F(GraphPrinting, BatchSwitchPrintsGraphFilesAndSkipsTablesInTheProgram) {
    makeGraph("a.QGF", 1, 2, 3, 4, 2);
    std::ofstream(dir / "b.qtf") << "table";
    const std::string a = (dir / "a.QGF").string(), b = (dir / "b.qtf").string();
    const char* argv[] = {"qavo", "/P", a.c_str(), b.c_str()};
    EXPECT_EQ(processCommandLine(4, argv), 0) << "the program ends after a batch print";
    EXPECT_EQ(commandLineExitStatus(), 0);
    EXPECT_EQ(countGraphFrames(), 0);
    const std::vector<PrintedJob> jobs = sentJobs(1);
    ASSERT_EQ(jobs.size(), 1u) << "the table is skipped";
    EXPECT_EQ(jobs[0].title, a);
    EXPECT_EQ(jobs[0].copies, 1);
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(GraphPrinting, BatchSwitchOfTheProgramProcessSendsOneJobAndEndsWithoutWindow) {
    makeGraph("a.QGF", 1, 2, 3, 4, 2);
    std::ofstream(dir / "b.qtf") << "table";
    const std::string program = std::string(QAVO_BINARY_DIR) + "/shell/qavo";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(111);
        if (!freopen((dir / "stderr.txt").c_str(), "w", stderr)) _exit(112);
        const char* args[] = {"qavo", "/P", "a.QGF", "b.qtf", nullptr};
        execv(program.c_str(), const_cast<char* const*>(args));
        _exit(113);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<PrintedJob> jobs = server.settledJobs(1); // the program ended after its jobs went
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, (dir / "a.QGF").string());
    // The box lands where the page puts it, on the printer's printable
    // area: 2 cm and 3 cm from the printable corner, 4 by 2 cm.
    const Ink ink = renderInk(jobs[0].data, dir);
    EXPECT_LT(ink.pageWidth, ink.pageHeight) << "a portrait page";
    const double pixelsPerCm = kDpi / 2.54;
    loadQueueList();
    const spl::PageSize page = spl::queryPage("Office", {});
    const double left = page.left / 1000.0, top = page.top / 1000.0; // centimetres
    EXPECT_NEAR(ink.x0, (left + 2) * pixelsPerCm, 2);
    EXPECT_NEAR(ink.y0, (top + 3) * pixelsPerCm, 2);
    EXPECT_NEAR(ink.width(), 4 * pixelsPerCm, 2);
    EXPECT_NEAR(ink.height(), 2 * pixelsPerCm, 2);
}

TEST_F(GraphPrinting, LandscapePageOnAPortraitQueueIsTurned) {
    // A box 20 cm wide and 2 cm high on a landscape A5 page (21 cm wide).
    makeGraph("wide.QGF", 0, 0.5, 2, 20, 2);
    const std::string path = (dir / "wide.QGF").string();
    const char* argv[] = {"qavo", "/P", path.c_str()};
    processCommandLine(3, argv);
    const std::vector<PrintedJob> jobs = server.jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].options.find("media=iso_a5_148x210mm"), std::string::npos) << jobs[0].options;
    const Ink ink = renderInk(jobs[0].data, dir);
    EXPECT_LT(ink.pageWidth, ink.pageHeight) << "portrait paper";
    const double pixelsPerCm = kDpi / 2.54;
    EXPECT_NEAR(ink.pageHeight, 21 * pixelsPerCm, 2) << "A5";
    EXPECT_NEAR(ink.height(), 20 * pixelsPerCm, 2) << "turned: the long side runs down the paper";
    EXPECT_NEAR(ink.width(), 2 * pixelsPerCm, 2);
}

// "/P" asks for the page's paper: the job's media and the printed page are
// the page format's, whatever medium the queue has by default (Letter here).
TEST_F(GraphPrinting, TheJobAsksForThePagesPaper) {
    ASSERT_TRUE(server.addQueue("Letters", "Letter by default", {"-o", "media-default=na_letter_8.5x11in"}))
        << server.error;
    ASSERT_TRUE(server.setDefault("Letters")) << server.error;
    struct Case {
        int16_t paper, orientation;
        const char* media;
        double shortCm, longCm;
    };
    const Case cases[] = {
        {0, 1, "iso_a5_148x210mm", 14.8, 21.0},
        {1, 0, "iso_a4_210x297mm", 21.0, 29.7},
        {4, 1, "na_letter_8.5x11in", 21.59, 27.94},
    };
    size_t printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        makeGraph("paper.QGF", c.orientation, 1, 1, 4, 2, false, c.paper);
        const std::string path = (dir / "paper.QGF").string();
        const char* argv[] = {"qavo", "/P", path.c_str()};
        processCommandLine(3, argv);
        const std::vector<PrintedJob> jobs = server.jobs(printed + 1);
        ASSERT_EQ(jobs.size(), printed + 1);
        printed = jobs.size();
        EXPECT_NE(jobs.back().options.find(std::string("media=") + c.media), std::string::npos) << jobs.back().options;
        const Ink ink = renderInk(jobs.back().data, dir);
        const double pixelsPerCm = kDpi / 2.54;
        EXPECT_NEAR(ink.pageWidth, c.shortCm * pixelsPerCm, 2);
        EXPECT_NEAR(ink.pageHeight, c.longCm * pixelsPerCm, 2);
        EXPECT_NEAR(ink.width(), (c.orientation ? 4 : 2) * pixelsPerCm, 2) << "at its size";
    }
    EXPECT_TRUE(shownMessageIds().empty());
}

// A queue whose driver offers Letter only, with margins of a quarter inch.
constexpr const char* kLetterOnlyPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LETTER.PPD"
*Manufacturer: "Test"
*Product: "(Letter only)"
*ModelName: "Letter only"
*NickName: "Letter only"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 18 594 774"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
)ppd";

// On a queue without the page's paper the job prints on the queue's own
// medium, the page scaled to fit its printable area, and the user is told
// (in a batch run without waiting for an answer); a page of the queue's
// paper prints at its size without a note.
TEST_F(GraphPrinting, APageThePrinterHasNoPaperForIsScaledToFitWithANote) {
    const fs::path ppd = dir / "letter.ppd";
    std::ofstream(ppd) << kLetterOnlyPpd;
    ASSERT_TRUE(server.addQueue("LetterOnly", "Letter only", {"-P", ppd.string()})) << server.error;
    ASSERT_TRUE(server.setDefault("LetterOnly")) << server.error;
    const double pixelsPerCm = kDpi / 2.54;
    const double areaWidth = 21.59 - 2 * 0.635, areaHeight = 27.94 - 2 * 0.635; // inside the margins
    struct Case {
        int16_t paper, orientation;
        double pageWidth, pageHeight; // cm
        bool scaled;
    };
    const Case cases[] = {
        {1, 1, 21.0, 29.7, true},    // A4 portrait: smaller
        {0, 1, 14.8, 21.0, true},    // A5 portrait: larger
        {4, 1, 21.59, 27.94, false}, // Letter: as it is
    };
    size_t printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageWidth) + " x " + std::to_string(c.pageHeight));
        clearShownMessages();
        makeGraph("paper.QGF", c.orientation, 1, 1, 4, 2, false, c.paper);
        const std::string path = (dir / "paper.QGF").string();
        const char* argv[] = {"qavo", "/P", path.c_str()};
        processCommandLine(3, argv);
        const std::vector<PrintedJob> jobs = server.jobs(printed + 1);
        ASSERT_EQ(jobs.size(), printed + 1);
        printed = jobs.size();
        const Ink ink = renderInk(jobs.back().data, dir);
        EXPECT_NEAR(ink.pageWidth, 21.59 * pixelsPerCm, 2) << "the queue's paper";
        EXPECT_NEAR(ink.pageHeight, 27.94 * pixelsPerCm, 2);
        const double fit = c.scaled ? std::min(areaWidth / c.pageWidth, areaHeight / c.pageHeight) : 1;
        EXPECT_NEAR(ink.width(), 4 * fit * pixelsPerCm, 2) << "the box scaled by " << fit;
        EXPECT_NEAR(ink.height(), 2 * fit * pixelsPerCm, 2);
        if (c.scaled) {
            ASSERT_EQ(shownMessageIds().size(), 1u);
            EXPECT_EQ(shownMessageIds()[0], ids::graph::printScaledToFit);
            ASSERT_EQ(shownMessages()[0].args.size(), 3u);
            EXPECT_EQ(shownMessages()[0].args[0], "LetterOnly");
            EXPECT_EQ(shownMessages()[0].args[2], std::to_string(static_cast<int>(std::lround(fit * 100))));
        } else {
            EXPECT_TRUE(shownMessageIds().empty());
        }
    }
}

TEST_F(GraphPrinting, DialogClampsTheScaleAndTakesNoCopiesForOne) {
    struct Case {
        const char* copies;
        const char* scale;
        int jobCopies;
        double boxCm; // the printed side of the 1 cm box
    };
    const Case cases[] = {
        {"1", "5", 1, 0.1}, // below 10 %: 10 %
        {"0", "500", 1, 4}, // above 400 %: 400 %; 0 copies print once
        {"1", "100", 1, 1},
        {"2", "200", 2, 2}, // the printer makes the copies: one pass
    };
    GraphDocument* d = makeGraph("box.QGF", 1, 1, 1, 1, 1, true);
    size_t printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.copies) + " copies at " + c.scale + " %");
        EXPECT_EQ(printWithDialog(d, fillIn(c.copies, c.scale)), 1);
        const std::vector<PrintedJob> jobs = sentJobs(printed + 1);
        ASSERT_EQ(jobs.size(), printed + 1) << "one job";
        const PrintedJob& job = jobs.back();
        printed = jobs.size();
        EXPECT_EQ(job.copies, c.jobCopies);
        const Ink ink = renderInk(job.data, dir);
        const double side = c.boxCm * kDpi / 2.54;
        EXPECT_NEAR(ink.width(), side, 1.5);
        EXPECT_NEAR(ink.height(), side, 1.5);
    }
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(GraphPrinting, PrinterWithoutCopiesGetsOnePassPerCopy) {
    copiesByPasses = kPrinterDriver;
    copiesByPasses.drvQuery = queryWithoutCopies;
    copiesByPasses.drvOpen = openWithoutCopies;
    registerVgcDriver(kDevicePrinter, &copiesByPasses);
    GraphDocument* d = makeGraph("box.QGF", 1, 1, 1, 1, 1, true);
    EXPECT_EQ(printWithDialog(d, fillIn("2", "100")), 1);
    const std::vector<PrintedJob> jobs = sentJobs(2);
    ASSERT_EQ(jobs.size(), 2u) << "two passes";
    for (const PrintedJob& job : jobs) EXPECT_EQ(job.copies, 1);
}

TEST_F(GraphPrinting, CancelledDialogSendsNothing) {
    GraphDocument* d = makeGraph("box.QGF", 1, 1, 1, 1, 1, true);
    EXPECT_EQ(printWithDialog(d, {[](QplForm* f) { formsteps::click(f, printitem::cancel); }}), 1);
    EXPECT_TRUE(sentJobs().empty());
}

TEST_F(GraphPrinting, OptionsOfPrintingIntoFilesAreNotOffered) {
    GraphDocument* d = makeGraph("box.QGF", 1, 1, 1, 1, 1, true);
    bool optionA = true, optionB = true;
    printWithDialog(d, {[&](QplForm* f) {
                            optionA = formsteps::enabled(f, printitem::optionA);
                            optionB = formsteps::enabled(f, printitem::optionB);
                        },
                        [](QplForm* f) { formsteps::click(f, printitem::cancel); }});
    EXPECT_FALSE(optionA);
    EXPECT_FALSE(optionB);
}

TEST_F(GraphPrinting, LibraryBatchReportsAMissingFileAndPrintsTheRest) {
    makeGraph("first.QGF", 1, 1, 1, 1, 1);
    makeGraph("third.QGF", 0, 1, 1, 1, 1);
    const std::string missing = (dir / "second.QGF").string();
    DynArray list{};
    initArray(&list, sizeof(char*));
    for (const std::string& p : {(dir / "first.QGF").string(), missing, (dir / "third.QGF").string()}) {
        char* name = static_cast<char*>(std::malloc(p.size() + 1));
        std::memcpy(name, p.c_str(), p.size() + 1);
        appendArrayItem(&list, &name);
    }
    EXPECT_EQ(runScripted(pressOk(), [&] { return printGraphFiles(nullptr, &list, "", 0); }), 1);
    EXPECT_EQ(list.count, 0) << "the names were taken over";
    const std::vector<PrintedJob> jobs = sentJobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    // The server finishes them in its own order.
    std::vector<std::string> titles{jobs[0].title, jobs[1].title};
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"first.QGF", "third.QGF"}));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::fileCannotOpen);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{missing});
    EXPECT_EQ(countGraphFrames(), 0) << "the windows opened for the batch are gone";
}

TEST_F(GraphPrinting, NoServerFailsBeforeTheDialogWithAClearMessage) {
    GraphDocument* d = makeGraph("box.QGF", 1, 1, 1, 1, 1, true);
    server.stop();
    freePrinterState();
    bool dialogShown = false;
    win::test::processPending();
    const int16_t result = printFileList(d, nullptr, "", 0);
    dialogShown = runningForm() != nullptr;
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(dialogShown);
    ASSERT_FALSE(shownMessageIds().empty());
    EXPECT_EQ(shownMessageIds().front(), ids::framework::noPrinterInstalled);
}

TEST_F(GraphPrinting, PrintingIntoFilesWritesPostScriptAndRemovesOnlyItsOwnEmptyFiles) {
    GraphDocument* d = makeGraph("box.QGF", 1, 1, 1, 1, 1, true);
    graphPreferences().preferenceFlags |= printflag::toFile;
    // An empty file the user keeps in the export directory; the output name
    // is typed in code page 850 ("Größe.ps").
    std::ofstream(dir / "export" / "keep.txt").flush();
    EXPECT_EQ(printWithDialog(d, {[](QplForm* f) {
                                      formsteps::typeInto(f, printitem::outputName,
                                                          "Gr\x94\xE1"
                                                          "e.ps");
                                  },
                                  [](QplForm* f) { formsteps::click(f, printitem::ok); }}),
              1);
    const fs::path out = dir / "export" / "Größe.ps";
    std::string listed;
    for (const auto& e : fs::directory_iterator(dir / "export")) listed += e.path().filename().string() + " ";
    for (StringId id : shownMessageIds()) listed += std::to_string(id) + " ";
    ASSERT_TRUE(fs::exists(out)) << listed;
    std::ifstream in(out, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    EXPECT_EQ(data.str().compare(0, 4, "%!PS"), 0);
    EXPECT_NEAR(renderInk(data.str(), dir).width(), kDpi / 2.54, 1.5) << "the 1 cm box";
    EXPECT_TRUE(fs::exists(dir / "export" / "keep.txt")) << "not made by the printout";
    EXPECT_TRUE(sentJobs().empty()) << "nothing spooled";
    // Without a name the document's name with "ps" is taken.
    EXPECT_EQ(printFileList(d, nullptr, "", 1), 1);
    EXPECT_TRUE(fs::exists(dir / "export" / "box.ps"));
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir / "export")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 3u) << "no work file left";
}

TEST_F(GraphPrinting, PrintingIntoABadTargetKeepsTheOldFileWhole) {
    GraphDocument* d = makeGraph("box.QGF", 1, 1, 1, 1, 1, true);
    graphPreferences().preferenceFlags |= printflag::toFile;
    const fs::path readOnly = dir / "export" / "locked", target = dir / "export" / "box.ps";
    fs::create_directories(readOnly);
    std::ofstream(target) << "old contents";
    struct Case {
        const char* name;
        StringId message;
        fs::path exportDir;
        fs::path target;
    };
    const Case cases[] = {
        {"read-only directory", ids::graph::fileReadOnly, readOnly, readOnly / "box.ps"},
        {"full disk", ids::graph::fileNotSaved, dir / "export", target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(programSettings.exportDir, sizeof programSettings.exportDir, "%s", c.exportDir.c_str());
        const bool full = c.message == ids::graph::fileNotSaved;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            clearShownMessages();
            if (full) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit small{200, 200};
                setrlimit(RLIMIT_FSIZE, &small);
            } else {
                // Root writes anywhere: the child drops its rights for the files.
                chmod(c.exportDir.c_str(), 0555);
                // The private print server stays reachable, and the work
                // files of the printer check have a place.
                chmod(server.dir.c_str(), 0755);
                ::setenv("QAVOTMP", "/tmp", 1);
                if (setegid(65534) != 0 || seteuid(65534) != 0) _exit(20);
            }
            const int16_t result = printFileList(d, nullptr, "", 1);
            const std::vector<StringId> seen = shownMessageIds();
            const bool reported = seen.size() == 1 && seen[0] == c.message;
            _exit(result == 0 && reported ? 0 : seen.empty() ? 1 : 100 + static_cast<int>(seen[0] & 0x7F));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        chmod(c.exportDir.c_str(), 0755);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the printout fails with the one message";
        std::ifstream in(target);
        std::string old;
        std::getline(in, old);
        EXPECT_EQ(old, "old contents");
        for (const auto& e : fs::directory_iterator(c.exportDir))
            EXPECT_TRUE(e.path() == target || e.path() == readOnly) << "left behind: " << e.path();
    }
}

namespace {

// "Größe ±5 µm" in code page 850, as texts are held.
constexpr const char* kSampleText = "Gr\x94\xe1"
                                    "e \xf1"
                                    "5 \xe6m";

// A part of a picture as a picture of its own: `area` in the picture's
// bottom-up pixels.
gpi::Surface* cropSurface(gpi::Surface* s, const gpi::Bounds& area) {
    const int w = area.right - area.left, h = area.top - area.bottom;
    const gpi::Bitmap b = gpi::readBits(s, area, 24);
    gpi::Surface* out = gpi::createSurface(w, h);
    gpi::PresSpace* ps = gpi::openPresSpace(out, {0, 0}, gpi::Region(gpi::Bounds{0, 0, w, h}));
    gpi::drawBitmap(ps, b, gpi::Bounds{0, 0, w, h});
    gpi::closePresSpace(ps);
    return out;
}

// Renders a printed job's PostScript with Ghostscript at `dpi` on an A4
// sheet; a pixel is ink only when a shape holds its centre, as on the screen.
gpi::Surface* renderSheet(const std::string& data, const fs::path& dir, int dpi) {
    const fs::path ps = dir / "sheet.ps", png = dir / "sheet.png";
    std::ofstream(ps, std::ios::binary) << data;
    const std::string command = "/usr/bin/gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r" + std::to_string(dpi) +
                                " -sOutputFile='" + png.string() + "' -c '0 0 .setfilladjust2' -f '" + ps.string() +
                                "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return gpi::loadSurfacePng(png.string());
}

} // namespace

// A page of shapes, fills and a text printed through the private server
// and rendered by Ghostscript at the screen's resolution looks like the
// graph window shows it at 100 %, within the tolerance of the printer
// driver's own comparison: at most 0.1 % of the pixels off by more than 24
// in a channel (a pixel apart on slanted and curved edges allowed), no 8 x 8
// tile whose ink differs by more than a sixth, the text's ink within 10 %.
TEST_F(GraphPrinting, PrintedPageRendersLikeTheScreen) {
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    int16_t o = 0, paper = 0, unit = 0;
    getPageFormat(d, &o, &paper, &unit);
    applyPageFormat(d, paper, unit, 1);
    QplWindow* view = d->viewWindow;
    ASSERT_NE(view, nullptr);
    setZoom(view, zoomkind::actual, Rect{0, 0, 0, 0}, 1);
    win::test::processPending();

    // The screen's pixels of page units, from two points ten inches apart.
    const VgcTransform& toDevice = d->viewVgc->toDevice;
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    toDevice.point(&toDevice, d->pageX, d->pageY, &ax, &ay);
    toDevice.point(&toDevice, d->pageX + 254000, d->pageY, &bx, &by);
    const int dpi = (bx - ax) / 10;
    ASSERT_GT(dpi, 30);
    // Six pixels of the screen in page units; the drawing lies on them, so
    // that its straight edges fall between pixels on the screen and on the
    // printed sheet alike.
    const int32_t step = 6 * 25400 / dpi;
    ASSERT_EQ(step * dpi, 6 * 25400) << "a screen whose pixels are no whole page units";

    // The drawing goes where the view shows the page, a centimetre in.
    Rect shown{};
    ASSERT_EQ(getVisibleDocRect(d, &shown), 1);
    const auto onGrid = [&](int32_t v, int32_t origin) { return origin + (v - origin + step - 1) / step * step; };
    const int32_t left = onGrid(std::max(shown.x, d->pageX) + 10000, d->pageX);
    const int32_t top = onGrid(std::max(shown.y, d->pageY) + 10000, d->pageY);
    const int32_t width = 40 * step, height = 25 * step; // 7.6 cm by 4.8 cm at 80 dpi
    ASSERT_LE(left + width, std::min(shown.x + shown.w, d->pageX + d->pageWidth));
    ASSERT_LE(top + height, std::min(shown.y + shown.h, d->pageY + d->pageHeight));

    ElementLineAttr thin{};
    thin.packed = linebits::pack(0, 0, 1, 1);
    ElementLineAttr wide = thin;
    wide.colour = {200, 0, 0, 255};
    wide.width = step;
    ElementFillAttr blue{};
    blue.kind = 1;
    blue.colour = {0, 120, 220, 255};
    ElementFillAttr black{};
    black.kind = 1;
    ElementFillAttr none{};
    const auto at = [&](int32_t x, int32_t y) { return std::pair<int32_t, int32_t>{left + x * step, top + y * step}; };
    const auto rect = [&](int x0, int y0, int x1, int y1, ElementLineAttr* line, ElementFillAttr* fill) {
        const auto [ax0, ay0] = at(x0, y0);
        const auto [ax1, ay1] = at(x1, y1);
        const RectParams p{ax0, ay0, ax1, ay1, line, fill, nullptr};
        EXPECT_NE(createElement(elementtype::rectangle, d, &p), nullptr);
    };
    rect(0, 0, 10, 6, &thin, &black);
    rect(12, 0, 24, 8, &thin, &blue);
    rect(27, 1, 38, 9, &wide, &none);
    ElementParams p{};
    p.arc = {left + 8 * step, top + 16 * step, 7 * step, 5 * step, 0, 3600, 0, &thin, &blue, nullptr};
    ASSERT_NE(createGraphObject(d, elementtype::ellipse, &p, 0, 0), nullptr);
    p.line = {left + 18 * step, top + 12 * step, left + 38 * step, top + 23 * step, &wide, nullptr};
    ASSERT_NE(createGraphObject(d, elementtype::line, &p, 0, 0), nullptr);
    defaultTextParams(d, left + 18 * step, top + 20 * step, left + 18 * step + 1, top + 20 * step + 1, &p.text);
    p.text.text = kSampleText;
    p.text.textLength = static_cast<int32_t>(std::strlen(kSampleText));
    p.text.autoSize = 1;
    p.text.format.font = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    p.text.format.size = 14000;
    GraphElement* text = createGraphObject(d, elementtype::text, &p, 0, 0);
    ASSERT_NE(text, nullptr);
    deselectAll(d);
    const std::string path = (dir / "screen.QGF").string();
    ASSERT_EQ(saveGraphDocument(d, path.c_str(), 0, 0), 1);
    invalidateDocRect(d, Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight});
    win::test::processPending();

    // The screen's picture of the drawing with a margin of ten pixels, in
    // the desktop's bottom-up pixels.
    const auto desktopOf = [&](int32_t x, int32_t y) {
        int32_t dx = 0, dy = 0;
        toDevice.point(&toDevice, x, y, &dx, &dy);
        return win::test::toDesktop(view->clientHwnd, {dx, dy});
    };
    const win::Point corner = desktopOf(left, top);
    const int w = width * dpi / 25400 + 20, h = height * dpi / 25400 + 20;
    const fs::path desktop = dir / "desktop.png";
    ASSERT_TRUE(win::test::saveDesktopPng(desktop.string()));
    gpi::Surface* screenAll = gpi::loadSurfacePng(desktop.string());
    ASSERT_NE(screenAll, nullptr);
    const gpi::Bounds screenArea{corner.x - 10, corner.y + 10 - h, corner.x - 10 + w, corner.y + 10};
    gpi::Surface* screen = cropSurface(screenAll, screenArea);
    // The text's box in the crop's pixels.
    Rect textBox{};
    getElementBounds(text, &textBox);
    const win::Point t0 = desktopOf(textBox.x, textBox.y), t1 = desktopOf(textBox.x + textBox.w, textBox.y + textBox.h);
    const std::vector<gpi::Bounds> textArea{
        {std::min(t0.x, t1.x) - screenArea.left - 2, std::min(t0.y, t1.y) - screenArea.bottom - 2,
         std::max(t0.x, t1.x) - screenArea.left + 2, std::max(t0.y, t1.y) - screenArea.bottom + 2}};

    const char* argv[] = {"qavo", "/P", path.c_str()};
    processCommandLine(3, argv);
    const std::vector<PrintedJob> jobs = server.jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    gpi::Surface* sheet = renderSheet(jobs[0].data, dir, dpi);
    ASSERT_NE(sheet, nullptr);
    // The page's corner lies on the corner of the printable area of the
    // page's paper (A5).
    loadQueueList();
    const spl::PageSize page = spl::queryPage("Office", {{"media", "iso_a5_148x210mm"}});
    EXPECT_NEAR(gpi::surfaceHeight(sheet), 21.0 * dpi / 2.54, 2) << "printed on A5";
    const double sheetLeft = (page.left / 1000.0 + (left - d->pageX) / 10000.0) * dpi / 2.54;
    const double sheetTop = (page.top / 1000.0 + (top - d->pageY) / 10000.0) * dpi / 2.54;
    const int sx = static_cast<int>(std::lround(sheetLeft)) - 10;
    const int sy = gpi::surfaceHeight(sheet) - (static_cast<int>(std::lround(sheetTop)) - 10);
    gpi::Surface* printed = cropSurface(sheet, gpi::Bounds{sx, sy - h, sx + w, sy});

    const PageDifference difference = comparePages(printed, screen, textArea);
    EXPECT_TRUE(matchesScreen(difference, w * h)) << difference << " (sheet corner at " << sheetLeft << ", " << sheetTop
                                                  << "; screen corner " << corner.x << ", " << corner.y << ")";
    if (!matchesScreen(difference, w * h)) {
        gpi::saveSurfacePng(printed, (fs::temp_directory_path() / "graphprint-gs.png").string());
        gpi::saveSurfacePng(screen, (fs::temp_directory_path() / "graphprint-screen.png").string());
    }
    // The comparison sees the drawing at all: both crops hold ink.
    EXPECT_GT(inkBounds(printed)[2], inkBounds(printed)[0]);
    EXPECT_GT(inkBounds(screen)[2], inkBounds(screen)[0]);
    for (gpi::Surface* s : {printed, sheet, screen, screenAll}) gpi::destroySurface(s);
}

namespace {

// A client's session on the program's pipe server, whose folder is the
// test's; the server stops and the runtime folder is put back when it goes.
class PipeSession {
public:
    explicit PipeSession(const fs::path& runtime) {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        had_ = old != nullptr;
        if (old) kept_ = old;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~PipeSession() {
        if (client_) os::closePipeHandle(client_);
        if (started_) stopPipeServer();
        had_ ? ::setenv("XDG_RUNTIME_DIR", kept_.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
    }
    PipeSession(const PipeSession&) = delete;
    PipeSession& operator=(const PipeSession&) = delete;
    // Starts the server and begins a session; its id, 0 when that failed.
    int32_t begin() {
        started_ = startPipeServer() == 1;
        if (!started_ || !os::openPipeClient(kPipeName, &client_)) return 0;
        const uint8_t head[6] = {};
        if (!os::writePipeAll(client_, head, sizeof head)) return 0;
        uint8_t id[4];
        for (uint32_t got = 0; got < 4;) {
            const int64_t n = os::readPipeSome(client_, id + got, 4 - got);
            if (n <= 0) return 0;
            got += static_cast<uint32_t>(n);
        }
        const auto session = int32_t(id[0] | id[1] << 8 | id[2] << 16 | uint32_t{id[3]} << 24);
        for (int i = 0; i < 10000 && !findPipeSession(session); ++i) usleep(1000);
        return findPipeSession(session) ? session : 0;
    }

private:
    std::string kept_;
    bool had_ = false;
    bool started_ = false;
    int32_t client_ = 0;
};

// A request of the session run as the main window runs it; its reply.
int32_t runPipeRequest(int32_t session, int16_t command, int32_t window, const std::string& text) {
    std::vector<uint8_t> bytes;
    for (int32_t v : {session, window})
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    PipeCommandCall call;
    call.sessionId = session;
    call.payload.bytes = bytes;
    dispatchPipeCommand(command, call);
    if (call.reply.size() != 4) return 99;
    return int32_t(call.reply[0] | call.reply[1] << 8 | call.reply[2] << 16 | uint32_t{call.reply[3]} << 24);
}

} // namespace

// QG_PRINT of a session's graph with "" prints on the default queue: one
// job, which Ghostscript draws as the page shows the box; an unknown queue
// fails and prints nothing.
TEST_F(GraphPrinting, PipePrintGoesToTheDefaultQueueAndAnUnknownQueueFails) {
    PipeSession pipe(dir);
    const int32_t session = pipe.begin();
    ASSERT_NE(session, 0);
    GraphDocument* d = makeGraph("pipe.QGF", 1, 2, 3, 4, 2, true);
    ASSERT_NE(d, nullptr);
    const int32_t handle = giveWindowToSession(d->frameWindow, session);
    EXPECT_EQ(runPipeRequest(session, 15, handle, "NoSuchQueue"), -1);
    EXPECT_EQ(runPipeRequest(session, 15, handle, ""), 0);
    const std::vector<PrintedJob> jobs = server.jobs(1, 20);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].data.rfind("%!PS", 0), 0u);
    const fs::path ps = dir / "job.ps";
    std::ofstream(ps, std::ios::binary) << jobs[0].data;
    FILE* gs = popen(("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox '" + ps.string() + "' 2>&1").c_str(), "r");
    ASSERT_NE(gs, nullptr);
    std::string box;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, gs)) box += buffer;
    EXPECT_EQ(pclose(gs), 0) << box;
    // The box of 4 x 2 cm at (2, 3) cm: 113 x 57 points.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "%%%%BoundingBox: %d %d %d %d", &x1, &y1, &x2, &y2), 4) << box;
    EXPECT_NEAR(x2 - x1, 113, 4) << box;
    EXPECT_NEAR(y2 - y1, 57, 4) << box;
    EXPECT_EQ(sentJobs(1).size(), 1u) << "the unknown queue printed";
    d->modified = 0;
}

namespace {

// What a box shown meanwhile met: whether boxes were unattended then.
std::vector<bool> unattendedAtBox;

int16_t noteUnattended(StringId id, int16_t beep, bool ask, std::span<const MessageArg> args) {
    unattendedAtBox.push_back(win::areBoxesUnattended());
    return getMessageRecorderOps()->showMessage(id, beep, ask, args);
}

} // namespace

// A session's print of an A5 page on a queue of Letter only: the page is
// scaled to fit, and the note of it is given as in an unattended run (its
// text on standard error, no box that holds the request until someone at
// the screen clicks it); afterwards boxes are as they were, also in a
// program started unattended.
TEST_F(GraphPrinting, APipePrintNotesTheScalingWithoutABoxThatWaits) {
    const fs::path ppd = dir / "letter.ppd";
    std::ofstream(ppd) << kLetterOnlyPpd;
    ASSERT_TRUE(server.addQueue("LetterOnly", "Letter only", {"-P", ppd.string()})) << server.error;
    PipeSession pipe(dir);
    const int32_t session = pipe.begin();
    ASSERT_NE(session, 0);
    GraphDocument* d = makeGraph("pipe.QGF", 1, 2, 3, 4, 2, true, 0);
    ASSERT_NE(d, nullptr);
    const int32_t handle = giveWindowToSession(d->frameWindow, session);
    AlertOps ops = *getMessageRecorderOps();
    ops.showMessage = noteUnattended;
    setAlertOps(&ops);
    for (const bool startedUnattended : {false, true}) {
        SCOPED_TRACE(startedUnattended ? "started unattended" : "with a user");
        win::setUnattendedBoxes(startedUnattended);
        unattendedAtBox.clear();
        clearShownMessages();
        EXPECT_EQ(runPipeRequest(session, 15, handle, "LetterOnly"), 0);
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::printScaledToFit});
        EXPECT_EQ(unattendedAtBox, std::vector<bool>{true}) << "the note waited for a click";
        EXPECT_EQ(win::areBoxesUnattended(), startedUnattended);
    }
    win::setUnattendedBoxes(false);
    installMessageRecorder();
    EXPECT_EQ(sentJobs(2).size(), 2u);
    d->modified = 0;
}

} // namespace graphprint_test

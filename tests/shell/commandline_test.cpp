// The command line as the program meets it at start, run in the test program
// on the headless presenter after the program's own start: argument vectors
// against the windows they leave open, the batch flag and the exit status.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automation/rexxmacro.h"
#include "framework/files/places.h"
#include "framework/windows/window.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/file/graphchartops.h"
#include "framework/files/streamfile.h"
#include "graph/model/recordlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "resources/stringids.h"
#include "shell/commandline.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/tablewindowframe.h"
#include "shell/startup.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/titledbox_double.h"
#include "tests/support/emptygraph.h"

namespace commandline_test {

namespace fs = std::filesystem;

namespace {

// A session owner: its window saves under the given name without a dialog.
constexpr int32_t kInternalOwnerForTest = -1;

int32_t countGraphFrames() { return countWindows(qpltype::document, kGraphWindowKind, 0); }

void closeAllDocumentWindows() {
    auto isDocument = [](QplWindow* w, void*) -> int32_t { return w->type == qpltype::document; };
    while (QplWindow* w = findWindow(isDocument, nullptr)) destroyWindow(w);
}

// What the recording slots saw.
struct Seen {
    std::vector<std::string> calls; // "print <file> <owner> <shown>", "macro <file> <frames>", "recent <file>"
    int16_t printResult = 1;
    int16_t recalculate = 0;
} seen;

int16_t recordPrint(QplWindow* frame) {
    GraphDocument* doc = graphDocumentOf(frame);
    seen.calls.push_back("print " + fs::path(doc->fileName).filename().string() + " " +
                         std::to_string(frame->ownerTag) + " " +
                         std::to_string(countWindows(qpltype::document, kGraphWindowKind, 1)));
    return seen.printResult;
}
int16_t recordMacro(QplWindow*, const char* path) {
    seen.calls.push_back("macro " + fs::path(path).filename().string() + " " + std::to_string(countGraphFrames()));
    return 1;
}
void recordRecent(const char* path) { seen.calls.push_back("recent " + fs::path(path).filename().string()); }
int16_t askRecalculate() { return seen.recalculate; }

constexpr CommandLineOps kRecorders{
    .runRexxMacro = recordMacro,
    .printGraphFiles = recordPrint,
    .addRecentFile = recordRecent,
    .recalculateAfterLoading = askRecalculate,
};

class CommandLine : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-cmdline-" + std::to_string(std::random_device{}()));
    fs::path settings = dir / "config";
    fs::path before = fs::current_path();
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        fs::create_directories(dir / "sub");
        // Graph files without elements open as empty documents.
        for (const char* name : {"a.qgf", "b.qgf", "sub/c.qgf"}) writeEmptyGraphFile(dir / name);
        std::ofstream(dir / "t.qtf") << "table";
        std::ofstream(dir / "m.qcd") << "say 'hello'";
        // The program starts in the scratch folder, which becomes its start directory.
        fs::current_path(dir);
        ASSERT_EQ(startProgram(), 1);
        // The default document is a new graph, not the recent files marked
        // for reopening (the sample files of a first start).
        graphPreferences().preferenceFlags &= ~1;
        installMessageRecorder();
        clearShownMessages();
        seen = Seen{};
        fs::current_path("/");
    }
    void TearDown() override {
        setCommandLineOps(nullptr);
        endProgram();
        fs::current_path(before);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    static int16_t run(std::vector<std::string> args) {
        args.insert(args.begin(), "qavo");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return processCommandLine(static_cast<int>(argv.size()), argv.data());
    }
};

} // namespace

TEST_F(CommandLine, ArgumentVectorsOpenWhatTheGrammarSays) {
    struct Case {
        std::vector<std::string> args;
        int16_t result;
        int16_t batch;
        int status;
        int32_t windows;      // graph windows after the command line
        int32_t afterDefault; // and after the default document
    };
    const Case cases[] = {
        {{"a.qgf"}, 1, 0, 0, 1, 1},
        {{"a.qgf", "a.qgf"}, 1, 0, 0, 1, 1},
        {{"a.qgf", "sub/c.qgf", "b.qgf"}, 1, 0, 0, 3, 3},
        {{"/X", "a.qgf"}, 0, 0, 0, 0, 0},
        {{"/P"}, 1, 0, 0, 0, 1},          // too few arguments: a (missing) file name
        {{"/P", "a.qgf"}, 0, 1, 1, 0, 0}, // no printer: the printout fails
        {{"/p", "a.qgf", "b.qgf"}, 0, 1, 1, 0, 0},
        {{"-b"}, 1, 1, 0, 0, 0},
        {{"-bx", "a.qgf"}, 1, 1, 0, 1, 1},
        {{"missing.qgf"}, 1, 0, 0, 0, 1},
        {{}, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        EXPECT_EQ(run(c.args), c.result);
        EXPECT_EQ(isBatchMode(), c.batch);
        EXPECT_EQ(commandLineExitStatus(), c.status);
        EXPECT_EQ(countGraphFrames(), c.windows);
        if (c.result) openDefaultDocument();
        EXPECT_EQ(countGraphFrames(), c.afterDefault);
        // The command line leaves the current directory as it found it.
        EXPECT_EQ(fs::current_path(), fs::path("/"));
        // A batch print without a printer reports that for every graph file.
        const size_t noPrinter = c.batch && c.status ? c.args.size() - 1 : 0;
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>(noPrinter, ids::framework::noPrinterInstalled));
        clearShownMessages();
        closeAllDocumentWindows();
    }
}

// A graph file of no bytes was cut short: it is reported as damaged and
// opens no window, named on the command line as through Open.
TEST_F(CommandLine, AGraphFileOfNoBytesIsReportedDamaged) {
    std::ofstream(dir / "zero.qgf").flush();
    EXPECT_EQ(run({"zero.qgf", "a.qgf"}), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].args.at(0), (dir / "zero.qgf").string());
    EXPECT_EQ(countGraphFrames(), 1);
    EXPECT_EQ(findGraphWindow((dir / "zero.qgf").c_str()), nullptr);
}

// Files that no importer reads are refused by their content, with what
// they are, whatever their names say; no table window stays behind.
TEST_F(CommandLine, FilesNoImporterReadsAreRefusedWithWhatTheyAre) {
    // A ZIP archive of one stored member, as its local header gives it.
    auto zipOf = [](const std::string& member) {
        std::string b("PK\x03\x04\x14\x00\x00\x00\x00\x00", 10);
        b += std::string(16, '\0'); // time, date, CRC and sizes
        b += static_cast<char>(member.size()), b += '\0', b += std::string(2, '\0');
        return b + member + std::string("PK\x05\x06", 4) + std::string(18, '\0');
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* said; // in the message
    };
    const Case cases[] = {
        {"book.xlsx", zipOf("xl/workbook.xml"), "save it as .xls or CSV"},
        {"renamed.csv", zipOf("xl/workbook.xml"), "Office Open XML workbook"},
        {"pack.txt", zipOf("notes.txt"), "a ZIP archive"},
        {"paper.dat", "%PDF-1.4\n1 0 obj\n", "a PDF document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        clearShownMessages();
        EXPECT_EQ(run({c.name}), 1);
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::notTableFile});
        const std::string said = shownMessages()[0].args.at(0);
        EXPECT_NE(said.find((dir / c.name).string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // The window made for the file went with the refusal: no empty table
        // is left behind.
        int tables = 0;
        for (QplWindow* w = nextTableWindow(nullptr); w; w = nextTableWindow(w)) ++tables;
        EXPECT_EQ(tables, 0);
        closeAllDocumentWindows();
    }
}

// An absolute path begins with a slash as a switch does: as the first of
// several arguments it is a file, and the files after it open too.
TEST_F(CommandLine, AnAbsolutePathFirstIsAFileNotASwitch) {
    const std::string first = (dir / "a.qgf").string(), second = (dir / "sub" / "c.qgf").string();
    EXPECT_EQ(run({first, second}), 1);
    EXPECT_EQ(isBatchMode(), 0);
    EXPECT_EQ(countGraphFrames(), 2);
    EXPECT_NE(findGraphWindow(first.c_str()), nullptr);
    EXPECT_NE(findGraphWindow(second.c_str()), nullptr);
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(CommandLine, RelativePathsAreTakenFromTheStartDirectoryAndKeptWhole) {
    ASSERT_EQ(run({"sub/c.qgf"}), 1);
    ASSERT_EQ(countGraphFrames(), 1);
    // The document keeps a name that stays valid once the directory changes.
    QplWindow* frame = findGraphWindow((dir / "sub" / "c.qgf").c_str());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(run({(dir / "sub" / "c.qgf").string()}), 1);
    EXPECT_EQ(countGraphFrames(), 1);
}

TEST_F(CommandLine, ATableFileGoesToTheTableReaderAndAMacroRuns) {
    // "t.qtf" is no table file: the table reader says so and no window stays.
    constexpr RexxTerminalOps kRecorded{.showText = recordTitledBox};
    setRexxTerminalOps(&kRecorded);
    EXPECT_EQ(run({"t.qtf", "m.qcd", "a.qgf"}), 1);
    setRexxTerminalOps(nullptr);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::table::notTableFile, kTitledBoxId}));
    EXPECT_EQ(shownMessages()[0].args.at(0), (dir / "t.qtf").string());
    EXPECT_EQ(shownTitledBoxes(), (std::vector<std::vector<std::string>>{{"REXX SAY:", "hello"}}));
    EXPECT_EQ(countWindows(qpltype::document, kTableWindowKind, 0), 0);
    EXPECT_EQ(countGraphFrames(), 1);
}

TEST_F(CommandLine, AMacroRunsBeforeTheFilesAfterItOpen) {
    setCommandLineOps(&kRecorders);
    EXPECT_EQ(run({"m.qcd", "b.qgf"}), 1);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"macro m.qcd 0", "recent b.qgf"}));
    EXPECT_EQ(countGraphFrames(), 1);
}

TEST_F(CommandLine, BatchPrintingLoadsEachGraphFileHiddenPrintsItAndClosesIt) {
    setCommandLineOps(&kRecorders);
    EXPECT_EQ(run({"/P", "a.qgf", "t.qtf", "missing.qgf", "sub/c.qgf"}), 0);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"print a.qgf -1 0", "print c.qgf -1 0"}));
    EXPECT_EQ(countGraphFrames(), 0);
    EXPECT_EQ(isBatchMode(), 1);
    EXPECT_EQ(commandLineExitStatus(), 0);
    // A print that fails makes the program end with status 1.
    seen.calls.clear();
    seen.printResult = 0;
    EXPECT_EQ(run({"/P", "a.qgf"}), 0);
    EXPECT_EQ(commandLineExitStatus(), 1);
    EXPECT_EQ(countGraphFrames(), 0);
}

TEST_F(CommandLine, TheRecalculateOptionOpensAnExtraWindowOnlyWhileFilesLoad) {
    setCommandLineOps(&kRecorders);
    seen.recalculate = 1;
    EXPECT_EQ(run({"a.qgf"}), 1);
    EXPECT_EQ(countGraphFrames(), 1);
    EXPECT_NE(findGraphWindow((dir / "a.qgf").c_str()), nullptr);
}

TEST_F(CommandLine, ASavedGraphOpensWithItsElementsAndADamagedOneDoesNot) {
    // Saved by the program itself, from a window of its own.
    QplWindow* maker = openGraphWindow("", 0, 1, 0, kInternalOwnerForTest, 0, 0);
    ASSERT_NE(maker, nullptr);
    GraphDocument* made = graphDocumentOf(maker);
    ElementLineAttr line{};
    ElementFillAttr fill{};
    for (int32_t i = 0; i < 3; ++i) {
        const RectParams p{i * 2000, 0, i * 2000 + 1000, 1000, &line, &fill, nullptr};
        ASSERT_NE(createElement(elementtype::rectangle, made, &p), nullptr);
    }
    const std::string saved = (dir / "plan.qgf").string();
    ASSERT_EQ(saveGraphDocument(made, saved.c_str(), 1, 0), 1);
    destroyWindow(maker);
    ASSERT_EQ(countGraphFrames(), 0);

    // Saved under the name given; named in another case on the command
    // line (as scripts of the older platform do), the file opens.
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(run({"plan.QGF"}), 1);
    QplWindow* frame = findGraphWindow(saved.c_str());
    ASSERT_NE(frame, nullptr);
    GraphDocument* opened = graphDocumentOf(frame);
    ASSERT_EQ(countRecords(opened->elements, 1), 3);
    EXPECT_EQ(static_cast<GraphElement*>(getRecord(opened->elements, 3))->bounds.x, 4000);
    EXPECT_EQ(opened->hasFile, 1);
    EXPECT_TRUE(shownMessageIds().empty());

    closeAllDocumentWindows();
    std::ofstream(dir / "bad.qgf") << "not a graph";
    clearShownMessages();
    run({"bad.qgf"});
    EXPECT_EQ(countGraphFrames(), 0);
    EXPECT_EQ(shownMessageIds().size(), 1u);
}

TEST_F(CommandLine, TheDefaultDocumentIsNotOpenedBesideAShownGraph) {
    ASSERT_EQ(run({"a.qgf"}), 1);
    openDefaultDocument();
    openDefaultDocument();
    EXPECT_EQ(countGraphFrames(), 1);
}

TEST_F(CommandLine, FileNamesBeyondAsciiOpenTheFileTheSystemNames) {
    // The system hands arguments over in UTF-8; the program names files in
    // its own code page.
    const fs::path folder = dir / "Messdaten-Gr\xC3\xB6\xC3\x9F"
                                  "e";
    fs::create_directories(folder);
    writeEmptyGraphFile(folder / "Kurve \xC3\xA4.qgf");
    writeEmptyGraphFile(folder / "\xE6\x97\xA5\xE6\x9C\xAC.qgf"); // no character of the code page
    const std::string program = dir.string() + "/Messdaten-Gr\x94\xE1"
                                               "e/Kurve \x84.qgf";
    struct Case {
        std::string arg;
        int32_t windows;
    } cases[] = {
        {(folder / "Kurve \xC3\xA4.qgf").string(), 1},
        {"Messdaten-Gr\xC3\xB6\xC3\x9F"
         "e/Kurve \xC3\xA4.qgf",
         1}, // below the start directory
        {(folder / "\xE6\x97\xA5\xE6\x9C\xAC.qgf").string(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(run({c.arg}), 1);
        EXPECT_EQ(countGraphFrames(), c.windows);
        if (c.windows) {
            EXPECT_NE(findGraphWindow(program.c_str()), nullptr);
        }
        EXPECT_TRUE(shownMessages().empty());
        closeAllDocumentWindows();
    }
}

} // namespace commandline_test

namespace commandline_test {

// A graph file of the older versions, stored as a GEM metafile (written by
// the fixtures' script) with a chart appended behind the "MVG" mark, opens
// from the command line and through File Open with its group, its chart part
// and the chart.
TEST_F(CommandLine, AnOlderGraphFileStoredAsGemOpensWithItsGroupsChartPartsAndChart) {
    const fs::path path = dir / "old.gem";
    fs::copy_file(fs::path(QAVO_FIXTURES) / "io" / "graphics" / "gem" / "oldgraph.gem", path);
    {
        // The chart of key 3, which the file's chart-part tag names.
        const GraphChartOps* charts = getGraphChartOps();
        ASSERT_TRUE(charts && charts->newChart && charts->writeChart);
        Chart* chart = charts->newChart();
        ASSERT_NE(chart, nullptr);
        std::ofstream(path, std::ios::binary | std::ios::app).write("MVG", 4);
        StreamFile stream{};
        ASSERT_EQ(openStream(&stream, path.c_str(), 'a'), 1);
        EXPECT_EQ(charts->writeChart(&stream, chart, 3), 1);
        closeStream(&stream);
        charts->freeChart(chart);
    }
    auto check = [](QplWindow* frame) {
        ASSERT_NE(frame, nullptr);
        GraphDocument* opened = graphDocumentOf(frame);
        ASSERT_EQ(countRecords(opened->elements, 1), 5);
        int32_t groups = 0, parts = 0, key = 0;
        for (int32_t i = 1; i <= 5; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(opened->elements, i));
            groups += e->type == elementtype::group;
            parts += e->type == elementtype::chartPart;
            if (e->type == elementtype::chartPart) key = reinterpret_cast<ChartPartElement*>(e)->chartKey;
        }
        EXPECT_EQ(groups, 1);
        EXPECT_EQ(parts, 1);
        ASSERT_EQ(opened->charts.count, 1);
        // The part belongs to the chart.
        EXPECT_GT(key, 0);
        EXPECT_EQ(key, getFileChartKey(static_cast<Chart*>(getArrayPtr(&opened->charts, 0))));
        EXPECT_EQ(opened->pageWidth, 210000);
    };
    EXPECT_EQ(run({"old.gem"}), 1);
    EXPECT_EQ(countGraphFrames(), 1);
    check(findWindow([](QplWindow* w, void*) -> int32_t { return graphDocumentOf(w) != nullptr; }, nullptr));
    EXPECT_TRUE(shownMessageIds().empty());
    closeAllDocumentWindows();
    check(openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0));
    EXPECT_TRUE(shownMessageIds().empty());
    closeAllDocumentWindows();
}

} // namespace commandline_test

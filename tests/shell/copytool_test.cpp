// The copy tool of graph files with their linked tables in the started
// program: graph files whose charts link QTF files, copied and moved, with
// ambiguous table names, shared tables, an open graph file, targets that
// exist already, missing target directories, links that name no table, and
// bad targets (a read-only directory, a full disk). The log is compared with
// a golden file.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/datastore.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graph/model/file/graphchartops.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/graphsave.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "io/graphics/copytool.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "shell/startup.h"
#include "tests/support/messagebox_double.h"

namespace copytool_test {

namespace fs = std::filesystem;

namespace {

// The owner tag of the maker window, of the windows linksOf opens to read a copy back, and of the
// window that holds a graph file open in the refusal test.
constexpr int32_t kInternalOwner = -1;

// The chart records of these graph files: the key and the table links of
// the chart, enough for the copy tool, which only reads and turns links.
Chart* newLinkChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (chart) initChart(chart);
    return chart;
}
// Gives a chart one link for each name, in order, and returns 0 with the chart unchanged when the
// array cannot be allocated. The array pointer is replaced without freeing an earlier array, so
// the chart should have no links yet.
int16_t setLinks(Chart* chart, const std::vector<std::string>& names) {
    const auto n = static_cast<int16_t>(names.size());
    // An empty list still asks for one element, so a null result means a failed allocation and not
    // a request for zero bytes.
    auto* links = static_cast<DataLink*>(allocMem(static_cast<int32_t>(sizeof(DataLink) * std::max<size_t>(n, 1))));
    if (!links) return 0;
    for (int16_t i = 0; i < n; ++i) {
        // The name starts as null, so setString does not meet whatever the new memory held.
        links[i] = DataLink{nullptr, -1, -1};
        setString(&links[i].fileName, names[static_cast<size_t>(i)].c_str());
    }
    chart->dataStore.links = links;
    chart->dataStore.linkCount = n;
    return 1;
}
// The record is the key, the link count and then each file name as a C string. A chart with one
// link is written as key, 1, name. The first write that fails ends the record with 0, so the
// caller learns of it. The key comes from the argument, not from the chart's checkValue.
int writeLinkChart(StreamFile* stream, const Chart* chart, int32_t key) {
    if (!writeInt32(stream, key) || !writeInt16(stream, chart->dataStore.linkCount)) return 0;
    for (int16_t i = 0; i < chart->dataStore.linkCount; ++i)
        if (!writeCString(stream, chart->dataStore.links[i].fileName)) return 0;
    return 1;
}
// Reads the fields in the order writeLinkChart puts them down; a change to one needs the same
// change in the other. The chart is touched only after the whole record has been read.
int readLinkChart(Chart* chart, StreamFile* stream) {
    int32_t key = 0;
    int16_t n = 0;
    // The count is checked before it drives the loop: a negative one or one above 100 fails the
    // read, as a short file does.
    if (!readInt32(stream, &key) || !readInt16(stream, &n) || n < 0 || n > 100) return 0;
    std::vector<std::string> names;
    for (int16_t i = 0; i < n; ++i) {
        char name[kMaxPath];
        if (!readCString(stream, name, sizeof name)) return 0;
        names.emplace_back(name);
    }
    // The key lives in checkValue, the field that getChartKey and setChartKey below use.
    chart->checkValue = key;
    return setLinks(chart, names);
}
// SetUp installs this table before the first graph window is opened, so graph files in these tests
// are saved and read with the short link record instead of full chart data.
const GraphChartOps kLinkChartOps{
    .newChart = newLinkChart,
    .freeChart = [](Chart* chart) { freeChart(chart, 1); },
    .readChart = readLinkChart,
    .writeChart = writeLinkChart,
    .getChartKey = [](const Chart* chart) { return chart->checkValue; },
    .setChartKey = [](Chart* chart, int32_t key) { chart->checkValue = key; },
};

// A file that cannot be opened gives an empty string, just as an empty file does. Tests that ask
// whether a file is there use fs::exists instead.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Chart* chartAt(GraphDocument* d, int32_t i) { return static_cast<Chart*>(getArrayPtr(&d->charts, i)); }

// Runs each test in a started program with its own scratch directory. One maker window with two
// charts serves for all source files: saveGraph sets the two links and saves, stateFor describes a
// run into graphs and tables, and after runCopyTool the tests look at the state, the log, the
// recorded messages and, through linksOf, the links inside the copies.
class CopyTool : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-copytool-" + std::to_string(std::random_device{}()));
    fs::path graphs = dir / "graphs", tables = dir / "tables", src = dir / "src";
    QplWindow* maker = nullptr; // a graph window with two charts, saved under every graph's name

    // The environment is set before startProgram, so the program starts with the scratch
    // configuration. The recorder is installed after it and before anything here can show a
    // message.
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        for (const fs::path& p : {graphs, tables, src, dir / "t1", dir / "t2"}) fs::create_directories(p);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        // The tables below hold plain text and no table data, so loading a graph is kept from
        // recalculating its charts from them.
        graphPreferences().recalculateAfterLoad = 0;
        setMessageAnswer(0);
        // The tables the charts link to.
        std::ofstream(dir / "t1" / "Data.QTF") << "first table";
        // The same name as in t1 but for its case, in another directory: both would land in one
        // target directory, which is the ambiguity the first test needs.
        std::ofstream(dir / "t2" / "data.qtf") << "second table, same name";
        std::ofstream(dir / "t1" / "Other.QTF") << "other table";
        // A graph window with two charts, whose links each graph file sets.
        setGraphChartOps(&kLinkChartOps);
        maker = openGraphWindow("", 0, 1, 0, kInternalOwner, 0, 0);
        ASSERT_NE(maker, nullptr);
        for (int i = 0; i < 2; ++i) {
            Chart* chart = newLinkChart();
            ASSERT_NE(chart, nullptr);
            // One empty link for each chart makes the slot links[0] that saveGraph fills later.
            ASSERT_EQ(setLinks(chart, {""}), 1);
            // The array holds Chart pointers, so the address of the pointer is passed.
            appendArrayItem(&graphDocumentOf(maker)->charts, &chart);
        }
        // Messages from the start and the setup are dropped, so a test can compare the full list
        // with what its own run shows.
        clearShownMessages();
    }
    // The windows go first, while the chart functions their documents were made with are still
    // installed and the program is still running.
    void TearDown() override {
        for (QplWindow* w = lastGraphWindow(); w; w = lastGraphWindow()) {
            // With the flag cleared the document counts as unchanged, so closing it has no changes
            // to ask about.
            graphDocumentOf(w)->modified = 0;
            destroyWindow(w);
            win::test::processPending();
        }
        setGraphChartOps(nullptr);
        endProgram();
        setMessageAnswer(0);
        std::error_code ignored;
        // A test that breaks off early can leave this directory without write permission, and then
        // its files could not be removed.
        fs::permissions(graphs, fs::perms::all, ignored);
        fs::remove_all(dir, ignored);
    }
    // Walks the window list by index up to the first null and keeps the last graph window found,
    // or null. The teardown loop searches afresh after each destroyed window, as the indexes may
    // have shifted.
    static QplWindow* lastGraphWindow() {
        QplWindow* found = nullptr;
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
            if (w->type == qpltype::document && w->kindCode == kGraphWindowKind) found = w;
        return found;
    }
    // Saves the maker's graph under `name` in src with its two charts
    // linking `first` and `second`.
    std::string saveGraph(const std::string& name, const std::string& first, const std::string& second) {
        GraphDocument* d = graphDocumentOf(maker);
        EXPECT_EQ(setString(&chartAt(d, 0)->dataStore.links[0].fileName, first.c_str()), 1);
        EXPECT_EQ(setString(&chartAt(d, 1)->dataStore.links[0].fileName, second.c_str()), 1);
        const std::string path = (src / name).string();
        EXPECT_EQ(saveGraphDocument(d, path.c_str(), 1, 0), 1);
        // The maker shows no file: the saved one is not open in a window.
        d->fileName[0] = '\0';
        return path;
    }
    std::string table(const char* sub, const char* name) const { return (dir / sub / name).string(); }
    // A text that stands in a link in place of a table's file name. The tool has to carry such a
    // link into the copy unchanged; the text comes from the resources, so the tests follow its
    // wording.
    static std::string leftAlone() { return getResString(ids::graph::copyToolDataInChart); }
    static std::string noTable() { return getResString(ids::graph::copyToolNoTable); }

    // The state for a run over the given source files. By default an ambiguous table name stops
    // the run. Whether files are copied or moved is not part of the state but the second argument
    // of runCopyTool, 0 or 1.
    CopyToolState stateFor(std::vector<std::string> files, int16_t stop = 1) {
        CopyToolState s{};
        s.files = std::move(files);
        std::snprintf(s.graphTarget, sizeof s.graphTarget, "%s", graphs.c_str());
        std::snprintf(s.tableTarget, sizeof s.tableTarget, "%s", tables.c_str());
        s.stopOnAmbiguous = stop;
        s.current = -1;
        return s;
    }
    // The log lies in the target directory of the graph files, also after a run that copied none
    // of them.
    std::string log() const { return readFile(graphs / kCopyToolLogName); }
    // The table links of a copied graph file, read back from the file.
    std::vector<std::string> linksOf(const fs::path& path) {
        // A file that does not open gives an empty list, which fails the comparison with the
        // expected links. The links come chart by chart, so a file from saveGraph gives its first
        // name and then its second.
        QplWindow* frame = openGraphWindow(path.c_str(), 0, 0, 0, kInternalOwner, 0, 0);
        std::vector<std::string> out;
        if (!frame) return out;
        GraphDocument* d = graphDocumentOf(frame);
        for (int32_t c = 0; c < d->charts.count; ++c) {
            const ChartDataStore& store = chartAt(d, c)->dataStore;
            for (int16_t i = 0; i < store.linkCount; ++i) out.emplace_back(store.links[i].fileName);
        }
        // The names are copied by now. The window must not stay, since the tool refuses a graph
        // file that is open.
        destroyWindow(frame);
        return out;
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST_F(CopyTool, AmbiguousTableNamesStopTheRunWhenAsked) {
    const std::string a = saveGraph("a.QGF", table("t1", "Data.QTF"), leftAlone());
    const std::string b = saveGraph("b.QGF", table("t2", "data.qtf"), leftAlone());
    // The stopping run comes first: it must leave no a.QGF behind, which could not be seen after a
    // run that had copied it.
    for (int16_t stop : {1, 0}) {
        SCOPED_TRACE(stop);
        CopyToolState s = stateFor({a, b}, stop);
        // The result is 1 even for a run that stops on an error; the error shows in s.error and in
        // the log. A cancelled run returns 0, as the test of missing directories shows.
        EXPECT_EQ(runCopyTool(&s, 0), 1);
        const std::string text = log();
        EXPECT_TRUE(contains(text, "\r\nAmbiguous names of table files in QGF-file:\r\n" + b +
                                       "\r\nName of table file:\r\n" + table("t1", "Data.QTF") +
                                       "\r\nName of table file:\r\n" + table("t2", "data.qtf") + "\r\n"))
            << text;
        EXPECT_TRUE(contains(text, "Error: Ambiguous file names of table files!"));
        // The second pass expects this sentence to be absent, so a run must not add to the log of
        // the run before it.
        EXPECT_EQ(contains(text, "No QGF files copied/moved!"), stop == 1);
        EXPECT_EQ(fs::exists(graphs / "a.QGF"), stop == 0);
        EXPECT_EQ(s.error, stop);
    }
}

TEST_F(CopyTool, ATableOfTwoGraphsIsCopiedOnceAndTheLogMatchesTheGoldenFile) {
    const std::string a = saveGraph("a.QGF", table("t1", "Data.QTF"), leftAlone());
    const std::string b = saveGraph("b.QGF", table("t1", "Data.QTF"), table("t1", "Other.QTF"));
    CopyToolState s = stateFor({a, b});
    EXPECT_EQ(runCopyTool(&s, 0), 1);
    // Only graph files are counted: two here, although two tables were copied as well.
    EXPECT_EQ(s.copiedCount, 2);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(readFile(tables / "Data.QTF"), "first table");
    EXPECT_EQ(readFile(tables / "Other.QTF"), "other table");
    EXPECT_TRUE(shownMessageIds().empty());
    // The log, with the scratch directory written as "<dir>".
    std::string text = log();
    // The search starts at the front again after each replacement and ends because the inserted
    // text does not contain the path.
    for (size_t at = text.find(dir.string()); at != std::string::npos; at = text.find(dir.string()))
        text.replace(at, dir.string().size(), "<dir>");
    EXPECT_EQ(text, readFile(fs::path(QAVO_FIXTURES) / "copytool" / "copied_log.txt"));
    // The copies link the copied tables; the link without a table stays.
    EXPECT_EQ(linksOf(graphs / "a.QGF"), (std::vector<std::string>{(tables / "Data.QTF").string(), leftAlone()}));
    EXPECT_EQ(linksOf(graphs / "b.QGF"),
              (std::vector<std::string>{(tables / "Data.QTF").string(), (tables / "Other.QTF").string()}));
    // The sources are untouched.
    EXPECT_EQ(linksOf(a), (std::vector<std::string>{table("t1", "Data.QTF"), leftAlone()}));
}

TEST_F(CopyTool, LinksThatNameNoTableAreLeftAlone) {
    const std::string a = saveGraph("a.QGF", leftAlone(), noTable());
    CopyToolState s = stateFor({a});
    EXPECT_EQ(runCopyTool(&s, 0), 1);
    EXPECT_EQ(s.copiedCount, 1);
    EXPECT_TRUE(contains(log(), "Analyze: No errors!\r\n"));
    EXPECT_TRUE(contains(log(), "No linked table found.\r\n"));
    EXPECT_EQ(linksOf(graphs / "a.QGF"), (std::vector<std::string>{leftAlone(), noTable()}));
}

TEST_F(CopyTool, AMissingTableStopsTheRun) {
    // SetUp makes no table of this name.
    const std::string a = saveGraph("a.QGF", table("t1", "Gone.QTF"), leftAlone());
    CopyToolState s = stateFor({a});
    EXPECT_EQ(runCopyTool(&s, 0), 1);
    EXPECT_TRUE(contains(log(), "The following linked tables could not be opened:\r\nQGF file:\r\n" + a +
                                    "\r\nTable file:\r\n" + table("t1", "Gone.QTF") + "\r\n"));
    EXPECT_TRUE(contains(log(), "\r\nNo QGF files copied/moved"));
    EXPECT_FALSE(fs::exists(graphs / "a.QGF"));
    EXPECT_EQ(s.error, 1);
}

TEST_F(CopyTool, AGraphFileOpenInAWindowIsRefusedAndNothingIsCopied) {
    const std::string a = saveGraph("a.QGF", table("t1", "Data.QTF"), leftAlone());
    const std::string b = saveGraph("b.QGF", table("t1", "Other.QTF"), leftAlone());
    // The window stays open during the run and is closed in TearDown.
    QplWindow* open = openGraphWindow(b.c_str(), 0, 0, 0, kInternalOwner, 0, 0);
    ASSERT_NE(open, nullptr);
    CopyToolState s = stateFor({a, b});
    EXPECT_EQ(runCopyTool(&s, 0), 1);
    EXPECT_TRUE(contains(log(), "Error reading file:\r\n" + b +
                                    "\r\nThis QGF file is currently open in Qavo! Close this file to copy it.\r\n"
                                    "No files copied"));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::fileCannotOpen);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{b});
    // The first file, a, is free and comes before the open one, yet it is not copied: one refused
    // file has to hold back the whole run before any copy is made.
    EXPECT_FALSE(fs::exists(graphs / "a.QGF"));
    EXPECT_FALSE(fs::exists(tables / "Data.QTF"));
}

TEST_F(CopyTool, MoveTakesTheGraphFilesAwayAndLeavesTheTables) {
    const std::string a = saveGraph("a.QGF", table("t1", "Data.QTF"), leftAlone());
    CopyToolState s = stateFor({a});
    EXPECT_EQ(runCopyTool(&s, 1), 1);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(graphs / "a.QGF"));
    EXPECT_TRUE(fs::exists(dir / "t1" / "Data.QTF")) << "tables are copied, never moved";
    EXPECT_TRUE(fs::exists(tables / "Data.QTF"));
    EXPECT_TRUE(contains(log(), "Source file (QGF) deleted\r\n"));
}

TEST_F(CopyTool, ExistingTargetsAreReplacedOnlyWhenTheUserSaysSo) {
    const std::string a = saveGraph("a.QGF", table("t1", "Data.QTF"), leftAlone());
    const std::string b = saveGraph("b.QGF", table("t1", "Other.QTF"), leftAlone());
    struct Case {
        const char* what;
        int16_t answer;
        bool replaced;
    };
    // Declined comes first, because the accepted move deletes the sources that both passes need.
    const Case cases[] = {{"declined", 0, false}, {"accepted", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(graphs / "a.QGF") << "old graph";
        std::ofstream(tables / "Other.QTF") << "old table";
        // The declined pass still copies b.QGF. Left in place, it would bring a third question in
        // the next pass.
        fs::remove(graphs / "b.QGF");
        clearShownMessages();
        setMessageAnswer(c.answer);
        CopyToolState s = stateFor({a, b});
        EXPECT_EQ(runCopyTool(&s, 1), 1);
        // The graph target and the same-named table were both asked about.
        EXPECT_EQ(shownMessageIds(),
                  (std::vector<StringId>{ids::graph::replaceGraphFileAsk, ids::graph::replaceGraphFileAsk}));
        EXPECT_EQ(readFile(graphs / "a.QGF") == "old graph", !c.replaced);
        EXPECT_EQ(readFile(tables / "Other.QTF") == "old table", !c.replaced);
        // The next file was copied either way.
        EXPECT_TRUE(fs::exists(graphs / "b.QGF"));
        // A source goes only after "Result: Ok" for it and its tables.
        EXPECT_EQ(fs::exists(a), !c.replaced);
        // When declined, the graph b itself is copied, but its table Other.QTF is not, and that
        // alone keeps the source.
        EXPECT_EQ(fs::exists(b), !c.replaced);
        if (!c.replaced) {
            EXPECT_TRUE(contains(log(), "\r\nQavo-graphics file " + (graphs / "a.QGF").string() +
                                            "\r\nalready exists. User decided not to overwrite."));
            EXPECT_TRUE(contains(log(), "Source file (QGF) kept\r\n"));
        } else {
            EXPECT_TRUE(contains(log(), " File already existed! User decided to overwrite. Result: Ok"));
        }
    }
}

TEST_F(CopyTool, MissingTargetDirectoriesAreMadeWhenTheUserAgrees) {
    const std::string a = saveGraph("a.QGF", table("t1", "Data.QTF"), leftAlone());
    CopyToolState s = stateFor({a});
    const fs::path newGraphs = dir / "new graphs", newTables = dir / "new tables";
    std::snprintf(s.graphTarget, sizeof s.graphTarget, "%s", newGraphs.c_str());
    std::snprintf(s.tableTarget, sizeof s.tableTarget, "%s", newTables.c_str());
    setMessageAnswer(0);
    EXPECT_EQ(runCopyTool(&s, 0), 0) << "cancelled";
    EXPECT_FALSE(fs::exists(newGraphs));
    clearShownMessages();
    setMessageAnswer(1);
    // The same state is used again after the cancelled run, so cancelling must leave it fit for
    // another run.
    EXPECT_EQ(runCopyTool(&s, 0), 1);
    EXPECT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::graph::createDirectoryAsk, ids::graph::createDirectoryAsk}));
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{newGraphs.string()});
    EXPECT_TRUE(fs::exists(newGraphs / "a.QGF"));
    EXPECT_TRUE(fs::exists(newTables / "Data.QTF"));
}

TEST_F(CopyTool, BadTargetsAreReportedAndLeaveNoPartialFile) {
    const std::string a = saveGraph("a.QGF", table("t1", "Data.QTF"), leftAlone());
    std::ofstream(graphs / "a.QGF") << "old graph";
    struct Case {
        const char* name;
        StringId message;
    };
    const Case cases[] = {{"read-only directory", ids::graph::fileReadOnly}, {"full disk", ids::graph::fileNotSaved}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool full = c.message == ids::graph::fileNotSaved;
        if (full) fs::remove(graphs / kCopyToolLogName);
        // The child takes on a file size limit or gives up its user rights, neither of which may
        // reach the tests that follow. Its messages and state are lost to the parent, so the
        // verdict travels in the exit status.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            clearShownMessages();
            setMessageAnswer(1); // replace the old graph
            if (full) {
                // A file may not grow beyond 100 bytes: the graph file needs more.
                std::signal(SIGXFSZ, SIG_IGN);
                // Both the soft and the hard limit are 100 bytes. As the signal is ignored, a
                // write beyond them fails with an error the tool can report, instead of ending the
                // child.
                const rlimit small{100, 100};
                setrlimit(RLIMIT_FSIZE, &small);
            } else {
                // The mode is changed while the child still has the right to do so.
                chmod(graphs.c_str(), 0555);
                // Root may write despite the mode bits, so the child becomes an unprivileged user.
                // The group goes first, because after seteuid the right to change it is gone.
                // Status 20 tells that the switch failed.
                if (setegid(65534) != 0 || seteuid(65534) != 0) _exit(20);
            }
            CopyToolState s = stateFor({a});
            runCopyTool(&s, 1);
            const std::vector<StringId> seen = shownMessageIds();
            const bool reported = std::find(seen.begin(), seen.end(), c.message) != seen.end();
            // Status 0 means the expected message was shown and no graph was copied. Otherwise the
            // status is 10 plus the number of messages, for example 12 after two. With _exit the
            // child skips the exit handlers and buffered output it inherited from the test
            // program.
            _exit(reported && s.copiedCount == 0 ? 0 : 10 + static_cast<int>(seen.size()));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Write permission returns before the checks, so the next case and the cleanup can work in
        // the directory.
        chmod(graphs.c_str(), 0755);
        // A child ended by a signal has no exit status to compare.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Replacing was agreed to, yet the old graph has to survive whole when the new one cannot
        // be written.
        EXPECT_EQ(readFile(graphs / "a.QGF"), "old graph");
        EXPECT_TRUE(fs::exists(a)) << "a move keeps a source whose copy failed";
        // Only the old graph and the log may be there, so a temporary or half-written file under
        // any other name fails the test.
        for (const auto& e : fs::directory_iterator(graphs))
            EXPECT_TRUE(e.path().filename() == "a.QGF" || e.path().filename() == kCopyToolLogName)
                << "left behind: " << e.path();
    }
}

} // namespace copytool_test

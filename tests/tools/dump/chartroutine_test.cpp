// chartdump's routine mode end to end: each case runs the program on a text
// fixture of tests/fixtures/chart/routines and compares what it prints with
// the golden file beside it (QAVO_WRITE_GOLDEN=1 rewrites the goldens); the
// --png picture of every primitive kind is compared with its golden picture.
#include <cctype>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <cerrno>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gpi/surface.h"

namespace {

namespace fs = std::filesystem;

const std::string kRoutines = QAVO_FIXTURES "/chart/routines/";

struct ToolRun {
    int status;
    std::string out;
};

// Runs chartdump with the arguments (each quoted for the shell), a program
// of its own.
ToolRun runChartdumpAlone(const std::vector<std::string>& args) {
    std::string command = QAVO_BINARY_DIR "/tools/dump/chartdump";
    for (const std::string& a : args) {
        std::string quoted = "'";
        for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " " + quoted + "'";
    }
    command += " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, {}};
    if (!pipe) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The `chartdump --serve` of this test program: started by the first run and
// kept to the program's end, it forks a fresh chartdump for every run after
// doing its set-up once, so that a run costs the routine and not the start
// of the sanitized program. A run answers as one of its own would: the same
// exit status and the same output, standard output and error together.
class ChartdumpServer {
public:
    ChartdumpServer() = default;
    ChartdumpServer(const ChartdumpServer&) = delete;
    ChartdumpServer& operator=(const ChartdumpServer&) = delete;
    ~ChartdumpServer() { stop(); }

    // False when the server cannot take the command; the caller then runs
    // the program alone.
    bool run(const std::vector<std::string>& args, ToolRun* run) {
        std::string request = std::to_string(args.size()) + "\n";
        for (const std::string& a : args) {
            if (a.find('\n') != std::string::npos) return false;
            request += a + "\n";
        }
        if (fd < 0 && !start()) return false;
        std::string head;
        if (!sendAll(request) || !readLine(&head)) {
            stop();
            return false;
        }
        int status = 0;
        size_t size = 0;
        if (std::sscanf(head.c_str(), "%d %zu", &status, &size) != 2 || !readBytes(size, &run->out)) {
            stop();
            return false;
        }
        run->status = status;
        return true;
    }

private:
    bool start() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        const char* program = QAVO_BINARY_DIR "/tools/dump/chartdump";
        pid = fork();
        if (pid == 0) {
            dup2(ends[1], 0);
            dup2(ends[1], 1);
            execl(program, program, "--serve", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            return false;
        }
        fd = ends[0];
        buffered.clear();
        return true;
    }

    void stop() {
        if (fd >= 0) close(fd); // the server ends at the end of its input
        fd = -1;
        if (pid > 0) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }
        pid = -1;
    }

    bool sendAll(const std::string& data) {
        size_t at = 0;
        while (at < data.size()) {
            const ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }

    bool fill() {
        char chunk[65536];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buffered.append(chunk, static_cast<size_t>(n));
            return true;
        }
    }

    bool readLine(std::string* line) {
        size_t end = 0;
        while ((end = buffered.find('\n')) == std::string::npos)
            if (!fill()) return false;
        *line = buffered.substr(0, end);
        buffered.erase(0, end + 1);
        return true;
    }

    bool readBytes(size_t size, std::string* out) {
        while (buffered.size() < size)
            if (!fill()) return false;
        out->assign(buffered, 0, size);
        buffered.erase(0, size);
        return true;
    }

    pid_t pid = -1;
    int fd = -1;
    std::string buffered;
};

// The program's one server.
ChartdumpServer& chartdumpServer() {
    // Global: one server for all the cases of the program.
    static ChartdumpServer server;
    return server;
}

// Runs chartdump with the arguments: through the program's server, or alone
// when the server cannot take them.
ToolRun runChartdump(const std::vector<std::string>& args) {
    ToolRun run{-1, {}};
    if (chartdumpServer().run(args, &run)) return run;
    return runChartdumpAlone(args);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GoldenCase {
    const char* golden;
    const char* fixture;
    std::vector<std::string> routine; // the routine and its arguments
};

const GoldenCase kCases[] = {
    {"emit-quad", "emit", {"emitQuad", "0", "0", "0", "10", "0", "0", "10", "10", "0", "0", "10", "0"}},
    {"emit-line-reversed", "emit", {"emitLine", "1", "2", "3", "4", "5", "6"}},
    {"emit-clipped-quad",
     "emit",
     {"emitClippedQuad", "0", "0", "0", "100", "0", "0", "100", "100", "10", "0", "100", "10", "50", "1"}},
    {"emit-arc-angles", "emit", {"emitEllipseArc", "100", "200", "0", "30", "20", "-1", "-900", "2"}},
    {"emit-text-455",
     "emit",
     {"emitText", "100", "200", "0", "993", "93", "\"/p{12000}Hall\\xE9/fo{Courier}!\"", "sans", "0x20", "455",
      "null"}},
    {"emit-marker-7", "emit", {"emitMarker", "100", "200", "300", "7"}},
    {"emit-trapezoid-waves", "emit", {"emitTrapezoidOutline", "100", "40", "20", "0", "50", "0", "1", "1"}},
    {"emit-box", "emit", {"emitBox", "0", "0", "0", "10", "20", "30"}},
    {"emit-polygon-closed",
     "emit",
     {"emitPointPrimitive", "7", "1", "0", "0", "0", "0", "5", "0", "0", "0", "5", "5", "0", "0"}},
    {"emit-polyline-one-point", "emit", {"emitPointPrimitive", "5", "0", "3", "4", "5", "0"}},
    {"emit-measuring", "measuring", {"emitLine", "0", "0", "0", "5", "5", "5"}},
    {"fit-text-box-not-text", "emit", {"fitTextBox", "1", "60", "0", "30", "3"}},
    {"set-draw-flags-clear", "emit", {"setDrawFlags", "0x200"}},
    {"element-id-axis-part", "emit", {"setElementId", "1", "9"}},
    {"register-curve", "emit", {"registerCurveElement", "3", "0x40"}},
    {"register-legend-off", "emit", {"registerElement", "22000", "0", "0", "0", "0"}},
    {"check-axis-scale-reset", "axes", {"checkAxisScale", "4", "\"L Y\""}},
    {"compute-axis-scale-reversed", "axes", {"computeAxisScale", "1"}},
    {"compute-axis-scale-flat", "axes", {"computeAxisScale", "20"}},
    {"axis-end-coords", "axes", {"setAxisEndCoords", "4", "1"}},
    {"axis-chain-flags", "axes", {"setAxisChainFlags", "6", "0x08", "1"}},
    {"column-type-range", "store", {"getColumnTypeRange", "1", "0"}},
    {"column-mean-two-values", "store", {"getColumnMeanStdDev", "4", "4"}},
    {"axis-date-formats", "store", {"collectAxisDateFormats", "1", "2"}},
    // Autoscaling, cells a log axis cannot show, deviation columns and the
    // overflow of drawing coordinates.
    {"autoscale-bottom-x", "autoscale", {"autoscaleAxis", "1"}},
    {"autoscale-left-y-zero", "autoscale", {"autoscaleAxis", "4"}},
    {"autoscale-equal-limits", "autoscale", {"autoscaleAxis", "2"}},
    {"log-cells-cleared", "log-cells", {"checkColumnsForLogAxis", "1"}},
    {"log-cells-linear-kept", "log-cells", {"checkColumnsForLogAxis", "8"}},
    {"deviations-two-for-three", "deviations", {"collectYDeviationColumns", "0", "3"}},
    {"drawing-coord-overflow", "emit", {"toDrawingCoord", "300000"}},
    {"merge-x-date-formats", "store", {"mergeXDateFormats", "1"}},
    // Curve data to clipped polylines, from the data store to primitives.
    {"curve-linear-gaps-broken", "curves", {"drawCurve", "1", "1", "0"}},
    {"curve-linear-gaps-joined", "curves", {"drawCurve", "1", "0", "0"}},
    {"curve-linear-wrapped-number", "curves", {"drawCurve", "33", "1", "0"}},
    {"curve-linear-differentiated", "curves", {"drawCurve", "2", "1", "0"}},
    {"curve-log", "curves-log", {"drawCurve", "1", "1", "0"}},
    {"curve-reversed", "curves-reversed", {"drawCurve", "1", "1", "0"}},
    {"curve-polar-broken", "curves-polar", {"drawCurve", "1", "1", "0"}},
    {"curve-polar-clamped", "curves-polar", {"drawCurve", "2", "1", "0"}},
    {"curve-load-rows-log", "curves-log", {"loadCurveRows", "1"}},
    {"curve-load-compact", "curves", {"loadCurveArrays", "2", "0", "0", "0", "0"}},
    {"curve-map-pulled", "curves", {"mapCurvePoint", "300000", "5", "1", "4", "0"}},
    {"curve-clip-segment", "curves", {"clipSegmentToBox", "0", "50000", "200000", "50000", "4"}},
    {"curve-position-to-value", "curves", {"axisPositionToValue", "1", "3", "1"}},
    {"curve-bad-data", "curves-bad", {"drawCurve", "40", "1", "0"}},
    {"curve-empty-store", "curves-empty", {"drawCurve", "1", "1", "0"}},
    // The axis passes of a computation: ranges, placement, scale checks and
    // the axes drawn, on the charts a user meets.
    {"axes-both-y", "axes-both-y", {"runAxisPasses", "1", "1"}},
    {"axes-date-x", "axes-date-x", {"runAxisPasses", "1", "1"}},
    {"axes-log-y", "axes-log-y", {"runAxisPasses", "1", "1"}},
    {"axes-log-y-zero", "axes-log-y-zero", {"runAxisPasses", "1", "0"}},
    {"axes-hundred", "axes-hundred", {"runAxisPasses", "1", "1"}},
    {"axes-box", "axes-box", {"runAxisPasses", "1", "1"}},
    {"axes-3d-line", "axes-3d-line", {"runAxisPasses", "1", "1"}},
    {"axes-3d-turned", "axes-3d-turned", {"runAxisPasses", "1", "1"}},
    {"axes-polar", "axes-polar", {"runAxisPasses", "1", "1"}},
    {"axes-chained-x", "axes-chained-x", {"runAxisPasses", "1", "1"}},
    {"axes-angle-z-negative", "axes-angle-z-negative", {"runAxisPasses", "1", "1"}},
    {"axes-profile", "axes-profile", {"runAxisPasses", "1", "1"}},
    {"axes-chained-shared", "axes-chained-shared", {"runAxisPasses", "1", "1"}},
    // Whole computations: the column check and makeDiagram.
    {"diagram-both-y", "diagram-both-y", {"makeDiagram"}},
    {"diagram-scatter-dev", "diagram-scatter-dev", {"makeDiagram"}},
    {"diagram-stacked", "diagram-stacked", {"makeDiagram"}},
    {"diagram-stacked-empty", "diagram-stacked-empty", {"makeDiagram"}},
    {"diagram-hundred", "diagram-hundred", {"makeDiagram"}},
    {"diagram-date-x", "diagram-date-x", {"makeDiagram"}},
    {"diagram-log-y", "diagram-log-y", {"makeDiagram"}},
    {"diagram-profile", "diagram-profile", {"makeDiagram"}},
    {"diagram-3d-line", "diagram-3d-line", {"makeDiagram"}},
    {"diagram-polar", "diagram-polar", {"makeDiagram"}},
    {"diagram-chained-x", "diagram-chained-x", {"makeDiagram"}},
    {"diagram-chain-on-x", "diagram-chain-on-x", {"makeDiagram"}},
    {"diagram-rows", "diagram-rows", {"makeDiagram"}},
    {"diagram-log-cells", "diagram-log-cells", {"makeDiagram"}},
    {"diagram-interval", "diagram-interval", {"makeDiagram"}},
    {"diagram-box-plot", "diagram-box-plot", {"makeDiagram"}},
    {"diagram-high-low", "diagram-high-low", {"makeDiagram"}},
    {"diagram-pairs", "diagram-pairs", {"makeDiagram"}},
    {"diagram-stacked-areas", "diagram-stacked-areas", {"makeDiagram"}},
    {"diagram-3d-bands", "diagram-3d-bands", {"makeDiagram"}},
    {"diagram-rows-beside", "diagram-rows-beside", {"makeDiagram"}},
    {"diagram-bar-labels", "diagram-bar-labels", {"makeDiagram"}},
    // Charts whose data the installed analyses replace for the computation.
    {"diagram-fft-spectrum", "diagram-fft-spectrum", {"makeDiagram"}},
    {"diagram-fourier", "diagram-fourier", {"makeDiagram"}},
    {"diagram-periodogram", "diagram-periodogram", {"makeDiagram"}},
    // A star chart's result table, through the computation the program runs.
    {"star-result", "star-result", {"makeDiagram"}},
};

// A test's readable name: the golden's name with every character that is no
// letter or digit made an underscore.
std::string caseName(std::string name) {
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// One test per golden, so that the shards of the program share them out.
class RoutineOutput : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(RoutineOutput, MatchesItsGolden) {
    const GoldenCase& c = GetParam();
    const bool write = std::getenv("QAVO_WRITE_GOLDEN") != nullptr;
    std::vector<std::string> args = {kRoutines + c.fixture + ".txt"};
    args.insert(args.end(), c.routine.begin(), c.routine.end());
    const ToolRun run = runChartdump(args);
    EXPECT_EQ(run.status, 0) << c.golden << ": " << run.out;
    // A computation leaves the store byte for byte as it came in.
    if (c.routine[0] == "makeDiagram") {
        EXPECT_EQ(run.out.find('\n'), run.out.find(" store kept\n") + 11) << c.golden << ": " << run.out;
    }
    const std::string golden = kRoutines + c.golden + ".golden";
    if (write) std::ofstream(golden, std::ios::binary) << run.out;
    EXPECT_EQ(run.out, readFile(golden)) << c.golden;
}

INSTANTIATE_TEST_SUITE_P(ChartdumpRoutine, RoutineOutput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return caseName(info.param.golden); });

// A command the server runs answers as the program run on its own: the same
// exit status and the same output, for a routine, a refused fixture, a
// picture that cannot be written, the list of routines, a record and bad
// arguments.
TEST(ChartdumpRoutine, TheServerAnswersAsARunOfItsOwn) {
    const std::string emit = kRoutines + "emit.txt";
    const std::vector<std::string> commands[] = {
        {emit, "emitText", "100", "200", "0", "993", "93", "\"/p{12000}Hall\\xE9/fo{Courier}!\"", "sans", "0x20", "455",
         "null"},
        {kRoutines + "diagram-both-y.txt", "makeDiagram"},
        {kRoutines + "no-such-fixture.txt", "emitLine", "1", "2", "3", "4", "5", "6"},
        {"--png", "/nonexistent-folder/picture.png", emit, "emitLine", "1", "2", "3", "4", "5", "6"},
        {emit, "noSuchRoutine"},
        {"routines"},
        {"record", QAVO_FIXTURES "/chart/v79.rec"},
        {},
    };
    for (const std::vector<std::string>& args : commands) {
        std::string trace = "chartdump";
        for (const std::string& a : args) trace += " " + a;
        SCOPED_TRACE(trace);
        ToolRun served{-1, {}};
        ASSERT_TRUE(chartdumpServer().run(args, &served));
        const ToolRun alone = runChartdumpAlone(args);
        EXPECT_EQ(served.status, alone.status);
        EXPECT_EQ(served.out, alone.out);
    }
}

// Value labels at every placement, upright and turned by 900: the dumps of
// the label primitive and the fields that changed.
struct Placement {
    const char* name;
    const char* options;
    const char* height; // of the bar for the fit test
    const char* text;
    const char* combine;
};

const Placement kPlacements[] = {
    {"none", "0x81", "0", "null", "0"},
    {"plot-bottom", "0x83", "0", "null", "0"},
    {"above", "0x91", "0", "null", "0"},
    {"above-alt", "0x400081", "0", "null", "0"},
    {"below", "0x89", "0", "null", "0"},
    {"centred", "0xA1", "0", "null", "0"},
    {"plot-top", "0x85", "0", "null", "0"},
    {"inside", "0xC1", "0", "null", "0"},
    {"above-left", "0x2091", "0", "null", "0"},
    {"above-right", "0x4091", "0", "null", "0"},
    {"below-fit-dropped", "0x80089", "3000", "null", "0"},
    {"below-fit-kept", "0x80089", "40000", "null", "0"},
    {"inside-fit-kept", "0x800C1", "40000", "null", "0"},
    {"percent-combined", "0x8181", "0", "\"Jan//b\"", "0"},
    {"text-only", "0x101", "0", "\"M\\xE4rz\"", "0"},
    {"missing-value", "0x81", "0", "null", "0"},
};

// The label fixture (upright or turned) and the placement.
using LabelCase = std::tuple<const char*, Placement>;

class ValueLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ValueLabel, MatchesItsGolden) {
    const auto& [fixture, p] = GetParam();
    const bool write = std::getenv("QAVO_WRITE_GOLDEN") != nullptr;
    const std::string value = std::string(p.name) == "missing-value" ? "inf" : "12.5";
    const ToolRun run = runChartdump({kRoutines + fixture + ".txt", "drawValueLabel", "100000", "60000", "0", p.height,
                                      "4", value, p.options, p.combine, p.text, "1", "sans", "0"});
    EXPECT_EQ(run.status, 0) << p.name << ": " << run.out;
    const std::string golden = kRoutines + fixture + "-" + p.name + ".golden";
    if (write) std::ofstream(golden, std::ios::binary) << run.out;
    EXPECT_EQ(run.out, readFile(golden)) << golden;
}

INSTANTIATE_TEST_SUITE_P(ChartdumpRoutine, ValueLabel,
                         ::testing::Combine(::testing::Values("labels", "labels-turned"),
                                            ::testing::ValuesIn(kPlacements)),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                             return caseName(std::string(std::get<0>(info.param)) + "-" + std::get<1>(info.param).name);
                         });

TEST(ChartdumpRoutine, CutsValuesToTheRangeOfTheirField) {
    const fs::path fixture =
        fs::temp_directory_path() / ("qavo_routine_range_" + std::to_string(std::random_device{}()) + ".txt");
    std::ofstream(fixture) << "axes[3].placement = 1e20\naxes[3].flags = -5\nline big 1e9 0 0 -1e9 1e9\n"
                              "fill odd 1e9 0 0 0\ncall setAttributes big odd\n";
    const ToolRun run = runChartdump({fixture.string(), "emitMarker", "1e30", "-1e30", "nan", "7"});
    EXPECT_EQ(run.status, 0) << run.out;
    // The marker's corners stay inside the drawing range.
    EXPECT_NE(run.out.find("(2147483647 -2147483648 0) (2147483600 -2147483600 -3) (2147483600 -2147483600 3)"),
              std::string::npos)
        << run.out;
    fs::remove(fixture);
}

TEST(ChartdumpRoutine, RefusesBadFixturesAndArguments) {
    const fs::path dir = fs::temp_directory_path() / ("qavo_routine_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    struct Bad {
        const char* fixture;
        std::vector<std::string> routine;
        const char* message;
    };
    const Bad cases[] = {
        {"axes[3].nothing = 1\n", {"emitLine", "0", "0", "0", "1", "1", "1"}, "no field axes[3].nothing"},
        {"axes[21].minimum = 1\n", {"emitLine", "0", "0", "0", "1", "1", "1"}, "no field"},
        {"row 1 2 3\n", {"emitLine", "0", "0", "0", "1", "1", "1"}, "row outside the store"},
        {"store 2 2\n", {"emitLine", "0", "0", "0"}, "needs 6 arguments"},
        {"store 2 2\n", {"noSuchRoutine"}, "no routine noSuchRoutine"},
        {"store 2 2\n", {"computeAxisScale", "22"}, "no axis number"},
        {"store 2 2\n", {"setAttributes", "nothing", "null"}, "names no line"},
        {"store 1e20 2\n", {"emitLine", "0", "0", "0", "1", "1", "1"}, "store: rows"},
        {"store 2 2\nrow nan 1 2\n", {"emitLine", "0", "0", "0", "1", "1", "1"}, "row outside the store"},
    };
    for (const Bad& b : cases) {
        const fs::path fixture = dir / "bad.txt";
        std::ofstream(fixture) << b.fixture;
        std::vector<std::string> args = {fixture.string()};
        args.insert(args.end(), b.routine.begin(), b.routine.end());
        const ToolRun run = runChartdump(args);
        EXPECT_EQ(run.status, 2) << b.fixture << run.out;
        EXPECT_NE(run.out.find(b.message), std::string::npos) << run.out;
    }
    fs::remove_all(dir);
}

// Share of the pixels of two pictures of one size that differ by more than
// `tolerance` in a channel; 1 when the sizes differ or one cannot be read.
double differingShare(const std::string& a, const std::string& b, int tolerance) {
    gpi::Surface* x = gpi::loadSurfacePng(a);
    gpi::Surface* y = gpi::loadSurfacePng(b);
    double share = 1.0;
    if (x && y && gpi::surfaceWidth(x) == gpi::surfaceWidth(y) && gpi::surfaceHeight(x) == gpi::surfaceHeight(y)) {
        int64_t differing = 0;
        const int32_t w = gpi::surfaceWidth(x), h = gpi::surfaceHeight(x);
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) {
                const gpi::Colour p = gpi::surfacePixel(x, {i, j});
                const gpi::Colour q = gpi::surfacePixel(y, {i, j});
                if (std::abs(gpi::redOf(p) - gpi::redOf(q)) > tolerance ||
                    std::abs(gpi::greenOf(p) - gpi::greenOf(q)) > tolerance ||
                    std::abs(gpi::blueOf(p) - gpi::blueOf(q)) > tolerance)
                    ++differing;
            }
        share = static_cast<double>(differing) / (static_cast<double>(w) * h);
    }
    if (x) gpi::destroySurface(x);
    if (y) gpi::destroySurface(y);
    return share;
}

TEST(ChartdumpRoutine, PictureOfEveryPrimitiveKind) {
    const fs::path out =
        fs::temp_directory_path() / ("qavo_picture_" + std::to_string(std::random_device{}()) + ".png");
    const ToolRun run = runChartdump({"--png", out.string(), kRoutines + "picture.txt", "emitText", "85000", "75000",
                                      "0", "20000", "5000", "\"Chart \\x82\"", "sans", "0", "0", "null"});
    ASSERT_EQ(run.status, 0) << run.out;
    // Every kind is in the output list.
    for (const char* kind : {"kind 1 ", "kind 2 ", "kind 3 ", "kind 4 ", "kind 5 ", "kind 7 ", "kind 8 ", "kind 9 "})
        EXPECT_NE(run.out.find(kind), std::string::npos) << kind;
    const std::string golden = kRoutines + "picture.png";
    if (std::getenv("QAVO_WRITE_GOLDEN")) fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
    EXPECT_LE(differingShare(golden, out.string(), 24), 0.001) << "pixels off the golden picture " << golden;
    // The comparison sees a changed picture.
    const ToolRun other = runChartdump({"--png", out.string(), kRoutines + "picture.txt", "emitText", "85000", "75000",
                                        "0", "20000", "5000", "\"Another text, longer\"", "sans", "0", "0", "null"});
    ASSERT_EQ(other.status, 0) << other.out;
    EXPECT_GT(differingShare(golden, out.string(), 24), 0.001);
    fs::remove(out);
}

// The value labels of every placement over bars, upright and turned, and
// one box under the four projections, against golden pictures.
TEST(ChartdumpRoutine, PicturesOfLabelsAndProjections) {
    struct Picture {
        const char* golden;
        std::vector<std::string> run; // fixture and routine
    };
    const std::vector<std::string> lastLabel = {"drawValueLabel", "300000", "20000",   "0", "0",    "4", "9.5",
                                                "0x4091",         "1",      "\"Jan\"", "1", "sans", "0"};
    std::vector<Picture> pictures;
    for (const char* name : {"labels-picture", "labels-picture-turned"}) {
        std::vector<std::string> run = {kRoutines + name + ".txt"};
        run.insert(run.end(), lastLabel.begin(), lastLabel.end());
        pictures.push_back({name, run});
    }
    for (const char* p : {"0", "1", "2", "3"}) {
        pictures.push_back({"",
                            {kRoutines + "box-projection-" + p + ".txt", "emitProjectedBox", "0", "0", "0", "60000",
                             "40000", "80000"}});
    }
    const char* boxNames[] = {"box-projection-0", "box-projection-1", "box-projection-2", "box-projection-3"};
    for (size_t i = 2; i < pictures.size(); ++i) pictures[i].golden = boxNames[i - 2];
    const fs::path out = fs::temp_directory_path() / ("qavo_label_" + std::to_string(std::random_device{}()) + ".png");
    std::vector<std::string> written;
    for (const Picture& p : pictures) {
        std::vector<std::string> args = {"--png", out.string()};
        args.insert(args.end(), p.run.begin(), p.run.end());
        const ToolRun run = runChartdump(args);
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string golden = kRoutines + p.golden + ".png";
        if (std::getenv("QAVO_WRITE_GOLDEN")) fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
        EXPECT_LE(differingShare(golden, out.string(), 24), 0.001) << "pixels off the golden picture " << golden;
        written.push_back(golden);
    }
    // The comparison sees the difference between two projections and
    // between upright and turned labels.
    EXPECT_GT(differingShare(written[2], written[3], 24), 0.001);
    EXPECT_GT(differingShare(written[4], written[5], 24), 0.001);
    EXPECT_GT(differingShare(written[0], written[1], 24), 0.001);
    fs::remove(out);
}

TEST(ChartdumpRoutine, PicturesOfCurves) {
    struct Picture {
        const char* golden;
        const char* fixture;
        const char* curve;
    };
    const Picture pictures[] = {
        {"curve-cartesian", "curves", "1"}, {"curve-log", "curves-log", "1"}, {"curve-polar", "curves-polar", "1"}};
    const fs::path out = fs::temp_directory_path() / ("qavo_curve_" + std::to_string(std::random_device{}()) + ".png");
    for (const Picture& p : pictures) {
        const ToolRun run =
            runChartdump({"--png", out.string(), kRoutines + p.fixture + ".txt", "drawCurve", p.curve, "1", "0"});
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string golden = kRoutines + p.golden + ".png";
        if (std::getenv("QAVO_WRITE_GOLDEN")) fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
        EXPECT_LE(differingShare(golden, out.string(), 24), 0.001) << "pixels off the golden picture " << golden;
    }
    // The comparison sees the curve: without the break flag the gaps are
    // bridged and the picture differs.
    const ToolRun joined = runChartdump({"--png", out.string(), kRoutines + "curves.txt", "drawCurve", "1", "0", "0"});
    ASSERT_EQ(joined.status, 0) << joined.out;
    EXPECT_GT(differingShare(kRoutines + "curve-cartesian.png", out.string(), 24), 0.001);
    fs::remove(out);
}

// Axis layouts and plot frames: each case appends its own lines to a base
// fixture and runs drawAxis or drawPlotFrame; the dumps are goldens, and one
// picture per axis kind is compared with its golden picture.
struct AxisCase {
    std::string golden;
    std::string fixture;
    std::vector<std::string> lines;
    std::vector<std::string> routine;
    bool picture = false;
    bool throughView = false; // the picture as the chart's 3-D view shows it
};

// The packed word of a solid line (line type 1) beside the dotted grid lines
// (type 3) of the axes' defaults.
const char* const kSolidPacked = "0x81A";

// The base fixture with the case's lines appended, written to `out`.
void writeAxisFixture(const AxisCase& c, const fs::path& out) {
    std::ofstream file(out);
    file << readFile(kRoutines + c.fixture + ".txt");
    for (const std::string& line : c.lines) file << line << "\n";
}

// A scratch file of this run in the temporary folder.
fs::path scratchFile(const std::string& stem, const char* extension) {
    return fs::temp_directory_path() / (stem + std::to_string(std::random_device{}()) + extension);
}

// Draws the case into the picture `out`, through the chart's 3-D view when
// the case asks for it; `fixture` is its scratch fixture file.
ToolRun drawCase(const AxisCase& c, const fs::path& fixture, const fs::path& out) {
    writeAxisFixture(c, fixture);
    std::vector<std::string> args = {c.throughView ? "--png-view" : "--png", out.string(), fixture.string()};
    args.insert(args.end(), c.routine.begin(), c.routine.end());
    return runChartdump(args);
}

// The case's dump matches its golden and, for a case with a picture, its
// picture the golden picture; with `write` the goldens are written first.
void checkAgainstGoldens(const AxisCase& c, const fs::path& fixture, const fs::path& out, bool write) {
    writeAxisFixture(c, fixture);
    std::vector<std::string> args = {fixture.string()};
    args.insert(args.end(), c.routine.begin(), c.routine.end());
    const ToolRun run = runChartdump(args);
    EXPECT_EQ(run.status, 0) << c.golden << ": " << run.out;
    const std::string golden = kRoutines + c.golden + ".golden";
    if (write) std::ofstream(golden, std::ios::binary) << run.out;
    EXPECT_EQ(run.out, readFile(golden)) << c.golden;
    if (!c.picture) return;
    const ToolRun drawn = drawCase(c, fixture, out);
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    const std::string picture = kRoutines + c.golden + ".png";
    if (write) fs::copy_file(out, picture, fs::copy_options::overwrite_existing);
    EXPECT_LE(differingShare(picture, out.string(), 24), 0.001) << "pixels off the golden picture " << picture;
}

std::vector<AxisCase> axisCases() {
    const std::vector<std::string> left = {"drawAxis", "-1000", "4", "4", "0"};
    const std::vector<std::string> bottom = {"drawAxis", "-1000", "1", "1", "0"};
    std::vector<AxisCase> cases = {
        {"axis-linear", "axis-left", {}, left, true},
        {"axis-reversed", "axis-left", {"axes[3].minimum = 2.7", "axes[3].maximum = 0.3"}, left},
        // Decades from 0.1 (index -1), labels 10 with raised exponents, the
        // minor ticks of minorCount 8 at 2, 4, 6 and 8.
        {"axis-log",
         "axis-left",
         {"axes[3].scaleTransform = 3", "axes[3].flags = 0x80000", "axes[3].minimum = 0.5", "axes[3].maximum = 2000",
          "axes[3].majorStep = 1", "axes[3].minorStep = 8", "axes[3].labels.exponentForm = 1"},
         left,
         true},
        // 15 November 2023 to 20 April 2024 in months (December to January),
        // and 25 February to 5 March 2024 in days (28, 29 February, 1 March).
        {"axis-date-months",
         "axis-bottom",
         {"axes[0].dateFlags = 0x13", "axes[0].minimum = 6386722560000", "axes[0].maximum = 6388079040000",
          "axes[0].majorStep = 1", "axes[0].values[5] = 6387128640000", "dateformat 1 \"MMM YYYY\""},
         bottom,
         true},
        {"axis-date-days",
         "axis-bottom",
         {"axes[0].dateFlags = 0x23", "axes[0].minimum = 6387603840000", "axes[0].maximum = 6387681600000",
          "axes[0].majorStep = 1", "axes[0].values[5] = 6387128640000", "dateformat 1 \"DD.MM.\""},
         bottom},
        {"axis-tick-list",
         "axis-left",
         {"axes[3].flags = 0x200", "axes[3].tickListText = \"0.5{low} 1 1.5 2{high} 2.5\""},
         left,
         true},
        {"axis-labels-far-side", "axis-left", {"axes[3].flags = 0x800000", "axes[3].labels2.style.flags = 0x02"}, left},
        {"axis-crossing-ticks", "axis-left", {"axes[3].tickLength = -2000", "axes[3].minorTickLength = -1000"}, left},
        {"axis-turned-labels", "axis-bottom", {"axes[0].labels.style.angle = 450"}, bottom},
        {"axis-equal-widths", "axis-left", {"axes[3].labels.style.flags = 0x03", "axes[3].maximum = 12.7"}, left},
        {"axis-markers",
         "axis-left",
         {"axes[3].marks[0].kind = 1", "axes[3].marks[0].position = 1", "axes[3].marks[0].text = \"one\"",
          "axes[3].marks[0].style.charStyle = sans", "axes[3].marks[1].kind = 1", "axes[3].marks[1].position = 2.7",
          "axes[3].marks[1].text = \"top\"", "axes[3].marks[1].style.charStyle = sans", "axes[3].marks[2].kind = 1",
          "axes[3].marks[2].position = 1.75", "axes[3].marks[2].line.width = 0",
          "axes[3].marks[2].text = \"text only\"", "axes[3].marks[2].style.charStyle = sans"},
         left},
        // What the axis notebook's reference line, tick label and title
        // pages store: two reference lines with labels (the second turned by
        // 30 degrees), both label sets (the minor ones above their ticks),
        // and the title beyond the axis's end in its box (frame line,
        // background and the margins around its text).
        {"axis-notebook-pages",
         "axis-left",
         {"axes[3].marks[0].kind = 1",
          "axes[3].marks[0].position = 1",
          "axes[3].marks[0].text = \"Limit\"",
          "axes[3].marks[0].style.charStyle = sans",
          "axes[3].marks[0].size1 = 3000",
          "axes[3].marks[0].size2 = 2000",
          "axes[3].marks[1].kind = 1",
          "axes[3].marks[1].position = 2.2",
          "axes[3].marks[1].option = 1",
          "axes[3].marks[1].style.angle = 300",
          "axes[3].marks[1].text = \"Turned\"",
          "axes[3].marks[1].style.charStyle = sans",
          "axes[3].labels2.style.flags = 0x12",
          "axes[3].labels2.style.charStyle = sans",
          "axes[3].labelDistance2 = 1500",
          "axes[3].titleText = \"Voltage\"",
          "axes[3].titleStyle.charStyle = sans",
          "axes[3].titleStyle.frame.width = 30",
          "axes[3].titleStyle.frame.packed = 0x0800",
          "axes[3].titleStyle.background.kind = 1",
          "axes[3].titleStyle.background.colour = 255 255 192 0",
          "axes[3].titleStyle.margin = 1500",
          "axes[3].titleStyle.storedValue = 800",
          "axes[3].titleOption = 10"},
         left,
         true},
        {"axis-mirrored", "axis-left", {"axes[3].flags = 0x70004", "axes[3].titleText = \"Volts\""}, left},
        {"axis-depth", "axis-depth", {}, {"drawAxis", "-1000", "20", "20", "0"}},
        // The same axis seen turned (x 0.35, y 0.6 radians): it runs into
        // the depth, its labels and title along it.
        {"axis-depth-view",
         "axis-depth",
         {"view.angles[0] = 0.35", "view.angles[1] = 0.6"},
         {"drawAxis", "-1000", "20", "20", "0"},
         true,
         true},
        {"axis-polar", "axis-left", {"axes[3].valueMode = 0", "axes[3].minimum = 0"}, left, true},
        {"frame-plain", "frame", {}, {"drawPlotFrame", "4", "4"}},
        {"frame-bands", "frame-bands", {}, {"drawPlotFrame", "7", "7"}, true},
        // The frame of the middle member 6 spans the chain up to its far end
        // (y 7.2 cm): its left side, walked back from there, gets the band
        // of the gap before 6 only, not that of the gap above it before 7.
        {"frame-bands-middle",
         "frame-bands",
         {"axes[5].endPoints[0] = 30000", "axes[5].endPoints[1] = 130000", "axes[5].endPoints[2] = 72000",
          "axes[5].endPoints[3] = 20000"},
         {"drawPlotFrame", "6", "6"}},
    };
    // Bars with the grid across them: a rectangle, a pyramid whose grid
    // lines end on its edges, a bar cut at both ends with break marks, an
    // interval bar with the X grid; and a block seen turned, its grid lines
    // on its side faces.
    cases.push_back({"bars-flat",
                     "bars",
                     {},
                     {"emitBarShape", "4", "1", "4", "80000", "0", "0", "16000", "16000", "40000", "0", "0"},
                     true});
    cases.push_back({"bar-block",
                     "bars",
                     {"view.angles[0] = 0.35", "view.angles[1] = 0.6", "slots[5].options5 = 0x2040000"},
                     {"emitBarBlock", "5", "1", "4", "72000", "0", "0", "16000", "12000", "40000"},
                     true,
                     true});
    // Bar solids seen turned: a prism, cones full and cut, a hollow prism
    // and a prism of facet pairs, the grid across the faces.
    cases.push_back({"bar-solids",
                     "solids",
                     {"view.angles[0] = 0.35", "view.angles[1] = 0.6"},
                     {"emitBarSolid", "5", "4", "120000", "0", "0", "40000", "16000", "16000", "0", "0"},
                     true,
                     true});
    // Error bars kept in the plot box, and on a log axis (ascending and
    // reversed) an error below zero running to the low end without a cap.
    const std::vector<std::string> logAxis = {"axes[3].scaleTransform = 3", "axes[3].minimum = 1",
                                              "axes[3].maximum = 1000",     "call computeAxisScale 4",
                                              "call setAxisEndCoords 4 1",  "call setAxisEndCoordsX 1 4"};
    std::vector<std::string> reversedLog = logAxis;
    reversedLog[1] = "axes[3].minimum = 1000";
    reversedLog[2] = "axes[3].maximum = 1";
    cases.push_back(
        {"error-bars", "errorbars", {}, {"drawErrorBar", "1", "4", "8", "5", "3000", "0", "2", "4000", "1"}, true});
    cases.push_back(
        {"error-bars-log", "errorbars", logAxis, {"drawErrorBar", "1", "4", "9", "10", "0", "0", "-20", "4000", "1"}});
    cases.push_back({"error-bars-log-reversed",
                     "errorbars",
                     reversedLog,
                     {"drawErrorBar", "1", "4", "9", "10", "0", "0", "-20", "4000", "1"}});
    // Bar labels: a downward bar with "above" labelled below its end, a
    // stacked segment at its end, a range bar with one label at each end.
    cases.push_back(
        {"bar-labels",
         "bar-labels",
         {},
         {"emitCategoryBarLabel", "1", "4", "1", "3", "160000", "10000", "0", "20000", "50000", "0", "null", "5", "2"},
         true});
    // Bars over row categories, one picture per kind: side by side (row 2
    // of curve 1 missing: a gap, the others keep their places), stacked
    // with series lines, range bars, stacked pyramids; and as dumps a
    // reversed category axis, a base below the value range with break
    // marks, and value labels placed once per bar.
    const std::vector<std::string> passes = {"drawBarPasses", "0"};
    const std::vector<std::string> stackedPass = {"drawCategoryBars", "1", "1", "1", "0"};
    const std::vector<std::string> stacked = {"slots[1].options = 0xC", "slots[2].options = 0xC",
                                              "slots[3].options = 0xC"};
    std::vector<std::string> seriesLines = stacked;
    for (const char* line : {"slots[1].options5 = 0x4", "slots[2].options5 = 0x4", "slots[3].options5 = 0x4",
                             "slots[1].line4.width = 40", "slots[2].line4.width = 40", "slots[3].line4.width = 40"})
        seriesLines.push_back(line);
    std::vector<std::string> pyramids = stacked;
    for (const char* line : {"slots[1].sectionShape = 1", "slots[2].sectionShape = 1", "slots[3].sectionShape = 1"})
        pyramids.push_back(line);
    std::vector<std::string> reversed = stacked;
    reversed.push_back("axes[0].minimum = 4.5");
    reversed.push_back("axes[0].maximum = 0.5");
    reversed.push_back("call setAxisEndCoordsX 1 4");
    cases.push_back({"category-side-by-side", "category-bars", {}, passes, true});
    cases.push_back({"category-stacked", "category-bars", seriesLines, stackedPass, true});
    cases.push_back({"category-range",
                     "category-bars",
                     {"curveCount = 2", "slots[1].options = 0x24", "slots[1].yColumn = 2", "slots[2].options = 0x24",
                      "slots[2].yColumn = 4"},
                     passes,
                     true});
    cases.push_back({"category-pyramids", "category-bars", pyramids, stackedPass, true});
    cases.push_back({"category-reversed", "category-bars", reversed, stackedPass});
    cases.push_back({"category-base-outside",
                     "category-bars",
                     {"axes[3].minimum = 1", "call computeAxisScale 4", "slots[1].options5 = 0x20000000",
                      "slots[2].options5 = 0x20000000", "slots[3].options5 = 0x20000000"},
                     passes});
    std::vector<std::string> labels;
    for (int k = 1; k <= 3; ++k) {
        const std::string s = "slots[" + std::to_string(k) + "].";
        for (const std::string& line : {s + "options3 = 0x91", s + "labelCountdown = 1", s + "labelOffset = 800",
                                        s + "valueLabels.decimals = 0", s + "valueLabels.style.charStyle = sans"})
            labels.push_back(line);
    }
    cases.push_back({"category-labels", "category-bars", labels, passes, true});
    // Stacked 3-D blocks of a depth chart seen turned (a prism, a hollow
    // prism of eight facets, a prism of six), drawn from both ends towards
    // the bar nearest the viewer and merged bottom first per category; and
    // the same chart laid out to be turned on its side.
    std::vector<std::string> blocks = {
        "kindFlags = 0x1",           "view.angles[0] = 0.35",     "view.angles[1] = 0.6",
        "slots[1].options = 0x100C", "slots[2].options = 0x100C", "slots[3].options = 0x100C",
        "slots[2].sectionShape = 2", "slots[2].cornerCount = 8",  "slots[2].inset = 0.1",
        "slots[3].cornerCount = 6",  "slots[3].depthOffset = 0.3"};
    cases.push_back({"category-blocks-depth", "category-bars", blocks, stackedPass, true, true});
    std::vector<std::string> sideways = blocks;
    sideways.push_back("stateFlags = 0x8000");
    cases.push_back({"category-blocks-sideways", "category-bars", sideways, stackedPass});
    // Bars at numeric X on an axis from 0.5 to 6.5: curves 1 and 2 as
    // interval bars from each X of column 6 (2, 3, 5, 4: not sorted) to
    // the next, each with the value of the first of the two rows; curve 2
    // drawn over curve 1.
    const std::vector<std::string> atX = {
        "axes[0].maximum = 6.5",   "call computeAxisScale 1", "call setAxisEndCoordsX 1 4",
        "layoutFlags = 0",         "curveCount = 2",          "slots[1].options = 0xC4",
        "slots[2].options = 0xC4", "slots[1].xColumn = 6",    "slots[2].xColumn = 6"};
    cases.push_back({"category-bars-at-x", "category-bars", atX, passes, true});
    // The result table: the row names, then per drawn curve that asks for
    // it (not curve 2, written before) its columns with their roles.
    const std::vector<std::string> table = {"resultTable",
                                            "stateFlags = 0x800000",
                                            "type 1 1",
                                            "type 2 1",
                                            "type 3 8",
                                            "colname 1 \"Nord\"",
                                            "colname 3 \"Süd\"",
                                            "slots[1].options5 = 0x1000000",
                                            "slots[2].options5 = 0x41000000",
                                            "slots[3].options5 = 0x1000000"};
    cases.push_back({"category-result-table", "category-bars", table, passes});
    // The member before the end of a chain takes the upper part of the
    // shared range; an unlinked extra axis of the kind on the far side the
    // whole range.
    // A category axis with month classes grouped by year, and the same
    // labels whole on classes of 0.42 cm, turned by 900.
    cases.push_back({"category-grouped", "category", {}, {"drawCategoryAxis", "1", "1", "4", "0", "0"}, true});
    cases.push_back({"category-turned",
                     "category",
                     {"axes[0].flags = 0x08", "axes[0].length = 2.5"},
                     {"drawCategoryAxis", "1", "1", "4", "0", "0"},
                     true});
    // Bars of X-Y curves with their legend entries: three side-by-side
    // curves of 100 % (row B of curve 1 missing), the same with curve 2
    // hidden, plain pyramids (one cut at the top of the range), interval
    // bars over unsorted X, side-by-side bars with error bars whose cap is
    // narrowed to the bar.
    const std::vector<std::string> xyBars = {"drawCurveBars", "1", "3", "0", "0", "0"};
    cases.push_back({"xy-side-by-side", "xy-bars", {"slots[1].options5 = 0x1000000"}, xyBars, true});
    cases.push_back({"xy-hidden", "xy-bars", {"slots[2].options = 0x10000084"}, xyBars});
    cases.push_back({"xy-pyramids",
                     "xy-bars",
                     {"curveCount = 1", "slots[1].options = 0x4", "slots[1].sectionShape = 1", "slots[1].yColumn = 3",
                      "slots[1].shapeValues[3] = 60", "row 5 5 3 12 5 0.5"},
                     {"drawCurveBars", "1", "1", "0", "0", "0"},
                     true});
    cases.push_back({"xy-interval",
                     "xy-bars",
                     {"curveCount = 1", "slots[1].options = 0x44", "slots[1].yColumn = 3"},
                     {"drawCurveBars", "1", "1", "0", "0", "0"},
                     true});
    cases.push_back(
        {"xy-error-bars",
         "xy-bars",
         {"layoutFlags = 0x80", "slots[1].options = 0x484", "slots[1].devColumn = 5", "slots[1].shapeValues[0] = 1.2",
          "slots[1].line3.width = 60", "slots[3].options = 0xC84", "slots[3].devColumn = 5",
          "slots[3].devMinusColumn = 5", "slots[3].shapeValues[0] = 0.3", "slots[3].line3.width = 60"},
         xyBars,
         true});
    std::vector<std::string> xyLabels;
    for (int k = 1; k <= 3; ++k) {
        const std::string s = "slots[" + std::to_string(k) + "].";
        for (const std::string& line : {s + "options3 = 0x91", s + "labelCountdown = 1", s + "labelOffset = 800",
                                        s + "valueLabels.decimals = 0", s + "valueLabels.style.charStyle = sans"})
            xyLabels.push_back(line);
    }
    cases.push_back({"xy-labels", "xy-bars", xyLabels, xyBars});
    // 3-D prisms of a plain bar curve in a depth chart.
    cases.push_back({"xy-blocks",
                     "xy-bars",
                     {"curveCount = 1", "kindFlags = 0x1", "slots[1].options = 0x1004", "slots[1].depthOffset = 0.5",
                      "slots[1].shapeValues[3] = 60", "slots[1].shapeValues[4] = 40", "view.angles[0] = 0.35",
                      "view.angles[1] = -0.6"},
                     {"drawCurveBars", "1", "1", "0", "0", "0"}});
    // Box plots of four columns in every variant: hinge boxes, notched
    // boxes, boxes with fences and outside markers (styled by the slots two
    // further on), and dot plots with mean and deviation.
    for (const auto& [name, option] : std::vector<std::pair<std::string, std::string>>{{"box-hinge", "0x400000"},
                                                                                       {"box-notched", "0x800000"},
                                                                                       {"box-outliers", "0x1000000"},
                                                                                       {"box-dots", "0x2000000"}}) {
        std::vector<std::string> lines;
        for (int k = 1; k <= 6; ++k) lines.push_back("slots[" + std::to_string(k) + "].options = " + option);
        cases.push_back({name, "box-plots", lines, {"drawBoxCharts", "0"}, true});
    }
    // Count labels at the bottom of the plot, and at its top.
    for (const auto& [name, label] :
         std::vector<std::pair<std::string, std::string>>{{"box-count-below", "0x1"}, {"box-count-above", "0x5"}}) {
        std::vector<std::string> lines;
        for (int k = 1; k <= 6; ++k) {
            const std::string slot = "slots[" + std::to_string(k) + "].";
            lines.push_back(slot + "options3 = " + label);
            lines.push_back(slot + "valueLabels.style.charStyle = sans");
        }
        cases.push_back({name, "box-plots", lines, {"drawBoxCharts", "0"}, true});
    }
    // The same on a broken value axis: axis 4 (0..16) below, axis 6
    // (24..50) above it at the same scale, chained 6 -> 4, the break marked
    // by two lines; every category is drawn on both segments, boxes cut at
    // the break with zig-zags, values in the break left out.
    std::vector<std::string> broken = {"axes[3].maximum = 16",
                                       "axes[3].length = 3.2",
                                       "axes[3].chainPrevious = 6",
                                       "call computeAxisScale 4",
                                       "call setAxisEndCoords 4 1",
                                       "axes[5].placement = 4",
                                       "axes[5].minimum = 24",
                                       "axes[5].maximum = 50",
                                       "axes[5].length = 5.2",
                                       "axes[5].originX = 2",
                                       "axes[5].originY = 6.8",
                                       "axes[5].valueMode = 1",
                                       "axes[5].chainNext = 4",
                                       "call computeAxisScale 6",
                                       "call setAxisEndCoords 6 1",
                                       "call setAxisEndCoordsX 1 4",
                                       "call emitLine 20000 52000 0 180000 52000 0",
                                       "call emitLine 20000 68000 0 180000 68000 0"};
    for (int k = 1; k <= 6; ++k) broken.push_back("slots[" + std::to_string(k) + "].options5 = 0x20000000");
    for (const auto& [name, option] :
         std::vector<std::pair<std::string, std::string>>{{"box-hinge-broken", "0x400000"},
                                                          {"box-notched-broken", "0x800000"},
                                                          {"box-outliers-broken", "0x1000000"},
                                                          {"box-dots-broken", "0x2000000"}}) {
        std::vector<std::string> lines = broken;
        for (int k = 1; k <= 6; ++k) lines.push_back("slots[" + std::to_string(k) + "].options = " + option);
        cases.push_back({name, "box-plots", lines, {"drawBoxCharts", "0"}, true});
    }
    // Count labels on the broken axis: at the top of the upper segment only,
    // at the bottom of the lower one only, or on both segments.
    for (const auto& [name, label] : std::vector<std::pair<std::string, std::string>>{
             {"box-count-broken-above", "0x5"}, {"box-count-broken-below", "0x3"}, {"box-count-broken-each", "0x1"}}) {
        std::vector<std::string> lines = broken;
        for (int k = 1; k <= 6; ++k) {
            const std::string slot = "slots[" + std::to_string(k) + "].";
            lines.push_back(slot + "options3 = " + label);
            lines.push_back(slot + "valueLabels.style.charStyle = sans");
        }
        cases.push_back({name, "box-plots", lines, {"drawBoxCharts", "0"}});
    }
    // Polar grids in degrees, grads and multiples of pi, and roses of plain
    // and of axial directions (each sector drawn again opposite).
    const std::vector<std::string> polarGrid = {"drawPolarGrid", "4", "4", "1", "1"};
    cases.push_back({"polar-grid-degrees", "polar-grid", {}, polarGrid, true});
    cases.push_back({"polar-grid-grads", "polar-grid", {"axes[0].valueMode = 0x10"}, polarGrid, true});
    cases.push_back({"polar-grid-pi",
                     "polar-grid",
                     {"axes[0].valueMode = 0x08", "axes[0].labels.exponentForm = 1", "axes[0].majorStep = 45",
                      "axes[0].labels.decimals = 2"},
                     polarGrid,
                     true});
    cases.push_back({"rose-plain", "rose", {}, {"drawRoseChart"}, true});
    cases.push_back({"rose-axial", "rose", {"subtype = 10", "sectorOption = 1"}, {"drawRoseChart"}, true});
    // Pies, each as the 3-D view shows it (a pie lies in the depth plane):
    // flat and tilted, joined and separated, flat and solid; labels around
    // the pie and in side columns with leader lines, a hole, a pulled-out
    // sector.
    const std::vector<std::pair<std::string, std::vector<std::string>>> pies = {
        {"pie-flat", {"pieChart", "0", "0", "90"}},
        {"pie-tilted", {"pieChart", "0", "0", "35"}},
        {"pie-solid", {"pieChart", "0", "1", "35"}},
        {"pie-separated", {"pieChart", "1", "0", "90"}},
        {"pie-separated-tilted", {"pieChart", "1", "0", "35"}},
        {"pie-separated-solid", {"pieChart", "1", "1", "35"}},
    };
    for (const auto& [name, routine] : pies) cases.push_back({name, "pie", {}, routine, true, true});
    cases.push_back(
        {"pie-labels-around", "pie", {"valueBoxes[0].value1 = 0x1000"}, {"pieChart", "0", "0", "90"}, true, true});
    cases.push_back(
        {"pie-labels-columns", "pie", {"valueBoxes[0].value1 = 0x2000"}, {"pieChart", "0", "0", "90"}, true, true});
    cases.push_back({"pie-hole",
                     "pie",
                     {"renderRatio = 4", "slots[1].options3 = 0x01", "slots[1].valueLabels.style.charStyle = sans",
                      "slots[1].labelCountdown = 1"},
                     {"pieChart", "0", "0", "90"},
                     true,
                     true});
    cases.push_back(
        {"pie-pulled-out", "pie", {"slots[4].shapeValues[11] = 1"}, {"pieChart", "0", "0", "90"}, true, true});
    // Table charts in the four forms of lines (none, vertical, horizontal,
    // both), and the texts at the top and the bottom of their cells besides
    // centred.
    for (const auto& [name, flags] : std::vector<std::pair<std::string, std::string>>{{"table-plain", "0x831"},
                                                                                      {"table-vertical", "0x835"},
                                                                                      {"table-horizontal", "0x833"},
                                                                                      {"table-grid", "0x837"},
                                                                                      {"table-top", "0x1837"},
                                                                                      {"table-bottom", "0x2837"}})
        cases.push_back({name, "table", {"tableLayout.flags = " + flags}, {"drawTableChart"}, true});
    // Stars: lines with markers at the corners; filled and sorted, largest
    // mean first; the first layout's percent mode with plain spokes; values
    // over a scale with grid circles, ticks on the spokes and a wider hole.
    const std::vector<std::string> star = {"drawStarChart"};
    std::vector<std::string> markers;
    std::vector<std::string> filled = {"templateCurve.options = 0x200"};
    for (int k = 1; k <= 4; ++k) {
        const std::string slot = "slots[" + std::to_string(k) + "].";
        markers.insert(markers.end(), {slot + "options = 0x8000", slot + "styleValue = 250",
                                       slot + "styleWord = " + std::to_string(k)});
        filled.insert(filled.end(), {slot + "options = 0x200", slot + "options5 = 0x200000", slot + "fill2.kind = 1",
                                     slot + "fill2.colour = " + std::to_string(60 * k) + " 160 220 0"});
    }
    markers.push_back("templateCurve.styleValue = 250");
    cases.push_back({"star-lines-markers", "star", markers, star, true});
    cases.push_back({"star-filled-sorted", "star", filled, star, true});
    cases.push_back({"star-percent-plain", "star", {}, star, true});
    cases.push_back({"star-scale-hole",
                     "star",
                     {"axes[3].placement = 4", "axes[3].length = 5", "axes[3].minimum = 0", "axes[3].maximum = 10",
                      "axes[3].majorStep = 2", "axes[3].tickSets[0].flags = 1", "axes[3].tickSets[0].line.width = 20",
                      "axes[1].placement = 2", "axes[1].length = 1.2", "stateFlags = 0x01"},
                     star,
                     true});
    // Bubbles: by area (the first layout), by diameter, as markers, with
    // labels above and below their bubbles, and on a chain of two X axes.
    const std::vector<std::string> bubble = {"drawBubbleChart"};
    const std::vector<std::string> placed = {"axes[0].placement = 1", "axes[3].placement = 4",
                                             "axes[19].placement = 20", "stateFlags = 0x80100",
                                             "templateCurve.styleValue = 150"};
    auto with = [](std::vector<std::string> base, const std::vector<std::string>& more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    std::vector<std::string> asMarkers, bubbleLabels;
    for (int k = 1; k <= 8; ++k) {
        const std::string slot = "slots[" + std::to_string(k) + "].";
        asMarkers.insert(asMarkers.end(),
                         {slot + "options = 0x300", slot + "shapeWords[2] = 1",
                          slot + "styleWord = " + std::to_string(1 + k % 4), slot + "line1.width = 40"});
        bubbleLabels.insert(bubbleLabels.end(),
                            {slot + "options3 = " + std::string(k % 2 ? "0x91" : "0x89"),
                             slot + "valueLabels.style.charStyle = sans", slot + "labelCountdown = 1"});
    }
    cases.push_back({"bubble-area", "bubble", {}, bubble, true});
    cases.push_back({"bubble-diameter", "bubble", placed, bubble, true});
    cases.push_back({"bubble-markers", "bubble", with(placed, asMarkers), bubble, true});
    cases.push_back({"bubble-labels", "bubble", with(placed, bubbleLabels), bubble, true});
    cases.push_back({"bubble-chained", "bubble",
                     with(placed, {"axes[0].length = 5", "axes[1].placement = 2", "axes[1].originX = 7.5",
                                   "axes[1].originY = 2", "axes[1].length = 5", "axes[1].axisLine.width = 100",
                                   "axes[1].minimum = 0", "axes[1].maximum = 20", "axes[0].chainPrevious = 2",
                                   "axes[1].chainPrevious = -1", "axes[1].chainNext = 1"}),
                     bubble, true});
    // Ternary charts: one set with the axis titles from its columns, two
    // sets, and the reversed base that mirrors the chart.
    const std::vector<std::string> ternary = {"drawTernaryChart"};
    cases.push_back({"ternary-one-set", "ternary", {"type 4 0", "type 5 0", "type 6 0"}, ternary, true});
    cases.push_back({"ternary-two-sets", "ternary", {}, ternary, true});
    cases.push_back({"ternary-reversed",
                     "ternary",
                     {"axes[0].placement = 1", "axes[0].minimum = 100", "axes[0].maximum = 0", "axes[0].majorStep = 10",
                      "axes[0].tickLength = 0", "axes[0].tickSets[0].flags = 1"},
                     ternary,
                     true});
    // High-low rows of three and four values (a row missing a value left
    // out), and the ribbons of a 3-D chart in painter's order.
    cases.push_back({"high-low-3", "high-low", {"kindFlags = 0x2000"}, {"drawHighLowCurve", "1", "0"}, true});
    cases.push_back({"high-low-4", "high-low", {"kindFlags = 0x4000"}, {"drawHighLowCurve", "1", "0"}, true});
    cases.push_back({"high-low-ribbons",
                     "high-low",
                     {"kindFlags = 0x2001", "slots[1].options = 0x1001", "slots[1].fill2.kind = 1",
                      "slots[1].fill2.colour = 120 160 220 0", "view.angles[0] = 0.35", "view.angles[1] = -0.6"},
                     {"drawHighLowCurve", "1", "0"},
                     true,
                     true});
    // A fitted cubic over 0.5..7.5 on linear axes, cut at the top of the plot.
    cases.push_back(
        {"fit-cubic",
         "xy-bars",
         {"layoutMode = 1", "slots[1].curveMode = 3", "slots[1].shapeValues[6] = 0.5", "slots[1].shapeValues[7] = 7.5",
          "slots[1].options6 = 0x800", "slots[1].line4.width = 60", "slots[1].line4.colour = 200 40 40 0"},
         {"drawFitCurve", "1", "1", "4", "0", "1", "-0.5", "0.6", "-0.05"},
         true});
    // A quadratic over 1..1000 on log10 axes (X 1..1000, Y 1..1000), its
    // steps even in log x, cut at the top of the plot.
    cases.push_back({"fit-log",
                     "curves-log",
                     {"layoutMode = 1", "axes[0].scaleTransform = 3", "axes[0].minimum = 1", "axes[0].maximum = 1000",
                      "call computeAxisScale 1", "slots[1].curveMode = 2", "slots[1].shapeValues[6] = 1",
                      "slots[1].shapeValues[7] = 1000", "slots[1].options6 = 0x800", "slots[1].line4.width = 60",
                      "slots[1].line4.colour = 200 40 40 0"},
                     {"drawFitCurve", "1", "1", "4", "0", "2", "0.5", "0.001", "0"},
                     true});
    // A line r = 2 + 0.02 angle over 0..360 degrees on a polar chart: a
    // spiral from radius 2 to 9.2.
    cases.push_back(
        {"fit-polar",
         "curves-polar",
         {"layoutMode = 2", "slots[1].curveMode = 1", "slots[1].shapeValues[6] = 0", "slots[1].shapeValues[7] = 360",
          "slots[1].options6 = 0x800", "slots[1].line4.width = 60", "slots[1].line4.colour = 200 40 40 0"},
         {"drawFitCurve", "1", "1", "4", "0", "2", "0.02", "0", "0"},
         true});
    cases.push_back({"extra-axes", "extra-axes", {}, {"drawExtraYAxes", "4"}, true});
    // An axis pair with walls seen from the front right and from the left
    // and below: the back wall, its grid lines, the axes whose walls lie
    // behind, then those in front.
    const std::vector<std::string> pair = {"drawDepthAxisPair", "4", "1", "4", "1", "1", "1", "0.5"};
    cases.push_back(
        {"depth-walls", "depth-walls", {"view.angles[0] = 0.35", "view.angles[1] = -0.6"}, pair, true, true});
    cases.push_back(
        {"depth-walls-turned", "depth-walls", {"view.angles[0] = -0.3", "view.angles[1] = 0.6"}, pair, true, true});
    cases.push_back({"axes-3d",
                     "depth-walls",
                     {"view.angles[0] = 0.35", "view.angles[1] = -0.6"},
                     {"drawAxes3D", "1", "1", "0.5"},
                     true,
                     true});
    // Matrix surfaces, each variant in two views: from the front left and
    // turned so that the depth axis runs to the left.
    const std::vector<std::string> diagram = {"makeDiagram"};
    // (Drawn with depth before: the view is the fixture's, not the default.)
    const std::vector<std::string> front = {"previousKindFlags = 0x01", "view.angles[0] = 0.3",
                                            "view.angles[1] = -0.5"};
    const std::vector<std::string> turned = {"previousKindFlags = 0x01", "view.angles[0] = 0.3",
                                             "view.angles[1] = 0.9"};
    struct SurfaceVariant {
        const char* name;
        const char* fixture;
        std::vector<std::string> lines;
    };
    const SurfaceVariant surfaces[] = {
        {"surface-shaded", "matrix-plain", {}},
        {"surface-x-colours", "matrix-plain", {"kindFlags = 0x08000005"}},
        {"surface-depth-colours", "matrix-plain", {"kindFlags = 0x10000005"}},
        {"surface-walls", "matrix-markers", {"subtype = 3"}},
        {"surface-contours", "matrix-markers", {"templateCurve.options5 = 0x2000000"}},
        {"surface-bands", "matrix-bands", {}},
        // Banded before, so the slots keep their gradient steps of 1.
        {"surface-bands-flat",
         "matrix-bands",
         {"previousKindFlags = 0x05", "previousStateFlags = 0x40000", "stateFlags = 0x2040020", "axes[0].placement = 1",
          "axes[0].flags = 0x4008", "axes[0].minimum = 1", "axes[0].maximum = 4", "slots[1].fill2.colour = 0 0 255 0"}},
    };
    for (const SurfaceVariant& v : surfaces)
        for (const auto& [suffix, view] : {std::pair{"", &front}, std::pair{"-turned", &turned}}) {
            std::vector<std::string> lines = *view;
            lines.insert(lines.end(), v.lines.begin(), v.lines.end());
            cases.push_back({std::string(v.name) + suffix, v.fixture, lines, diagram, true, true});
        }
    // Scattered points gridded by the computation (default settings: no
    // window, no dialog), then drawn with contour lines.
    {
        std::vector<std::string> lines = front;
        lines.push_back("templateCurve.options5 = 0x2000000");
        cases.push_back({"surface-gridded", "matrix-scattered", lines, diagram, true, true});
    }
    // 3-D scatter charts: the four subtypes, marker sizes from deviations,
    // joined points, walls with the gap, a reversed depth axis, Z values and
    // three sets; each from its first computation and again turned, with the
    // axes in use and rescaled.
    const std::vector<std::string> scatterTurned = {
        "axes[0].placement = 1", "axes[3].placement = 4", "axes[19].placement = 20", "stateFlags = 0x180100",
        "view.angles[0] = 0.3",  "view.angles[1] = 0.9",  "view.viewFlag = 1"};
    const auto allSlots = [](const std::string& field, const std::string& value) {
        return std::vector<std::string>{"templateCurve." + field + " = " + value, "slots[1]." + field + " = " + value,
                                        "slots[2]." + field + " = " + value};
    };
    const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const SurfaceVariant scatters[] = {
        {"scatter-subtype-5", "scatter3d", {}},
        {"scatter-subtype-6", "scatter3d",
         joined({"subtype = 6", "axes[3].flags = 0x10"}, allSlots("options", "0xC100"))},
        {"scatter-subtype-7", "scatter3d", joined({"subtype = 7"}, allSlots("options", "0x8500"))},
        {"scatter-subtype-8", "scatter3d",
         joined({"subtype = 8", "axes[3].flags = 0x10"}, allSlots("options", "0xC500"))},
        {"scatter-sizes-diameter", "scatter3d",
         joined(allSlots("options", "0x8500"), allSlots("options5", "0x400000"))},
        {"scatter-sizes-area", "scatter3d", joined(allSlots("options", "0x8500"), allSlots("options5", "0xC00000"))},
        {"scatter-joined", "scatter3d", allSlots("options5", "0x80000")},
        {"scatter-walls", "scatter3d",
         joined({"subtype = 6", "axes[0].flags = 0x10", "axes[19].flags = 0x10", "axes[3].flags = 0x14"},
                allSlots("options", "0xC100"))},
        {"scatter-reversed-depth", "scatter3d", joined({"axes[19].flags = 0x40"}, allSlots("options5", "0x80000"))},
        {"scatter-z-values", "scatter3d", {"layoutMode = 0x200", "type 2 3", "type 3 1", "type 6 3", "type 7 1"}},
        {"scatter-three-sets", "scatter3d-three", {}},
    };
    for (const SurfaceVariant& v : scatters)
        for (const auto& [suffix, view] :
             {std::pair{"", std::vector<std::string>{}}, std::pair{"-turned", scatterTurned}}) {
            std::vector<std::string> lines = v.lines;
            lines.insert(lines.end(), view.begin(), view.end());
            cases.push_back({std::string(v.name) + suffix, v.fixture, lines, diagram, true, true});
        }
    cases.push_back({"scatter-routine", "scatter3d", {}, {"drawScatterChart3D"}});
    cases.push_back({"surface-row-range", "matrix-plain", {}, {"findRowRange", "1", "4", "1.5", "3.5"}});
    cases.push_back({"surface-column-range", "matrix-markers", {}, {"findColumnRange", "1", "5", "4", "15", "30"}});
    cases.push_back({"surface-matrix-chart", "matrix-markers", {}, {"computeMatrixChart"}});
    cases.push_back(
        {"surface-level-legend",
         "matrix-bands",
         {"slots[1].shapeValues[5] = -10", "slots[2].shapeValues[5] = 0", "slots[3].shapeValues[5] = 10",
          "slots[4].shapeValues[5] = 20", "slots[1].fill2.colour = 0 0 255 0", "slots[4].fill2.colour = 255 0 0 0"},
         {"buildLevelLegend", "3"}});
    // Contour charts of three grids: filled planes with the level key,
    // labelled lines, smoothed and hachured lines, flat and in the 3-D view,
    // and the edge cases of the planes and the key.
    const auto eachSlot = [](const std::string& field, const std::string& value) {
        std::vector<std::string> lines;
        for (int k = 1; k <= 6; ++k) lines.push_back("slots[" + std::to_string(k) + "]." + field + " = " + value);
        return lines;
    };
    const std::vector<std::string> levels = {"drawLevelKey", "0", "20", "35", "50", "65", "80"};
    const std::vector<std::string> levels3D = {"drawLevelKey", "1", "20", "35", "50", "65", "80", "150"};
    const std::vector<std::string> view3D = {"view.angles[0] = 0.35", "view.angles[1] = -0.6"};
    for (const char* grid : {"peak", "saddle", "pit"}) {
        const std::string fixture = std::string("contour-") + grid;
        const std::string name = fixture;
        cases.push_back({name + "-filled", fixture, eachSlot("options", "0x200"), levels, true});
        cases.push_back({name + "-lines", fixture, {}, levels, true});
        cases.push_back({name + "-labelled", fixture, eachSlot("options3", "0x1"), levels, true});
        cases.push_back({name + "-smoothed", fixture, eachSlot("options", "0x10000"), levels, true});
        cases.push_back({name + "-hachures", fixture, eachSlot("options5", "0x800000"), levels, true});
        cases.push_back(
            {name + "-filled-3d", fixture, joined(eachSlot("options", "0x200"), view3D), levels3D, true, true});
        cases.push_back({name + "-lines-3d", fixture, view3D, levels3D, true, true});
    }
    cases.push_back(
        {"contour-frame-only", "contour-peak", eachSlot("options", "0x200"), {"isoPlanesToHeap", "0", "-5"}, true});
    cases.push_back({"contour-subdivision",
                     "contour-peak",
                     joined({"stateFlags = 0x40000"}, eachSlot("options", "0x200")),
                     {"isoPlanesToHeap", "0", "20", "~45", "70"},
                     true});
    cases.push_back({"contour-upright-labels", "contour-saddle",
                     joined(eachSlot("options3", "0x20001"), eachSlot("options4", "0x20000")), levels, true});
    cases.push_back({"contour-slotless-level", "contour-peak", {}, {"isoPlanesToHeap", "0", "x20", "50"}});
    cases.push_back({"contour-key-tick-list",
                     "contour-peak",
                     {"axes[5].flags = 0x200", "axes[5].tickListText = \"10 20{low} 35 50{mid} 120{out} 65{high}\""},
                     levels});
    cases.push_back({"contour-key-data-points",
                     "contour-peak",
                     {"templateCurve.zColumn = 3", "slots[32].options = 0x8000", "slots[32].styleValue = 300",
                      "slots[32].styleWord = 2", "slots[32].line1.width = 10"},
                     levels,
                     true});
    for (int p = 0; p <= 13; ++p)
        cases.push_back({"axis-title-" + std::to_string(p),
                         "axis-left",
                         {"axes[3].titleText = \"Voltage\"", "axes[3].titleOption = " + std::to_string(p)},
                         left});
    // A left Y axis split in two segments as the segment page leaves it
    // (0..4 in 4 cm, a 1 cm gap, 4..10 in 5 cm), the chart computed whole:
    // both segments, and the break mark at their joint.
    cases.push_back({"diagram-split-zigzag", "diagram-split-y", {"axes[3].flags = 0x64118"}, {"makeDiagram"}, true});
    cases.push_back(
        {"diagram-split-strokes", "diagram-split-y", {"axes[3].flags = 0x20064018"}, {"makeDiagram"}, true});
    return cases;
}

// One test per case, so that the cases run side by side and none waits for
// the whole list on a loaded machine.
class AxisLayout : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisLayout, MatchesItsGoldens) {
    const bool write = std::getenv("QAVO_WRITE_GOLDEN") != nullptr;
    const fs::path fixture = scratchFile("qavo_axis_", ".txt");
    const fs::path out = scratchFile("qavo_axis_", ".png");
    ASSERT_NO_FATAL_FAILURE(checkAgainstGoldens(GetParam(), fixture, out, write));
    fs::remove(fixture);
    fs::remove(out);
}

INSTANTIATE_TEST_SUITE_P(ChartdumpRoutine, AxisLayout, ::testing::ValuesIn(axisCases()),
                         [](const ::testing::TestParamInfo<AxisCase>& info) { return caseName(info.param.golden); });

// A count label placed at the top or the bottom stands once per category
// on a broken value axis (on the upper or the lower segment); one without
// a place stands on every segment.
TEST(ChartdumpRoutine, CountLabelsOnABrokenAxis) {
    const std::pair<const char*, size_t> expected[] = {
        {"box-count-broken-above", 4}, {"box-count-broken-below", 4}, {"box-count-broken-each", 8}};
    const std::vector<AxisCase> cases = axisCases();
    for (const auto& [name, labels] : expected) {
        SCOPED_TRACE(name);
        const std::string wanted = name;
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const AxisCase& a) { return a.golden == wanted; });
        ASSERT_NE(c, cases.end());
        const fs::path fixture = scratchFile("qavo_count_", ".txt");
        writeAxisFixture(*c, fixture);
        std::vector<std::string> args = {fixture.string()};
        args.insert(args.end(), c->routine.begin(), c->routine.end());
        const ToolRun run = runChartdump(args);
        fs::remove(fixture);
        ASSERT_EQ(run.status, 0) << run.out;
        size_t found = 0;
        for (size_t at = run.out.find("text \"n="); at != std::string::npos; at = run.out.find("text \"n=", at + 1))
            ++found;
        EXPECT_EQ(found, labels);
    }
}

TEST(ChartdumpRoutine, AxisPictureComparisonSeesDottedGridLinesDrawnSolid) {
    const fs::path fixture = scratchFile("qavo_axis_", ".txt");
    const fs::path out = scratchFile("qavo_axis_", ".png");
    AxisCase solid = axisCases()[0];
    solid.lines = {"axes[3].tickSets[0].line.packed = " + std::string(kSolidPacked),
                   "axes[3].tickSets[1].line.packed = " + std::string(kSolidPacked)};
    const ToolRun drawn = drawCase(solid, fixture, out);
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_GT(differingShare(kRoutines + "axis-linear.png", out.string(), 24), 0.001);
    fs::remove(fixture);
    fs::remove(out);
}

// Legend entries of every sample kind, legends in columns, rows and reverse
// order, and the fit-result box and the colour scale beside them: the dumps
// are goldens, and one picture per kind is compared with its golden picture.
std::vector<AxisCase> legendCases() {
    const std::vector<std::string> allEntries = {
        "call emitLegendEntry 1 0x1 null",    "call emitLegendEntry 2 0x2 null",     "call emitLegendEntry 3 0x10 null",
        "call emitLegendEntry 4 0x4000 null", "call emitLegendEntry 5 0x8000 null",  "call emitLegendEntry 6 0x22 null",
        "call emitLegendEntry 7 0x102 null",  "call emitLegendEntry 8 0x10012 null", "call emitLegendEntry 9 0x7 null"};
    const std::vector<std::string> build = {"buildLegend", "1", "9"};
    const auto with = [&](std::vector<std::string> lines) {
        lines.insert(lines.end(), allEntries.begin(), allEntries.end());
        return lines;
    };
    const std::vector<std::string> scale = {"kindFlags = 0x20000",
                                            "axes[20].minimum = 0",
                                            "axes[20].maximum = 10",
                                            "axes[20].majorStep = 5",
                                            "axes[20].flags = 0",
                                            "axes[20].labels.style.charStyle = sans",
                                            "axes[20].labels.decimals = 0",
                                            "axes[20].tickSets[0].flags = 0",
                                            "axes[20].tickSets[1].flags = 0",
                                            "axes[20].minorStep = 0"};
    const auto withScale = [&](std::vector<std::string> lines) {
        lines.insert(lines.begin(), scale.begin(), scale.end());
        return with(lines);
    };
    return {
        {"legend-entry-line", "legend", {}, {"legendEntry", "1", "0x1", "null"}},
        {"legend-entry-marker", "legend", {}, {"legendEntry", "2", "0x2", "null"}},
        {"legend-entry-drop-line", "legend", {}, {"legendEntry", "9", "0x5", "null"}},
        {"legend-entry-bar", "legend", {}, {"legendEntry", "3", "0x10", "null"}},
        {"legend-entry-open-circle", "legend", {}, {"legendEntry", "4", "0x4000", "null"}},
        {"legend-entry-filled-circle", "legend", {}, {"legendEntry", "5", "0x8000", "null"}},
        {"legend-entry-error-vertical", "legend", {}, {"legendEntry", "6", "0x22", "null"}},
        {"legend-entry-error-horizontal", "legend", {}, {"legendEntry", "7", "0x102", "null"}},
        {"legend-entry-enlarged", "legend", {}, {"legendEntry", "8", "0x10012", "null"}},
        {"legend-entry-texts-only",
         "legend",
         {"valueBoxes[0].value1 = 0xC00502"},
         {"legendEntry", "3", "0x10", "null"}},
        {"legend-rows", "legend", with({"valueBoxes[0].value1 = 0x81"}), build, true},
        {"legend-columns", "legend", with({"valueBoxes[0].value1 = 0x102"}), build, true},
        {"legend-reverse", "legend", with({"valueBoxes[0].value1 = 0x106"}), build},
        {"legend-fit-result", "legend",
         with({"valueBoxes[0].value1 = 0x300102", "statisticsText = \"@1y = 2.5 x + 1@2r = 0.998\""}), build, true},
        {"legend-scale-below", "legend", withScale({"valueBoxes[0].value1 = 0x102", "legendFlags = 0x80"}), build,
         true},
        {"legend-scale-right", "legend", withScale({"valueBoxes[0].value1 = 0x102", "legendFlags = 0x100"}), build},
    };
}

// Filled areas: pair fills with 0, 1 and 2 crossings, areas to the axis, a
// centred staircase, stacked areas, strips and quadrilaterals of long
// curves, a 3-D ribbon and bands in two views, with one picture each.
std::vector<AxisCase> areaCases() {
    const std::vector<std::string> pairs = {"fillCurvePairs", "0"};
    const std::vector<std::string> view1 = {"view.angles[0] = 0.35", "view.angles[1] = 0.6"};
    const std::vector<std::string> view2 = {"view.angles[0] = -0.3", "view.angles[1] = -0.5"};
    return {
        {"areas-pair-0", "areas-pair-0", {}, pairs, true},
        {"areas-pair-1", "areas-pair-1", {}, pairs, true},
        {"areas-pair-2", "areas-pair-2", {}, pairs, true},
        {"areas-axis", "areas-axis", {}, {"drawCurveArea", "1", "0"}, true},
        {"areas-staircase", "areas-axis", {}, {"drawCurveArea", "2", "0"}, true},
        {"areas-between", "areas-axis", {}, {"drawAreaBetween", "2", "1", "0"}},
        {"areas-stacked", "areas-stacked", {"slots[2].options3 = 0x41"}, {"drawStackedAreas", "0"}, true},
        {"areas-strips", "areas-long", {}, {"drawCurveArea", "1", "0"}, true},
        {"areas-quadrilaterals", "areas-long", {}, {"drawAreaBetween", "2", "1", "0"}, true},
        {"areas-ribbon", "areas-ribbon", {}, {"drawCurveArea", "1", "0"}, true, true},
        {"areas-band-view-1", "areas-band", view1, {"drawCurveBand", "1", "0"}, true, true},
        {"areas-band-view-2", "areas-band", view2, {"drawCurveBand", "1", "0"}, true, true},
    };
}

TEST(ChartdumpRoutine, FilledAreasMatchTheGoldens) {
    const bool write = std::getenv("QAVO_WRITE_GOLDEN") != nullptr;
    const fs::path fixture = scratchFile("qavo_areas_", ".txt");
    const fs::path out = scratchFile("qavo_areas_", ".png");
    for (const AxisCase& c : areaCases()) {
        SCOPED_TRACE(c.golden);
        ASSERT_NO_FATAL_FAILURE(checkAgainstGoldens(c, fixture, out, write));
    }
    fs::remove(fixture);
    fs::remove(out);
}

// The per-curve analysis of fixture curves, one case each: decorations at
// an interval, drop lines on axes with and without 0, step lines, a long
// filled step line, markers coloured by Z, vectors and value labels.
// The lines of a case whose chart writes its result table, curve 1 copying
// its columns.
std::vector<std::string> resultTable(const std::vector<std::string>& lines) {
    std::vector<std::string> all = {"resultTable",         "stateFlags = 0x800000", "colname 1 \"Time\"",
                                    "colname 2 \"Level\"", "colname 3 \"Depth\"",   "slots[1].options5 = 0x1000000"};
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

std::vector<AxisCase> curvePassCases() {
    const std::vector<std::string> pass = {"analyseCurve", "1", "0"};
    const std::string decorated = "slots[1].options = 0x0010C001";
    const std::string interval2 = "slots[1].labelValue = 2";
    const std::string vectors = "kindFlags = 0x10";
    return {
        {"curvepass-interval", "curvepass", {decorated, interval2}, pass, true},
        {"curvepass-drop-5-10",
         "curvepass",
         {"slots[1].options = 0x00104001", "axes[3].minimum = 5", "call computeAxisScale 4",
          "call setAxisEndCoords 4 1"},
         pass,
         true},
        {"curvepass-drop-zero",
         "curvepass",
         {"slots[1].options = 0x00104001", "axes[3].minimum = -10", "call computeAxisScale 4",
          "call setAxisEndCoords 4 1"},
         pass,
         true},
        {"curvepass-step", "curvepass-step", {"slots[1].options = 0x00200001"}, pass, true},
        {"curvepass-step-half", "curvepass-step", {"slots[1].options = 0x00200003"}, pass, true},
        {"curvepass-step-long",
         "curvepass-longstep",
         {"slots[1].options = 0x00200201", "slots[1].options5 = 0x200000", "slots[1].fill2.kind = 1",
          "slots[1].fill2.colour = 200 200 60 0"},
         pass},
        {"curvepass-colour",
         "curvepass",
         {"slots[1].options = 0x00108001", "kindFlags = 0x20000", "slots[1].zColumn = 3"},
         pass,
         true},
        {"curvepass-vector",
         "curvepass",
         {vectors, "slots[1].options = 0x00008001", "slots[1].zAxis = 21", "slots[1].zColumn = 3",
          "slots[1].devMinusColumn = 4", "renderOption = 0", "renderOption2 = 1"},
         pass,
         true},
        {"curvepass-vector-turned",
         "curvepass",
         {vectors, "slots[1].options = 0x00008001", "slots[1].zAxis = 21", "slots[1].zColumn = 3",
          "slots[1].devMinusColumn = 4", "renderOption = 900", "renderOption2 = -1"},
         pass,
         true},
        {"curvepass-labels-linked",
         "curvepass",
         {"slots[1].options = 0x00100001", "slots[1].options3 = 0x83", "axes[3].chainNext = 5"},
         pass},
        // The result table of a curve that copies its columns: X and Y,
        // then the columns of what the pass computes of it.
        {"curvepass-result-differentiated", "curvepass", resultTable({"slots[1].options = 0x40100001"}), pass},
        {"curvepass-result-savitzky-golay", "curvepass",
         resultTable({"slots[1].options = 0x80100001", "slots[1].curveValue = 5", "slots[1].shapeValues[8] = 2"}),
         pass},
        {"curvepass-result-moving-average", "curvepass",
         resultTable({"slots[1].options = 0x00100001", "slots[1].options4 = 1", "slots[1].curveValue = 3"}), pass},
        {"curvepass-result-passes", "curvepass",
         resultTable({"slots[1].options = 0x00100001", "slots[1].curveValue = 2"}), pass},
        // A periodogram of two curves through the whole curve pass (curve 2
        // first): only curve 1 copies X and Y, with its error probability;
        // the missing level of row 3 leaves its cells empty.
        {"curvepass-result-periodogram",
         "curvepass",
         resultTable({"kindFlags = 0x02000000", "curveCount = 2", "call setAxisEndCoordsX 1 4", "type 3 1",
                      "row 3 3 - 4 90", "templateCurve.inset = 0.5", "slots[1].shapeValues[12] = 2",
                      "slots[1].options = 0x00100001", "slots[2].xAxis = 1", "slots[2].yAxis = 4",
                      "slots[2].xColumn = 1", "slots[2].yColumn = 3", "slots[2].options = 0x00100001",
                      "slots[2].options5 = 0x1000000", "slots[2].line2.width = 100"}),
         {"drawChartCurves", "0"}},
    };
}

TEST(ChartdumpRoutine, CurvePassesMatchTheGoldens) {
    const bool write = std::getenv("QAVO_WRITE_GOLDEN") != nullptr;
    const fs::path fixture = scratchFile("qavo_curvepass_", ".txt");
    const fs::path out = scratchFile("qavo_curvepass_", ".png");
    for (const AxisCase& c : curvePassCases()) {
        SCOPED_TRACE(c.golden);
        ASSERT_NO_FATAL_FAILURE(checkAgainstGoldens(c, fixture, out, write));
    }
    fs::remove(fixture);
    fs::remove(out);
}

class LegendLayout : public ::testing::TestWithParam<AxisCase> {};

TEST_P(LegendLayout, MatchesItsGoldens) {
    const bool write = std::getenv("QAVO_WRITE_GOLDEN") != nullptr;
    const fs::path fixture = scratchFile("qavo_legend_", ".txt");
    const fs::path out = scratchFile("qavo_legend_", ".png");
    ASSERT_NO_FATAL_FAILURE(checkAgainstGoldens(GetParam(), fixture, out, write));
    fs::remove(fixture);
    fs::remove(out);
}

INSTANTIATE_TEST_SUITE_P(ChartdumpRoutine, LegendLayout, ::testing::ValuesIn(legendCases()),
                         [](const ::testing::TestParamInfo<AxisCase>& info) { return caseName(info.param.golden); });

// The comparison sees the arrangement: the rows legend drawn in reverse
// order differs from its picture.
TEST(ChartdumpRoutine, LegendPictureComparisonSeesTheReversedOrder) {
    const fs::path fixture = scratchFile("qavo_legend_", ".txt");
    const fs::path out = scratchFile("qavo_legend_", ".png");
    AxisCase reversed = legendCases()[10];
    ASSERT_EQ(reversed.golden, "legend-rows");
    reversed.lines[0] = "valueBoxes[0].value1 = 0x85";
    const ToolRun drawn = drawCase(reversed, fixture, out);
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_GT(differingShare(kRoutines + "legend-rows.png", out.string(), 24), 0.001);
    fs::remove(fixture);
    fs::remove(out);
}

// The bands of picture rows that hold dark pixels, top to bottom: each is
// the first and last row of a run of such rows.
std::vector<std::pair<int32_t, int32_t>> inkBands(const std::string& picture) {
    std::vector<std::pair<int32_t, int32_t>> bands;
    gpi::Surface* s = gpi::loadSurfacePng(picture);
    if (!s) return bands;
    bool inBand = false;
    for (int32_t j = 0; j < gpi::surfaceHeight(s); ++j) {
        bool ink = false;
        for (int32_t i = 0; i < gpi::surfaceWidth(s) && !ink; ++i) {
            const gpi::Colour c = gpi::surfacePixel(s, {i, j});
            ink = gpi::redOf(c) < 100 && gpi::greenOf(c) < 100 && gpi::blueOf(c) < 100;
        }
        if (ink && !inBand) bands.push_back({j, j});
        if (ink) bands.back().second = j;
        inBand = ink;
    }
    gpi::destroySurface(s);
    return bands;
}

// A text of two lines is drawn as two lines of one height, one above the
// other; a text of one line as one.
TEST(ChartdumpRoutine, PictureOfATextDrawsEachLineOnItsOwn) {
    const fs::path fixture = scratchFile("qavo_lines_", ".txt");
    const fs::path out = scratchFile("qavo_lines_", ".png");
    std::ofstream(fixture) << "text sans \"Nimbus Sans\" 14000\n";
    struct Case {
        const char* text;
        size_t lines; // bands of rows with ink
    };
    const Case cases[] = {
        {"\"Line\\x0ALine\"", 2},
        {"\"Line\\x0D\\x0ALine\"", 2},
        {"\"LineLine\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ToolRun run = runChartdump({"--png", out.string(), fixture.string(), "emitText", "0", "0", "0", "60000",
                                          "14000", c.text, "sans", "0", "0", "null"});
        ASSERT_EQ(run.status, 0) << run.out;
        const auto bands = inkBands(out.string());
        ASSERT_EQ(bands.size(), c.lines);
        if (c.lines == 2) {
            // Two lines of one height.
            const int32_t first = bands[0].second - bands[0].first, second = bands[1].second - bands[1].first;
            EXPECT_NEAR(first, second, 3);
        }
    }
    fs::remove(fixture);
    fs::remove(out);
}

} // namespace

// chartdump: prints chart records as text, and runs chart layout routines.
//   chartdump record FILE [OFFSET]   the chart record at OFFSET (default 0)
//   chartdump [--png OUT | --png-view OUT] FIXTURE ROUTINE [ARG...]
//                                    the routine on the chart of a text
//                                    fixture (chartroutine.h): its
//                                    primitives, registry, changed fields
//                                    and message boxes; with --png the
//                                    primitives drawn into OUT, with
//                                    --png-view drawn as the chart's 3-D
//                                    view shows them
//   chartdump routines               the routines and their arguments
//   chartdump --serve                runs the commands above one after
//                                    another, read from standard input
// The exit status is 0 when the record was read or the routine ran, 1 when
// the record was refused or the picture not written, 2 on bad arguments or
// a bad fixture.
//
// With --serve, each command is a line holding the count of its arguments
// followed by one line per argument (an argument holds no line break). Each
// command runs in a process of its own, forked from the server after its
// set-up (the resource library, the element kinds, the fonts), so that it
// meets the same state as a run of its own; the server answers with a line
// "<exit status> <byte count>" (the status -1 when the command was killed)
// and then everything the command printed, standard output and error as
// they came. The server ends at the end of its input. A test program that
// runs hundreds of routines pays the start of the sanitized program once.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartfile.h"
#include "framework/base/memory.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "framework/files/textlist.h"
#include "framework/resources/reslib.h"
#include "graph/model/elements/elementkinds.h"
#include "tools/dump/chartdump.h"
#include "tools/dump/measuringscreen.h"
#include "tools/dump/chartroutine.h"
#include "tools/dump/primitivepainter.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: chartdump record FILE [OFFSET]\n"
                         "       chartdump [--png OUT | --png-view OUT] FIXTURE ROUTINE [ARG...]\n"
                         "       chartdump routines\n");
    return 2;
}

int runRoutine(int argc, char** argv) {
    const char* png = nullptr;
    bool throughView = false;
    int first = 1;
    if (std::strcmp(argv[1], "--png") == 0 || std::strcmp(argv[1], "--png-view") == 0) {
        if (argc < 5) return usage();
        throughView = argv[1][5] == '-';
        png = argv[2];
        first = 3;
    }
    if (argc - first < 2) return usage();
    std::string error;
    RoutineSetup* setup = readRoutineFixture(argv[first], &error);
    if (!setup) {
        std::fprintf(stderr, "chartdump: %s\n", error.c_str());
        return 2;
    }
    std::string out;
    const int ran =
        runChartRoutine(setup, argv[first + 1], std::vector<std::string>(argv + first + 2, argv + argc), out);
    endRoutineMeasuring(setup);
    int result = 0;
    if (!ran) {
        std::fprintf(stderr, "chartdump: %s", out.c_str());
        result = 2;
    } else {
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (png && !paintPrimitivesPng(setup, png, &error, throughView)) {
            std::fprintf(stderr, "chartdump: %s\n", error.c_str());
            result = 1;
        }
    }
    freeRoutineSetup(setup);
    return result;
}

int dumpRecord(const char* path, long offset) {
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        std::fprintf(stderr, "chartdump: cannot open %s\n", path);
        return 1;
    }
    if (offset > 0 && !seekStream(&stream, 0, static_cast<int32_t>(offset))) {
        closeStream(&stream);
        std::fprintf(stderr, "chartdump: cannot seek to %ld in %s\n", offset, path);
        return 1;
    }
    Chart* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!chart) return 1;
    initChart(chart);
    // The titles of the oldest records are measured on the screen context.
    const int screen = openMeasuringScreen(nullptr);
    const int ok = readChart(chart, &stream);
    if (screen) closeMeasuringScreen();
    closeStream(&stream);
    if (ok) {
        std::string out;
        dumpChart(chart, out);
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else {
        std::fprintf(stderr, "chartdump: %s holds no readable chart record\n", path);
    }
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    freeChart(chart, 1);
    return ok ? 0 : 1;
}

constexpr TextListOps kResourceTextListOps{
    .findText = findResString,
};

// The program's texts (messages, names of linked tables, keywords of text
// lists), as the program opens them: the resource library from QAVO_LIB,
// else the one beside this tool, else the one of the build tree it was
// built in. Without one, texts show as "not found".
void openStrings() {
    std::string path;
    if (const char* library = std::getenv("QAVO_LIB")) {
        path = library;
    } else {
        char dir[kMaxPath];
        storeProgramDir();
        getProgramDir(dir);
        path = std::string(dir) + "/QAVO.LIB";
        if (!std::filesystem::exists(path)) path = QAVO_BUILT_LIBRARY;
    }
    if (openResLib(path.c_str())) setTextListOps(&kResourceTextListOps);
}

// One command of the program, with the resource library and the element
// kinds already set up when `prepared`.
int runCommand(int argc, char** argv, bool prepared) {
    if (argc == 2 && std::strcmp(argv[1], "routines") == 0) {
        std::fputs(listChartRoutines().c_str(), stdout);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "record") != 0) {
        // A computed chart may hold images, bitmap elements that release
        // their pixels through their class.
        if (!prepared) {
            installElementKinds();
            openStrings();
        }
        const int result = runRoutine(argc, argv);
        closeResLib();
        return result;
    }
    if (argc < 3 || argc > 4 || std::strcmp(argv[1], "record") != 0) return usage();
    char* end = nullptr;
    const long offset = argc == 4 ? std::strtol(argv[3], &end, 0) : 0;
    if (argc == 4 && (*end != '\0' || offset < 0 || offset > INT32_MAX)) return usage();
    if (!prepared) openStrings();
    const int result = dumpRecord(argv[2], offset);
    closeResLib();
    return result;
}

// Reads one command of --serve: false at the end of the input or on a
// malformed count.
bool readServedCommand(std::vector<std::string>* args) {
    args->clear();
    char line[65536];
    if (!std::fgets(line, sizeof line, stdin)) return false;
    char* end = nullptr;
    const long count = std::strtol(line, &end, 10);
    if (end == line || (*end != '\n' && *end != '\0') || count < 0 || count > 4096) return false;
    for (long i = 0; i < count; ++i) {
        std::string arg;
        for (;;) {
            if (!std::fgets(line, sizeof line, stdin)) return false;
            arg += line;
            if (!arg.empty() && arg.back() == '\n') break;
        }
        arg.pop_back();
        args->push_back(arg);
    }
    return true;
}

// Writes all of `data` to the descriptor; false when the reader is gone.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Runs one command in a child process; its exit status (-1 when it did not
// exit) and everything it printed.
int runServedCommand(std::vector<std::string>& args, std::string* printed) {
    int output[2];
    if (pipe(output) != 0) return -1;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(output[0]);
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[1]);
        const int input = open("/dev/null", O_RDONLY);
        if (input >= 0) {
            dup2(input, 0);
            close(input);
        }
        std::vector<char*> argv = {const_cast<char*>("chartdump")};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::exit(runCommand(static_cast<int>(argv.size()) - 1, argv.data(), true));
    }
    close(output[1]);
    if (child < 0) {
        close(output[0]);
        return -1;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        printed->append(buffer, static_cast<size_t>(n));
    }
    close(output[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The server of --serve: sets up once, then forks for every command.
int serve() {
    installElementKinds();
    openStrings();
    // The font configuration is read once here, not in every command.
    if (openMeasuringScreen(nullptr)) closeMeasuringScreen();
    std::vector<std::string> args;
    while (readServedCommand(&args)) {
        std::string printed;
        const int status = runServedCommand(args, &printed);
        const std::string head = std::to_string(status) + " " + std::to_string(printed.size()) + "\n";
        if (!writeAll(1, head.data(), head.size()) || !writeAll(1, printed.data(), printed.size())) break;
    }
    closeResLib();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) return serve();
    return runCommand(argc, argv, false);
}

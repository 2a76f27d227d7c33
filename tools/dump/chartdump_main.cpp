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
// The exit status is 0 when the record was read or the routine ran, 1 when
// the record was refused or the picture not written, 2 on bad arguments or
// a bad fixture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "routines") == 0) {
        std::fputs(listChartRoutines().c_str(), stdout);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "record") != 0) {
        // A computed chart may hold images, bitmap elements that release
        // their pixels through their class.
        installElementKinds();
        openStrings();
        const int result = runRoutine(argc, argv);
        closeResLib();
        return result;
    }
    if (argc < 3 || argc > 4 || std::strcmp(argv[1], "record") != 0) return usage();
    char* end = nullptr;
    const long offset = argc == 4 ? std::strtol(argv[3], &end, 0) : 0;
    if (argc == 4 && (*end != '\0' || offset < 0 || offset > INT32_MAX)) return usage();
    openStrings();
    const int result = dumpRecord(argv[2], offset);
    closeResLib();
    return result;
}

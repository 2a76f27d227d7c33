// chartdump: prints chart records as text.
//   chartdump record FILE [OFFSET]   the chart record at OFFSET (default 0)
// The exit status is 0 when the record was read, 1 when it was refused, 2 on
// bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartfile.h"
#include "framework/base/memory.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "tools/dump/chartdump.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: chartdump record FILE [OFFSET]\n");
    return 2;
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
    const int ok = readChart(chart, &stream);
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || std::strcmp(argv[1], "record") != 0) return usage();
    char* end = nullptr;
    const long offset = argc == 4 ? std::strtol(argv[3], &end, 0) : 0;
    if (argc == 4 && (*end != '\0' || offset < 0 || offset > INT32_MAX)) return usage();
    // The names of linked tables come from the resource library beside the
    // program, or from QAVO_LIB.
    const char* library = std::getenv("QAVO_LIB");
    std::string path;
    if (library) {
        path = library;
    } else {
        char dir[kMaxPath];
        storeProgramDir();
        getProgramDir(dir);
        path = std::string(dir) + "/QAVO.LIB";
    }
    openResLib(path.c_str());
    const int result = dumpRecord(argv[2], offset);
    closeResLib();
    return result;
}

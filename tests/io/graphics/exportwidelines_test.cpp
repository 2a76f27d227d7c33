// One wide dashed line on an A4 page exported to every format: each export
// ends within a few seconds of processor time and its files stay within a
// bound set by the drawing, for the widths whose dash walk once ran past the
// end of the line for ever. Each export runs in a child that an alarm ends
// and whose files may not outgrow the bound.
#include <sys/resource.h>

#include "export_fixture.h"
#include "tests/support/watchdog.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

class ExportWideLinesTest : public ExportTest {
protected:
    // A line of the width and type from corner to corner of a box of 120 by
    // 160 mm in the middle of an A4 page: 200 mm long.
    // The document of a new window holding the line alone.
    GraphDocument* drawLine(int16_t width, unsigned type) {
        QplWindow* w = openNew();
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        opened.push_back(w);
        GraphDocument* document = doc(w);
        setA4(document, kPortrait);
        ElementLineAttr line{};
        line.colour = {0, 0, 160, 0};
        line.width = width;
        line.packed = linebits::pack(0, 0, type, 1);
        ElementParams p{};
        p.line = {-60000, -80000, 60000, 80000, &line, nullptr};
        EXPECT_NE(createGraphObject(document, elementtype::line, &p, 0, 0), nullptr);
        deselectAll(document);
        return document;
    }
};

double childrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The drawing is at most 130 by 170 mm with its line; at 150 dpi in 24 bits
// that is 3.1 MB of pixels. No file of one export may grow beyond twice that:
// a metafile of the line holds a few thousand records.
constexpr rlim_t kFileLimit = 6 << 20;
// A vector format holds the dashes of the line: a few hundred kilobytes.
constexpr uintmax_t kVectorLimit = 512 << 10;

} // namespace

TEST_F(ExportWideLinesTest, AWideDashedLineExportsQuicklyToEveryFormatInASmallFile) {
    // Every format at width 500; the Windows metafile ran away from 200 on.
    struct Case {
        int16_t width;
        unsigned type;
        const char* only;
    };
    const Case cases[] = {{500, 3, nullptr}, {200, 3, "WMF"}, {32767, 6, "WMF"}};
    int n = 0;
    for (const Case& c : cases) {
        GraphDocument* document = drawLine(c.width, c.type);
        ASSERT_NE(document, nullptr);
        for (const ExportCase& f : exportFormats()) {
            if (c.only && std::string(c.only) != f.name) continue;
            const std::string name =
                std::string(f.name) + ", width " + std::to_string(c.width) + ", type " + std::to_string(c.type);
            SCOPED_TRACE(name);
            const fs::path p = dir.path / ("c" + std::to_string(1000 + n++));
            fs::create_directory(p);
            const std::string base = (p / "line").string();
            const double before = childrenCpuSeconds();
            const testsupport::WatchedRun run = testsupport::runWatched(20, [&](FILE*) {
                limitFileSize(kFileLimit);
                return f.run(document, base) == 1 ? 0 : 1;
            });
            const double seconds = childrenCpuSeconds() - before;
            EXPECT_TRUE(run.finished) << (run.timedOut ? "the alarm ended the export" : "the export failed");
            EXPECT_LT(seconds, 10.0);
            const fs::path target = f.file(base);
            EXPECT_TRUE(fs::exists(target));
            if (!fs::exists(target)) continue;
            const bool bitmap = std::string(f.extension) == "TIF" || std::string(f.extension) == "BMP" ||
                                std::string(f.extension) == "PCX" || std::string(f.extension) == "EPS";
            EXPECT_LE(fs::file_size(target), bitmap ? uintmax_t{kFileLimit} : kVectorLimit);
            fs::remove_all(p);
        }
    }
}

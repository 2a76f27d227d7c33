// The contour tracer and the line walker on small grids and levels taken
// from the input: every line ends closed inside the frame, a debug message
// of the tracer (a line that lost its way) stops the run, every walk ends
// with its labels inside the frame and its ticks inside the frame, and
// nothing is read outside the matrix (the sanitizers watch).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "chart/model/chart.h"
#include "chart/render/contourlines.h"
#include "chart/render/contourtrace.h"
#include "chart/render/contourwalk.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The table is static because setAlertOps gets its address and the tracer calls through it long
// after this function has returned. Only writeDebugLine ends in a failure; the other hooks do
// nothing, and showMessage answers 0.
void stopOnDebugLine() {
    static constexpr AlertOps ops{
        .showMessage = [](StringId, int16_t, bool, std::span<const MessageArg>) -> int16_t { return 0; },
        .soundWarningTone = [] {},
        .showSystemMessage = [](const char*) {},
        .writeDebugLine = [](const char* line) { fuzz::fail(line); },
    };
    setAlertOps(&ops);
}

} // namespace

// The first four bytes set the grid size, the spacing and the number of levels. After them come
// one byte for each node, three for each level and five for the walk settings.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    stopOnDebugLine();
    // At least 2 rows and 2 columns, at most 10, so the grid has at least one cell and the frame
    // is never empty.
    const int32_t rows = 2 + data[0] % 9;
    const int32_t columns = 2 + data[1] % 9;
    const int32_t step = 1 + data[2] % 4 * 40; // coordinates 1, 41, 81 or 121 apart
    const int32_t levels = 1 + data[3] % 4;
    size_t at = 4;
    // Past the end of the input this gives 0, so a short input still fills the whole grid and
    // every setting.
    auto next = [&]() -> int32_t { return at < size ? data[at++] : 0; };

    TraceMatrix matrix{};
    if (!allocTraceMatrix(&matrix, rows + 1, columns + 1)) return 0;
    // Row 0 holds the column coordinates and column 0 the row coordinates, which is why the matrix
    // is one larger each way. With 3 columns, node (2, 1) is cell 2 * 4 + 1 = 9.
    for (int32_t j = 1; j <= columns; ++j) matrix.cells[j].value = (j - 1) * step;
    for (int32_t i = 1; i <= rows; ++i) {
        matrix.cells[i * (columns + 1)].value = (i - 1) * step;
        for (int32_t j = 1; j <= columns; ++j) matrix.cells[i * (columns + 1) + j].value = next() % 16 * 100;
    }
    ContourLevelTable table{};
    allocLevelTable(&table, levels);
    for (int32_t k = 0; k < levels; ++k) {
        // Node values are multiples of 100 from 0 to 1500. Bytes 3 and 0 give 250, between node
        // values; 3 and 1 give 300, exactly on one. The range of -50 to 1650 also tries levels
        // that no node reaches.
        table.levels[k].traceLevel = next() % 17 * 100 - 50 + next() % 3 * 50;
        table.levels[k].filled = static_cast<int16_t>(next() % 2);
        table.levels[k].mainLevel = 1;
        // Numbered before the sort, so a slot need not match the level's final position.
        table.levels[k].slot = static_cast<int16_t>(k + 1);
    }
    std::sort(table.levels, table.levels + levels,
              [](const ContourLevel& a, const ContourLevel& b) { return a.traceLevel < b.traceLevel; });

    auto owner = std::make_unique<Chart>();
    Chart& chart = *owner;
    TraceContext context{};
    context.matrix = &matrix;
    context.firstI = 1;
    context.lastI = rows;
    context.firstJ = 1;
    context.lastJ = columns;
    context.borderRepeat = 1;
    // The last coordinate, not the number of columns: 4 columns 41 apart end at 123.
    const int32_t right = (columns - 1) * step;
    const int32_t bottom = (rows - 1) * step;
    for (int32_t k = 0; k < levels; ++k) {
        // All levels share one matrix, so the marks of the level before must go first.
        clearVisitMarks(&matrix);
        traceLevelContours(&chart, &context, &table, k);
        const ContourLevel& level = table.levels[k];
        for (int32_t n = 0; n < level.lineCount; ++n) {
            const ContourLine& line = level.lines[n];
            if (line.pointCount == 0) continue;
            fuzz::check(line.pointCount >= 3, "a kept line has 3 points");
            fuzz::check(line.points[0].first == line.points[line.pointCount - 1].first &&
                            line.points[0].second == line.points[line.pointCount - 1].second,
                        "every line is closed");
            for (int32_t p = 0; p < line.pointCount; ++p) {
                fuzz::check(line.points[p].first >= 0 && line.points[p].first <= right && line.points[p].second >= 0 &&
                                line.points[p].second <= bottom,
                            "lines stay inside the frame");
            }
        }
    }

    context.frameFirst0 = 0;
    context.frameFirst1 = right;
    context.frameSecond0 = 0;
    context.frameSecond1 = bottom;
    // Spacings and label width start at 1, while tick length and label height may be 0. Labels can
    // be larger than the whole frame.
    context.labelSpacing = 1 + next() * 4;
    context.hachureSpacing = 1 + next();
    context.hachureLength = next() % 64;
    context.labelWidth = 1 + next() * 2;
    context.labelHeight = next();
    context.labelsOn = 1;
    for (int32_t k = 0; k < levels; ++k) {
        ContourLevel& level = table.levels[k];
        for (int32_t n = 0; n < level.lineCount; ++n) {
            ContourLine& line = level.lines[n];
            // A closed line of 3 points has only two different ones and encloses no area, so it is
            // not walked.
            if (line.pointCount <= 3) continue;
            walkLinePath(&chart, &context, &table, k, n, &line, walkmode::labels);
            walkLinePath(&chart, &context, &table, k, n, &line, walkmode::hachures);
            for (int32_t m = 0; m < line.labelCount; ++m) {
                const LabelPlace& p = line.labels[m];
                fuzz::check(p.minX >= 0 && p.maxX <= right && p.minY >= 0 && p.maxY <= bottom,
                            "labels stay inside the frame");
            }
            // A gapped record that has points holds the ticks in place of the line itself.
            const ContourLine& record = line.gapped && line.gapped->pointCount > 0 ? *line.gapped : line;
            // Each tick takes two entries, its two ends: 6 entries are 3 ticks.
            fuzz::check(record.hachureCount % 2 == 0, "ticks come in pairs");
            for (int32_t m = 0; m < record.hachureCount; ++m) {
                const LinePoint& p = record.hachures[m];
                fuzz::check(p.first >= 0 && p.first <= right && p.second >= 0 && p.second <= bottom,
                            "ticks stay inside the frame");
            }
        }
    }
    freeLevelTable(&table);
    freeTraceMatrix(&matrix);
    setAlertOps(nullptr);
    return 0;
}

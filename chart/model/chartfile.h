// Chart records: the self-contained byte form of one chart, written in
// version 80 and read from every version 38 to 80 (older records go to the
// legacy reader). Graph files and the clipboard frame one record per chart.
// Settings the record has no field for follow it in an extension area
// (chartextensions.h) that readers without it never reach.
#pragma once
#include <cstdint>

#include "chart/model/chart.h"
#include "framework/base/dynarray.h"

struct StreamFile;

// Oldest record version read by the body reader; older ones are legacy records.
inline constexpr int16_t kChartBodyVersion = 38;

// One entry of a record's font table.
struct ChartFontEntry {
    char faceName[32];
    int16_t codePage; // -1: the font is named by its face alone
};

// The state of one writeChart or readChart call, on the caller's stack.
// Owns the font table until the call ends.
struct ChartFileContext {
    Chart* chart;
    StreamFile* stream;
    DynArray fontTable;  // ChartFontEntry
    int16_t version;     // 80 when writing
    int16_t outOfMemory; // an allocation failed (reading) or the font table could not grow
    int64_t bytesLeft;   // reading: bytes behind the position, -1 when the stream cannot tell
};

// Thrown by the primitive readers on a short read, a damaged count or a failed
// allocation, and caught by the section that armed it (readChartBody,
// readDataStore, readValueMatrix); also carries a failed write to writeChart.
struct ChartFileError {
    int code;
};

// Writes one chart record in version 80 at the stream's position. 1, or 0 at
// the first failed write or when the font table cannot grow (after the
// lack-of-memory alert); the stream then holds a partial record. The chart is
// not changed.
int writeChart(StreamFile* stream, const Chart* chart);
// Writes the sections of the chart's record without its version and font
// table (every text style names its font by face): what two states of one
// chart are compared by. Takes no memory of the program's allocator. 1, or
// 0 when a write failed.
int writeChartContents(StreamFile* stream, const Chart* chart);
// Writes one axis as a chart record stores it (its section alone, fonts by
// face). 1, or 0 when a write failed.
int writeAxisRecord(StreamFile* stream, const ChartAxis* axis);

// Reads one chart record into a chart that the caller allocated whole and
// filled with initChart; fields an older record does not store keep those
// defaults unless the upgrade says otherwise. 1, or 0 after a message: a
// version above 80 (silent above 30000), a damaged or short record, a lack of
// memory. After a failure the chart is partly filled and owns everything it
// holds; the caller releases it.
int readChart(Chart* chart, StreamFile* stream);
// readChart that leaves the report of a damaged record to its caller: 1; 0
// after a message (a newer version, lack of memory); -1 for a damaged or
// short record, with no message (a graph file reports itself, once, by its
// own name).
int readChartRecord(Chart* chart, StreamFile* stream);

// The reader of records of versions 12 to 37 (the legacy chart records): reads
// the record behind the font table and brings it to the current layout. 1, or
// 0 after its own message.
int readChartData(Chart* chart, int16_t version, StreamFile* stream, DynArray* fontTable);

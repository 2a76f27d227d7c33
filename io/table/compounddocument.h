// The compound-document container of Excel workbooks: the "Workbook" (or
// older "Book") stream taken out in one piece.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

enum class CompoundResult : uint8_t {
    notCompound, // no container signature: the file is a bare record stream
    ok,          // the stream is in `out`
    damaged,     // a sector chain loops or leaves the file, a size lies past it
    noWorkbook,  // a sound container without a workbook stream
};

// Takes the workbook stream out of a file held in memory. Follows the sector
// tables (and their continuations) and, for a stream below the cut-off, the
// small sectors; no sector is followed twice, nothing is read past the file,
// and the stream is never larger than the file.
CompoundResult extractWorkbookStream(std::span<const uint8_t> file, std::vector<uint8_t>* out);

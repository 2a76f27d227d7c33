// A cell decoded from a record of a worksheet file, before it is written
// into the table.
#pragma once
#include <cstdint>
#include <string>

// What a worksheet record gives.
enum class WorksheetCellKind : uint8_t {
    none,   // the record holds no cell: it is passed over
    text,   // `text`, as the file holds it
    number, // `value`, written as text when stored
};

struct WorksheetCell {
    WorksheetCellKind kind = WorksheetCellKind::none;
    int32_t line = 0; // from 0, in the file
    int32_t column = 0;
    double value = 0.0;
    std::string text;
};

// What decoding a record's body gives.
enum class RecordResult : uint8_t {
    ok,       // the cell (or no cell) was decoded
    tooShort, // the body is shorter than the fields its type requires
};

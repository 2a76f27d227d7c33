// The import format table: the formats the table import reads, as the
// Import command's file dialog, the import options dialog, the formula
// editor's link button and the main window's Import table command list them.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

struct ImportFormatOps;

// One row: the name shown in lists (also the file filter's text), the import
// kind, whether the sampling and min/max choices apply, whether the
// separator and quoting choices apply, and the file-name test of the filter.
struct ImportFormat {
    StringId name;
    int16_t kind;
    int16_t textOptions;
    uint32_t separatorChoice;
    int16_t (*acceptsFile)(const char* path);
};

constexpr int16_t kImportFormatCount = 11;
extern const ImportFormat kImportFormats[kImportFormatCount];

// The rows of the three comma-separated variants: the separator ',' (first),
// ';' and the list separator of the country settings.
constexpr int16_t kCsvCommaRow = 2, kCsvSemicolonRow = 3, kCsvListSeparatorRow = 4;

// The row, or null outside the table.
const ImportFormat* importFormatAt(int16_t row);

// The table as the lower layers see it (table/importformatops.h), installed
// by the program at start-up.
extern const ImportFormatOps kImportFormatOps;

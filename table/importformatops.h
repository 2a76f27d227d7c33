// The formats of the table import as the tables see them: the name and the
// file test of each row of its format table, for file choices that offer
// the formats as filters (the link button of the formula editor). The table
// import installs the table of operations at start-up (tests install their
// own); until then there are no formats.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

struct ImportFormatOps {
    // The number of rows of the import format table. Empty: 0.
    int16_t (*countFormats)();
    // The name of a row, 0 to count - 1 (also its filter text). Empty: 0.
    StringId (*formatName)(int16_t row);
    // 1 when the row's file-name test accepts the path. Empty: 0.
    int16_t (*acceptsFile)(int16_t row, const char* path);
};

// Installs the operations (kept, not copied); null removes them.
void setImportFormatOps(const ImportFormatOps* ops);

// The rows of the import format table; 0 without formats.
int16_t countImportFormats();
// The name of a row; 0 for a row outside the table.
StringId importFormatName(int16_t row);
// 1 when the row accepts the file; 0 for a row outside the table.
int16_t importFormatAccepts(int16_t row, const char* path);
// 1 when any row accepts the file.
int16_t anyImportFormatAccepts(const char* path);

// What the worksheet readers share when they write into the table: the
// texts as cell markup, the store that reports a failure once, and the range
// of columns that received cells.
#pragma once
#include <cstdint>
#include <string>

struct TableDocument;

// Doubles every '/' (cell texts are markup, where '/' opens a code) and
// leaves out line feeds.
std::string escapeImportedText(const std::string& text);
// escapeImportedText, then the Windows character set to code page 850.
std::string importWindowsText(const std::string& text);
// The text of a number as the worksheet readers write it.
std::string formatImportedNumber(double value);

// Stores the cells of one import and remembers the columns that got one.
struct ImportedCells {
    TableDocument* doc = nullptr;
    const char* path = "";
    int32_t firstColumn = 0x7FFFFFFF;
    int32_t lastColumn = -1;

    // setCellText; a cell that cannot be stored (outside the table's limits,
    // lack of memory) reports importCellNotStored with the path, and the
    // result is false.
    bool store(int64_t line, int64_t column, const std::string& text);
};

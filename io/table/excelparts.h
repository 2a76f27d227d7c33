// What the files of the Excel import share among themselves: the global
// records, the fonts and strings of cells, one worksheet's pass, the cells
// written into the table or the preview.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/table/excelreader.h"
#include "io/table/excelrecords.h"

// The global records; false fails the globals.
bool readFontRecord(ExcelRecord* record, ExcelBook* book);
bool readXfRecord(ExcelRecord* record, ExcelBook* book);
bool readFormatRecord(ExcelRecord* record, ExcelBook* book);
bool readSstRecord(ExcelRecord* record, ExcelBook* book);
// A BOUNDSHEET record: visible worksheets join the list.
bool readBoundSheet(ExcelRecord* record, const ExcelBook& book, size_t streamSize, std::vector<ExcelSheet>* sheets);

// The built-in formats and the fonts' markup, made once before cells are
// read; false fails the fill.
bool prepareExcelCells(ExcelReader* reader);
// The markup of the cell's font in front of `text` (unchanged without one).
std::string addFontPrefix(ExcelReader* reader, uint16_t xf, int32_t column, const std::string& text);
// A shared string as the cell's markup text; false when the cell's font is
// not found.
bool enrichString(ExcelReader* reader, const SstString& string, uint16_t xf, int32_t column, std::string* out);
// kSlashCode as "//" (table cells) or "/" (the preview).
std::string finishSlashes(const std::string& text, bool table);
// Adds a COLINFO record's columns: those that no earlier record decided
// take the font its XF gives (or none), each column decided once.
void addColumnInfo(ExcelReader* reader, const ExcelColumnInfo& info);
// The font index of a cell, the font-error problem set when none is found.
bool findCellFont(ExcelReader* reader, uint16_t xf, int32_t column, uint16_t* font);

// One pass over a worksheet. With `write` the cells go into the table (or
// the preview); without it the pass only asks whether the worksheet holds a
// cell. `endFound` tells whether its EOF (or an empty DIMENSIONS) ended it.
bool readWorksheet(ExcelReader* reader, const ExcelSheet& sheet, bool write, bool* endFound, bool* noContent);
// Writes one finished cell text at its sheet row and column; false after
// reporting a cell that cannot be stored.
bool writeExcelCell(ExcelReader* reader, int32_t row, int32_t column, const std::string& text);
// The date cells of the worksheet, by their columns' formats.
bool writeDateColumns(ExcelReader* reader);

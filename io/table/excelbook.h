// The workbook globals of an Excel file: shared strings, fonts, cell
// formats (XF) and number formats, and how a cell finds its font.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/table/excelformats.h"

// The byte that stands for '/' while markup is put into a text.
constexpr char kSlashCode = 3;

struct SstRun {
    uint16_t character = 0;
    uint16_t font = 0;
};

// One shared string: one byte per character, '/' as kSlashCode.
struct SstString {
    std::string text;
    std::vector<SstRun> runs;
};

struct ExcelFont {
    uint16_t escapement = 0; // 1 superscript, 2 subscript
    uint8_t underline = 0;
    uint16_t height = 0; // twentieths of a point
    uint16_t weight = 0;
    bool italic = false;
    uint8_t family = 0;
    uint8_t charset = 0;
    uint16_t colour = 0;
    std::string name;
    int16_t fontId = 0; // the program font
    bool symbol = false;
    std::string markup;
};

struct ExcelXf {
    uint16_t formatId = 0;
    uint16_t font = 0;
    uint16_t parent = 0;
    bool style = false;
    bool fontApplies = false;
    bool formatApplies = false;
    int32_t formatIndex = -1; // -1 until looked up; -3 looked up, none
    int32_t fontXf = -2;      // the XF whose font it takes: -2 until found, -1 none
};

struct ExcelColumnInfo {
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t xf = 0;
};

struct ExcelBook {
    bool biff8 = false; // BIFF8 globals, or those of Excel 5 and 95 (BIFF5/BIFF7), were read
    // BIFF5/BIFF7: strings are bytes of the Windows character set with an
    // 8- or 16-bit count and no option byte; no shared strings.
    bool byteStrings = false;
    uint16_t codePage = 0; // the CODEPAGE record's, 0 without one
    bool date1904 = false;
    bool sstRead = false;
    uint32_t globalsOffset = 0;
    std::vector<SstString> strings;
    std::vector<ExcelFont> fonts;
    std::vector<ExcelFormat> formats;
    std::vector<ExcelXf> xfs;
    std::vector<int32_t> formatById; // the first format of each id, -1 for none (once all are read)
    std::string defaultFontMarkup;
};

// Format classes of a cell.
namespace excelclass {
constexpr int general = 1;
constexpr int date = 2;
constexpr int number = 4;
constexpr int text = 8;
} // namespace excelclass

// The format list index of a cell's XF (-1 none, -2 an XF beyond the list)
// and its class.
int32_t findCellFormat(ExcelBook* book, uint16_t xf, int* formatClass);
// The FONT record a font index names (index 4 does not exist: 5 gives the
// fifth record), or null.
const ExcelFont* findExcelFont(const ExcelBook& book, uint16_t index);
// The XF whose font a cell XF takes, walking up its parents (-1 for none);
// each XF's answer is kept, so that every walk is taken once.
int32_t findFontXf(ExcelBook* book, uint16_t xf);

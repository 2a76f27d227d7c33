// Records of an Excel workbook stream: a bounds-checked reader of one
// record's fields, and the unicode strings that go on over CONTINUE records.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/table/excelbook.h"

namespace excelrec {
constexpr uint16_t formula = 0x0006;
constexpr uint16_t eof = 0x000A;
constexpr uint16_t dateMode = 0x0022;
constexpr uint16_t codePage = 0x0042;
constexpr uint16_t label = 0x0204;
constexpr uint16_t richString = 0x00D6;
constexpr uint16_t font = 0x0031;
constexpr uint16_t continued = 0x003C;
constexpr uint16_t colInfo = 0x007D;
constexpr uint16_t boundSheet = 0x0085;
constexpr uint16_t mulRk = 0x00BD;
constexpr uint16_t xf = 0x00E0;
constexpr uint16_t sst = 0x00FC;
constexpr uint16_t labelSst = 0x00FD;
constexpr uint16_t dimensions = 0x0200;
constexpr uint16_t blank = 0x0201;
constexpr uint16_t number = 0x0203;
constexpr uint16_t boolErr = 0x0205;
constexpr uint16_t string = 0x0207;
constexpr uint16_t rk = 0x027E;
constexpr uint16_t format = 0x041E;
constexpr uint16_t bof = 0x0809;
} // namespace excelrec

// One record of the stream: its type, the position of its header and its
// body. Fields are read in order; a read past the body clears `ok` and gives 0.
struct ExcelRecord {
    std::span<const uint8_t> stream;
    uint16_t type = 0;
    size_t header = 0; // position of the header in the stream
    size_t next = 0;   // position of the next header
    std::span<const uint8_t> body;
    size_t at = 0; // read position in the body
    bool ok = true;

    size_t left() const { return at <= body.size() ? body.size() - at : 0; }
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    double f64();
    void skip(size_t n);
};

// The record whose header is at `position`; false when its header or its
// body does not fit into the stream.
bool readExcelRecord(std::span<const uint8_t> stream, size_t position, ExcelRecord* record);

// Reads one unicode string at the record's read position: the character
// count (16-bit with `count16`, else 8-bit), the option byte, the
// characters, the runs and far-east data. With `continuable` a string that
// goes on past the record continues in the CONTINUE records after it
// (`record` then becomes the last one used); otherwise it must end in the
// record. Characters are in code page 850 ('?' for what it lacks), every '/'
// as kSlashCode. False for a string that does not fit.
bool readExcelString(ExcelRecord* record, bool count16, bool continuable, std::string* text, std::vector<SstRun>* runs);

// A string of the workbook: a unicode string (readExcelString) in BIFF8,
// in BIFF5/BIFF7 a count (16-bit with `count16`, else 8-bit) and that many
// bytes of the Windows character set, which must end in the record. The
// text as readExcelString gives it; `runs` stays empty for byte strings.
// Workbooks of code page 1200 (gnumeric's Excel 95 files) hold texts beyond
// ASCII as UTF-16 units, the count in bytes: an even count whose high bytes
// are those of the alphabets up to U+05FF (one at least) or of the
// currency signs and super- and subscripts (U+2070 to U+20FF) is read so;
// text never holds the control characters that these would be as bytes.
bool readBookString(ExcelRecord* record, const ExcelBook& book, bool count16, bool continuable, std::string* text,
                    std::vector<SstRun>* runs);

// The text of a string with kSlashCode back to '/'.
std::string restoreSlashes(std::string text);
// A 16-bit character in code page 850, '?' when it has none.
char convertUnicodeToCp850(uint16_t unit);

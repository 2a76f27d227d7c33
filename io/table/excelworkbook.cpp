// Opening an Excel workbook: the file in memory, its workbook stream, the
// globals and the worksheets that hold cells.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "io/table/compounddocument.h"
#include "io/table/excelparts.h"
#include "io/table/importedcells.h"
#include "resources/stringids.h"

namespace {

// Loads an Excel file whole into memory, unwraps the workbook stream when the file is a compound
// container, reads the workbook globals and keeps the sheets that have content. The ExcelReader
// carries all state between the steps. openExcelReader has to come first, since it resets the
// reader and fills the stream that readExcelWorkbook then searches or replaces. Failures return 0,
// while an outdated format or a workbook without usable sheets returns 1 and is noted in the
// reader's problem bits.
constexpr uint16_t kOlderBof3 = 0x0209, kOlderBof4 = 0x0409;
constexpr uint16_t kGlobalsType = 0x0005;

// Appends to data in blocks of 64 KB. A short block ends the loop, and ferror then tells the end
// of the file from a read error. A file of exactly 65536 bytes takes a second read that gets 0
// bytes; an empty file succeeds with no data.
bool readWholeFile(const char* path, std::vector<uint8_t>* data) {
    ImportStream file;
    if (!openStream(&file.stream, path, 'r')) return false;
    uint8_t block[65536];
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, file.stream.handle);
        data->insert(data->end(), block, block + got);
        if (got < sizeof block) return !std::ferror(file.stream.handle);
    }
}

// The number of records in the stream, walked by their lengths from its
// start: what one pass over the worksheets may read, twice over.
int64_t countExcelWorkbookRecords(std::span<const uint8_t> stream) {
    // The walk ends at the first offset where no record can be read, so nothing behind a broken
    // record counts. A result of 1000 gives readExcelWorkbook a budget of 2 * 1000 + 64 = 2064
    // records.
    int64_t count = 0;
    ExcelRecord record;
    for (size_t at = 0; readExcelRecord(stream, at, &record); at = record.next) ++count;
    return count;
}

// An older format is kept apart from a failure: it ends the reading without the message for
// unreadable globals.
enum class Globals : uint8_t { failed, read, older };

// The BOF record of the workbook globals, found by its first word.
Globals findGlobals(ExcelReader* reader, ExcelRecord* bof) {
    const std::span<const uint8_t> stream(reader->stream);
    size_t at = 0;
    while (at + 2 <= stream.size()) {
        // Little-endian: the bytes 09 02 give 0x0209. The search moves by whole words, so the
        // globals need not stand at the start of the stream.
        const uint16_t word = static_cast<uint16_t>(stream[at] | stream[at + 1] << 8);
        if (word == kOlderBof3 || word == kOlderBof4) {
            reader->problems |= excelproblem::olderFormat;
            return Globals::older;
        }
        if (word != excelrec::bof) {
            at += 2;
            continue;
        }
        // A BOF word without a readable record behind it ends the search instead of resuming it.
        if (!readExcelRecord(stream, at, bof)) return Globals::failed;
        const uint16_t version = bof->u16();
        const uint16_t type = bof->u16();
        // A BOF that is too short or opens another kind of substream is skipped as a whole record,
        // so that its own data is not searched for a BOF word.
        if (!bof->ok || type != kGlobalsType) {
            at = bof->next;
            continue;
        }
        // Excel 5 and 95 (BIFF5/BIFF7) share the version 0x0500.
        if (version == 0x0500) {
            // Set before readGlobalRecords runs, because the record readers are handed this same
            // book.
            reader->book.byteStrings = true;
            return Globals::read;
        }
        if (version < 0x0600) {
            reader->problems |= excelproblem::olderFormat;
            return Globals::older;
        }
        return Globals::read;
    }
    return Globals::failed;
}

// Starts behind the globals' BOF and handles the records in stream order. Running out of records
// before an end mark is a failure, as is one record that cannot be read; sheets gathered until
// then stay in the reader, and the caller clears them.
bool readGlobalRecords(ExcelReader* reader, size_t at) {
    ExcelBook& book = reader->book;
    const std::span<const uint8_t> stream(reader->stream);
    ExcelRecord record;
    for (;;) {
        if (!readExcelRecord(stream, at, &record)) return false;
        at = record.next;
        bool ok = true;
        switch (record.type) {
            case excelrec::eof:
            case 0: return true;
            case excelrec::dateMode: book.date1904 = record.u16() == 1; break;
            case excelrec::codePage: book.codePage = record.u16(); break;
            case excelrec::font: ok = readFontRecord(&record, &book); break;
            case excelrec::xf: ok = readXfRecord(&record, &book); break;
            case excelrec::format: ok = readFormatRecord(&record, &book); break;
            case excelrec::boundSheet: ok = readBoundSheet(&record, book, stream.size(), &reader->sheets); break;
            case excelrec::sst:
                // A second table fails the workbook rather than being merged with the first.
                if (book.sstRead) {
                    debugMessage("More than one shared string table found");
                    return false;
                }
                ok = readSstRecord(&record, &book);
                break;
            default: break;
        }
        if (!ok) return false;
    }
}

} // namespace

// Whatever the reader held before is dropped. The path is stored before the file is opened because
// the error message shows it; a null path is stored as an empty one and fails.
int16_t openExcelReader(ExcelReader* reader, TableDocument* doc, const char* path) {
    *reader = ExcelReader{};
    reader->doc = doc;
    reader->path = path ? path : "";
    if (!path || !readWholeFile(path, &reader->stream)) {
        showMessage(ids::graph::fileCannotOpen, 1, reader->path.c_str());
        return 0;
    }
    return 1;
}

void closeExcelReader(ExcelReader* reader) { *reader = ExcelReader{}; }

// Once the globals are read, a further call returns 1 without reading again. A result of 1 does
// not promise sheets, so callers have to look at the sheet list and the problem bits too.
int16_t readExcelWorkbook(ExcelReader* reader) {
    if (reader->globalsRead) return 1;
    if (!buildNationalDateFormat(&reader->national)) return 0;
    std::vector<uint8_t> workbook;
    switch (extractWorkbookStream(reader->stream, &workbook)) {
        // A file that is no compound document is searched as a bare workbook stream.
        case CompoundResult::notCompound: break;
        case CompoundResult::ok: reader->stream = std::move(workbook); break;
        case CompoundResult::damaged:
        case CompoundResult::noWorkbook:
            showMessage(ids::table::excelContainerDamaged, 1, reader->path.c_str());
            return 0;
    }
    ExcelRecord bof;
    const Globals found = findGlobals(reader, &bof);
    bool ok = found != Globals::failed;
    if (found == Globals::read) {
        // Offsets count from the start of the extracted workbook stream, not of the file on disk.
        reader->book.globalsOffset = static_cast<uint32_t>(bof.header);
        ok = readGlobalRecords(reader, bof.next);
        // Also set for version 0x0500, so it tells here that the globals were read; byteStrings
        // marks those older files.
        reader->book.biff8 = ok;
    }
    if (!ok) {
        char text[200];
        std::snprintf(text, sizeof text, "|%s", getResString(ids::table::excelGlobalsUnreadable));
        showMessage(ids::table::excelProblems, 1, text);
        reader->sheets.clear();
        return 0;
    }
    reader->globalsRead = true;
    if (!reader->book.biff8) {
        reader->sheets.clear();
        return 1;
    }
    // Only worksheets with cells are offered.
    reader->recordBudget = 2 * countExcelWorkbookRecords(reader->stream) + 64;
    std::vector<ExcelSheet> kept;
    for (const ExcelSheet& sheet : reader->sheets) {
        // noContent starts as true, so a sheet is kept only when readWorksheet clears it. A sheet
        // that cannot be read fails the whole workbook.
        bool endFound = false, noContent = true;
        if (!readWorksheet(reader, sheet, false, &endFound, &noContent)) {
            reader->sheets.clear();
            return 0;
        }
        if (!noContent) kept.push_back(sheet);
    }
    reader->sheets = std::move(kept);
    if (reader->sheets.empty()) reader->problems |= excelproblem::readError;
    return 1;
}

// The index refers to the list as readExcelWorkbook left it, without the empty sheets. Of equal
// names the first is found; a null or unknown name gives -1.
int32_t findExcelSheet(const ExcelReader* reader, const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < reader->sheets.size(); ++i)
        if (reader->sheets[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// The global records of a workbook: fonts, cell formats, number formats,
// shared strings and worksheets; the fonts' markup and the texts of cells.
#include <algorithm>
#include <cstdio>

#include "graphics/fontman.h"
#include "io/table/excelparts.h"
#include "table/tabledocument.h"

namespace {

// Each string takes at least three bytes of the stream.
constexpr size_t kMinStringBytes = 3;

// The name buffer starts zeroed, so a font id without a name still gives a terminated, empty
// string. Code page 850 and the name Arial give "/fc{850}/fo{Arial}".
std::string makeFontCodes(int16_t fontId) {
    char name[64] = {};
    int16_t codePage = 0;
    getFontName(fontId, name, &codePage);
    char text[128];
    std::snprintf(text, sizeof text, "/fc{%i}/fo{%s}", codePage, name);
    return text;
}

// The parts come in a fixed order: font codes, size, escapement, underline. Without useFonts the
// last two are left out, and only a symbol font keeps its font codes, since its characters would
// read as other letters in a text font. With neither option set, an ordinary font therefore has
// empty markup.
std::string buildFontMarkup(const ExcelFont& font, bool useFonts, bool useSizes) {
    std::string markup;
    char size[32];
    // The factor works on the record's height as stored: a height of 200 gives "/p{10000}".
    std::snprintf(size, sizeof size, "/p{%ld}", static_cast<long>(font.height) * 50);
    if (!useFonts) {
        if (font.symbol) markup = makeFontCodes(font.fontId);
        if (useSizes) markup += size;
        return markup;
    }
    markup = makeFontCodes(font.fontId);
    if (useSizes) markup += size;
    // Bit 0 wins when both bits are set. The neutral "/sn" and "/u0" are written out too, because
    // a run's markup can follow another run's in the same cell and has to end that run's "/su" or
    // "/u1".
    markup += (font.escapement & 1) ? "/su" : (font.escapement & 2) ? "/sd" : "/sn";
    markup += font.underline ? "/u1" : "/u0";
    return markup;
}

// Unlike a plain findExcelFont, a failed lookup here is remembered for the problem report. The
// caller still has to handle null.
const ExcelFont* findFontOfIndex(ExcelReader* reader, uint16_t index) {
    const ExcelFont* font = findExcelFont(reader->book, index);
    if (!font) reader->problems |= excelproblem::fontMissing;
    return font;
}

} // namespace

bool readFontRecord(ExcelRecord* record, ExcelBook* book) {
    ExcelFont font;
    font.height = record->u16();
    font.italic = record->u16() & 0x02;
    font.colour = record->u16();
    font.weight = record->u16();
    font.escapement = record->u16();
    font.underline = record->u8();
    font.family = record->u8();
    font.charset = record->u8();
    // This byte is not used, but it must be consumed: the font name starts right after it.
    record->u8();
    if (!record->ok || !readBookString(record, *book, false, false, &font.name, nullptr)) return false;
    // The limit of 31 applies to the restored name, so the cut has to come after restoreSlashes.
    font.name = restoreSlashes(font.name);
    if (font.name.size() > 31) font.name.resize(31);
    // A font's position in this list is what findExcelFont works from, so records must be appended
    // in stream order and none may be dropped silently.
    book->fonts.push_back(std::move(font));
    return true;
}

bool readXfRecord(ExcelRecord* record, ExcelBook* book) {
    ExcelXf xf;
    xf.font = record->u16();
    xf.formatId = record->u16();
    const uint16_t typeParent = record->u16();
    // The flags of the attributes used follow the alignment and orientation
    // bytes in BIFF5/BIFF7, the rotation and indent bytes too in BIFF8.
    record->skip(book->byteStrings ? 1 : 3);
    const uint8_t used = record->u8();
    if (!record->ok) return false;
    // The word packs the style flag in bit 2 and the parent's XF index in the upper 12 bits:
    // 0xFFF5 is a style XF with parent 4095. Such a parent usually lies beyond the list, which
    // findFontXf treats as no parent.
    xf.style = typeParent & 0x0004;
    xf.parent = static_cast<uint16_t>(typeParent >> 4);
    // In a cell XF a set bit means its own attribute; in a style XF a set bit
    // means the attribute is ignored.
    const bool fontBit = used & 0x08, formatBit = used & 0x04;
    xf.fontApplies = xf.style ? !fontBit : fontBit;
    xf.formatApplies = xf.style ? !formatBit : formatBit;
    book->xfs.push_back(xf);
    return true;
}

bool readFormatRecord(ExcelRecord* record, ExcelBook* book) {
    const uint16_t id = record->u16();
    std::string source;
    if (!record->ok || !readBookString(record, *book, !book->byteStrings, false, &source, nullptr)) return false;
    ExcelFormat format;
    // The id is kept with the format because XFs name formats by id, not by position;
    // findCellFormat turns one into the other.
    if (!makeExcelFormat(id, restoreSlashes(source), &format)) return false;
    book->formats.push_back(std::move(format));
    return true;
}

bool readSstRecord(ExcelRecord* record, ExcelBook* book) {
    record->u32(); // total count
    const uint32_t unique = record->u32();
    if (!record->ok) return false;
    // Set before the count is looked at, so a workbook with an empty string table still counts as
    // having one.
    book->sstRead = true;
    if (unique == 0) return true;
    // The count comes from the file and is checked before memory is reserved for it: a stream of
    // 3000 bytes can hold at most 1000 strings, so a larger count fails the globals.
    if (unique > record->stream.size() / kMinStringBytes) return false;
    book->strings.reserve(unique);
    for (uint32_t i = 0; i < unique; ++i) {
        SstString string;
        if (!readExcelString(record, true, true, &string.text, &string.runs)) return false;
        book->strings.push_back(std::move(string));
    }
    return true;
}

// False means only that the record could not be read. A sheet that is hidden, of another type or
// placed beyond the stream is passed over with true, so that the remaining sheets are still
// listed.
bool readBoundSheet(ExcelRecord* record, const ExcelBook& book, size_t streamSize, std::vector<ExcelSheet>* sheets) {
    const uint32_t position = record->u32();
    const uint8_t visibility = record->u8();
    const uint8_t type = record->u8();
    ExcelSheet sheet;
    if (!record->ok || !readBookString(record, book, false, false, &sheet.name, nullptr)) return false;
    if (visibility != 0 || type != 0) return true;
    // The sum is made in 64 bits because a position near the 32-bit limit would otherwise wrap
    // round to a small offset and pass the test below.
    const uint64_t offset = static_cast<uint64_t>(position) + book.globalsOffset;
    if (offset >= streamSize) return true; // a sheet outside the stream holds nothing
    sheet.offset = static_cast<uint32_t>(offset);
    sheet.name = restoreSlashes(sheet.name);
    sheets->push_back(std::move(sheet));
    return true;
}

// Indices above 3 are one higher than the position in the list, since BIFF leaves out font index
// 4: index 3 is position 3, index 5 is position 4. The pointer is good only until the font list
// grows.
const ExcelFont* findExcelFont(const ExcelBook& book, uint16_t index) {
    const size_t at = index > 3 ? index - 1u : index;
    return at < book.fonts.size() ? &book.fonts[at] : nullptr;
}

// Returns a position in book->formats, -1 when the workbook has no format of the XF's id, or -2
// when the XF itself does not exist; formatClass is left untouched in that last case. The position
// is cached in the XF, so later cells of the same XF skip the search.
int32_t findCellFormat(ExcelBook* book, uint16_t xfIndex, int* formatClass) {
    if (xfIndex >= book->xfs.size()) return -2;
    ExcelXf& xf = book->xfs[xfIndex];
    const uint16_t id = xf.formatId;
    *formatClass = excelclass::general;
    // The class taken from the id stands only when no format is found and -1 is returned.
    // Otherwise the kind of the format found replaces it below.
    if (id == 49) *formatClass = excelclass::text;
    if ((id >= 1 && id <= 4) || (id >= 9 && id <= 13) || (id >= 37 && id <= 40) || id == 48)
        *formatClass = excelclass::number;
    // In formatIndex, -1 means not looked up yet and -3 means looked up and missing, so a missing
    // format is searched for only once.
    if (xf.formatIndex == -1) {
        if (book->formatById.empty()) {
            // One entry for each 16-bit id, so the lookup needs no range check.
            book->formatById.assign(65536, -1);
            // Filled from the back so that the first format of an id stays: with id 164 at
            // positions 2 and 7, the entry ends as 2. The built-in formats are appended after the
            // workbook's own, so the workbook's definition of an id wins.
            for (size_t i = book->formats.size(); i-- > 0;)
                book->formatById[book->formats[i].id] = static_cast<int32_t>(i);
        }
        xf.formatIndex = book->formatById[id] >= 0 ? book->formatById[id] : -3;
    }
    if (xf.formatIndex < 0) return -1;
    const uint8_t kind = book->formats[static_cast<size_t>(xf.formatIndex)].kind;
    if (kind == excelformat::dateTime || kind == excelformat::duration)
        *formatClass = excelclass::date;
    else if (kind == excelformat::number)
        *formatClass = excelclass::number;
    else
        *formatClass = excelclass::general;
    return xf.formatIndex;
}

// Returns the index of the XF whose font counts for `start`, or -1 for none. Each XF met on the
// way keeps the answer in fontXf, so cells sharing an XF or an ancestor do not repeat the walk.
int32_t findFontXf(ExcelBook* book, uint16_t start) {
    std::vector<ExcelXf>& xfs = book->xfs;
    if (start >= xfs.size()) return -1;
    constexpr int32_t unknown = -2, walking = -3;
    // The walk from an XF that takes no font of its own and whose parent
    // takes none either goes on as the walk from the parent's parent: follow
    // that chain to an XF whose answer is known, then hand the answer back.
    std::vector<uint16_t> chain;
    // Stays -1 when the walk leaves the list or meets a cycle.
    int32_t answer = -1;
    size_t index = start;
    for (;;) {
        if (index >= xfs.size()) break;
        ExcelXf& xf = xfs[index];
        if (xf.fontXf == walking) break; // a cycle: no font
        if (xf.fontXf != unknown) {
            answer = xf.fontXf;
            break;
        }
        // A style XF ends the walk: either its own font applies or there is none, and its parent
        // is not asked.
        if (xf.style) {
            answer = xf.fontApplies ? static_cast<int32_t>(index) : -1;
            xf.fontXf = answer;
            break;
        }
        if (xf.fontApplies) {
            answer = static_cast<int32_t>(index);
            xf.fontXf = answer;
            break;
        }
        if (xf.parent >= xfs.size()) {
            xf.fontXf = -1;
            break;
        }
        if (xfs[xf.parent].fontApplies) {
            answer = xf.parent;
            xf.fontXf = answer;
            break;
        }
        // Marked before moving on, so a cycle is noticed. If XF 5 has parent 6 and XF 6 has parent
        // 5, the walk comes back to 5, finds the mark and ends without a font.
        xf.fontXf = walking;
        chain.push_back(static_cast<uint16_t>(index));
        index = xfs[xf.parent].parent;
    }
    // This also removes the walking marks, which must not outlast the call: a later walk would
    // take one for a cycle.
    for (uint16_t i : chain) xfs[i].fontXf = answer;
    return xfs[start].fontXf == unknown || xfs[start].fontXf == walking ? answer : xfs[start].fontXf;
}

// The cell's own XF comes first, then the font that the column records gave its column. A style XF
// or an index beyond the list goes straight to the column.
bool findCellFont(ExcelReader* reader, uint16_t xf, int32_t column, uint16_t* font) {
    ExcelBook& book = reader->book;
    if (xf < book.xfs.size() && !book.xfs[xf].style) {
        const int32_t found = findFontXf(&book, xf);
        if (found >= 0) {
            *font = book.xfs[static_cast<size_t>(found)].font;
            return true;
        }
    }
    // Both -1 (no font) and -2 (undecided) fail the test below and end in the font problem.
    const int32_t known = reader->columnFonts.empty() ? -1 : reader->columnFonts[static_cast<size_t>(column) & 0xFFFF];
    if (known >= 0) {
        *font = static_cast<uint16_t>(known);
        return true;
    }
    reader->problems |= excelproblem::fontMissing;
    return false;
}

bool prepareExcelCells(ExcelReader* reader) {
    ExcelBook& book = reader->book;
    // The preview and the import may call this on the same reader. The formats and font ids are
    // made only once, as a second pass would append the built-in formats again.
    if (!reader->booksBuilt) {
        for (const uint16_t* id = kBuiltinExcelFormatIds; *id; ++id) {
            ExcelFormat format;
            if (!makeExcelFormat(*id, findBuiltinExcelFormat(*id), &format)) return false;
            book.formats.push_back(std::move(format));
        }
        book.formatById.clear(); // made again with the built-in formats
        for (ExcelFont& font : book.fonts) {
            int16_t style = 0;
            // Weight 700 sets the bold bit, 400 does not.
            if (font.weight > 500) style |= 1;
            if (font.italic) style |= 2;
            const int16_t kind = font.family == 18 ? 3 : font.family == 49 ? 2 : font.family == 82 ? 5 : 4;
            font.fontId = getFontIdByName(style, kind, font.name.c_str(), font.charset, 1);
            font.symbol = isSymbolFont(font.fontId);
        }
        reader->booksBuilt = true;
    }
    // The markups follow the options: the sheet chooser's preview and the
    // import after it may ask for different ones.
    const int markupFlags = (reader->useFonts ? 1 : 0) | (reader->useFontSizes ? 2 : 0);
    // markupFlags starts at -1, which no pair of options gives, so the first call builds the
    // markups. The font ids and symbol flags set above must exist by then.
    if (reader->markupFlags != markupFlags) {
        book.defaultFontMarkup = makeFontCodes(reader->doc ? reader->doc->fontId : 0);
        for (ExcelFont& font : book.fonts) font.markup = buildFontMarkup(font, reader->useFonts, reader->useFontSizes);
        reader->markupFlags = markupFlags;
    }
    return true;
}

namespace {

// Returns the first undecided column at or after `column`, or 65536 when there is none. An
// undecided column points to itself, a decided one further right.
int32_t findUndecided(std::vector<int32_t>& next, int32_t column) {
    int32_t root = column;
    while (next[static_cast<size_t>(root)] != root) root = next[static_cast<size_t>(root)];
    // Shortens the path for later calls: with 3, 4 and 5 each pointing to the next and 6
    // undecided, a call for 3 leaves both 3 and 4 pointing to 6.
    while (next[static_cast<size_t>(column)] != root) {
        const int32_t up = next[static_cast<size_t>(column)];
        next[static_cast<size_t>(column)] = root;
        column = up;
    }
    return root;
}

} // namespace

void addColumnInfo(ExcelReader* reader, const ExcelColumnInfo& info) {
    reader->columnInfos.push_back(info);
    ExcelBook& book = reader->book;
    if (info.xf >= book.xfs.size() || info.first > info.last) return;
    // The record decides its columns unless its XF is a style XF whose font
    // does not apply: then the search goes on with the next record.
    const ExcelXf& xf = book.xfs[info.xf];
    // -2 means that the record decides nothing, while -1 decides that the columns have no font and
    // so shuts out later records.
    int32_t decided = -2;
    if (xf.fontApplies) {
        decided = xf.font;
    } else if (!xf.style) {
        const int32_t found = findFontXf(&book, info.xf);
        decided = found >= 0 ? book.xfs[static_cast<size_t>(found)].font : -1;
    }
    if (decided == -2) return;
    constexpr int32_t kColumns = 65536;
    if (reader->columnFonts.empty()) {
        reader->columnFonts.assign(kColumns, -2);
        // The extra entry at 65536 is never decided and gives column 65535 something to point to.
        reader->nextUndecided.resize(kColumns + 1);
        for (int32_t c = 0; c <= kColumns; ++c) reader->nextUndecided[static_cast<size_t>(c)] = c;
    }
    // Only undecided columns are visited: with 0 to 9 decided, a record for 5 to 12 starts at 10
    // and sets 10 to 12.
    for (int32_t c = findUndecided(reader->nextUndecided, info.first); c <= info.last;
         c = findUndecided(reader->nextUndecided, c)) {
        reader->columnFonts[static_cast<size_t>(c)] = decided;
        reader->nextUndecided[static_cast<size_t>(c)] = c + 1;
    }
}

std::string addFontPrefix(ExcelReader* reader, uint16_t xf, int32_t column, const std::string& text) {
    uint16_t index = 0;
    if (!findCellFont(reader, xf, column, &index)) return text;
    const ExcelFont* font = findFontOfIndex(reader, index);
    // Markup and text together must stay below 510 characters: 40 and 469 are joined, 40 and 470
    // leave the text without markup.
    if (!font || font->markup.size() + text.size() >= 510) return text;
    return font->markup + text;
}

// Has to run after the markup is added. The markup's own slashes stay single, while a slash of the
// cell's text, held as kSlashCode until now, is doubled for the table.
std::string finishSlashes(const std::string& text, bool table) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == kSlashCode)
            out += table ? "//" : "/";
        else
            out += c;
    }
    return out;
}

// False comes only from findCellFont, and `out` is then untouched. A font index that the workbook
// lacks merely leaves out the cell's markup. The preview gets the bare text.
bool enrichString(ExcelReader* reader, const SstString& string, uint16_t xf, int32_t column, std::string* out) {
    uint16_t index = 0;
    if (!findCellFont(reader, xf, column, &index)) return false;
    const ExcelFont* cell = findFontOfIndex(reader, index);
    const bool table = reader->previewRows < 0;
    std::string text = string.text;
    if (!string.runs.empty() && table) {
        // Each run's markup goes in front of its first character; runs at
        // one place keep their order.
        std::vector<size_t> order(string.runs.size());
        // Positions are sorted instead of the runs, because the symbol test below needs each run's
        // predecessor in file order.
        for (size_t r = 0; r < order.size(); ++r) order[r] = r;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return string.runs[a].character < string.runs[b].character; });
        std::string marked = cell ? cell->markup : std::string();
        size_t copied = 0;
        for (size_t r : order) {
            const SstRun& run = string.runs[r];
            const ExcelFont* font = findFontOfIndex(reader, run.font);
            // A skipped run does not move `copied`, so its characters go out with the next
            // accepted run or with the rest at the end. A run placed exactly at the end of the
            // text is still accepted.
            if (!font || run.character > text.size()) continue;
            marked.append(text, copied, run.character - copied);
            copied = run.character;
            // Without useFonts an ordinary font's markup names no font, so text after a symbol run
            // would stay in the symbol font. The default font's codes switch back first.
            if (!reader->useFonts && !font->symbol && r > 0) {
                const ExcelFont* before = findExcelFont(reader->book, string.runs[r - 1].font);
                if (before && before->symbol) marked += reader->book.defaultFontMarkup;
            }
            marked += font->markup;
        }
        marked.append(text, copied, std::string::npos);
        text = std::move(marked);
    } else if (table && cell && (reader->useFonts || reader->useFontSizes || cell->symbol)) {
        text = cell->markup + text;
    }
    *out = finishSlashes(text, table);
    return true;
}

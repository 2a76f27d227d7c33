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

std::string fontCodes(int16_t fontId) {
    char name[64] = {};
    int16_t codePage = 0;
    getFontName(fontId, name, &codePage);
    char text[128];
    std::snprintf(text, sizeof text, "/fc{%i}/fo{%s}", codePage, name);
    return text;
}

std::string buildFontMarkup(const ExcelFont& font, bool useFonts, bool useSizes) {
    std::string markup;
    char size[32];
    std::snprintf(size, sizeof size, "/p{%ld}", static_cast<long>(font.height) * 50);
    if (!useFonts) {
        if (font.symbol) markup = fontCodes(font.fontId);
        if (useSizes) markup += size;
        return markup;
    }
    markup = fontCodes(font.fontId);
    if (useSizes) markup += size;
    markup += (font.escapement & 1) ? "/su" : (font.escapement & 2) ? "/sd" : "/sn";
    markup += font.underline ? "/u1" : "/u0";
    return markup;
}

const ExcelFont* fontOfIndex(ExcelReader* reader, uint16_t index) {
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
    record->u8();
    if (!record->ok || !readExcelString(record, false, false, &font.name, nullptr)) return false;
    font.name = restoreSlashes(font.name);
    if (font.name.size() > 31) font.name.resize(31);
    book->fonts.push_back(std::move(font));
    return true;
}

bool readXfRecord(ExcelRecord* record, ExcelBook* book) {
    ExcelXf xf;
    xf.font = record->u16();
    xf.formatId = record->u16();
    const uint16_t typeParent = record->u16();
    record->skip(3);
    const uint8_t used = record->u8();
    if (!record->ok) return false;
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
    if (!record->ok || !readExcelString(record, true, false, &source, nullptr)) return false;
    ExcelFormat format;
    if (!makeExcelFormat(id, restoreSlashes(source), &format)) return false;
    book->formats.push_back(std::move(format));
    return true;
}

bool readSstRecord(ExcelRecord* record, ExcelBook* book) {
    record->u32(); // total count
    const uint32_t unique = record->u32();
    if (!record->ok) return false;
    book->sstRead = true;
    if (unique == 0) return true;
    if (unique > record->stream.size() / kMinStringBytes) return false;
    book->strings.reserve(unique);
    for (uint32_t i = 0; i < unique; ++i) {
        SstString string;
        if (!readExcelString(record, true, true, &string.text, &string.runs)) return false;
        book->strings.push_back(std::move(string));
    }
    return true;
}

bool readBoundSheet(ExcelRecord* record, const ExcelBook& book, size_t streamSize, std::vector<ExcelSheet>* sheets) {
    const uint32_t position = record->u32();
    const uint8_t visibility = record->u8();
    const uint8_t type = record->u8();
    ExcelSheet sheet;
    if (!record->ok || !readExcelString(record, false, false, &sheet.name, nullptr)) return false;
    if (visibility != 0 || type != 0) return true;
    const uint64_t offset = static_cast<uint64_t>(position) + book.globalsOffset;
    if (offset >= streamSize) return true; // a sheet outside the stream holds nothing
    sheet.offset = static_cast<uint32_t>(offset);
    sheet.name = restoreSlashes(sheet.name);
    sheets->push_back(std::move(sheet));
    return true;
}

const ExcelFont* findExcelFont(const ExcelBook& book, uint16_t index) {
    const size_t at = index > 3 ? index - 1u : index;
    return at < book.fonts.size() ? &book.fonts[at] : nullptr;
}

int32_t findCellFormat(ExcelBook* book, uint16_t xfIndex, int* formatClass) {
    if (xfIndex >= book->xfs.size()) return -2;
    ExcelXf& xf = book->xfs[xfIndex];
    const uint16_t id = xf.formatId;
    *formatClass = excelclass::general;
    if (id == 49) *formatClass = excelclass::text;
    if ((id >= 1 && id <= 4) || (id >= 9 && id <= 13) || (id >= 37 && id <= 40) || id == 48)
        *formatClass = excelclass::number;
    if (xf.formatIndex == -1) {
        xf.formatIndex = -3;
        for (size_t i = 0; i < book->formats.size(); ++i)
            if (book->formats[i].id == id) {
                xf.formatIndex = static_cast<int32_t>(i);
                break;
            }
    }
    if (xf.formatIndex < 0) return -1;
    const uint8_t kind = book->formats[static_cast<size_t>(xf.formatIndex)].kind;
    if (kind == excelformat::dateTime || kind == excelformat::duration) *formatClass = excelclass::date;
    else if (kind == excelformat::number) *formatClass = excelclass::number;
    else *formatClass = excelclass::general;
    return xf.formatIndex;
}

namespace {

// The XF whose font a cell XF takes, walking up its parents; -1 for none.
int32_t findFontXf(const ExcelBook& book, uint16_t start) {
    size_t index = start;
    // Each step moves to a parent: more steps than XFs is a cycle.
    for (size_t steps = 0; steps <= book.xfs.size() && index < book.xfs.size(); ++steps) {
        const ExcelXf& xf = book.xfs[index];
        if (xf.style) return xf.fontApplies ? static_cast<int32_t>(index) : -1;
        if (xf.fontApplies) return static_cast<int32_t>(index);
        if (xf.parent >= book.xfs.size()) return -1;
        const ExcelXf& parent = book.xfs[xf.parent];
        if (parent.fontApplies) return xf.parent;
        index = parent.parent;
    }
    return -1;
}

} // namespace

bool findCellFont(const ExcelBook& book, const std::vector<ExcelColumnInfo>& columnInfos, uint16_t xf, int32_t column,
                  uint16_t* font) {
    if (xf < book.xfs.size() && !book.xfs[xf].style) {
        const int32_t found = findFontXf(book, xf);
        if (found >= 0) {
            *font = book.xfs[static_cast<size_t>(found)].font;
            return true;
        }
    }
    for (const ExcelColumnInfo& info : columnInfos) {
        if (column < info.first || column > info.last || info.xf >= book.xfs.size()) continue;
        const ExcelXf& infoXf = book.xfs[info.xf];
        if (infoXf.fontApplies) {
            *font = infoXf.font;
            return true;
        }
        if (!infoXf.style) {
            const int32_t found = findFontXf(book, info.xf);
            if (found < 0) return false;
            *font = book.xfs[static_cast<size_t>(found)].font;
            return true;
        }
    }
    return false;
}

bool cellFont(ExcelReader* reader, uint16_t xf, int32_t column, uint16_t* font) {
    if (findCellFont(reader->book, reader->columnInfos, xf, column, font)) return true;
    reader->problems |= excelproblem::fontMissing;
    return false;
}

bool prepareExcelCells(ExcelReader* reader) {
    if (reader->booksBuilt) return true;
    ExcelBook& book = reader->book;
    for (const uint16_t* id = kBuiltinExcelFormatIds; *id; ++id) {
        ExcelFormat format;
        if (!makeExcelFormat(*id, builtinExcelFormat(*id), &format)) return false;
        book.formats.push_back(std::move(format));
    }
    book.defaultFontMarkup = fontCodes(reader->doc ? reader->doc->fontId : 0);
    for (ExcelFont& font : book.fonts) {
        int16_t style = 0;
        if (font.weight > 500) style |= 1;
        if (font.italic) style |= 2;
        const int16_t kind = font.family == 18 ? 3 : font.family == 49 ? 2 : font.family == 82 ? 5 : 4;
        font.fontId = getFontIdByName(style, kind, font.name.c_str(), font.charset, 1);
        font.symbol = isSymbolFont(font.fontId);
        font.markup = buildFontMarkup(font, reader->useFonts, reader->useFontSizes);
    }
    reader->booksBuilt = true;
    return true;
}

std::string addFontPrefix(ExcelReader* reader, uint16_t xf, int32_t column, const std::string& text) {
    uint16_t index = 0;
    if (!cellFont(reader, xf, column, &index)) return text;
    const ExcelFont* font = fontOfIndex(reader, index);
    if (!font || font->markup.size() + text.size() >= 510) return text;
    return font->markup + text;
}

std::string finishSlashes(const std::string& text, bool table) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == kSlashCode) out += table ? "//" : "/";
        else out += c;
    }
    return out;
}

bool enrichString(ExcelReader* reader, const SstString& string, uint16_t xf, int32_t column, std::string* out) {
    uint16_t index = 0;
    if (!cellFont(reader, xf, column, &index)) return false;
    const ExcelFont* cell = fontOfIndex(reader, index);
    const bool table = reader->previewRows < 0;
    std::string text = string.text;
    if (!string.runs.empty() && table) {
        // From the last run to the first, so that the positions stay valid.
        for (size_t r = string.runs.size(); r-- > 0;) {
            const SstRun& run = string.runs[r];
            const ExcelFont* font = fontOfIndex(reader, run.font);
            if (!font || run.character > text.size()) continue;
            std::string markup = font->markup;
            if (!reader->useFonts && !font->symbol && r > 0) {
                const ExcelFont* before = findExcelFont(reader->book, string.runs[r - 1].font);
                if (before && before->symbol) markup = reader->book.defaultFontMarkup + font->markup;
            }
            text.insert(run.character, markup);
        }
        if (cell) text = cell->markup + text;
    } else if (table && cell && (reader->useFonts || reader->useFontSizes || cell->symbol)) {
        text = cell->markup + text;
    }
    *out = finishSlashes(text, table);
    return true;
}

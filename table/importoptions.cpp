// Option strings of table imports: parsing them into ImportOptions and
// running the import.
#include "table/importoptions.h"

#include <cctype>
#include <cstring>
#include <string>

#include "framework/files/filetype.h"
#include "framework/base/alert.h"
#include "framework/base/national.h"
#include "resources/stringids.h"
#include "table/csvseparator.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"

namespace {

constexpr int16_t kRowText = 0, kRowCsv = 2, kRowDif = 5, kRowLotus = 6, kRowDbase = 8, kRowExcel = 9;

int16_t importKindOfRow(int16_t row) {
    switch (row) {
        case kRowDif: return ImportKind::dif;
        case kRowLotus: return ImportKind::lotus;
        case kRowDbase: return ImportKind::dbase;
        case kRowExcel: return ImportKind::excel;
        default: return ImportKind::text;
    }
}

std::string upperCopy(const char* text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool startsWith(const std::string& text, size_t at, const char* word) {
    return text.compare(at, std::strlen(word), word) == 0;
}

void setQuoting(ImportOptions* o, bool on) {
    if (on)
        o->options |= importopt::quoted;
    else
        o->options &= ~importopt::quoted;
}

void setRunsCountAsOne(ImportOptions* o, bool runs) {
    if (runs)
        o->options &= ~importopt::everySeparator;
    else
        o->options |= importopt::everySeparator;
}

// The length of a quote value: 2 for "DQ" (the double quote), else 1. A 'D'
// right before a second "QUOTE=" is the letter itself.
size_t quoteValueLength(const char* text) {
    return std::strncmp(text, "DQ", 2) == 0 && std::strncmp(text + 1, "QUOTE=", 6) != 0 ? 2 : 1;
}

// "QUOTE=" and an optional second one behind its value.
void readQuotes(const char* text, const std::string& upper, ImportOptions* o) {
    const size_t first = upper.find("QUOTE=");
    if (first == std::string::npos) return;
    const size_t value = first + 6;
    o->quote1 = static_cast<unsigned char>(parseQuoteValue(text + value));
    const size_t next = upper.find("QUOTE=", value + quoteValueLength(text + value));
    if (value < upper.size() && next != std::string::npos)
        o->quote2 = static_cast<unsigned char>(parseQuoteValue(text + next + 6));
    setQuoting(o, o->quote1 != 0);
}

// A blank separator: the blanks behind "SEP=" are the separator written
// once or twice, the last of them joining the next part when one follows.
// 0 when none is left for the separator.
size_t blankSeparatorCount(const char* text, size_t value) {
    size_t blanks = 0;
    while (text[value + blanks] == ' ') ++blanks;
    return text[value + blanks] == '\0' ? blanks : blanks - 1;
}

// "SEP=" and its value; a "SEP=" right before a double quote is skipped.
void readSeparator(const char* text, const std::string& upper, ImportOptions* o) {
    size_t at = upper.find("SEP=");
    while (at != std::string::npos && text[at + 4] == '"') at = upper.find("SEP=", at + 4);
    if (at == std::string::npos) return;
    const size_t v = at + 4;
    o->options |= importopt::everySeparator;
    struct Word {
        const char* word;
        int16_t separator;
        bool runs;
    };
    static constexpr Word words[] = {
        {"TABTAB", 9, true}, {"TAB", 9, false}, {"ASC", kFixedColumnsSeparator, false},
        {"ALLALL", 0, true}, {"ALL", 0, false}, {"DQDQ", '"', true},
        {"DQ", '"', false},
    };
    for (const Word& w : words) {
        if (!startsWith(upper, v, w.word)) continue;
        o->separator = w.separator;
        if (w.runs) setRunsCountAsOne(o, true);
        return;
    }
    const unsigned char c = static_cast<unsigned char>(text[v]);
    if (c == ' ') {
        const size_t blanks = blankSeparatorCount(text, v);
        if (blanks > 0) {
            o->separator = ' ';
            if (blanks > 1) setRunsCountAsOne(o, true);
            return;
        }
    }
    if (c == '\0' || c == ' ') {
        showMessage(ids::table::emptySeparator, 0, text);
        o->separator = 0;
        setRunsCountAsOne(o, true);
        return;
    }
    o->separator = c;
    if (static_cast<unsigned char>(text[v + 1]) == c) setRunsCountAsOne(o, true);
}

// The character after a keyword ("DQ" for the double quote); 0 when there
// is none or it is a digit.
int16_t numberChar(const char* text, const std::string& upper, const char* keyword) {
    const size_t at = upper.find(keyword);
    if (at == std::string::npos) return 0;
    const char* value = text + at + std::strlen(keyword);
    if (std::strncmp(value, "DQ", 2) == 0) return '"';
    const unsigned char c = static_cast<unsigned char>(*value);
    return std::isdigit(c) ? 0 : c;
}

} // namespace

char parseQuoteValue(const char* text) {
    if (quoteValueLength(text) == 2) return '"';
    return text[0];
}

int16_t importFormatRow(int32_t fileType) {
    switch (fileType) {
        case 10: return kRowDif;
        case 16:
        case 17:
        case 19: return kRowLotus;
        case 9: return kRowCsv;
        case 18: return kRowDbase;
        case 20: return kRowExcel;
        default: return kRowText;
    }
}

void parseImportOptions(const char* path, const char* optionString, ImportOptions* o) {
    *o = ImportOptions{};
    const int16_t row = importFormatRow(getFileType(path));
    o->kind = importKindOfRow(row);
    if (row == kRowCsv || row == kRowDif) {
        setQuoting(o, true);
        o->quote1 = '"';
    }
    if (row != kRowText && row != kRowCsv && row != kRowDif) return;
    if (!optionString || !*optionString) {
        if (row == kRowText) {
            o->separator = 0;
            setRunsCountAsOne(o, true);
        } else if (row == kRowCsv) {
            // The separator the file's first lines use, else the national
            // list separator.
            char list[2] = {};
            list[0] = findCsvSeparator(path);
            if (!list[0]) queryNationalSeparator(national::listSeparator, list);
            o->separator = static_cast<unsigned char>(list[0]);
            setRunsCountAsOne(o, false);
        }
        return;
    }
    const std::string upper = upperCopy(optionString);
    if (row != kRowDif) {
        readQuotes(optionString, upper, o);
        readSeparator(optionString, upper, o);
    }
    if (upper.find("Q7LINK") != std::string::npos) {
        o->options |= importopt::fromLinkString;
        setQuoting(o, true);
        o->quote1 = '"';
        o->quote2 = '\'';
    }
    o->thousandsChar = numberChar(optionString, upper, "REP1000=");
    o->decimalChar = numberChar(optionString, upper, "REPDEC=");
    if (o->thousandsChar || o->decimalChar) o->options |= importopt::ownNumberChars;
}

int16_t importWithOptions(TableDocument* doc, const char* path, const char* optionString, int16_t progress) {
    ImportOptions options;
    parseImportOptions(path, optionString, &options);
    if (progress) options.options |= importopt::progressBox;
    // A text file opened as it stands (command line, Open): a first line of
    // words over numeric columns gives the titles.
    if ((!optionString || !*optionString) && options.kind == ImportKind::text)
        options.options |= importopt::detectTitles;
    doc->selColumn1 = 1;
    if (!(doc->flags & tableflag::modified) && doc->lineCount > 0 && doc->columnCount > 0)
        putCellText(doc, 0, 0, nullptr, 0);
    return runTableImport(doc, path, optionString, &options, 1, 0);
}

// LINK() formulas of imported columns.
#include "io/table/linkformula.h"

#include <cstring>

#include "table/importoptions.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"

namespace {

// A character of the option text: the double quote as DQ, which the
// formula's own quotes cannot hold.
void appendOptionChar(std::string* out, int16_t c) {
    if (c == '"')
        out->append("DQ");
    else
        out->push_back(static_cast<char>(c));
}

// Words stand for 0, 9 and fixed columns; any other separator goes out as its own character, so 44
// gives a plain comma.
void appendSeparator(std::string* out, int16_t separator) {
    switch (separator) {
        case 0: out->append("ALL"); break;
        case 9: out->append("TAB"); break;
        case kFixedColumnsSeparator: out->append("ASC"); break;
        default: appendOptionChar(out, separator); break;
    }
}

} // namespace

// Only the separator part is always written; the others depend on their option bits. Quoting with
// the double quote alone and a semicolon, without everySeparator, gives QUOTE=DQ SEP=;; as the
// whole text.
std::string buildLinkOptionText(const ImportOptions* options) {
    std::string text;
    if (options->options & importopt::quoted) {
        for (int16_t quote : {options->quote1, options->quote2}) {
            // A quote of 0 is unset and leaves no trace. Two quotes are written back to back, and
            // the one space after the loop ends the whole part.
            if (!quote) continue;
            text.append("QUOTE=");
            appendOptionChar(&text, quote);
        }
        text.push_back(' ');
    }
    text.append("SEP=");
    appendSeparator(&text, options->separator);
    // Writing the separator a second time is how the text shows that everySeparator is off: a tab
    // gives SEP=TABTAB, and SEP=TAB when the option is on.
    if (!(options->options & importopt::everySeparator)) appendSeparator(&text, options->separator);
    if (options->options & importopt::ownNumberChars) {
        if (options->thousandsChar) {
            text.append(" REP1000=");
            appendOptionChar(&text, options->thousandsChar);
        }
        if (options->decimalChar) {
            text.append(" REPDEC=");
            appendOptionChar(&text, options->decimalChar);
        }
    }
    return text;
}

// For a text import of a.txt with only everySeparator set and a comma, file column 0 gives
// LINK("a.txt","SEP=,",1). Other kinds leave out the option text, so file column 2 of b.dbf gives
// LINK("b.dbf",3): the formula counts columns from 1.
std::string buildLinkFormula(const ImportOptions* options, const char* fileName, int32_t fileColumn) {
    if (std::strlen(fileName) > kMaxLinkFileName || std::strchr(fileName, '"')) return std::string();
    std::string formula = "LINK(\"";
    formula.append(fileName);
    formula.append("\",");
    if (options->kind == ImportKind::text) {
        formula.push_back('"');
        formula.append(buildLinkOptionText(options));
        formula.append("\",");
    }
    formula.append(std::to_string(static_cast<long>(fileColumn) + 1));
    formula.push_back(')');
    return formula;
}

// Works on a local record and writes it back only at the end, so each early return leaves the
// column as it was. A formula already there and a name that cannot be written both answer 1, so
// the caller does not take them for failures.
int16_t setLINKinFormula(TableDocument* doc, const ImportOptions* options, const char* fileName, int32_t startLine,
                         int32_t fileColumn, int32_t tableColumn) {
    ColumnRecord record;
    if (!getColumnRecord(doc, tableColumn, &record)) return 0;
    if (!record.formula.empty()) return 1;
    const std::string formula = buildLinkFormula(options, fileName, fileColumn);
    if (formula.empty()) return 1;
    record.formula = formula;
    record.formulaFirstLine = startLine;
    return setColumnRecord(doc, tableColumn, record);
}

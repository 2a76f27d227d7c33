// The stand-in reader of delimited text.
#include "table/textimportstandin.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"

namespace {

// Loads a file whole into memory, cuts it into lines and fields, and stores the fields as cells
// from the selection's upper left corner on. readTextIntoTable drives this: it checks the options,
// fills the string through readWhole and then calls readLine until the index `at` reaches the end.
// readLine refills one vector per line through readField, and both move the same index forward.
// FieldReader keeps references only, so the string and the options must outlive it.
bool readWhole(const char* path, std::string* out) {
    int32_t size = 0;
    StreamFile stream{};
    if (!getFileSize(path, &size) || !openStream(&stream, path, 'r')) return false;
    out->assign(static_cast<size_t>(size), 0);
    // An empty file skips the read and counts as success, so the import then stores nothing and
    // answers 1.
    const bool ok = size == 0 || readBytes(&stream, out->data(), size);
    closeStream(&stream);
    return ok;
}

struct FieldReader {
    const std::string& text;
    const ImportOptions& options;
    size_t at = 0;

    bool isSeparator(char c) const {
        if (options.separator == 0) return c == ' ' || c == '\t';
        return c == static_cast<char>(options.separator);
    }
    bool isQuote(char c) const {
        if (!(options.options & importopt::quoted)) return false;
        // A quote of 0 means that none is set; without that test a NUL byte in the text would open
        // a quoted field.
        return (options.quote1 && c == static_cast<char>(options.quote1)) ||
               (options.quote2 && c == static_cast<char>(options.quote2));
    }
    bool atLineEnd() const { return at >= text.size() || text[at] == '\n' || text[at] == '\r'; }
    // Steps past the line end (CR LF, LF or CR).
    void nextLine() {
        // CR is tested before LF, so CR LF is passed as one line end.
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    // Reads one line's fields.
    void readLine(std::vector<std::string>* fields) {
        fields->clear();
        // White space always joins runs, whatever everySeparator says. For a comma, "a,,b" gives a
        // and b with runs, but a, an empty field and b without.
        const bool runs = options.separator == 0 || !(options.options & importopt::everySeparator);
        if (options.separator == 0)
            while (!atLineEnd() && isSeparator(text[at])) ++at;
        while (!atLineEnd()) {
            fields->push_back(readField());
            if (atLineEnd()) break;
            ++at; // the separator
            if (runs)
                while (!atLineEnd() && isSeparator(text[at])) ++at;
            // The loop ends at the line end, so without this the last field of "a," would be lost.
            if (atLineEnd() && !runs) fields->emplace_back(); // an empty last field
        }
        nextLine();
    }
    std::string readField() {
        std::string field;
        // A quote opens a quoted part only at the start of a field. Within it only the same
        // character closes or doubles, and text after the closing quote is still added: "ab"c
        // gives abc.
        if (at < text.size() && isQuote(text[at])) {
            const char quote = text[at++];
            while (at < text.size()) {
                if (text[at] == quote) {
                    if (at + 1 < text.size() && text[at + 1] == quote) {
                        field += quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += text[at++];
            }
        }
        while (!atLineEnd() && !isSeparator(text[at])) field += text[at++];
        // Line ends inside a field are kept as line feeds alone.
        field.erase(std::remove(field.begin(), field.end(), '\r'), field.end());
        return field;
    }
};

} // namespace

int16_t readTextIntoTable(TableDocument* doc, const char* path, const ImportOptions* options, int16_t redraw,
                          int16_t ownEditGroup) {
    if (!options || options->kind != ImportKind::text || options->separator == kFixedColumnsSeparator) return 0;
    std::string text;
    if (!readWhole(path, &text)) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    const int32_t line0 = std::max(std::min(doc->selLine1, doc->selLine2), 0);
    const int32_t column0 = std::max(std::min(doc->selColumn1, doc->selColumn2), 0);
    if (ownEditGroup) beginTableEdit(doc);
    FieldReader reader{text, *options};
    std::vector<std::string> fields;
    int16_t ok = 1;
    // Counting in 64 bits lets the limits be tested before the values are narrowed for
    // setCellText. A blank line yields no fields but still advances the table line.
    for (int64_t line = line0; reader.at < text.size() && ok; ++line) {
        reader.readLine(&fields);
        for (size_t k = 0; k < fields.size() && ok; ++k) {
            const int64_t column = column0 + static_cast<int64_t>(k);
            if (line >= kMaxTableLines || column >= kMaxTableColumns) {
                alertMessage(ids::table::tableTooLarge);
                ok = 0;
                break;
            }
            ok = setCellText(doc, static_cast<int32_t>(line), static_cast<int32_t>(column), fields[k].c_str(), redraw);
        }
    }
    // Failures leave the loops through `ok` and not by a return, so the edit opened above is
    // closed in every case. Cells stored before a failure stay.
    if (ownEditGroup) endTableEdit(doc, ids::table::insertion);
    return ok;
}

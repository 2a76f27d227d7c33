// Pasted text and CSV (the stand-in reader of delimited text) on any bytes.
// The first byte chooses the options: white space, tabs, or CSV with every
// separator and quotes. No cell keeps a carriage return; without quotes no
// cell holds a line break or its separator; the cells stay within the lines
// and fields of the text; with tabs and no quotes, the table written back as
// tab text gives the text's fields again.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "table/textimportstandin.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), openResLib(QAVO_LIBRARY) == 1) || (std::abort(), false);
    (void)ready;
    // The cells alone: no automatic line and column names.
    tablePreferences.autoNaming = false;
    if (size == 0 || size > 4096) return 0;
    const int mode = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* path = fuzz::writeScratchFile("pasted.txt", data + 1, size - 1);
    ImportOptions options;
    if (mode == 1) options.separator = '\t';
    if (mode == 2) {
        options.separator = ',';
        options.options = importopt::everySeparator | importopt::quoted;
        options.quote1 = '"';
    }
    TableDocument* doc = newTableDocument();
    doc->selLine1 = doc->selLine2 = 0;
    doc->selColumn1 = doc->selColumn2 = 0;
    readTextIntoTable(doc, path, &options, 0, 0);
    size_t lineBreaks = 0;
    for (char c : text) lineBreaks += c == '\n' || c == '\r';
    fuzz::check(static_cast<size_t>(doc->lineCount) <= lineBreaks + 1, "more lines than the text has");
    fuzz::check(static_cast<size_t>(doc->columnCount) <= text.size() + 1, "more columns than the text has fields");
    const char separator = mode == 1 ? '\t' : mode == 2 ? ',' : ' ';
    for (int32_t l = 0; l < doc->lineCount; ++l)
        for (int32_t c = 0; c < doc->columnCount; ++c) {
            const std::string cell = getCellText(doc, l, c);
            fuzz::check(cell.find('\r') == std::string::npos, "a cell keeps a carriage return");
            if (mode != 2) {
                fuzz::check(cell.find('\n') == std::string::npos, "a cell holds a line break");
                fuzz::check(cell.find(separator) == std::string::npos, "a cell holds its separator");
            }
        }
    if (mode == 1 && text.find('\r') == std::string::npos && text.find('\0') == std::string::npos) {
        // Tab text in, tab text out: a line's first field, then every
        // non-empty one (a run of tabs counts as one separator).
        std::vector<std::string> lines(1);
        for (char c : text) {
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back() += c;
        }
        for (size_t l = 0; l < lines.size() && l < static_cast<size_t>(doc->lineCount); ++l) {
            if (lines[l].empty()) continue;
            std::vector<std::string> parts(1);
            for (char c : lines[l]) {
                if (c == '\t')
                    parts.emplace_back();
                else
                    parts.back() += c;
            }
            std::vector<std::string> fields{parts[0]};
            for (size_t k = 1; k < parts.size(); ++k)
                if (!parts[k].empty()) fields.push_back(parts[k]);
            for (size_t k = 0; k < fields.size(); ++k)
                fuzz::check(fields[k] == getCellText(doc, static_cast<int32_t>(l), static_cast<int32_t>(k)),
                            "a tab-separated field changed");
        }
    }
    deleteTableDocument(doc);
    return 0;
}

// Delimited and fixed-column text, as files and as pasted text, on any
// bytes. The first byte chooses the separator (white space, tab, ';', ',' or
// fixed columns), the second the options (every separator, quotes with one
// or two quote characters, sampling with min/max, detection, own number
// characters). Every cell's '/' come in pairs (markup stays text); without
// quotes no cell holds a line end or its separator; the table has no more
// lines than the text; with tabs, every separator and no quotes, the cells
// are the text's fields; read as a file, UTF-8 gives the same cells in code
// page 850.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "io/table/importreaders.h"
#include "io/table/textencoding.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool slashesPaired(const std::string& cell) {
    size_t run = 0;
    for (char c : cell) {
        if (c == '/') {
            ++run;
            continue;
        }
        if (run % 2) return false;
        run = 0;
    }
    return run % 2 == 0;
}

std::string doubledSlashes(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '/') out += '/';
    }
    return out;
}

// The fields of tab text read with every separator and no quotes: lines of
// blanks and empty lines vanish, leading blanks go, a tab that ends a line
// adds no field.
std::vector<std::vector<std::string>> tabFields(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
        if (line.empty()) continue;
        std::vector<std::string> parts(1);
        for (char c : line) {
            if (c == '\t')
                parts.emplace_back();
            else
                parts.back() += c;
        }
        if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
        lines.push_back(parts);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), openResLib(QAVO_LIBRARY) == 1) || (std::abort(), false);
    (void)ready;
    tablePreferences.autoNaming = false;
    if (size < 2 || size > 4096) return 0;
    static constexpr int16_t separators[] = {0, '\t', ';', ',', kFixedColumnsSeparator};
    ImportOptions options;
    options.separator = separators[data[0] % 5];
    const uint8_t flags = data[1];
    if (flags & 0x01) options.options |= importopt::everySeparator;
    if (flags & 0x02) {
        options.options |= importopt::quoted;
        options.quote1 = '"';
        if (flags & 0x04) options.quote2 = '\'';
    }
    if (flags & 0x08) {
        options.options |= importopt::everyNthLine;
        options.lineStep = static_cast<int16_t>(1 + (flags >> 6));
        if (flags & 0x10) options.options |= importopt::blockMinMax;
    }
    if (flags & 0x20) options.options |= importopt::detectTitles;
    if (flags & 0x80) {
        options.options |= importopt::ownNumberChars;
        options.thousandsChar = '.';
        options.decimalChar = ',';
    }
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const char* path = fuzz::writeScratchFile("pasted.txt", data + 2, size - 2);
    TableDocument* doc = newTableDocument();
    doc->selLine1 = doc->selLine2 = 0;
    doc->selColumn1 = doc->selColumn2 = 0;
    readDelimitedText(doc, path, &options, 0, 0, 1);
    size_t lineEnds = 0;
    for (char c : text) lineEnds += c == '\n' || c == '\r' || c == 30;
    const bool quoted = options.options & importopt::quoted;
    const bool fixed = options.separator == kFixedColumnsSeparator;
    fuzz::check(usedLineCount(doc) <= static_cast<int32_t>(2 * lineEnds + 4), "more lines than the text has");
    fuzz::check(usedColumnCount(doc) <= static_cast<int32_t>(text.size() + 1), "more columns than the text has");
    for (int32_t c = 0; c < doc->columnCount; ++c)
        for (int32_t l = 0; l < doc->lineCount; ++l) {
            const std::string cell = getCellText(doc, l, c);
            fuzz::check(slashesPaired(cell), "a cell holds a single '/'");
            if (quoted) continue;
            fuzz::check(cell.find_first_of("\r\n\x1e") == std::string::npos, "a cell holds a line end");
            if (!fixed && options.separator != 0)
                fuzz::check(cell.find(static_cast<char>(options.separator)) == std::string::npos,
                            "a cell holds its separator");
        }
    const bool plainTabs = options.separator == '\t' && options.options == importopt::everySeparator;
    if (plainTabs && text.find_first_of(std::string("\r\x1e\0", 3)) == std::string::npos) {
        const auto lines = tabFields(text);
        fuzz::check(usedLineCount(doc) <= static_cast<int32_t>(lines.size()), "a tab line too many");
        for (size_t l = 0; l < lines.size(); ++l)
            for (size_t k = 0; k < lines[l].size(); ++k)
                fuzz::check(doubledSlashes(lines[l][k]) ==
                                getCellText(doc, static_cast<int32_t>(l), static_cast<int32_t>(k)),
                            "a tab-separated field changed");
    }
    // The same bytes as a file of this system: a UTF-8 file comes in cell
    // for cell as the pasted text decoded into code page 850, any other as
    // the pasted text (fixed columns count characters, and a byte order
    // mark is no text of a file: both left out here).
    const bool marked = text.rfind("\xef\xbb\xbf", 0) == 0;
    if (!fixed && !marked) {
        bool utf8 = false;
        if (std::FILE* f = std::fopen(path, "rb")) {
            utf8 = detectTextEncoding(f).utf8;
            std::fclose(f);
        }
        TableDocument* file = newTableDocument();
        file->selLine1 = file->selLine2 = 0;
        file->selColumn1 = file->selColumn2 = 0;
        readDelimitedText(file, path, &options, 0, 0, 0);
        fuzz::check(usedLineCount(file) == usedLineCount(doc), "the file has other lines than the pasted text");
        fuzz::check(usedColumnCount(file) == usedColumnCount(doc), "the file has other columns than the pasted text");
        std::string scratch;
        bool replaced = false;
        for (int32_t l = 0; l < std::min(doc->lineCount, file->lineCount); ++l)
            for (int32_t c = 0; c < std::min(doc->columnCount, file->columnCount); ++c) {
                std::string want = getCellText(doc, l, c);
                if (utf8) decodeUtf8Text(&want, &scratch, &replaced);
                fuzz::check(want == getCellText(file, l, c), "a cell of the file differs from the pasted text");
            }
        deleteTableDocument(file);
    }
    deleteTableDocument(doc);
    return 0;
}

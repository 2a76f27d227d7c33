// The CSV and plain-text writer of tables.
#include "table/tabletextwriter.h"

#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/national.h"
#include "framework/base/numbers.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "platform/os/cp850.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "text/markuptag.h"

namespace {

// One cell as the field text.
std::string fieldText(const char* text, const TableTextOptions& options) {
    // The result may be null, in which case the raw text is used, or the very pointer passed in,
    // which must not be freed. The field has its own copy before the block is released.
    char* plain = markupToPlainText(text);
    std::string field = plain ? plain : text;
    if (plain && plain != text) freeMem(plain);
    // Done before the quoting test, because the new character can itself need quotes: with a comma
    // as both decimal character and separator, 1.5 becomes 1,5 and is written as "1,5". Texts that
    // are not numbers keep their points.
    if (options.decimalChar != '.' && isNumberText(field.c_str()))
        for (char& c : field)
            if (c == '.') c = options.decimalChar;
    if (!options.csv) {
        // Tabs inside a field are replaced as well, since a tab separates the columns here.
        for (char& c : field)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        return field;
    }
    const char special[] = {options.quote, '\n', '\r', options.separator, '\0'};
    if (field.find_first_of(special) == std::string::npos) return field;
    // A field a"b comes out as "a""b".
    std::string quoted(1, options.quote);
    for (char c : field) {
        if (c == options.quote) quoted += options.quote;
        quoted += c;
    }
    return quoted + options.quote;
}

} // namespace

TableTextOptions nationalTableTextOptions(int16_t csv) {
    TableTextOptions options;
    options.csv = csv;
    char value[2] = {};
    // A failed query or an empty answer leaves the default of the options in place, a comma here
    // and a point for the decimal character.
    if (queryNationalSeparator(national::listSeparator, value) && value[0]) options.separator = value[0];
    if (queryNationalSeparator(national::decimalSeparator, value) && value[0]) options.decimalChar = value[0];
    return options;
}

int16_t writeTableTextStream(const TableDocument* doc, StreamFile* stream, const TableTextOptions& options) {
    const int32_t lines = options.lines ? static_cast<int32_t>(options.lines->size()) : usedLineCount(doc);
    const int32_t columns = options.columns ? static_cast<int32_t>(options.columns->size()) : usedColumnCount(doc);
    const char separator = options.csv ? options.separator : '\t';
    const char* lineEnd = options.lineFeedOnly ? "\n" : "\r\n";
    std::string line;
    for (int32_t l = 0; l < lines; ++l) {
        const int32_t atLine = options.lines ? (*options.lines)[static_cast<size_t>(l)] : l;
        line.clear();
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t atColumn = options.columns ? (*options.columns)[static_cast<size_t>(c)] : c;
            // Put before every column but the first, so no line ends with a separator.
            if (c > 0) line += separator;
            line += fieldText(getCellText(doc, atLine, atColumn), options);
        }
        line += lineEnd;
        // Converted only once the line is complete, so quoting and replacing work on single-byte
        // characters and the size written is that of the converted text.
        if (options.utf8) line = os::cp850ToUtf8(line);
        if (!writeBytes(stream, line.data(), static_cast<int32_t>(line.size()))) return 0;
        // Asked after the line is written. A 0 ends the writing like a write error, so
        // writeTableText then deletes the file.
        if (options.progress && !options.progress(options.progressContext, l + 1, lines)) return 0;
    }
    return 1;
}

int16_t writeTableText(const TableDocument* doc, const char* path, const TableTextOptions& options) {
    StreamFile stream{};
    if (!createStream(&stream, path)) {
        showMessage(ids::framework::fileNotWritten, 1, path);
        return 0;
    }
    bool ok = writeTableTextStream(doc, &stream, options) != 0;
    // The close stands first in the expression so that it also runs after a failed write; its own
    // failure counts too. The file is deleted only after that.
    ok = closeStream(&stream) && ok;
    if (!ok) {
        deleteFile(path);
        showMessage(ids::framework::fileNotWritten, 1, path);
    }
    return ok ? 1 : 0;
}

// Default and completed LINK() option texts, and the upgrade of LINK() calls
// of older tables.
#include "table/linkoptions.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/files/filetype.h"
#include "framework/base/national.h"

namespace {

constexpr int32_t kTypeCsv = 9, kTypeDif = 10, kTypeTxt = 14, kTypeExcel = 20, kTypePrn = 34;

bool isTextType(int32_t type) { return type == kTypeTxt || type == kTypePrn || type == 0; }

// The national separator, or the digit 0 when the system gives none.
char nationalChar(int16_t number) {
    char out[2] = {};
    queryNationalSeparator(number, out);
    return out[0] ? out[0] : '0';
}

std::string repPart() {
    char rep[40];
    std::snprintf(rep, sizeof rep, "REP1000=%c REPDEC=%c", nationalChar(national::thousandsSeparator),
                  nationalChar(national::decimalSeparator));
    return rep;
}

std::string upperLinkOptionsCopy(const std::string& text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

size_t skipBlanks(const std::string& text, size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
}

bool isLinkedType(int32_t type) {
    return type == kTypeCsv || type == kTypeTxt || type == kTypePrn || type == kTypeDif || type == kTypeExcel ||
           type == 0;
}

enum class Renumber { done, noComma, noParenthesis };

// Increases the column argument behind `from` (the text between the next ','
// and the next ')') by one; *end is set behind the rewritten number. A number
// beyond the range of long names no column and stays as written.
Renumber renumberColumn(std::string& work, size_t from, size_t* end) {
    const size_t comma = work.find(',', from);
    if (comma == std::string::npos) return Renumber::noComma;
    const size_t close = work.find(')', comma);
    if (close == std::string::npos) return Renumber::noParenthesis;
    errno = 0;
    const long column = std::strtol(work.c_str() + comma + 1, nullptr, 10);
    // A number too large for a long is read as the largest one and stays so.
    const std::string number = std::to_string(column < LONG_MAX ? column + 1 : column);
    std::string out;
    *end = spliceText(work, comma + 1, close - comma - 1, number, &out);
    work.swap(out);
    return Renumber::done;
}

} // namespace

size_t spliceText(const std::string& text, size_t position, size_t removeCount, const std::string& insert,
                  std::string* out) {
    position = std::min(position, text.size());
    removeCount = std::min(removeCount, text.size() - position);
    *out = text.substr(0, position) + insert + text.substr(position + removeCount);
    return position + insert.size();
}

std::string copySubstring(const std::string& text, size_t from, size_t to) {
    if (from >= to || from >= text.size()) return std::string();
    return text.substr(from, to - from);
}

std::string defaultLinkOptions(int32_t fileType) {
    std::string prefix;
    if (fileType == kTypeCsv)
        prefix = "\"Q7LINK SEP=;";
    else if (isTextType(fileType))
        prefix = "\"Q7LINK SEP=ALLALL";
    return prefix + repPart() + "\",";
}

int16_t buildDefaultLinkOptions(int32_t fileType, char* out, size_t size) {
    if (size == 0) return 1;
    const std::string text = defaultLinkOptions(fileType);
    std::snprintf(out, size, "%s", text.c_str());
    return 1;
}

int16_t completeLinkOptions(int32_t fileType, std::string& text) {
    if (text.empty()) return 1;
    if (fileType != kTypeDif && upperLinkOptionsCopy(text) == "ALL") text = "ALLALL";
    if (fileType == kTypeCsv)
        text.insert(0, "QUOTE=DQ SEP=");
    else if (isTextType(fileType))
        text.insert(0, "SEP=");
    else
        text.clear();
    text += ' ';
    text += repPart();
    return 1;
}

int16_t upgradeLinkFormula(std::string& formula, int16_t* changed) {
    *changed = 0;
    if (formula.size() < 18) return 1;
    std::string work = formula;
    std::string upper = upperLinkOptionsCopy(work);
    bool anything = false;
    size_t from = 0;
    for (size_t at; (at = upper.find("LINK", from)) != std::string::npos;) {
        size_t q = skipBlanks(work, at + 4);
        from = q;
        if (q >= work.size() || work[q] != '(') continue;
        q = skipBlanks(work, q + 1);
        from = q;
        if (q >= work.size() || work[q] != '"') continue;
        const size_t nameStart = q + 1;
        const size_t nameEnd = work.find('"', nameStart);
        if (nameEnd == std::string::npos) break;
        from = nameEnd + 1;
        const std::string name = work.substr(nameStart, nameEnd - nameStart);
        if (name.size() < 4) continue;
        const int32_t type = getFileType(name.c_str());
        if (!isLinkedType(type)) continue;
        q = skipBlanks(work, nameEnd + 1);
        if (q >= work.size() || work[q] != ',') {
            from = q;
            continue;
        }
        const size_t comma = q;
        q = skipBlanks(work, comma + 1);
        size_t renumberFrom;
        if (q < work.size() && work[q] == '"') {
            // New form: the options are completed, the column renumbered.
            const size_t optionEnd = work.find('"', q + 1);
            if (optionEnd == std::string::npos) break;
            renumberFrom = optionEnd + 1;
            if (type != kTypeExcel) {
                std::string options = copySubstring(work, q + 1, optionEnd);
                completeLinkOptions(type, options);
                std::string out;
                renumberFrom = spliceText(work, q + 1, optionEnd - q - 1, options, &out) + 1;
                work.swap(out);
            }
        } else if (type == kTypeExcel) {
            *changed = 1; // old form of an Excel link: columns now count from 1
            renumberFrom = nameEnd + 1;
        } else {
            // Old form: the default options go right behind the comma. A type
            // without a prefix gets its own opening quote, so that the call
            // stays well formed.
            std::string options = defaultLinkOptions(type);
            if (options[0] != '"') options.insert(0, 1, '"');
            std::string out;
            from = spliceText(work, comma + 1, 0, options, &out);
            work.swap(out);
            upper = upperLinkOptionsCopy(work);
            anything = true;
            continue;
        }
        size_t end = renumberFrom;
        const Renumber result = renumberColumn(work, renumberFrom, &end);
        if (result == Renumber::noParenthesis) return 0;
        if (result == Renumber::noComma) break;
        anything = true;
        upper = upperLinkOptionsCopy(work);
        from = end;
    }
    if (anything) formula = work;
    return 1;
}

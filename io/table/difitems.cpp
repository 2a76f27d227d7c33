// The items of a DIF file.
#include "io/table/difitems.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "io/table/textencoding.h"

namespace {

bool isLineEnd(int c) { return c == '\n' || c == '\r' || c == 30; }
bool isBlank(int c) { return c == ' ' || c == '\t'; }

// The line without the blanks at its end.
std::string trimmed(const std::string& text) {
    size_t n = text.size();
    while (n > 0 && isBlank(static_cast<unsigned char>(text[n - 1]))) --n;
    return text.substr(0, n);
}

// "a,b": the part before the comma into `before`, after it into `after`.
bool splitAtComma(const std::string& line, std::string* before, std::string* after) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) return false;
    // Taken out before `*before` is written, because readDifHeaderItem passes the same string as
    // `line` and `before`; the other order would lose the part after the comma.
    std::string rest = trimmed(line.substr(comma + 1));
    *before = line.substr(0, comma);
    *after = std::move(rest);
    return true;
}

} // namespace

// Without a file, only the bytes already in the buffer are handed out. Bytes come back as 0 to
// 255, so 0xFF is not mistaken for the -1 that means the end or a read error; `failed` tells those
// two apart.
int DifLineReader::nextByte() {
    if (at == end) {
        if (!file || failed) return -1;
        end = std::fread(buffer.data(), 1, buffer.size(), file);
        at = 0;
        if (end == 0) {
            failed = std::ferror(file) != 0;
            return -1;
        }
    }
    ++consumed;
    return static_cast<unsigned char>(buffer[at++]);
}

// Skips line ends and blanks first, then reads up to a line end outside quotes. A last line
// without a line end still counts; false means that nothing but skipped characters was left.
bool DifLineReader::readLine(std::string* line) {
    line->clear();
    int c = nextByte();
    int previous = -1;
    int count = 0;
    while (c >= 0 && (isLineEnd(c) || isBlank(c))) {
        ++count;
        // An empty line between CR LF pairs: the line before stopped at its '\r', so its '\n'
        // comes first here, and a '\r' right after it ends an empty line.
        if (count == 2 && previous == '\n' && c == '\r') return true;
        previous = c;
        c = nextByte();
    }
    if (c < 0) return false;
    bool inQuotes = false;
    while (c >= 0) {
        // Inside quotes a line end belongs to the text, so an unclosed quote reads on to the end
        // of the input.
        if (isLineEnd(c) && !inQuotes) break;
        if (c == '"') inQuotes = !inQuotes;
        if (c == '\n' && !line->empty() && line->back() == '\r')
            line->back() = '\n';
        else
            line->push_back(static_cast<char>(c));
        c = nextByte();
    }
    if (utf8) decodeUtf8Text(line, &scratch, &replaced);
    return true;
}

// An item is three lines: the topic, two numbers, and a text. Of "0,12" only the 12 is kept; a
// numbers line without a comma fails the item.
bool readDifHeaderItem(DifLineReader* reader, DifHeaderItem* item) {
    std::string numbers, value;
    if (!reader->readLine(&item->topic) || !reader->readLine(&numbers)) return false;
    if (!splitAtComma(numbers, &numbers, &value)) return false;
    item->topic = trimmed(item->topic);
    item->value = std::strtol(value.c_str(), nullptr, 10);
    return reader->readLine(&item->text);
}

bool readDifDataItem(DifLineReader* reader, DifDataItem* item) {
    std::string head, type;
    if (!reader->readLine(&head)) return false;
    if (!splitAtComma(head, &type, &item->value)) {
        // No comma: the type alone; the item has no value.
        type = head;
        item->value.clear();
    }
    item->type = static_cast<int>(std::strtol(type.c_str(), nullptr, 10));
    return reader->readLine(&item->text);
}

// Compares only the beginning, so a topic with more characters after `name` matches too.
bool isDifTopic(const std::string& topic, const char* name) { return topic.compare(0, std::strlen(name), name) == 0; }

// Type 0 takes its text from the value and type 1 from the second line; for other types the result
// is false and `*text` stays untouched.
bool difCellText(const DifDataItem& item, std::string* text) {
    std::string raw;
    if (item.type == 0) {
        const std::string kind = trimmed(item.text);
        if (kind == "NA")
            raw.assign(1, ' ');
        else if (kind == "ERROR")
            raw.assign(1, '?');
        else
            raw = item.value;
    } else if (item.type == 1) {
        raw = item.text;
        // The opening quote goes first, so that the search for the last one cannot find it again
        // when the closing quote is absent.
        if (!raw.empty() && raw.front() == '"') raw.erase(0, 1);
        const size_t last = raw.rfind('"');
        if (last != std::string::npos) raw.erase(last);
    } else {
        return false;
    }
    text->clear();
    text->reserve(raw.size() + 8);
    for (size_t k = 0; k < raw.size(); ++k) {
        const char c = raw[k];
        // Skips the first of two quotes, so say ""hi"" becomes say "hi".
        if (c == '"' && k + 1 < raw.size() && raw[k + 1] == '"') ++k;
        // Cell texts are markup, where a plain '/' is written double: 1/2 becomes 1//2.
        if (c == '/') text->push_back('/');
        text->push_back(c);
    }
    return true;
}

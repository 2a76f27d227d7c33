// Path texts.
#include "framework/files/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Takes path texts apart and builds new ones without asking the file system anything. Most
// functions assemble their result in a std::string and hand it to copyPathOut as the last step,
// which is why an out buffer may also be an input. The slash converters work directly in the
// caller's text, and nextNumberedName checks the caller's own buffer size and gives an empty name
// where the others would cut.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The start of the name part of a path.
const char* namePart(const char* path) {
    const char* sep = std::strrchr(path, '/');
    return sep ? sep + 1 : path;
}

} // namespace

void copyPathOut(char* out, std::string_view text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(kMaxPath - 1));
    // The text may overlap out, which memcpy would not allow. At most 1023 bytes are moved,
    // leaving room for the NUL.
    std::memmove(out, text.data(), n);
    out[n] = '\0';
}

void splitPath(const char* path, char* dir, char* name) {
    const char* sep = std::strrchr(path, '/');
    std::string d, n;
    if (sep) {
        d.assign(path, sep);
        // For "/PLAN" the part before the separator is empty, which would read as no directory at
        // all.
        if (d.empty()) d.assign(1, '/');
        n = sep + 1;
    } else {
        n = path;
    }
    if (dir) copyPathOut(dir, d);
    if (name) copyPathOut(name, n);
}

void joinPath(char* out, const char* dir, const char* name) {
    std::string d = dir ? dir : "";
    if (d.empty() || d.back() != '/') d += '/';
    copyPathOut(out, d + (name ? name : ""));
}

void toForwardSlashes(char* text) {
    for (; *text; ++text)
        if (*text == '\\') *text = '/';
}

void toBackslashes(char* text) {
    for (; *text; ++text)
        if (*text == '/') *text = '\\';
}

void convertLegacyPath(char* text) {
    // Moves the NUL along with the text: "C:\DATA\X" becomes "\DATA\X" here and "/DATA/X" below.
    // An empty text fails the first test, so text[1] is not read.
    if (std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':')
        std::memmove(text, text + 2, std::strlen(text + 2) + 1);
    toForwardSlashes(text);
}

void getFileExtension(const char* path, char* out) {
    const char* dot = std::strrchr(namePart(path), '.');
    copyPathOut(out, dot ? dot + 1 : "");
}

void setFileExtension(char* path, const char* ext) {
    std::string p = path;
    size_t nameStart = namePart(path) - path;
    size_t dot = p.rfind('.');
    // A dot in a directory does not count: "a.b/PLAN" with "TXT" becomes "a.b/PLAN.TXT".
    if (dot != std::string::npos && dot >= nameStart) p.resize(dot);
    p += '.';
    p += ext;
    copyPathOut(path, p);
}

int16_t isValidPath(const char* path) {
    if (!path || !*path) return 0;
    size_t n = 0;
    for (const char* c = path; *c; ++c, ++n)
        if (static_cast<unsigned char>(*c) < 32) return 0;
    return n < static_cast<size_t>(kMaxPath) ? 1 : 0;
}

int16_t isPathSeparator(char c) { return c == '/' ? 1 : 0; }

const char* findNextSeparator(const char* text) { return std::strchr(text, '/'); }
const char* findLastSeparator(const char* text) { return std::strrchr(text, '/'); }
char* findNextSeparator(char* text) { return std::strchr(text, '/'); }
char* findLastSeparator(char* text) { return std::strrchr(text, '/'); }

void resolvePath(char* out, const char* base, const char* relative) {
    if (*relative == '/') ++relative;
    std::string r = base ? base : "";
    // Each component brings its own '/', so a base of "/" must become empty or the result would
    // start with two.
    if (!r.empty() && r.back() == '/') r.pop_back();
    std::string rel = relative;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        std::string comp = rel.substr(start, end - start);
        if (comp == "..") {
            size_t sep = r.rfind('/');
            // With nothing left to drop the result stays empty, so ".." cannot climb above the
            // root. "/a/b" with "../c" goes to "/a", then "/a/c".
            r.resize(sep == std::string::npos ? 0 : sep);
        } else if (comp != "." && !comp.empty()) {
            r += '/';
            r += comp;
        }
        start = end + 1;
    }
    if (r.empty()) r.assign(1, '/');
    copyPathOut(out, r);
}

void nextNumberedName(char* name, size_t size, int16_t prefix, char separator) {
    if (size == 0) return;
    std::string n = name;
    // Cuts at the first dot, not the last: "PLAN.A.B" is numbered as "PLAN".
    size_t dot = n.find('.');
    if (dot != std::string::npos) n.resize(dot);
    size_t len = n.size();
    if (!prefix) {
        // More than three characters are required, so a bare "_05" counts as a name and becomes
        // "_05_00", while "PLAN_09" becomes "PLAN_10".
        if (len > 3 && n[len - 3] == separator && isDigit(n[len - 2]) && isDigit(n[len - 1])) {
            int v = (n[len - 2] - '0') * 10 + (n[len - 1] - '0') + 1;
            char digits[8];
            std::snprintf(digits, sizeof digits, "%02d", v);
            n.replace(len - 2, 2, digits);
        } else {
            n += separator;
            n += "00";
        }
    } else {
        if (len > 3 && isDigit(n[0]) && isDigit(n[1]) && n[2] == separator) {
            int v = ((n[0] - '0') * 10 + (n[1] - '0') + 1);
            char digits[8];
            std::snprintf(digits, sizeof digits, "%02d", v);
            n[0] = digits[0];
            n[1] = digits[1];
        } else {
            n.insert(0, 1, separator);
            n.insert(0, "00");
        }
    }
    // The size includes the NUL: "PLAN_00" needs 8 bytes. A cut name could match an existing one,
    // so it is emptied instead.
    if (n.size() >= size) n.clear();
    std::memcpy(name, n.c_str(), n.size() + 1);
}

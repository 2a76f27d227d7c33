// text/uri-list: file paths as file URIs, percent-encoded UTF-8, and back.
#include <unistd.h>

#include <cctype>

#include "platform/drag/xdnd.h"
#include "platform/os/cp850.h"

namespace drag {

namespace {

// The '/' counts as unreserved here so that the separators of a path stay readable in the URI.
bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLocalHost(std::string_view host) {
    if (host.empty() || host == "localhost") return true;
    // The zeroed buffer and the byte held back from gethostname keep the name terminated even when
    // it is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return false;
    return host == name;
}

// The path of one URI line in code page 850, or nullopt.
std::optional<std::string> pathOfUri(std::string_view uri) {
    constexpr std::string_view scheme = "file:";
    if (uri.size() < scheme.size()) return std::nullopt;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos || !isLocalHost(rest.substr(0, slash))) return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    std::string utf8;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            utf8 += rest[i];
            continue;
        }
        // Both digits must lie inside the text: "/a%4" has its '%' at 2 and size 4, so 2 + 2 >= 4
        // refuses it.
        if (i + 2 >= rest.size()) return std::nullopt;
        int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Gives one byte, not one character: "%C3%A9" becomes the two bytes of a single UTF-8
        // character, which is why the code page conversion waits for the whole path.
        utf8 += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // A "%00" would end the path early wherever it is used as a C string.
    if (utf8.find('\0') != std::string::npos) return std::nullopt;
    std::string cp;
    if (!os::utf8ToCp850(utf8, cp)) return std::nullopt;
    return cp;
}

} // namespace

std::string makeUriList(const std::vector<std::string>& paths) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const std::string& path : paths) {
        out += "file://";
        for (unsigned char c : os::cp850ToUtf8(path)) {
            if (isUnreserved(c)) {
                out += static_cast<char>(c);
            } else {
                out += '%';
                // High digit first: a blank (0x20) becomes "%20".
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        out += "\r\n";
    }
    return out;
}

// A URI that gives no local path keeps its place as nullopt, so the result has one entry for each
// URI; only empty lines and '#' comments are dropped.
std::vector<std::optional<std::string>> parseUriList(std::string_view list) {
    std::vector<std::optional<std::string>> out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view line = list.substr(start, end - start);
        start = end + 1;
        // Lines should end in CR LF, but a line feed alone and a last line without an end are read
        // too.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        out.push_back(pathOfUri(line));
    }
    return out;
}

} // namespace drag

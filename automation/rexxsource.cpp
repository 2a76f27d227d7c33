// Reading a macro file and converting it from UTF-8 when it is written so.
#include "automation/rexxsource.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/os/cp850.h"
#include "platform/os/file.h"

namespace {

// The unique_ptr calls this on every return path but skips it for null, so fclose never receives a
// null file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool readAll(const char* path, std::string& bytes) {
    std::unique_ptr<std::FILE, FileCloser> file(os::openFile(path, "rb"));
    if (!file) return false;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
    // fread returns 0 both at the end and on an error; a file read only in part counts as
    // unreadable.
    return !std::ferror(file.get());
}

} // namespace

bool readUtf8MacroSource(const char* path, std::string& source) {
    source.clear();
    std::string bytes;
    if (!readAll(path, bytes)) return false;
    const bool beyondAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    // A lone 0x81, a letter in code page 850, is a continuation byte without a lead in UTF-8, so
    // that file stays unconverted.
    if (!beyondAscii || !os::isWellFormedUtf8(bytes)) return false;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view text = bytes;
    // The mark's own bytes are beyond ASCII, so a marked file of otherwise plain ASCII gets here
    // too.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    os::utf8ToCp850(text, source);
    return true;
}

// Dropped file lists (text/uri-list) on any bytes. Every path read is
// absolute and holds no NUL; the paths read, made into a list again, read
// back the same.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drag/xdnd.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> paths;
    for (const std::optional<std::string>& path : drag::parseUriList(list)) {
        if (!path) continue;
        fuzz::check(!path->empty() && path->front() == '/', "a dropped path is not absolute");
        fuzz::check(path->find('\0') == std::string::npos, "a dropped path holds a NUL");
        paths.push_back(*path);
    }
    const std::vector<std::optional<std::string>> again = drag::parseUriList(drag::makeUriList(paths));
    fuzz::check(again.size() == paths.size(), "a list made of dropped paths reads another count");
    for (size_t i = 0; i < paths.size(); ++i)
        fuzz::check(again[i] && *again[i] == paths[i], "a list made of dropped paths reads other paths");
    return 0;
}

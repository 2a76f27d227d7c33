// The running program's own module, read from /proc/self/exe.
#include "platform/os/module.h"

#include <climits>
#include <unistd.h>

#include "platform/os/cp850.h"

namespace os {

std::string getExecutableDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path;
    if (!utf8ToCp850(std::string_view(buf, static_cast<size_t>(n)), path)) return {};
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace os

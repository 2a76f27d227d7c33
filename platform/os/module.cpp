// The running program's own module, read from /proc/self/exe.
#include "platform/os/module.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/cp850.h"

namespace os {

std::string findReachablePath(const std::string& path, uint64_t device, uint64_t inode) {
    struct stat st {};
    for (size_t from = 0; from != std::string::npos; from = path.find('/', from + 1)) {
        const std::string candidate = path.substr(from);
        if (candidate.size() < 2) break;
        if (::stat(candidate.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device &&
            static_cast<uint64_t>(st.st_ino) == inode)
            return candidate;
    }
    return {};
}

std::string getExecutableDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string found(buf, static_cast<size_t>(n));
    // In a changed root the system names the file from the machine's own
    // root; the part of that path the program can reach is the tail that
    // leads to the running file itself.
    struct stat self {};
    if (::stat("/proc/self/exe", &self) == 0) {
        std::string reachable =
            findReachablePath(found, static_cast<uint64_t>(self.st_dev), static_cast<uint64_t>(self.st_ino));
        if (!reachable.empty()) found = std::move(reachable);
    }
    std::string path;
    if (!utf8ToCp850(found, path)) return {};
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace os

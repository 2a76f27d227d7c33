// The running program's own module: where its executable lies.
#pragma once
#include <cstdint>
#include <string>

namespace os {

// Absolute path of the directory that holds the running executable, without a
// trailing '/', in code page 850. Empty when the system cannot tell or when
// the path has characters outside code page 850.
std::string getExecutableDir();

// The longest tail of `path` (from one of its '/' on) that names the file of
// that device and inode, or "" when none does: the system names a program
// that runs in a changed root by its path from the machine's own root.
std::string findReachablePath(const std::string& path, uint64_t device, uint64_t inode);

} // namespace os

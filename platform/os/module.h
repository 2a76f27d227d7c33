// The running program's own module: where its executable lies.
#pragma once
#include <string>

namespace os {

// Absolute path of the directory that holds the running executable, without a
// trailing '/', in code page 850. Empty when the system cannot tell or when
// the path has characters outside code page 850.
std::string getExecutableDir();

} // namespace os

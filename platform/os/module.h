// The running program's own module: where its executable lies.
#pragma once
#include <string>

namespace os {

// Absolute path of the directory that holds the running executable, without a
// trailing '/'. Empty when the system cannot tell.
std::string getExecutableDir();

} // namespace os

// Paths named by environment variables ($HOME, $XDG_*, $TMPDIR and the like),
// in the program's code page 850.
#pragma once
#include <string>

namespace os {

// The value of environment variable `name` converted from UTF-8 to code page
// 850. Empty when the variable is unset or empty, and when its value has
// characters outside code page 850: a directory the program cannot name
// exactly is treated as not set, so that callers fall back to their default
// rather than work in a lookalike path.
std::string getEnvironmentPath(const char* name);

} // namespace os

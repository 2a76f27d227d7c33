// Environment variables that name paths.
#include "platform/os/environment.h"

#include <cstdlib>

#include "platform/os/cp850.h"

namespace os {

std::string getEnvironmentPath(const char* name) {
    const char* v = std::getenv(name);
    std::string out;
    if (!v || !*v || !utf8ToCp850(v, out)) return {};
    return out;
}

} // namespace os

// The path a file dialog's answer names.
#include "framework/files/chosenpath.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/files/paths.h"

namespace {

void copyOut(char* out, const std::string& text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(kMaxPath - 1));
    std::memmove(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

void joinChosenPath(char* out, const char* dir, const char* name) {
    if (name && name[0] == '/')
        copyOut(out, name);
    else
        joinPath(out, dir, name);
}

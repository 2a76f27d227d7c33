// The path a file dialog's answer names.
#include "framework/files/chosenpath.h"

#include <algorithm>
#include <cctype>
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

void addDefaultExtension(char* path, const char* ext) {
    const char* separator = std::strrchr(path, '/');
    const char* name = separator ? separator + 1 : path;
    if (std::strchr(name, '.')) return;
    bool lower = false;
    for (const char* c = name; *c; ++c) {
        if (std::isupper(static_cast<unsigned char>(*c))) {
            lower = false;
            break;
        }
        if (std::islower(static_cast<unsigned char>(*c))) lower = true;
    }
    std::string e = ext;
    if (lower)
        for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    copyOut(path, std::string(path) + '.' + e);
}

void joinChosenPath(char* out, const char* dir, const char* name) {
    if (name && name[0] == '/')
        copyOut(out, name);
    else
        joinPath(out, dir, name);
}

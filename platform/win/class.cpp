// The registry of window classes.
#include "platform/win/internal.h"

namespace win {

namespace {

// Keeps window classes in a list shared through sys() and finds them by exact name with a linear
// search, which gives null for an unknown name.
const WindowClass* findClass(std::string_view name) {
    for (const auto& c : sys().classes)
        if (c->name == name) return c.get();
    return nullptr;
}

} // namespace

bool registerClass(std::string_view name, WindowProc proc, uint32_t classStyle, int32_t windowWords) {
    // Names are unique: registering one again fails and leaves the first class unchanged.
    if (name.empty() || !proc || windowWords < 0 || findClass(name)) return false;
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->proc = proc;
    c->style = classStyle;
    c->words = windowWords;
    sys().classes.push_back(std::move(c));
    return true;
}

WindowProc classProc(std::string_view name) {
    const WindowClass* c = findClass(name);
    return c ? c->proc : nullptr;
}

const WindowClass* lookupClass(std::string_view name) { return findClass(name); }

} // namespace win

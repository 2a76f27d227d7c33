// Records message boxes instead of showing them.
#include "tests/framework/messagebox_double.h"

#include <cstdarg>
#include <map>
#include <mutex>

#include "framework/messagebox.h"

namespace {
std::mutex lock;
std::vector<ShownMessage> shown;
// Number of string arguments that follow each message id. An id without an entry counts as having
// one.
std::map<StringId, int> argCounts = {{0x07B40055, 2}, {0x07B40000, 0}};
} // namespace

const std::vector<ShownMessage>& shownMessages() { return shown; }

void clearShownMessages() {
    std::lock_guard<std::mutex> g(lock);
    shown.clear();
}

void setMessageArgCount(StringId id, int count) {
    std::lock_guard<std::mutex> g(lock);
    argCounts[id] = count;
}

// A variadic call cannot tell how many arguments it got, so the count from argCounts must not
// exceed what the caller passes. Register other counts with setMessageArgCount first. A null
// string is recorded as "(null)".
int16_t showMessage(StringId id, int16_t beep, ...) {
    std::lock_guard<std::mutex> g(lock);
    ShownMessage m{id, beep, {}};
    auto it = argCounts.find(id);
    int n = it == argCounts.end() ? 1 : it->second;
    va_list ap;
    va_start(ap, beep);
    for (int i = 0; i < n; ++i) {
        const char* s = va_arg(ap, const char*);
        m.args.push_back(s ? s : "(null)");
    }
    va_end(ap);
    shown.push_back(m);
    return 0;
}

int16_t showPlainMessage(StringId id) {
    std::lock_guard<std::mutex> g(lock);
    shown.push_back({id, 0, {}});
    return 0;
}

// Takes no lock itself, because showPlainMessage does and std::mutex must not be locked twice by
// one thread.
int16_t askMessage(StringId id) { return showPlainMessage(id); }

int16_t alertMessage(StringId id) {
    std::lock_guard<std::mutex> g(lock);
    shown.push_back({id, 1, {}});
    return 0;
}

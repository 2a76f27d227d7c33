// Records message boxes instead of showing them.
#include "tests/support/messagebox_double.h"

#include <cstdarg>
#include <map>
#include <mutex>

#include "framework/messagebox.h"

namespace {
std::mutex lock;
std::vector<ShownMessage> shown;
std::map<StringId, int> argCounts = {{0x07B40055, 2}, {0x07B40000, 0}};
int16_t answer = 0;

int16_t record(ShownMessage m) {
    std::lock_guard<std::mutex> g(lock);
    shown.push_back(std::move(m));
    return answer;
}
} // namespace

const std::vector<ShownMessage>& shownMessages() { return shown; }

std::vector<StringId> shownMessageIds() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<StringId> ids;
    for (const ShownMessage& m : shown) ids.push_back(m.id);
    return ids;
}

void clearShownMessages() {
    std::lock_guard<std::mutex> g(lock);
    shown.clear();
}

void setMessageArgCount(StringId id, int count) {
    std::lock_guard<std::mutex> g(lock);
    argCounts[id] = count;
}

void setMessageAnswer(int16_t button) {
    std::lock_guard<std::mutex> g(lock);
    answer = button;
}

int16_t showMessage(StringId id, int16_t beep, ...) {
    int n = 1;
    {
        std::lock_guard<std::mutex> g(lock);
        auto it = argCounts.find(id);
        if (it != argCounts.end()) n = it->second;
    }
    ShownMessage m{id, beep, {}};
    va_list ap;
    va_start(ap, beep);
    for (int i = 0; i < n; ++i) {
        const char* s = va_arg(ap, const char*);
        m.args.push_back(s ? s : "(null)");
    }
    va_end(ap);
    return record(std::move(m));
}

int16_t showPlainMessage(StringId id) { return record({id, 0, {}}); }

int16_t askMessage(StringId id) { return showPlainMessage(id); }

int16_t alertMessage(StringId id) { return record({id, 1, {}}); }

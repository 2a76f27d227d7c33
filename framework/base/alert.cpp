// The alert sink's entry points: each forwards to the installed table, or
// writes to standard error when nothing is installed.
#include "framework/base/alert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// Written at start-up and end (or by a test) and read from any thread.
// Global: the seam's one table (setAlertOps), read from any thread.
std::atomic<const AlertOps*> installedAlertOps{nullptr};

int16_t deliverMessage(StringId id, int16_t beep, bool ask, std::span<const MessageArg> args) {
    const AlertOps* ops = installedAlertOps.load();
    if (ops && ops->showMessage) return ops->showMessage(id, beep, ask, args);
    std::fprintf(stderr, "qavo: message 0x%08X\n", static_cast<unsigned>(id));
    return -1;
}

} // namespace

void setAlertOps(const AlertOps* ops) { installedAlertOps.store(ops); }

const AlertOps* getAlertOps() { return installedAlertOps.load(); }

int16_t showMessageArgs(StringId id, int16_t beep, std::span<const MessageArg> args) {
    return deliverMessage(id, beep, false, args);
}

int16_t showPlainMessage(StringId id) { return deliverMessage(id, 0, false, {}); }

int16_t askMessage(StringId id) { return deliverMessage(id, 0, true, {}); }

int16_t alertMessage(StringId id) { return deliverMessage(id, 1, true, {}); }

void soundWarningTone() {
    const AlertOps* ops = installedAlertOps.load();
    if (ops && ops->soundWarningTone) ops->soundWarningTone();
}

void showSystemMessage(const char* text) {
    const AlertOps* ops = installedAlertOps.load();
    if (ops && ops->showSystemMessage) {
        ops->showSystemMessage(text ? text : "");
        return;
    }
    std::fprintf(stderr, "qavo: %s\n", text ? text : "");
}

void debugMessage(const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    text[0] = '\0';
    if (format) std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const AlertOps* ops = installedAlertOps.load();
    if (ops && ops->writeDebugLine) {
        ops->writeDebugLine(text);
        return;
    }
    std::fprintf(stderr, "Debug message: %s\n", text);
}

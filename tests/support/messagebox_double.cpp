// Records message boxes instead of showing them.
#include "tests/support/messagebox_double.h"
#include "tests/support/titledbox_double.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {
std::mutex lock;
std::vector<ShownMessage> shown;
int16_t answer = 0;
const char* (*textSource)(StringId) = nullptr;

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

void setMessageTextSource(const char* (*source)(StringId id)) {
    std::lock_guard<std::mutex> g(lock);
    textSource = source;
}

void setMessageAnswer(int16_t button) {
    std::lock_guard<std::mutex> g(lock);
    answer = button;
}

namespace {

// Each value as text: what a test compares, whatever the library says.
std::string describeArg(const MessageArg& arg) {
    char buffer[64];
    switch (arg.kind) {
        case MessageArgKind::integer:
        case MessageArgKind::longInteger: return std::to_string(arg.number);
        case MessageArgKind::real: std::snprintf(buffer, sizeof buffer, "%g", arg.real); return buffer;
        case MessageArgKind::text: return arg.pointer ? static_cast<const char*>(arg.pointer) : "(null)";
        case MessageArgKind::pointer: std::snprintf(buffer, sizeof buffer, "%p", arg.pointer); return buffer;
    }
    return std::string();
}

// The format field of a message text ("kind@format@buttons@default@"), or
// the whole text when it has no fields.
std::string formatFieldOf(const char* text) {
    const std::string all(text);
    const size_t first = all.find('@');
    if (first == std::string::npos) return all;
    const size_t second = all.find('@', first + 1);
    return all.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

int16_t recordMessage(StringId id, int16_t beep, bool, std::span<const MessageArg> args) {
    ShownMessage m{id, beep, {}, {}};
    for (const MessageArg& arg : args) m.args.push_back(describeArg(arg));
    if (const char* text = textSource ? textSource(id) : nullptr) {
        if (!formatMessageText(formatFieldOf(text).c_str(), args, m.text))
            ADD_FAILURE() << "the values passed to message 0x" << std::hex << id << " do not fit its text: " << text;
    }
    return record(std::move(m));
}

void recordNothing() {}
// A system box is not a library text: it goes to standard error, as with
// no window system.
void recordSystemMessage(const char* text) { std::fprintf(stderr, "%s\n", text); }
std::vector<std::string> debugLines;

void recordDebugLine(const char* line) {
    std::lock_guard<std::mutex> g(lock);
    debugLines.push_back(line);
}

constexpr AlertOps kRecorderOps = {
    .showMessage = recordMessage,
    .soundWarningTone = recordNothing,
    .showSystemMessage = recordSystemMessage,
    .writeDebugLine = recordDebugLine,
};

// Installed before main, so that every test program linking the recorder
// starts with it.
const bool installed = (installMessageRecorder(), true);

// A test program runs all its cases in one process: every case starts with
// the recorder installed and empty and boxes answered with their first
// button, as the first case of the program does, whatever the case before
// it installed (the window library installs the real boxes).
struct FreshRecorderForEachCase : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        installMessageRecorder();
        setMessageAnswer(0);
        clearShownMessages();
        clearDebugLines();
    }
};
const bool listening = (testing::UnitTest::GetInstance()->listeners().Append(new FreshRecorderForEachCase), true);

} // namespace

void recordTitledBox(const char* title, const char* text) {
    record(ShownMessage{kTitledBoxId, 0, {title ? title : "", text ? text : ""}});
}

std::vector<std::vector<std::string>> shownTitledBoxes() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<std::vector<std::string>> boxes;
    for (const ShownMessage& m : shown)
        if (m.id == kTitledBoxId) boxes.push_back(m.args);
    return boxes;
}

void installMessageRecorder() { setAlertOps(&kRecorderOps); }

const AlertOps* getMessageRecorderOps() { return &kRecorderOps; }

std::vector<std::string> shownDebugLines() {
    std::lock_guard<std::mutex> g(lock);
    return debugLines;
}

void clearDebugLines() {
    std::lock_guard<std::mutex> g(lock);
    debugLines.clear();
}

// The dispatcher of the REXX functions on any argument vector, with a stub
// registry of three windows and stub handlers: a call reaches its handler
// only with an argument count inside its row's bounds and, for a row that
// takes a window, a handle of a registered window, removed from the
// arguments; every other call answers 40. A number is read only from an
// optional sign and digits within 32 bits, and then to its value; a result
// never passes 255 characters.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/rexxfunctions.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

QplWindow* const kWindows[3] = {reinterpret_cast<QplWindow*>(0x1000), reinterpret_cast<QplWindow*>(0x2000),
                                reinterpret_cast<QplWindow*>(0x3000)};

QplWindow* findStubWindow(int32_t handle) { return handle >= 1 && handle <= 3 ? kWindows[handle - 1] : nullptr; }

struct Seen {
    bool called = false;
    QplWindow* window = nullptr;
    int16_t count = 0;
} seen;

// Reads every argument as a number and a keyword and answers with all of
// them, longer than a result may be.
int16_t stubHandler(RexxCallBlock& call) {
    seen = Seen{true, call.window, call.count};
    std::string answer;
    for (int16_t i = 0; i < call.count; ++i) {
        int32_t value = 0;
        const std::string_view text = rexxArg(call, i);
        const bool number = readRexxNumber(call, i, &value);
        // The reference: a sign and digits (leading zeros aside), in range.
        size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
        bool digits = at < text.size();
        for (size_t k = at; k < text.size(); ++k) digits = digits && text[k] >= '0' && text[k] <= '9';
        bool fits = false;
        size_t first = at; // leading zeros do not count
        while (digits && first + 1 < text.size() && text[first] == '0') ++first;
        if (digits && text.size() - first <= 12) {
            const long long v = std::strtoll(std::string(text).c_str(), nullptr, 10);
            fits = v >= INT32_MIN && v <= INT32_MAX;
            if (number) fuzz::check(v == value, "a number was read to another value");
        }
        fuzz::check(number == (hasRexxArg(call, i) && digits && fits), "a number was read where the text is none");
        answer += rexxKeyword(call, i);
    }
    setRexxResult(call, answer);
    return call.count % 3 != 2 ? 1 : 0;
}

constexpr RexxFunctionEntry kRows[] = {
    {rexxflag::result, 0, 2, "A", stubHandler},
    {rexxflag::window, 2, 4, "B", stubHandler},
    {rexxflag::window | rexxflag::result, 3, 5, "C", stubHandler},
    {0, 0, 0, "D", stubHandler},
    {rexxflag::window | rexxflag::result, 1, 20, "E", stubHandler},
};
constexpr RexxFunctionTable kTable{.rows = kRows, .count = 5, .findWindow = findStubWindow};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    return 0;
}

// The first byte chooses the function (one past the rows: an unknown name),
// the second the argument count; then each argument is a length byte (255:
// omitted; 254: a long argument of the next byte's count in kilobytes) and
// its bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t pick = data[0] % 6;
    const char* name = pick < 5 ? kRows[pick].name : "QR_NONE";
    const size_t argc = data[1] % 24;
    size_t at = 2;
    std::vector<std::string> texts(argc);
    std::vector<RXSTRING> argv(argc);
    for (size_t i = 0; i < argc; ++i) {
        const uint8_t length = at < size ? data[at++] : 0;
        if (length == 255) {
            argv[i] = RXSTRING{0, nullptr};
            continue;
        }
        if (length == 254) {
            texts[i].assign((at < size ? data[at++] : 0) * size_t{1024}, '7');
        } else {
            const size_t n = std::min<size_t>(length, size - at);
            texts[i].assign(reinterpret_cast<const char*>(data + at), n);
            at += n;
        }
        argv[i] = RXSTRING{texts[i].size(), texts[i].data()};
    }
    seen = Seen{};
    std::string result;
    const int32_t rc = dispatchRexxCall(kTable, name, argc, argv.data(), result);
    fuzz::check(rc == 0 || rc == 40, "the dispatcher answered neither 0 nor 40");
    fuzz::check(result.size() <= 255, "a result passed 255 characters");
    if (pick == 5) {
        fuzz::check(rc == 40 && !seen.called, "an unknown function ran");
        return 0;
    }
    const RexxFunctionEntry& row = kRows[pick];
    const bool countFits = argc >= row.minArgs && argc <= row.maxArgs;
    bool longArgument = false;
    for (const std::string& t : texts) longArgument = longArgument || t.size() > kMaxRexxArgumentLength;
    if (!countFits || longArgument) fuzz::check(!seen.called, "a handler ran with arguments outside its row");
    if (!seen.called) {
        fuzz::check(rc == 40, "a call that reached no handler succeeded");
        return 0;
    }
    if (row.flags & rexxflag::window) {
        bool registered = false;
        for (QplWindow* w : kWindows) registered = registered || w == seen.window;
        fuzz::check(registered, "a handler got a window that is not registered");
        fuzz::check(seen.count == static_cast<int16_t>(argc) - 1, "the window argument was not taken off");
    } else {
        fuzz::check(!seen.window && seen.count == static_cast<int16_t>(argc), "a call without window got one");
    }
    if (rc == 0 && !(row.flags & rexxflag::result)) fuzz::check(result == "0", "a row without result answered text");
    return 0;
}

// The functions of the REXX function library on argument vectors, against a
// recording stand-in for the program on a pipe of its own: no call crashes,
// and every request that reaches the pipe is well formed (its payload read
// whole by its command's layout, to its last byte, under the session id the
// stand-in handed out).
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "automation/pipelayouts.h"
#include "automation/pipeprotocol.h"
#include "platform/os/byteorder.h"
#include "platform/os/pipe.h"
#include "rexxlib/rexxfunctiontable.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int32_t kSessionId = 7;
// The stand-in's next reply to a command (set by the input).
std::atomic<int32_t> nextReply{0};

bool readAll(int32_t pipe, void* buffer, uint32_t count) {
    auto* at = static_cast<uint8_t*>(buffer);
    for (uint32_t done = 0; done < count;) {
        const int64_t n = os::readPipeSome(pipe, at + done, count - done);
        if (n <= 0) return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool writeLong(int32_t pipe, int32_t value) {
    uint8_t b[4];
    os::storeLe32(b, static_cast<uint32_t>(value));
    return os::writePipeAll(pipe, b, 4);
}

// One connection: requests until the client closes or ends its session.
void serveClient(int32_t pipe) {
    for (;;) {
        uint8_t head[kPipeHeaderSize];
        if (!readAll(pipe, head, kPipeHeaderSize)) return;
        const PipeRequestHeader header = decodePipeHeader(head);
        fuzz::check(header.length <= kMaxPipePayload, "a request longer than the pipe takes");
        std::vector<uint8_t> bytes(header.length);
        if (!readAll(pipe, bytes.data(), header.length)) return;
        if (header.command == 0) {
            fuzz::check(header.length == 0, "a session request with a payload");
            writeLong(pipe, kSessionId);
            continue;
        }
        const char* layout = pipeCommandLayout(header.command);
        fuzz::check(layout != nullptr || header.command == 1, "a request of an unknown command");
        if (header.command == 1) {
            fuzz::check(header.length == 6, "an end of session of the wrong length");
            return;
        }
        PipePayload payload{bytes};
        int32_t sessionId = 0;
        readPipeFields(payload, &sessionId, layout);
        fuzz::check(!payload.shortRead && payload.pos == bytes.size(), "a request not read whole by its layout");
        fuzz::check(sessionId == kSessionId, "a request under another session id");
        const int32_t reply = nextReply.load();
        if (header.command == 16 && reply == 0) {
            writeLong(pipe, 0);
            writeLong(pipe, 300);
            os::writePipeAll(pipe, std::string(300, 'c').data(), 300);
        } else if (header.command == 46 && reply > 0) {
            const int32_t n = reply % 600 + 1;
            writeLong(pipe, n);
            os::writePipeAll(pipe, std::string(static_cast<size_t>(n), 'n').data(), static_cast<uint32_t>(n));
            int32_t ack = -1;
            readAll(pipe, &ack, 4);
            fuzz::check(ack == 0, "a pick not acknowledged with 0");
        } else {
            writeLong(pipe, reply);
        }
    }
}

// The stand-in's instances and their threads: at exit the instances are
// closed (which wakes a thread waiting on one) and the threads joined, before
// the pipe tables go with the process's other globals.
std::vector<int32_t> instances;
std::vector<std::thread> servers;

// A few instances, so that a session begun by a call is served while the
// input's own session is open.
void serveInstance(int32_t instance) {
    while (os::acceptPipeClient(instance)) {
        serveClient(instance);
        os::disconnectPipeClient(instance);
    }
}

// An argument vector from the input.
struct Arguments {
    std::vector<std::string> texts;
    std::vector<RXSTRING> rx;
};

// The call's result text.
std::string callWith(const RexxFunctionEntry& f, Arguments& a) {
    a.rx.clear();
    // An empty text is passed as given; "\x01" alone stands for an omitted argument.
    for (std::string& t : a.texts) a.rx.push_back(RXSTRING{t.size(), t == "\x01" ? nullptr : t.data()});
    char buffer[RXAUTOBUFLEN];
    RXSTRING result{sizeof buffer, buffer};
    f.function(std::string(f.name).c_str(), static_cast<ULONG>(a.rx.size()), a.rx.data(), "SESSION", &result);
    std::string text(result.strptr ? result.strptr : "", result.strptr ? result.strlength : 0);
    if (result.strptr != buffer) RexxFreeMemory(result.strptr);
    return text;
}

// Words of every keyword table, in both cases, and texts that are nearly
// keywords or numbers.
constexpr const char* kWords[] = {
    "USED",   "used",     "SELECTED",   "CHOSEN",     "DEFINED",  "NONE",   "Y",      "X",     "Z",       "DEVIATION",
    "Y2",     "X2",       "DEVMINUS2",  "PS",         "EPS",      "OSM",    "TIF",    "PCX",   "COL_1",   "COL_24",
    "A5",     "A0",       "a3",         "LANDSCAPE",  "PORTRAIT", "RECT",   "round",  "ARROW", "SOLID",   "dashdotdot",
    "HOLLOW", "GRADIENT", "LINE",       "fill",       "POS_MID",  "pos_ll", "NOPROP", "PROPH", "CHG_ABS", "chg_rel",
    "pts.",   "-",        "1234567890", "-999999999", "0x10",     "1e308",  "nan",    " 1",    "+1",      "P.Q."};

// One argument: a kind byte chooses the session's number, a whole number,
// a real number, a keyword, an omitted or empty argument, or raw bytes.
std::string nextArgument(const std::string& handle, const uint8_t* data, size_t size, size_t& at) {
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint8_t kind = next();
    switch (kind % 8) {
        case 0: return handle;
        case 1: return std::to_string(static_cast<int8_t>(next()));
        case 2: return std::to_string(next()) + "." + std::to_string(next());
        case 3: return kWords[next() % std::size(kWords)];
        case 4: return "\x01"; // omitted
        case 5: return "";
        default: {
            const size_t n = std::min<size_t>(kind / 8, size - at);
            std::string text(reinterpret_cast<const char*>(data + at), n);
            at += n;
            return text;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qavo-fuzz-rexx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    for (int i = 0; i < 3; ++i) {
        int32_t instance = 0;
        if (!os::createPipeServer(kPipeName, &instance)) std::abort();
        instances.push_back(instance);
        servers.emplace_back(serveInstance, instance);
    }
    std::atexit([] {
        for (int32_t instance : instances) os::closePipeHandle(instance);
        for (std::thread& t : servers) t.join();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto table = rexxFunctionTable();
    const RexxFunctionEntry* begin = nullptr;
    const RexxFunctionEntry* end = nullptr;
    for (const RexxFunctionEntry& f : table) {
        if (f.name == "QrBeginSession") begin = &f;
        if (f.name == "QrEndSession") end = &f;
    }
    // The input's session, whose number the calls may name.
    Arguments a;
    a.texts = {"1"};
    const std::string handle = callWith(*begin, a);

    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const RexxFunctionEntry& f = table[next() % table.size()];
        const uint8_t shape = next();
        nextReply = static_cast<int8_t>(next());
        a.texts.clear();
        const int count = shape % 10;
        for (int i = 0; i < count; ++i) a.texts.push_back(nextArgument(handle, data, size, at));
        // Registration and waits are left out: they reach no pipe, and a
        // wait of days is what the script asked for.
        if (f.name == "QrSleep" || f.name == "QrLoadFuncs" || f.name == "QrDropFuncs") continue;
        const std::string got = callWith(f, a);
        // A session begun by a call is ended again at once.
        if (&f == begin && got != "0" && !got.empty()) {
            a.texts = {got, "0"};
            callWith(*end, a);
        }
    }
    a.texts = {handle, "0"};
    callWith(*end, a);
    return 0;
}

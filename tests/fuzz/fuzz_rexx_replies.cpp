// The replies the REXX function library reads whole, on any bytes: a server
// of this process answers a request with the input. A cell's text and a
// picked name are taken as they come: what the call gives is exactly the
// bytes the reply announced and sent, a reply cut short is a failure, and a
// length the reply claims costs no memory beyond the bytes that came.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/pipe.h"
#include "rexxlib/rexxwholereplies.h"
#include "rpcclient/pipeclient.h"
#include "rpcclient/qavorpc.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kPipeName = "DOZODIZA";

// A pipe folder of this process, made once.
void usePrivatePipeFolder() {
    static bool done = false;
    if (done) return;
    std::string dir = fuzz::writeScratchFile("anchor", nullptr, 0);
    dir.resize(dir.rfind('/'));
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    done = true;
}

// A client session whose server has sent `reply`.
bool connectToReply(PipeClientSession* session, int32_t* server, const uint8_t* reply, size_t size) {
    if (!os::createPipeServer(kPipeName, server)) return false;
    if (!os::openPipeClient(kPipeName, &session->pipe)) {
        os::closePipeHandle(*server);
        return false;
    }
    if (!os::acceptPipeClient(*server) ||
        (size > 0 && !os::writePipeAll(*server, reply, static_cast<uint32_t>(size)))) {
        os::closePipeHandle(session->pipe);
        os::closePipeHandle(*server);
        return false;
    }
    // Short waits: a reply that stops before its end fails the read soon.
    os::setPipeLimits(session->pipe, 2, 1u << 20);
    session->sessionId = 1;
    return true;
}

int32_t loadLong(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    usePrivatePipeFolder();
    if (size == 0 || size > 8192) return 0;
    const uint8_t* reply = data + 1;
    const size_t length = size - 1;
    PipeClientSession session{};
    int32_t server = 0;
    if (!connectToReply(&session, &server, reply, length)) return 0;
    if (data[0] % 2 == 0) {
        // The code, then (on 0) the text's length and its bytes.
        std::string text = "kept?";
        const int32_t code = readWholeCell(&session, 1, 1, 1, text);
        if (code == 0) {
            fuzz::check(length >= 8, "a cell read from a reply without its length");
            const int32_t n = loadLong(reply + 4);
            fuzz::check(n >= 0 && static_cast<size_t>(n) <= length - 8, "a cell text longer than the reply sent");
            fuzz::check(text.size() == static_cast<size_t>(n), "a cell text of another length than announced");
            fuzz::check(std::memcmp(text.data(), reply + 8, text.size()) == 0, "a cell text not as sent");
        } else {
            fuzz::check(length < 4 || code == loadLong(reply) || code == QRPC_PIPE_FAILED,
                        "a cell's code that is neither the reply's nor the library's");
        }
        fuzz::check(text.capacity() <= 2 * length + 4096 + 64, "a cell text's memory beyond the bytes that came");
    } else {
        // The name's length (the code when not positive), then its bytes.
        std::string name;
        const int32_t n = pollWholeName(&session, name);
        if (n > 0) {
            fuzz::check(length >= 4 && n == loadLong(reply), "a picked name's length not as the reply said");
            fuzz::check(static_cast<size_t>(n) <= length - 4, "a picked name longer than the reply sent");
            fuzz::check(name.size() == static_cast<size_t>(n) && std::memcmp(name.data(), reply + 4, name.size()) == 0,
                        "a picked name not as sent");
        }
        fuzz::check(name.capacity() <= 2 * length + 4096 + 64, "a picked name's memory beyond the bytes that came");
    }
    os::closePipeHandle(session.pipe);
    os::closePipeHandle(server);
    return 0;
}

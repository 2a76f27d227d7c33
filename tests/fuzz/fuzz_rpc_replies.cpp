// The replies the client library reads, on any bytes: a server of this
// process answers a request with the input and closes. The calls that read
// more than a code (a cell's text, a picked name, counts) answer a code of
// the library or what the reply said, never write past the caller's
// buffer, and never take memory of a length the reply claims.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/pipe.h"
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

// A client session whose server has sent `reply` and closed its end.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    usePrivatePipeFolder();
    if (size == 0 || size > 4096) return 0;
    const uint8_t call = data[0] % 3;
    PipeClientSession session{};
    int32_t server = 0;
    if (!connectToReply(&session, &server, data + 1, size - 1)) return 0;
    if (call == 0) {
        char cell[QRPC_CELL_BUFFER + 8];
        std::memset(cell, 'x', sizeof cell);
        const int32_t r = QT_READCELL(&session, 1, 1, 1, cell);
        fuzz::check(std::memcmp(cell + QRPC_CELL_BUFFER, "xxxxxxxx", 8) == 0, "QT_READCELL wrote past its buffer");
        if (r == 0) fuzz::check(std::memchr(cell, 0, QRPC_CELL_BUFFER) != nullptr, "a cell text without its NUL");
    } else if (call == 1) {
        char name[QRPC_NAME_BUFFER + 8];
        std::memset(name, 'x', sizeof name);
        const int32_t n = QG_POLLOBJ(&session, name);
        fuzz::check(std::memcmp(name + QRPC_NAME_BUFFER, "xxxxxxxx", 8) == 0, "QG_POLLOBJ wrote past its buffer");
        if (n > 0) fuzz::check(std::memchr(name, 0, QRPC_NAME_BUFFER) != nullptr, "a picked name without its NUL");
    } else {
        QT_NUMOFLINES(&session, 1, 0);
        QT_GETCOLTYPE(&session, 1, 1);
    }
    os::closePipeHandle(session.pipe);
    os::closePipeHandle(server);
    return 0;
}

// Texts of any length from the program's replies. The bytes are taken as
// they arrive, so a length that the program announces but never sends
// costs no memory beyond what came.
#include "rexxlib/rexxwholereplies.h"

#include "rpcclient/pipeclient.h"
#include "rpcclient/qavorpc.h"

namespace {

bool readText(PipeClientSession* s, uint32_t count, std::string& text) {
    text.clear();
    char piece[4096];
    while (count > 0) {
        const uint32_t n = count < sizeof piece ? count : static_cast<uint32_t>(sizeof piece);
        if (!PipeReadBytes(s, piece, n)) return false;
        text.append(piece, n);
        count -= n;
    }
    return true;
}

} // namespace

int32_t readWholeCell(PipeClientSession* s, int32_t window, int32_t line, int32_t column, std::string& text) {
    ClientRequest r = beginClientRequest(16);
    addRequestI32(r, s->sessionId);
    addRequestI32(r, window);
    addRequestI32(r, line);
    addRequestI32(r, column);
    const int32_t reply = callPipe(s, r);
    if (reply != 0) return reply;
    int32_t n = 0;
    if (!PipeReadLong(s, &n) || n < 0 || !readText(s, static_cast<uint32_t>(n), text)) return QRPC_PIPE_FAILED;
    return 0;
}

int32_t pollWholeName(PipeClientSession* s, std::string& name) {
    ClientRequest r = beginClientRequest(46);
    addRequestI32(r, s->sessionId);
    const int32_t n = callPipe(s, r);
    if (n <= 0) return n;
    if (!readText(s, static_cast<uint32_t>(n), name) || !PipeWriteLong(s, 0)) return QRPC_PIPE_FAILED;
    return n;
}

// The pipe server's request reader on any byte stream: requests are split as
// the listening thread splits them (unknown commands passed over, lengths
// beyond the bound end the connection), every payload is read by its
// command's layout without leaving it, a payload read whole writes back to
// the same bytes, and a request whose session id is not the connection's is
// answered -2 and nothing else.
#include <cstdint>
#include <cstring>
#include <span>

#include "automation/pipecommands.h"
#include "automation/pipelayouts.h"
#include "automation/pipeprotocol.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (size - at >= kPipeHeaderSize) {
        const PipeRequestHeader header = decodePipeHeader(data + at);
        at += kPipeHeaderSize;
        if (header.length > kMaxPipePayload || header.length > size - at) break; // the connection ends
        const std::span<const uint8_t> bytes(data + at, header.length);
        at += header.length;
        const char* layout = pipeCommandLayout(header.command);
        if (!layout) continue; // command 0 and unknown codes
        PipePayload payload{bytes};
        int32_t sessionId = 0;
        const std::vector<PipeField> fields = readPipeFields(payload, &sessionId, layout);
        fuzz::check(payload.pos <= bytes.size(), "a field was read beyond its payload");
        if (!payload.shortRead) {
            const std::vector<uint8_t> written = writePipeFields(sessionId, fields);
            fuzz::check(written.size() == payload.pos && std::memcmp(written.data(), bytes.data(), payload.pos) == 0,
                        "a payload read whole did not write back to its bytes");
        }
        if (header.command < pipecmd::tableOpen) continue;
        PipeCommandCall call;
        call.sessionId = sessionId ^ 1;
        call.payload.bytes = bytes;
        dispatchPipeCommand(header.command, call);
        const uint8_t minusTwo[] = {0xFE, 0xFF, 0xFF, 0xFF};
        fuzz::check(call.reply.size() == 4 && std::memcmp(call.reply.data(), minusTwo, 4) == 0,
                    "a request of another session was not answered -2 alone");
    }
    return 0;
}

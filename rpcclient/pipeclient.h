// The client end of the automation pipe: a session block, a request built
// whole in memory and written at once, and whole reads of the reply.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// `PipeClientSession`: the open pipe and the session id of command 0.
struct PipeClientSession {
    int32_t pipe;
    int32_t sessionId;
};

// A request under construction: the header, then the fields in order; the
// payload length is filled in when it is sent.
struct ClientRequest {
    std::vector<uint8_t> bytes;
};
ClientRequest beginClientRequest(int16_t command);
void addRequestU16(ClientRequest& r, uint16_t value);
void addRequestI32(ClientRequest& r, int32_t value);
void addRequestF64(ClientRequest& r, double value);
// The text with its NUL (null sends the empty text).
void addRequestText(ClientRequest& r, const char* text);
// The size of a text with its NUL, as the 16-bit field before two texts.
uint16_t requestTextSize(const char* text);
// Writes the request whole; false when it could not.
bool sendClientRequest(PipeClientSession* s, ClientRequest& r);

// Writes one 32-bit integer outside a request (the pick's acknowledgement).
bool PipeWriteLong(PipeClientSession* s, int32_t value);
// Reads count bytes whole; false when a read fails or the other end closed.
bool PipeReadBytes(PipeClientSession* s, void* buffer, uint32_t count);
bool PipeReadLong(PipeClientSession* s, int32_t* value);
// Reads and drops count bytes.
bool skipReplyBytes(PipeClientSession* s, uint32_t count);

// Opens the pipe and asks for a session; null when either fails.
PipeClientSession* openClientSession();
// Sends command 1, closes the pipe and frees the block.
void closeClientSession(PipeClientSession* s, uint16_t flag);
// Sends the request and reads the one reply; the transport failure code
// when either fails.
int32_t callPipe(PipeClientSession* s, ClientRequest& r);

// Pipe operations of the automation server: the server end of a local pipe
// "\PIPE\NAME" (the socket NAME of the pipe directory, see
// platform/os/pipe.h), waiting for a client, and whole-block reads and
// writes. Every operation takes the address of the handle; failures show
// nothing and are told only by the result. Integers travel little-endian.
#pragma once
#include <cstdint>

// Start-up hook; 1.
int16_t initPipes(int32_t unused);
// Creates one server instance of the pipe `name` (without prefix); there may
// be any number of instances of a name in this process, and its socket
// listens while any of them is open (a client waits in its queue for a free
// instance). timeoutMs bounds the server's side: each read of the instance
// waits at most that long for the client's next bytes (0 for ever), so that a
// client that connects and never sends cannot hold the instance. Messages are bounded by
// kDefaultPipeMessageLimit until setPipeLimits. 1 and the handle, or 0.
int16_t createPipe(int32_t* handle, const char* name, int32_t timeoutMs);
// Sets how long a read of the handle waits for the other end's bytes (0 for
// ever) and the longest message its protocol sends: readPipe and
// skipPipeBytes refuse a larger count at once, before reading anything. 1/0.
int16_t setPipeLimits(int32_t* handle, int32_t waitMs, uint32_t maxMessage);
// Every read of the handle fails once `ms` milliseconds from now have
// passed, however the other end trickles its bytes: a deadline for a whole
// request rather than for each read. 0 takes it away. 1/0.
int16_t setPipeDeadline(int32_t* handle, int32_t ms);
// wait nonzero: blocks until a client of this user connects; 0: drops the
// client, discarding unread data. 1, or 0 on an error.
int16_t connectPipe(int32_t* handle, int16_t wait);
// 1 when all count bytes were written.
int16_t writePipe(int32_t* handle, const void* data, int32_t count);
int16_t writePipeInt32(int32_t* handle, int32_t value);
// Reads until count bytes are in the buffer: 1; 0 as soon as a read fails,
// finds the other end closed or waits longer than the handle allows, and 0
// without reading for a count above the handle's message limit.
int16_t readPipe(int32_t* handle, void* buffer, uint32_t count);
int16_t readPipeInt16(int32_t* handle, int16_t* value);
int16_t readPipeInt32(int32_t* handle, int32_t* value);
// Reads and discards the next count bytes; 1 when all were discarded (0 for
// a count above the handle's message limit).
int16_t skipPipeBytes(int32_t* handle, int32_t count);
// Closes the handle, waking a thread that waits on it; 0 or the system's
// error code.
int32_t closePipe(int32_t* handle);

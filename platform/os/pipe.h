// Local pipes between processes of one user: byte streams on Unix domain
// sockets. The pipe NAME is the socket $XDG_RUNTIME_DIR/qavo/NAME, or
// /tmp/qavo-<uid>/NAME when that variable gives no absolute path, in a
// directory of mode 0700 owned by the user. A server accepts only clients
// that run under its own user id.
//
// Handles are int32 numbers above 0, each used by one thread at a time;
// reads and writes block only the calling thread. Another thread may close a
// handle to wake a thread that waits on it.
//
// The socket listens from the first server instance of a name until the
// last one closes: a client's open succeeds while a server runs, even when
// every instance serves a client, and the client waits in the socket's queue
// until an instance accepts it (a server that bounds its clients does so
// after the accept). An open fails at once when no server runs, or when the
// queue is full; clients still queued when the last instance closes are
// dropped, so that their first read ends at once.
#pragma once
#include <cstdint>
#include <string>

namespace os {

// The directory of the pipes, created when missing. False (and "") when it
// cannot be made, or when what is there is not a directory of this user with
// no access for others.
bool getPipeDirectory(std::string& out);
// The path of that directory, whether or not it can be used.
std::string pipeDirectoryPath();

// The longest message a read or skip of a handle takes until a protocol sets
// its own (setPipeLimits): the transport would carry any length it is asked.
inline constexpr uint32_t kDefaultPipeMessageLimit = uint32_t{1} << 20;

// Creates one server instance of the pipe `name` (a plain file name: no '/',
// not "." or ".."). Instances of one name in this process share the socket,
// so there may be any number of them; a name that a live server of another
// process holds (busy or not) is refused. False when the system refuses.
bool createPipeServer(const char* name, int32_t* handle);
// Waits until a client of this user connects to the instance; clients of
// other users are dropped unseen and the wait goes on. False on an error, or
// when the handle is closed meanwhile.
bool acceptPipeClient(int32_t handle);
// Drops the instance's client, discarding unread data; the instance can wait
// for the next one. False when there was no client.
bool disconnectPipeClient(int32_t handle);

// Connects to the pipe `name` as a client. False when no server listens.
bool openPipeClient(const char* name, int32_t* handle);

// Bounds of a handle: how long a read waits for the other end's next bytes
// (milliseconds; 0 waits for ever, the default) and the longest message the
// pipe layer above reads or skips at once. False for an unknown handle.
bool setPipeLimits(int32_t handle, int32_t waitMs, uint32_t maxMessage);
// A deadline for the reads of the handle from now on: after `ms`
// milliseconds every read fails (errno ETIMEDOUT) however the bytes trickle
// in, so that one request cannot hold its connection longer than that;
// 0 takes the deadline away. False for an unknown handle.
bool setPipeDeadline(int32_t handle, int32_t ms);
// The handle's longest message; 0 for an unknown handle.
uint32_t getPipeMessageLimit(int32_t handle);

// Reads up to `count` bytes: the number read, 0 when the other end has
// closed, -1 on an error or when the handle's wait ran out (errno
// ETIMEDOUT).
int64_t readPipeSome(int32_t handle, void* buffer, uint32_t count);
// Writes all `count` bytes; false on an error (such as a closed other end,
// which never raises a signal).
bool writePipeAll(int32_t handle, const void* data, uint32_t count);

// Closes the handle (a server instance, a client, or either's connection),
// waking any thread blocked on it. 0, or the system's error number.
int closePipeHandle(int32_t handle);

} // namespace os

// The pipe server: one listening thread per connection (plus the one that
// waits for the next client), a session record per connection, every request
// but the session's start run in the main thread through the main window's
// cross-thread call, and the windows a session opens tied to it until it
// ends.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "automation/pipeprotocol.h"
#include "framework/base/rect.h"
#include "graphics/styleentry.h"

struct QplWindow;
struct GraphDocument;

// Flags of a session record.
namespace pipesession {
constexpr uint8_t connected = 0x1; // the record's connection is open (or waits for a client)
constexpr uint8_t serving = 0x2;   // a client has connected
constexpr uint8_t lineStyleSet = 0x4;
constexpr uint8_t fillStyleSet = 0x8;
} // namespace pipesession

// `PipeServerSession`: one per listening thread, freed when its connection
// ends; its id is never given to another session while the server runs.
struct PipeServerSession {
    int32_t threadId = 0;
    int32_t pipe = 0; // 0 once the connection is closed
    uint8_t flags = 0;
    bool ended = false;     // the session ended (command 1 or its connection's end)
    int16_t autoRedraw = 1; // automatic redraw of the session's graph windows
    std::string objectName; // the name given to elements the session creates
    // The line and fill styles of the elements the session draws: copies of
    // the defaults for new graph documents, taken in the main thread by the
    // session's first graph command (stylesTaken), then changed by
    // QG_LINESTYLE and QG_FILLSTYLE.
    bool stylesTaken = false;
    LineStyleEntry lineStyle{};
    FillStyleEntry fillStyle{};
    // The union of the boxes (page units) the session's commands changed
    // since its window was last redrawn for it; empty while its width is 0.
    Rect pending{};
    bool pickPending = false; // a QG_POLLOBJ waits for the user's click
    bool pickReady = false;   // pickedName waits to be sent by the listening thread
    std::string pickedName;
    // The connection waits for the client's next request (since idleSince).
    bool idle = false;
    std::chrono::steady_clock::time_point idleSince;
    // The first byte of a request has come and its reply is not yet sent.
    bool inRequest = false;
    // The client began its session (command 0 answered): a script that
    // holds its connection between requests, spared by the eviction.
    bool begun = false;
    std::chrono::steady_clock::time_point connectedSince;
};

// `PipeCommandCall`: a request carried into the main thread. The handler
// writes its reply into `reply`, which the listening thread sends.
struct PipeCommandCall {
    int32_t sessionId = 0;
    PipePayload payload;
    PipeReply reply;
};

// What the server needs of the program above it. Every slot may be empty.
struct PipeServerHostOps {
    // Whether the program was started for other programs ("-b") or for batch
    // printing: the last session's end then closes a program without
    // visible document windows. Empty: never.
    int16_t (*isUnattendedStart)();
};
void setPipeServerHostOps(const PipeServerHostOps* ops);

// Starts the server in the main thread (the main window exists): the first
// listening thread waits for a client. 1, or 0 when it cannot start.
int16_t startPipeServer();
// Ends every connection, waits for the listening threads and frees the
// records. Sessions still open are dropped without a word.
void stopPipeServer();

// The main window's message 34: mp1 the command code, mp2 the
// PipeCommandCall. Runs the command's handler; 1.
int32_t runPipeCommand(intptr_t command, intptr_t call);

// A click in a graph window owned by a session: the element's name goes to
// the session's pending QG_POLLOBJ. 1 when it was handed over or nothing is
// pending, 0 for an empty name or a window without session.
int16_t sendPickedObjectName(GraphDocument* document, const char* name);

// True when a client is connected to any session that has not ended.
bool isAnySessionConnected();

// Window handles on the pipe: 32-bit values the server hands out for its
// windows. handleOfWindow gives the window's handle (a new one the first
// time); sessionWindow the open window of the handle when its owner tag is
// the session id, else null.
int32_t handleOfWindow(QplWindow* window);
QplWindow* sessionWindow(int32_t handle, int32_t sessionId);
// The open window of the handle, whoever owns it, else null (a handle of a
// window that has gone is forgotten). Main thread.
QplWindow* findHandleWindow(int32_t handle);
// Gives a window that a command opened to the session: owner tag, an empty
// undo list, refreshed menus. Its handle.
int32_t giveWindowToSession(QplWindow* window, int32_t sessionId);

// The session record of an id (null for none); main thread, or under the
// server's lock.
PipeServerSession* findPipeSession(int32_t sessionId);

// Redraws the session's pending area in the graph window and empties it,
// when the area is not empty and automatic redraw is on. Main thread.
void flushSessionUpdate(QplWindow* window, PipeServerSession* session);

// Limits of the server.
inline constexpr int32_t kMaxPipeConnections = 128;
// The request payloads of all connections together hold at most this many
// bytes. A payload is read as its bytes come, its buffer growing with them,
// so that a declared length costs nothing until it is sent; a request whose
// bytes would pass the bound is answered -3 and its connection ends.
inline constexpr size_t kPipePayloadBudget = size_t{64} << 20;
// How long a request may take from its first byte to its last, however its
// bytes trickle in (a deadline for the whole request), and how long the
// server waits for a pick's acknowledgement.
inline constexpr int32_t kPipeRequestTimeoutMs = 60000;
// Sets the request time-out (milliseconds; 0 or less restores the default),
// for tests. Takes effect at each connection's next request.
void setPipeRequestTimeout(int32_t ms);
// How long a connection may wait between requests before the server ends it.
// The pipe takes every client while the server runs; a client accepted with
// kMaxPipeConnections connections open ends one other at once: the oldest
// connection that never began a session, else the idle one of the newest
// begun session (a script's long-held session goes last). The newcomer is
// refused with the answer -3 only when every connection is a begun session
// in the middle of a request, or when no thread could be started to wait
// for the next client meanwhile; the pipe always has a thread waiting.
inline constexpr int32_t kDefaultPipeIdleTimeoutMs = 10 * 60 * 1000;
// Sets the idle time-out (milliseconds, at least one; 0 or less restores the
// default). Takes effect at each connection's next wait.
void setPipeIdleTimeout(int32_t ms);
int32_t getPipeIdleTimeout();
// For tests: the number of listening threads alive, and of session records.
int32_t countPipeThreads();
int32_t countPipeSessions();
// For tests: the bytes the buffers of request payloads hold now.
size_t countPipePayloadBytes();
// For tests: the connections being served that are in the middle of a
// request (not waiting for the client's next one).
int32_t countBusyPipeConnections();

// Launching and sending: a desktop request goes to the running program over
// its pipe; when nobody answers, the program is started unattended ("-b")
// from its desktop program object and the pipe is tried again once a second,
// 60 times, before the request is dropped without a message. The launcher is
// a process of its own, so that the file manager never waits for it.
#pragma once
#include <cstdint>
#include <string>

#include "desktop/desktoprequest.h"

struct PipeClientSession;

// What the launcher does to the system; a test installs its own. Each slot
// may be empty: then the real operation runs.
struct LauncherOps {
    // Opens a session on the program's pipe; null when nobody answers.
    PipeClientSession* (*beginSession)();
    // Starts the program detached with its command line; its process id, or 0.
    int32_t (*startProgram)(const std::string& commandLine);
    // Waits that many milliseconds.
    void (*sleepMs)(int32_t milliseconds);
};
// Installs the table (kept, not copied); null restores the real operations.
void setLauncherOps(const LauncherOps* ops);

// The object id of the main program's desktop entry.
constexpr const char* kProgramObjectId = "<VADAZAVE>";
// Tries after a start, one a second.
constexpr int32_t kLaunchTries = 60;
constexpr int32_t kLaunchTryMs = 1000;

// The command line that starts the program unattended: the Exec line of the
// program object's entry with "-b" added; empty when there is no entry.
std::string getProgramStartLine();

// Sends the request in a worker thread of its own session and waits for the
// worker. 1 when it was sent; 0 when it does not fit, when nobody answered
// and the program could not be started, or when it did not answer in time.
int16_t launchAndSend(const DesktopRequest& request);

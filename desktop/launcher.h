// Launching and sending: a desktop request goes to the running program over
// its pipe; when nobody answers, the program is started unattended ("-b")
// from its desktop program object and the pipe is tried again four times a
// second for ten seconds before the request is given up. The launcher is a
// process of its own, so that the file manager never waits for it.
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
// Tries after a start, four a second: ten seconds in all.
constexpr int32_t kLaunchTries = 40;
constexpr int32_t kLaunchTryMs = 250;

// The command line that starts the program unattended: the Exec line of the
// program object's entry with "-b" added; empty when there is no entry.
std::string getProgramStartLine();

// Sends the request in a worker thread of its own session and waits for the
// worker. 1 when the program carried it out; 0 when it does not fit, when
// nobody answered and the program could not be started, when it did not
// answer in time, or when it answered a step with an error. With `failure`,
// a sentence on what went wrong goes there (empty after success).
int16_t launchAndSend(const DesktopRequest& request, std::string* failure = nullptr);

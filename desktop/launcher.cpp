// Launching the program and sending a desktop request.
#include "desktop/launcher.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "desktop/requestworker.h"
#include "framework/files/desktopobjects.h"
#include "framework/files/externalprogram.h"
#include "framework/files/streamfile.h"
#include "platform/os/file.h"
#include "rpcclient/qavorpc.h"

namespace {

// Global: the launcher's operations, replaced by a test.
const LauncherOps* launcherOps = nullptr;

PipeClientSession* beginSession() {
    // Each operation is replaced on its own: a null member falls back to the real call, so a test
    // can set just the ones it needs.
    if (launcherOps && launcherOps->beginSession) return launcherOps->beginSession();
    return QS_BEGINSESSION();
}

int32_t startProgram(const std::string& line) {
    if (launcherOps && launcherOps->startProgram) return launcherOps->startProgram(line);
    int32_t programId = 0, processId = 0;
    // Turns the start's error code into this function's convention: the process id on success, 0
    // on failure.
    if (startExternalProgram(&programId, &processId, line.c_str(), externalmode::detached, 0) != 0) return 0;
    return processId;
}

void sleepMs(int32_t ms) {
    if (launcherOps && launcherOps->sleepMs) return launcherOps->sleepMs(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The value of the Exec key: the escapes of a desktop entry's string values
// undone, "%%" made '%' again.
std::string readExecLine(const char* entryPath) {
    std::FILE* f = os::openFile(entryPath, "rb");
    if (!f) return {};
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    // The leading newline keeps "TryExec=" from matching, and the first hit is taken, which in an
    // entry with action groups after the main one is the main command. Adding 6 skips the newline
    // and "Exec=".
    size_t at = text.find("\nExec=");
    if (at == std::string::npos) return {};
    at += 6;
    const size_t end = text.find('\n', at);
    const std::string value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The worker's answer: empty when the program carried the request out.
std::string runWorker(PipeClientSession* session, const DesktopRequest& request) {
    std::string failure;
    std::thread worker = startRequestWorker(session, request, &failure);
    // The worker writes to the local string through the pointer, so it has to be joined before the
    // string is read or goes out of scope.
    worker.join();
    return failure;
}

int16_t report(std::string* to, std::string failure) {
    // The result is taken before the move, which may leave the string empty. An empty failure
    // means success, and the caller may pass null when it does not need the text.
    const int16_t result = failure.empty() ? 1 : 0;
    if (to) *to = std::move(failure);
    return result;
}

} // namespace

void setLauncherOps(const LauncherOps* ops) { launcherOps = ops; }

std::string getProgramStartLine() {
    char entry[kMaxPath];
    if (!getDesktopEntryPath(kProgramObjectId, 0, entry)) return {};
    std::string line = readExecLine(entry);
    // An empty line stays empty instead of becoming " -b", because launchAndSend recognises a
    // missing entry by it.
    return line.empty() ? line : line + " -b";
}

int16_t launchAndSend(const DesktopRequest& request, std::string* failure) {
    if (!fitsRequestText(request))
        return report(failure, "the path of " + request.file + " is too long for a request.");
    // A program that already answers gets the request at once; only without a session is one
    // started. The request is checked for its length first, so one that cannot be sent never
    // starts the program.
    if (PipeClientSession* session = beginSession()) return report(failure, runWorker(session, request));
    const std::string line = getProgramStartLine();
    if (line.empty())
        return report(failure, "Qavo is not running, and it cannot be started: its desktop entry is missing "
                               "(qavo-launch --install adds it).");
    if (startProgram(line) == 0) return report(failure, "Qavo cannot be started with " + line + ".");
    // Sleeps before each try, as the new process needs time before it can answer. The first
    // session obtained carries the request and ends the loop, whatever the worker reports, so the
    // request is not sent twice. When the tries run out, the started process is left running.
    for (int32_t i = 0; i < kLaunchTries; ++i) {
        sleepMs(kLaunchTryMs);
        if (PipeClientSession* session = beginSession()) return report(failure, runWorker(session, request));
    }
    return report(failure, "Qavo was started but did not answer within " +
                               std::to_string(kLaunchTries * kLaunchTryMs / 1000) + " seconds.");
}

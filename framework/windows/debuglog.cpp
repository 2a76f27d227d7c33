// The debug log. The mutex serialises the lines written to a file or port;
// it is never held while a message box waits, because the GUI thread that
// shows a worker's box may itself want to log meanwhile.
#include "framework/windows/debuglog.h"

#include <cstdio>

#include "framework/base/alert.h"
#include "framework/files/places.h"
#include "framework/base/semaphores.h"
#include "framework/files/streamfile.h"
#include "framework/base/threads.h"
#include "framework/windows/form.h"
#include "framework/windows/window.h"
#include "platform/win/input.h"
#include "platform/win/window.h"
#include "platform/win/msgbox.h"
#include "resources/stringids.h"

namespace {

constexpr const char* kLogFileName = "QAVOLOG.TXT";
constexpr const char* kSerialDevice = "/dev/ttyS0";

// Global: one debug log for the process.
int16_t logMode = debugmode::messageBox; // under logMutex()

// Made at the first use, before any thread but the first runs: by
// initDebugLog, or by the first line logged.
MutexSemHandle logMutex() {
    static MutexSemHandle mutex = createMutexSem();
    return mutex;
}

// Appends one line to the log file or writes it to the serial port; the
// stream is closed after every line.
void writeLogLine(int16_t mode, const char* text) {
    char line[232];
    if (isGuiThread())
        std::snprintf(line, sizeof line, "[]%s\r\n", text);
    else
        std::snprintf(line, sizeof line, "[%i]%s\r\n", static_cast<int>(getThreadId()), text);
    char path[kMaxPath];
    if (mode == debugmode::file) {
        if (!getSettingsFilePath(kLogFileName, path) || !makeSettingsDir()) return;
    } else {
        std::snprintf(path, sizeof path, "%s", kSerialDevice);
    }
    StreamFile stream;
    if (!openStream(&stream, path, mode == debugmode::file ? 'a' : 'w')) return;
    writeText(&stream, line);
    closeStream(&stream);
}

// The box of a line logged in the GUI thread. The line may come from deep
// inside a computation that waits for the box: like every other box it keeps
// the program's windows from input meanwhile and stands above the window
// that was active, so that no window raised over it can hide it, and nothing
// closes or starts anew what waits below it.
void showDebugBox(const char* text) {
    const win::Hwnd active = win::queryActiveWindow();
    const bool outermost = modalDepth() == 0;
    if (outermost) setWindowsEnabled(0);
    win::messageBox(active, text, "Debug message:", win::mb::ok);
    if (outermost) setWindowsEnabled(1);
    if (active && win::isWindow(active) && win::isWindowEnabled(active)) win::setActiveWindow(active);
}

} // namespace

void writeDebugLogLine(const char* text) {
    if (!text) text = "";
    MutexSemHandle mutex = logMutex();
    if (mutex) lockMutexSem(mutex);
    int16_t mode = logMode;
    if (mode != debugmode::messageBox) writeLogLine(mode, text);
    if (mutex) unlockMutexSem(mutex);
    if (mode != debugmode::messageBox) return;

    if (isGuiThread())
        showDebugBox(text);
    else
        showMessage(ids::framework::debugLine, 1, text);
}

void setDebugMode(int16_t mode) {
    MutexSemHandle mutex = logMutex();
    if (mutex) lockMutexSem(mutex);
    logMode = mode;
    if (mutex) unlockMutexSem(mutex);
}

int16_t initDebugLog() { return logMutex() ? 1 : 0; }

// The mutex stays: threads abandoned at the end (pipe sessions) may still log.
void termDebugLog() {}

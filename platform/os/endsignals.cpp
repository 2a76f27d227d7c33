// Catching the signals that end a session: the handler only writes the
// signal's number into a pipe; a thread of its own reads it and calls back.
#include "platform/os/endsignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace os {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Global: the pipe from the handler to the watcher, the one callback and
// the count of signals caught; the handler of a process is one.
int wakeFds[2] = {-1, -1};
std::atomic<int> caught{0};
void (*endCallback)(int) = nullptr;
std::thread* watcher = nullptr;

void catchEndSignal(int signal) {
    const int saved = errno;
    if (caught.fetch_add(1) > 0) {
        // The program did not end after the first: end it now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!write(wakeFds[1], &number, 1);
    errno = saved;
}

void watchPipe() {
    unsigned char number = 0;
    for (;;) {
        const ssize_t n = read(wakeFds[0], &number, 1);
        if (n == 1 && number != 0) {
            if (endCallback) endCallback(number);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return; // the pipe was closed, or the stop byte 0
    }
}

bool catches(int signal) { return signal != SIGINT || isatty(STDIN_FILENO); }

} // namespace

bool watchEndSignals(void (*onEnd)(int signal)) {
    if (watcher) return true;
    if (pipe2(wakeFds, O_CLOEXEC) != 0) return false;
    endCallback = onEnd;
    caught = 0;
    try {
        watcher = new std::thread(watchPipe);
    } catch (...) {
        close(wakeFds[0]);
        close(wakeFds[1]);
        wakeFds[0] = wakeFds[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = catchEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals)
        if (catches(signal)) sigaction(signal, &action, nullptr);
    return true;
}

void stopWatchingEndSignals() {
    if (!watcher) return;
    for (int signal : kEndSignals)
        if (catches(signal)) std::signal(signal, SIG_DFL);
    const unsigned char stop = 0;
    (void)!write(wakeFds[1], &stop, 1);
    watcher->join();
    delete watcher;
    watcher = nullptr;
    close(wakeFds[0]);
    close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
    endCallback = nullptr;
}

bool isEndSignalHandlerInstalled() {
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) != 0) return false;
    return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == catchEndSignal;
}

} // namespace os

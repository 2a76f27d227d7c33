// SIGINT to a thread, and the memory figures of the process.
#include "platform/os/interrupt.h"

#include "platform/os/endsignals.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace os {

uintptr_t currentThread() { return static_cast<uintptr_t>(pthread_self()); }

// The thread must still be running or not yet joined: pthread_kill on a thread id whose life is
// over is undefined.
bool interruptThread(uintptr_t thread) {
    // The handler that ends the program is no interpreter's.
    if (isEndSignalHandlerInstalled()) return false;
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) != 0) return false;
    // SA_SIGINFO tells which of the two handler fields is in use, so only that one is looked at.
    const bool handled = (current.sa_flags & SA_SIGINFO)
                             ? current.sa_sigaction != nullptr
                             : current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
    return handled && pthread_kill(static_cast<pthread_t>(thread), SIGINT) == 0;
}

int64_t currentResidentMemory() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long size = 0, resident = 0;
    // The second field is the resident part, counted in pages: 500 pages of 4096 bytes make
    // 2048000.
    const bool read = std::fscanf(f, "%lld %lld", &size, &resident) == 2;
    std::fclose(f);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return read && pageSize > 0 ? resident * pageSize : 0;
}

int64_t addressSpaceLimit() {
    struct rlimit limit {};
    // A failed query also answers -1, the same as no limit.
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    return static_cast<int64_t>(limit.rlim_cur);
}

int64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // The page count is widened first, so that the product is computed in 64 bits.
    return pages > 0 && pageSize > 0 ? int64_t{pages} * pageSize : 0;
}

} // namespace os

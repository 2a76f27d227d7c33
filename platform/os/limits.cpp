// Resource limits of the process itself.
#include "platform/os/limits.h"

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace os {

int64_t currentAddressSpace() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    // The first field of statm is the total mapped size in pages, not only what is resident.
    long long pages = 0;
    const bool read = std::fscanf(f, "%lld", &pages) == 1;
    std::fclose(f);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return read && pageSize > 0 ? pages * pageSize : 0;
}

bool limitProcess(int64_t extraBytes, int32_t cpuSeconds) {
    bool ok = true;
    const int64_t now = currentAddressSpace();
    // Without a known current size there is no base to count from, so the call reports false, but
    // the processor limit below is still tried.
    if (now > 0 && extraBytes > 0) {
        struct rlimit old {};
        const rlim_t wanted = static_cast<rlim_t>(now + extraBytes);
        // Never above a hard limit that is already lower.
        if (getrlimit(RLIMIT_AS, &old) == 0 && (old.rlim_max == RLIM_INFINITY || wanted <= old.rlim_max)) {
            // An unlimited hard limit comes down with the soft one, so that an unprivileged
            // process cannot raise it again; a finite one is kept.
            const struct rlimit cap { wanted, old.rlim_max == RLIM_INFINITY ? wanted : old.rlim_max };
            ok = setrlimit(RLIMIT_AS, &cap) == 0 && ok;
        }
    } else {
        ok = false;
    }
    if (cpuSeconds > 0) {
        struct rlimit old {};
        const auto soft = static_cast<rlim_t>(cpuSeconds);
        // Limits are only tightened: a soft limit already at or below `cpuSeconds` stays, and that
        // is no failure.
        if (getrlimit(RLIMIT_CPU, &old) == 0 && (old.rlim_cur == RLIM_INFINITY || soft < old.rlim_cur)) {
            // The hard limit lies one second above the soft one: 10 seconds under an old hard
            // limit of 60 gives 10 and 11.
            const rlim_t hard = old.rlim_max == RLIM_INFINITY ? soft + 1 : std::min(old.rlim_max, soft + 1);
            const struct rlimit cap { std::min(soft, hard), hard };
            ok = setrlimit(RLIMIT_CPU, &cap) == 0 && ok;
        }
    }
    return ok;
}

} // namespace os

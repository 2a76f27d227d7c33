// CPU time of the test process, for timing checks that must hold on a
// machine shared with other builds: wall time grows with the load, the CPU
// time a piece of work takes does not.
#pragma once
#include <ctime>

namespace testsupport {

inline double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace testsupport

// Runs a write under a small limit on the size of files the process may
// write, so that the write fails midway (SIGXFSZ ignored, so the write
// call fails instead of ending the process).
#pragma once
#include <sys/resource.h>

#include <csignal>
#include <utility>

template <typename Write>
auto writeUnderFileSizeLimit(rlim_t bytes, Write&& write) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto result = std::forward<Write>(write)();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    return result;
}

// Work that might never end, run in a child process that an alarm ends, so
// that the test program itself cannot hang. The child reports through a pipe
// (a line before each case names the one that hung); the parent gets the
// lines and how the child ended.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace testsupport {

struct WatchedRun {
    bool finished = false; // the child ran to its end and answered 0
    bool timedOut = false; // the alarm ended it
    int exitCode = -1;
    std::string report; // what the child wrote
};

// Runs `work` in a child that the alarm ends after `seconds` of wall time;
// `work` writes its report to the stream it gets and answers the exit code.
inline WatchedRun runWatched(unsigned seconds, const std::function<int(FILE*)>& work) {
    WatchedRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        FILE* out = ::fdopen(fds[1], "w");
        if (!out) ::_exit(90);
        std::setvbuf(out, nullptr, _IOLBF, 0);
        const int code = work(out);
        std::fflush(out);
        ::_exit(code);
    }
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) run.report.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return run;
    run.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.finished = run.exitCode == 0;
    return run;
}

} // namespace testsupport

// Starting other programs with fork and exec.
#include "platform/os/process.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace os {

namespace {

std::vector<char*> makeArgv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// In the child: the standard streams on /dev/null, then the program.
[[noreturn]] void execChild(const std::vector<char*>& argv) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2) close(null);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

int waitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

} // namespace

int32_t runProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    const std::vector<char*> args = makeArgv(argv);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) execChild(args);
    const int status = waitChild(pid);
    if (status < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int32_t startDetachedProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return 0;
    const std::vector<char*> args = makeArgv(argv);
    // The program's id travels back from the middle process through a pipe;
    // the middle process ends at once, so that the program is adopted by the
    // system and no zombie is left to this process.
    int ids[2];
    if (pipe2(ids, O_CLOEXEC) != 0) return 0;
    const pid_t middle = fork();
    if (middle < 0) {
        close(ids[0]);
        close(ids[1]);
        return 0;
    }
    if (middle == 0) {
        close(ids[0]);
        setsid();
        const pid_t program = fork();
        if (program == 0) execChild(args);
        const int32_t id = program > 0 ? program : 0;
        ssize_t written = write(ids[1], &id, sizeof id);
        _exit(written == sizeof id ? 0 : 1);
    }
    close(ids[1]);
    int32_t id = 0;
    ssize_t got;
    do got = read(ids[0], &id, sizeof id);
    while (got < 0 && errno == EINTR);
    close(ids[0]);
    waitChild(middle);
    return got == sizeof id ? id : 0;
}

bool findProgram(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    const std::string_view dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        // An empty entry of PATH is the current folder.
        std::string file(end > start ? dirs.substr(start, end - start) : std::string_view("."));
        file += '/';
        file += name;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace os

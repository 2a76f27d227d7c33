// The instance lock: flock(2) on a file of the user's private pipe directory.
#include "platform/os/instancelock.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "platform/os/pipe.h"

namespace os {
namespace {

// Global: the process's one lock, taken by whichever thread starts first.
std::mutex lockGuard;
int lockFd = -1;
InstanceCount claimed = InstanceCount::unknown;

int lockWaitingOutSignals(int fd, int operation) {
    int rc;
    do rc = flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

InstanceCount claimInstanceLock(void (*whileAlone)()) {
    std::lock_guard<std::mutex> guard(lockGuard);
    if (lockFd >= 0) return claimed;
    std::string dir;
    if (!getPipeDirectory(dir)) return InstanceCount::unknown;
    const std::string path = dir + "/.instances";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceCount::unknown;
    // An exclusive lock is had only when nobody holds a shared one; it then
    // becomes a shared one, as every running instance holds.
    InstanceCount count = InstanceCount::others;
    if (lockWaitingOutSignals(fd, LOCK_EX | LOCK_NB) == 0) {
        count = InstanceCount::alone;
        if (whileAlone) whileAlone();
    } else if (errno != EWOULDBLOCK) {
        close(fd);
        return InstanceCount::unknown;
    }
    if (lockWaitingOutSignals(fd, LOCK_SH) != 0) {
        close(fd);
        return InstanceCount::unknown;
    }
    lockFd = fd;
    claimed = count;
    return count;
}

void releaseInstanceLock() {
    std::lock_guard<std::mutex> guard(lockGuard);
    if (lockFd < 0) return;
    close(lockFd);
    lockFd = -1;
    claimed = InstanceCount::unknown;
}

} // namespace os

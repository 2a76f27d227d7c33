// Regular files opened without waiting on FIFOs and devices.
#include "platform/os/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/cp850.h"

namespace os {

std::FILE* openRegularFile(const char* path) {
    if (!path) return nullptr;
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    const int fd = open(cp850ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

} // namespace os

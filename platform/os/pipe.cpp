// Local pipes on Unix domain stream sockets, with a table of handles so that
// a thread may close a handle that another thread waits on: the descriptors
// stay open until the last user of the handle has left.
#include "platform/os/pipe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace os {
namespace {

// The socket of one pipe name, shared by this process's instances. The name
// is owned through a lock on a file beside the sockets, which a live server
// holds and a dead one has let go, so that a busy server keeps its name. The
// socket listens from the first instance's creation until the last instance
// closes, whether its instances wait or serve: a client that connects while
// every instance serves waits in the socket's queue for the next free one, so
// that a running server never refuses a client between two accepts.
struct Listener {
    std::string path;
    int lockFd = -1;
    int fd = -1; // listening socket
    ~Listener() {
        // Only a socket this process bound is its to remove: a listener
        // refused the name (another server holds it, or a file that is no
        // socket stands there) leaves the file alone.
        if (fd >= 0) {
            close(fd);
            unlink(path.c_str());
        }
        if (lockFd >= 0) close(lockFd); // releases the name
    }
};

// Starts listening: a fresh socket bound to the name, whose old socket file
// is ours to replace.
bool startListening(Listener& l) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, l.path.c_str(), l.path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    unlink(l.path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(l.path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0) {
        close(fd);
        return false;
    }
    l.fd = fd;
    return true;
}

// One handle: a server instance (with its listener) or a client.
struct PipeEnd {
    std::shared_ptr<Listener> listener; // null for clients
    std::mutex lock;                    // guards connection
    int connection = -1;
    int wake = -1; // eventfd that ends a wait for a client
    bool closed = false;
    int32_t waitMs = 0; // longest wait of a read; 0 for ever
    // Reads fail from this time on; the epoch (the default) for none.
    std::chrono::steady_clock::time_point deadline{};
    uint32_t maxMessage = kDefaultPipeMessageLimit;
    ~PipeEnd() {
        if (connection >= 0) close(connection);
        if (wake >= 0) close(wake);
    }
};

// Global: pipe handles are the process's, as the names they listen on are the
// user's; any thread may open, read or close one, hence the lock.
std::mutex tableLock;
std::map<int32_t, std::shared_ptr<PipeEnd>> ends;
std::map<std::string, std::weak_ptr<Listener>> listeners;
int32_t nextHandle = 1;

std::shared_ptr<PipeEnd> findEnd(int32_t handle) {
    std::lock_guard<std::mutex> guard(tableLock);
    auto it = ends.find(handle);
    return it == ends.end() ? nullptr : it->second;
}

int32_t addEnd(std::shared_ptr<PipeEnd> end) {
    std::lock_guard<std::mutex> guard(tableLock);
    int32_t handle = nextHandle++;
    if (nextHandle <= 0) nextHandle = 1;
    ends[handle] = std::move(end);
    return handle;
}

bool isPlainName(const char* name) {
    if (!name || !*name || std::strchr(name, '/')) return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// The socket address of a pipe; false when the name is unusable.
bool makeAddress(const char* name, sockaddr_un& address, std::string& path) {
    if (!isPlainName(name)) return false;
    std::string dir;
    if (!getPipeDirectory(dir)) return false;
    path = dir + "/" + name;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects without waiting: a server whose queue of clients is full is as
// busy as one that does not listen. The connection then blocks as usual.
int connectTo(const sockaddr_un& address) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int rc;
    do rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Claims the name for this process: the lock of its lock file, then the
// socket. False when a live server of another process holds the name.
std::shared_ptr<Listener> claimName(const std::string& dir, const char* name, const std::string& path) {
    auto listener = std::make_shared<Listener>();
    listener->path = path;
    const std::string locks = dir + "/.locks";
    if (mkdir(locks.c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
    const std::string lockPath = locks + "/" + name;
    listener->lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (listener->lockFd < 0) return nullptr;
    if (flock(listener->lockFd, LOCK_EX | LOCK_NB) != 0) return nullptr;
    // The socket file of a server that is gone may stay; it is replaced.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) return nullptr;
    if (!startListening(*listener)) return nullptr;
    return listener;
}

// Whether the peer of a connected socket runs under our user id.
bool isOwnUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == geteuid();
}

} // namespace

std::string pipeDirectoryPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' ? std::string(runtime) + "/qavo" : "/tmp/qavo-" + std::to_string(geteuid());
}

bool getPipeDirectory(std::string& out) {
    out.clear();
    const std::string dir = pipeDirectoryPath();
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
    out = dir;
    return true;
}

bool createPipeServer(const char* name, int32_t* handle) {
    sockaddr_un address;
    std::string path;
    if (!makeAddress(name, address, path)) return false;
    auto end = std::make_shared<PipeEnd>();
    end->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (end->wake < 0) return false;
    {
        std::lock_guard<std::mutex> guard(tableLock);
        end->listener = listeners[path].lock();
        if (!end->listener) {
            std::string dir;
            if (!getPipeDirectory(dir)) return false;
            end->listener = claimName(dir, name, path);
            if (!end->listener) return false;
            listeners[path] = end->listener;
        }
    }
    *handle = addEnd(std::move(end));
    return true;
}

bool acceptPipeClient(int32_t handle) {
    auto end = findEnd(handle);
    if (!end || !end->listener) return false;
    {
        std::lock_guard<std::mutex> guard(end->lock);
        if (end->closed || end->connection >= 0) return false;
    }
    // The instance holds its listener, so the socket stays open meanwhile.
    const int listening = end->listener->fd;
    for (;;) {
        pollfd waits[2] = {{listening, POLLIN, 0}, {end->wake, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (waits[1].revents != 0) return false;
        if (waits[0].revents & (POLLERR | POLLNVAL)) return false;
        int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
            return false;
        }
        if (!isOwnUser(fd)) {
            close(fd);
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(end->lock);
            if (end->closed) {
                close(fd);
                return false;
            }
            end->connection = fd;
        }
        return true;
    }
}

bool disconnectPipeClient(int32_t handle) {
    auto end = findEnd(handle);
    if (!end || !end->listener) return false;
    {
        std::lock_guard<std::mutex> guard(end->lock);
        if (end->connection < 0) return false;
        shutdown(end->connection, SHUT_RDWR);
        close(end->connection);
        end->connection = -1;
    }
    return true;
}

bool openPipeClient(const char* name, int32_t* handle) {
    sockaddr_un address;
    std::string path;
    if (!makeAddress(name, address, path)) return false;
    int fd = connectTo(address);
    if (fd < 0) return false;
    auto end = std::make_shared<PipeEnd>();
    end->connection = fd;
    *handle = addEnd(std::move(end));
    return true;
}

int64_t readPipeSome(int32_t handle, void* buffer, uint32_t count) {
    auto end = findEnd(handle);
    if (!end) return -1;
    int fd;
    int32_t waitMs;
    std::chrono::steady_clock::time_point deadline;
    {
        std::lock_guard<std::mutex> guard(end->lock);
        fd = end->connection;
        waitMs = end->waitMs;
        deadline = end->deadline;
    }
    if (fd < 0) return -1;
    if (deadline != std::chrono::steady_clock::time_point{}) {
        // The wait ends at the deadline at the latest.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (waitMs <= 0 || left.count() < waitMs) waitMs = static_cast<int32_t>(std::max<int64_t>(left.count(), 1));
    }
    if (waitMs > 0) {
        pollfd wait{fd, POLLIN, 0};
        int rc;
        do rc = poll(&wait, 1, waitMs);
        while (rc < 0 && errno == EINTR);
        if (rc == 0) errno = ETIMEDOUT;
        if (rc <= 0) return -1;
    }
    for (;;) {
        ssize_t n = recv(fd, buffer, count, 0);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
}

bool writePipeAll(int32_t handle, const void* data, uint32_t count) {
    auto end = findEnd(handle);
    if (!end) return false;
    int fd;
    {
        std::lock_guard<std::mutex> guard(end->lock);
        fd = end->connection;
    }
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    uint32_t left = count;
    while (left > 0) {
        ssize_t n = send(fd, p, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<uint32_t>(n);
    }
    return true;
}

int closePipeHandle(int32_t handle) {
    std::shared_ptr<PipeEnd> end;
    {
        std::lock_guard<std::mutex> guard(tableLock);
        auto it = ends.find(handle);
        if (it == ends.end()) return EBADF;
        end = std::move(it->second);
        ends.erase(it);
    }
    {
        std::lock_guard<std::mutex> guard(end->lock);
        end->closed = true;
        if (end->wake >= 0) {
            uint64_t one = 1;
            (void)!write(end->wake, &one, sizeof one);
        }
        // A thread blocked in a read or write wakes with end of file; the
        // descriptor itself closes when that thread lets go of the handle.
        if (end->connection >= 0) shutdown(end->connection, SHUT_RDWR);
    }
    return 0;
}

bool setPipeLimits(int32_t handle, int32_t waitMs, uint32_t maxMessage) {
    auto end = findEnd(handle);
    if (!end) return false;
    std::lock_guard<std::mutex> guard(end->lock);
    end->waitMs = waitMs > 0 ? waitMs : 0;
    end->maxMessage = maxMessage;
    return true;
}

bool setPipeDeadline(int32_t handle, int32_t ms) {
    auto end = findEnd(handle);
    if (!end) return false;
    std::lock_guard<std::mutex> guard(end->lock);
    end->deadline = ms > 0 ? std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)
                           : std::chrono::steady_clock::time_point{};
    return true;
}

uint32_t getPipeMessageLimit(int32_t handle) {
    auto end = findEnd(handle);
    if (!end) return 0;
    std::lock_guard<std::mutex> guard(end->lock);
    return end->maxMessage;
}

} // namespace os

// Local pipes on Unix domain stream sockets, with a table of handles so that
// a thread may close a handle that another thread waits on: the descriptors
// stay open until the last user of the handle has left.
#include "platform/os/pipe.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace os {
namespace {

// The listening socket of one pipe name, shared by this process's instances.
struct Listener {
    std::string path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    ~Listener() {
        if (fd >= 0) close(fd);
        // Remove the socket file only while it is still ours.
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode) unlink(path.c_str());
    }
};

// One handle: a server instance (with its listener) or a client.
struct PipeEnd {
    std::shared_ptr<Listener> listener; // null for clients
    std::mutex lock;                    // guards connection
    int connection = -1;
    int wake = -1;                      // eventfd that ends a wait for a client
    bool closed = false;
    ~PipeEnd() {
        if (connection >= 0) close(connection);
        if (wake >= 0) close(wake);
    }
};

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

int connectTo(const sockaddr_un& address) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    do rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Binds a new listening socket; a socket file left behind by a server that
// is gone is replaced, one that a live server answers on is not.
std::shared_ptr<Listener> listenOn(const sockaddr_un& address, const std::string& path) {
    auto listener = std::make_shared<Listener>();
    listener->path = path;
    listener->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener->fd < 0) return nullptr;
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    if (bind(listener->fd, raw, sizeof address) != 0) {
        if (errno != EADDRINUSE) return nullptr;
        int probe = connectTo(address);
        if (probe >= 0) {
            close(probe);
            return nullptr;
        }
        if (errno != ECONNREFUSED) return nullptr;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return nullptr;
        unlink(path.c_str());
        if (bind(listener->fd, raw, sizeof address) != 0) return nullptr;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return nullptr;
    listener->device = st.st_dev;
    listener->inode = st.st_ino;
    chmod(path.c_str(), 0600);
    if (listen(listener->fd, SOMAXCONN) != 0) return nullptr;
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

bool getPipeDirectory(std::string& out) {
    out.clear();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime && runtime[0] == '/' ? std::string(runtime) + "/qavo"
                                                    : "/tmp/qavo-" + std::to_string(geteuid());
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
            end->listener = listenOn(address, path);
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
    for (;;) {
        pollfd waits[2] = {{end->listener->fd, POLLIN, 0}, {end->wake, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (waits[1].revents != 0) return false;
        if (waits[0].revents & (POLLERR | POLLNVAL)) return false;
        int fd = accept4(end->listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
            return false;
        }
        if (!isOwnUser(fd)) {
            close(fd);
            continue;
        }
        std::lock_guard<std::mutex> guard(end->lock);
        if (end->closed) {
            close(fd);
            return false;
        }
        end->connection = fd;
        return true;
    }
}

bool disconnectPipeClient(int32_t handle) {
    auto end = findEnd(handle);
    if (!end || !end->listener) return false;
    std::lock_guard<std::mutex> guard(end->lock);
    if (end->connection < 0) return false;
    shutdown(end->connection, SHUT_RDWR);
    close(end->connection);
    end->connection = -1;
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
    {
        std::lock_guard<std::mutex> guard(end->lock);
        fd = end->connection;
    }
    if (fd < 0) return -1;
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
    std::lock_guard<std::mutex> guard(end->lock);
    end->closed = true;
    if (end->wake >= 0) {
        uint64_t one = 1;
        (void)!write(end->wake, &one, sizeof one);
    }
    // A thread blocked in a read or write wakes with end of file; the
    // descriptor itself closes when that thread lets go of the handle.
    if (end->connection >= 0) shutdown(end->connection, SHUT_RDWR);
    return 0;
}

} // namespace os

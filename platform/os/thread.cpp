// Threads on POSIX threads: detached, with their own stack size, lowered
// priority set by the thread itself (Linux keeps a nice value per thread).
#include "platform/os/thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace os {
namespace {

// Small stacks of the original sizes are too small for the C++ runtime (and
// for the sanitizers of the test build).
constexpr size_t kMinimumStack = 1u << 20;

// The C library gives each thread that allocates an arena of its own, up to
// eight per processor, each reserving 64 MB of address space: under an
// address-space limit (ulimit -v) a few dozen threads would use it up.
// Four arenas serve the program's threads, which mostly wait.
constexpr int kMallocArenas = 4;

// Global: counts failures of the process's threads, from any thread.
std::atomic<int> pendingFailures{0};

// Lives from startThread until the new thread has taken what it needs.
struct StartBlock {
    ThreadFunction function;
    void* argument;
    std::promise<int32_t> started;
};

void* runThread(void* raw) {
    auto* block = static_cast<StartBlock*>(raw);
    ThreadFunction function = block->function;
    void* argument = block->argument;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId()));
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(threadId()), nice + kThreadPriorityDrop);
    block->started.set_value(threadId());
    delete block;
    function(argument);
    return nullptr;
}

} // namespace

int32_t startThread(ThreadFunction function, int32_t stackSize, void* argument) {
    static const bool arenasBounded = mallopt(M_ARENA_MAX, kMallocArenas) == 1;
    (void)arenasBounded;
    int expected = pendingFailures.load();
    while (expected > 0 && !pendingFailures.compare_exchange_weak(expected, expected - 1)) {}
    if (expected > 0) return -1;

    auto* block = new (std::nothrow) StartBlock{function, argument, {}};
    if (!block) return -1;
    std::future<int32_t> id = block->started.get_future();

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete block;
        return -1;
    }
    size_t stack = stackSize > 0 ? static_cast<size_t>(stackSize) : 0;
    if (stack < kMinimumStack) stack = kMinimumStack;
    pthread_attr_setstacksize(&attr, stack);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, runThread, block);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete block;
        return -1;
    }
    return id.get();
}

struct JoinableThread {
    std::thread thread;
};

JoinableThread* startJoinableThread(ThreadFunction function, void* argument) {
    int expected = pendingFailures.load();
    while (expected > 0 && !pendingFailures.compare_exchange_weak(expected, expected - 1)) {}
    if (expected > 0) return nullptr;
    auto* started = new (std::nothrow) JoinableThread;
    if (!started) return nullptr;
    try {
        started->thread = std::thread(function, argument);
    } catch (const std::system_error&) {
        delete started;
        return nullptr;
    }
    return started;
}

void joinThread(JoinableThread* thread) {
    if (!thread) return;
    thread->thread.join();
    delete thread;
}

int32_t processorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(online) : 1;
}

int32_t threadId() { return static_cast<int32_t>(syscall(SYS_gettid)); }

int threadNiceness() {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId()));
    return errno == 0 ? nice : 0;
}

void sleepMilliseconds(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void failThreadStarts(int count) { pendingFailures.store(count); }

} // namespace os

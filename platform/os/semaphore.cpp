// Semaphores on the standard library's mutexes and condition variables.
#include "platform/os/semaphore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace os {

// Events are a flag guarded by a mutex, with a condition variable for the waiters; mutex
// semaphores wrap a recursive mutex. A post sets the flag under the lock that waiters hold while
// testing it, so no post can slip in between a waiter's test and its sleep.
struct EventSem {
    std::mutex lock;
    std::condition_variable posted;
    bool isPosted = false;
};

EventSem* createEvent(bool posted) {
    auto* event = new (std::nothrow) EventSem;
    if (event) event->isPosted = posted;
    return event;
}

void closeEvent(EventSem* event) { delete event; }

void postEvent(EventSem* event) {
    std::lock_guard<std::mutex> guard(event->lock);
    event->isPosted = true;
    event->posted.notify_all();
}

void resetEvent(EventSem* event) {
    std::lock_guard<std::mutex> guard(event->lock);
    event->isPosted = false;
}

void waitEvent(EventSem* event) {
    std::unique_lock<std::mutex> guard(event->lock);
    // The flag is tested before sleeping and after each wake-up, so a waiter that gets the lock
    // only after resetEvent goes back to sleep.
    event->posted.wait(guard, [event] { return event->isPosted; });
}

bool waitEventFor(EventSem* event, int32_t ms) {
    std::unique_lock<std::mutex> guard(event->lock);
    // With ms zero or negative this just reports the flag.
    return event->posted.wait_for(guard, std::chrono::milliseconds(ms), [event] { return event->isPosted; });
}

bool isEventPosted(EventSem* event) {
    std::lock_guard<std::mutex> guard(event->lock);
    return event->isPosted;
}

struct MutexSem {
    std::recursive_mutex lock;
};

MutexSem* createMutex() { return new (std::nothrow) MutexSem; }
void closeMutex(MutexSem* mutex) { delete mutex; }
void lockMutex(MutexSem* mutex) { mutex->lock.lock(); }
void unlockMutex(MutexSem* mutex) { mutex->lock.unlock(); }

} // namespace os

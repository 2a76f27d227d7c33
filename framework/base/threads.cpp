// Threads: the platform's threads, plus a per-thread handler chain head.
#include "framework/base/threads.h"

#include "platform/os/thread.h"

namespace {
// Global: one chain per thread, as the handler registrations are per thread.
thread_local void* exceptionChain = nullptr;
} // namespace

int32_t startThread(ThreadFunction function, int32_t stackSize, void* argument) {
    return os::startThread(function, stackSize, argument);
}

int32_t getThreadId() { return os::threadId(); }

void setExceptionChain(void* head) { exceptionChain = head; }

void* getExceptionChain() { return exceptionChain; }

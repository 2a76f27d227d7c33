// Threads of the program: starting one at lowered priority, the calling
// thread's identity and pauses. Threads started here run detached; whoever
// starts one arranges how it reports its end.
#pragma once
#include <cstdint>

namespace os {

using ThreadFunction = void (*)(void* argument);

// How many nice steps a started thread runs below the thread that starts it.
constexpr int kThreadPriorityDrop = 10;

// Starts a detached thread that lowers its own priority by kThreadPriorityDrop
// and then calls function(argument). stackSize is a wish: it is raised to a
// size the C++ runtime can live with. The result is the new thread's id
// (as threadId() gives it there), or -1 when the system cannot start it; the
// function has not run then.
int32_t startThread(ThreadFunction function, int32_t stackSize, void* argument);

// A thread that shares one computation with the thread that starts it: at
// the starter's priority, and waited for with joinThread.
struct JoinableThread;

// Starts function(argument) on a joinable thread; null when the system
// cannot start it (or failThreadStarts said so), the function has not run
// then.
JoinableThread* startJoinableThread(ThreadFunction function, void* argument);
// Waits until the thread's function has returned, and frees the thread.
void joinThread(JoinableThread* thread);

// The processors the process may run on (at least 1).
int32_t processorCount();

// The calling thread's id: unique among the system's running threads, above 0.
int32_t threadId();

// The calling thread's nice value (higher runs less).
int threadNiceness();

void sleepMilliseconds(int32_t ms);

// Test hook: the next `count` calls of startThread fail as when the system
// refuses a thread.
void failThreadStarts(int count);

} // namespace os

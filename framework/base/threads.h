// Threads of the program: starting one, its identity and its chain of
// exception handler registrations.
#pragma once
#include <cstdint>

using ThreadFunction = void (*)(void* argument);

// Starts a thread that calls function(argument) at a priority below the
// caller's. The new thread's id, or -1 when the system cannot start it, in
// which case the function has not run.
int32_t startThread(ThreadFunction function, int32_t stackSize, void* argument);
// The calling thread's id, as startThread returned it.
int32_t getThreadId();

// The head of the calling thread's chain of handler registrations (null at
// the start of every thread); code that leaves a handler by an exception
// restores the head it saved.
void setExceptionChain(void* head);
void* getExceptionChain();

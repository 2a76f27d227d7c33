// Interrupting a thread that runs an interpreter: the signal an interpreter
// such as Regina takes as "halt at the next clause", and the memory a
// process holds, for a watchdog that decides when to send it.
#pragma once
#include <cstdint>

namespace os {

// The calling thread, as interruptThread names it.
uintptr_t currentThread();
// Sends SIGINT to the thread, but only while a handler for it is installed
// (the interpreter's): with the default action the signal would end the
// whole process. False when no handler is installed or the signal cannot be
// sent.
bool interruptThread(uintptr_t thread);
// The resident memory of the process in bytes; 0 when it cannot be read.
int64_t currentResidentMemory();
// The soft limit of the address space in bytes; -1 without one.
int64_t addressSpaceLimit();
// The machine's physical memory in bytes; 0 when it cannot be read.
int64_t physicalMemory();

} // namespace os

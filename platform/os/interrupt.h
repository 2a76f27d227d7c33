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

// An interpreter such as Regina takes SIGINT, SIGTERM and SIGHUP for its own
// halt the first time a thread calls it, and keeps them for good. Its halt
// is wanted on SIGINT while it runs a program, and only then; the signals
// that end a session stay the program's (their watcher's).
struct SignalActions;
// Takes the actions of the three signals, before the interpreter is called.
SignalActions* saveSignalActions();
// Once the interpreter is set up, before it runs the program: SIGINT gets
// the interpreter's handler (the one it installed the first time, which is
// kept for the later runs), SIGTERM and SIGHUP their saved actions back.
void useInterpreterInterrupt(const SignalActions* saved);
// After the run: the three signals get their saved actions back; frees.
void restoreSignalActions(SignalActions* saved);

// The resident memory of the process in bytes; 0 when it cannot be read.
int64_t currentResidentMemory();
// The soft limit of the address space in bytes; -1 without one.
int64_t addressSpaceLimit();
// The machine's physical memory in bytes; 0 when it cannot be read.
int64_t physicalMemory();

} // namespace os

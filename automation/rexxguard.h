// The memory guard of a running macro. The interpreter does not survive
// running out of memory (it faults, and the program with it), so a watchdog
// thread halts the macro at its next clause once it has taken more than its
// budget, and the program and its documents stay.
#pragma once
#include <cstdint>

// The memory a macro may take beyond what the program held when it
// started: a third of what the address-space limit leaves (ulimit -v), or
// without one half the machine's memory. A test sets its own; 0 restores
// the default.
void setMacroMemoryBudget(int64_t bytes);
int64_t getMacroMemoryBudget();

// Owned by its starter until stopMacroGuard, which frees it.
struct MacroGuard;
// Starts watching the memory of the process on behalf of the calling thread,
// which is about to run the interpreter.
MacroGuard* startMacroGuard();
// Stops the watch and frees the guard; true when it halted the macro for its
// memory.
bool stopMacroGuard(MacroGuard* guard);

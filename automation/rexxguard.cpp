// The watchdog of a macro's memory.
#include "automation/rexxguard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/os/interrupt.h"
#include "platform/os/limits.h"

namespace {

// Global: the budget a test set; 0 the default.
std::atomic<int64_t> budgetSet{0};

// The watcher looks at memory only this often, so a macro can pass its budget by whatever it takes
// between two looks.
constexpr auto kWatchInterval = std::chrono::milliseconds(10);

} // namespace

// The starter fills the numbers before the thread exists, so the watcher reads them without the
// lock. After that the two threads share `stopping` and `halted`, which change only under `lock`.
struct MacroGuard {
    uintptr_t interpreter = 0;
    int64_t budget = 0;
    int64_t addressSpaceAtStart = 0, residentAtStart = 0;
    bool limited = false; // an address-space limit is set
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool halted = false;
    std::thread thread;

    // What the macro has taken since it started.
    int64_t taken() const {
        // The figure is for the whole process, so memory that other threads take meanwhile counts
        // as the macro's.
        const int64_t resident = os::currentResidentMemory() - residentAtStart;
        // A limit on address space also counts memory reserved but not yet touched, which the
        // resident size misses, so the larger growth decides.
        return limited ? std::max(resident, os::currentAddressSpace() - addressSpaceAtStart) : resident;
    }
    void watch() {
        std::unique_lock<std::mutex> hold(lock);
        while (!stopping) {
            // The wait gives up the lock, which lets stopMacroGuard set `stopping`. A wake without
            // cause only brings the next look forward.
            wake.wait_for(hold, kWatchInterval);
            // The interpreter halts at its next clause; one signal is enough.
            if (!stopping && !halted && taken() > budget) halted = os::interruptThread(interpreter);
        }
    }
};

void setMacroMemoryBudget(int64_t bytes) { budgetSet = std::max<int64_t>(bytes, 0); }

int64_t getMacroMemoryBudget() {
    if (const int64_t set = budgetSet; set > 0) return set;
    const int64_t limit = os::addressSpaceLimit();
    // With a limit of 4 GB and 1 GB in use the budget is 1 GB. Usage already above the limit gives
    // 0, not a negative budget.
    if (limit > 0) return std::max<int64_t>((limit - os::currentAddressSpace()) / 3, 0);
    const int64_t physical = os::physicalMemory();
    // When the machine's memory is unknown the budget is 2 GiB.
    return physical > 0 ? physical / 2 : int64_t{1} << 31;
}

MacroGuard* startMacroGuard() {
    auto* guard = new MacroGuard;
    // This must run on the interpreter's own thread, since this is the thread the watcher
    // interrupts.
    guard->interpreter = os::currentThread();
    guard->budget = getMacroMemoryBudget();
    guard->limited = os::addressSpaceLimit() > 0;
    guard->addressSpaceAtStart = os::currentAddressSpace();
    guard->residentAtStart = os::currentResidentMemory();
    // The thread starts last, once budget and starting sizes are in place. It holds a bare
    // pointer, so the guard may be freed only after the join.
    guard->thread = std::thread([guard] { guard->watch(); });
    return guard;
}

bool stopMacroGuard(MacroGuard* guard) {
    if (!guard) return false;
    {
        std::lock_guard<std::mutex> hold(guard->lock);
        // Set under the lock, so that the watcher cannot miss the wake between testing `stopping`
        // and starting to wait.
        guard->stopping = true;
    }
    guard->wake.notify_all();
    guard->thread.join();
    // Read after the join, when the watcher can no longer change it, and before the guard is
    // freed.
    const bool halted = guard->halted;
    delete guard;
    return halted;
}

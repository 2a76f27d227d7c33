// The job table. Rows change only under the job mutex; message 37 is posted,
// never sent, so starting and ending a job never waits for the GUI thread.
#include "framework/windows/jobs.h"

#include <cstring>

#include "framework/windows/crossthread.h"
#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/base/semaphores.h"
#include "framework/base/stringid.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"

namespace {

// The mutex and event outlive termJobs: threads that the end abandons (pipe
// sessions) may still call endJob, which then finds the table ended.
struct JobTable {
    MutexSemHandle mutex = nullptr;
    EventSemHandle changed = nullptr; // posted when a row goes
    bool running = false;             // between initJobs and termJobs
    DynArray rows;
};
// Global: the program's one table of background jobs.
JobTable jobs;

// Locks the job mutex; false (and unlocked) when the table is not running.
bool lockJobs() {
    if (!jobs.mutex) return false;
    lockMutexSem(jobs.mutex);
    if (jobs.running) return true;
    unlockMutexSem(jobs.mutex);
    return false;
}

char* copyName(const char* name) {
    size_t n = std::strlen(name ? name : "") + 1;
    auto* copy = static_cast<char*>(allocMem(static_cast<int32_t>(n)));
    if (copy) std::memcpy(copy, name ? name : "", n);
    return copy;
}

JobEntry* rowAt(int32_t i) { return static_cast<JobEntry*>(getArrayItem(&jobs.rows, i)); }

void announceJobListChange() {
    if (QplWindow* main = getMainWindow()) postWindowMessage(main, qplmsg::jobListChanged, 0, 0);
}

bool hasRowWithout(int16_t flag) {
    for (int32_t i = 0; i < jobs.rows.count; ++i)
        if (!(rowAt(i)->flags & flag)) return true;
    return false;
}

bool hasRowWith(int16_t flag) {
    for (int32_t i = 0; i < jobs.rows.count; ++i)
        if (rowAt(i)->flags & flag) return true;
    return false;
}

} // namespace

const DynArray* initJobs() {
    if (!jobs.mutex) {
        jobs.mutex = createMutexSem();
        if (!jobs.mutex) {
            showMessage(ids::framework::systemFailed, 1);
            return nullptr;
        }
    }
    if (!jobs.changed) {
        jobs.changed = createEventSem(0);
        if (!jobs.changed) {
            showMessage(ids::framework::systemFailed, 1);
            return nullptr;
        }
    }
    lockMutexSem(jobs.mutex);
    if (!jobs.running) initArrayStep(&jobs.rows, sizeof(JobEntry), 4);
    jobs.running = true;
    unlockMutexSem(jobs.mutex);
    return &jobs.rows;
}

int32_t startJob(const char* name, ThreadFunction function, int32_t stackSize, void* argument, int16_t flags) {
    if (!lockJobs()) {
        showMessage(ids::framework::systemFailed, 1);
        return 0;
    }
    JobEntry row{copyName(name), 0, flags};
    if (!row.name || !appendArrayItem(&jobs.rows, &row)) {
        freeMem(row.name);
        unlockMutexSem(jobs.mutex);
        showMessage(ids::framework::outOfMemory, 1);
        return 0;
    }
    int32_t index = jobs.rows.count - 1;
    // The thread cannot end the job before its id is stored: endJob waits for
    // the mutex held here.
    int32_t id = startThread(function, stackSize, argument);
    if (id < 0) {
        freeMem(rowAt(index)->name);
        deleteArrayItem(&jobs.rows, index);
        unlockMutexSem(jobs.mutex);
        showMessage(ids::framework::systemFailed, 1);
        return 0;
    }
    rowAt(index)->threadId = id;
    unlockMutexSem(jobs.mutex);
    announceJobListChange();
    return id;
}

void endJob(int32_t threadId) {
    if (!lockJobs()) return;
    for (int32_t i = 0; i < jobs.rows.count; ++i) {
        if (rowAt(i)->threadId != threadId) continue;
        freeMem(rowAt(i)->name);
        deleteArrayItem(&jobs.rows, i);
        setEventSem(jobs.changed, 1);
        unlockMutexSem(jobs.mutex);
        announceJobListChange();
        return;
    }
    unlockMutexSem(jobs.mutex);
}

int16_t canCloseJobs() {
    if (!lockJobs()) return 1;
    bool mustWait = hasRowWithout(jobflag::mayAbandon);
    unlockMutexSem(jobs.mutex);
    if (!mustWait) return 1;
    showJobWindow();
    return 0;
}

void waitForJobs() {
    for (;;) {
        if (!lockJobs()) return;
        bool waiting = hasRowWith(jobflag::mustFinish);
        // Reset under the mutex: a row that goes after this posts again.
        if (waiting) setEventSem(jobs.changed, 0);
        unlockMutexSem(jobs.mutex);
        if (!waiting) return;
        waitEventSem(jobs.changed);
    }
}

void termJobs() {
    waitForJobs();
    if (!lockJobs()) return;
    for (int32_t i = 0; i < jobs.rows.count; ++i) freeMem(rowAt(i)->name);
    freeArray(&jobs.rows);
    jobs.running = false;
    unlockMutexSem(jobs.mutex);
}

int32_t countJobs() {
    if (!lockJobs()) return 0;
    int32_t n = jobs.rows.count;
    unlockMutexSem(jobs.mutex);
    return n;
}

int16_t copyJobRows(DynArray* items) {
    if (!lockJobs()) return 1;
    bool ok = true;
    for (int32_t i = 0; i < jobs.rows.count && ok; ++i) {
        const JobEntry* row = rowAt(i);
        size_t n = std::strlen(row->name) + 1;
        auto* copy = static_cast<JobEntry*>(allocMem(static_cast<int32_t>(sizeof(JobEntry) + n)));
        if (!copy) {
            ok = false;
            break;
        }
        copy->name = reinterpret_cast<char*>(copy + 1);
        std::memcpy(copy->name, row->name, n);
        copy->threadId = row->threadId;
        copy->flags = row->flags;
        if (!appendArrayItem(items, &copy)) {
            freeMem(copy);
            ok = false;
        }
    }
    unlockMutexSem(jobs.mutex);
    return ok ? 1 : 0;
}

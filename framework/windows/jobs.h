// Background jobs: threads started for work that must not block the GUI
// thread, recorded in a job table under a mutex and listed in the job window.
// A job says whether the program may close while it runs (flag 1, such as a
// pipe session) or must wait for it (flag 2, such as a print job). Every
// operation but the job window's may be called from any thread.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "framework/base/threads.h"

namespace jobflag {
constexpr int16_t mayAbandon = 1; // the program may close while the job runs
constexpr int16_t mustFinish = 2; // the program waits for the job before it ends
} // namespace jobflag

// One row of the job table; the table owns the name.
struct JobEntry {
    char* name;
    int32_t threadId;
    int16_t flags;
};

// Creates the job mutex and the empty table: the table (a DynArray of
// JobEntry, read only under the job mutex), or null after message
// ids::framework::systemFailed.
const DynArray* initJobs();
// Records the job and starts function(argument) in a thread of its own at
// lowered priority, then tells the main window (message 37). The thread id,
// or 0 after a message (ids::framework::systemFailed when the thread cannot
// start, ids::framework::outOfMemory when memory runs out); the function has
// not run then and the argument stays the caller's.
int32_t startJob(const char* name, ThreadFunction function, int32_t stackSize, void* argument, int16_t flags);
// A job's last call, with its own thread id: removes its row and tells the
// main window. An unknown id changes nothing.
void endJob(int32_t threadId);
// 1 when every running job may be abandoned; otherwise opens the job window
// and answers 0.
int16_t canCloseJobs();
// Returns when no job with flag 2 is left (a flag-2 job that never calls
// endJob keeps it waiting).
void waitForJobs();
// waitForJobs, then frees the table. Jobs left running (those that may be
// abandoned) may still call endJob afterwards, which then does nothing.
void termJobs();
// The number of running jobs.
int32_t countJobs();

// The job window (GUI thread): opened, or raised when it is open.
void showJobWindow();
// Fills the job window with copies of the job rows; redraws when asked.
void refreshJobWindow(int16_t redraw);
// The job window's frame rectangle, remembered across openings (the shell
// stores it in the settings). getJobWindowPos answers 1 while the window is
// open, else 0; it fills the rectangle either way.
void saveJobWindowPos(const Rect* frame);
int16_t getJobWindowPos(Rect* frame);
// Appends to items (a DynArray of JobEntry pointers) a copy of every row,
// each copy one allocMem block with its name behind it. 0 when memory ran
// out; the copies made so far stay.
int16_t copyJobRows(DynArray* items);
// The rows the open job window shows (copies), or null while it is closed.
const DynArray* getJobWindowItems();

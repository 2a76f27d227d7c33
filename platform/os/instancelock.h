// The program's running instances of one user: each holds a shared lock on
// the file ".instances" of the pipe directory (getPipeDirectory) for as long
// as it runs, so that a start can tell whether it is alone and may clean up
// after instances that ended without doing so.
#pragma once

namespace os {

enum class InstanceCount {
    alone,  // no other instance of this user runs
    others, // another instance runs
    unknown // the lock file cannot be used
};

// Takes this process's lock (once; later calls answer from the first until
// releaseInstanceLock) and tells whether another instance holds one. When
// alone, `whileAlone` (may be null) runs before the lock is shared, so that
// no other instance starts meanwhile. The lock goes with the process, and is
// not passed to programs it starts.
InstanceCount claimInstanceLock(void (*whileAlone)());
// Lets the lock go (for tests, and for a process that forks a child to
// stand for another instance).
void releaseInstanceLock();

} // namespace os

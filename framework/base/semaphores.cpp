// Event and mutex semaphores, over the platform's.
#include "framework/base/semaphores.h"

// Thin forwarding layer that maps the framework's int16_t flags to the platform's semaphore calls
// and holds no state of its own; a handle must be created before use and closed by its user.
EventSemHandle createEventSem(int16_t posted) { return os::createEvent(posted != 0); }

void closeEventSem(EventSemHandle event) {
    if (event) os::closeEvent(event);
}

void setEventSem(EventSemHandle event, int16_t post) {
    if (post)
        os::postEvent(event);
    else
        os::resetEvent(event);
}

void waitEventSem(EventSemHandle event) { os::waitEvent(event); }

int16_t isEventSemPosted(EventSemHandle event) { return os::isEventPosted(event) ? 1 : 0; }

MutexSemHandle createMutexSem() { return os::createMutex(); }

void closeMutexSem(MutexSemHandle mutex) {
    // createMutexSem can return 0, so its result may be passed here unchecked.
    if (mutex) os::closeMutex(mutex);
}

void lockMutexSem(MutexSemHandle mutex) { os::lockMutex(mutex); }

void unlockMutexSem(MutexSemHandle mutex) { os::unlockMutex(mutex); }

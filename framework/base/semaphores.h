// Event and mutex semaphores by handle, for any thread.
#pragma once
#include <cstdint>

#include "platform/os/semaphore.h"

using EventSemHandle = os::EventSem*;
using MutexSemHandle = os::MutexSem*;

// An event semaphore, posted at once when `posted` is nonzero; 0 on failure.
EventSemHandle createEventSem(int16_t posted);
// Closes the semaphore (0 is ignored); no thread may wait on it any more.
void closeEventSem(EventSemHandle event);
// Posts the event (post nonzero) or resets it (post 0).
void setEventSem(EventSemHandle event, int16_t post);
// Waits without time-out until the event is posted.
void waitEventSem(EventSemHandle event);
// Nonzero when the event was posted at least once since the last reset.
int16_t isEventSemPosted(EventSemHandle event);

// A mutex semaphore; 0 on failure. Its owner may request it again.
MutexSemHandle createMutexSem();
void closeMutexSem(MutexSemHandle mutex);
// Waits without time-out until the calling thread owns the mutex.
void lockMutexSem(MutexSemHandle mutex);
void unlockMutexSem(MutexSemHandle mutex);

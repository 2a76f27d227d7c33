// Event and mutex semaphores shared between the program's threads.
#pragma once
#include <cstdint>

namespace os {

// An event: threads wait until it is posted; it stays posted until reset.
// Created with createEvent and released with closeEvent, after every waiter
// has left.
struct EventSem;
// Null when memory runs out.
EventSem* createEvent(bool posted);
void closeEvent(EventSem* event);
// Posts the event and wakes every waiter.
void postEvent(EventSem* event);
void resetEvent(EventSem* event);
// Returns at once when posted, else waits (without time-out) for a post.
void waitEvent(EventSem* event);
// As waitEvent, but gives up after ms milliseconds: true when posted.
bool waitEventFor(EventSem* event, int32_t ms);
// Whether the event was posted at least once since the last reset.
bool isEventPosted(EventSem* event);

// A mutual-exclusion semaphore. Its owner may request it again; it is free
// once released as often as requested.
struct MutexSem;
MutexSem* createMutex();
void closeMutex(MutexSem* mutex);
void lockMutex(MutexSem* mutex);
void unlockMutex(MutexSem* mutex);

} // namespace os

/*
 * Checks events and mutexes with real threads. One test takes a single event through its posted
 * and reset states; the other holds four workers on an unposted event, releases them with one post
 * and lets them contend for one mutex. Each worker posts its own finished event as its last step,
 * so the final total is read only after all four have been waited for.
 */
#include "platform/os/semaphore.h"
#include "platform/os/thread.h"

#include <gtest/gtest.h>

namespace {

TEST(OsSemaphore, EventStaysPostedUntilReset) {
    os::EventSem* event = os::createEvent(true);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(os::isEventPosted(event));
    os::waitEvent(event); // returns at once
    os::resetEvent(event);
    EXPECT_FALSE(os::isEventPosted(event));
    EXPECT_FALSE(os::waitEventFor(event, 20));
    os::postEvent(event);
    os::postEvent(event);
    EXPECT_TRUE(os::waitEventFor(event, 0));
    os::closeEvent(event);
}

struct Counter {
    os::MutexSem* mutex;
    os::EventSem* go;
    os::EventSem* finished[4];
    int value = 0;
    int index = 0;
};

struct Worker {
    Counter* counter;
    int slot;
};

void addMany(void* raw) {
    auto* worker = static_cast<Worker*>(raw);
    Counter* c = worker->counter;
    os::waitEvent(c->go);
    for (int i = 0; i < 20000; ++i) {
        os::lockMutex(c->mutex);
        os::lockMutex(c->mutex); // its owner may request it again
        // Reading and writing are separate steps: two workers inside at once could both read 5 and
        // both store 6, leaving the total short of 80000.
        int v = c->value;
        c->value = v + 1;
        os::unlockMutex(c->mutex);
        os::unlockMutex(c->mutex);
    }
    os::postEvent(c->finished[worker->slot]);
}

TEST(OsSemaphore, MutexSerialisesThreadsReleasedByOneEvent) {
    Counter c{os::createMutex(), os::createEvent(false), {}};
    Worker workers[4];
    for (int i = 0; i < 4; ++i) {
        c.finished[i] = os::createEvent(false);
        workers[i] = {&c, i};
        ASSERT_GT(os::startThread(addMany, 0, &workers[i]), 0);
    }
    os::sleepMilliseconds(20);
    EXPECT_EQ(c.value, 0); // all wait for the event
    os::postEvent(c.go);
    for (auto* done : c.finished) {
        ASSERT_TRUE(os::waitEventFor(done, 30000));
        os::closeEvent(done);
    }
    EXPECT_EQ(c.value, 80000);
    os::closeEvent(c.go);
    os::closeMutex(c.mutex);
}

} // namespace

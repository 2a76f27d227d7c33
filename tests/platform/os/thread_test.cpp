/*
 * Checks threads by having each body write its id and niceness into a Seen on the test's stack.
 * Bodies run by startThread report through an event that must be waited for before the record is
 * read; joinable ones post nothing and are read after joinThread. Injected start failures show
 * that a refused start leaves the record untouched.
 */
#include "platform/os/semaphore.h"
#include "platform/os/thread.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    os::EventSem* done;
    int32_t id = 0;
    int nice = 0;
};

void recordThread(void* raw) {
    auto* seen = static_cast<Seen*>(raw);
    seen->id = os::threadId();
    seen->nice = os::threadNiceness();
    // Posted last, so a waiter that wakes finds both fields written.
    os::postEvent(seen->done);
}

TEST(OsThread, StartedThreadRunsAtLoweredPriorityWithItsOwnId) {
    Seen seen{os::createEvent(false)};
    int32_t id = os::startThread(recordThread, 8192, &seen);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(os::waitEventFor(seen.done, 10000));
    EXPECT_EQ(seen.id, id);
    EXPECT_NE(id, os::threadId());
    int expected = os::threadNiceness() + os::kThreadPriorityDrop;
    // Niceness ends at 19 on Linux, so the sum is capped: 15 plus a drop of 10 would be expected
    // as 19, not 25.
    EXPECT_EQ(seen.nice, expected > 19 ? 19 : expected);
    os::closeEvent(seen.done);
}

TEST(OsThread, RefusedStartRunsNothing) {
    Seen seen{os::createEvent(false)};
    os::failThreadStarts(1);
    EXPECT_EQ(os::startThread(recordThread, 0, &seen), -1);
    // A body that ran despite the -1 would post within this wait, so the timeout is the expected
    // result.
    EXPECT_FALSE(os::waitEventFor(seen.done, 100));
    EXPECT_EQ(seen.id, 0);
    // Only the next start was refused.
    EXPECT_GT(os::startThread(recordThread, 0, &seen), 0);
    EXPECT_TRUE(os::waitEventFor(seen.done, 10000));
    os::closeEvent(seen.done);
}

void recordPlainly(void* raw) {
    auto* seen = static_cast<Seen*>(raw);
    seen->id = os::threadId();
    seen->nice = os::threadNiceness();
}

// A joinable thread runs at its starter's priority, on a thread of its own,
// and has finished once joinThread returns; a refused one runs nothing.
TEST(OsThread, JoinableThreadRunsAtTheStartersPriorityUntilJoined) {
    Seen seen{nullptr};
    os::JoinableThread* thread = os::startJoinableThread(recordPlainly, &seen);
    ASSERT_NE(thread, nullptr);
    os::joinThread(thread);
    EXPECT_GT(seen.id, 0);
    EXPECT_NE(seen.id, os::threadId());
    EXPECT_EQ(seen.nice, os::threadNiceness());

    Seen refused{nullptr};
    os::failThreadStarts(1);
    EXPECT_EQ(os::startJoinableThread(recordPlainly, &refused), nullptr);
    EXPECT_EQ(refused.id, 0);
    EXPECT_GE(os::processorCount(), 1);
}

} // namespace

// The debug log in a headless session: a worker's line is shown as message
// ids::framework::debugLine by the GUI thread, and the GUI thread may log while a worker
// waits for its box.
#include <atomic>
#include <cstdlib>
#include <future>

#include "fixture.h"
#include "framework/windows/debuglog.h"
#include "tests/framework/testlibrary.h"

namespace {

const char* texts = R"(strings 0x07B4
0x0011 "0@%s@OK@0@"
)";

// Ends the test program when a wait hangs, instead of stopping the run.
struct Watchdog {
    std::atomic<bool> done{false};
    std::thread thread;
    explicit Watchdog(int seconds)
        : thread([this, seconds] {
              for (int i = 0; i < seconds * 100 && !done; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              if (!done) {
                  std::fprintf(stderr, "debug log: deadlock\n");
                  std::_Exit(3);
              }
          }) {}
    ~Watchdog() {
        done = true;
        thread.join();
    }
};

TEST_F(WindowLibTest, AWorkersDebugLineIsShownByTheGuiThread) {
    TestLibrary lib(texts);
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    ASSERT_NE(a, nullptr);
    Watchdog watchdog(20);
    testing::internal::CaptureStderr();
    auto worker = std::async(std::launch::async, [] { debugMessage("worker value %d", 17); });
    // The worker waits for the GUI thread to show its box.
    EXPECT_EQ(worker.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    bool shown = pumpUntil([&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown);
    EXPECT_NE(err.find("worker value 17 [OK]"), std::string::npos) << err;
    EXPECT_EQ(err.find("Debug message:"), std::string::npos) << err;
}

TEST_F(WindowLibTest, TheGuiThreadLogsWhileAWorkerWaitsForItsBox) {
    TestLibrary lib(texts);
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    ASSERT_NE(a, nullptr);
    Watchdog watchdog(20);
    testing::internal::CaptureStderr();
    auto worker = std::async(std::launch::async, [] { debugMessage("from the worker"); });
    ASSERT_EQ(worker.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // The worker's box waits in the queue; the GUI thread's own line must not
    // wait for the worker.
    debugMessage("from the GUI thread");
    bool shown = pumpUntil([&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown);
    EXPECT_NE(err.find("Debug message:: from the GUI thread"), std::string::npos) << err;
    EXPECT_NE(err.find("from the worker [OK]"), std::string::npos) << err;
}

} // namespace

// The pick of a pipe session in the running program ("-b", headless, a pipe
// directory of its own): a QG_POLLOBJ waits in its listening thread, the
// picked name goes to the client there, an empty name is never sent, the
// main thread serves other sessions while the client has not acknowledged,
// and the connection goes on after the acknowledgement. The program ends
// with its last session, its graph window being hidden.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "automation/pipeprotocol.h"
#include "automation/pipeserver.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "platform/os/byteorder.h"
#include "platform/os/pipe.h"
#include "shell/programentry.h"

namespace pipepick_test {

namespace fs = std::filesystem;

namespace {

struct PickRun {
    GraphDocument* document = nullptr; // the session's hidden graph window
    std::thread client;
    int32_t sessionId = 0;
    int16_t emptyName = -1; // 1 when an empty name was taken or sent
    std::string received;
    int32_t otherSessionReply = 0; // served before the acknowledgement
    int32_t afterAck = 0;
} pick;

bool sendRequest(int32_t pipe, int16_t command, const std::string& payload) {
    uint8_t head[6];
    os::storeLe16(head, static_cast<uint16_t>(command));
    os::storeLe32(head + 2, static_cast<uint32_t>(payload.size()));
    return os::writePipeAll(pipe, head, 6) &&
           (payload.empty() || os::writePipeAll(pipe, payload.data(), static_cast<uint32_t>(payload.size())));
}

bool readWhole(int32_t pipe, void* buffer, uint32_t count) {
    auto* at = static_cast<uint8_t*>(buffer);
    for (uint32_t done = 0; done < count;) {
        const int64_t n = os::readPipeSome(pipe, at + done, count - done);
        if (n <= 0) return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

int32_t readInt(int32_t pipe) {
    uint8_t b[4] = {};
    return readWhole(pipe, b, 4) ? static_cast<int32_t>(os::loadLe32(b)) : -100;
}

std::string le32(int32_t v) {
    uint8_t b[4];
    os::storeLe32(b, static_cast<uint32_t>(v));
    return std::string(reinterpret_cast<char*>(b), 4);
}

// A session: the pipe and its id (0 when none could begin).
int32_t beginSession(int32_t* pipe) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (os::openPipeClient(kPipeName, pipe)) {
            if (sendRequest(*pipe, 0, "")) {
                const int32_t id = readInt(*pipe);
                if (id > 0) return id;
            }
            os::closePipeHandle(*pipe);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

void runClient() {
    int32_t pipe = 0;
    pick.sessionId = beginSession(&pipe);
    if (!pick.sessionId) return;
    sendRequest(pipe, 46, le32(pick.sessionId));
    // The click comes while the poll waits: the server takes it once the
    // main thread has run command 46; a click before that sends nothing.
    os::setPipeLimits(pipe, 100, 1 << 20);
    uint8_t count[4];
    bool delivered = false;
    pick.emptyName = 0;
    // A count read: the name's (delivered) or an empty name's (never sent).
    auto tryRead = [&] {
        if (os::readPipeSome(pipe, count, 4) != 4) return false;
        if (os::loadLe32(count) == 0) pick.emptyName = 1;
        return delivered = os::loadLe32(count) != 0;
    };
    for (int i = 0; i < 100 && !delivered; ++i) {
        if (sendPickedObjectName(pick.document, "") != 0) pick.emptyName = 1;
        if (tryRead()) break;
        sendPickedObjectName(pick.document, "Axis \x82");
        tryRead();
    }
    os::setPipeLimits(pipe, 0, 1 << 20);
    if (delivered) {
        std::string name(os::loadLe32(count), '\0');
        if (readWhole(pipe, name.data(), static_cast<uint32_t>(name.size()))) pick.received = name;
        // Before the acknowledgement another session is served.
        int32_t other = 0;
        if (const int32_t id = beginSession(&other)) {
            sendRequest(other, 19, le32(id) + le32(12345) + std::string(2, '\0'));
            pick.otherSessionReply = readInt(other);
            sendRequest(other, 1, le32(id) + std::string(2, '\0'));
            os::closePipeHandle(other);
        }
        os::writePipeAll(pipe, "\0\0\0\0", 4);
        sendRequest(pipe, 19, le32(pick.sessionId) + le32(12345) + std::string(2, '\0'));
        pick.afterAck = readInt(pipe);
    }
    sendRequest(pipe, 1, le32(pick.sessionId) + std::string(2, '\0'));
    os::closePipeHandle(pipe);
}

// A hidden graph window owned by the first session, and the client.
void startClient() {
    QplWindow* frame = openGraphWindow("", 0, 1, 0, 1, 0, 0);
    pick.document = frame ? graphDocumentOf(frame) : nullptr;
    if (pick.document) pick.client = std::thread(runClient);
}

constexpr ProgramHooks kHooks{.afterStart = nullptr, .beforeLoop = startClient};

TEST(PipePick, ThePickedNameGoesToThePollingSessionFromItsListeningThread) {
    const fs::path dir = fs::temp_directory_path() / ("qavo-pick-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    ::unsetenv("DISPLAY");
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    char program[] = "qavo";
    char batch[] = "-b";
    char* argv[] = {program, batch, nullptr};
    // The program ends with the client's last session (its window is hidden).
    EXPECT_EQ(runProgram(2, argv, &kHooks), 0);
    // The pipe folder goes with the scratch folder: later tests use their own.
    ::unsetenv("XDG_RUNTIME_DIR");
    if (pick.client.joinable()) pick.client.join();
    ASSERT_NE(pick.document, nullptr);
    EXPECT_EQ(pick.sessionId, 1);
    EXPECT_EQ(pick.emptyName, 0) << "an empty name is never sent";
    EXPECT_EQ(pick.received, "Axis \x82");
    EXPECT_EQ(pick.otherSessionReply, -5) << "the main thread served another session before the acknowledgement";
    EXPECT_EQ(pick.afterAck, -5) << "the connection goes on after the acknowledgement";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace

} // namespace pipepick_test

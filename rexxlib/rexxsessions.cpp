// The table of live sessions: ordered by number, since numbers only grow.
#include "rexxlib/rexxsessions.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "rpcclient/qavorpc.h"

namespace {

// Hands out numbers for open client sessions and finds the sessions again, all under one mutex.
// addRexxSession appends with a rising number, which keeps the vector sorted for findLive's binary
// search, and erasing in takeRexxSession keeps that order. An iterator from findLive is valid only
// while tableLock is held.
struct LiveSession {
    int32_t handle;
    PipeClientSession* session;
};

// The highest number a script can type back (nine digits).
constexpr int32_t kLastHandle = 999999999;

std::mutex tableLock;
std::vector<LiveSession> liveSessions;
int32_t lastHandle = 0;

std::vector<LiveSession>::iterator findLive(int32_t handle) {
    auto at = std::lower_bound(liveSessions.begin(), liveSessions.end(), handle,
                               [](const LiveSession& l, int32_t h) { return l.handle < h; });
    return at != liveSessions.end() && at->handle == handle ? at : liveSessions.end();
}

} // namespace

int32_t addRexxSession(PipeClientSession* s) {
    if (!s) return 0;
    {
        std::lock_guard<std::mutex> hold(tableLock);
        if (lastHandle < kLastHandle) {
            liveSessions.push_back(LiveSession{++lastHandle, s});
            return lastHandle;
        }
    }
    // Reached only when the numbers are used up. The lock is already released, so the pipe write
    // does not hold up other lookups.
    QS_ENDSESSION(s, 0);
    return 0;
}

PipeClientSession* findRexxSession(int32_t handle) {
    std::lock_guard<std::mutex> hold(tableLock);
    const auto at = findLive(handle);
    return at == liveSessions.end() ? nullptr : at->session;
}

PipeClientSession* takeRexxSession(int32_t handle) {
    std::lock_guard<std::mutex> hold(tableLock);
    const auto at = findLive(handle);
    if (at == liveSessions.end()) return nullptr;
    PipeClientSession* s = at->session;
    liveSessions.erase(at);
    return s;
}

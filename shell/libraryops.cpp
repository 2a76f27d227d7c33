// The library windows' operations table and the saved-file announcement.
#include "shell/libraryops.h"

#include <cstdint>
#include <vector>

#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"

namespace {

const LibraryWindowOps* libraryWindowOps = nullptr;

// The framework message that tells library windows of a saved graph file.
constexpr int32_t kGraphFileSavedMessage = 282;

} // namespace

void setLibraryWindowOps(const LibraryWindowOps* ops) { libraryWindowOps = ops; }
const LibraryWindowOps* getLibraryWindowOps() { return libraryWindowOps; }

void announceSavedGraphFile(const char* path) {
    if (!path) return;
    // Collected first: a window may go away while it handles the message.
    std::vector<QplWindow*> targets;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if ((w->kindCode == kSymbolLibraryWindowKind || w->kindCode == kGraphicsLibraryWindowKind) && w->visible)
            targets.push_back(w);
    for (QplWindow* w : targets)
        if (indexOfWindow(w) >= 0) sendWindowMessage(w, kGraphFileSavedMessage, reinterpret_cast<intptr_t>(path), 0);
}

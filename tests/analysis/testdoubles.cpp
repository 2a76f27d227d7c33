// The analysis tests' view of the shared recorder of boxes and debug lines
// (tests/support).
#include "tests/analysis/testdoubles.h"

#include "tests/support/messagebox_double.h"

namespace testdoubles {

std::vector<StringId> alerts() { return shownMessageIds(); }

std::vector<std::string> debugLines() { return shownDebugLines(); }

void clear() {
    clearShownMessages();
    clearDebugLines();
}

} // namespace testdoubles

// QGF saves killed at random moments: the graph file is always whole, its
// backup always there, and the next start leaves no work file behind.
#include <gtest/gtest.h>

#include <string>

#include "editing_fixture.h"
#include "graph/editor/graphsave.h"
#include "graph/model/graphprefs.h"
#include "tests/support/killedsaves.h"

namespace {

class GraphKilledSaveTest : public EditingTest {
protected:
    KilledSaveFolders folders;
    void TearDown() override {
        graphPreferences() = GraphPreferences{};
        EditingTest::TearDown();
    }
};

TEST_F(GraphKilledSaveTest, AKilledSaveLeavesTheGraphWholeItsBackupAndNoWorkFile) {
    graphPreferences().makeBackups = 1;
    // About 120 KB of rectangles.
    for (int32_t i = 0; i < 2000; ++i) {
        const int32_t x = (i % 100) * 2000, y = (i / 100) * 2000;
        addRect(x, y, x + 1000, y + 1000);
    }
    const std::string target = folders.docs() + "/PLAN.QGF";
    runKilledSaves(
        folders, target,
        [&](int version) {
            if (version == 1) addRect(-5000, -5000, -4000, -4000);
            return saveGraphDocument(d, target.c_str(), 0, 0) == 1;
        },
        100, 144u);
}

} // namespace

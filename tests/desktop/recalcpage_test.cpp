// The settings form of a graph file's recalculate flag played on the headless
// presenter as the user meets it: the check box shows the stored flag and
// stores it at every click, Undo goes back to the flag before the last change
// only, Default turns it off, Close and Esc end the form, and a flag that
// cannot be stored is said in a message and not shown as stored.
#include "desktop/recalcpage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "desktop/recalcflags.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "resources/stringids.h"
#include "tests/desktop/desktop_scratch.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace {

namespace ri = recalcpageitem;
using Step = std::function<void(QplForm*)>;

Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}

class RecalcPage : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("DISPLAY");
        installScreenDriver();
        initVgcDrivers();
        ASSERT_EQ(initWindowLibrary("qavo-desktop-test"), 1);
        const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
        ASSERT_EQ(openResLib(lib.c_str()), 1) << lib;
        installMessageRecorder();
        clearShownMessages();
    }
    void TearDown() override {
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
    }
    // Each look at the form notes the check box and the stored flag.
    Step look(std::vector<std::pair<bool, int16_t>>* seen) {
        return [this, seen](QplForm* f) {
            seen->emplace_back(isFormItemChecked(f, ri::recalculate) != 0, queryRecalcFlag(file));
        };
    }
    int16_t run(std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return runRecalcPage(file); });
    }
    DesktopScratch scratch;
    const std::string file = "/home/u/Grafik \x84.qgf"; // code page 850
};

TEST_F(RecalcPage, ClicksStoreUndoGoesBackOneChangeDefaultTurnsItOff) {
    std::vector<std::pair<bool, int16_t>> seen;
    ASSERT_EQ(
        run({look(&seen), click(ri::recalculate), look(&seen), click(ri::recalculate), look(&seen), click(ri::undo),
             look(&seen), click(ri::standard), look(&seen), click(ri::undo), look(&seen), click(ri::close)}),
        1);
    const std::vector<std::pair<bool, int16_t>> expected{
        {false, 0}, // a file without a line: off
        {true, 1},  // stored at the click
        {false, 0}, // the second click
        {true, 1},  // Undo: the flag before the second click only
        {false, 0}, // Default: off
        {true, 1},  // Undo after Default: on again
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(queryRecalcFlag(file), 1) << "the form leaves the flag stored";
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(RecalcPage, TheFormShowsTheStoredFlagAndEscEndsIt) {
    ASSERT_EQ(setRecalcFlag(file, 1), 1);
    std::vector<std::pair<bool, int16_t>> seen;
    ASSERT_EQ(run({look(&seen), [](QplForm*) { win::test::queueKey(win::vk::esc); }}), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(true, int16_t{1}));
    EXPECT_EQ(queryRecalcFlag(file), 1);
}

// A settings directory that cannot be made (a file stands where it would
// be): the click says the flag was not written, and the box stays clear.
TEST_F(RecalcPage, AFlagThatCannotBeStoredIsSaidAndNotShown) {
    const std::string blocked = scratch.config("blocked");
    std::ofstream(blocked) << "a file, not a folder";
    ::setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    std::vector<std::pair<bool, int16_t>> seen;
    ASSERT_EQ(run({click(ri::recalculate), look(&seen), click(ri::close)}), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].first) << "the box shows the flag kept";
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::fileNotWritten});
}

} // namespace

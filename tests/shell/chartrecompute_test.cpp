// Recomputing a line chart of 100,000 points on a page of 10,000 other
// elements, repaint of the whole view included, in the started program:
// the chart's elements come back whole and the rectangles stay, within a
// bound that the sanitizer build keeps (the release figure is in the
// README's performance notes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "crowdedchart.h"
#include "shell/startup.h"
#include "tests/support/cputime.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

TEST(ChartRecompute, ALineChartOfHundredThousandPointsAmongTenThousandElementsIsRecomputedInTime) {
    const fs::path dir = fs::temp_directory_path() / ("qavo-recompute-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    ::unsetenv("DISPLAY");
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ASSERT_EQ(startProgram(), 1);
    installMessageRecorder();
    clearShownMessages(); // what a test before this one was shown
    crowdedchart::CrowdedPage page;
    const bool made = crowdedchart::makeCrowdedPage(&page);
    EXPECT_TRUE(made);
    if (made) {
        EXPECT_EQ(crowdedchart::whatIsWrong(&page), "") << "as made";
        // CPU time, so that a loaded machine does not fail a linear recalculation.
        const double start = testsupport::processCpuSeconds();
        crowdedchart::recomputeAndRepaint(&page);
        const double seconds = testsupport::processCpuSeconds() - start;
        EXPECT_EQ(crowdedchart::whatIsWrong(&page), "") << "recomputed";
        for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
        // The goal is one second in the release build; the sanitizers cost
        // about ten times that.
        EXPECT_LT(seconds, 20.0);
        std::printf("recomputed and repainted in %.3f s CPU\n", seconds);
    }
    crowdedchart::closeCrowdedPage(&page);
    endProgram();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// The started program on the x11 presenter of an X server (the tests run
// under xvfb-run), with the connection to that server through which the
// tests look at the program's window and send it real input.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/win/system.h"
#include "tests/shell/chartscenario.h"

// Xlib last: it defines macros that clash with names above.
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>

class ChartScenarioX11 : public chartscenario::ChartScenario {
protected:
    Display* x = nullptr;
    ::Window qavo = 0; // the presenter's window

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
        // The server may still be resetting after the last test's
        // connections closed.
        for (int tries = 0; tries < 50 && !(x = XOpenDisplay(nullptr)); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_NE(x, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
        ChartScenario::SetUp();
        ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
        qavo = x11test::waitForViewableQavo(x);
        ASSERT_NE(qavo, 0u);
    }
    void TearDown() override {
        ChartScenario::TearDown();
        if (x) XCloseDisplay(x);
    }
};

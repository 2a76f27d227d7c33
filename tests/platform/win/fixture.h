// A headless window system for each test, and a class whose procedure
// records the messages it gets.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/window.h"

struct Recorded {
    win::Hwnd hwnd;
    uint32_t msg;
    win::MsgParam mp1, mp2;
};

// Messages recorded by the "rec" class, in order.
std::vector<Recorded>& recorded();
// Message numbers the window got, in order, restricted to `only` when not empty.
std::vector<uint32_t> messagesOf(win::Hwnd hwnd, const std::vector<uint32_t>& only = {});
win::MsgResult recordingProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2);

class WinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A "rec" window; parent 0 is the desktop.
    win::Hwnd makeWindow(win::Hwnd parent, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t style = win::ws::visible, uint16_t id = 0);
};

// A started window library on the headless presenter with a main window, and
// a handler that records what reaches it.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "platform/win/test.h"

struct Received {
    QplWindow* window;
    int32_t msg;
    intptr_t mp1, mp2;
    QplMouseEvent mouse; // messages 3 and 13
    QplKeyEvent key;     // message 4
    Rect rect;           // messages 2 and 27
    bool inGuiThread;
};

// What the recording handler answers: per message number, else 1.
struct Answers {
    int32_t hideQuery = 1;
    int32_t command = 0;
    int32_t commandState = 1;
};

class WindowLibTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A document window (type 1) with the recording handler, shown with its
    // client at the rectangle (top-down desktop coordinates).
    QplWindow* openDocument(const char* title, Rect client, uint32_t style = 0x1 | 0x10 | 0x400);
    // Messages of a window, in order, optionally only those listed.
    std::vector<int32_t> messagesOf(const QplWindow* w, std::vector<int32_t> only = {}) const;
    std::vector<Received> received(const QplWindow* w, int32_t msg) const;
    void clearReceived();
    // A point of a client, top-down, as a desktop point for win::test.
    win::Point onClient(const QplWindow* w, int32_t x, int32_t y) const;
    // Pumps the GUI thread until done(); false when that takes more than 30
    // seconds of the clock (a generous bound: a loaded machine may starve a
    // worker for a while, and a passing test never waits that long).
    template <class F>
    bool pumpUntil(F done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            win::test::processPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    QplWindow* main = nullptr;
};

int32_t recordingHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2);
Answers& answers();
std::vector<Received>& log();

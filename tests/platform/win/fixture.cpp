/*
 * Gives each test a headless 640 by 480 window system and logs what windows of class "rec"
 * receive. recordingProc appends to one static list, and messagesOf filters it by window and
 * message number. SetUp empties that list first, so nothing from an earlier test remains.
 */
#include "fixture.h"

#include "platform/win/paint.h"

std::vector<Recorded>& recorded() {
    static std::vector<Recorded> list;
    return list;
}

std::vector<uint32_t> messagesOf(win::Hwnd hwnd, const std::vector<uint32_t>& only) {
    std::vector<uint32_t> out;
    for (const Recorded& r : recorded()) {
        if (r.hwnd != hwnd) continue;
        if (!only.empty() && std::find(only.begin(), only.end(), r.msg) == only.end()) continue;
        out.push_back(r.msg);
    }
    return out;
}

win::MsgResult recordingProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    // Logged before the default handling, so messages sent during that handling come later in the
    // list.
    recorded().push_back({hwnd, msg, mp1, mp2});
    return win::defWindowProc(hwnd, msg, mp1, mp2);
}

void WinTest::SetUp() {
    recorded().clear();
    ASSERT_TRUE(win::initWindowSystem(win::PresenterKind::headless, 640, 480));
    ASSERT_TRUE(win::registerClass("rec", recordingProc, 0, 2));
}

void WinTest::TearDown() {
    win::termWindowSystem();
    recorded().clear();
}

win::Hwnd WinTest::makeWindow(win::Hwnd parent, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t style,
                              uint16_t id) {
    return win::createWindow(
        {.parent = parent, .className = "rec", .style = style, .x = x, .y = y, .cx = cx, .cy = cy, .id = id});
}

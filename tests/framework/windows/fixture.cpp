/*
 * Runs each window test against a freshly started library and keeps a log of the messages its
 * windows get. SetUp empties the log, restores the default answers and creates the main window;
 * recordingHandler then appends each message before answering it from the shared Answers. Tests
 * read the log back filtered by window and message, and TearDown stops the library before the log
 * is emptied.
 */
#include "fixture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win/sysvalues.h"

namespace {
std::thread::id guiThread;
} // namespace

std::vector<Received>& log() {
    static std::vector<Received> l;
    return l;
}

Answers& answers() {
    static Answers a;
    return a;
}

int32_t recordingHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    Received r{w, msg, mp1, mp2, {}, {}, {}, std::this_thread::get_id() == guiThread};
    // mp1 is a pointer for these messages, so the event is copied: the log is read long after the
    // call.
    if (msg == qplmsg::mouseButton || msg == qplmsg::mouseMove) r.mouse = *reinterpret_cast<QplMouseEvent*>(mp1);
    if (msg == qplmsg::key) r.key = *reinterpret_cast<QplKeyEvent*>(mp1);
    if (msg == qplmsg::paint || msg == qplmsg::beforePaint) r.rect = *reinterpret_cast<Rect*>(mp1);
    log().push_back(r);
    switch (msg) {
        case qplmsg::hideQuery: return answers().hideQuery;
        case qplmsg::command: return answers().command;
        case qplmsg::commandState: return answers().commandState;
        // The sum shows the sender that both parameters arrived: 2 and 3 give 5.
        case 300: return static_cast<int32_t>(mp1 + mp2);
        default: return 1;
    }
}

void WindowLibTest::SetUp() {
    ::unsetenv("DISPLAY");
    log().clear();
    answers() = Answers{};
    // Set before createWindow, whose messages may already reach the handler and be compared with
    // it.
    guiThread = std::this_thread::get_id();
    ASSERT_EQ(initWindowLibrary("qavo-test"), 1);
    main = createWindow(nullptr, 0, qpltype::main, 0, "main", recordingHandler, nullptr, 1);
    ASSERT_NE(main, nullptr);
}

void WindowLibTest::TearDown() {
    termWindowLibrary();
    log().clear();
}

QplWindow* WindowLibTest::openDocument(const char* title, Rect client, uint32_t style) {
    QplWindow* w = createWindow(nullptr, style, qpltype::document, 7, title, recordingHandler, nullptr, 0);
    if (w) showWindow(w, &client);
    win::test::processPending();
    return w;
}

std::vector<int32_t> WindowLibTest::messagesOf(const QplWindow* w, std::vector<int32_t> only) const {
    std::vector<int32_t> out;
    for (const Received& r : log())
        if (r.window == w && (only.empty() || std::find(only.begin(), only.end(), r.msg) != only.end()))
            out.push_back(r.msg);
    return out;
}

std::vector<Received> WindowLibTest::received(const QplWindow* w, int32_t msg) const {
    std::vector<Received> out;
    for (const Received& r : log())
        if (r.window == w && r.msg == msg) out.push_back(r);
    return out;
}

void WindowLibTest::clearReceived() { log().clear(); }

win::Point WindowLibTest::onClient(const QplWindow* w, int32_t x, int32_t y) const {
    int16_t width, height;
    getWindowSize(const_cast<QplWindow*>(w), &width, &height);
    // Flips y from top-down to bottom-up: in a client 150 high, y 0 becomes 149.
    return win::test::toDesktop(w->clientHwnd, {x, height - 1 - y});
}

// Message boxes in the GUI thread, and the requests of other threads.
#include "framework/windows/messageboxrun.h"

#include <cstdio>
#include <string>

#include "framework/windows/crossthread.h"
#include "framework/resources/messagetext.h"
#include "framework/windows/windowstate.h"
#include "platform/win/msgbox.h"
#include "platform/win/pointer.h"
#include "platform/win/system.h"

namespace {

// A message box asked for by another thread.
struct MessageRequest {
    int16_t kind;
    const char* text;
    const char* buttons;
    int16_t defaultButton;
};

int16_t showLaidOut(const MessageBoxLayout& layout, win::Hwnd owner) {
    std::string text;
    for (const std::string& line : layout.lines) text += (text.empty() ? "" : "\n") + line;
    const char* title = windowLibrary().programName;
    int32_t r = win::labelledMessageBox(owner, text, title, layout.labels, layout.defaultButton, layout.escButton);
    if (r == win::mbid::error) return -1;
    if (r < 0) return messageBoxResult(layout, -1);
    return messageBoxResult(layout, static_cast<int16_t>(r + 3));
}

int16_t runInGuiThread(const char* text, const char* buttons, int16_t defaultButton) {
    MessageBoxLayout layout;
    if (!layoutMessageBox(text, defaultButton, buttons, layout)) return -1;
    ArrowPointer arrow;
    return showLaidOut(layout, 0);
}

} // namespace

ArrowPointer::ArrowPointer() : before(win::isGuiThread() ? win::queryPointer() : 0) {
    if (win::isGuiThread()) win::setPointer(win::sptr::arrow);
}

ArrowPointer::~ArrowPointer() {
    if (before && win::isGuiThread()) win::setPointer(before);
}

void playWarningTone() {
    // The window system has no tone yet; the box itself still shows.
}

void answerMessageBoxRequest(void* request, int32_t* result) {
    auto* r = static_cast<MessageRequest*>(request);
    *result = runInGuiThread(r->text, r->buttons, r->defaultButton);
}

int16_t runMessageText(int16_t kind, const char* text, const char* buttons, int16_t defaultButton) {
    if (isGuiThread() || !win::isWindowSystemRunning()) return runInGuiThread(text, buttons, defaultButton);
    MessageRequest request{kind, text, buttons, defaultButton};
    QplWindow* target = lastActiveForOtherThreads();
    if (!target) return runInGuiThread(text, buttons, defaultButton);
    return static_cast<int16_t>(askGuiThreadForBox(target, &request));
}

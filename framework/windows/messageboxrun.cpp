// Message boxes in the GUI thread, and the requests of other threads: the
// laid-out box becomes a form of 31 items, run modally with its default
// button focused.
#include "framework/windows/messageboxrun.h"

#include <cstdio>
#include <string>

#include "framework/resources/messagetext.h"
#include "framework/resources/reslib.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/form.h"
#include "framework/windows/pointers.h"
#include "framework/windows/windowstate.h"
#include "platform/win/msgbox.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/tone.h"
#include "platform/win/unattended.h"

namespace {

// Form flags of the box: titled, with the flag cleared after the run.
constexpr int16_t kBoxFormFlags = 0x15;
constexpr int16_t kRunFlag = 0x10;
constexpr int32_t kTonePitch = 1380, kToneDuration = 100;

// A message box asked for by another thread.
struct MessageRequest {
    int16_t kind;
    const char* text;
    const char* buttons;
    int16_t defaultButton;
};

std::string joinedLines(const MessageBoxLayout& layout) {
    std::string text;
    for (const std::string& line : layout.lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Without a display, in an unattended run, or headless with no scripted
// input waiting, the box
// answers its default button at once and its text goes to the log.
bool answersAtOnce() {
    if (!win::isWindowSystemRunning() || win::areBoxesUnattended()) return true;
    return win::activePresenter() == win::PresenterKind::headless && !win::hasPendingInput();
}

int16_t answerAtOnce(const MessageBoxLayout& layout) {
    int16_t def = layout.defaultButton;
    if (def < 0 || def >= static_cast<int16_t>(layout.labels.size())) def = 0;
    win::logMessageBox(joinedLines(layout), windowLibrary().programName, layout.labels[static_cast<size_t>(def)]);
    return def;
}

int16_t runBoxForm(MessageBoxLayout& layout) {
    int16_t charHeight = resLibCharHeight();
    for (QplFormItem& item : layout.items) scaleFormItem(&item, charHeight);
    QplForm form{};
    form.flags = kBoxFormFlags;
    if (!openFormTemplate(&form, layout.items, nullptr, nullptr)) return -1;
    int16_t focus = static_cast<int16_t>(3 + layout.defaultButton);
    if (layout.defaultButton < 0 || layout.defaultButton >= static_cast<int16_t>(layout.labels.size())) focus = -1;
    int16_t item = runForm(&form, focus);
    form.flags &= static_cast<int16_t>(~kRunFlag);
    destroyFormWindows(&form);
    return messageBoxResult(layout, item >= 3 && item <= 7 ? item : -1);
}

int16_t runInGuiThread(const char* text, const char* buttons, int16_t defaultButton) {
    MessageBoxLayout layout;
    if (!layoutMessageBox(text, defaultButton, buttons, layout)) return -1;
    if (answersAtOnce()) return answerAtOnce(layout);
    ArrowPointer arrow;
    return runBoxForm(layout);
}

} // namespace

ArrowPointer::ArrowPointer() : before(win::isGuiThread() ? currentPointerShape() : -1) {
    if (before >= 0) setPointer(0);
}

ArrowPointer::~ArrowPointer() {
    if (before >= 0 && win::isGuiThread()) setPointer(static_cast<int16_t>(before));
}

void playWarningTone() { win::beep(kTonePitch, kToneDuration); }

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

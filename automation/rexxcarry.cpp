// The window that runs the interpreter's calls in the GUI thread.
#include "automation/rexxcarry.h"

#include <atomic>

#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/window.h"

namespace {

constexpr const char* kCarrierClass = "QavoMacroCarrier";
// mp1 the work, mp2 its context.
constexpr uint32_t kRunWork = win::msg::firstPrivate;
// Only wakes the loop that waits for the macro.
constexpr uint32_t kWake = win::msg::firstPrivate + 1;

// Global: the carrier of the running macro (macros run one at a time), read
// by the interpreter's thread.
std::atomic<win::Hwnd> carrier{0};

win::MsgResult carrierProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    switch (msg) {
        case kRunWork: reinterpret_cast<void (*)(void*)>(mp1)(reinterpret_cast<void*>(mp2)); return 1;
        case kWake: return 0;
        default: return win::defWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

bool openMacroCarrier() {
    if (!win::isWindowSystemRunning() || !win::isGuiThread()) return false;
    // The class lives as long as the window system; it is registered again
    // when the window system starts anew.
    if (!win::classProc(kCarrierClass)) win::registerClass(kCarrierClass, carrierProc, 0, 0);
    carrier = win::createWindow({.className = kCarrierClass});
    return carrier != 0;
}

void closeMacroCarrier() {
    const win::Hwnd hwnd = carrier.exchange(0);
    if (hwnd) win::destroyWindow(hwnd);
}

void wakeMacroCarrier() {
    const win::Hwnd hwnd = carrier;
    // A full queue holds messages the GUI thread is taking, and it looks at
    // the macro after each of them.
    if (hwnd) win::postMessage(hwnd, kWake, 0, 0);
}

bool carryToGuiThread(void (*work)(void* context), void* context) {
    const win::Hwnd hwnd = carrier;
    if (!hwnd || win::isGuiThread()) {
        work(context);
        return true;
    }
    return win::sendMessage(hwnd, kRunWork, reinterpret_cast<win::MsgParam>(work),
                            reinterpret_cast<win::MsgParam>(context)) == 1;
}

// State shared by the window system's own files; never included above
// platform/win.
#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/gpi/region.h"
#include "platform/gpi/surface.h"
#include "platform/win/input_event.h"
#include "platform/win/presenter.h"
#include "platform/win/system.h"
#include "platform/win/window.h"

namespace win {

struct WindowClass {
    std::string name;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    int32_t words = 0;
};

// One window. Owned by System::windows; freed when destroyed.
struct Window {
    Hwnd hwnd = 0;
    const WindowClass* cls = nullptr;
    WindowProc proc = nullptr;
    Window* parent = nullptr;
    Hwnd owner = 0;
    std::vector<Window*> children; // topmost first
    uint32_t style = 0;
    uint16_t id = 0;
    std::string text;
    int32_t x = 0, y = 0, cx = 0, cy = 0; // in the parent, bottom-up
    std::vector<MsgParam> words;
    gpi::Region update; // invalid part, window coordinates
    bool erase = false; // the update region wants its background erased
    // When a paint was last asked of it (never: the epoch).
    std::chrono::steady_clock::time_point paintedAt{};
    uint32_t updatesTaken = 0; // counts the paints that took the update region
    bool destroying = false;
    Hwnd focusSaved = 0; // top-level windows: focus to give back on activation
    Bounds restore;      // minimized or maximized frames: bounds to restore
};

struct Timer {
    Hwnd hwnd = 0;
    uintptr_t id = 0;
    uint32_t interval = 0;
    std::chrono::steady_clock::time_point due;
};

struct System {
    std::atomic<bool> running{false};
    std::thread::id guiThread;
    PresenterKind presenterKind = PresenterKind::headless;
    const PresenterOps* presenter = nullptr;
    std::chrono::steady_clock::time_point start;
    gpi::Surface* surface = nullptr;
    Window* desktop = nullptr;
    std::unordered_map<Hwnd, std::unique_ptr<Window>> windows; // changed under handleMutex
    std::mutex handleMutex;
    uintptr_t nextHandle = 0x10000;
    std::vector<std::unique_ptr<WindowClass>> classes;
    // Input state.
    Hwnd focus = 0, active = 0, capture = 0;
    Hwnd keyGrab = 0; // the menu in use takes every key meanwhile
    Point pointerPos;
    uint16_t shiftState = 0;
    Hwnd lastClickWindow = 0;
    int lastClickButton = 0;
    uint32_t lastClickTime = 0;
    Point lastClickPos;
    Hwnd lastMouseWindow = 0;
    std::deque<InputEvent> input;
    std::vector<Timer> timers;
    Pointer pointer = 0;
    // Painting.
    bool paintPending = false;
    gpi::Region damage; // desktop area drawn since the last present
    int paintDepth = 0;
    // Counts the changes of where windows show: creation, destruction, moves,
    // sizes, z-order and visibility.
    uint64_t layoutGeneration = 0;
};

System& sys();
// The window of a handle; null when invalid. GUI thread.
Window* windowOf(Hwnd hwnd);
// Calls the window's procedure; 0 when the handle is invalid.
MsgResult callProc(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2);
// The window's lower-left corner on the desktop.
Point desktopOrigin(const Window* w);
Bounds desktopBounds(const Window* w);
// Visible: the window and all its ancestors have ws::visible.
bool isShowing(const Window* w);
bool isEnabledChain(const Window* w);
// The child of the desktop that holds `w` (w itself when it is one); null for the desktop.
Window* topLevelOf(Window* w);
// Links `w` into the children of `parent` behind the sibling `behind`
// (kHwndTop, kHwndBottom, or a sibling; an unknown one means the top).
void insertChild(Window* parent, Window* w, Hwnd behind);
// Takes `w` out of its parent's children.
void unlinkChild(Window* w);

// Painting (paint.cpp).
// The part of the desktop where the window's own pixels show (desktop coordinates).
gpi::Region visibleRegion(const Window* w, bool clipChildren);
// Invalidates every showing window over the desktop area (desktop coordinates).
void invalidateDesktopArea(const gpi::Region& area);
void invalidateWindowArea(Window* w, const gpi::Region& area, bool children);
// Drops the update regions of a window and its descendants.
void discardUpdates(Window* w);
// Finds a window with a pending update, bottom-most and outer-most first,
// among those last painted before `paintedBefore`.
Hwnd findWindowToPaint(
    Hwnd filter, std::chrono::steady_clock::time_point paintedBefore = std::chrono::steady_clock::time_point::max());
void addDamage(const gpi::Region& desktopArea);
void presentDamage();

// Input (input.cpp).
bool translateInput(const InputEvent& e, Message& m);
void forgetWindowInput(Window* w);

// Accelerators, menu mode and help keys (accel.cpp): what a translated key
// message becomes before it is dispatched.
void translateSystemKeys(Message& m);
void forgetAccelWindow(Hwnd hwnd);

// The tone (tone.cpp): sounds at once in the GUI thread; other threads send
// kToneRequestMessage (mp1 frequency, mp2 duration) to the desktop window.
constexpr uint32_t kToneRequestMessage = msg::firstInternal + 4;
void soundTone(int32_t frequency, int32_t duration);

// Timers (timer.cpp).
bool takeDueTimer(Message& m, Hwnd filter, bool remove);
int msUntilNextTimer();
void dropTimers(Hwnd hwnd);

// Queue (queue.cpp).
void initQueue();
void termQueue();
void wakeGuiThread();

// Frames and controls (frame.cpp, titlebar.cpp, ...): class registration.
bool registerSystemClasses();

} // namespace win

namespace win {
const WindowClass* lookupClass(std::string_view name);
} // namespace win

namespace win {
// Gives the desktop a new size (the x11 presenter follows its window): the
// image is made anew, everything repaints, top-level windows hear
// msg::sysValueChanged. GUI thread.
bool resizeDesktop(int32_t w, int32_t h);
} // namespace win

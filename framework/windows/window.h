// The window library: window records bound to one handler each, their
// registry, creation, showing, hiding and destruction, named window classes,
// form control kinds, and the library's start and end. Everything here runs
// in the GUI thread except sendWindowMessage, postWindowMessage and
// postInvalidateWindow (framework/crossthread.h, framework/canvas.h).
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "framework/windows/windowmessages.h"
#include "platform/win/types.h"

struct QplWindow;
struct QplForm;

// A window's handler: (window, message, mp1, mp2) -> answer. GUI thread only.
using QplWindowHandler = int32_t (*)(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);
using QplMenuHelpCallback = int16_t (*)(int16_t menuItemId);

// Window types (field `type`).
namespace qpltype {
constexpr int16_t main = 0;     // the one main window: never visible, owns the program's commands
constexpr int16_t document = 1; // frame on the desktop
constexpr int16_t control = 2;  // frame inside a form's client
constexpr int16_t inner = 3;    // document frame inside another window's client
constexpr int16_t plain = 4;    // one plain child window
constexpr int16_t named = 5;    // window of a named class
} // namespace qpltype

// Style bits (field `style`).
namespace qplstyle {
constexpr uint32_t titled = 0x1;      // document windows: title bar, system menu, icon
constexpr uint32_t miniTitle = 0x2;   // class windows: mini title strip, floating palette
constexpr uint32_t classTitle1 = 0x4; // class windows: title bar
constexpr uint32_t classTitle2 = 0x8;
constexpr uint32_t sizing = 0x10; // sizing border, minimize and maximize
constexpr uint32_t hScroll = 0x20;
constexpr uint32_t vScroll = 0x40;
constexpr uint32_t shellPos = 0x80;
constexpr uint32_t bottom = 0x200;
constexpr uint32_t paintPs = 0x400; // a presentation space for each paint
constexpr uint32_t thumbTrack = 0x800;
constexpr uint32_t modal = 0x1000;
constexpr uint32_t saveBits = 0x2000;
constexpr uint32_t bare = 0x8000; // no system menu, min/max, task list, icon
} // namespace qplstyle

// One window. Allocated zeroed and freed by the library: it lives from
// createWindow until its system window is destroyed. Other subsystems read and
// write many fields directly; the canvas fields are described in
// framework/canvas.h.
struct QplWindow {
    void* userData;
    QplWindow* classParent;
    QplWindow* classOwner;
    QplForm* parentForm;
    int16_t id;
    int16_t kindCode;
    int16_t type;
    uint32_t style;
    int16_t visible;
    int32_t classIndex;
    Rect hScrollArea;
    Rect vScrollArea;
    Rect view;
    Rect client;
    int32_t minClientWidth, minClientHeight;
    int32_t scrollX, scrollY, canvasWidth, canvasHeight;
    int16_t snapToSteps;
    int32_t stepX, stepY, lineStepX, lineStepY;
    char title[1026];
    DynArray contexts; // graphics contexts (pointers) drawing into the window
    int32_t undoBytes, undoKeepSteps, undoBudget, undoPos;
    DynArray undoList;
    QplWindowHandler handler;
    QplWindowHandler overrideHandler;
    QplMenuHelpCallback menuHelpCallback;
    int16_t helpPanel;
    int16_t captured;
    DynArray attachedForms; // QplForm pointers
    DynArray attachFlags;   // int16 attach flags of each attached form
    DynArray menuCommands;  // int16 command ids of the window's menu
    int16_t busy;
    void* menu; // the menu tree of the window (menus)
    win::Hwnd frameHwnd;
    win::Hwnd classFrameClient, classMiniTitle;
    win::Hwnd classHwnd;
    win::Hwnd ownerHwnd;
    win::Hwnd hasMenu;
    int16_t windowSubmenuId, windowMenuBase, recentMenuBase;
    // Menu and accelerators (framework/windows/menus.h): the accelerator block
    // {int16 count, int16 0} then 6-byte entries, its count and table; the
    // built menu template; the undo item's shown text id (the undo item id
    // is recentMenuBase), the redo item id and its shown text id.
    void* accelerators;
    int16_t accelCount;
    uintptr_t accelTable;
    void* menuTemplate;
    int32_t undoTextId;
    int16_t redoMenuId;
    int32_t redoTextId;
    win::Hwnd clientHwnd;
    void* ps;          // long-lived presentation space of the screen driver, or null
    int16_t minimized; // the frame is minimized (document frames)
    // Document frames: the session that owns the window (0 the interactive
    // user, -1 and -2 program-internal owners, above 0 a pipe session).
    int32_t ownerTag;
};

// Named-class registry row.
struct QplClassEntry {
    int32_t index;
    QplWindowHandler handler;
    char name[132];
};

// Form control kind registry row.
struct QplKindHandler {
    int16_t kind;
    QplWindowHandler handler;
};

// Creates a window record with its system windows and sends message 16. For
// type 2 `parent` is the QplForm. Null after a message box on failure.
QplWindow* createWindow(void* parent, uint32_t style, int16_t type, int16_t kindCode, const char* title,
                        QplWindowHandler handler, void* userData, int16_t id);
// A window of a class registered with registerWindowClass; `rect` is the frame
// (or window) rectangle in the parent's client, y from the top. Owner and
// parent are null, the main window or class windows. Null on failure.
QplWindow* createClassWindow(QplWindow* owner, QplWindow* parent, uint32_t style, const char* className,
                             const char* title, const Rect* rect, int16_t id, void* userData);

// Message 9 (0 refuses: result 0), then the frame is hidden.
int16_t hideWindow(QplWindow* window);
// Hides a visible window first (its refusal gives 0), destroys it (message 15)
// and closes the main window when no visible document window remains.
int16_t destroyWindow(QplWindow* window);
void raiseWindow(QplWindow* window);
void focusWindow(QplWindow* window);
void setWindowTitle(QplWindow* window, const char* text);
void setOverrideHandler(QplWindow* window, QplWindowHandler handler);
void setWindowCapture(QplWindow* window, int16_t on);
// Above 0 starts the window's timer (message 17 each tick), else stops it.
void setWindowTimer(QplWindow* window, int32_t milliseconds);

int16_t indexOfWindow(const QplWindow* window);
QplWindow* getWindowAt(int16_t index);
// Windows of a type and kind code (-1: any), only visible ones when asked.
int16_t countWindows(int16_t type, int16_t kindCode, int16_t visibleOnly);
QplWindow* findWindow(int32_t (*predicate)(QplWindow* window, void* data), void* data);
QplWindow* getMainWindow();
// For null or the main window the last activated window; else the record of
// the client-id child of the parent of the window's client.
QplWindow* getActiveDocWindow(QplWindow* window);
// The record bound to a system window (frame or client), or null.
QplWindow* windowFromHwnd(win::Hwnd hwnd);

void closeMainWindow();
void closeWindowPassClick(QplWindow* window, const QplMouseEvent* event);

int16_t registerWindowClass(const char* className, QplWindowHandler handler);
void registerControlKind(int16_t kind, QplWindowHandler handler);
// The handler registered for a form control kind, or null.
QplWindowHandler findControlKind(int16_t kind);

// Starts the library in the calling thread, which becomes the GUI thread. 1,
// or 0 after a system box.
int16_t initWindowLibrary(const char* programName);
void termWindowLibrary();
// The program name given to initWindowLibrary ("" before it ran).
const char* getProgramName();
// The program's message loop, until the program quits.
void runMessageLoop();
// A modal window's loop: until the window's client is closed or the program quits.
void runWindowLoop(QplWindow* window);
// Whether the calling thread is the library's GUI thread.
int16_t isGuiThread();

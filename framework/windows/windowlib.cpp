// The window library's state, start and end, and its message loops.
#include <cstring>
#include <new>

#include "framework/windows/clipboard.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/debuglog.h"
#include "framework/files/directories.h"
#include "framework/base/national.h"
#include "framework/files/places.h"
#include "framework/windows/systembox.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "framework/windows/formwindows.h"
#include "framework/windows/messagebox.h"
#include "framework/windows/menus.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/pointers.h"
#include "platform/drag/drag.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/window.h"

namespace {

// Global: the window library is started once per process (initWindowLibrary).
WindowLibrary library;

ColourRecord toColourRecord(gpi::Colour c) { return {gpi::redOf(c), gpi::greenOf(c), gpi::blueOf(c), 0}; }

// Kinds 1 to 6 are read from the window system at each call, so a changed colour shows at the next
// query. Any other kind gives 0 and leaves out untouched.
int16_t queryLibraryColour(int16_t kind, ColourRecord* out) {
    switch (kind) {
        case 1: *out = toColourRecord(win::querySysColour(win::SysColour::dialogBackground)); return 1;
        case 2: *out = toColourRecord(win::querySysColour(win::SysColour::windowBackground)); return 1;
        case 3: *out = toColourRecord(win::querySysColour(win::SysColour::buttonFace)); return 1;
        case 4: *out = toColourRecord(win::querySysColour(win::SysColour::buttonDark)); return 1;
        case 5: *out = toColourRecord(win::querySysColour(win::SysColour::activeTitle)); return 1;
        case 6: *out = toColourRecord(win::querySysColour(win::SysColour::activeTitleText)); return 1;
        default: return 0;
    }
}

int32_t queryDialogUnits() { return win::querySysValue(win::SysValue::dialogUnitY); }
int32_t queryBlink() { return win::querySysValue(win::SysValue::cursorBlinkTime); }

constexpr SystemValueOps kWindowSystemValues{
    .queryColour = queryLibraryColour,
    .queryDialogUnitHeight = queryDialogUnits,
    .queryBlinkPeriod = queryBlink,
    .queryScrollPeriod = nullptr, // the built-in rate
    .queryDragButton = nullptr,   // the built-in button
    .queryContextMenuAction = nullptr,
    .queryContextMenuKeys = nullptr,
};

void announceNationalChange(int32_t message) {
    // Posted, so the announcer does not wait for the main window's handler. Without a main window
    // the change is dropped.
    if (library.mainWindow) postWindowMessage(library.mainWindow, message, 0, 0);
}

constexpr NationalOps kWindowNationalOps{
    .announceChange = announceNationalChange,
};

// Leaves out the class list, which is set up later than these four arrays and together with its
// mutex; freeClasses handles that pair.
void freeRegistries() {
    freeArray(&library.kinds);
    freeArray(&library.windowList);
    freeArray(&library.palettes);
    freeArray(&library.registry);
}

void freeClasses() {
    freeArray(&library.classes);
    delete library.classMutex;
    // The null pointer makes registerWindowClass refuse from here on instead of locking a deleted
    // mutex.
    library.classMutex = nullptr;
}

// Makes the directory of the program's executable the current directory.
void enterProgramDirectory() {
    char dir[1025];
    // When the query fails or gives an empty path, the current directory stays as it is.
    if (queryModuleDir(dir) && dir[0]) changeDir(dir);
}

bool registerLibraryClasses() {
    using win::cs::moveNotify;
    return win::registerClass("QplFrameWindow", mainWindowProcedure, 0, 1) &&
           win::registerClass("QplDocWindow", docWindowProc, moveNotify | win::cs::clipChildren, 1) &&
           win::registerClass("QplStdWindow", docWindowProc, moveNotify | win::cs::clipChildren, 1) &&
           win::registerClass("QplStdFrameClient", stdFrameClientProc, moveNotify | win::cs::clipChildren, 1);
}

} // namespace

WindowLibrary& windowLibrary() { return library; }

// The running flag is tested first, so before the start and after the end the answer is 0 in every
// thread, whatever guiThread holds.
int16_t isGuiThread() { return library.running && std::this_thread::get_id() == library.guiThread ? 1 : 0; }

const char* getProgramName() { return library.programName; }

namespace {

// The close of the window that shows the desktop is the program's Exit: the
// main window closes with its questions; without one the loop ends.
void closeDesktop() {
    if (library.mainWindow)
        closeMainWindow();
    else
        win::postQuitMessage(0);
}
constexpr win::DesktopOps kDesktopOps{.closeRequested = closeDesktop};

} // namespace

// Steps that can fail come first, each reporting its error and ending the start with 0. The hooks
// into other subsystems are installed only after all of them have succeeded. A call while the
// library is running returns 0 and changes nothing.
int16_t initWindowLibrary(const char* programName) {
    if (library.running) return 0;
    initDebugLog();
    // Must run before enterProgramDirectory, which may replace the current directory that is
    // recorded here.
    storeStartDirectory();
    enterProgramDirectory();
    library.guiThread = std::this_thread::get_id();
    copyTruncated(library.programName, programName ? programName : "", 20);
    initArrayStep(&library.registry, sizeof(QplWindow*), 16);
    initArrayStep(&library.windowList, sizeof(QplWindow*), 16);
    initArrayStep(&library.palettes, sizeof(QplWindow*), 4);
    initArrayStep(&library.kinds, sizeof(QplKindHandler), 4);
    library.mainWindow = nullptr;
    library.lastActive = nullptr;
    drag::initDragAndDrop();
    // A window system its caller started (the program's, whose window fits
    // the screen) is taken as it is; otherwise the desktop is 1024 x 768.
    if (!win::isWindowSystemRunning() && !win::initWindowSystem(win::PresenterKind::automatic, 1024, 768)) {
        reportInitError("Cannot create message queue!");
        freeRegistries();
        return 0;
    }
    // The nothrow form gives null instead of an exception, so running out of memory ends in a
    // reported failure like the other steps.
    library.classMutex = new (std::nothrow) std::mutex;
    if (!library.classMutex) {
        reportInitError("Cannot create classListSem");
        win::termWindowSystem();
        freeRegistries();
        return 0;
    }
    initArrayStep(&library.classes, sizeof(QplClassEntry), 4);
    if (!registerLibraryClasses() || !initFormLibrary()) {
        reportInitError("Cannot register window class!");
        freeClasses();
        win::termWindowSystem();
        freeRegistries();
        return 0;
    }
    // Set once nothing can fail any more. From here on isGuiThread answers 1 in this thread, and
    // termWindowLibrary has something to do.
    library.running = true;
    installWindowAlerts();
    installWindowMenuOps();
    setSystemValueOps(&kWindowSystemValues);
    setNationalOps(&kWindowNationalOps);
    win::setDesktopOps(&kDesktopOps);
    return 1;
}

void termWindowLibrary() {
    if (!library.running) return;
    // The hooks go before the windows, so that no call from outside reaches the library while it
    // is being taken down.
    win::setDesktopOps(nullptr);
    setNationalOps(nullptr);
    setSystemValueOps(nullptr);
    // Windows still alive go now, so that their handlers hear message 15.
    while (library.registry.count > 0) {
        // Takes the last record and reads the count anew each round, because a handler may remove
        // further windows while its own is being destroyed.
        auto* w = static_cast<QplWindow*>(getArrayPtr(&library.registry, library.registry.count - 1));
        win::Hwnd frame = w->frameHwnd;
        // Destroying the frame normally releases the record as well. The direct release covers a
        // record without a frame, a refused destruction, and a record still registered afterwards;
        // without it the loop would meet the same record for ever.
        if (!frame || !win::destroyWindow(frame) || indexOfWindow(w) >= 0) releaseWindowRecord(w);
    }
    noteMainCloseTaken();
    unregisterClipboardFormats();
    setClipboardOwner(nullptr, 0);
    termHelp(nullptr);
    resetPointers();
    setWindowMenuOps(nullptr);
    termFormLibrary();
    freeClasses();
    win::termWindowSystem();
    drag::termDragAndDrop();
    // Cleared only after the windows and the window system are gone, so handlers that run during
    // the shutdown still get 1 from isGuiThread.
    library.running = false;
    freeRegistries();
    library.mainWindow = nullptr;
    library.lastActive = nullptr;
    termDebugLog();
    // Reports after the end go to standard error.
    setAlertOps(nullptr);
}

void runMessageLoop() { win::runMessageLoop(); }

void runWindowLoop(QplWindow* window) {
    // Kept in a local because dispatching a message may free the window's record, after which
    // window must not be read.
    win::Hwnd client = window->clientHwnd;
    win::Message m;
    while (win::getMessage(m)) {
        // Noted before the dispatch but acted on after it, so the window gets to process its own
        // close before the loop returns.
        bool closing = m.msg == win::msg::close && m.hwnd == client;
        if (m.msg >= win::msg::button1Down && m.msg <= win::msg::mouseMove && m.hwnd != client &&
            win::isWindow(client)) {
            // Mouse messages for other windows are handed to the modal client, with the point
            // converted to its coordinates. If the other window starts 100 to the right of the
            // client, x 5 becomes 105. Once the client is gone, messages go to their own windows
            // again.
            win::Point p{win::lowShort(m.mp1), win::highShort(m.mp1)};
            win::mapWindowPoints(m.hwnd, client, std::span<win::Point>(&p, 1));
            m.mp1 = win::makeParam(p.x, p.y);
            m.hwnd = client;
        }
        win::dispatchMessage(m);
        if (closing) return;
    }
    // This loop has used up the quit message, so it is posted again with the same exit value;
    // otherwise the loop that called this one would keep waiting.
    win::postQuitMessage(static_cast<int32_t>(m.mp1));
}

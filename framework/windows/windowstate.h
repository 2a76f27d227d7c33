// State of the window library shared by its own files; not for other users.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "framework/base/dynarray.h"
#include "framework/windows/window.h"
#include "platform/win/types.h"

struct WindowLibrary {
    std::atomic<bool> running;
    std::thread::id guiThread;
    DynArray registry;   // QplWindow*, creation order, activated ones moved to the end
    DynArray windowList; // visible document windows in the order shown
    DynArray palettes;   // class windows with a mini title
    DynArray kinds;      // QplKindHandler, newest first
    DynArray classes;    // QplClassEntry, under classMutex
    std::mutex* classMutex;
    QplWindow* mainWindow;
    QplWindow* lastActive;
    char programName[21];
};

WindowLibrary& windowLibrary();

// Window procedures (windowproc.cpp, mainproc.cpp, docframe.cpp).
win::MsgResult docWindowProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2);
win::MsgResult namedClassProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2);
win::MsgResult mainWindowProcedure(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2);
win::MsgResult stdFrameClientProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2);
// Installed on every frame the library creates; type 1 frames also get the
// document-frame rules.
win::MsgResult libraryFrameProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2);
// The private messages every procedure answers (0x1001, 0x1002, 0x1007 and
// the posted range); true when msg was one of them.
bool handlePrivateMessage(QplWindow* window, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2,
                          win::MsgResult& result);
// The record bound to a system window (window word 0).
QplWindow* boundWindow(win::Hwnd hwnd);
void bindWindow(win::Hwnd hwnd, QplWindow* window);
// A zeroed record with its arrays set up (steps 1), and its release.
QplWindow* allocWindowRecord();
void freeWindowRecord(QplWindow* window);
// Called when the record's system window is destroyed: message 15, frees it.
void releaseWindowRecord(QplWindow* window);
// Activation with a flag (moves to the end of the registry, message 6).
void activateRecord(QplWindow* window, int16_t active);
// Command path and command state query (windowcommand.cpp).
void runCommand(QplWindow* window, int16_t id);
int16_t isCommandEnabled(QplWindow* window, int16_t id);
int32_t askCommandState(QplWindow* window, int16_t id);
// Registry removal.
void unregisterWindow(QplWindow* window);
// Closing a document window's client (WM_CLOSE), and the main window's.
void closeDocWindow(QplWindow* window);
void closeProgram();
// The main window took the close that closeMainWindow posted.
void noteMainCloseTaken();
// Canvas (canvas*.cpp).
void canvasSized(QplWindow* window, int32_t width, int32_t height);
void canvasMoved(QplWindow* window);
void canvasPaint(QplWindow* window);
void canvasScrollCommand(QplWindow* window, bool vertical, int16_t command, int16_t position);
void tellContexts(QplWindow* window);
// Frames (stdframe.cpp): the frame of a document, control or inner window.
struct StdFrameRequest {
    win::Hwnd parent; // 0: the desktop
    win::Hwnd owner;
    uint32_t frameFlags; // win::fcf bits
    const char* title;
    const char* clientClass;
    uint16_t frameId;
    uint32_t clientStyle;
};
win::Hwnd createStdFrame(const StdFrameRequest& request, win::Hwnd* client);
// Frame rectangle <-> client rectangle (bottom-up, in the frame's parent).
win::Bounds frameToClient(win::Hwnd frame, const win::Bounds& rect, bool toClient);
// The table through which other threads reach live records (crossthread.cpp).
void noteWindowLive(const QplWindow* window);
void noteWindowGone(const QplWindow* window);
// Frames: the procedure the library's frame procedure passes on to.
win::WindowProc libraryFrameProcNext();
// Message-box requests of other threads (messageboxrun.cpp): shown in the GUI
// thread, the answer stored in result.
void answerMessageBoxRequest(void* request, int32_t* result);
// Another thread's box request carried into the GUI thread by private message
// 0x1002 to the window's frame; waits for the answer (-1 when the window goes
// first or the request cannot be queued).
int32_t askGuiThreadForBox(QplWindow* window, void* request);
// The last activated window as other threads may see it (crossthread.cpp).
void noteLastActive(QplWindow* window);
QplWindow* lastActiveForOtherThreads();

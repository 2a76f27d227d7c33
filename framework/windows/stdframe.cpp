// The frames of the library's windows: the window system's frame with the
// frame controls the window's style asks for and a client of the library's
// classes.
#include "framework/windows/windowstate.h"
#include "platform/win/frame.h"
#include "platform/win/window.h"

win::Hwnd createStdFrame(const StdFrameRequest& r, win::Hwnd* client) {
    *client = 0;
    win::FrameParams p;
    p.parent = r.parent;
    p.owner = r.owner;
    p.style = win::ws::clipChildren;
    p.flags = r.frameFlags;
    p.title = r.title ? r.title : "";
    p.clientClass = r.clientClass;
    p.clientStyle = r.clientStyle;
    p.id = r.frameId;
    return win::createFrame(p, client);
}

win::Bounds frameToClient(win::Hwnd frame, const win::Bounds& rect, bool toClient) {
    win::Bounds b = rect;
    win::calcFrameRect(frame, b, toClient);
    return b;
}

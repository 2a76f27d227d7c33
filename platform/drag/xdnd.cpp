// The X11 drag protocol (version 5) on the x11 presenter's connection. The
// presenter hands over client messages and selection events; they are queued
// and handled by a hidden window of this file in the normal dispatch, so that
// the window procedures they reach never run inside the presenter's reading.
#include "platform/drag/xdnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <deque>
#include <thread>

#include "platform/win/input.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/window.h"
#include "platform/win/x11bridge.h"

namespace drag {

namespace {

constexpr long kVersion = 5;
constexpr const char* kPostboxClass = "#xdnd";
// Posted to the hidden window to say that x.events holds something; the events themselves do not
// travel with it.
constexpr uint32_t kEventsWaiting = win::msg::firstPrivate + 0x7D00;
// The time allowed for each of the two waits in dropDragOut: the last status, then the finished
// message.
constexpr auto kFinishPatience = std::chrono::seconds(5);

struct Atoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, proxy;
    // data names the property of our own window into which the source's file list is converted.
    Atom actionCopy, actionMove, actionLink, uriList, data;
};

// A drag of another program over ours.
struct Incoming {
    // 0 while no drag is over us. Messages that name another source are ignored by onPosition,
    // onLeave and onDrop.
    Window source = 0;
    long version = 0;
    bool offersUris = false;
    // The file list is asked for once per drag (requested) and answered once (arrived). Arrived
    // with info still null means that the list was refused or empty.
    bool requested = false, arrived = false;
    DragInfo* info = nullptr;
    // A position came that has had no status yet, because the file list is still on its way.
    bool positionWaiting = false;
    int rootX = 0, rootY = 0;
    Time time = CurrentTime;
    Atom action = None;
    win::Hwnd over = 0;
    // The last status sent to the source; onDrop delivers nothing unless it was an acceptance.
    bool accepted = false;
};

// A drag of ours over another program.
struct Outgoing {
    bool active = false;
    std::string uris;
    Window target = 0;
    long version = 0;
    bool accepted = false;
    bool awaitingStatus = false; // a position went out and its status has not come
    // Set by onFinished; dropDragOut loops until finished is true and returns finishedAccepted.
    bool finished = false, finishedAccepted = false;
};

struct State {
    Display* d = nullptr;
    Window w = 0;
    Atoms a{};
    win::Hwnd postbox = 0;
    std::deque<XEvent> events;
    Incoming in;
    Outgoing out;
};

// Global: the X11 presenter has one connection and one window, so one state of
// the drag protocol.
State x;

// Sends one protocol message straight to a window. In each message l0 is our own window, by which
// the other side tells who is speaking. Format 32 makes Xlib take the data as longs.
void sendClient(Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = x.d;
    ev.xclient.window = to;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(x.d, to, False, NoEventMask, &ev);
    XFlush(x.d);
}

// The desktop point of a point of the root window.
win::Point desktopPoint(int rootX, int rootY) {
    // X counts y downwards from the top, the desktop upwards from the bottom. With a height of
    // 600, y 499 in the window becomes 600 - 1 - 499 = 100; moveDragOut turns it back the same
    // way.
    int wx = 0, wy = 0;
    Window child;
    XTranslateCoordinates(x.d, DefaultRootWindow(x.d), x.w, rootX, rootY, &wx, &wy, &child);
    int32_t height = gpi::heightOf(win::windowRect(win::desktopWindow()));
    return {wx, height - 1 - wy};
}

uint16_t operationOf(Atom action) {
    if (action == x.a.actionCopy) return dop::copy;
    if (action == x.a.actionMove) return dop::move;
    if (action == x.a.actionLink) return dop::link;
    return dop::unknown;
}

// ---- The target side -------------------------------------------------------

void dropIncoming() {
    // Ends the incoming drag from any state and leaves x.in empty, so it may be called when no
    // drag is there.
    Incoming& in = x.in;
    if (in.over && win::isWindow(in.over) && in.info)
        win::sendMessage(in.over, win::msg::dragLeave, reinterpret_cast<win::MsgParam>(in.info), 0);
    // The dragLeave above is sent with inDrag still set, so a handler that releases the
    // information does not free it under us. Clearing the flag lets the release here work.
    if (in.info && isDragInfo(in.info)) {
        in.info->inDrag = false;
        releaseDragInfo(in.info);
    }
    in = Incoming{};
}

std::vector<Atom> offeredTypes(const XClientMessageEvent& e) {
    std::vector<Atom> types;
    // Bit 0 says that the source offers more than three types and lists them in a property of its
    // window; otherwise they stand in l[2] to l[4], with 0 for an unused place.
    if (e.data.l[1] & 1) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x.d, static_cast<Window>(e.data.l[0]), x.a.typeList, 0, 1024, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            // Xlib hands out format 32 data as an array of longs, the size of an Atom, so the cast
            // holds where long has 64 bits too.
            auto* atoms = reinterpret_cast<Atom*>(data);
            types.assign(atoms, atoms + count);
            XFree(data);
        }
        return types;
    }
    for (int i = 2; i <= 4; ++i)
        if (e.data.l[i]) types.push_back(static_cast<Atom>(e.data.l[i]));
    return types;
}

void onEnter(const XClientMessageEvent& e) {
    // An earlier drag whose leave or drop never came is ended first, so that its window hears
    // dragLeave and its information is freed.
    dropIncoming();
    Incoming& in = x.in;
    in.source = static_cast<Window>(e.data.l[0]);
    // The version stands in the top byte of l[1]: 5 << 24 gives 5 back.
    in.version = (e.data.l[1] >> 24) & 0xFF;
    for (Atom t : offeredTypes(e))
        if (t == x.a.uriList) in.offersUris = true;
}

void sendStatus(bool accept) {
    Incoming& in = x.in;
    in.accepted = accept;
    // Bit 0 is the acceptance, bit 1 asks for further positions even when the pointer moves
    // little; the empty rectangle in l2 and l3 names no area to keep quiet in. The only action
    // ever accepted is copy, whatever the source proposed.
    sendClient(in.source, x.a.status, static_cast<long>(x.w), accept ? 3 : 2, 0, 0,
               accept ? static_cast<long>(x.a.actionCopy) : None);
}

// Asks the window under the pointer (msg::dragOver) and answers the source.
void answerPosition() {
    Incoming& in = x.in;
    in.positionWaiting = false;
    // No file list could be read, so no window is asked and the source is refused.
    if (!in.info) {
        sendStatus(false);
        return;
    }
    win::Point p = desktopPoint(in.rootX, in.rootY);
    in.info->pointer = p;
    in.info->operation = operationOf(in.action);
    win::Hwnd target = win::windowFromPoint(0, p, true);
    if (target == win::desktopWindow()) target = 0;
    // The window left behind hears dragLeave before the new one hears its first dragOver.
    if (target != in.over && in.over && win::isWindow(in.over))
        win::sendMessage(in.over, win::msg::dragLeave, reinterpret_cast<win::MsgParam>(in.info), 0);
    in.over = target;
    uint16_t indicator = dor::noDrop;
    if (target)
        indicator =
            win::lowUShort(win::sendMessage(target, win::msg::dragOver, reinterpret_cast<win::MsgParam>(in.info), 0));
    // The window procedures called above may have dispatched further events that ended this drag;
    // x.in is then empty and there is no source to answer.
    if (x.in.source) sendStatus(indicator == dor::drop);
}

void onPosition(const XClientMessageEvent& e) {
    Incoming& in = x.in;
    if (static_cast<Window>(e.data.l[0]) != in.source) return;
    // The root position is packed into one long: 300 and 200 travel as 300 * 65536 + 200 =
    // 19661000.
    in.rootX = static_cast<int>((e.data.l[2] >> 16) & 0xFFFF);
    in.rootY = static_cast<int>(e.data.l[2] & 0xFFFF);
    in.time = static_cast<Time>(e.data.l[3]);
    // Sources before version 2 send no action; theirs is taken as a copy.
    in.action = in.version >= 2 ? static_cast<Atom>(e.data.l[4]) : x.a.actionCopy;
    if (!in.offersUris) {
        sendStatus(false);
        return;
    }
    in.positionWaiting = true;
    // The first position starts the request for the file list and gets no status yet.
    // onSelectionNotify answers when the list has come, with the coordinates of the newest
    // position, since later ones overwrite rootX and rootY meanwhile.
    if (!in.requested) {
        in.requested = true;
        XConvertSelection(x.d, x.a.selection, x.a.uriList, x.a.data, x.w, in.time);
        XFlush(x.d);
        return;
    }
    if (in.arrived) answerPosition();
}

// The files of the drag as drag information: the container is the
// directory with its '/', the source the file name.
DragInfo* infoOfUris(const std::string& list) {
    auto paths = parseUriList(list);
    // Null for a list without URIs, which makes answerPosition refuse the drag.
    DragInfo* info = allocDragInfo(static_cast<int32_t>(paths.size()));
    if (!info) return nullptr;
    // Keeps the information alive through releaseDragInfo calls of drag-over and drag-leave
    // handlers; onDrop and dropIncoming clear it.
    info->inDrag = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        DragItem& item = info->items[i];
        item.supported = dsupp::copyable;
        // A URI that is no local path stays as an item without names, so a target can see that
        // something could not be read.
        if (!paths[i]) continue;
        // Paths from parseUriList start with '/', so a slash is found: "/home/a.txt" gives
        // "/home/" and "a.txt".
        size_t slash = paths[i]->rfind('/');
        item.container = paths[i]->substr(0, slash + 1);
        item.source = paths[i]->substr(slash + 1);
    }
    return info;
}

// Reads a property of any length in pieces and then deletes it. The deletion waits for the end
// because each further piece is read from the same property.
std::string readProperty(Window w, Atom property) {
    std::string out;
    long offset = 0;
    while (true) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x.d, w, property, offset, 65536, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) != Success)
            break;
        if (data) {
            out.append(reinterpret_cast<char*>(data), count * static_cast<unsigned long>(format / 8));
            XFree(data);
        }
        if (!after || format != 8) break;
        // Offsets count units of 4 bytes, while count is in bytes for format 8: a full piece of
        // 262144 bytes moves the offset by 65536.
        offset += static_cast<long>(count / 4);
    }
    XDeleteProperty(x.d, w, property);
    return out;
}

void onSelectionNotify(const XSelectionEvent& e) {
    Incoming& in = x.in;
    if (e.selection != x.a.selection || !in.requested || in.arrived) return;
    // Set even when the conversion failed (property None), so that the waiting position is refused
    // now and later ones are answered at once.
    in.arrived = true;
    if (e.property != None) in.info = infoOfUris(readProperty(x.w, e.property));
    if (in.positionWaiting) answerPosition();
}

void onLeave(const XClientMessageEvent& e) {
    if (static_cast<Window>(e.data.l[0]) == x.in.source) dropIncoming();
}

void onDrop(const XClientMessageEvent& e) {
    Incoming& in = x.in;
    Window source = static_cast<Window>(e.data.l[0]);
    if (source != in.source) return;
    bool taken = false;
    // Only a drop that the last status accepted reaches a window, and only if that window still
    // exists.
    if (in.accepted && in.info && in.over && win::isWindow(in.over)) {
        DragInfo* info = in.info;
        win::Hwnd target = in.over;
        // Taken out of x.in before the message goes out: dropIncoming below then neither sends
        // dragLeave to the target nor touches information that the target may have freed.
        in.info = nullptr;
        in.over = 0;
        info->inDrag = false;
        // The target frees the information; one that does not is freed here.
        win::sendMessage(target, win::msg::drop, reinterpret_cast<win::MsgParam>(info), 0);
        // The pointer may be dangling here; isDragInfo only looks up its address.
        if (isDragInfo(info)) releaseDragInfo(info);
        taken = true;
    }
    dropIncoming();
    // Sent also when nothing was taken, since the source waits for it. The local source is used
    // because dropIncoming has cleared x.in.
    sendClient(source, x.a.finished, static_cast<long>(x.w), taken ? 1 : 0,
               taken ? static_cast<long>(x.a.actionCopy) : None, 0, 0);
}

// ---- The source side -------------------------------------------------------

void onSelectionRequest(const XSelectionRequestEvent& e) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = x.d;
    reply.xselection.requestor = e.requestor;
    reply.xselection.selection = e.selection;
    reply.xselection.target = e.target;
    reply.xselection.time = e.time;
    // None tells the requestor that the conversion was refused. It stays so unless our list is
    // asked for as text/uri-list during a drag; the reply goes out either way.
    reply.xselection.property = None;
    if (e.selection == x.a.selection && x.out.active && e.target == x.a.uriList) {
        // Old requestors may name no property; the target's atom then serves as the name.
        Atom property = e.property != None ? e.property : e.target;
        XChangeProperty(x.d, e.requestor, property, x.a.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(x.out.uris.data()), static_cast<int>(x.out.uris.size()));
        reply.xselection.property = property;
    }
    XSendEvent(x.d, e.requestor, False, NoEventMask, &reply);
    XFlush(x.d);
}

void onStatus(const XClientMessageEvent& e) {
    // A late status of a window the pointer has already left must not count for the present
    // target.
    if (!x.out.active || static_cast<Window>(e.data.l[0]) != x.out.target) return;
    x.out.accepted = e.data.l[1] & 1;
    x.out.awaitingStatus = false;
}

void onFinished(const XClientMessageEvent& e) {
    if (!x.out.active || static_cast<Window>(e.data.l[0]) != x.out.target) return;
    x.out.finished = true;
    // Before version 5 the message carries no result, so its coming alone counts as success.
    x.out.finishedAccepted = x.out.version < 5 || (e.data.l[1] & 1);
}

// The XDND-aware window under a point of the root window, 0 for none.
Window awareWindowAt(int rootX, int rootY, long& version) {
    // Goes down from the root through the child under the point at each level and returns the
    // outermost window with the XdndAware property. A window manager's frame usually lacks it, so
    // the search goes on into the program's window inside. version is set to the property's value.
    Window root = DefaultRootWindow(x.d), w = root;
    for (int depth = 0; depth < 32; ++depth) {
        int cx, cy;
        Window child = 0;
        if (!XTranslateCoordinates(x.d, root, w, rootX, rootY, &cx, &cy, &child) || !child) return 0;
        w = child;
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x.d, w, x.a.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            version = count ? static_cast<long>(*reinterpret_cast<Atom*>(data)) : 0;
            XFree(data);
            if (count) return w;
        }
    }
    return 0;
}

// ---- Dispatch --------------------------------------------------------------

void handle(XEvent& ev) {
    switch (ev.type) {
        case ClientMessage: {
            const XClientMessageEvent& c = ev.xclient;
            Atom t = c.message_type;
            if (t == x.a.enter)
                onEnter(c);
            else if (t == x.a.position)
                onPosition(c);
            else if (t == x.a.leave)
                onLeave(c);
            else if (t == x.a.drop)
                onDrop(c);
            else if (t == x.a.status)
                onStatus(c);
            else if (t == x.a.finished)
                onFinished(c);
            break;
        }
        case SelectionNotify: onSelectionNotify(ev.xselection); break;
        case SelectionRequest: onSelectionRequest(ev.xselectionrequest); break;
        default: break;
    }
}

void handleWaiting() {
    while (!x.events.empty()) {
        // Copied and removed before it is handled: a window procedure reached from handle may
        // dispatch messages and come back here, and must then find the next event, not this one
        // again.
        XEvent ev = x.events.front();
        x.events.pop_front();
        handle(ev);
    }
}

win::MsgResult postboxProc(win::Hwnd h, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg == kEventsWaiting) {
        // A posted message can outlive the connection; after closing there is nothing to handle.
        if (x.d) handleWaiting();
        return 0;
    }
    // Forgets the window so that postbox() makes a new one for the next event.
    if (msg == win::msg::destroy && h == x.postbox) x.postbox = 0;
    return win::defWindowProc(h, msg, mp1, mp2);
}

// Makes the hidden window when the first event needs it, not in opened, and registers its class
// only once. Gives 0 when that fails.
win::Hwnd postbox() {
    if (x.postbox && win::isWindow(x.postbox)) return x.postbox;
    if (!win::classProc(kPostboxClass) && !win::registerClass(kPostboxClass, postboxProc, 0, 0)) return 0;
    x.postbox = win::createWindow({.className = kPostboxClass});
    return x.postbox;
}

bool isOurs(const XEvent& ev) {
    if (ev.type == ClientMessage) {
        Atom t = ev.xclient.message_type;
        return t == x.a.enter || t == x.a.position || t == x.a.leave || t == x.a.drop || t == x.a.status ||
               t == x.a.finished;
    }
    if (ev.type == SelectionNotify) return ev.xselection.selection == x.a.selection;
    if (ev.type == SelectionRequest) return ev.xselectionrequest.selection == x.a.selection;
    return false;
}

// Called by the presenter with an XEvent; true means that the event belongs to the drag protocol
// and is taken. It is only queued here. Without a postbox it stays in the queue, and the next
// message that can be posted handles it along with the newer ones.
bool takeEvent(void* event) {
    auto& ev = *static_cast<XEvent*>(event);
    if (!x.d || !isOurs(ev)) return false;
    x.events.push_back(ev);
    if (win::Hwnd box = postbox()) win::postMessage(box, kEventsWaiting, 0, 0);
    return true;
}

void opened(void* display, unsigned long window) {
    x = State{};
    x.d = static_cast<Display*>(display);
    x.w = window;
    // The order must match that of fields below, as the atoms are assigned by index; a new atom
    // needs its place in both lists and a larger count.
    const char* names[] = {"XdndAware",      "XdndEnter",      "XdndPosition",   "XdndStatus",    "XdndLeave",
                           "XdndDrop",       "XdndFinished",   "XdndSelection",  "XdndTypeList",  "XdndProxy",
                           "XdndActionCopy", "XdndActionMove", "XdndActionLink", "text/uri-list", "QAVO_XDND_DATA"};
    Atom atoms[15];
    XInternAtoms(x.d, const_cast<char**>(names), 15, False, atoms);
    Atom* fields[] = {&x.a.aware,      &x.a.enter,      &x.a.position,   &x.a.status,   &x.a.leave,
                      &x.a.drop,       &x.a.finished,   &x.a.selection,  &x.a.typeList, &x.a.proxy,
                      &x.a.actionCopy, &x.a.actionMove, &x.a.actionLink, &x.a.uriList,  &x.a.data};
    for (int i = 0; i < 15; ++i) *fields[i] = atoms[i];
    // Announces our window as a drop target with the highest version spoken. The value is an Atom,
    // thus a long, because Xlib reads format 32 data as longs.
    Atom version = kVersion;
    XChangeProperty(x.d, x.w, x.a.aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version), 1);
    XFlush(x.d);
}

void closing() {
    x.events.clear();
    x.in = Incoming{};
    x.out = Outgoing{};
    // With no display, canDragOut gives false and takeEvent takes nothing until opened runs again.
    x.d = nullptr;
    x.w = 0;
    x.postbox = 0;
}

constexpr win::X11BridgeOps kBridgeOps = {
    .opened = opened,
    .closing = closing,
    .event = takeEvent,
};

} // namespace

bool canDragOut() { return x.d != nullptr; }

void beginDragOut(const DragInfo* info) {
    if (!x.d) return;
    x.out = Outgoing{};
    std::vector<std::string> paths;
    // Items with a missing name are left out of the list. The container ends in '/', so joining
    // the two names gives the full path.
    for (const DragItem& item : info->items)
        if (item.container && item.source) paths.push_back(*item.container + *item.source);
    x.out.uris = makeUriList(paths);
    x.out.active = true;
    XSetSelectionOwner(x.d, x.a.selection, x.w, CurrentTime);
    // The grab brings motion and the button's release to our window while the pointer is over
    // other programs; without it the drag loop would not hear of them there.
    XGrabPointer(x.d, x.w, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                 None, None, CurrentTime);
    XFlush(x.d);
}

void moveDragOut(win::Point desktop) {
    if (!x.out.active) return;
    int32_t height = gpi::heightOf(win::windowRect(win::desktopWindow()));
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(x.d, x.w, DefaultRootWindow(x.d), desktop.x, height - 1 - desktop.y, &rootX, &rootY, &child);
    long version = 0;
    Window target = awareWindowAt(rootX, rootY, version);
    // Our own window is also XDND-aware, but its windows are asked by the drag loop directly.
    if (target == x.w) target = 0;
    // A change of target runs in a fixed order: leave to the old one, enter to the new one, then
    // the position below. The version spoken is the lower of the two sides' versions.
    if (target != x.out.target) {
        leaveDragOut();
        x.out.target = target;
        x.out.version = std::min(version, kVersion);
        x.out.accepted = false;
        if (target)
            sendClient(target, x.a.enter, static_cast<long>(x.w), x.out.version << 24, static_cast<long>(x.a.uriList),
                       0, 0);
    }
    if (!target) return;
    // dropDragOut waits for this to clear. Within one target accepted keeps its last answer until
    // the new status comes.
    x.out.awaitingStatus = true;
    sendClient(target, x.a.position, static_cast<long>(x.w), 0, (rootX << 16) | (rootY & 0xFFFF), CurrentTime,
               static_cast<long>(x.a.actionCopy));
}

void leaveDragOut() {
    if (!x.out.active || !x.out.target) return;
    sendClient(x.out.target, x.a.leave, static_cast<long>(x.w), 0, 0, 0, 0);
    // Without a target a second call does nothing, and a status still on its way from the old
    // window is ignored by onStatus.
    x.out.target = 0;
    x.out.accepted = false;
}

bool dragOutAccepted() { return x.out.active && x.out.target && x.out.accepted; }

bool dropDragOut() {
    if (!x.out.active || !x.out.target) return false;
    // The target's answer to the last position may still be on its way.
    auto until = std::chrono::steady_clock::now() + kFinishPatience;
    while (x.out.awaitingStatus && std::chrono::steady_clock::now() < until) {
        // A status reaches onStatus only through the message posted to the hidden window, so
        // messages must be dispatched while waiting.
        while (win::pumpMessage()) {}
        if (!x.out.awaitingStatus) break;
        XSync(x.d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // If the wait ran out, the answer to an earlier position over the same target decides.
    if (!x.out.accepted) {
        leaveDragOut();
        return false;
    }
    sendClient(x.out.target, x.a.drop, static_cast<long>(x.w), 0, CurrentTime, 0, 0);
    // The limit counts from the start of the first wait: 5 + 5 = 10 seconds in all, so a status
    // after 1 second leaves 9 for the target to finish.
    while (!x.out.finished && std::chrono::steady_clock::now() < until + kFinishPatience) {
        while (win::pumpMessage()) {}
        if (x.out.finished) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A target that does not finish in time counts as not having taken the drop, and runDrag then
    // leaves the information with its caller.
    return x.out.finished && x.out.finishedAccepted;
}

void endDragOut() {
    if (!x.d) return;
    // Gives the pointer back to the other programs; runDrag calls this on each way out of a drag
    // that began with beginDragOut.
    XUngrabPointer(x.d, CurrentTime);
    XFlush(x.d);
    // The selection stays ours for a target that reads it late; the next
    // drag replaces it.
    x.out.active = false;
    x.out.target = 0;
}

void initDragAndDrop() {
    win::setX11BridgeOps(&kBridgeOps);
    // A window system started before (the program's own, sized to the
    // screen) has its window open already: it takes drops from now on.
    void* display = nullptr;
    unsigned long window = 0;
    if (win::queryX11Connection(&display, &window)) opened(display, window);
}

void termDragAndDrop() {
    win::setX11BridgeOps(nullptr);
    closing();
}

} // namespace drag

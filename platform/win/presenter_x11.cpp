// The X11 presenter: one X11 window shows the desktop image at 1:1; its
// mouse and keyboard events become input of the window system, and the
// desktop follows the window's size.
#include "platform/win/presenter.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/os/cp850.h"
#include "platform/gpi/surface.h"
#include "platform/win/input_event.h"
#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/x11bridge.h"
#include "platform/win/x11clipboard.h"

namespace win {

namespace {

// The image the window is shown from in a shared-memory segment (MIT-SHM),
// the desktop's size; the server reads its pixels without their travelling
// through the connection.
struct SharedImage {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
};

struct X11State {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Atom deleteWindow = 0;
    Atom protocols = 0;
    int32_t width = 0, height = 0;
    std::map<Pointer, Cursor> cursors;
    SharedImage shared;
    // Whether a shared image is worth trying: the server offers the
    // extension, and no attempt has failed yet.
    bool tryShared = false;
    // The window is mapped once the program has painted its start, not
    // before (an empty window until then), or when a long start still
    // presents changes a while after opening (a progress box).
    bool mapped = false;
    // Another program destroyed the window: nothing is drawn into it any
    // more.
    bool lost = false;
    // The connection to the X server broke (the server ended): nothing is
    // sent or read on it any more.
    bool gone = false;
    std::chrono::steady_clock::time_point opened;
};

// Global: the presenter shows the desktop in one X11 window over one connection;
// the bridge is the seam's one table (setX11BridgeOps).
X11State x;
const X11BridgeOps* bridge = nullptr;
// Whether the presenter may use shared memory (win::test switches it off
// to compare the plain image pushes).
bool sharedMemoryAllowed = true;
// Global: the window while the presenter runs, for the error handler of the
// process (Xlib has one for every connection and thread), and the handler
// that was installed before it.
std::atomic<unsigned long> presenterWindow{0};
XErrorHandler handlerBefore = nullptr;

// Requests about the window that reach the server after another program
// destroyed it fail: expected, not a reason to end the program (Xlib's
// default handler ends it). So does a focus the server refuses because its
// window was unmapped between the request and its arrival (a window manager
// or the window's own program may unmap it at any time): the focus stays
// where it was. Every other error goes to the handler before.
int noteX11Error(Display* d, XErrorEvent* e) {
    const unsigned long w = presenterWindow;
    if (w && e->resourceid == w && (e->error_code == BadWindow || e->error_code == BadDrawable)) return 0;
    if (e->request_code == X_SetInputFocus && e->error_code == BadMatch) return 0;
    return handlerBefore ? handlerBefore(d, e) : 0;
}

// A connection to the X server broke (the server ended or went away with
// its machine). Xlib's default handler ends the process from inside the call
// that noticed, while the program's other threads still use what that end
// frees; this one only says so, and the connection's own exit handler
// decides what follows.
XIOErrorHandler ioHandlerBefore = nullptr;
int reportBrokenConnection(Display* d) {
    std::fprintf(stderr, "qavo: the connection to the X server %s was lost\n", DisplayString(d));
    return 0;
}

// The presenter's connection broke: it is left alone from now on and the
// session ends as at a logout, by SIGTERM, whose watcher keeps recovery
// copies of what is unsaved and ends the program in order (or which ends it
// at once where nothing catches it).
void noteX11ConnectionGone(Display*, void*) {
    if (x.gone) return;
    x.gone = x.lost = true;
    presenterWindow = 0;
    kill(getpid(), SIGTERM);
}

bool suitableVisual(Display* d, int screen) {
    Visual* v = DefaultVisual(d, screen);
    int depth = DefaultDepth(d, screen);
    return (depth == 24 || depth == 32) && v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 &&
           v->blue_mask == 0x0000FF;
}

// The share of the screen a window of a size left to the presenter takes,
// and the smallest size the window manager may give it.
constexpr double kScreenShare = 0.85;
constexpr int kMinimumWidth = 320, kMinimumHeight = 240;

// Names the window for the window manager: its title, its class and that
// it may be resized and maximised from its smallest size on.
void describeWindow(Display* d, ::Window window, int32_t w, int32_t h) {
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = PSize | PMinSize;
        size->width = w;
        size->height = h;
        size->min_width = std::min(kMinimumWidth, static_cast<int>(w));
        size->min_height = std::min(kMinimumHeight, static_cast<int>(h));
    }
    XClassHint* cls = XAllocClassHint();
    char resName[] = "qavo", resClass[] = "Qavo";
    if (cls) {
        cls->res_name = resName;
        cls->res_class = resClass;
    }
    XWMHints* wm = XAllocWMHints();
    if (wm) {
        wm->flags = InputHint | StateHint;
        wm->input = True;
        wm->initial_state = NormalState;
    }
    char title[] = "Qavo";
    char* titles[] = {title};
    XTextProperty name{};
    const bool named = XStringListToTextProperty(titles, 1, &name) != 0;
    XSetWMProperties(d, window, named ? &name : nullptr, named ? &name : nullptr, nullptr, 0, size, wm, cls);
    if (named) XFree(name.value);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, window, netName, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(title), 4);
    // The process id, which a window manager needs to tie the window to the
    // process (to offer ending a program that no longer answers); it holds
    // only together with WM_CLIENT_MACHINE, which XSetWMProperties sets.
    const long pid = static_cast<long>(getpid());
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (size) XFree(size);
    if (cls) XFree(cls);
    if (wm) XFree(wm);
}

bool openX11(int32_t* w, int32_t* h) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int screen = DefaultScreen(d);
    if (!suitableVisual(d, screen)) {
        XCloseDisplay(d);
        return false;
    }
    if (*w <= 0 || *h <= 0) {
        *w = std::max(kMinimumWidth, static_cast<int>(DisplayWidth(d, screen) * kScreenShare + 0.5));
        *h = std::max(kMinimumHeight, static_cast<int>(DisplayHeight(d, screen) * kScreenShare + 0.5));
    }
    x.display = d;
    x.visual = DefaultVisual(d, screen);
    x.depth = DefaultDepth(d, screen);
    x.width = *w;
    x.height = *h;
    x.window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(*w), static_cast<unsigned>(*h),
                                   0, BlackPixel(d, screen), BlackPixel(d, screen));
    XSelectInput(d, x.window,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                     KeyReleaseMask | StructureNotifyMask);
    describeWindow(d, x.window, *w, *h);
    x.deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    x.protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    XSetWMProtocols(d, x.window, &x.deleteWindow, 1);
    x.gc = XCreateGC(d, x.window, 0, nullptr);
    x.tryShared = sharedMemoryAllowed && XShmQueryExtension(d);
    x.opened = std::chrono::steady_clock::now();
    presenterWindow = x.window;
    handlerBefore = XSetErrorHandler(noteX11Error);
    ioHandlerBefore = XSetIOErrorHandler(reportBrokenConnection);
    XSetIOErrorExitHandler(d, noteX11ConnectionGone, nullptr);
    XFlush(d);
    startX11Clipboard(d, x.window);
    if (bridge && bridge->opened) bridge->opened(d, x.window);
    return true;
}

void dropSharedImage();

void closeX11() {
    if (!x.display) return;
    dropSharedImage();
    stopX11Clipboard();
    if (bridge && bridge->closing) bridge->closing();
    for (auto& [p, c] : x.cursors) XFreeCursor(x.display, c);
    x.cursors.clear();
    XFreeGC(x.display, x.gc);
    if (!x.lost) XDestroyWindow(x.display, x.window);
    XSync(x.display, False);
    XSetErrorHandler(handlerBefore);
    handlerBefore = nullptr;
    XSetIOErrorHandler(ioHandlerBefore);
    ioHandlerBefore = nullptr;
    presenterWindow = 0;
    XCloseDisplay(x.display);
    x = X11State{};
}

int x11EventFd() { return x.display && !x.gone ? ConnectionNumber(x.display) : -1; }

// The longest a start that keeps presenting changes leaves the window
// unmapped.
constexpr std::chrono::milliseconds kLongestUnmapped{1000};

void showX11Window();

// Copies a part of the desktop image (top-down X coordinates) to the window.
void putArea(int32_t left, int32_t top, int32_t w, int32_t h) {
    gpi::Surface* s = desktopSurface();
    if (!s || w <= 0 || h <= 0) return;
    int32_t stride = 0;
    const uint8_t* rows = gpi::surfaceRows(s, &stride);
    XImage img;
    std::memset(&img, 0, sizeof img);
    img.width = gpi::surfaceWidth(s);
    img.height = gpi::surfaceHeight(s);
    img.format = ZPixmap;
    img.data = const_cast<char*>(reinterpret_cast<const char*>(rows));
    img.byte_order = LSBFirst;
    img.bitmap_unit = 32;
    img.bitmap_bit_order = LSBFirst;
    img.bitmap_pad = 32;
    img.depth = x.depth;
    img.bytes_per_line = stride;
    img.bits_per_pixel = 32;
    img.red_mask = 0xFF0000;
    img.green_mask = 0x00FF00;
    img.blue_mask = 0x0000FF;
    if (!XInitImage(&img)) return;
    XPutImage(x.display, x.window, x.gc, &img, left, top, left, top, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
}

// Set while a shared segment is being attached: whether the server refused.
bool attachRefused = false;
int noteAttachError(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// After a round trip Xlib may hold events it read from the connection,
// which then no longer wakes the GUI thread's wait: wake it for them.
void wakeForQueuedEvents() {
    if (XEventsQueued(x.display, QueuedAlready) > 0) wakeGuiThread();
}

void dropSharedImage() {
    SharedImage& sh = x.shared;
    if (!sh.image) return;
    XShmDetach(x.display, &sh.segment);
    XSync(x.display, False);
    shmdt(sh.segment.shmaddr);
    sh.image->data = nullptr; // the segment's, not the heap's
    XDestroyImage(sh.image);
    sh = SharedImage{};
}

void releaseSegment(XShmSegmentInfo& segment, XImage* image) {
    if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
}

// A shared image of w x h in the layout of the desktop image; false (and
// the plain pushes from then on) when the server or the system refuses one,
// as a remote server does.
bool makeSharedImage(int32_t w, int32_t h) {
    // The image keeps the address of its segment record: the one in x.
    XShmSegmentInfo& segment = x.shared.segment;
    segment = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, nullptr, &segment,
                                    static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!image) return false;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        releaseSegment(segment, image);
        return false;
    }
    segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h), IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        releaseSegment(segment, image);
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = True;
    bool attached = false;
    if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
        XSync(x.display, False);
        attachRefused = false;
        auto* before = XSetErrorHandler(noteAttachError);
        attached = XShmAttach(x.display, &segment) != 0;
        XSync(x.display, False);
        XSetErrorHandler(before);
        attached = attached && !attachRefused;
    }
    // The segment goes with its last attachment, also when the program dies.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    wakeForQueuedEvents();
    if (!attached) {
        releaseSegment(segment, image);
        segment = XShmSegmentInfo{};
        return false;
    }
    x.shared.image = image;
    return true;
}

// The shared image for the desktop's present size, made again when the size
// changed; nullptr for the plain pushes.
XImage* sharedImageFor(int32_t w, int32_t h) {
    if (!x.tryShared) return nullptr;
    if (x.shared.image && (x.shared.image->width != w || x.shared.image->height != h)) dropSharedImage();
    if (!x.shared.image && !makeSharedImage(w, h)) x.tryShared = false;
    return x.shared.image;
}

// Copies the part into the shared image and has the server show it.
void putSharedArea(XImage* image, int32_t left, int32_t top, int32_t w, int32_t h) {
    int32_t stride = 0;
    const uint8_t* rows = gpi::surfaceRows(desktopSurface(), &stride);
    const size_t bytes = static_cast<size_t>(w) * 4;
    for (int32_t y = top; y < top + h; ++y)
        std::memcpy(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line + left * 4,
                    rows + static_cast<ptrdiff_t>(y) * stride + left * 4, bytes);
    XShmPutImage(x.display, x.window, x.gc, image, left, top, left, top, static_cast<unsigned>(w),
                 static_cast<unsigned>(h), False);
}

void presentX11(const gpi::Region& area) {
    gpi::Surface* s = desktopSurface();
    if (!x.display || !s || x.lost) return;
    const int32_t w = gpi::surfaceWidth(s), h = gpi::surfaceHeight(s);
    if (!x.mapped) {
        // Pixels pushed to an unmapped window are lost; mapping shows the
        // whole desktop.
        if (std::chrono::steady_clock::now() - x.opened >= kLongestUnmapped) showX11Window();
        return;
    }
    std::vector<Bounds> rects = area.rects();
    if (rects.size() > 64) rects = {area.extents()};
    XImage* shared = sharedImageFor(w, h);
    for (const Bounds& b : rects) {
        // In top-down X coordinates, within the image.
        const int32_t left = std::max(0, b.left), right = std::min(w, b.right);
        const int32_t top = std::max(0, h - b.top), bottom = std::min(h, h - b.bottom);
        if (right <= left || bottom <= top) continue;
        if (shared)
            putSharedArea(shared, left, top, right - left, bottom - top);
        else
            putArea(left, top, right - left, bottom - top);
    }
    if (shared) {
        // The next present writes into the segment again: the server has
        // read it once it answers.
        XSync(x.display, False);
        wakeForQueuedEvents();
    } else {
        XFlush(x.display);
    }
}

// Maps the window and shows the whole desktop in it at once, without
// waiting for the server's exposure.
void showX11Window() {
    if (!x.display || x.mapped || x.lost) return;
    x.mapped = true;
    XMapWindow(x.display, x.window);
    gpi::Surface* s = desktopSurface();
    if (s) presentX11(gpi::Region(Bounds{0, 0, gpi::surfaceWidth(s), gpi::surfaceHeight(s)}));
    XFlush(x.display);
}

void idleX11() { showX11Window(); }

uint16_t shiftOf(unsigned state) {
    uint16_t s = 0;
    if (state & ShiftMask) s |= kc::shift;
    if (state & ControlMask) s |= kc::ctrl;
    if (state & Mod1Mask) s |= kc::alt;
    return s;
}

uint16_t vkOf(KeySym k, unsigned state) {
    switch (k) {
        case XK_BackSpace: return vk::backspace;
        case XK_Tab: return vk::tab;
        case XK_ISO_Left_Tab: return vk::backtab;
        case XK_Return: return vk::newline;
        case XK_KP_Enter: return vk::enter;
        case XK_Escape: return vk::esc;
        case XK_space: return vk::space;
        case XK_Page_Up:
        case XK_KP_Page_Up: return vk::pageUp;
        case XK_Page_Down:
        case XK_KP_Page_Down: return vk::pageDown;
        case XK_End:
        case XK_KP_End: return vk::end;
        case XK_Home:
        case XK_KP_Home: return vk::home;
        case XK_Left:
        case XK_KP_Left: return vk::left;
        case XK_Up:
        case XK_KP_Up: return vk::up;
        case XK_Right:
        case XK_KP_Right: return vk::right;
        case XK_Down:
        case XK_KP_Down: return vk::down;
        case XK_Insert:
        case XK_KP_Insert: return vk::insert;
        case XK_Delete:
        case XK_KP_Delete: return vk::del;
        case XK_Shift_L:
        case XK_Shift_R: return vk::shift;
        case XK_Control_L:
        case XK_Control_R: return vk::ctrl;
        case XK_Alt_L:
        case XK_Alt_R: return vk::alt;
        case XK_Pause: return vk::pause;
        case XK_Caps_Lock: return vk::capsLock;
        case XK_Num_Lock: return vk::numLock;
        case XK_Print: return vk::printScreen;
        default: break;
    }
    if (k >= XK_F1 && k <= XK_F12) return static_cast<uint16_t>(vk::f1 + (k - XK_F1));
    (void)state;
    return 0;
}

// The code page 850 character of a key into the event (0 for none), or the
// unmappable mark for a character key whose character the code page lacks.
void setCharacterOf(InputEvent& in, KeySym k, const char* text, int len) {
    in.character = 0;
    in.unmappable = false;
    if (k == XK_Return || k == XK_KP_Enter) in.character = '\r';
    if (k == XK_Tab || k == XK_ISO_Left_Tab) in.character = '\t';
    if (k == XK_BackSpace) in.character = 8;
    if (k == XK_Escape) in.character = 27;
    if (in.character) return;
    char32_t cp = 0;
    if (k >= 0x20 && k <= 0xFF)
        cp = static_cast<char32_t>(k);
    else if (k == XK_EuroSign)
        cp = U'\u20AC';
    else if ((k & 0xFF000000) == 0x01000000)
        cp = static_cast<char32_t>(k & 0x00FFFFFF);
    else if (len == 1)
        cp = static_cast<uint8_t>(text[0]);
    if (cp < 0x20 && len == 1) cp = static_cast<uint8_t>(text[0]); // Ctrl+letter
    if (cp == 0) {
        // A legacy character keysym (Greek, Cyrillic, technical signs...;
        // below the 3270 and function keys) that XLookupString could not
        // give as Latin-1: taken as a character the code page lacks.
        in.unmappable = k >= 0x100 && k < 0xFD00;
        return;
    }
    setTypedCharacter(in, cp);
}

Point toDesktopPoint(int px, int py) { return {px, x.height - 1 - py}; }

void handleKey(XKeyEvent& e, bool down, bool repeat) {
    char text[16];
    KeySym k = 0;
    int len = XLookupString(&e, text, sizeof text, &k, nullptr);
    InputEvent in;
    in.kind = down ? InputKind::keyDown : InputKind::keyUp;
    in.at = toDesktopPoint(e.x, e.y);
    in.shift = shiftOf(e.state);
    in.vkey = vkOf(k, e.state);
    setCharacterOf(in, k, text, len);
    if (in.vkey == vk::shift || in.vkey == vk::ctrl || in.vkey == vk::alt) {
        in.character = 0;
        in.unmappable = false;
    }
    in.scan = static_cast<uint8_t>(e.keycode);
    in.repeat = repeat;
    if (!in.vkey && !in.character && !in.unmappable) return;
    queueInput(in);
}

// X reports a held key as release and press pairs with one time stamp.
bool isAutoRepeatRelease(const XKeyEvent& e) {
    if (!XPending(x.display)) return false;
    XEvent next;
    XPeekEvent(x.display, &next);
    return next.type == KeyPress && next.xkey.keycode == e.keycode && next.xkey.time == e.time;
}

void queueWheel(const XButtonEvent& e, unsigned button) {
    InputEvent in;
    in.kind = InputKind::wheel;
    in.at = toDesktopPoint(e.x, e.y);
    in.shift = shiftOf(e.state);
    in.horizontal = button >= 6;
    in.notches = button == 4 || button == 6 ? 1 : -1;
    queueInput(in);
}

void handleEvent(XEvent& ev) {
    switch (ev.type) {
        case Expose: {
            Bounds b{ev.xexpose.x, x.height - ev.xexpose.y - ev.xexpose.height, ev.xexpose.x + ev.xexpose.width,
                     x.height - ev.xexpose.y};
            addDamage(gpi::Region(b));
            break;
        }
        case ConfigureNotify:
            if (ev.xconfigure.width != x.width || ev.xconfigure.height != x.height) {
                x.width = ev.xconfigure.width;
                x.height = ev.xconfigure.height;
                resizeDesktop(x.width, x.height);
            }
            break;
        case MotionNotify: {
            InputEvent in;
            in.kind = InputKind::mouseMove;
            in.at = toDesktopPoint(ev.xmotion.x, ev.xmotion.y);
            in.shift = shiftOf(ev.xmotion.state);
            queueInput(in);
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            unsigned b = ev.xbutton.button;
            if (b >= 4 && b <= 7) {
                // X reports a wheel notch as a press and release of button 4
                // (up), 5 (down), 6 (left) or 7 (right): the press is the notch.
                if (ev.type == ButtonPress) queueWheel(ev.xbutton, b);
                break;
            }
            if (b < 1 || b > 3) break;
            InputEvent in;
            in.kind = ev.type == ButtonPress ? InputKind::buttonDown : InputKind::buttonUp;
            in.at = toDesktopPoint(ev.xbutton.x, ev.xbutton.y);
            // X numbers the middle button 2 and the right one 3.
            in.button = b == 1 ? 1 : b == 3 ? 2 : 3;
            in.shift = shiftOf(ev.xbutton.state);
            queueInput(in);
            break;
        }
        case KeyPress: handleKey(ev.xkey, true, false); break;
        case KeyRelease:
            if (isAutoRepeatRelease(ev.xkey)) {
                XEvent press;
                XNextEvent(x.display, &press);
                handleKey(press.xkey, true, true);
            } else {
                handleKey(ev.xkey, false, false);
            }
            break;
        case DestroyNotify:
            // Another program destroyed the window (a window manager's
            // forced close, a tool): nothing can be shown or asked any more,
            // so the session ends as at a logout, keeping recovery copies of
            // what is unsaved (or at once where nothing catches SIGTERM).
            if (ev.xdestroywindow.window == x.window && !x.lost) {
                x.lost = true;
                kill(getpid(), SIGTERM);
            }
            break;
        case ClientMessage:
            if (ev.xclient.message_type == x.protocols && static_cast<Atom>(ev.xclient.data.l[0]) == x.deleteWindow) {
                // The window manager's close is the program's Exit.
                requestDesktopClose();
                break;
            }
            if (bridge && bridge->event) bridge->event(&ev);
            break;
        case SelectionNotify:
        case SelectionRequest:
        case SelectionClear:
        case PropertyNotify:
            if (handleX11ClipboardEvent(&ev)) break;
            if (bridge && bridge->event) bridge->event(&ev);
            break;
        default: break;
    }
}

void readX11Events() {
    if (!x.display || x.gone) return;
    while (XPending(x.display)) {
        XEvent ev;
        XNextEvent(x.display, &ev);
        handleEvent(ev);
    }
}

unsigned fontCursorOf(Pointer p) {
    switch (p) {
        case sptr::text: return XC_xterm;
        case sptr::wait: return XC_watch;
        case sptr::size: return XC_fleur;
        case sptr::move: return XC_fleur;
        case sptr::sizeNWSE: return XC_bottom_right_corner;
        case sptr::sizeNESW: return XC_bottom_left_corner;
        case sptr::sizeWE: return XC_sb_h_double_arrow;
        case sptr::sizeNS: return XC_sb_v_double_arrow;
        case sptr::illegal: return XC_X_cursor;
        default: return XC_left_ptr;
    }
}

// X bitmaps hold the leftmost pixel in the lowest bit of each byte.
std::vector<char> toXBitmap(std::span<const uint8_t> bits) {
    std::vector<char> out(bits.size());
    for (size_t i = 0; i < bits.size(); ++i) {
        uint8_t b = bits[i], r = 0;
        for (int k = 0; k < 8; ++k)
            if (b & (1 << k)) r |= static_cast<uint8_t>(0x80 >> k);
        out[i] = static_cast<char>(r);
    }
    return out;
}

Cursor makeCursor(Pointer p) {
    const PointerImage* img = pointerImage(p);
    if (!img) return XCreateFontCursor(x.display, fontCursorOf(p));
    // Pixels of the mask show; black where the image bit is set, white elsewhere.
    std::vector<char> src = toXBitmap(img->image), mask = toXBitmap(img->mask);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<char>(mask[i] | src[i]);
    auto w = static_cast<unsigned>(img->w), h = static_cast<unsigned>(img->h);
    Pixmap ps = XCreateBitmapFromData(x.display, x.window, src.data(), w, h);
    Pixmap pm = XCreateBitmapFromData(x.display, x.window, mask.data(), w, h);
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    Cursor c = XCreatePixmapCursor(x.display, ps, pm, &black, &white, static_cast<unsigned>(img->hotX),
                                   static_cast<unsigned>(img->hotY));
    XFreePixmap(x.display, ps);
    XFreePixmap(x.display, pm);
    return c;
}

void showX11Pointer(Pointer p) {
    if (!x.display || x.lost) return;
    auto it = x.cursors.find(p);
    if (it == x.cursors.end()) it = x.cursors.emplace(p, makeCursor(p)).first;
    XDefineCursor(x.display, x.window, it->second);
    XFlush(x.display);
}

// Rings the bell with the tone's pitch and duration, then gives the bell its
// own settings back.
void beepX11(int32_t frequency, int32_t duration) {
    if (!x.display || x.gone) return;
    XKeyboardState saved;
    XGetKeyboardControl(x.display, &saved);
    XKeyboardControl tone;
    tone.bell_pitch = frequency;
    tone.bell_duration = duration;
    XChangeKeyboardControl(x.display, KBBellPitch | KBBellDuration, &tone);
    XBell(x.display, 0);
    XKeyboardControl back;
    back.bell_pitch = static_cast<int>(saved.bell_pitch);
    back.bell_duration = static_cast<int>(saved.bell_duration);
    XChangeKeyboardControl(x.display, KBBellPitch | KBBellDuration, &back);
    XFlush(x.display);
}

} // namespace

void setX11BridgeOps(const X11BridgeOps* ops) { bridge = ops; }

void test::allowX11SharedMemory(bool allow) { sharedMemoryAllowed = allow; }

bool test::x11SharesMemory() { return x.shared.image != nullptr; }

bool queryX11Connection(void** display, unsigned long* window) {
    if (!x.display || x.gone) return false;
    if (display) *display = x.display;
    if (window) *window = x.window;
    return true;
}

const PresenterOps kX11Presenter = {
    .name = "x11",
    .open = openX11,
    .close = closeX11,
    .eventFd = x11EventFd,
    .readEvents = readX11Events,
    .present = presentX11,
    .showPointer = showX11Pointer,
    .beep = beepX11,
    .idle = idleX11,
};

} // namespace win

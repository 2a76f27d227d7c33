// The cancel box: its own X connection and thread, drawn with cairo into an
// image that is put into its window.
#include "platform/win/cancelbox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win/x11bridge.h"

namespace win {

namespace {

using Clock = std::chrono::steady_clock;

// The box's measures in pixels.
constexpr int kMargin = 20, kFontSize = 13, kLineHeight = 18;
constexpr int kButtonWidth = 96, kButtonHeight = 28, kGap = 16;
constexpr int kMinimumWidth = 280, kMaximumWidth = 640;
// Between the box and the lower right corner of the program's window.
constexpr int kCornerGap = 24;
constexpr int kHeight = kMargin + kLineHeight + kGap + kButtonHeight + kMargin;
// The colours of the program's dialogs.
constexpr double kFace = 0xD4 / 255.0, kShadow = 0x80 / 255.0;

// A key that cancels: Escape, Break (Ctrl+Pause), and in the box also
// Ctrl+C and the keys that press its only button.
bool cancels(KeySym key, unsigned state, bool inBox) {
    const bool ctrl = (state & ControlMask) != 0;
    if (key == XK_Escape || key == XK_Break || (key == XK_Pause && ctrl)) return true;
    if (!inBox) return false;
    return (ctrl && (key == XK_c || key == XK_C)) || key == XK_Return || key == XK_KP_Enter || key == XK_space;
}

void setTextFont(cairo_t* cr) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
}

double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// The text shortened at its end with an ellipsis to fit `width`, cut only
// between UTF-8 characters.
std::string fitted(cairo_t* cr, std::string text, double width) {
    if (textWidth(cr, text) <= width) return text;
    const std::string ellipsis = "\xE2\x80\xA6";
    while (!text.empty() && textWidth(cr, text + ellipsis) > width) {
        size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.erase(cut);
    }
    return text + ellipsis;
}

// The box's connection broke with the X server: Xlib's default would end
// the whole process from the box's thread. The box's loop sees the
// connection's end and stops; the presenter's connection reports the loss
// to the program.
void leaveBrokenConnection(Display*, void*) {}

} // namespace

struct CancelBox {
    std::string displayName, title, text, button;
    unsigned long appWindow = 0;
    int32_t delayMs = 0;
    CancelBoxEvents events{};
    Display* d = nullptr;
    int stopPipe[2] = {-1, -1};
    std::thread thread;

    ::Window box = 0;
    Atom deleteWindow = 0, protocols = 0;
    int width = kMinimumWidth;
    std::string shownText;
    bool pressed = false, gone = false;

    int buttonLeft() const { return (width - kButtonWidth) / 2; }
    int buttonTop() const { return kMargin + kLineHeight + kGap; }
    bool onButton(int x, int y) const {
        return x >= buttonLeft() && x < buttonLeft() + kButtonWidth && y >= buttonTop() &&
               y < buttonTop() + kButtonHeight;
    }

    // The box has done its work once the halt is asked: it goes at once, so
    // that the program's own box about the stopped macro is not under it.
    void cancel() {
        if (gone) return;
        if (events.cancel) events.cancel(events.context);
        if (box) XUnmapWindow(d, box);
        XFlush(d);
    }

    // The width the text needs, and the text cut to the widest box.
    void measure() {
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_t* cr = cairo_create(scratch);
        setTextFont(cr);
        shownText = fitted(cr, text, kMaximumWidth - 2 * kMargin);
        width = std::clamp(static_cast<int>(textWidth(cr, shownText)) + 2 * kMargin + 1, kMinimumWidth, kMaximumWidth);
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
    }

    void draw() {
        if (!box) return;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kHeight);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, kFace, kFace, kFace);
        cairo_paint(cr);
        setTextFont(cr);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, kMargin, kMargin + (kLineHeight + fe.ascent - fe.descent) / 2);
        cairo_show_text(cr, shownText.c_str());
        // The button: raised, sunken while pressed, with a dark frame as the
        // default button of the program's dialogs.
        const double l = buttonLeft() + 0.5, t = buttonTop() + 0.5, w = kButtonWidth - 1, h = kButtonHeight - 1;
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgb(cr, pressed ? kShadow : 1, pressed ? kShadow : 1, pressed ? kShadow : 1);
        cairo_move_to(cr, l + 1, t + h - 1);
        cairo_line_to(cr, l + 1, t + 1);
        cairo_line_to(cr, l + w - 1, t + 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, pressed ? 1 : kShadow, pressed ? 1 : kShadow, pressed ? 1 : kShadow);
        cairo_move_to(cr, l + w - 1, t + 1);
        cairo_line_to(cr, l + w - 1, t + h - 1);
        cairo_line_to(cr, l + 1, t + h - 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, l, t, w, h);
        cairo_stroke(cr);
        const double labelWidth = textWidth(cr, button);
        const double shift = pressed ? 1 : 0;
        cairo_move_to(cr, buttonLeft() + (kButtonWidth - labelWidth) / 2 + shift,
                      buttonTop() + (kButtonHeight + fe.ascent - fe.descent) / 2 + shift);
        cairo_show_text(cr, button.c_str());
        cairo_destroy(cr);
        cairo_surface_flush(s);
        XImage img;
        std::memset(&img, 0, sizeof img);
        img.width = width;
        img.height = kHeight;
        img.format = ZPixmap;
        img.data = reinterpret_cast<char*>(cairo_image_surface_get_data(s));
        img.byte_order = LSBFirst;
        img.bitmap_unit = 32;
        img.bitmap_bit_order = LSBFirst;
        img.bitmap_pad = 32;
        img.depth = DefaultDepth(d, DefaultScreen(d));
        img.bytes_per_line = cairo_image_surface_get_stride(s);
        img.bits_per_pixel = 32;
        img.red_mask = 0xFF0000;
        img.green_mask = 0x00FF00;
        img.blue_mask = 0x0000FF;
        if (XInitImage(&img)) {
            GC gc = XCreateGC(d, box, 0, nullptr);
            XPutImage(d, box, gc, &img, 0, 0, 0, 0, static_cast<unsigned>(width), kHeight);
            XFreeGC(d, gc);
        }
        cairo_surface_destroy(s);
        XFlush(d);
    }

    // Creates and maps the box in the lower right corner of the presenter's
    // window: the program centres its own boxes (the macro's SAY and PULL,
    // its messages), which the box must not cover.
    void show() {
        measure();
        const int screen = DefaultScreen(d);
        const ::Window root = RootWindow(d, screen);
        int x = (DisplayWidth(d, screen) - width) / 2, y = (DisplayHeight(d, screen) - kHeight) / 2;
        XWindowAttributes app;
        ::Window child = 0;
        int appX = 0, appY = 0;
        if (XGetWindowAttributes(d, appWindow, &app) && app.map_state == IsViewable &&
            XTranslateCoordinates(d, appWindow, root, 0, 0, &appX, &appY, &child)) {
            x = appX + std::max(0, app.width - width - kCornerGap);
            y = appY + std::max(0, app.height - kHeight - kCornerGap);
        }
        box = XCreateSimpleWindow(d, root, x, y, static_cast<unsigned>(width), kHeight, 0, BlackPixel(d, screen),
                                  WhitePixel(d, screen));
        XSelectInput(d, box, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
        XSizeHints* size = XAllocSizeHints();
        if (size) {
            size->flags = PPosition | PMinSize | PMaxSize;
            size->x = x;
            size->y = y;
            size->min_width = size->max_width = width;
            size->min_height = size->max_height = kHeight;
        }
        XWMHints* wm = XAllocWMHints();
        if (wm) {
            wm->flags = InputHint | StateHint;
            wm->input = True;
            wm->initial_state = NormalState;
        }
        XClassHint* cls = XAllocClassHint();
        char resName[] = "qavo", resClass[] = "Qavo";
        if (cls) {
            cls->res_name = resName;
            cls->res_class = resClass;
        }
        Xutf8SetWMProperties(d, box, title.c_str(), title.c_str(), nullptr, 0, size, wm, cls);
        if (size) XFree(size);
        if (wm) XFree(wm);
        if (cls) XFree(cls);
        XChangeProperty(d, box, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(d, box, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
        XSetTransientForHint(d, box, appWindow);
        deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
        protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        XSetWMProtocols(d, box, &deleteWindow, 1);
        XMapRaised(d, box);
        XFlush(d);
    }

    void handle(XEvent& ev) {
        const bool inBox = box && ev.xany.window == box;
        switch (ev.type) {
            case DestroyNotify:
                if (ev.xdestroywindow.window == appWindow && !gone) {
                    gone = true;
                    if (box) XUnmapWindow(d, box);
                    XFlush(d);
                    if (events.windowGone) events.windowGone(events.context);
                }
                break;
            case MapNotify:
                // The box takes the keyboard, so that Escape reaches it.
                // Not once the program's window is gone: the box is then
                // unmapped, and a focus on it fails.
                if (inBox && !gone) XSetInputFocus(d, box, RevertToParent, CurrentTime);
                break;
            case Expose:
                if (inBox && ev.xexpose.count == 0) draw();
                break;
            case KeyPress: {
                KeySym key = 0;
                char text[8];
                XLookupString(&ev.xkey, text, sizeof text, &key, nullptr);
                if (cancels(key, ev.xkey.state, inBox)) cancel();
                break;
            }
            case ButtonPress:
                if (inBox && ev.xbutton.button == Button1 && onButton(ev.xbutton.x, ev.xbutton.y)) {
                    pressed = true;
                    draw();
                }
                break;
            case ButtonRelease:
                if (inBox && ev.xbutton.button == Button1 && pressed) {
                    pressed = false;
                    draw();
                    if (onButton(ev.xbutton.x, ev.xbutton.y)) cancel();
                }
                break;
            case ClientMessage:
                if (inBox && ev.xclient.message_type == protocols &&
                    static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow)
                    cancel();
                break;
            default: break;
        }
    }

    void run() {
        // Several clients may select key presses and the structure of one
        // window: the presenter keeps its own.
        XSelectInput(d, appWindow, StructureNotifyMask | KeyPressMask);
        XFlush(d);
        const auto showAt = Clock::now() + std::chrono::milliseconds(delayMs);
        for (;;) {
            while (XPending(d)) {
                XEvent ev;
                XNextEvent(d, &ev);
                handle(ev);
            }
            int timeout = -1;
            if (!box && !gone) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(showAt - Clock::now()).count();
                if (left <= 0) {
                    show();
                    continue;
                }
                timeout = static_cast<int>(left);
            }
            pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            poll(fds, 2, timeout);
            if (fds[1].revents) break;
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        }
        if (box) XDestroyWindow(d, box);
        XCloseDisplay(d);
        d = nullptr;
    }
};

CancelBox* startCancelBox(const char* title, const char* text, const char* button, int32_t delayMs,
                          const CancelBoxEvents& events) {
    void* presenterDisplay = nullptr;
    unsigned long appWindow = 0;
    if (!queryX11Connection(&presenterDisplay, &appWindow)) return nullptr;
    // The presenter's display, by the name it was opened with.
    Display* d = XOpenDisplay(DisplayString(static_cast<Display*>(presenterDisplay)));
    if (!d) return nullptr;
    XSetIOErrorExitHandler(d, leaveBrokenConnection, nullptr);
    auto* box = new CancelBox;
    if (pipe2(box->stopPipe, O_CLOEXEC) != 0) {
        XCloseDisplay(d);
        delete box;
        return nullptr;
    }
    box->d = d;
    box->title = title ? title : "";
    box->text = text ? text : "";
    box->button = button ? button : "";
    box->appWindow = appWindow;
    box->delayMs = std::max<int32_t>(delayMs, 0);
    box->events = events;
    box->thread = std::thread([box] { box->run(); });
    return box;
}

void stopCancelBox(CancelBox* box) {
    if (!box) return;
    const char stop = 1;
    while (write(box->stopPipe[1], &stop, 1) < 0 && errno == EINTR) {}
    box->thread.join();
    close(box->stopPipe[0]);
    close(box->stopPipe[1]);
    delete box;
}

} // namespace win

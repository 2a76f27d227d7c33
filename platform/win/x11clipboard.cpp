// The clipboard as the X CLIPBOARD selection, on the x11 presenter's
// connection. Text goes out as UTF-8 (UTF8_STRING, also STRING and TEXT)
// and comes in from UTF8_STRING or STRING, converted to and from code page
// 850 ('?' for what it lacks) with CR LF inside and LF outside; bitmaps go
// both ways as image/png. Large transfers use INCR both ways. Metafiles and
// private formats stay inside the program. A hidden window of its own owns
// the selection and receives the replies.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <new>

#include "platform/gpi/bitmappng.h"
#include "platform/os/cp850.h"
#include "platform/win/x11clipboard.h"

namespace win {

namespace {

// Data above this size goes out in pieces (INCR).
constexpr size_t kIncrChunk = 256 * 1024;
// How long a reply of another client may take, per step.
constexpr auto kPatience = std::chrono::seconds(5);
// Images above this many pixels are refused.
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// Global: the bound of an incoming transfer, and why the last one failed.
size_t transferLimit = kMaxForeignClipboardBytes;
ClipboardFetchFailure fetchFailure = ClipboardFetchFailure::none;

// An INCR transfer of ours under way to a requestor.
struct Outgoing {
    ::Window requestor = 0;
    ::Atom property = 0;
    ::Atom type = 0;
    std::vector<uint8_t> data;
    size_t sent = 0;
};

struct X11Clipboard {
    Display* d = nullptr;
    ::Window window = 0;
    ::Atom clipboard = 0, targets = 0, utf8 = 0, text = 0, png = 0, incr = 0, property = 0, timestamp = 0;
    ::Atom manager = 0, saveTargets = 0, multiple = 0;
    bool owner = false;
    Time ownedSince = CurrentTime;
    std::vector<Outgoing> outgoing;
};

// Global: the clipboard's side of the presenter's one X connection.
X11Clipboard xc;

// Errors of requests about other clients' windows (a requestor that went
// away) are expected and dropped while a trap is set.
int ignoreError(Display*, XErrorEvent*) { return 0; }

class ErrorTrap {
public:
    ErrorTrap() {
        XSync(xc.d, False);
        old_ = XSetErrorHandler(ignoreError);
    }
    ~ErrorTrap() {
        XSync(xc.d, False);
        XSetErrorHandler(old_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    int (*old_)(Display*, XErrorEvent*);
};

// CR LF pairs inside become LF outside, and back.
std::string toOutsideLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string toInsideLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The clipboard's text as UTF-8 or Latin-1 for another client.
bool ownText(::Atom target, std::vector<uint8_t>& out) {
    ClipboardData data;
    if (!readClipboardEntry(cf::text, &data) || !data.bytes) return false;
    const auto& b = *data.bytes;
    const size_t n = std::find(b.begin(), b.end(), 0) - b.begin();
    std::string inside = toOutsideLines(std::string_view(reinterpret_cast<const char*>(b.data()), n));
    std::string text;
    if (target == XA_STRING) {
        for (char c : inside) {
            char32_t u = os::cp850ToUnicode(static_cast<uint8_t>(c));
            text += u <= 0xFF ? static_cast<char>(u) : os::kCp850Substitute;
        }
    } else {
        text = os::cp850ToUtf8(inside);
    }
    out.assign(text.begin(), text.end());
    return true;
}

bool ownImage(std::vector<uint8_t>& out) {
    ClipboardData data;
    if (!readClipboardEntry(cf::bitmap, &data) || !data.bitmap) return false;
    out = gpi::encodeBitmapPng(*data.bitmap);
    return !out.empty();
}

std::vector<::Atom> ownTargets() {
    std::vector<::Atom> list{xc.targets, xc.timestamp};
    if (queryClipboardFormat(cf::text)) list.insert(list.end(), {xc.utf8, XA_STRING, xc.text});
    if (queryClipboardFormat(cf::bitmap)) list.push_back(xc.png);
    return list;
}

void notifyRequestor(const XSelectionRequestEvent& req, ::Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = req.display;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.property = property;
    reply.xselection.time = req.time;
    XSendEvent(xc.d, req.requestor, False, NoEventMask, &reply);
}

size_t chunkLimit() {
    long words = XExtendedMaxRequestSize(xc.d);
    if (words <= 0) words = XMaxRequestSize(xc.d);
    return std::min(kIncrChunk, static_cast<size_t>(words) * 4 / 2);
}

// Puts data on the requestor's property, in pieces when it is large.
void sendData(const XSelectionRequestEvent& req, ::Atom property, ::Atom type, std::vector<uint8_t> data) {
    if (data.size() <= chunkLimit()) {
        XChangeProperty(xc.d, req.requestor, property, type, 8, PropModeReplace, data.data(),
                        static_cast<int>(data.size()));
        notifyRequestor(req, property);
        return;
    }
    XSelectInput(xc.d, req.requestor, PropertyChangeMask);
    long size = static_cast<long>(data.size());
    XChangeProperty(xc.d, req.requestor, property, xc.incr, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    std::erase_if(xc.outgoing,
                  [&](const Outgoing& o) { return o.requestor == req.requestor && o.property == property; });
    xc.outgoing.push_back(Outgoing{req.requestor, property, type, std::move(data), 0});
    notifyRequestor(req, property);
}

void answerRequest(const XSelectionRequestEvent& req) {
    ErrorTrap trap;
    // Obsolete clients name no property: the target is the property.
    ::Atom property = req.property != None ? req.property : req.target;
    std::vector<uint8_t> data;
    if (req.selection != xc.clipboard || !xc.owner) {
        notifyRequestor(req, None);
    } else if (req.target == xc.targets) {
        std::vector<::Atom> list = ownTargets();
        std::vector<long> longs(list.begin(), list.end());
        XChangeProperty(xc.d, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(longs.data()), static_cast<int>(longs.size()));
        notifyRequestor(req, property);
    } else if (req.target == xc.timestamp) {
        long t = static_cast<long>(xc.ownedSince);
        XChangeProperty(xc.d, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&t), 1);
        notifyRequestor(req, property);
    } else if ((req.target == xc.utf8 || req.target == xc.text || req.target == XA_STRING) &&
               ownText(req.target, data)) {
        sendData(req, property, req.target == XA_STRING ? XA_STRING : xc.utf8, std::move(data));
    } else if (req.target == xc.png && ownImage(data)) {
        sendData(req, property, xc.png, std::move(data));
    } else {
        notifyRequestor(req, None);
    }
}

// The requestor took a piece of an INCR transfer: the next one, and an
// empty one at the end.
bool continueOutgoing(const XPropertyEvent& e) {
    if (e.state != PropertyDelete) return false;
    auto it = std::find_if(xc.outgoing.begin(), xc.outgoing.end(),
                           [&](const Outgoing& o) { return o.requestor == e.window && o.property == e.atom; });
    if (it == xc.outgoing.end()) return false;
    ErrorTrap trap;
    const size_t n = std::min(chunkLimit(), it->data.size() - it->sent);
    XChangeProperty(xc.d, it->requestor, it->property, it->type, 8, PropModeReplace, it->data.data() + it->sent,
                    static_cast<int>(n));
    it->sent += n;
    if (n == 0) {
        XSelectInput(xc.d, it->requestor, NoEventMask);
        xc.outgoing.erase(it);
    }
    XFlush(xc.d);
    return true;
}

// Waits for an event that `match` takes (searching the queue first), up to
// the patience; requests of other clients meanwhile are answered.
bool waitForEvent(XEvent* ev, const std::function<bool(const XEvent&)>& match) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    struct Match {
        const std::function<bool(const XEvent&)>* match;
    } m{&match};
    auto predicate = [](Display*, XEvent* e, XPointer arg) -> Bool {
        auto* mm = reinterpret_cast<Match*>(arg);
        if ((*mm->match)(*e)) return True;
        if (e->type == SelectionRequest && e->xselectionrequest.owner == xc.window) return True;
        if (e->type == PropertyNotify && e->xproperty.state == PropertyDelete) {
            for (const Outgoing& o : xc.outgoing)
                if (o.requestor == e->xproperty.window && o.property == e->xproperty.atom) return True;
        }
        return False;
    };
    for (;;) {
        while (XCheckIfEvent(xc.d, ev, predicate, reinterpret_cast<XPointer>(&m))) {
            if (match(*ev)) return true;
            handleX11ClipboardEvent(ev);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        int fd = ConnectionNumber(xc.d);
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{static_cast<time_t>(left.count() / 1000), static_cast<suseconds_t>((left.count() % 1000) * 1000)};
        if (XPending(xc.d) == 0) select(fd + 1, &set, nullptr, nullptr, &tv);
        XEventsQueued(xc.d, QueuedAfterReading);
    }
}

// Reads and deletes our property: its type and bytes (32-bit items as
// longs, as Xlib hands them). false when it is absent, or (with
// fetchFailure set) when it holds more than `room` bytes or memory ran out.
bool takeProperty(::Atom* type, int* format, std::vector<uint8_t>& out, size_t room) {
    ::Atom actual = None;
    int fmt = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // One 32-bit unit more than the room tells a larger value by `after`.
    const long units = static_cast<long>(std::min<size_t>(room / 4 + 1, LONG_MAX / 4));
    if (XGetWindowProperty(xc.d, xc.window, xc.property, 0, units, True, AnyPropertyType, &actual, &fmt, &items, &after,
                           &data) != Success)
        return false;
    if (actual == None) {
        if (data) XFree(data);
        return false;
    }
    const size_t unit = fmt == 32 ? sizeof(long) : fmt == 16 ? sizeof(short) : 1;
    const size_t size = static_cast<size_t>(items) * (fmt == 32 ? 4 : unit);
    bool taken = false;
    if (after > 0 || size > room) {
        fetchFailure = ClipboardFetchFailure::tooLarge;
    } else {
        try {
            out.assign(data, data + items * unit);
            taken = true;
        } catch (const std::bad_alloc&) {
            fetchFailure = ClipboardFetchFailure::noMemory;
        }
    }
    XFree(data);
    // A larger value than was read is gone with the read (delete True).
    if (after > 0) XDeleteProperty(xc.d, xc.window, xc.property);
    *type = actual;
    *format = fmt;
    return taken;
}

// A transfer we stopped following (refused, cut short or timed out) may
// still be fed by its owner, which writes its next piece whenever our
// property is deleted: later requests would read those pieces as their own.
// Requests go on through a new window; the owner's writes to the old one
// fail and it gives up.
void abandonTransfer() {
    XDestroyWindow(xc.d, xc.window);
    xc.window = XCreateSimpleWindow(xc.d, DefaultRootWindow(xc.d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(xc.d, xc.window, PropertyChangeMask);
    XFlush(xc.d);
}

// Asks the selection's owner for a target; the data with its type.
bool convertSelection(::Atom target, std::vector<uint8_t>& out, ::Atom* type) {
    out.clear();
    if (!xc.d) return false;
    ::Window owner = XGetSelectionOwner(xc.d, xc.clipboard);
    if (owner == None || owner == xc.window) return false;
    XDeleteProperty(xc.d, xc.window, xc.property);
    XConvertSelection(xc.d, xc.clipboard, target, xc.property, xc.window, CurrentTime);
    XFlush(xc.d);
    XEvent ev;
    auto notified = [](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == xc.window &&
               e.xselection.selection == xc.clipboard;
    };
    if (!waitForEvent(&ev, notified)) {
        abandonTransfer();
        return false;
    }
    if (ev.xselection.property == None) return false;
    int format = 0;
    if (!takeProperty(type, &format, out, transferLimit)) return false;
    if (*type != xc.incr) return true;
    // In pieces: each new value is the next piece, an empty one the end. The
    // announced size is a lower bound of the whole.
    if (out.size() >= sizeof(long) &&
        static_cast<unsigned long>(*reinterpret_cast<const long*>(out.data())) > transferLimit) {
        fetchFailure = ClipboardFetchFailure::tooLarge;
        abandonTransfer();
        return false;
    }
    out.clear();
    auto newValue = [](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == xc.window && e.xproperty.atom == xc.property &&
               e.xproperty.state == PropertyNewValue;
    };
    for (;;) {
        if (!waitForEvent(&ev, newValue)) {
            abandonTransfer();
            return false;
        }
        std::vector<uint8_t> piece;
        ::Atom pieceType = None;
        // A notice of a value already taken finds the property gone.
        if (!takeProperty(&pieceType, &format, piece, transferLimit - out.size())) {
            if (fetchFailure == ClipboardFetchFailure::none) continue;
            out.clear();
            out.shrink_to_fit();
            abandonTransfer();
            return false;
        }
        if (piece.empty()) return true;
        *type = pieceType;
        try {
            out.insert(out.end(), piece.begin(), piece.end());
        } catch (const std::bad_alloc&) {
            fetchFailure = ClipboardFetchFailure::noMemory;
            out.clear();
            out.shrink_to_fit();
            abandonTransfer();
            return false;
        }
    }
}

std::vector<::Atom> foreignTargets() {
    std::vector<uint8_t> data;
    ::Atom type = None;
    std::vector<::Atom> list;
    if (!convertSelection(xc.targets, data, &type) || type != XA_ATOM) return list;
    const auto* longs = reinterpret_cast<const long*>(data.data());
    for (size_t i = 0; i < data.size() / sizeof(long); ++i) list.push_back(static_cast<::Atom>(longs[i]));
    return list;
}

} // namespace

void startX11Clipboard(void* display, unsigned long appWindow) {
    (void)appWindow;
    xc = X11Clipboard{};
    auto* d = static_cast<Display*>(display);
    xc.d = d;
    xc.window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, xc.window, PropertyChangeMask);
    xc.clipboard = XInternAtom(d, "CLIPBOARD", False);
    xc.targets = XInternAtom(d, "TARGETS", False);
    xc.utf8 = XInternAtom(d, "UTF8_STRING", False);
    xc.text = XInternAtom(d, "TEXT", False);
    xc.png = XInternAtom(d, "image/png", False);
    xc.incr = XInternAtom(d, "INCR", False);
    xc.property = XInternAtom(d, "QAVO_CLIPBOARD", False);
    xc.timestamp = XInternAtom(d, "TIMESTAMP", False);
    xc.manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
    xc.saveTargets = XInternAtom(d, "SAVE_TARGETS", False);
    xc.multiple = XInternAtom(d, "MULTIPLE", False);
}

void stopX11Clipboard() {
    if (!xc.d) return;
    // A clipboard manager keeps what we own after we are gone: it asks for
    // the targets and their data, then answers.
    if (xc.owner && XGetSelectionOwner(xc.d, xc.manager) != None) {
        XConvertSelection(xc.d, xc.manager, xc.saveTargets, xc.property, xc.window, CurrentTime);
        XFlush(xc.d);
        XEvent ev;
        waitForEvent(&ev, [](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == xc.window &&
                   e.xselection.selection == xc.manager;
        });
    }
    XDestroyWindow(xc.d, xc.window);
    XFlush(xc.d);
    xc = X11Clipboard{};
}

bool handleX11ClipboardEvent(void* xevent) {
    if (!xc.d) return false;
    auto* ev = static_cast<XEvent*>(xevent);
    switch (ev->type) {
        case SelectionRequest:
            if (ev->xselectionrequest.owner != xc.window) return false;
            answerRequest(ev->xselectionrequest);
            XFlush(xc.d);
            return true;
        case SelectionClear:
            if (ev->xselectionclear.window != xc.window) return false;
            if (ev->xselectionclear.selection == xc.clipboard && xc.owner) {
                xc.owner = false;
                xc.outgoing.clear();
                loseClipboardToX11();
            }
            return true;
        case SelectionNotify:
            // A reply that came after we stopped waiting.
            return ev->xselection.requestor == xc.window;
        case PropertyNotify:
            if (ev->xproperty.window == xc.window) return true;
            return continueOutgoing(ev->xproperty);
        default: return false;
    }
}

void claimX11Clipboard() {
    if (!xc.d) return;
    XSetSelectionOwner(xc.d, xc.clipboard, xc.window, CurrentTime);
    xc.owner = XGetSelectionOwner(xc.d, xc.clipboard) == xc.window;
    XFlush(xc.d);
}

bool x11OffersFormat(uint32_t format) {
    if (!xc.d || xc.owner || (format != cf::text && format != cf::bitmap)) return false;
    for (::Atom a : foreignTargets()) {
        if (format == cf::text && (a == xc.utf8 || a == XA_STRING)) return true;
        if (format == cf::bitmap && a == xc.png) return true;
    }
    return false;
}

bool fetchX11Text(std::vector<uint8_t>& out) {
    fetchFailure = ClipboardFetchFailure::none;
    if (!xc.d || xc.owner) return false;
    std::vector<uint8_t> data;
    ::Atom type = None;
    std::string text;
    const bool utf8 = convertSelection(xc.utf8, data, &type) && type == xc.utf8;
    // A transfer that was too large is not asked for again as STRING.
    if (fetchFailure != ClipboardFetchFailure::none) return false;
    try {
        if (utf8) {
            os::utf8ToCp850(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), text);
        } else if (convertSelection(XA_STRING, data, &type) && type == XA_STRING) {
            for (uint8_t c : data) {
                int b = os::unicodeToCp850(c);
                text += b < 0 ? os::kCp850Substitute : static_cast<char>(b);
            }
        } else {
            return false;
        }
        // The text ends at its first zero, as the clipboard's text does.
        text = toInsideLines(text.substr(0, text.find('\0')));
        out.assign(text.begin(), text.end());
        out.push_back(0);
    } catch (const std::bad_alloc&) {
        fetchFailure = ClipboardFetchFailure::noMemory;
        out.clear();
        return false;
    }
    return true;
}

std::unique_ptr<gpi::Bitmap> fetchX11Bitmap() {
    fetchFailure = ClipboardFetchFailure::none;
    if (!xc.d || xc.owner) return nullptr;
    std::vector<uint8_t> data;
    ::Atom type = None;
    if (!convertSelection(xc.png, data, &type)) return nullptr;
    try {
        std::optional<gpi::Bitmap> b = gpi::decodeBitmapPng(data, kMaxImagePixels);
        if (!b) return nullptr;
        return std::make_unique<gpi::Bitmap>(std::move(*b));
    } catch (const std::bad_alloc&) {
        fetchFailure = ClipboardFetchFailure::noMemory;
        return nullptr;
    }
}

ClipboardFetchFailure lastX11FetchFailure() { return fetchFailure; }

void setX11TransferLimit(size_t bytes) { transferLimit = bytes ? bytes : kMaxForeignClipboardBytes; }

} // namespace win

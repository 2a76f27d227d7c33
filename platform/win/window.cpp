// The window tree: creation, destruction, relations and the window's own
// data (id, text, style, words, procedure).
#include <algorithm>

#include "platform/win/internal.h"
#include "platform/win/x11clipboard.h"

namespace win {

// The pointer is good only until the window is freed. Any call into a window procedure may destroy
// windows, so look the handle up again afterwards.
Window* windowOf(Hwnd hwnd) {
    auto& s = sys();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) return nullptr;
    return it->second.get();
}

// A handle that is no longer valid answers 0 without a call.
MsgResult callProc(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2) {
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    return w->proc(hwnd, msg, mp1, mp2);
}

// The walk ends at the window without a parent, whose own position is not added. A child at (5,5)
// in a frame at (100,50) gives (105,55).
Point desktopOrigin(const Window* w) {
    Point p{0, 0};
    for (; w && w->parent; w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

Bounds desktopBounds(const Window* w) {
    Point o = desktopOrigin(w);
    return {o.x, o.y, o.x + w->cx, o.y + w->cy};
}

bool isShowing(const Window* w) {
    for (; w; w = w->parent)
        if (!(w->style & ws::visible)) return false;
    return true;
}

bool isEnabledChain(const Window* w) {
    for (; w; w = w->parent)
        if (w->style & ws::disabled) return false;
    return true;
}

// Climbs to the direct child of the desktop. The result is null for the desktop itself.
Window* topLevelOf(Window* w) {
    while (w && w->parent && w->parent != sys().desktop) w = w->parent;
    return w && w->parent ? w : nullptr;
}

// The list runs from topmost to bottommost, so the front is the top. Only the list changes here;
// the caller sets w->parent.
void insertChild(Window* parent, Window* w, Hwnd behind) {
    auto& c = parent->children;
    if (behind == kHwndBottom) {
        c.push_back(w);
        return;
    }
    // A handle that is not among the siblings falls through to the top place.
    if (behind != kHwndTop) {
        auto it = std::find_if(c.begin(), c.end(), [&](Window* x) { return x->hwnd == behind; });
        if (it != c.end()) {
            c.insert(it + 1, w);
            return;
        }
    }
    c.insert(c.begin(), w);
}

void unlinkChild(Window* w) {
    if (!w->parent) return;
    auto& c = w->parent->children;
    c.erase(std::remove(c.begin(), c.end(), w), c.end());
}

namespace {

// Removes the window from the handle table and frees it.
void freeWindow(Window* w) {
    // Other threads search the table in isWindow, so it changes only under the mutex. The pointer
    // is dead after the erase.
    auto& s = sys();
    std::lock_guard lock(s.handleMutex);
    s.windows.erase(w->hwnd);
}

void destroyTree(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    // The flag stops a second destruction when a destroy handler destroys the same window or one
    // of its ancestors.
    if (!w || w->destroying) return;
    w->destroying = true;
    // Children first, each with its own children before it.
    for (Hwnd child : queryChildren(hwnd)) destroyTree(child);
    w = windowOf(hwnd);
    // Input, accelerators, timers and clipboard let go of the window while it still exists and
    // before its procedure sees msg::destroy.
    forgetWindowInput(w);
    forgetAccelWindow(hwnd);
    dropTimers(hwnd);
    noteWindowDestroyedForClipboard(hwnd);
    callProc(hwnd, msg::destroy, 0, 0);
    // Children created while the destroy message ran go too.
    w = windowOf(hwnd);
    for (Hwnd child : queryChildren(hwnd)) destroyTree(child);
    auto& s = sys();
    // Owned windows outlive their owner and merely lose the link, unless they are also its
    // children.
    for (auto& [h, other] : s.windows)
        if (other->owner == hwnd) other->owner = 0;
    // Must come before the window is freed, or the parent's list would keep a dangling pointer.
    unlinkChild(w);
    freeWindow(w);
}

} // namespace

// Works only on the GUI thread of a running window system. An unknown class or an invalid parent
// fails, while an invalid owner is simply replaced by none.
Hwnd createWindow(const CreateParams& p) {
    auto& s = sys();
    if (!s.running || !isGuiThread()) return 0;
    const WindowClass* cls = lookupClass(p.className);
    Window* parent = p.parent ? windowOf(p.parent) : s.desktop;
    if (!cls || !parent) return 0;
    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->cls = cls;
    w->proc = cls->proc;
    w->parent = parent;
    w->owner = windowOf(p.owner) ? p.owner : 0;
    // Only these four class bits pass into the window's own style.
    w->style = (p.style | (cls->style & (cs::clipChildren | cs::clipSiblings | cs::saveBits | cs::syncPaint)));
    w->id = p.id;
    w->text = p.text;
    w->x = p.x;
    w->y = p.y;
    w->cx = std::max(0, p.cx);
    w->cy = std::max(0, p.cy);
    w->words.assign(static_cast<size_t>(cls->words), 0);
    {
        std::lock_guard lock(s.handleMutex);
        w->hwnd = s.nextHandle++;
        s.windows.emplace(w->hwnd, std::move(owned));
    }
    // Kept apart from the pointer because the procedures called below may destroy the window; the
    // handle can still be looked up then.
    Hwnd hwnd = w->hwnd;
    // Linked before msg::create, so the handler can already create children and ask for relations.
    insertChild(parent, w, p.behind);
    ++s.layoutGeneration;
    // A refusal goes through destroyTree, so the procedure also gets msg::destroy after its
    // nonzero answer.
    if (callProc(hwnd, msg::create, reinterpret_cast<MsgParam>(p.createData), reinterpret_cast<MsgParam>(&p)) != 0) {
        destroyTree(hwnd);
        return 0;
    }
    w = windowOf(hwnd);
    if (!w) return 0;
    if (w->cx || w->cy) callProc(hwnd, msg::size, 0, makeParam(w->cx, w->cy));
    w = windowOf(hwnd);
    if (!w) return 0;
    if (isShowing(w)) invalidateWindowArea(w, gpi::Region(desktopBounds(w)), true);
    return hwnd;
}

bool destroyWindow(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    if (!w || w == sys().desktop || w->destroying) return false;
    bool showing = isShowing(w);
    // Taken while the window still exists; after the destruction it tells which part of the
    // desktop must be repainted.
    gpi::Region covered = showing ? visibleRegion(w, false) : gpi::Region();
    destroyTree(hwnd);
    ++sys().layoutGeneration;
    if (showing) invalidateDesktopArea(covered);
    return true;
}

bool isWindow(Hwnd hwnd) {
    auto& s = sys();
    // The table changes on the GUI thread, so reading it there needs no lock.
    if (isGuiThread()) return windowOf(hwnd) != nullptr;
    std::lock_guard lock(s.handleMutex);
    auto it = s.windows.find(hwnd);
    return it != s.windows.end();
}

Hwnd parentOf(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w && w->parent ? w->parent->hwnd : 0;
}

bool setParent(Hwnd hwnd, Hwnd newParent) {
    Window* w = windowOf(hwnd);
    Window* np = newParent ? windowOf(newParent) : sys().desktop;
    // isDescendant also holds for the window itself, so it cannot become its own parent. The
    // desktop has no parent and cannot be moved.
    if (!w || !np || !w->parent || isDescendant(np->hwnd, hwnd)) return false;
    if (w->parent == np) return true;
    // The old place is invalidated before the position changes its meaning: the same x and y count
    // from the new parent afterwards.
    if (isShowing(w)) invalidateDesktopArea(gpi::Region(desktopBounds(w)));
    unlinkChild(w);
    w->parent = np;
    insertChild(np, w, kHwndTop);
    ++sys().layoutGeneration;
    if (isShowing(w)) invalidateWindowArea(w, gpi::Region(desktopBounds(w)), true);
    return true;
}

Hwnd ownerOf(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->owner : 0;
}

bool setOwner(Hwnd hwnd, Hwnd owner) {
    Window* w = windowOf(hwnd);
    if (!w || (owner && !windowOf(owner))) return false;
    w->owner = owner;
    return true;
}

bool isDescendant(Hwnd hwnd, Hwnd ancestor) {
    for (Window* w = windowOf(hwnd); w; w = w->parent)
        if (w->hwnd == ancestor) return true;
    return false;
}

uint16_t windowId(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->id : 0;
}

Hwnd windowFromId(Hwnd parent, uint16_t id) {
    Window* p = parent ? windowOf(parent) : sys().desktop;
    if (!p) return 0;
    for (Window* c : p->children)
        if (c->id == id) return c->hwnd;
    return 0;
}

std::string windowClassName(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->cls->name : std::string();
}

uint32_t windowStyle(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->style : 0;
}

void setWindowStyle(Hwnd hwnd, uint32_t style, uint32_t mask) {
    Window* w = windowOf(hwnd);
    if (!w) return;
    // These two bits are dropped silently. For other bits, an old style 1001 with style 0110 and
    // mask 0011 becomes 1010.
    mask &= ~(ws::visible | ws::disabled);
    w->style = (w->style & ~mask) | (style & mask);
}

std::string windowText(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->text : std::string();
}

bool setWindowText(Hwnd hwnd, std::string_view text) {
    Window* w = windowOf(hwnd);
    if (!w) return false;
    w->text = text;
    // Sent after the text is stored, so the handler reads the new one, and also when the text is
    // the same as before.
    callProc(hwnd, msg::textChanged, 0, 0);
    return true;
}

// The index counts slots, not bytes. An index out of range gives 0, the same as an untouched slot.
MsgParam windowPtr(Hwnd hwnd, int32_t index) {
    Window* w = windowOf(hwnd);
    if (!w || index < 0 || static_cast<size_t>(index) >= w->words.size()) return 0;
    return w->words[static_cast<size_t>(index)];
}

bool setWindowPtr(Hwnd hwnd, int32_t index, MsgParam value) {
    Window* w = windowOf(hwnd);
    if (!w || index < 0 || static_cast<size_t>(index) >= w->words.size()) return false;
    w->words[static_cast<size_t>(index)] = value;
    return true;
}

// Changes this window alone; its class and other windows of the class keep their procedure.
WindowProc subclassWindow(Hwnd hwnd, WindowProc proc) {
    Window* w = windowOf(hwnd);
    if (!w || !proc) return nullptr;
    WindowProc old = w->proc;
    w->proc = proc;
    return old;
}

WindowProc windowProcOf(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->proc : nullptr;
}

MsgResult callWindowProc(WindowProc proc, Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2) {
    return proc ? proc(hwnd, msg, mp1, mp2) : 0;
}

// Returns a copy of the handles, so a caller such as destroyTree can destroy children while it
// walks the result.
std::vector<Hwnd> queryChildren(Hwnd parent) {
    Window* p = parent ? windowOf(parent) : sys().desktop;
    std::vector<Hwnd> out;
    if (!p) return out;
    out.reserve(p->children.size());
    for (Window* c : p->children) out.push_back(c->hwnd);
    return out;
}

Hwnd windowFromPoint(Hwnd parent, Point p, bool deep) {
    Window* w = parent ? windowOf(parent) : sys().desktop;
    if (!w || !(w->style & ws::visible)) return 0;
    if (!gpi::containsPoint(Bounds{0, 0, w->cx, w->cy}, p)) return 0;
    for (;;) {
        Window* hit = nullptr;
        // The topmost match wins. Disabled windows are found too, since only visibility is tested.
        for (Window* c : w->children) {
            if ((c->style & ws::visible) && gpi::containsPoint(Bounds{c->x, c->y, c->x + c->cx, c->y + c->cy}, p)) {
                hit = c;
                break;
            }
        }
        if (!hit) return w->hwnd;
        if (!deep) return hit->hwnd;
        // The point becomes relative to the child before the search goes deeper: (120,60) over a
        // child at (100,50) becomes (20,10).
        p.x -= hit->x;
        p.y -= hit->y;
        w = hit;
    }
}

// Goes through desktop coordinates: from an origin of (100,50) to one of (30,20), the point (5,5)
// becomes (75,35). When either window is invalid the points stay untouched.
bool mapWindowPoints(Hwnd from, Hwnd to, std::span<Point> points) {
    Window* a = from ? windowOf(from) : sys().desktop;
    Window* b = to ? windowOf(to) : sys().desktop;
    if (!a || !b) return false;
    Point oa = desktopOrigin(a), ob = desktopOrigin(b);
    for (Point& p : points) {
        p.x += oa.x - ob.x;
        p.y += oa.y - ob.y;
    }
    return true;
}

} // namespace win

// Update regions, visible regions and the presentation spaces of painting.
#include "platform/win/paint.h"

#include "platform/win/internal.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"

namespace win {

// The result is in desktop coordinates. Starting from the full rectangle, it is cut to every
// ancestor on the way up, and loses whatever covers the window or one of its ancestors.
gpi::Region visibleRegion(const Window* w, bool clipChildren) {
    if (!isShowing(w)) return {};
    gpi::Region r(desktopBounds(w));
    for (const Window* cur = w; cur->parent; cur = cur->parent) {
        const Window* parent = cur->parent;
        r.intersect(desktopBounds(parent));
        // Children are listed front to back: of A, B, C only A is cut from B, and the loop stops
        // at B itself. Windows directly on the desktop are cut this way whatever their style.
        if ((cur->style & ws::clipSiblings) || parent == sys().desktop) {
            for (const Window* sib : parent->children) {
                if (sib == cur) break;
                if (sib->style & ws::visible) r.subtract(desktopBounds(sib));
            }
        }
        if (r.isEmpty()) return r;
    }
    if (clipChildren)
        for (const Window* c : w->children)
            if (c->style & ws::visible) r.subtract(desktopBounds(c));
    return r;
}

// The area is in desktop coordinates, but each window stores its share in its own, so a pending
// update stays right when the window moves. Hidden parts are not recorded.
void invalidateWindowArea(Window* w, const gpi::Region& area, bool children) {
    if (!(w->style & ws::visible) || !area.overlaps(desktopBounds(w))) return;
    // Children are cut out here even when the window does not clip them: the recursion below gives
    // them their own shares.
    gpi::Region own = visibleRegion(w, true);
    own.intersect(area);
    if (!own.isEmpty()) {
        Point o = desktopOrigin(w);
        own.translate(-o.x, -o.y);
        w->update.unite(own);
        sys().paintPending = true;
    }
    // Below the first level the whole subtree takes part, since the recursion passes true.
    if (children || !(w->style & ws::clipChildren))
        for (Window* c : w->children) invalidateWindowArea(c, area, true);
}

void invalidateDesktopArea(const gpi::Region& area) {
    if (area.isEmpty()) return;
    invalidateWindowArea(sys().desktop, area, true);
}

// Leaves paintPending set; the next full search in findWindowToPaint finds nothing and clears it.
void discardUpdates(Window* w) {
    w->update.clear();
    for (Window* c : w->children) discardUpdates(c);
}

namespace {

Window* findIn(Window* w, std::chrono::steady_clock::time_point paintedBefore) {
    if (!(w->style & ws::visible)) return nullptr;
    // A window comes before its children, so that a parent's background is drawn first. One
    // painted at or after the limit is passed over, but its children are still searched.
    if (!w->update.isEmpty() && w->paintedAt < paintedBefore) return w;
    // From the rearmost child to the front one.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* found = findIn(*it, paintedBefore)) return found;
    return nullptr;
}

// Null means the whole window; a rectangle reaching beyond the window is cut to it before being
// moved to the desktop.
gpi::Region toDesktop(const Window* w, const Bounds* rect) {
    Bounds b = rect ? gpi::intersectBounds(*rect, Bounds{0, 0, w->cx, w->cy}) : Bounds{0, 0, w->cx, w->cy};
    Point o = desktopOrigin(w);
    return gpi::Region(gpi::offsetBounds(b, o.x, o.y));
}

void updateTree(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    if (!w || !isShowing(w)) return;
    if (!w->update.isEmpty()) {
        w->paintedAt = std::chrono::steady_clock::now();
        // takeUpdate raises this count. If it is unchanged after the message, the procedure never
        // took its region, and the region is dropped below.
        const uint32_t taken = w->updatesTaken;
        callProc(hwnd, msg::paint, 0, 0);
        // The procedure may have destroyed its window, so the pointer is looked up again before
        // use. The children are walked by handle for the same reason.
        w = windowOf(hwnd);
        if (!w) return;
        // A procedure that ignores the paint message must not be asked
        // forever; what a painting procedure invalidated after it took the
        // region (a part it could not finish) stays for the next paint.
        if (w->updatesTaken == taken) w->update.clear();
    }
    for (Hwnd c : queryChildren(hwnd)) updateTree(c);
}

} // namespace

Hwnd findWindowToPaint(Hwnd filter, std::chrono::steady_clock::time_point paintedBefore) {
    auto& s = sys();
    if (!s.paintPending) return 0;
    Window* root = filter ? windowOf(filter) : s.desktop;
    if (!root || !isShowing(root)) return 0;
    Window* w = findIn(root, paintedBefore);
    // The flag is cleared only by a search of everything without a time limit. A filtered search
    // says nothing of other windows, and a limit may have passed over one that still waits.
    if (!w && !filter && paintedBefore == std::chrono::steady_clock::time_point::max()) s.paintPending = false;
    return w ? w->hwnd : 0;
}

void addDamage(const gpi::Region& desktopArea) { sys().damage.unite(desktopArea); }

void presentDamage() {
    auto& s = sys();
    // The changes recorded by the surface are collected before the test for emptiness, so drawing
    // done outside painting reaches the screen too.
    if (s.surface) s.damage.unite(gpi::takeSurfaceChanges(s.surface));
    if (s.damage.isEmpty()) return;
    if (s.presenter && s.presenter->present) s.presenter->present(s.damage);
    // Cleared even without a presenter, so the region does not pile up.
    s.damage.clear();
}

bool invalidateRect(Hwnd hwnd, const Bounds* rect, bool children) {
    if (!isGuiThread()) return postInvalidateRect(hwnd, rect);
    Window* w = windowOf(hwnd);
    if (!w) return false;
    invalidateWindowArea(w, toDesktop(w, rect), children);
    if (w->style & ws::syncPaint) updateWindow(hwnd);
    return true;
}

bool invalidateRegion(Hwnd hwnd, const gpi::Region& region, bool children) {
    Window* w = windowOf(hwnd);
    if (!w) return false;
    gpi::Region r = region;
    // Cut to the window while still in its coordinates, then moved to the desktop, as
    // invalidateWindowArea expects.
    r.intersect(Bounds{0, 0, w->cx, w->cy});
    Point o = desktopOrigin(w);
    r.translate(o.x, o.y);
    invalidateWindowArea(w, r, children);
    if (w->style & ws::syncPaint) updateWindow(hwnd);
    return true;
}

bool validateRect(Hwnd hwnd, const Bounds* rect) {
    Window* w = windowOf(hwnd);
    if (!w) return false;
    // Needs no conversion, because the update region is kept in window coordinates. The children's
    // regions are left alone.
    if (rect)
        w->update.subtract(*rect);
    else
        w->update.clear();
    return true;
}

gpi::Region queryUpdateRegion(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w ? w->update : gpi::Region();
}

bool updateWindow(Hwnd hwnd) {
    if (!windowOf(hwnd)) return false;
    updateTree(hwnd);
    return true;
}

void showChangesNow() {
    auto& s = sys();
    // Before the desktop exists there is nothing to paint.
    if (!isGuiThread() || !s.desktop) return;
    if (s.presenter && s.presenter->readEvents) s.presenter->readEvents();
    updateTree(s.desktop->hwnd);
    presentDamage();
}

namespace {

// The part of the window to paint now, in its own coordinates; empties the
// update region.
gpi::Region takeUpdate(Window* w, Point o) {
    // Visibility is worked out afresh, because windows may have moved since the area was
    // invalidated; only what is both pending and visible now gets painted.
    gpi::Region clip = visibleRegion(w, w->style & ws::clipChildren);
    gpi::Region upd = w->update;
    upd.translate(o.x, o.y);
    clip.intersect(upd);
    // Emptied before the procedure draws, so what it invalidates while painting is kept for the
    // next paint. The count tells updateTree that the region was taken.
    w->update.clear();
    ++w->updatesTaken;
    addDamage(clip); // drawing records its changes too; this covers all of a paint
    // A window that does not clip its children paints over the ones in the
    // part it paints: they paint that part again after it. (A child moved
    // into a part its parent was to paint, and painted before it, kept the
    // parent's background there: the buttons of a palette whose frame the
    // cascade made smaller showed their top halves only.)
    if (!(w->style & ws::clipChildren))
        for (Window* c : w->children) invalidateWindowArea(c, clip, true);
    // Only now into window coordinates: the damage and the children's invalidation above need
    // desktop ones.
    clip.translate(-o.x, -o.y);
    return clip;
}

void eraseIfAsked(Hwnd hwnd, gpi::PresSpace* ps, Bounds b) {
    // Answering 0 means no filling is wanted. The procedure gets the address of this function's
    // own copy of the bounds, so changing it alters the area filled here but not the caller's
    // updateBounds.
    if (!callProc(hwnd, msg::eraseBackground, reinterpret_cast<MsgParam>(ps), reinterpret_cast<MsgParam>(&b))) return;
    // The caller's colour is put back after the fill, which matters for a long-lived space that
    // keeps its settings between paints.
    gpi::Colour keep = gpi::currentColour(ps);
    gpi::setColour(ps, querySysColour(SysColour::windowBackground));
    gpi::fillRect(ps, b);
    gpi::setColour(ps, keep);
}

gpi::Region shownPart(const Window* w, Point o) {
    gpi::Region clip = visibleRegion(w, w->style & ws::clipChildren);
    clip.translate(-o.x, -o.y);
    return clip;
}

} // namespace

gpi::PresSpace* beginPaint(Hwnd hwnd, Bounds* updateBounds) {
    Window* w = windowOf(hwnd);
    if (!w) return nullptr;
    Point o = desktopOrigin(w);
    // The region must be taken before the space opens, since it becomes the space's clip. When
    // nothing is pending the clip is empty, but a space is still returned and must be closed with
    // endPaint.
    gpi::Region clip = takeUpdate(w, o);
    Bounds b = clip.extents();
    if (updateBounds) *updateBounds = b;
    gpi::PresSpace* ps = gpi::openPresSpace(sys().surface, o, clip);
    eraseIfAsked(hwnd, ps, b);
    return ps;
}

void endPaint(gpi::PresSpace* ps) { gpi::closePresSpace(ps); }

bool beginPaintInto(Hwnd hwnd, gpi::PresSpace* ps, Bounds* updateBounds) {
    Window* w = windowOf(hwnd);
    if (!w || !ps) return false;
    Point o = desktopOrigin(w);
    gpi::Region clip = takeUpdate(w, o);
    Bounds b = clip.extents();
    if (updateBounds) *updateBounds = b;
    gpi::resetPresSpace(ps, o, clip);
    eraseIfAsked(hwnd, ps, b);
    return true;
}

// Widens the clip from the update area back to all that shows; otherwise later drawing in the kept
// space would stay confined to the last paint.
void endPaintInto(Hwnd hwnd, gpi::PresSpace* ps) { syncPresSpace(hwnd, ps); }

bool syncPresSpace(Hwnd hwnd, gpi::PresSpace* ps) {
    Window* w = windowOf(hwnd);
    if (!w || !ps) return false;
    Point o = desktopOrigin(w);
    gpi::resetPresSpace(ps, o, shownPart(w, o));
    return true;
}

gpi::PresSpace* getPresSpace(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    if (!w) return nullptr;
    Point o = desktopOrigin(w);
    return gpi::openPresSpace(sys().surface, o, shownPart(w, o));
}

void releasePresSpace(gpi::PresSpace* ps) { gpi::closePresSpace(ps); }

bool scrollWindow(Hwnd hwnd, int32_t dx, int32_t dy, const Bounds* scroll, const Bounds* clip, bool moveChildren) {
    Window* w = windowOf(hwnd);
    if (!w) return false;
    Bounds area = scroll ? gpi::intersectBounds(*scroll, Bounds{0, 0, w->cx, w->cy}) : Bounds{0, 0, w->cx, w->cy};
    // The area bounds both source and destination: pixels moved beyond it are lost.
    if (clip) area = gpi::intersectBounds(area, *clip);
    // Nothing to move counts as success; false is only for an invalid window.
    if (gpi::isEmpty(area) || (dx == 0 && dy == 0)) return true;
    Point o = desktopOrigin(w);
    Bounds deskArea = gpi::offsetBounds(area, o.x, o.y);
    // Only pixels that show can be moved, as the surface holds no copy of covered ones. What would
    // have come from a covered part ends up in the uncovered region below.
    gpi::Region visible = visibleRegion(w, w->style & ws::clipChildren);
    visible.intersect(deskArea);
    gpi::scrollSurfaceArea(sys().surface, deskArea, dx, dy, visible);
    // What no visible pixel moved onto must be drawn anew.
    gpi::Region moved = visible;
    moved.translate(dx, dy);
    // With rows 0 to 99 visible and dy 10, the moved region is rows 10 to 109, which leaves rows 0
    // to 9 to be drawn.
    gpi::Region uncovered = visible;
    uncovered.subtract(moved);
    // A pending update moves with the pixels.
    gpi::Region pending = w->update;
    pending.intersect(area);
    // The old place is removed before the shifted part is added, or the region would keep areas
    // whose stale pixels have moved away. Parts shifted out of the area are dropped.
    w->update.subtract(area);
    pending.translate(dx, dy);
    pending.intersect(area);
    w->update.unite(pending);
    // The update region was changed directly here, not through invalidateWindowArea, so the flag
    // must be set by hand for the queue to find the window.
    if (!pending.isEmpty()) sys().paintPending = true;
    invalidateWindowArea(w, uncovered, false);
    if (moveChildren) {
        for (Hwnd c : queryChildren(hwnd)) {
            Bounds cb = windowBounds(c);
            // A child touching the area moves as a whole, even if only partly inside it; the
            // others stay.
            if (gpi::isEmpty(gpi::intersectBounds(cb, area))) continue;
            setWindowPos(c, 0, cb.left + dx, cb.bottom + dy, 0, 0, swp::move | swp::noAdjust);
        }
    }
    return true;
}

} // namespace win

// Node editor of polyline elements.
#include "graph/editor/tools/nodeeditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/numfunc.h"
#include "framework/windows/canvas.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/clicklogic.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/hittest.h"
#include "graph/editor/positionsize.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// The editor's own bits beside bezier and newFigure.
namespace workflag {
// Mask of the two bits an element stores; the write-back and the drawing code cut the editor's
// other bits off with it.
constexpr uint8_t plain = 0x03;
constexpr uint8_t node = 0x04;
constexpr uint8_t control1 = 0x08;
constexpr uint8_t control2 = 0x10;
// Set on a chosen node and the control points next to it: the points that a node drag or an arrow
// key moves.
constexpr uint8_t selected = 0x20;
// Set on points around a selected node that are drawn and can be pressed but do not move with it;
// a node that bears this bit is drawn hollow.
constexpr uint8_t shown = 0x40;
// On a smooth node, dragging one control point turns the opposite one, or, beside a straight
// segment, holds the dragged one on that segment's line.
constexpr uint8_t smooth = 0x80;
} // namespace workflag

constexpr int16_t kNodeEditorCrossPointer = 9;
constexpr int16_t kSnapPointer = 15;
constexpr size_t kNodeEditorGrowth = 512; // points
constexpr int16_t kNodePositionCommand = 114;
constexpr int16_t kSnapPointsAndSegments = 3;
constexpr int32_t kNodeEditorMenuOffset = 10;    // pixels right of and below the pointer
constexpr int32_t kNodeEditorMenuPlacement = 20; // runContextMenu's own shift to the right

// The state of one run. Edits are made on the working copy in points and flags and reach the
// element through writeBackPoints. A curve takes four consecutive points (node, control, control,
// node) with the bezier bit on the first, and its end node may start the next segment.
struct NodeEditor {
    GraphDocument* document = nullptr;
    PolylineElement* element = nullptr;
    int16_t dragging = 0;
    // Stays 1 from the press until the points first shift, so that the release can tell a click
    // from a drag.
    int16_t notMoved = 0;
    int16_t banding = 0;
    // 1 when the last point equals the first. The two are then one node: loops skip the last
    // index, and index 0 stands for both.
    int16_t closed = 0;
    int16_t multiSelect = 0; // nodes toggled or band-selected: control points hidden
    Point bandStart{};       // the band's fixed corner and the pointer's, page units
    Point bandEnd{};
    QplMouseEvent bandPress{}; // replayed when the band was a mere click
    QplMouseEvent lastMove{};  // repeated after each auto-scroll step
    int32_t scrollDx = 0, scrollDy = 0;
    SnapState snap{};
    int32_t currentNode = 0;
    // The pressed node or control point during a drag, -1 otherwise; editNodePosition also sets it
    // for a moment.
    int32_t dragPoint = -1;
    // The pointer position, in page units, up to which the drag has been applied; the next step is
    // measured from here.
    int32_t lastX = 0, lastY = 0;
    // Both vectors have the same length and index i means the same point in both, so points are
    // inserted and erased in step.
    std::vector<Point> points;
    std::vector<uint8_t> flags;
};
// Global: the running editor (one view edits at a time).
NodeEditor* editor = nullptr;

int32_t pointNodeEditorCount() { return static_cast<int32_t>(editor->points.size()); }
uint8_t& flagAt(int32_t i) { return editor->flags[size_t(i)]; }
Point& pointAt(int32_t i) { return editor->points[size_t(i)]; }
// An index outside the path answers false, so callers may ask about i - 1 or i + 3 at the ends
// without a test of their own. With several bits given, one of them is enough.
bool has(int32_t i, uint8_t bit) { return i >= 0 && i < pointNodeEditorCount() && (flagAt(i) & bit) != 0; }

bool isClosedPath() { return pointNodeEditorCount() > 1 && editor->points.front() == editor->points.back(); }

// The smooth test of a node that starts a Bezier segment.
bool isSmoothNode(int32_t i) {
    // Compares the direction from the incoming control point to the node with the direction from
    // the node to its outgoing one. Without an incoming curve the answer is false.
    const int32_t n = pointNodeEditorCount();
    int32_t incoming = -1;
    if (i > 0 && has(i - 1, workflag::control2))
        incoming = i - 1;
    else if (i == 0 && editor->closed && n >= 4 && has(n - 4, pointflag::bezier))
        incoming = n - 2;
    // On a closed path the curve arriving at node 0 is the last one: with n = 7 it starts at index
    // 3 and its second control is index 5. Its bezier bit is tested because initWorkFlags has not
    // yet reached the control bits there.
    if (incoming < 0 || i + 1 >= n) return false;
    const Point node = pointAt(i);
    const double d1x = double(pointAt(i + 1).x) - node.x, d1y = double(pointAt(i + 1).y) - node.y;
    const double d2x = double(node.x) - pointAt(incoming).x, d2y = double(node.y) - pointAt(incoming).y;
    // Directions that run against each other in x or in y form a corner, even when their slopes
    // agree.
    if (d1x * d2x < 0 || d1y * d2y < 0) return false;
    // Vertical directions have no slope; they match only each other, and the divisions below are
    // spared a zero.
    if (d1x == 0 || d2x == 0) return d1x == 0 && d2x == 0;
    const double s1 = d1y / d1x, s2 = d2y / d2x;
    // The slopes may differ by a tenth of the outgoing one: with s1 = 0.5, s2 may lie between 0.45
    // and 0.55. With s1 = 0, s2 must be 0 as well.
    return std::abs(s1 - s2) <= std::abs(s1) / 10;
}

// Derives the node, control and smooth bits from the stored bezier bits in one pass from the
// start. It runs once, on entry; after that the node commands keep these bits up to date
// themselves.
void initWorkFlags() {
    const int32_t n = pointNodeEditorCount();
    // No segment starts at the last point, so it keeps none of its bits.
    if (n > 0) flagAt(n - 1) = 0;
    for (uint8_t& f : editor->flags) f &= workflag::plain;
    for (int32_t i = 0; i < n;) {
        // A curve needs three more points after its start. With n = 7 and the bezier bit on 0 and
        // 3, the nodes are 0, 3 and 6; a bezier bit too close to the end is treated as an ordinary
        // node here.
        if (has(i, pointflag::bezier) && i + 3 < n) {
            flagAt(i) |= workflag::node;
            if (isSmoothNode(i)) flagAt(i) |= workflag::smooth;
            flagAt(i + 1) |= workflag::control1;
            flagAt(i + 2) |= workflag::control2;
            i += 3;
            continue;
        }
        flagAt(i) |= workflag::node;
        // An inner node that starts no curve counts as smooth, so that a control point beside it
        // keeps continuing the straight segment.
        if (i > 0 && i < n - 1) flagAt(i) |= workflag::smooth;
        ++i;
    }
}

// Moves control c onto the line through node and opposite, on the other
// side of node, keeping its distance.
void alignControlPoint(int32_t c, int32_t node, int32_t opposite) {
    const Point n = pointAt(node), o = pointAt(opposite);
    // With opposite on the node there is no direction to align to, and span below would be zero.
    if (o == n) return;
    const Point p = pointAt(c);
    const double keep = std::hypot(double(p.x) - n.x, double(p.y) - n.y);
    const double span = std::hypot(double(o.x) - n.x, double(o.y) - n.y);
    // The vector from node to opposite is reversed and scaled to the kept distance. With node (0,
    // 0), opposite (30, 40) and c 10 away, span is 50 and c lands on (-6, -8).
    pointAt(c) = {roundToInt(n.x - (double(o.x) - n.x) * keep / span),
                  roundToInt(n.y - (double(o.y) - n.y) * keep / span)};
}

// Tests both the curve's start and the control point just before i, so that a bezier bit three
// points back is not enough by itself.
bool endsCurve(int32_t i) { return i >= 3 && has(i - 3, pointflag::bezier) && has(i - 1, workflag::control2); }
// The bezier bit alone does not suffice: the two control points and the end node must exist too,
// since callers go on to read i + 1 to i + 3.
bool startsCurve(int32_t i) { return has(i, pointflag::bezier) && i + 3 < pointNodeEditorCount(); }

// Marks a node with its surroundings: adjacent control points are selected and move along, while
// the far control points and the neighbour nodes are just shown. With n = 7 and curves at 0 and 3,
// node 3 selects 2, 3 and 4 and shows 0, 1, 5 and 6. It adds bits, so the caller clears the old
// ones first.
void markAround(int32_t i) {
    const int32_t n = pointNodeEditorCount();
    flagAt(i) |= workflag::selected;
    if (endsCurve(i)) {
        flagAt(i - 1) |= workflag::selected;
        flagAt(i - 2) |= workflag::shown;
        flagAt(i - 3) |= workflag::shown;
    } else if (i > 0) {
        flagAt(i - 1) |= workflag::shown;
    }
    if (startsCurve(i)) {
        flagAt(i + 1) |= workflag::selected;
        flagAt(i + 2) |= workflag::shown;
        flagAt(i + 3) |= workflag::shown;
    } else if (i + 1 < n) {
        flagAt(i + 1) |= workflag::shown;
    }
}

// Makes one node the whole selection and ends a multiple selection. Too large or negative indices
// are clamped, which lets commands pass an index that their removal has put out of range.
void makeCurrentNode(int32_t i) {
    const int32_t n = pointNodeEditorCount();
    for (uint8_t& f : editor->flags) f &= static_cast<uint8_t>(~(workflag::selected | workflag::shown));
    editor->multiSelect = 0;
    if (n == 0) return;
    i = std::clamp(i, 0, n - 1);
    // The last point of a closed path is the second copy of the first; index 0 is used for the
    // node.
    if (editor->closed && i == n - 1) i = 0;
    editor->currentNode = i;
    markAround(i);
    // Both copies get marked, so a drag moves them together and the path stays closed.
    if (editor->closed && i == 0 && n > 1) markAround(n - 1);
}

// Toggles node i in a multiple selection: the selected nodes keep their
// marks, each with the control points it drags along.
void toggleNodeSelection(int32_t i) {
    const int32_t n = pointNodeEditorCount();
    if (i < 0 || i >= n || !has(i, workflag::node)) return;
    if (editor->closed && i == n - 1) i = 0;
    // Neighbouring nodes share marks, so the bits of one node cannot simply be taken away. The
    // chosen nodes are collected, the bits cleared and each node marked anew.
    std::vector<int32_t> nodes;
    for (int32_t k = 0; k < n; ++k) {
        if (editor->closed && k == n - 1) continue;
        if (has(k, workflag::node) && has(k, workflag::selected) && k != i) nodes.push_back(k);
    }
    // Node i was left out of the list above. It is added when it was not selected, and drops out
    // when it was.
    if (!has(i, workflag::selected)) nodes.push_back(i);
    for (uint8_t& f : editor->flags) f &= static_cast<uint8_t>(~(workflag::selected | workflag::shown));
    for (int32_t k : nodes) {
        markAround(k);
        if (editor->closed && k == 0 && n > 1) markAround(n - 1);
    }
    editor->multiSelect = 1;
}

// The band with its corners in order.
Rect bandRect() {
    const Point a = editor->bandStart, b = editor->bandEnd;
    // The added 1 makes both corners part of the band: from x = 10 to x = 14 the width is 5, and
    // the test in selectNodesInBand accepts 10 to 14.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1, std::abs(b.y - a.y) + 1};
}

// Toggles on every node inside the band; 0 when the band was a mere click
// (both sides shorter than half a handle).
int16_t selectNodesInBand() {
    const Rect r = bandRect();
    const int32_t half = handleSize(editor->document) / 2;
    // One long side is enough for a band, so a thin horizontal or vertical one still selects. On
    // this return the selection is untouched and endNodeBand treats the gesture as a click.
    if (r.w < half && r.h < half) return 0;
    const int32_t n = pointNodeEditorCount();
    for (int32_t i = 0; i < n; ++i) {
        if (editor->closed && i == n - 1) continue;
        const Point p = pointAt(i);
        // Nodes already selected are passed over, because toggling would deselect them; a band
        // with Ctrl therefore adds to the selection.
        if (!has(i, workflag::node) || has(i, workflag::selected)) continue;
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) toggleNodeSelection(i);
    }
    // Set here too for a band that caught no node, which leaves an empty multiple selection and
    // still counts as handled.
    editor->multiSelect = 1;
    return 1;
}

// The view area the element and its marks cover.
Rect editedArea() {
    GraphDocument* d = editor->document;
    Rect r{};
    getPointsBounds(&r, pointNodeEditorCount(), editor->points.data());
    // The element's own bounds are joined in, since during a drag the element still holds the old
    // shape while the working points have moved on.
    extendRect(&r, editor->element->header.bounds);
    // The margin covers handles and the element's extent; the 6 view units on top go beyond the 5
    // unit arms of the control point crosses.
    const int32_t grow = std::max(handleSize(d), editor->element->header.extent) + viewLength(d, 6);
    r.x -= grow;
    r.y -= grow;
    r.w += 2 * grow;
    r.h += 2 * grow;
    return r;
}

// Takes the area from before a change and repaints it together with the area after it. Callers
// must fetch editedArea() before they touch points, or old marks outside the new area would remain
// on the screen.
void invalidateEdited(Rect before) {
    extendRect(&before, editedArea());
    invalidateDocRect(editor->document, before);
}

// Copies points and flags into the element (plain flag bits only: files,
// drawing and the clipboard never see the editor's bits), resizing it when
// the count changed. 0 when memory runs out.
int16_t writeBackPoints() {
    GraphDocument* d = editor->document;
    PolylineElement* p = editor->element;
    const int32_t n = pointNodeEditorCount();
    if (n != p->pointCount) {
        // The name lies behind the points and flags, so it is saved before the new size shifts its
        // place. The lower bound of 0 keeps a negative length from becoming a huge size_t.
        const std::string name(polylineName(p), size_t(std::max<int16_t>(p->header.nameLength, 0)));
        void* data = p;
        if (!resizeRecord(d->elements, &data,
                          computePolylineSize(elementtype::polyline, n) + int32_t(name.size()) + 1)) {
            showMessage(ids::graph::outOfMemory, 1);
            return 0;
        }
        // The resized record may have a new address: the pointer is taken from data, and
        // editor->element must follow it.
        p = static_cast<PolylineElement*>(data);
        p->pointCount = n;
        char* out = reinterpret_cast<char*>(p) + computePolylineSize(elementtype::polyline, n);
        std::memcpy(out, name.data(), name.size());
        out[name.size()] = 0;
        editor->element = p;
    }
    std::memcpy(polylinePoints(p), editor->points.data(), size_t(n) * sizeof(Point));
    uint8_t* flags = polylineFlags(p);
    for (int32_t i = 0; i < n; ++i) flags[i] = flagAt(i) & workflag::plain;
    // The first point starts the path anyway, so it is stored without the newFigure bit.
    if (n > 0) flags[0] &= static_cast<uint8_t>(~pointflag::newFigure);
    computeElementBounds(d, &p->header);
    d->modified = 1;
    return 1;
}

// Brings the working copy back to the element's state, used to cancel a drag. This works because a
// drag is written to the element at its release and not before.
void reloadPoints() {
    PolylineElement* p = editor->element;
    const int32_t n = p->pointCount;
    editor->points.assign(polylinePoints(p), polylinePoints(p) + n);
    // The working bits of the run stay with their points.
    std::vector<uint8_t> kept = editor->flags;
    editor->flags.assign(polylineFlags(p), polylineFlags(p) + n);
    // The kept bits fit only when the point count is the same. Then the editor's bits come from
    // the old copy and the stored bits from the element.
    if (kept.size() == size_t(n))
        for (int32_t i = 0; i < n; ++i)
            flagAt(i) = static_cast<uint8_t>((kept[size_t(i)] & ~workflag::plain) | (flagAt(i) & workflag::plain));
}

// Opens a gap of count points at (0, 0) without flags, which the caller must fill in. Indices from
// at onward shift up and references into the vectors may become invalid, so callers copy the
// points they need beforehand.
bool insertWorkPoints(int32_t at, int32_t count) {
    try {
        const size_t total = editor->points.size() + size_t(count);
        // A path over the limit takes the same way out as failed memory: message, false and no
        // inserted points.
        if (total > size_t(kMaxPolylinePoints)) throw std::bad_alloc();
        if (total > editor->points.capacity()) {
            // Room is made in steps of 512 points: 512 points reserve 512, 513 reserve 1024.
            const size_t capacity = (total + kNodeEditorGrowth - 1) / kNodeEditorGrowth * kNodeEditorGrowth;
            editor->points.reserve(capacity);
            editor->flags.reserve(capacity);
        }
        editor->points.insert(editor->points.begin() + at, size_t(count), Point{});
        editor->flags.insert(editor->flags.begin() + at, size_t(count), uint8_t{0});
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        return false;
    }
    return true;
}

// Erases points with their flags; at + count must not exceed the path's length. currentNode is not
// adjusted here, which is left to the calling command.
void removeWorkPoints(int32_t at, int32_t count) {
    // A figure that started at a removed point starts at the next one.
    bool figure = false;
    for (int32_t i = at; i < at + count; ++i) figure = figure || has(i, pointflag::newFigure);
    editor->points.erase(editor->points.begin() + at, editor->points.begin() + at + count);
    editor->flags.erase(editor->flags.begin() + at, editor->flags.begin() + at + count);
    if (figure && at > 0 && at < pointNodeEditorCount()) flagAt(at) |= pointflag::newFigure;
    // Whatever point has moved to the front must not carry the newFigure bit.
    if (pointNodeEditorCount() > 0) flagAt(0) &= static_cast<uint8_t>(~pointflag::newFigure);
}

// Shifts the working points for one drag step. A node takes all selected points along; a control
// point moves alone, after which a smooth current node has its two sides lined up again. The
// element is not touched.
void dragNodeEditorPoints(int32_t dx, int32_t dy) {
    const int32_t n = pointNodeEditorCount();
    const int32_t k = editor->dragPoint;
    if (k < 0 || k >= n) return;
    if (has(k, workflag::node)) {
        for (int32_t i = 0; i < n; ++i)
            if (has(i, workflag::selected)) {
                pointAt(i).x += dx;
                pointAt(i).y += dy;
            }
        return;
    }
    pointAt(k).x += dx;
    pointAt(k).y += dy;
    if (!has(editor->currentNode, workflag::smooth)) return;
    // On a closed path the first node has its controls at index 1 and n - 2, which the neighbour
    // arithmetic below would not find.
    if (editor->closed && k == 1) {
        if (n >= 4 && has(n - 4, pointflag::bezier)) alignControlPoint(n - 2, 0, k);
    } else if (editor->closed && k == n - 2) {
        if (has(0, pointflag::bezier)) alignControlPoint(1, 0, k);
    } else if (has(k, workflag::control1) && k > 1) {
        // Index k - 1 is the node. If a curve arrives there, its control k - 2 is turned to face
        // the dragged one; otherwise k - 2 is the previous node, and the dragged control itself is
        // put back on that segment's extension.
        if (has(k - 2, workflag::control2))
            alignControlPoint(k - 2, k - 1, k);
        else
            alignControlPoint(k, k - 1, k - 2); // continues the straight segment
    } else if (has(k, workflag::control2) && k + 2 < n) {
        // The mirrored case: node k + 1 either starts a curve, whose control k + 2 follows, or a
        // straight segment that holds the dragged control on its line.
        if (has(k + 1, pointflag::bezier))
            alignControlPoint(k + 2, k + 1, k);
        else
            alignControlPoint(k, k + 1, k + 2);
    }
}

// The last point under the pointer that is a node or marked; control
// points win over nodes. -1 when none.
int32_t hitWorkPoint(int32_t deviceX, int32_t deviceY) {
    Vgc* vgc = editor->document->viewVgc;
    if (!vgc) return -1;
    const int32_t n = pointNodeEditorCount();
    int32_t node = -1, control = -1;
    for (int32_t i = 0; i < n; ++i) {
        // The closing point lies on point 0; without this skip the hit would be reported as the
        // last index.
        if (editor->closed && i == n - 1) continue;
        const bool isNode = has(i, workflag::node);
        // Control points without a mark are not drawn, so they cannot be pressed either.
        if (!isNode && !has(i, workflag::selected | workflag::shown)) continue;
        if (!hitTestHandle(vgc, deviceX, deviceY, pointAt(i).x, pointAt(i).y)) continue;
        (isNode ? node : control) = i;
    }
    return control >= 0 ? control : node;
}

// The current node when its handle is under the pointer, else the first
// node whose handle is; -1 when none.
int32_t hitNode(int32_t deviceX, int32_t deviceY) {
    Vgc* vgc = editor->document->viewVgc;
    if (!vgc) return -1;
    const int32_t n = pointNodeEditorCount();
    const int32_t c = editor->currentNode;
    // The current node goes first so that, where several nodes lie on one spot, the one being
    // edited stays the target.
    if (c >= 0 && c < n && hitTestHandle(vgc, deviceX, deviceY, pointAt(c).x, pointAt(c).y)) return c;
    for (int32_t i = 0; i < n; ++i) {
        if (editor->closed && i == n - 1) continue;
        if (has(i, workflag::node) && hitTestHandle(vgc, deviceX, deviceY, pointAt(i).x, pointAt(i).y)) return i;
    }
    return -1;
}

// Paints the working path, the handles and the band over the view. The paint message calls it
// after the view's own painting, which would otherwise cover the marks.
void drawNodeEditorMarks() {
    GraphDocument* d = editor->document;
    Vgc* vgc = d->viewVgc;
    if (!vgc) return;
    const int32_t n = pointNodeEditorCount();
    setLineAttr(vgc, kOutlineViewPen);
    // The working path over the element, then the marks.
    std::vector<uint8_t> plain(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) plain[size_t(i)] = flagAt(i) & workflag::plain;
    if (n > 0) plain[0] &= static_cast<uint8_t>(~pointflag::newFigure);
    strokePath(vgc, n, plain.data(), editor->points.data());
    for (int32_t i = 0; i < n; ++i) {
        if (editor->closed && i == n - 1) continue;
        if (has(i, workflag::node)) {
            // Filled means selected and not also shown as the neighbour of another selected node.
            const bool filled = has(i, workflag::selected) && !has(i, workflag::shown);
            drawHandles(vgc, 1, &pointAt(i), filled ? 1 : 0);
        } else if (!editor->multiSelect && has(i, workflag::selected | workflag::shown)) {
            // A first control point belongs to the node before it, a second one to the node after
            // it; the arm is drawn to that node.
            const int32_t owner = has(i, workflag::control1) ? i - 1 : i + 1;
            if (owner < 0 || owner >= n) continue;
            setLineAttr(vgc, kNotPrintedPen);
            const Point arm[2] = {pointAt(owner), pointAt(i)};
            drawPolyline(vgc, 2, arm);
            setLineAttr(vgc, kOutlineViewPen);
            const int32_t h = viewLength(d, 5);
            const Point across[2] = {{pointAt(i).x - h, pointAt(i).y}, {pointAt(i).x + h, pointAt(i).y}};
            const Point down[2] = {{pointAt(i).x, pointAt(i).y - h}, {pointAt(i).x, pointAt(i).y + h}};
            drawPolyline(vgc, 2, across);
            drawPolyline(vgc, 2, down);
        }
    }
    if (editor->banding) drawTrackingRect(vgc, bandRect());
}

// Node commands ------------------------------------------------------

int16_t insertNode() {
    // Puts a new node after the current one and makes it current. The last node of an open path
    // extends the path, a curve is cut before its end node, and a straight segment is halved. The
    // points are read before insertWorkPoints, which shifts them.
    const int32_t n = pointNodeEditorCount(), i = editor->currentNode;
    if (i == n - 1) {
        if (editor->closed || n < 2) return 0;
        const Point last = pointAt(n - 1), before = pointAt(n - 2);
        if (!insertWorkPoints(n, 1)) return 0;
        // The path goes on in its last direction by half the last step: from 60 to 100 in x, the
        // new point is at 120.
        pointAt(n) = {last.x + (last.x - before.x) / 2, last.y + (last.y - before.y) / 2};
        flagAt(n) = workflag::node;
        editor->currentNode = n;
        return 1;
    }
    if (startsCurve(i)) {
        const Point c2 = pointAt(i + 2), end = pointAt(i + 3);
        if (!insertWorkPoints(i + 3, 1)) return 0;
        // The new node, halfway between the second control and the old end, takes over as the
        // curve's end. The old end moves to i + 4 and is reached by a straight segment, as the new
        // node has no bezier bit.
        pointAt(i + 3) = {c2.x + (end.x - c2.x) / 2, c2.y + (end.y - c2.y) / 2};
        flagAt(i + 3) = workflag::node;
        editor->currentNode = i + 3;
        return 1;
    }
    const Point a = pointAt(i), b = pointAt(i + 1);
    if (!insertWorkPoints(i + 1, 1)) return 0;
    pointAt(i + 1) = {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
    flagAt(i + 1) = workflag::node;
    editor->currentNode = i + 1;
    return 1;
}

// Removes the current node with the control points that lose their purpose. Which ones go depends
// on whether curves or straight segments meet at the node.
int16_t deleteNode() {
    const int32_t n = pointNodeEditorCount(), i = editor->currentNode;
    // Two distinct points must remain; a closed path counts its first point twice and so needs one
    // more.
    if (n <= 2 || (editor->closed && n <= 3)) return 0;
    if (startsCurve(i)) {
        if (i == 0) {
            removeWorkPoints(0, 3);
        } else if (has(i - 1, workflag::control2)) {
            // The curves on both sides merge into one.
            removeWorkPoints(i - 1, 3);
        } else {
            // A straight segment arrives: the node goes with its own two
            // controls, so that a straight segment joins its neighbours.
            removeWorkPoints(i, 3);
            flagAt(i - 1) &= static_cast<uint8_t>(~pointflag::bezier);
        }
        // In all three cases above, index i is now the node that ended the removed curve, for
        // example the old point 6 after node 3 was deleted.
        editor->currentNode = std::min(i, pointNodeEditorCount() - 1);
        return 1;
    }
    // The path loses its last curve, and the curve's start becomes the last node. It must give up
    // its bezier bit, as no control points follow it any more.
    if (i == n - 1 && endsCurve(i)) {
        flagAt(i - 3) &= static_cast<uint8_t>(~pointflag::bezier);
        removeWorkPoints(i - 2, 3);
        editor->currentNode = i - 3;
        return 1;
    }
    // A curve arrives, a short straight piece follows and the next node starts a curve. Without
    // node i the two curves meet at i + 1, so the leaving control is lined up with the arriving
    // one first, while the old indices still hold.
    if (i > 0 && has(i - 1, workflag::control2) && startsCurve(i + 1)) {
        alignControlPoint(i + 2, i + 1, i - 1);
        removeWorkPoints(i, 1);
        editor->currentNode = i; // the node that now ends the curve
        return 1;
    }
    removeWorkPoints(i, 1);
    editor->currentNode = std::max(i - 1, 0);
    return 1;
}

// Turns the curve after the current node into a straight segment by dropping its two control
// points. The node keeps its index, and the curve's end follows it at i + 1.
int16_t toLine() {
    const int32_t i = editor->currentNode;
    if (!has(i, pointflag::bezier) || i >= pointNodeEditorCount() - 1) return 0;
    flagAt(i) &= static_cast<uint8_t>(~pointflag::bezier);
    removeWorkPoints(i + 1, 2);
    return 1;
}

// Turns the straight segment after the current node into a curve. It refuses at the last node,
// where a curve starts already, and where the next point begins a new figure, because no segment
// joins the two there.
int16_t toCurve() {
    const int32_t n = pointNodeEditorCount(), i = editor->currentNode;
    if (has(i, pointflag::bezier) || i >= n - 1 || has(i + 1, pointflag::newFigure)) return 0;
    if (!insertWorkPoints(i + 1, 2)) return 0;
    const int32_t m = pointNodeEditorCount();
    // After the insertion, i + 1 and i + 2 are the new control points and the segment's old end
    // sits at i + 3.
    const int32_t q = i + 3;
    const Point P = pointAt(i), Q = pointAt(q);
    flagAt(i + 1) = workflag::control1 | workflag::selected;
    flagAt(i + 2) = workflag::control2;
    flagAt(i) |= pointflag::bezier;
    // An end of the new curve becomes smooth where another curve touches it, so that later drags
    // keep both sides aligned.
    if (has(i - 1, workflag::control2)) flagAt(i) |= workflag::smooth;
    if (has(q + 1, workflag::control1)) flagAt(q) |= workflag::smooth;
    Point c1{}, c2{}, unused{};
    const bool closed = editor->closed;
    // A single segment has no neighbours to take a direction from. The controls go on its thirds,
    // so the curve still looks straight: from 0 to 90 they are at 30 and 60.
    if (m == 4) {
        c1 = {P.x + (Q.x - P.x) / 3, P.y + (Q.y - P.y) / 3};
        c2 = {P.x + 2 * (Q.x - P.x) / 3, P.y + 2 * (Q.y - P.y) / 3};
    } else if (i == 0 && !closed) {
        // The start of an open path has no previous point. The control at Q is computed from the
        // following point, and the one at P goes halfway towards it.
        smoothControlPoints(P, Q, pointAt(q + 1), &c2, &unused);
        c1 = {P.x + (c2.x - P.x) / 2, P.y + (c2.y - P.y) / 2};
    } else {
        // On a closed path the point before node 0 is m - 2, because m - 1 is the second copy of
        // node 0.
        const int32_t previous = i == 0 ? m - 2 : i - 1;
        smoothControlPoints(pointAt(previous), P, Q, &unused, &c1);
        if (q == m - 1 && closed) {
            // Q is the closing copy of node 0, so the path goes on at point 1.
            smoothControlPoints(P, Q, pointAt(1), &c2, &unused);
        } else if (q == m - 1) {
            // At the end of an open path nothing follows Q; its control goes halfway between c1
            // and Q.
            c2 = {c1.x + (Q.x - c1.x) / 2, c1.y + (Q.y - c1.y) / 2};
        } else {
            smoothControlPoints(P, Q, pointAt(q + 1), &c2, &unused);
        }
    }
    pointAt(i + 1) = c1;
    pointAt(i + 2) = c2;
    return 1;
}

// Breaks the path after the current node by taking away the segment that leaves it. The first and
// last node have no segment on one side and are refused, as is a node where the path is already
// broken.
int16_t openAtNode() {
    int32_t n = pointNodeEditorCount();
    const int32_t i = editor->currentNode;
    if (i <= 0 || i >= n - 1 || has(i + 1, pointflag::newFigure)) return 0;
    if (startsCurve(i)) {
        // If the curve's end is the last point, it goes too, since it would remain as a figure of
        // one point. With n = 7 and node 3, points 4, 5 and 6 are removed.
        const bool endIsLast = i + 3 == n - 1;
        flagAt(i) &= static_cast<uint8_t>(~pointflag::bezier);
        removeWorkPoints(i + 1, endIsLast ? 3 : 2);
    } else if (i + 1 == n - 1) {
        removeWorkPoints(i + 1, 1);
    }
    n = pointNodeEditorCount();
    // The rest of the path becomes a figure of its own. With i as the last point there is no rest
    // to mark.
    if (i < n - 1) flagAt(i + 1) |= pointflag::newFigure;
    return 1;
}

// Closes a gap at the current node. At either end of an open path a copy of the first point is
// appended, which adds a straight closing segment; elsewhere the newFigure bit after the node, or
// else on it, is cleared, so that the two figures are connected.
int16_t joinAtNode() {
    const int32_t n = pointNodeEditorCount(), i = editor->currentNode;
    if (!editor->closed && (i == 0 || i == n - 1)) {
        if (!insertWorkPoints(n, 1)) return 0;
        pointAt(n) = pointAt(0);
        flagAt(n) = workflag::node;
        return 1;
    }
    if (has(i + 1, pointflag::newFigure)) {
        flagAt(i + 1) &= static_cast<uint8_t>(~pointflag::newFigure);
        return 1;
    }
    if (i > 0 && has(i, pointflag::newFigure)) {
        flagAt(i) &= static_cast<uint8_t>(~pointflag::newFigure);
        return 1;
    }
    return 0;
}

// Moves the last point onto the first and adds no segment, unlike joinAtNode. The closed state is
// updated by runNodeCommand afterwards.
int16_t closePath() {
    if (editor->closed || pointNodeEditorCount() < 2) return 0;
    pointAt(pointNodeEditorCount() - 1) = pointAt(0);
    return 1;
}

// Toggles the smooth bit of a node that touches a curve. Making a corner leaves the points as they
// are; making the node smooth lines up a control point at once.
int16_t smoothOrCorner() {
    const int32_t n = pointNodeEditorCount(), i = editor->currentNode;
    const bool applicable = has(i, pointflag::bezier) || (i > 0 && has(i - 1, workflag::control2));
    if (!applicable) return 0;
    if (has(i, workflag::smooth)) {
        flagAt(i) &= static_cast<uint8_t>(~workflag::smooth);
        return 1;
    }
    if (i == 0 || i == n - 1) {
        // The two sides of a closed path's first node are point 1 and point n - 2. The end of an
        // open path has one side, so nothing is aligned.
        if (editor->closed && n >= 3) alignControlPoint(1, 0, n - 2);
    } else if (startsCurve(i)) {
        // The leaving control adapts to what arrives, be it a control point or the previous node
        // of a straight segment.
        alignControlPoint(i + 1, i, i - 1);
    } else {
        alignControlPoint(i - 1, i, i + 1);
    }
    flagAt(i) |= workflag::smooth;
    return 1;
}

void stopAutoScroll(QplWindow* view) {
    editor->scrollDx = editor->scrollDy = 0;
    setWindowTimer(view, 0);
}

void eraseNodeEditorSnapMarker() { snapToElement(editor->document, nullptr, &editor->snap); }

// The current node's position typed in the position dialog; its selected
// control points move with it.
int16_t editNodePosition() {
    const int32_t i = editor->currentNode;
    if (i < 0 || i >= pointNodeEditorCount() || editor->multiSelect) return 0;
    const Point from = pointAt(i);
    int32_t x = from.x, y = from.y, w = 1, h = 1;
    if (!editPositionSize(editor->document, 0, &x, &y, &w, &h) || !editor) return 0;
    if (x == from.x && y == from.y) return 0;
    // The typed position is applied as a drag of this node, so its selected control points keep
    // their distance from it. dragPoint goes back to -1, as no real drag is running.
    editor->dragPoint = i;
    dragNodeEditorPoints(x - from.x, y - from.y);
    editor->dragPoint = -1;
    return 1;
}

// Ends the mouse side of a drag and leaves the points alone. The caller decides on them: the
// release writes them back, Escape reloads them from the element.
void endNodeEditorDrag(QplWindow* view) {
    editor->dragging = 0;
    editor->dragPoint = -1;
    stopAutoScroll(view);
    eraseNodeEditorSnapMarker();
    setWindowCapture(view, 0);
}

// The drag follows the pointer from where it was pressed, so that a click
// without a move leaves the point where it is.
int16_t startDrag(QplWindow* view, int32_t point, const QplMouseEvent* ev) {
    editor->dragPoint = point;
    GraphDocument* d = editor->document;
    deviceToDocPoint(d, ev->x, ev->y, &editor->lastX, &editor->lastY);
    // A node's moves are snapped to the grid, so its starting position is too; otherwise the first
    // small move would already shift it by the snapping difference.
    if (has(point, workflag::node)) snapToGrid(d, &editor->lastX, &editor->lastY, d->pageX, d->pageY);
    editor->dragging = 1;
    editor->notMoved = 1;
    // Gives autoScrollStep an event to repeat before the first real move arrives.
    editor->lastMove = *ev;
    setWindowCapture(view, 1);
    return 1;
}

Rect bandArea() {
    Rect r = bandRect();
    const int32_t grow = viewLength(editor->document, 2);
    r.x -= grow;
    r.y -= grow;
    r.w += 2 * grow;
    r.h += 2 * grow;
    return r;
}

// A band from the pointer; without Ctrl everything is deselected first.
int16_t startNodeBand(QplWindow* view, const QplMouseEvent* ev, bool ctrl) {
    const Rect before = editedArea();
    if (!ctrl) {
        for (uint8_t& f : editor->flags) f &= static_cast<uint8_t>(~(workflag::selected | workflag::shown));
        // Starting from an empty multiple selection hides the control points while the band is
        // drawn.
        editor->multiSelect = 1;
    }
    Point p{};
    deviceToDocPoint(editor->document, ev->x, ev->y, &p.x, &p.y);
    editor->bandStart = editor->bandEnd = p;
    // Kept for endNodeBand, which hands this press to the view's handler if the band turns out to
    // be a click.
    editor->bandPress = *ev;
    editor->lastMove = *ev;
    editor->banding = 1;
    setWindowCapture(view, 1);
    invalidateEdited(before);
    return 1;
}

// Any button event ends a band. A mere click beside the points ends the
// editor, and the pointer tool gets the click.
int16_t endNodeBand(QplWindow* view, const QplMouseEvent* ev) {
    GraphDocument* d = editor->document;
    // The band's area is taken while its corners are still in use, so that its outline is erased
    // together with the old marks.
    Rect before = editedArea();
    extendRect(&before, bandArea());
    editor->banding = 0;
    stopAutoScroll(view);
    setWindowCapture(view, 0);
    const int16_t selected = selectNodesInBand();
    invalidateEdited(before);
    if (selected) return 1;
    // The press is copied out of the editor here because leaveNodeEditor deletes the editor below.
    QplMouseEvent press = editor->bandPress;
    press.clicks = 1;
    QplMouseEvent release = *ev;
    // The event that ended the band may be of another button; the replayed release must match the
    // replayed press.
    release.button = press.button;
    release.down = 0;
    release.clicks = 1;
    // The editor ends before the replay, so the view's handler meets a finished element and no
    // running editor.
    leaveNodeEditor(view, 0);
    endToolTracking(view, 1);
    if (view->handler) {
        view->handler(view, qplmsg::mouseButton, reinterpret_cast<intptr_t>(&press), 0);
        // The release goes where the press sent the mouse: a drag the press
        // started ends with it.
        const QplWindowHandler afterPress = view->overrideHandler ? view->overrideHandler : view->handler;
        afterPress(view, qplmsg::mouseButton, reinterpret_cast<intptr_t>(&release), 0);
    }
    (void)d;
    return 1;
}

// The node menu at the pointer; the chosen entry runs its command.
void showNodeMenu(QplWindow* view, int32_t deviceX, int32_t deviceY) {
    // The two tables run in parallel: entry k of the menu starts command k.
    static constexpr StringId kEntries[] = {
        ids::grapheditor::nodeInsert,  ids::grapheditor::nodeDelete,         ids::grapheditor::nodeToLine,
        ids::grapheditor::nodeToCurve, ids::grapheditor::nodeOpen,           ids::grapheditor::nodeJoin,
        ids::grapheditor::nodeClose,   ids::grapheditor::nodeSmoothOrCorner, ids::grapheditor::menuPositionSize};
    static constexpr int16_t kCommands[] = {nodecommand::insert,  nodecommand::remove,         nodecommand::toLine,
                                            nodecommand::toCurve, nodecommand::open,           nodecommand::join,
                                            nodecommand::close,   nodecommand::smoothOrCorner, nodecommand::position};
    ContextMenuSpec spec{};
    int16_t commandAt[kContextMenuEntries] = {};
    for (size_t k = 0; k < std::size(kEntries); ++k) {
        const auto id = static_cast<int32_t>(kEntries[k]);
        // Separators take up menu positions as well, so the command is filed under the entry's
        // real position. With separators after delete, to curve and close, insert is 0, to line is
        // 3 and position is 11.
        commandAt[spec.mainCount] = kCommands[k];
        // A negated id marks an entry that cannot be used at the moment.
        appendMenuEntry(&spec, 0, 0, isNodeCommandEnabled(kCommands[k]) ? id : -id);
        if (k == 1 || k == 3 || k == 6) appendMenuEntry(&spec, 0, 0, -1);
    }
    // runContextMenu places the menu 20 pixels right of the point it gets.
    const int16_t chosen = runContextMenu(view, &spec, deviceX + kNodeEditorMenuOffset - kNodeEditorMenuPlacement,
                                          deviceY + kNodeEditorMenuOffset, 0);
    // A separator's slot holds 0 and starts nothing; a negative result means no entry was chosen.
    if (chosen >= 0 && editor && commandAt[chosen] != 0) runNodeCommand(view, commandAt[chosen]);
}

// Handles presses and releases. A press picks what is dragged or starts a band, and the release
// stores the result. Button events are consumed here; the view's handler gets a click just through
// endNodeBand.
int32_t nodeEditorButton(QplWindow* view, const QplMouseEvent* ev) {
    GraphDocument* d = editor->document;
    if (editor->banding) return endNodeBand(view, ev);
    if (!editor->dragging && (decodeClickFlags(ev) & clickflag::contextMenu)) {
        const int32_t hit = hitNode(ev->x, ev->y);
        if (hit >= 0) {
            setCurrentNode(hit);
            showNodeMenu(view, ev->x, ev->y);
        }
        return 1;
    }
    if (ev->button != 1) return 1;
    if (ev->down) {
        if (editor->dragging) return 1;
        const bool ctrl = (ev->shift & qplshift::ctrl) != 0;
        // With several nodes selected the control points are hidden, so hitNode is used, which
        // looks at nodes alone. Ctrl takes the same way, as it toggles nodes.
        if (editor->multiSelect || ctrl) {
            const int32_t hit = hitNode(ev->x, ev->y);
            if (hit < 0) return startNodeBand(view, ev, ctrl);
            const Rect before = editedArea();
            if (ctrl) {
                toggleNodeSelection(hit);
                invalidateEdited(before);
                return 1;
            }
            // Pressing a selected node keeps the selection and drags it as a whole; pressing
            // another one makes that the single selection.
            if (!has(hit, workflag::selected)) {
                makeCurrentNode(hit);
                invalidateEdited(before);
            }
            return startDrag(view, hit, ev);
        }
        const int32_t hit = hitWorkPoint(ev->x, ev->y);
        if (hit < 0) return startNodeBand(view, ev, false);
        const Rect before = editedArea();
        // A control point that is shown but not selected belongs to a neighbour. Its node becomes
        // current first, because dragNodeEditorPoints looks at the current node's smooth bit.
        if (!has(hit, workflag::selected)) {
            int32_t node = hit;
            if (has(hit, workflag::control1))
                node = hit - 1;
            else if (has(hit, workflag::control2))
                node = hit + 1;
            makeCurrentNode(node);
            invalidateEdited(before);
        }
        return startDrag(view, hit, ev);
    }
    if (!editor->dragging) return 1;
    const bool moved = !editor->notMoved;
    // Read before endNodeEditorDrag, which resets dragPoint to -1.
    const int32_t pressed = editor->dragPoint;
    endNodeEditorDrag(view);
    const Rect before = editedArea();
    if (moved) {
        writeBackPoints();
        if (d->frameWindow) updateUndoMenus(d->frameWindow);
    } else if (editor->multiSelect && has(pressed, workflag::node)) {
        makeCurrentNode(pressed);
    }
    invalidateEdited(before);
    return 1;
}

// A dragged node snaps to the other elements, else to the grid; control
// points follow the pointer as it is. 1 when an element took the point.
int16_t snapDraggedNode(Point* p) {
    GraphDocument* d = editor->document;
    GraphElement* e = &editor->element->header;
    eraseNodeEditorSnapMarker();
    if (objectSnapping) {
        // The edited element counts as selected, so that it is not its own target.
        const uint8_t flags = e->flags;
        // The element's flags are put back right after the call, so the borrowed bit does not
        // outlast the search.
        e->flags |= elementflag::selected;
        editor->snap.mode = kSnapPointsAndSegments;
        const int16_t snapped = snapToElement(d, p, &editor->snap);
        e->flags = flags;
        // The marks are repainted under the drag: the pointer shows the snap.
        eraseNodeEditorSnapMarker();
        if (snapped) {
            setPointer(kSnapPointer);
            return 1;
        }
    }
    setPointer(kNodeEditorCrossPointer);
    // Reached when no element took the point; the return of 0 tells nodeEditorMove to apply a
    // relative step.
    snapToGrid(d, &p->x, &p->y, d->pageX, d->pageY);
    return 0;
}

// Applies a pointer position to the band or to the drag. It is also called by autoScrollStep with
// the previous event, after the view has moved under a resting pointer.
void nodeEditorMove(const QplMouseEvent* ev) {
    GraphDocument* d = editor->document;
    editor->lastMove = *ev;
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    if (editor->banding) {
        setPointer(kNodeEditorCrossPointer);
        Rect before = bandArea();
        editor->bandEnd = p;
        extendRect(&before, bandArea());
        invalidateDocRect(d, before);
        return;
    }
    int32_t dx = 0, dy = 0;
    if (has(editor->dragPoint, workflag::node) && snapDraggedNode(&p)) {
        // The node itself lands on the snap point; the pointer keeps its
        // distance from where it was pressed.
        const Point node = pointAt(editor->dragPoint);
        dx = p.x - node.x;
        dy = p.y - node.y;
        // The reference point advances by the same step. With the node at 100, the last position
        // 103 and a snap point at 120, the node moves by 20 and the reference becomes 123.
        editor->lastX += dx;
        editor->lastY += dy;
    } else {
        dx = p.x - editor->lastX;
        dy = p.y - editor->lastY;
        editor->lastX = p.x;
        editor->lastY = p.y;
    }
    // Without a real shift notMoved stays set, so a slight move within one grid step still counts
    // as a click.
    if (dx == 0 && dy == 0) return;
    const Rect before = editedArea();
    dragNodeEditorPoints(dx, dy);
    editor->notMoved = 0;
    invalidateEdited(before);
}

// One auto-scroll step: the view moves on and the drag or band follows the
// pointer, which stays where it is on the screen.
void autoScrollStep(QplWindow* view) {
    eraseNodeEditorSnapMarker();
    scrollWindow(view, editor->scrollDx, editor->scrollDy);
    // The mapping must follow the scroll, or the repeated event would give the same page position
    // and the drag would stand still.
    refreshViewMapping(editor->document);
    // A copy is passed because nodeEditorMove stores the event it gets in lastMove.
    const QplMouseEvent again = editor->lastMove;
    nodeEditorMove(&again);
}

// One step of the arrow keys in page units.
int32_t arrowStep(GraphDocument* d, bool shift) {
    int32_t step = viewLength(d, 1);
    if (d->snapToGrid && d->gridStepX > 0)
        step = std::max(1, roundToInt(d->gridStepX * 10000.0));
    else if (shift)
        step *= 10;
    return step;
}

// Moves all selected points by one key step and stores them at once. The point count stays the
// same, so the write-back needs no resize and cannot fail.
void moveSelected(int32_t dx, int32_t dy) {
    const Rect before = editedArea();
    for (int32_t i = 0; i < pointNodeEditorCount(); ++i)
        if (has(i, workflag::selected)) {
            pointAt(i).x += dx;
            pointAt(i).y += dy;
        }
    writeBackPoints();
    invalidateEdited(before);
}

// Returns 1 for a key the editor has used and 0 for one the view's handler shall get. While a band
// or a drag is active, all keys are consumed and Escape alone has an effect.
int32_t nodeEditorKey(QplWindow* view, const QplKeyEvent* key) {
    if (editor->banding) {
        if (isEscapeKey(key)) {
            // The band is dropped; the selection stays as it was before it.
            Rect before = editedArea();
            extendRect(&before, bandArea());
            editor->banding = 0;
            stopAutoScroll(view);
            setWindowCapture(view, 0);
            invalidateEdited(before);
        }
        return 1;
    }
    if (editor->dragging) {
        if (isEscapeKey(key)) {
            // The drag is cancelled: the points as they were before it.
            const Rect before = editedArea();
            endNodeEditorDrag(view);
            reloadPoints();
            invalidateEdited(before);
        }
        return 1;
    }
    GraphDocument* d = editor->document;
    if (isEscapeKey(key)) {
        // Escape outside a drag ends the editor and leaves the element selected.
        leaveNodeEditor(view, 1);
        endToolTracking(view, 1);
        return 1;
    }
    if (key->kind == qplkey::named) {
        const bool ctrl = (key->shift & qplshift::ctrl) != 0;
        const bool shift = (key->shift & qplshift::shift) != 0;
        const int32_t step = arrowStep(d, shift);
        switch (key->code) {
            case qplkey::right:
            case qplkey::up:
            case qplkey::left:
            case qplkey::down: {
                if (ctrl) {
                    const bool forward = key->code == qplkey::right || key->code == qplkey::up;
                    int32_t i = editor->currentNode;
                    // Steps over control points to the next node and stops at the ends. Going
                    // forward on a closed path reaches the closing point, which makeCurrentNode
                    // turns into node 0.
                    do i += forward ? 1 : -1;
                    while (i >= 0 && i < pointNodeEditorCount() && !has(i, workflag::node));
                    if (i >= 0 && i < pointNodeEditorCount()) setCurrentNode(i);
                    return 1;
                }
                const int32_t dx = key->code == qplkey::right ? step : key->code == qplkey::left ? -step : 0;
                const int32_t dy = key->code == qplkey::down ? step : key->code == qplkey::up ? -step : 0;
                moveSelected(dx, dy);
                return 1;
            }
            case qplkey::insert: runNodeCommand(view, nodecommand::insert); return 1;
            case qplkey::del: runNodeCommand(view, nodecommand::remove); return 1;
            case qplkey::home: setCurrentNode(0); return 1;
            case qplkey::end: {
                int32_t i = pointNodeEditorCount() - 1;
                while (i > 0 && !has(i, workflag::node)) --i;
                setCurrentNode(i);
                return 1;
            }
            default: return 0;
        }
    }
    if (key->kind == qplkey::character) {
        // Setting this bit turns an ASCII capital into its small letter, so both cases start the
        // command.
        switch (key->code | 0x20) {
            case 'b': runNodeCommand(view, nodecommand::toCurve); return 1;
            case 'l': runNodeCommand(view, nodecommand::toLine); return 1;
            case 'o': runNodeCommand(view, nodecommand::open); return 1;
            case 'c': runNodeCommand(view, nodecommand::close); return 1;
            case 'j': runNodeCommand(view, nodecommand::join); return 1;
            case 'e': runNodeCommand(view, nodecommand::smoothOrCorner); return 1;
            default: return 0;
        }
    }
    return 0;
}

// Stands in front of the view's handler while the editor runs. It takes what concerns the nodes
// and passes the rest on; messages that need the finished element end the editor first.
int32_t nodeEditorHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (!editor) return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    GraphDocument* d = editor->document;
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::paint: {
            const int32_t result = view->handler ? view->handler(view, msg, mp1, mp2) : 0;
            // The marks must come last, so drawing still under way is awaited; the editor is
            // tested again before they are painted.
            waitForDrawing(d);
            if (editor) drawNodeEditorMarks();
            setVisibleArea(d, view->view);
            return result;
        }
        case qplmsg::mouseButton: return nodeEditorButton(view, reinterpret_cast<const QplMouseEvent*>(mp1));
        case qplmsg::mouseMove: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (editor->dragging || editor->banding) {
                checkAutoScroll(d, ev->x, ev->y, &editor->scrollDx, &editor->scrollDy);
                nodeEditorMove(ev);
            } else {
                setPointer(hitWorkPoint(ev->x, ev->y) >= 0 ? kNodeEditorCrossPointer : pointershape::arrow);
            }
            Point p{};
            deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
            showPointerPosition(d, p.x, p.y, 0);
            return 1;
        }
        case qplmsg::key: {
            if (nodeEditorKey(view, reinterpret_cast<const QplKeyEvent*>(mp1))) return 1;
            return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
        }
        case qplmsg::timer:
            // The step set by checkAutoScroll is used during a drag or band; other timer messages
            // belong to the view.
            if ((editor->dragging || editor->banding) && (editor->scrollDx != 0 || editor->scrollDy != 0)) {
                autoScrollStep(view);
                return 1;
            }
            return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
        case qplmsg::command:
            if (mp1 == kNodePositionCommand) return runNodeCommand(view, nodecommand::position);
            return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
        case qplmsg::commandState: {
            if (mp1 == kNodePositionCommand) return editor->multiSelect ? 0 : cmdstate::enabled;
            // Undo and redo (which end the editor), the zoom commands and the
            // view switches keep their state; the rest waits for the editor.
            static constexpr int16_t kKept[] = {51, 52, 90, 91, 92, 93, 94, 96, 97};
            for (int16_t command : kKept)
                if (mp1 == command) return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
            return 0;
        }
        case qplmsg::hideQuery:
        case qplmsg::undo:
        case qplmsg::redo:
            // The editor is closed before the message goes on, so that the view's handler does not
            // change or hide an element that a working copy still refers to.
            leaveNodeEditor(view, 0);
            endToolTracking(view, 0);
            return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
        case kToolRequestMessage:
            leaveNodeEditor(view, 1);
            endTrackingAndSelectTool(view, static_cast<int16_t>(mp1), static_cast<int16_t>(mp2));
            return 1;
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

// Two points become a line element with the path's line attributes.
GraphElement* downgradeToLine(GraphDocument* d, PolylineElement* p) {
    // Points, attributes and name are copied first, because the smaller line record takes the
    // place of the polyline's data.
    const Point a = polylinePoints(p)[0], b = polylinePoints(p)[1];
    const ElementLineAttr line = p->line;
    const std::string name(polylineName(p), size_t(std::max<int16_t>(p->header.nameLength, 0)));
    const auto size = static_cast<int32_t>(sizeof(LineElement));
    void* data = p;
    // If the resize fails, the element simply stays a polyline, which is still a valid form of the
    // same path.
    if (!resizeRecord(d->elements, &data, size + int32_t(name.size()) + 1)) return &p->header;
    auto* l = static_cast<LineElement*>(data);
    l->header.type = elementtype::line;
    l->line = line;
    l->x1 = a.x;
    l->y1 = a.y;
    l->x2 = b.x;
    l->y2 = b.y;
    char* out = reinterpret_cast<char*>(l) + size;
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    computeElementBounds(d, &l->header);
    return &l->header;
}

// Plain flags only: an open polyline when no flag is left and it has three
// points or more, a line with two.
GraphElement* downgradePolyline(GraphDocument* d, PolylineElement* p) {
    const int32_t n = p->pointCount;
    const uint8_t* flags = polylineFlags(p);
    // A bezier or newFigure bit anywhere cannot be expressed by the simpler types, so the polyline
    // is kept.
    for (int32_t i = 0; i < n; ++i)
        if (flags[i] != 0) return &p->header;
    if (n == 2) return downgradeToLine(d, p);
    if (n < 3) return &p->header;
    const std::string name(polylineName(p), size_t(std::max<int16_t>(p->header.nameLength, 0)));
    const int32_t size = computePolylineSize(elementtype::openPolyline, n);
    void* data = p;
    if (!resizeRecord(d->elements, &data, size + int32_t(name.size()) + 1)) return &p->header;
    auto* o = static_cast<OpenPolylineElement*>(data);
    // Just the type and the name's place are rewritten here, so the points stay where the polyline
    // had them. The caller must go on with the returned pointer, as the resize may have moved the
    // record.
    o->header.type = elementtype::openPolyline;
    char* out = reinterpret_cast<char*>(o) + size;
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    computeElementBounds(d, &o->header);
    return &o->header;
}

} // namespace

// Starts the editor on a polyline and returns 1. It refuses other types, a document without a view
// window and a second editor while one is running.
int enterNodeEditor(GraphDocument* d, GraphElement* e, int32_t argument) {
    if (!d || !e || e->type != elementtype::polyline || !d->viewWindow || editor) return 0;
    selectShapeEditTool(d);
    auto* state = new (std::nothrow) NodeEditor;
    if (!state) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    auto* p = reinterpret_cast<PolylineElement*>(e);
    try {
        state->points.assign(polylinePoints(p), polylinePoints(p) + p->pointCount);
        state->flags.assign(polylineFlags(p), polylineFlags(p) + p->pointCount);
    } catch (const std::bad_alloc&) {
        delete state;
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    state->document = d;
    state->element = p;
    // The global is set before the calls below, since the helpers work through it. closed comes
    // next, as initWorkFlags and makeCurrentNode read it.
    editor = state;
    editor->closed = isClosedPath() ? 1 : 0;
    initWorkFlags();
    if (d->selectedCount > 0) {
        drawSelectionMarks(d, 0);
        deselectAll(d);
    }
    makeCurrentNode(0);
    // The change is recorded before the first edit, unless the caller's argument says that this
    // has been done. The edits that follow record nothing themselves.
    if (!(argument & kNodeEditChangeRecorded)) recordElementChange(d, e);
    setOverrideHandler(d->viewWindow, nodeEditorHandler);
    invalidateEdited(editedArea());
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}

// Ends the run and may be called when no editor is active. Finished edits are already in the
// element; a drag still in progress is dropped without being written.
void leaveNodeEditor(QplWindow* view, int16_t select) {
    if (!editor) return;
    GraphDocument* d = editor->document;
    const Rect area = editedArea();
    if (editor->dragging) endNodeEditorDrag(view);
    if (editor->banding) {
        editor->banding = 0;
        setWindowCapture(view, 0);
    }
    stopAutoScroll(view);
    // The simpler form may have a new address, so e is used from here on and the editor's element
    // pointer is not.
    GraphElement* e = downgradePolyline(d, editor->element);
    if (e->type != elementtype::polyline) d->modified = 1;
    delete editor;
    editor = nullptr;
    invalidateDocRect(d, area);
    if (select) selectElement(d, e, 1);
}

// Runs one node command on the working copy and then stores, marks and repaints it. A command
// returns 0 for no change, and otherwise must leave currentNode and the node and control bits
// right, because the path is not scanned again. Nothing runs during a drag or a band.
int16_t runNodeCommand(QplWindow*, int16_t code) {
    if (!editor || editor->dragging || editor->banding) return 0;
    const Rect before = editedArea();
    // Kept for the case that the larger record cannot be had; without it the working copy would
    // differ from the element.
    const std::vector<Point> points = editor->points;
    const std::vector<uint8_t> flags = editor->flags;
    const int32_t current = editor->currentNode;
    int16_t done = 0;
    switch (code) {
        case nodecommand::insert: done = insertNode(); break;
        case nodecommand::remove: done = deleteNode(); break;
        case nodecommand::toLine: done = toLine(); break;
        case nodecommand::toCurve: done = toCurve(); break;
        case nodecommand::open: done = openAtNode(); break;
        case nodecommand::join: done = joinAtNode(); break;
        case nodecommand::close: done = closePath(); break;
        case nodecommand::smoothOrCorner: done = smoothOrCorner(); break;
        case nodecommand::position: done = editNodePosition(); break;
        default: break;
    }
    if (done && !writeBackPoints()) {
        // Out of memory: the working copy goes back to what the element holds.
        editor->points = points;
        editor->flags = flags;
        editor->currentNode = current;
        done = 0;
    }
    // Commands can move, add or remove the end points, so the closed state is worked out anew
    // before makeCurrentNode relies on it.
    editor->closed = isClosedPath() ? 1 : 0;
    makeCurrentNode(editor->currentNode);
    invalidateEdited(before);
    return done;
}

// Answers for the node menu whether a command would apply to the current node. The conditions
// repeat the refusals inside the commands, so a change in one place needs the same change in the
// other.
int16_t isNodeCommandEnabled(int16_t code) {
    if (!editor) return 0;
    const int32_t n = pointNodeEditorCount(), i = editor->currentNode;
    const bool closed = editor->closed != 0;
    const bool last = i == n - 1;
    switch (code) {
        case nodecommand::insert: return !(last && closed);
        case nodecommand::remove: return n >= 3 && (!closed || n >= 4);
        case nodecommand::toLine: return has(i, pointflag::bezier) && !last;
        case nodecommand::toCurve: return !has(i, pointflag::bezier) && !last && !has(i + 1, pointflag::newFigure);
        case nodecommand::open: return i > 0 && i < n - 1 && !has(i + 1, pointflag::newFigure);
        case nodecommand::join: return (i < n - 1 && has(i + 1, pointflag::newFigure)) || (!closed && (i == 0 || last));
        case nodecommand::close: return !closed;
        case nodecommand::smoothOrCorner: return has(i, pointflag::bezier) || (i > 0 && has(i - 1, workflag::control2));
        case nodecommand::position: return 1;
        default: return 0;
    }
}

int16_t nodeEditorMultiSelect() { return editor ? editor->multiSelect : 0; }

// Lists the selected nodes in ascending order without control points; a closed path's shared node
// appears once, as 0. Empty without a running editor.
std::vector<int32_t> selectedNodes() {
    std::vector<int32_t> out;
    if (!editor) return out;
    const int32_t n = pointNodeEditorCount();
    for (int32_t i = 0; i < n; ++i) {
        if (editor->closed && i == n - 1) continue;
        if (has(i, workflag::node) && has(i, workflag::selected)) out.push_back(i);
    }
    return out;
}

// Hands out a copy, so the caller's points neither follow later edits nor influence them.
std::vector<Point> workingPoints() { return editor ? editor->points : std::vector<Point>{}; }

// The pointer holds until an edit changes the point count or the editor ends, since both may
// resize the record.
GraphElement* nodeEditorElement() { return editor ? &editor->element->header : nullptr; }

int32_t currentNodeIndex() { return editor ? editor->currentNode : -1; }

// Refuses control points and indices outside the path, and returns 0 without a running editor. A
// multiple selection ends with this call.
int16_t setCurrentNode(int32_t index) {
    if (!editor || index < 0 || index >= pointNodeEditorCount() || !has(index, workflag::node)) return 0;
    const Rect before = editedArea();
    makeCurrentNode(index);
    invalidateEdited(before);
    return 1;
}

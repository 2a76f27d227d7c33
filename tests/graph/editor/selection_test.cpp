// Hit tests, handles, selection and snapping in a shown graph window.
#include <string>

#include "editing_fixture.h"
#include "graph/editor/snapping.h"

namespace {

// An element class whose elements are background elements (they answer
// message 21 with 1), hit anywhere in their box.
int32_t backgroundMessage(GraphDocument*, int32_t message, GraphElement*, intptr_t) {
    return message == elementmsg::outermostHit ? 1 : 0;
}
const ElementClass kBackgroundClass{.handleMessage = backgroundMessage};

GraphElement* addBackground(GraphDocument* d, const Rect& bounds) {
    auto* e = static_cast<GraphElement*>(appendRecord(d->elements, sizeof(GraphElement) + 1));
    e->type = elementtype::marker;
    e->bounds = bounds;
    return e;
}

} // namespace

class SelectionTest : public EditingTest {};

TEST_F(SelectionTest, OfTwoOverlappingElementsTheLaterOneIsHit) {
    const Point c = centre();
    RectElement* a = addRect(c.x - 20000, c.y - 20000, c.x + 20000, c.y + 20000, true);
    RectElement* b = addRect(c.x - 5000, c.y - 5000, c.x + 30000, c.y + 30000, true);
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 0), &b->header);
    EXPECT_EQ(d->lastHitElement, &b->header);
    // Searching below the position of the first hit finds the earlier one.
    int32_t position = 0;
    EXPECT_EQ(hitTestElements(d, c.x, c.y, &position, 0), &b->header);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(hitTestElements(d, c.x, c.y, &position, 0), &a->header);
    EXPECT_EQ(position, 1);
    // Outside both (beyond the tolerance) nothing is hit.
    EXPECT_EQ(hitTestElements(d, c.x - 60000, c.y, nullptr, 0), nullptr);
    EXPECT_EQ(d->lastHitElement, nullptr);
}

TEST_F(SelectionTest, BackgroundElementsArePassedOverOnlyForChartParts) {
    installElementClass(elementtype::marker, &kBackgroundClass);
    const Point c = centre();
    RectElement* below = addRect(c.x - 20000, c.y - 20000, c.x + 20000, c.y + 20000, true);
    GraphElement* background = addBackground(d, {c.x - 40000, c.y - 40000, 80000, 80000});
    // The background element on top is kept: the rectangle below it is no
    // chart part.
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 0), background);
    // Where only the background element lies, it is the answer as well.
    EXPECT_EQ(hitTestElements(d, c.x + 30000, c.y, nullptr, 0), background);
    // Where only the rectangle lies, the rectangle.
    (void)below;
    background->flags |= elementflag::neverDrawn;
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 0), &below->header);
}

TEST_F(SelectionTest, AThickLineIsHitUpToItsExtentInOutlineViewOnlyUpToHalfTheHandle) {
    const Point c = centre();
    const int32_t h7 = handleSize(d);
    ASSERT_GT(h7, 0);
    // Width 8 h7: the extent, 4 h7, exceeds the tolerance h7 / 2.
    const int16_t width = static_cast<int16_t>(8 * h7);
    RectElement* r = addRect(c.x - 50000, c.y - 50000, c.x + 50000, c.y + 50000, false, width);
    ASSERT_EQ(r->header.extent, 4 * h7);
    const int32_t left = r->xMin;
    struct Case {
        int32_t offset; // left of the left edge
        int16_t outline;
        bool hit;
    } cases[] = {
        {3 * h7, 0, true}, {4 * h7, 0, true}, {4 * h7 + 1, 0, false},
        {h7 / 2, 1, true}, {h7, 1, false},    {3 * h7, 1, false},
    };
    for (const Case& k : cases) {
        d->viewVgc->outlineView = k.outline;
        EXPECT_EQ(hitTestElements(d, left - k.offset, c.y, nullptr, 0) != nullptr, k.hit)
            << "offset " << k.offset << " outline " << k.outline;
    }
    d->viewVgc->outlineView = 0;
    // Inside an unfilled rectangle, away from its edges, nothing is hit.
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 0), nullptr);
}

TEST_F(SelectionTest, HiddenAndNeverDrawnElementsAreHitOnlyAsThePartSays) {
    const Point c = centre();
    RectElement* r = addRect(c.x - 10000, c.y - 10000, c.x + 10000, c.y + 10000, true);
    r->header.flags = elementflag::hidden;
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 0), nullptr);
    d->viewVgc->outlineView = 1;
    EXPECT_EQ(hitTestElements(d, c.x - 10000, c.y, nullptr, 0), &r->header);
    r->header.flags = elementflag::neverDrawn;
    EXPECT_EQ(hitTestElements(d, c.x - 10000, c.y, nullptr, 0), nullptr);
    d->viewVgc->outlineView = 0;
    // Selected-only tests skip locked elements.
    r->header.flags = elementflag::selected | elementflag::locked;
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 1), nullptr);
    r->header.flags = elementflag::selected;
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 1), &r->header);
}

TEST_F(SelectionTest, FindHandleOnAVerticalLineFindsOnlyTopAndBottomMiddles) {
    const Point c = centre();
    const Rect line = {c.x, c.y - 40000, 0, 80000};
    Vgc* vgc = d->viewVgc;
    auto handleAt = [&](int32_t x, int32_t y) {
        const Point p = toDevice(x, y);
        return findHandle(vgc, p.x, p.y, line);
    };
    EXPECT_EQ(handleAt(line.x, line.y), 1);
    EXPECT_EQ(handleAt(line.x, line.y + line.h), 5);
    // The middles of the left and right edges coincide halfway down: none.
    EXPECT_EQ(handleAt(line.x, line.y + line.h / 2), -1);
    // A box with width finds them, right before left.
    const Rect box = {c.x - 40000, c.y - 40000, 80000, 80000};
    const Point right = toDevice(box.x + box.w, box.y + box.h / 2);
    const Point left = toDevice(box.x, box.y + box.h / 2);
    EXPECT_EQ(findHandle(vgc, right.x, right.y, box), 3);
    EXPECT_EQ(findHandle(vgc, left.x, left.y, box), 7);
    const Point corner = toDevice(box.x + box.w, box.y + box.h);
    EXPECT_EQ(findHandle(vgc, corner.x, corner.y, box), 4);
    // The square is 11 pixels: 5 to the left and right of the point, the
    // right and bottom edges excluded.
    const Point top = toDevice(box.x, box.y);
    EXPECT_EQ(hitTestHandle(vgc, top.x - 5, top.y - 5, box.x, box.y), 1);
    EXPECT_EQ(hitTestHandle(vgc, top.x + 5, top.y + 5, box.x, box.y), 1);
    EXPECT_EQ(hitTestHandle(vgc, top.x + 6, top.y, box.x, box.y), 0);
    EXPECT_EQ(hitTestHandle(vgc, top.x - 6, top.y, box.x, box.y), 0);
}

TEST_F(SelectionTest, HitTestAtFindsHandlesOfSelectedElementsFirst) {
    const Point c = centre();
    RectElement* r = addRect(c.x - 30000, c.y - 30000, c.x + 30000, c.y + 30000, true);
    int16_t handle = 0;
    const Point corner = toDevice(r->header.bounds.x, r->header.bounds.y);
    // Not selected: the element itself, no handle.
    EXPECT_EQ(hitTestAt(d, corner.x, corner.y, &handle, 0), &r->header);
    EXPECT_EQ(handle, -1);
    selectElement(d, &r->header, 1);
    EXPECT_EQ(hitTestAt(d, corner.x, corner.y, &handle, 0), &r->header);
    EXPECT_EQ(handle, 0);
    // A member's hit gives its top-level group.
    RectElement* other = addRect(c.x + 40000, c.y, c.x + 50000, c.y + 10000, true);
    GroupElement* g = groupTwo(&r->header, &other->header);
    deselectAll(d);
    const Point inside = toDevice(c.x + 45000, c.y + 5000);
    EXPECT_EQ(hitTestAt(d, inside.x, inside.y, &handle, 0), &g->header);
    EXPECT_EQ(outermostGroup(d, &other->header, 0), &g->header);
}

TEST_F(SelectionTest, SelectingInsideASelectedGroupChangesNothing) {
    const Point c = centre();
    RectElement* a = addRect(c.x, c.y, c.x + 1000, c.y + 1000);
    RectElement* b = addRect(c.x + 2000, c.y, c.x + 3000, c.y + 1000);
    GroupElement* g = groupTwo(&a->header, &b->header);
    ASSERT_EQ(d->selectedCount, 1);
    ASSERT_EQ(a->header.flags, elementflag::memberSelected);
    setElementSelected(d, &a->header, 0);
    setElementSelected(d, &a->header, 1);
    EXPECT_EQ(a->header.flags, elementflag::memberSelected);
    EXPECT_EQ(d->selectedCount, 1);
    // Deselecting the group clears its members' mark; the count never
    // falls below 0.
    setElementSelected(d, &g->header, 0);
    EXPECT_EQ(a->header.flags, 0);
    EXPECT_EQ(b->header.flags, 0);
    EXPECT_EQ(d->selectedCount, 0);
    d->selectedCount = 0;
    g->header.flags = elementflag::selected;
    setElementSelected(d, &g->header, 0);
    EXPECT_EQ(d->selectedCount, 0);
    // Toggling answers the former bits.
    EXPECT_EQ(toggleSelection(d, &g->header), 0);
    EXPECT_EQ(b->header.flags, elementflag::memberSelected);
    EXPECT_EQ(toggleSelection(d, &g->header), elementflag::selected);
    // Select all marks members through one pass, deselect all clears all.
    selectAll(d, 1);
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_EQ(a->header.flags, elementflag::memberSelected);
    deselectAll(d);
    for (int32_t i = 1; i <= count(); ++i) EXPECT_EQ(at(i)->flags, 0);
}

TEST_F(SelectionTest, GridSnappingFollowsGridShownSnapAndTheOrigin) {
    d->gridStepX = 1.0; // cm: 10000 units
    struct Case {
        int16_t shown, snap, fromStart;
        int32_t x, y, originX, originY;
        int32_t wantX, wantY;
    } cases[] = {
        {0, 1, 0, 12345, -7777, 0, 0, 12345, -7777},   // grid hidden
        {1, 0, 0, 12345, -7777, 0, 0, 12345, -7777},   // not snapping
        {1, 1, 1, 14999, -15001, 0, 0, 10000, -20000}, // from the given origin
        {1, 1, 1, 15000, -15000, 0, 0, 20000, -20000}, // halves away from zero
        {1, 1, 1, 1200, 1900, 1000, 1000, 1000, 1000}, // a local origin
        {1, 1, 0, 1200, 1900, 1000, 1000, d->pageX + 5000 * 0 + (((1200 - d->pageX) + 5000) / 10000) * 10000,
         d->pageY + (((1900 - d->pageY) + 5000) / 10000) * 10000}, // the page corner instead
    };
    for (const Case& k : cases) {
        d->gridShown = k.shown;
        d->snapToGrid = k.snap;
        d->snapFromStart = k.fromStart;
        int32_t x = k.x, y = k.y;
        snapToGrid(d, &x, &y, k.originX, k.originY);
        EXPECT_EQ(x, k.wantX) << k.x;
        EXPECT_EQ(y, k.wantY) << k.y;
    }
    int32_t step = -1;
    int16_t fromStart = -1;
    d->gridShown = 0;
    getSnapGrid(d, &step, &fromStart);
    EXPECT_EQ(step, 0);
    d->gridShown = 1;
    getSnapGrid(d, &step, &fromStart);
    EXPECT_EQ(step, 10000);
}

TEST_F(SelectionTest, ElementSnappingMovesThePointOntoACornerAndDrawsAMarker) {
    const Point c = centre();
    RectElement* r = addRect(c.x, c.y, c.x + 40000, c.y + 40000, true);
    SnapState state{};
    state.mode = 1;
    Point p{c.x + 300, c.y + 200};
    EXPECT_EQ(snapToElement(d, &p, &state), 1);
    EXPECT_EQ(p.x, r->xMin);
    EXPECT_EQ(p.y, r->yMin);
    EXPECT_EQ(state.markerShown, 1);
    // Selected elements do not attract unless bit 0x100 asks for them.
    selectElement(d, &r->header, 1);
    Point q{c.x + 300, c.y + 200};
    EXPECT_EQ(snapToElement(d, &q, &state), 0);
    EXPECT_EQ(state.markerShown, 0);
    EXPECT_EQ(q.x, c.x + 300);
    state.mode = 1 | snapmode::includeSelected;
    EXPECT_EQ(snapToElement(d, &q, &state), 1);
    // The object-snapping switch turns it off.
    objectSnapping = 0;
    Point s{c.x + 300, c.y + 200};
    EXPECT_EQ(snapToElement(d, &s, &state), 0);
    objectSnapping = 1;
    snapToElement(d, nullptr, &state);
    EXPECT_EQ(state.markerShown, 0);
}

TEST_F(SelectionTest, SelectNeighbourWalksTheListWithinTheVisibleArea) {
    const Point c = centre();
    RectElement* a = addRect(c.x, c.y, c.x + 1000, c.y + 1000);
    RectElement* b = addRect(c.x + 2000, c.y, c.x + 3000, c.y + 1000);
    RectElement* far = addRect(c.x + 3000000, c.y, c.x + 3001000, c.y + 1000);
    RectElement* e = addRect(c.x + 4000, c.y, c.x + 5000, c.y + 1000);
    (void)far;
    // Nothing selected: -1 starts beyond the end.
    EXPECT_EQ(selectNeighbour(d, 0, -1), 1);
    EXPECT_TRUE(e->header.flags & elementflag::selected);
    // The element outside the view is passed over.
    EXPECT_EQ(selectNeighbour(d, 0, -1), 1);
    EXPECT_TRUE(b->header.flags & elementflag::selected);
    EXPECT_FALSE(e->header.flags & elementflag::selected);
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_EQ(selectNeighbour(d, 2, -1), 1); // Shift adds
    EXPECT_TRUE(a->header.flags & elementflag::selected);
    EXPECT_TRUE(b->header.flags & elementflag::selected);
    deselectAll(d);
    setElementSelected(d, &a->header, 1);
    EXPECT_EQ(selectNeighbour(d, 0, -1), 0); // runs off the start
}

TEST_F(SelectionTest, ThePickedNameGoesToTheOwningSession) {
    struct Sent {
        std::string name;
        int calls = 0;
    };
    static Sent sent;
    sent = {};
    static const PickNotifyOps kOps{.sendPickedObjectName = [](GraphDocument*, const char* name) -> int16_t {
        sent.name = name;
        ++sent.calls;
        return 1;
    }};
    setPickNotifyOps(&kOps);
    const Point c = centre();
    RectElement* a = addRect(c.x, c.y, c.x + 10000, c.y + 10000, true, 0, "Kästchen");
    RectElement* b = addRect(c.x + 20000, c.y, c.x + 30000, c.y + 10000, true);
    const Point pa = toDevice(c.x + 5000, c.y + 5000), pb = toDevice(c.x + 25000, c.y + 5000);
    // An interactive window sends nothing.
    EXPECT_EQ(notifyClickedElement(d, pa.x, pa.y), 0);
    frame->ownerTag = 3;
    EXPECT_EQ(notifyClickedElement(d, pa.x, pa.y), 1);
    EXPECT_EQ(sent.name, "Kästchen");
    // Unnamed, in a group with a name: the group's name.
    EXPECT_EQ(notifyClickedElement(d, pb.x, pb.y), 0);
    (void)a;
    GroupElement* g = groupTwo(&a->header, &b->header);
    GraphElement* renamed = setElementProperty(d, &g->header, propertycode::name, "Gruppe");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(notifyClickedElement(d, pb.x, pb.y), 1);
    EXPECT_EQ(sent.name, "Gruppe");
    frame->ownerTag = 0;
    setPickNotifyOps(nullptr);
}

// Rectangle and group elements in a graph document: creation, bounds,
// drawing by device kind, rotation, the creation tool, grouping with undo
// and the relinking of group numbers.
#include <cstring>

#include "editing_fixture.h"
#include "graph/editor/deletion.h"
#include "graph/editor/snapping.h"
#include "graph/model/elementlist.h"
#include "graphics/vgcdriver.h"
#include "tests/graphics/recording_driver.h"

// Runs operations on the elements of an open graph document and checks the resulting records,
// flags, bounds and undo behaviour. The tests build elements with the inherited helpers, apply an
// operation and then read the list by position, counted from 1, through at() and rectAt().
// Positions are used because grouping, deletion, undo and redo change the list, so an element
// pointer taken earlier need not hold. The drawing tests send their output to a recorder and look
// at its calls, which must be read before the recording context is closed or another is opened.
class ElementsTest : public EditingTest {};

TEST_F(ElementsTest, RectanglesNormaliseTheirCornersAndKeepInclusiveBounds) {
    RectElement* r = addRect(10, 20, 5, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->xMin, 5);
    EXPECT_EQ(r->yMin, 2);
    EXPECT_EQ(r->xMax, 10);
    EXPECT_EQ(r->yMax, 20);
    EXPECT_EQ(r->header.bounds.x, 5);
    EXPECT_EQ(r->header.bounds.y, 2);
    // Both edges count as inside, so the width is 10 - 5 + 1 = 6 and the height below is 20 - 2 +
    // 1 = 19.
    EXPECT_EQ(r->header.bounds.w, 6);
    EXPECT_EQ(r->header.bounds.h, 19);
    EXPECT_EQ(r->header.type, elementtype::rectangle);
    EXPECT_EQ(r->header.flags, 0);
    EXPECT_EQ(r->header.groupNumber, 0);
}

TEST_F(ElementsTest, TheExtentFollowsLineModeWidthAndEndStyle) {
    // For width 40 the extent is 0 while the last packed value is 0 and half the width, 20, once
    // it is 1. If the first or second value is 1 as well, it grows to twice the width, 80.
    struct Case {
        int16_t width;
        uint16_t packed;
        int32_t extent;
    } cases[] = {
        {40, linebits::pack(0, 0, 1, 0), 0},
        {40, linebits::pack(0, 0, 1, 1), 20},
        {40, linebits::pack(1, 0, 1, 1), 80},
        {40, linebits::pack(0, 1, 1, 1), 80},
    };
    for (const Case& k : cases) {
        ElementLineAttr line{};
        line.width = k.width;
        line.packed = k.packed;
        const RectParams p{0, 0, 100, 100, &line, nullptr, nullptr};
        GraphElement* e = createElement(elementtype::rectangle, d, &p);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->extent, k.extent) << k.packed;
    }
}

TEST_F(ElementsTest, AQuarterTurnSwapsTheSidesAndTurnsTheHatch) {
    RectElement* r = addRect(0, 0, 4000, 1000);
    r->fill.angle = 350;
    Rotation rotation{};
    // The turn is given in tenths of a degree, so 900 is a quarter turn, here about the
    // rectangle's own centre (2000, 500). That is why the sides swap while the middle of the
    // bounds stays at 2000: 1500 + 1001 / 2 with integer division.
    initRotation(2000, 500, 900, &rotation);
    EXPECT_EQ(rotateElement(d, &r->header, &rotation), 1);
    EXPECT_EQ(r->header.bounds.w, 1001);
    EXPECT_EQ(r->header.bounds.h, 4001);
    EXPECT_EQ(r->header.bounds.x + r->header.bounds.w / 2, 2000);
    // The hatch angle is in whole degrees, unlike the turn: 350 + 900 / 10 = 440, which comes back
    // as 80 after taking off a full circle.
    EXPECT_EQ(r->fill.angle, 80);
    // A negative turn keeps a negative remainder.
    initRotation(2000, 500, -900, &rotation);
    r->fill.angle = 30;
    rotateElement(d, &r->header, &rotation);
    // 30 - 90 stays -60 and is not lifted to 300, so code that reads the hatch angle has to accept
    // negative values.
    EXPECT_EQ(r->fill.angle, -60);
    // Other angles turn it into a polyline.
    initRotation(0, 0, 450, &rotation);
    EXPECT_EQ(rotateElement(d, &r->header, &rotation), 1);
    // Read afresh through at(1), because the element is now a polyline and the rectangle layout
    // behind r no longer describes it.
    EXPECT_EQ(at(1)->type, elementtype::polyline);
}

TEST_F(ElementsTest, MirrorAndTransformKeepTheCornersNormalised) {
    RectElement* r = addRect(100, 200, 300, 600);
    // With a last argument of 0 the y values are mirrored about 1000: 200 becomes 1800 and 600
    // becomes 1400, so the two must be swapped to keep yMin the smaller. The second call passes 1
    // and mirrors x about 0 in the same way.
    mirrorElement(d, &r->header, 0, 1000, 0);
    EXPECT_EQ(r->yMin, 1400);
    EXPECT_EQ(r->yMax, 1800);
    mirrorElement(d, &r->header, 0, 0, 1);
    EXPECT_EQ(r->xMin, -300);
    EXPECT_EQ(r->xMax, -100);
    // A transform with a negative factor mirrors as well; a scalable line
    // width scales by |scaleX| when the transform asks for it.
    r->line.width = 10;
    ElementTransform t{};
    t.flags = transformflag::scale;
    t.scaleLineWidth = 1;
    t.originX = -300;
    t.originY = 1400;
    t.scaleX = -2.0;
    t.scaleY = 0.5;
    // Each coordinate becomes origin + (value - origin) * factor. In x, -300 stays and -100
    // becomes -300 + 200 * -2 = -700, which swaps the corners; in y, 1800 becomes 1400 + 400 * 0.5
    // = 1600. The line width takes the factor without its sign: 10 * 2 = 20.
    transformElement(d, &r->header, &t);
    EXPECT_EQ(r->xMin, -700);
    EXPECT_EQ(r->xMax, -300);
    EXPECT_EQ(r->yMin, 1400);
    EXPECT_EQ(r->yMax, 1600);
    EXPECT_EQ(r->line.width, 20);
    EXPECT_EQ(r->header.bounds.w, 401);
}

TEST_F(ElementsTest, HiddenRectanglesAreInvisibleAndUnhitOutsideOutlineView) {
    RectElement* r = addRect(-5000, -5000, 5000, 5000, true);
    r->header.flags = elementflag::hidden;
    Vgc* vgc = openRecordingVgc(true);
    ASSERT_NE(vgc, nullptr);
    drawElement(d, vgc, &r->header, nullptr);
    EXPECT_TRUE(recorder.calls.empty());
    // The first drawing recorded nothing, so the counts below belong to the outline drawing alone.
    vgc->outlineView = 1;
    drawElement(d, vgc, &r->header, nullptr);
    // Outline view: the outline only, no fill.
    EXPECT_EQ(recorder.callsOf("box").size(), 0u);
    EXPECT_EQ(recorder.callsOf("polyline").size(), 1u);
    closeRecordingVgc(vgc);
    EXPECT_EQ(hitTestElements(d, 0, 0, nullptr, 0), nullptr);
    // Hit testing goes by the document's own view context, not the recorder's, so outline view is
    // switched on here separately. The point tested next lies on the left edge, since the outline
    // is what can be hit in this view.
    d->viewVgc->outlineView = 1;
    EXPECT_EQ(hitTestElements(d, -5000, 0, nullptr, 0), &r->header);
    d->viewVgc->outlineView = 0;
}

TEST_F(ElementsTest, NotPrintedRectanglesAreDottedOnTheScreenAndAbsentOnAPrinter) {
    RectElement* r = addRect(-5000, -5000, 5000, 5000, true);
    r->header.flags = elementflag::notPrinted;
    Vgc* screen = openRecordingVgc(true);
    ASSERT_NE(screen, nullptr);
    drawElement(d, screen, &r->header, nullptr);
    const auto lines = recorder.callsOf("polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line.style, kNotPrintedPen.style);
    EXPECT_EQ(recorder.callsOf("box").size(), 0u);
    closeRecordingVgc(screen);
    // The recording has to start empty for the new context; the dotted polyline from the screen
    // would otherwise fail the check after this drawing.
    Vgc* printer = openRecordingVgc(false);
    ASSERT_NE(printer, nullptr);
    drawElement(d, printer, &r->header, nullptr);
    EXPECT_TRUE(recorder.calls.empty());
    // A printed one is filled and stroked inside an object group.
    r->header.flags = 0;
    // No group with number 7 is in the list; drawing a member goes by its number and does not need
    // the group element.
    r->header.groupNumber = 7;
    drawElement(d, printer, &r->header, nullptr);
    EXPECT_EQ(recorder.callsOf("box").size(), 1u);
    EXPECT_EQ(recorder.callsOf("polyline").size(), 1u);
    closeRecordingVgc(printer);
}

TEST_F(ElementsTest, StyleChangesAreRecordedForUndo) {
    RectElement* r = addRect(0, 0, 1000, 1000);
    // The property is handed over as an untyped pointer, so the order of these members has to
    // match what the setter reads: mask, line attributes, fill attributes.
    struct Style {
        int16_t mask;
        ElementLineAttr line;
        ElementFillAttr fill;
    } style{};
    style.mask = 0;
    // An empty mask selects no attribute, and the null result reports that nothing was changed.
    EXPECT_EQ(setElementProperty(d, &r->header, propertycode::attributeSet, &style), nullptr);
    style.mask = 1;
    style.line.width = 400;
    style.line.packed = linebits::pack(0, 0, 1, 1);
    // Work on with the returned element: a property change may move the record, which would leave
    // r pointing at its old place. The new extent is half the line width, 400 / 2 = 200.
    GraphElement* e = setElementProperty(d, &r->header, propertycode::attributeSet, &style);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(reinterpret_cast<RectElement*>(e)->line.width, 400);
    EXPECT_EQ(e->extent, 200);
    ASSERT_EQ(canUndoRedo(frame, 1), 1);
    undoStep(frame);
    EXPECT_EQ(rectAt(1)->line.width, 0);
    // A longer name moves the record; the name reads back.
    GraphElement* renamed = setElementProperty(d, at(1), propertycode::name, "Ein längerer Name");
    ASSERT_NE(renamed, nullptr);
    char name[64] = {};
    EXPECT_EQ(getElementProperty(renamed, propertycode::name, name), 1);
    EXPECT_STREQ(name, "Ein längerer Name");
}

TEST_F(ElementsTest, TheCreationToolMakesARectangleOnlyBeyondTheMinimumSize) {
    const Point c = centre();
    d->snapToGrid = 0;
    // A global setting rather than part of the document, so it is switched back on at the end of
    // the test. Both kinds of snapping are off here because they could shift the points that are
    // compared exactly below.
    objectSnapping = 0;
    const int32_t step = viewLength(d, 1); // one pixel in document units
    // The tool starts here as a press of the rectangle tool starts it; the
    // button is only released (a press would reach the pointer tool).
    // Two pixels with a minimum of three: nothing.
    win::test::movePointer(onDesktop(c.x, c.y));
    ASSERT_EQ(startElementCreation(elementtype::rectangle, d, 1, c.x, c.y, 3 * step), 1);
    win::test::movePointer(onDesktop(c.x + 2 * step, c.y + 2 * step));
    win::test::releaseButton(onDesktop(c.x + 2 * step, c.y + 2 * step));
    EXPECT_EQ(count(), 0);
    // The tool must take its handler off the view even when the drag was too short to make
    // anything; otherwise it would go on receiving the pointer.
    EXPECT_EQ(v->overrideHandler, nullptr);
    // Forty pixels: a rectangle, selected, undoable.
    win::test::movePointer(onDesktop(c.x, c.y));
    ASSERT_EQ(startElementCreation(elementtype::rectangle, d, 1, c.x, c.y, 3 * step), 1);
    // An intermediate position on the way; only the place of the release decides the final size.
    win::test::movePointer(onDesktop(c.x + 20 * step, c.y + 10 * step));
    win::test::movePointer(onDesktop(c.x + 40 * step, c.y + 20 * step));
    win::test::releaseButton(onDesktop(c.x + 40 * step, c.y + 20 * step));
    ASSERT_EQ(count(), 1);
    RectElement* r = rectAt(1);
    EXPECT_EQ(r->xMin, c.x);
    EXPECT_EQ(r->yMin, c.y);
    // Within two pixels: the start is a document point, the end the pixel
    // under the pointer.
    EXPECT_NEAR(r->xMax - r->xMin, 40 * step, 2 * step);
    EXPECT_NEAR(r->yMax - r->yMin, 20 * step, 2 * step);
    EXPECT_EQ(r->header.flags & elementflag::selected, elementflag::selected);
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_EQ(d->modified, 1);
    // Square mode takes the smaller offset on both axes.
    win::test::movePointer(onDesktop(c.x, c.y));
    // The fourth argument is 0 for square mode. The offsets are -40 and +20 steps, so 20 is used
    // on both axes with the signs kept, and the rectangle reaches left from the start, leaving
    // xMax at the starting point.
    ASSERT_EQ(startElementCreation(elementtype::rectangle, d, 0, c.x, c.y, 3 * step), 1);
    win::test::movePointer(onDesktop(c.x - 40 * step, c.y + 20 * step));
    win::test::releaseButton(onDesktop(c.x - 40 * step, c.y + 20 * step));
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(rectAt(2)->header.bounds.w, rectAt(2)->header.bounds.h);
    EXPECT_EQ(rectAt(2)->xMax, c.x);
    // Esc ends the tool without a rectangle.
    win::test::movePointer(onDesktop(c.x, c.y));
    ASSERT_EQ(startElementCreation(elementtype::rectangle, d, 1, c.x, c.y, 3 * step), 1);
    win::test::movePointer(onDesktop(c.x + 40 * step, c.y + 20 * step));
    win::test::pressKey(win::vk::esc);
    // The button comes up after Esc has already ended the tool, so this release must not create
    // anything.
    win::test::releaseButton(onDesktop(c.x + 40 * step, c.y + 20 * step));
    EXPECT_EQ(count(), 2);
    undoStep(frame);
    // Two undo steps remove both rectangles, so neither the drag that was too short nor the one
    // ended by Esc may have left a step of its own.
    undoStep(frame);
    EXPECT_EQ(count(), 0);
    objectSnapping = 1;
}

TEST_F(ElementsTest, OneElementDoesNotGroupTwoFormAGroupAtTheEnd) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(2000, 0, 3000, 1000);
    RectElement* c = addRect(5000, 0, 6000, 1000);
    select(&a->header);
    EXPECT_EQ(groupSelection(d), 0);
    EXPECT_EQ(count(), 3);
    select(&c->header);
    // Taken with two elements directly selected, because undoing the grouping has to bring back
    // that selection as well as the list.
    const auto before = snapshot();
    ASSERT_EQ(groupSelection(d), 1);
    ASSERT_EQ(count(), 4);
    auto* g = reinterpret_cast<GroupElement*>(at(4));
    EXPECT_EQ(g->header.type, elementtype::group);
    // Selection moves up to the group: the group is directly selected, its members only through
    // it, and selectedCount counts the group alone.
    EXPECT_EQ(g->header.flags, elementflag::selected);
    EXPECT_EQ(rectAt(1)->header.groupNumber, g->ownGroupNumber);
    EXPECT_EQ(rectAt(3)->header.groupNumber, g->ownGroupNumber);
    EXPECT_EQ(rectAt(2)->header.groupNumber, 0);
    EXPECT_EQ(rectAt(1)->header.flags, elementflag::memberSelected);
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_EQ(g->header.bounds.x, 0);
    EXPECT_EQ(g->header.bounds.w, 6001);
    (void)b;
    // Undo: both top-level and directly selected again, the group gone.
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(d->selectedCount, 2);
    // Redo: a group again at the same position.
    redoStep(frame);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(at(4)->type, elementtype::group);
    // Read again instead of reusing the earlier value, since redo builds the group anew and may
    // give it another number. What must hold is that the members carry the number the group has
    // now.
    const int16_t number = reinterpret_cast<GroupElement*>(at(4))->ownGroupNumber;
    EXPECT_EQ(at(1)->groupNumber, number);
    EXPECT_EQ(at(3)->groupNumber, number);
    EXPECT_EQ(d->selectedCount, 1);
}

TEST_F(ElementsTest, UngroupUndoAndRedoRestoreExactly) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(2000, 0, 3000, 1000);
    RectElement* c = addRect(5000, 0, 6000, 1000);
    GroupElement* inner = groupTwo(&a->header, &b->header);
    // The list is now the three rectangles at 1 to 3, the inner group at 4 and the outer one at 5.
    // Each new group goes to the end, so a nested group stands before the one that contains it.
    GroupElement* outer = groupTwo(&inner->header, &c->header);
    (void)outer;
    const auto grouped = snapshot();
    ASSERT_EQ(count(), 5);
    ASSERT_EQ(d->selectedCount, 1);
    ASSERT_EQ(ungroupSelection(d), 1);
    ASSERT_EQ(count(), 4);
    const auto dissolved = snapshot();
    // The inner group and the third rectangle are top-level and selected.
    EXPECT_EQ(at(3)->groupNumber, 0);
    EXPECT_EQ(at(3)->flags, elementflag::selected);
    EXPECT_EQ(at(4)->type, elementtype::group);
    EXPECT_EQ(at(4)->groupNumber, 0);
    EXPECT_EQ(at(4)->flags, elementflag::selected);
    // Still selected through its group, because the inner group survives and is itself selected.
    // Only the direct members of the dissolved group become top-level.
    EXPECT_EQ(at(1)->flags, elementflag::memberSelected);
    EXPECT_EQ(d->selectedCount, 2);
    undoStep(frame);
    EXPECT_EQ(snapshot(), grouped);
    EXPECT_EQ(d->selectedCount, 1);
    // The members found their groups again, nested ones included.
    auto* g5 = reinterpret_cast<GroupElement*>(at(5));
    auto* g4 = reinterpret_cast<GroupElement*>(at(4));
    EXPECT_EQ(at(4)->groupNumber, g5->ownGroupNumber);
    EXPECT_EQ(at(3)->groupNumber, g5->ownGroupNumber);
    EXPECT_EQ(at(1)->groupNumber, g4->ownGroupNumber);
    EXPECT_EQ(at(2)->groupNumber, g4->ownGroupNumber);
    EXPECT_EQ(g5->header.bounds.w, 6001);
    redoStep(frame);
    EXPECT_EQ(snapshot(), dissolved);
    // A second undo after the redo shows that the recorded step can be played back and forth
    // without wearing out.
    undoStep(frame);
    EXPECT_EQ(snapshot(), grouped);
}

TEST_F(ElementsTest, RelinkingAfterATransferHandlesNestedMissingEmptyAndSelfContainingGroups) {
    // The elements arrive as a copy from another list: group numbers
    // negated, groups registered anew with their old numbers as links.
    RecordList* source = newRecordList();
    ASSERT_NE(source, nullptr);
    auto addGroup = [&](int16_t own, int16_t groupNumber) {
        auto* g = static_cast<GroupElement*>(appendRecord(source, sizeof(GroupElement) + 1));
        g->header.type = elementtype::group;
        g->header.groupNumber = groupNumber;
        g->ownGroupNumber = own;
        // The link keeps the old number while the group gets a new one on arrival, so members that
        // still carry the old number can find it.
        g->link = own;
        return g;
    };
    auto addMember = [&](int32_t x, int16_t groupNumber) {
        ElementLineAttr line{};
        auto* r = static_cast<RectElement*>(appendRecord(source, sizeof(RectElement) + 1));
        r->header.type = elementtype::rectangle;
        r->header.groupNumber = groupNumber;
        r->header.flags = elementflag::memberSelected;
        r->xMin = x;
        r->xMax = x + 100;
        r->yMax = 100;
        r->line = line;
        r->header.bounds = {x, 0, 101, 101};
    };
    addMember(0, 5);   // in 5, which lies in 6
    addMember(200, 5); //
    addGroup(5, 6);    // nested
    addMember(400, 6); //
    addGroup(6, 0);    // outer
    addMember(600, 9); // group 9 is missing
    addGroup(7, 0);    // empty
    addGroup(8, 8);    // would contain itself
    addMember(800, 8); // its member
    const int32_t n = countRecords(source, 1);
    // All nine records arrive before any relinking, because a member may stand ahead of its group:
    // the first rectangle names group 5, which only comes third.
    for (int32_t i = 1; i <= n; ++i)
        ASSERT_NE(transferElement(d, source, d->elements, i, transferflag::relink, -1), nullptr);
    freeElementList(source);
    // The source list is already freed, so the repair has to work from the numbers and links in
    // the document alone.
    fixGroupsAfterLoad(d);
    ASSERT_EQ(count(), 8); // the empty group went
    auto* inner = reinterpret_cast<GroupElement*>(at(3));
    auto* outer = reinterpret_cast<GroupElement*>(at(5));
    EXPECT_EQ(at(1)->groupNumber, inner->ownGroupNumber);
    EXPECT_EQ(at(2)->groupNumber, inner->ownGroupNumber);
    EXPECT_EQ(inner->header.groupNumber, outer->ownGroupNumber);
    EXPECT_EQ(at(4)->groupNumber, outer->ownGroupNumber);
    EXPECT_EQ(inner->link, inner->ownGroupNumber);
    EXPECT_EQ(outer->header.bounds.x, 0);
    // The outer bounds cover its own member and the inner group: x from 0 to 500, inclusive 501.
    // The inner group reaches only to 300, hence 301.
    EXPECT_EQ(outer->header.bounds.w, 501);
    EXPECT_EQ(inner->header.bounds.w, 301);
    // The member of the missing group: top-level, unselected.
    EXPECT_EQ(at(6)->groupNumber, 0);
    EXPECT_EQ(at(6)->flags, 0);
    // The self-containing group is top-level; its member too.
    EXPECT_EQ(at(7)->type, elementtype::group);
    EXPECT_EQ(at(7)->groupNumber, 0);
    EXPECT_EQ(at(8)->groupNumber, 0);
    // The empty group's number is free again: only three groups remain.
    EXPECT_EQ(countGroups(d->elements), 3);
}

TEST_F(ElementsTest, DeleteUndoAndRedoRestorePositionsAndGroupsExactly) {
    RectElement* a = addRect(0, 0, 1000, 1000, true);
    RectElement* b = addRect(2000, 0, 3000, 1000);
    RectElement* c = addRect(5000, 0, 6000, 1000, false, 50, "named");
    RectElement* e = addRect(8000, 0, 9000, 1000);
    // The group takes the first and third rectangle and lands at 5, behind the unrelated one at 4.
    // Deletion therefore has to remove positions 1, 3, 4 and 5, and undo has to put each back in
    // its old place around the survivor.
    GroupElement* g = groupTwo(&a->header, &c->header);
    deselectAll(d);
    select(&g->header);
    select(&e->header);
    (void)b;
    const auto before = snapshot();
    const int32_t selected = d->selectedCount;
    deleteSelection(d);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(at(1)->bounds.x, 2000);
    EXPECT_EQ(d->selectedCount, 0);
    EXPECT_EQ(countGroups(d->elements), 0);
    undoStep(frame);
    const auto restored = snapshot();
    ASSERT_EQ(restored.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Group numbers are left out here, as a restored group may carry a different one; the
        // links are checked against its current number below.
        EXPECT_TRUE(restored[i].bounds.x == before[i].bounds.x && restored[i].type == before[i].type &&
                    restored[i].flags == before[i].flags)
            << i;
    }
    EXPECT_EQ(d->selectedCount, selected);
    auto* group = reinterpret_cast<GroupElement*>(at(5));
    EXPECT_EQ(group->header.type, elementtype::group);
    EXPECT_EQ(at(1)->groupNumber, group->ownGroupNumber);
    EXPECT_EQ(at(3)->groupNumber, group->ownGroupNumber);
    EXPECT_EQ(at(4)->groupNumber, 0);
    char name[16] = {};
    getElementProperty(at(3), propertycode::name, name);
    EXPECT_STREQ(name, "named");
    redoStep(frame);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(d->selectedCount, 0);
    undoStep(frame);
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(snapshot().size(), before.size());
    // Everything released at the end: the window's teardown frees it all
    // (the sanitiser reports any leak).
}

TEST_F(ElementsTest, DeleteWithUndoSwitchedOffStillDeletes) {
    addRect(0, 0, 1000, 1000);
    addRect(2000, 0, 3000, 1000);
    select(at(1));
    // Switched off only after the selection is made, so just the deletion runs without recording.
    // It must still remove the element and leave nothing to undo.
    d->undoEnabled = 0;
    deleteSelection(d);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(canUndoRedo(frame, 1), 0);
}

// Elements chosen by name: collecting (case and bytes count, members of
// named groups once each), moving, sizing and turning them (groups with
// their members, members alone only where that is meant), copying named
// groups into new groups, hiding, deleting, restyling and retexting, with
// the pending area covering every box before and after.
#include <cstring>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "graph/editor/namedelements.h"
#include "graph/editor/tools/texttool.h"
#include "graph/editor/units.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/elementparams.h"
#include "graphics/geometry.h"
#include "tests/support/allocfail.h"

namespace {

bool covers(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool sameBox(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// A non-ASCII name and one of the longest kept length.
const std::string kUmlautName = "Fl\xc3\xa4"
                                "che \xce\xb1\xce\xb2";
const std::string kLongName = std::string(253, 'n') + "\xc3\xa9"; // 255 bytes

} // namespace

class NamedElementsTest : public EditingTest {
protected:
    void TearDown() override {
        failAllocation(0);
        EditingTest::TearDown();
    }
    std::vector<int32_t> collect(const char* name, int16_t withMembers) {
        DynArray positions{};
        initArray(&positions, sizeof(int32_t));
        EXPECT_EQ(collectNamedElements(&positions, d->elements, name, withMembers), 1);
        std::vector<int32_t> out;
        for (int32_t i = 0; i < positions.count; ++i)
            out.push_back(*static_cast<int32_t*>(getArrayItem(&positions, i)));
        freeArray(&positions);
        return out;
    }
    GraphElement* rename(GraphElement* e, const char* name) {
        return setElementProperty(d, e, propertycode::name, name);
    }
    int32_t positionOf(const GraphElement* e) { return findRecordIndex(d->elements, e); }
    // Two rectangles grouped as "G", the members named "A" and "B"; a third
    // rectangle "C" stays alone. Positions: A 1, B 2, C 3, G 4.
    GroupElement* makeGroup() {
        RectElement* a = addRect(1000, 1000, 2000, 3000, false, 0, "A");
        RectElement* b = addRect(5000, 1000, 6000, 2000, false, 0, "B");
        addRect(10000, 10000, 11000, 11000, false, 0, "C");
        GroupElement* g = groupTwo(&a->header, &b->header);
        deselectAll(d);
        return reinterpret_cast<GroupElement*>(rename(&g->header, "G"));
    }
    TextElement* addText(const char* markup, int32_t x, int32_t y, const char* name) {
        ElementParams p{};
        p.text = TextParams{};
        defaultTextParams(d, x, y, x + 1, y + 1, &p.text);
        p.text.text = markup;
        p.text.textLength = static_cast<int32_t>(std::strlen(markup));
        p.text.autoSize = 1;
        p.text.name = name;
        return reinterpret_cast<TextElement*>(createGraphObject(d, elementtype::text, &p, 0, 0));
    }
    static std::string textOf(const TextElement* t) {
        return std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
};

TEST_F(NamedElementsTest, NamesCompareByteForByteWithCaseNonAsciiAndTheLongestName) {
    addRect(0, 0, 100, 100, false, 0, "Box");
    addRect(0, 0, 100, 100, false, 0, "BOX");
    addRect(0, 0, 100, 100, false, 0, "Box ");
    addRect(0, 0, 100, 100, false, 0, kUmlautName.c_str());
    addRect(0, 0, 100, 100, false, 0, kLongName.c_str());
    addRect(0, 0, 100, 100, false, 0, "Box");
    addRect(0, 0, 100, 100); // no name
    // A name longer than the kept 255 bytes is stored cut.
    const std::string overlong = kLongName + "xyz";
    addRect(0, 0, 100, 100, false, 0, overlong.c_str());
    struct Case {
        std::string name;
        std::vector<int32_t> found;
    } cases[] = {
        {"Box", {1, 6}},
        {"BOX", {2}},
        {"box", {}},
        {"Bo", {}},
        {"Box ", {3}},
        {kUmlautName, {4}},
        {"Fl\xc3\x84"
         "che \xce\xb1\xce\xb2",
         {}},
        {kLongName, {5, 8}},
        {overlong, {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(collect(c.name.c_str(), 0), c.found) << c.name;
}

TEST_F(NamedElementsTest, WithMembersANamedGroupBringsNestedMembersOnceEach) {
    GroupElement* inner = makeGroup();
    RectElement* c = rectAt(3);
    // The outer group holds the inner group and C; C and the inner group
    // carry the outer group's name as well.
    GroupElement* outer = groupTwo(&inner->header, &c->header);
    deselectAll(d);
    rename(&outer->header, "Outer");
    rename(at(3), "Outer");
    const int32_t outerAt = count();
    const std::vector<int32_t> all = collect("Outer", 1);
    // C (3) by its name, then the outer group (5) and its members: the inner
    // group (4) and its members A and B; C is not taken twice.
    EXPECT_EQ(all, (std::vector<int32_t>{3, outerAt, 4, 1, 2}));
    EXPECT_EQ(collect("Outer", 0), (std::vector<int32_t>{3, outerAt}));

    DynArray members{};
    initArray(&members, sizeof(int32_t));
    ASSERT_EQ(collectGroupMembers(&members, d->elements, outerAt), 1);
    EXPECT_EQ(members.count, 4);
    freeArray(&members);
}

TEST_F(NamedElementsTest, AFailedCollectionReleasesTheListAndReportsIt) {
    for (int i = 0; i < 40; ++i) addRect(i * 100, 0, i * 100 + 50, 50, false, 0, "R");
    DynArray positions{};
    initArray(&positions, sizeof(int32_t));
    failAllocation(1);
    EXPECT_EQ(collectNamedElements(&positions, d->elements, "R", 1), 0);
    failAllocation(0);
    EXPECT_EQ(positions.count, 0);
    EXPECT_EQ(positions.data, nullptr);
    // Every operation reports it.
    Rect pending{};
    failAllocation(1);
    EXPECT_EQ(hideNamedElements(d, "R", 1, &pending), 0);
    failAllocation(0);
    EXPECT_EQ(at(1)->flags & elementflag::hidden, 0);
}

TEST_F(NamedElementsTest, AGroupsNameMovesItsMembersAMembersNameMovesNothing) {
    makeGroup();
    const auto before = snapshot();
    Rect pending{};
    // The member's name: it is in a group, so nothing moves.
    const MoveRequest byMember{1.0, 2.0, anchorcode::upperLeft, placemode::relative, nullptr};
    EXPECT_EQ(moveNamedElements(d, "A", byMember, &pending), 1);
    EXPECT_TRUE(snapshot() == before);

    EXPECT_EQ(moveNamedElements(d, "G", byMember, &pending), 1);
    const auto after = snapshot();
    for (int32_t i : {0, 1, 3}) {
        EXPECT_EQ(after[size_t(i)].bounds.x, before[size_t(i)].bounds.x + 10000) << i;
        EXPECT_EQ(after[size_t(i)].bounds.y, before[size_t(i)].bounds.y + 20000) << i;
    }
    EXPECT_TRUE(sameBox(after[2].bounds, before[2].bounds)); // C
    EXPECT_EQ(rectAt(1)->xMin, 11000);
}

TEST_F(NamedElementsTest, AbsoluteMovesAimTheAnchorAtThePointOrAtTheReference) {
    RectElement* r = addRect(1000, 1000, 2999, 1999, false, 0, "R");
    RectElement* target = addRect(-7000, 4000, -6000, 5000, false, 0, "T");
    Rect pending{};
    // The lower right corner of R onto that of T: the request's anchor
    // picks the point of both boxes.
    int32_t tx = 0, ty = 0;
    getAnchorPoint(target->header.bounds, anchorcode::lowerRight, &tx, &ty);
    const MoveRequest onto{0, 0, anchorcode::lowerRight, placemode::relative, "T"};
    ASSERT_EQ(moveNamedElements(d, "R", onto, &pending), 1);
    int32_t x = 0, y = 0;
    getAnchorPoint(r->header.bounds, anchorcode::lowerRight, &x, &y);
    EXPECT_EQ(x, tx);
    EXPECT_EQ(y, ty);
    // A reference no element carries: success, nothing moves.
    const Rect kept = r->header.bounds;
    const MoveRequest missing{5, 5, anchorcode::upperLeft, placemode::absolute, "Nobody"};
    EXPECT_EQ(moveNamedElements(d, "R", missing, &pending), 1);
    EXPECT_TRUE(sameBox(r->header.bounds, kept));
    // A point in centimetres from the page corner.
    const MoveRequest toPoint{3.0, 4.0, anchorcode::upperLeft, placemode::absolute, ""};
    ASSERT_EQ(moveNamedElements(d, "R", toPoint, &pending), 1);
    int32_t px = 0, py = 0;
    cmPointToUnits(d->viewVgc, 3.0, 4.0, &px, &py);
    EXPECT_EQ(r->header.bounds.x, px);
    EXPECT_EQ(r->header.bounds.y, py);
}

TEST_F(NamedElementsTest, ThePendingAreaCoversTheBoxesBeforeAndAfter) {
    RectElement* r = addRect(1000, 1000, 2000, 2000, false, 40, "R");
    Rect before{};
    getElementBounds(&r->header, &before);
    Rect pending{};
    const MoveRequest move{5.0, -3.0, anchorcode::upperLeft, placemode::relative, nullptr};
    ASSERT_EQ(moveNamedElements(d, "R", move, &pending), 1);
    Rect after{};
    getElementBounds(&r->header, &after);
    EXPECT_TRUE(covers(pending, before));
    EXPECT_TRUE(covers(pending, after));
    // Growing an area the caller already holds keeps what it held.
    Rect held{-90000, -90000, 10, 10};
    const Rect old = held;
    ASSERT_EQ(moveNamedElements(d, "R", move, &held), 1);
    EXPECT_TRUE(covers(held, old));
    EXPECT_TRUE(covers(held, after));

    // The same for sizing, turning, hiding and deleting.
    Rect area{};
    const SizeRequest twice{2.0, 2.0, anchorcode::upperLeft, 0, placemode::relative, nullptr};
    getElementBounds(&r->header, &before);
    ASSERT_EQ(resizeNamedElements(d, "R", twice, &area), 1);
    getElementBounds(at(1), &after);
    EXPECT_TRUE(covers(area, before));
    EXPECT_TRUE(covers(area, after));
    area = {};
    ASSERT_EQ(rotateNamedElements(d, "R", 450, anchorcode::upperLeft, &area), 1);
    EXPECT_TRUE(covers(area, after));
    getElementBounds(at(1), &after);
    EXPECT_TRUE(covers(area, after));
    area = {};
    ASSERT_EQ(deleteNamedElements(d, "R", &area), 1);
    EXPECT_TRUE(covers(area, after));
    EXPECT_EQ(count(), 0);
}

TEST_F(NamedElementsTest, ResizingKeepsEachAnchorInPlace) {
    for (int16_t anchor = 0; anchor <= 5; ++anchor) {
        RectElement* r = addRect(1000, 2000, 1000 + 4000, 2000 + 2000, false, 0, "S");
        int32_t x0 = 0, y0 = 0;
        getAnchorPoint(r->header.bounds, anchor, &x0, &y0);
        const int32_t w0 = r->header.bounds.w, h0 = r->header.bounds.h;
        Rect pending{};
        // Twice the width, three times the height.
        const SizeRequest request{2.0, 3.0, anchor, 0, placemode::relative, nullptr};
        ASSERT_EQ(resizeNamedElements(d, "S", request, &pending), 1);
        r = rectAt(count());
        EXPECT_EQ(r->header.bounds.w, 2 * w0) << anchor;
        EXPECT_EQ(r->header.bounds.h, 3 * h0) << anchor;
        int32_t x1 = 0, y1 = 0;
        getAnchorPoint(r->header.bounds, anchor, &x1, &y1);
        // Centre: the box grows by an odd number of units on each axis, so
        // its centre may shift by the half unit.
        const int32_t slack = anchor == anchorcode::centre ? 1 : 0;
        EXPECT_NEAR(x1, x0, slack) << anchor;
        EXPECT_NEAR(y1, y0, slack) << anchor;
        rename(&r->header, "done");
    }
}

TEST_F(NamedElementsTest, AbsoluteSizesProportionsAndReferences) {
    RectElement* r = addRect(0, 0, 9999, 4999, false, 0, "S");         // 10000 x 5000
    RectElement* ref = addRect(20000, 0, 22999, 999, false, 0, "Ref"); // 3000 x 1000
    Rect pending{};
    // 2 cm wide, the height follows the width's scale.
    const SizeRequest wide{2.0, 99.0, anchorcode::upperLeft, 2, placemode::absolute, nullptr};
    ASSERT_EQ(resizeNamedElements(d, "S", wide, &pending), 1);
    r = rectAt(1);
    EXPECT_EQ(r->header.bounds.w, 20000);
    EXPECT_EQ(r->header.bounds.h, 10000);
    // The reference's size, whatever the request says.
    const SizeRequest likeRef{0.5, 0.5, anchorcode::upperLeft, 0, placemode::relative, "Ref"};
    ASSERT_EQ(resizeNamedElements(d, "S", likeRef, &pending), 1);
    r = rectAt(1);
    EXPECT_EQ(r->header.bounds.w, ref->header.bounds.w);
    EXPECT_EQ(r->header.bounds.h, ref->header.bounds.h);
    // A missing reference: success, no change.
    const auto before = snapshot();
    const SizeRequest missing{4.0, 4.0, anchorcode::upperLeft, 0, placemode::relative, "Missing"};
    EXPECT_EQ(resizeNamedElements(d, "S", missing, &pending), 1);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(NamedElementsTest, SizingAGroupScalesItsMembersAndNotByAMembersName) {
    makeGroup();
    const auto before = snapshot();
    Rect pending{};
    const SizeRequest twice{2.0, 2.0, anchorcode::upperLeft, 0, placemode::relative, nullptr};
    EXPECT_EQ(resizeNamedElements(d, "B", twice, &pending), 1);
    EXPECT_TRUE(snapshot() == before);
    ASSERT_EQ(resizeNamedElements(d, "G", twice, &pending), 1);
    const Rect g0 = before[3].bounds;
    const Rect g1 = at(4)->bounds;
    EXPECT_EQ(g1.x, g0.x);
    EXPECT_EQ(g1.y, g0.y);
    EXPECT_NEAR(g1.w, 2 * g0.w, 2);
    EXPECT_NEAR(g1.h, 2 * g0.h, 2);
    // B lay 4000 right of A's left edge: now 8000.
    EXPECT_NEAR(rectAt(2)->xMin - rectAt(1)->xMin, 8000, 2);
    EXPECT_TRUE(sameBox(at(3)->bounds, before[2].bounds));
}

TEST_F(NamedElementsTest, AMembersNameTurnsItAloneAGroupsNameTurnsAll) {
    makeGroup();
    const auto before = snapshot();
    Rect pending{};
    // A quarter turn of A about its centre.
    ASSERT_EQ(rotateNamedElements(d, "A", 900, anchorcode::centre, &pending), 1);
    const auto after = snapshot();
    EXPECT_EQ(after[0].bounds.w, before[0].bounds.h);
    EXPECT_EQ(after[0].bounds.h, before[0].bounds.w);
    EXPECT_EQ(after[0].groupNumber, before[0].groupNumber);
    EXPECT_TRUE(sameBox(after[1].bounds, before[1].bounds)); // B
    EXPECT_TRUE(sameBox(after[2].bounds, before[2].bounds)); // C
    // The group fits its members again.
    Rect members = after[0].bounds;
    extendRect(&members, after[1].bounds);
    EXPECT_TRUE(sameBox(at(4)->bounds, members));

    // The group's name turns both members about the group's corner.
    ASSERT_EQ(rotateNamedElements(d, "G", 900, anchorcode::upperLeft, &pending), 1);
    const auto turned = snapshot();
    EXPECT_FALSE(sameBox(turned[0].bounds, after[0].bounds));
    EXPECT_FALSE(sameBox(turned[1].bounds, after[1].bounds));
    EXPECT_TRUE(sameBox(turned[2].bounds, after[2].bounds));
}

TEST_F(NamedElementsTest, CopyingAGroupGivesANewGroupOfCopiesWithTheNewName) {
    GroupElement* g = makeGroup();
    const int16_t own = g->ownGroupNumber;
    const auto before = snapshot();
    Rect pending{};
    ASSERT_EQ(copyNamedElements(d, "G", "H", &pending), 1);
    ASSERT_EQ(count(), 7);
    // The originals are as they were.
    const auto after = snapshot();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << i;
    // The copy of the group carries the new name and a new number; the
    // copies of A and B are its members and keep their names.
    GraphElement* copyOfG = nullptr;
    std::vector<GraphElement*> copies;
    for (int32_t i = 5; i <= 7; ++i) {
        GraphElement* e = at(i);
        if (isGroupType(e->type))
            copyOfG = e;
        else
            copies.push_back(e);
    }
    ASSERT_NE(copyOfG, nullptr);
    ASSERT_EQ(copies.size(), 2u);
    const int16_t newOwn = reinterpret_cast<GroupElement*>(copyOfG)->ownGroupNumber;
    EXPECT_NE(newOwn, own);
    EXPECT_GT(newOwn, 0);
    EXPECT_EQ(copyOfG->groupNumber, 0);
    EXPECT_EQ(collect("H", 0), std::vector<int32_t>{positionOf(copyOfG)});
    EXPECT_EQ(collect("G", 0), std::vector<int32_t>{4});
    for (GraphElement* c : copies) EXPECT_EQ(c->groupNumber, newOwn);
    EXPECT_EQ(collect("A", 0).size(), 2u);
    // Each copy lies on its original.
    EXPECT_TRUE(sameBox(copyOfG->bounds, before[3].bounds));
    // Moving the copy by its name moves its members, not the originals.
    std::vector<int32_t> copyX;
    for (GraphElement* c : copies) copyX.push_back(c->bounds.x);
    const MoveRequest move{1.0, 0, anchorcode::upperLeft, placemode::relative, nullptr};
    ASSERT_EQ(moveNamedElements(d, "H", move, &pending), 1);
    for (size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(copies[i]->bounds.x, copyX[i] + 10000) << i;
    EXPECT_TRUE(snapshot()[0] == before[0]);
    EXPECT_TRUE(snapshot()[1] == before[1]);
}

TEST_F(NamedElementsTest, CopyingAMemberAloneGivesATopLevelCopy) {
    makeGroup();
    Rect pending{};
    ASSERT_EQ(copyNamedElements(d, "A", "A2", &pending), 1);
    ASSERT_EQ(count(), 5);
    EXPECT_EQ(at(5)->groupNumber, 0);
    EXPECT_EQ(collect("A2", 0), std::vector<int32_t>{5});
    EXPECT_TRUE(sameBox(at(5)->bounds, at(1)->bounds));
}

TEST_F(NamedElementsTest, HidingAndDeletingTakeTheMembersOfANamedGroup) {
    makeGroup();
    Rect pending{};
    ASSERT_EQ(hideNamedElements(d, "G", 1, &pending), 1);
    for (int32_t i : {1, 2, 4}) EXPECT_NE(at(i)->flags & elementflag::hidden, 0) << i;
    EXPECT_EQ(at(3)->flags & elementflag::hidden, 0);
    ASSERT_EQ(hideNamedElements(d, "A", 0, &pending), 1);
    EXPECT_EQ(at(1)->flags & elementflag::hidden, 0);
    EXPECT_NE(at(2)->flags & elementflag::hidden, 0);

    ASSERT_EQ(deleteNamedElements(d, "G", &pending), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(collect("C", 0), std::vector<int32_t>{1});
    EXPECT_EQ(countGroups(d->elements), 0);
    // Nothing of that name: success.
    EXPECT_EQ(deleteNamedElements(d, "G", &pending), 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(NamedElementsTest, MovingEverythingMovesGroupsAndMembersAlike) {
    makeGroup();
    const auto before = snapshot();
    Rect pending{};
    EXPECT_EQ(moveAllElements(d, -300, 700, &pending), 1);
    const auto after = snapshot();
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].bounds.x, before[i].bounds.x - 300) << i;
        EXPECT_EQ(after[i].bounds.y, before[i].bounds.y + 700) << i;
    }
}

TEST_F(NamedElementsTest, StylesAndTextsReachTheElementsOfTheName) {
    RectElement* r = addRect(0, 0, 1000, 1000, false, 0, "Label");
    TextElement* t = addText("alt", 2000, 2000, "Label");
    TextElement* other = addText("bleibt", 2000, 6000, "Other");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(other, nullptr);
    Rect pending{};
    ElementLineAttr line{};
    line.width = 250;
    line.colour = {200, 10, 20, 0};
    line.packed = linebits::pack(0, 0, 1, 1);
    ASSERT_EQ(setNamedStyle(d, "Label", namedstyle::line, &line, &pending), 1);
    EXPECT_EQ(rectAt(1)->line.width, 250);
    // The new text replaces the old; the rectangle has none to replace.
    ASSERT_EQ(setNamedText(d, "Label", "neu \xc3\xbc//1", &pending), 1);
    t = reinterpret_cast<TextElement*>(at(2));
    EXPECT_EQ(textOf(t), "neu \xc3\xbc/1");
    EXPECT_EQ(textOf(reinterpret_cast<TextElement*>(at(3))), "bleibt");
    // The colour of every character; the black share is dropped.
    ASSERT_EQ(setNamedTextColor(d, "Label", ColourRecord{10, 20, 30, 99}, &pending), 1);
    t = reinterpret_cast<TextElement*>(at(2));
    TextFormat f{};
    getFormatAt(&t->editor, 0, &f);
    EXPECT_EQ(f.colour.red, 10);
    EXPECT_EQ(f.colour.green, 20);
    EXPECT_EQ(f.colour.blue, 30);
    EXPECT_EQ(f.colour.black, 0);
    (void)r;
}

TEST_F(NamedElementsTest, CopyingAStyleTakesTheFirstSourceElements) {
    RectElement* src = addRect(0, 0, 1000, 1000, false, 333, "Src");
    addRect(0, 0, 1000, 1000, false, 5, "Dst");
    addRect(0, 0, 1000, 1000, false, 6, "Dst");
    Rect pending{};
    ASSERT_EQ(copyNamedStyle(d, "Src", "Dst", namedstyle::line, &pending), 1);
    EXPECT_EQ(rectAt(2)->line.width, src->line.width);
    EXPECT_EQ(rectAt(3)->line.width, src->line.width);
    // An unknown kind is refused; a missing source changes nothing.
    EXPECT_EQ(copyNamedStyle(d, "Src", "Dst", 4, &pending), 0);
    EXPECT_EQ(copyNamedStyle(d, "None", "Dst", namedstyle::fill, &pending), 1);
    // A text style copies all its parts.
    addText("Quelle", 0, 0, "TS");
    TextElement* to = addText("Ziel", 0, 5000, "TD");
    TextFormat big{};
    getFormatAt(&reinterpret_cast<TextElement*>(at(4))->editor, 0, &big);
    ElementTextAttr attr{};
    attr.size = 30000;
    attr.colour = {0, 0, 255, 0};
    attr.changeMask = textmask::size | textmask::colour;
    ASSERT_EQ(setNamedStyle(d, "TS", namedstyle::textAttr, &attr, &pending), 1);
    ASSERT_EQ(copyNamedStyle(d, "TS", "TD", namedstyle::textAttr, &pending), 1);
    to = reinterpret_cast<TextElement*>(at(5));
    TextFormat f{};
    getFormatAt(&to->editor, 0, &f);
    EXPECT_EQ(f.size, 30000);
    EXPECT_EQ(f.colour.blue, 255);
}

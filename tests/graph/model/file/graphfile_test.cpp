// Writing and reading graph files: a document survives the round trip, the
// reader's flags choose the chunks, and damaged files fail once.
#include <gtest/gtest.h>

#include "graph/model/elements/groupelement.h"
#include "resources/stringids.h"
#include "tests/graph/model/file/graphfile_fixture.h"

using namespace graphtest;

namespace {

// Saves the document built by fillDocument to bytes, loads them into a fresh document and compares
// elements, comment and settings field by field. A second test saves the loaded copy again, after
// fixGroupsAfterLoad and with the zoom put back, and expects identical bytes. The last one shows
// that a coordinate too large for the format stops the save with a message. Elements are addressed
// by position, counted from 1 in the order they were added.
const char* rectName(GraphElement* e) { return rectangleName(reinterpret_cast<RectElement*>(e)); }

// Groups, rectangles with non-ASCII names, a comment and a label with a font.
void fillDocument(TestDocument& t) {
    // The literal is split because a hex escape takes in all hex digits that follow it: without
    // the break, the final e would become part of the escape.
    t.rect(-1000, -2000, 3000, 4000,
           "Stra\xe1"
           "e");
    // The corners reach both ends of a signed 24-bit value, 8388607 and -8388608. The larger y
    // comes first, so the element has to sort the pair into yMin and yMax.
    t.rect(8388000, -8388000, 8388607, -8388608);
    t.label(2, 500, 600);
    t.group({1, 2}, "Gruppe \x84");
    t.setComment("Kommentar \x81"
                 "ber zwei\r\nZeilen");
    t.d.gridStepX = 0.25;
    t.d.gridShown = 1;
    t.d.snapFromStart = 1;
    t.d.unit = 2;
    t.d.paperFormat = 4;
    t.d.orientation = 0;
    t.d.formatMarker = 7;
    t.d.colourModel = 1;
    t.d.zoom = 2.5;
    t.d.savedScrollX = 123;
    t.d.savedScrollY = -45;
}

TEST_F(GraphFileTest, DocumentSurvivesWriteAndRead) {
    TestDocument original;
    fillDocument(original);
    const std::string bytes = save(&original.d);
    ASSERT_TRUE(shownMessages().empty());

    TestDocument copy;
    ASSERT_EQ(load(&copy.d, bytes, 2), 1);
    EXPECT_TRUE(shownMessages().empty());
    ASSERT_EQ(copy.count(), 4);
    EXPECT_EQ(fixGroupsAfterLoad(&copy.d), 4);

    auto* r1 = reinterpret_cast<RectElement*>(copy.at(1));
    auto* r2 = reinterpret_cast<RectElement*>(copy.at(2));
    EXPECT_EQ(r1->header.type, elementtype::rectangle);
    EXPECT_STREQ(rectName(copy.at(1)), "Stra\xe1"
                                       "e");
    EXPECT_EQ(r1->xMin, -1000);
    EXPECT_EQ(r1->yMax, 4000);
    EXPECT_EQ(r2->xMax, 8388607);
    EXPECT_EQ(r2->yMin, -8388608);
    // fillDocument passes no line or fill, so these values are the ones the fixture's rect gives.
    EXPECT_EQ(r1->line.width, 250);
    EXPECT_EQ(r1->line.colour.green, 20);
    EXPECT_EQ(r1->line.packed, 0x0811);
    EXPECT_EQ(r1->fill.colour.red, 200);
    EXPECT_EQ(r1->fill.hatchD, 2);

    auto* label = reinterpret_cast<LabelElement*>(copy.at(3));
    EXPECT_EQ(label->fontId, 2);
    EXPECT_EQ(label->x, 500);

    auto* g = reinterpret_cast<GroupElement*>(copy.at(4));
    ASSERT_EQ(g->header.type, elementtype::group);
    EXPECT_STREQ(groupName(g), "Gruppe \x84");
    // Membership is compared with the group's own number, not with a literal; the label was left
    // out of the group and keeps 0.
    EXPECT_EQ(r1->header.groupNumber, g->ownGroupNumber);
    EXPECT_EQ(r2->header.groupNumber, g->ownGroupNumber);
    EXPECT_EQ(label->header.groupNumber, 0);

    EXPECT_EQ(std::string(static_cast<char*>(copy.d.comment.data), size_t(copy.d.comment.count)), "Kommentar \x81"
                                                                                                  "ber zwei\r\nZeilen");
    EXPECT_EQ(copy.d.gridStepX, 0.25);
    EXPECT_EQ(copy.d.gridShown, 1);
    EXPECT_EQ(copy.d.snapFromStart, 1);
    EXPECT_EQ(copy.d.unit, 2);
    EXPECT_EQ(copy.d.paperFormat, 4);
    EXPECT_EQ(copy.d.orientation, 0);
    EXPECT_EQ(copy.d.formatMarker, 7);
    EXPECT_EQ(copy.d.colourModel, 1);
    EXPECT_EQ(copy.d.savedZoom, 2.5);
    EXPECT_EQ(copy.d.savedScrollX, 123);
    EXPECT_EQ(copy.d.savedScrollY, -45);
    EXPECT_EQ(copy.d.pageWidth, 210000);
}

// Writing the read document again gives the same bytes.
TEST_F(GraphFileTest, RereadDocumentWritesTheSameBytes) {
    TestDocument original;
    fillDocument(original);
    original.d.savedZoom = 2.5;
    const std::string first = save(&original.d, "A.QGF");
    TestDocument copy;
    ASSERT_EQ(load(&copy.d, first), 1);
    fixGroupsAfterLoad(&copy.d);
    // Loading puts the stored zoom into savedZoom while saving takes it from zoom, so it is
    // carried over before the second save.
    copy.d.zoom = copy.d.savedZoom;
    EXPECT_EQ(save(&copy.d, "B.QGF"), first);
}

// A coordinate beyond 24 bits fails the save instead of wrapping.
TEST_F(GraphFileTest, CoordinateBeyondTwentyFourBitsFailsTheSave) {
    TestDocument t;
    // 8388608 is 2^23, one past the largest signed 24-bit value; cut to three bytes it would come
    // back as -8388608.
    t.rect(0, 0, 8388608, 10);
    save(&t.d, "BIG.QGF", 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
}

} // namespace

// Ellipses, arcs and pies in graph files: they round-trip with angles,
// rotation, name and attributes.
#include <gtest/gtest.h>

#include "graph/model/elementdispatch.h"
#include "graph/model/elements/arcelement.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

using namespace graphtest;

namespace {

// Registers the arc class for the ellipse type before each test, after the base fixture is set up;
// the tests then create elements through kArcClass and let the reader build them from the file.
class ArcFileTest : public GraphFileTest {
protected:
    void SetUp() override {
        GraphFileTest::SetUp();
        installElementClass(elementtype::ellipse, &kArcClass);
    }
};

TEST_F(ArcFileTest, ArcsAndPiesSurviveWriteAndRead) {
    TestDocument t;
    const ElementLineAttr line{{10, 20, 30, 0}, 250, 0x0811};
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.angle = 15;
    // Angles are in tenths of a degree, so the pie runs from 45 to 270 degrees and is turned by
    // 30. The negative ry checks that the sign is dropped.
    const ArcParams pie{-5000, 7000, 3000, -2000, 450, 2700, 300, &line, &fill, "Torte"};
    ASSERT_NE(kArcClass.create(&t.d, &pie), nullptr);
    ElementFillAttr none{};
    // Start and end are both 0, which stands for a full ellipse: the end comes back as 3600.
    const ArcParams ellipse{0, 0, 100, 200, 0, 0, 0, &line, &none, nullptr};
    ASSERT_NE(kArcClass.create(&t.d, &ellipse), nullptr);
    TestDocument copy;
    ASSERT_EQ(load(&copy.d, save(&t.d)), 1);
    ASSERT_EQ(copy.count(), 2);
    auto* a = reinterpret_cast<ArcElement*>(copy.at(1));
    ASSERT_EQ(a->header.type, elementtype::ellipse);
    EXPECT_EQ(a->cx, -5000);
    EXPECT_EQ(a->cy, 7000);
    EXPECT_EQ(a->rx, 3000);
    EXPECT_EQ(a->ry, 2000) << "radii are stored without sign";
    EXPECT_EQ(a->start, 450);
    EXPECT_EQ(a->end, 2700);
    EXPECT_EQ(a->rotation, 300);
    EXPECT_EQ(a->fill.angle, 15);
    EXPECT_EQ(a->line.width, 250);
    EXPECT_STREQ(arcName(a), "Torte");
    auto* b = reinterpret_cast<ArcElement*>(copy.at(2));
    EXPECT_EQ(b->start, 0);
    EXPECT_EQ(b->end, 3600) << "the whole ellipse";
    // Comparing whole files also covers stored fields that are not checked one by one above.
    EXPECT_EQ(save(&copy.d, "AGAIN.QGF"), save(&t.d, "FIRST.QGF"));
}

} // namespace

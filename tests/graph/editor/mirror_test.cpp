// Mirroring the selection about the centre lines of its box: every kind
// turns over in place, twice restores every element, and each mirror is
// one undo step.
#include <vector>

#include "editing_fixture.h"
#include "graph/editor/pathedits.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/roundrectelement.h"

// Builds one element of each of four kinds plus an unselected rectangle, mirrors the selection and
// compares snapshots of the whole list. Because whole snapshots are compared, a change to the
// order, a kind or the unselected element shows up too.
class MirrorTest : public EditingTest {
protected:
    // Every point that defines an element, in list order.
    std::vector<int32_t> geometry() {
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= count(); ++i) {
            GraphElement* e = at(i);
            // The type goes in front of the coordinates, so a change of kind shows even if the
            // numbers agree. A kind without a case below adds just its type.
            out.push_back(e->type);
            switch (e->type) {
                case elementtype::rectangle: {
                    auto* r = reinterpret_cast<RectElement*>(e);
                    out.insert(out.end(), {r->xMin, r->yMin, r->xMax, r->yMax});
                    break;
                }
                case elementtype::roundRect: {
                    auto* r = reinterpret_cast<RoundRectElement*>(e);
                    out.insert(out.end(), {r->xMin, r->yMin, r->xMax, r->yMax, r->radius});
                    break;
                }
                case elementtype::line: {
                    auto* l = reinterpret_cast<LineElement*>(e);
                    out.insert(out.end(), {l->x1, l->y1, l->x2, l->y2});
                    break;
                }
                case elementtype::polyline: {
                    auto* p = reinterpret_cast<PolylineElement*>(e);
                    for (int32_t k = 0; k < p->pointCount; ++k) {
                        out.push_back(polylinePoints(p)[k].x);
                        out.push_back(polylinePoints(p)[k].y);
                    }
                    break;
                }
                default: break;
            }
        }
        return out;
    }
};

TEST_F(MirrorTest, TwiceRestoresEveryElementAndEachIsOneUndoStep) {
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementFillAttr fill{};
    addRect(0, 0, 10000, 5000);
    const LineParams lp{20000, 1000, 35000, 9000, &line, nullptr};
    ASSERT_NE(createElement(elementtype::line, d, &lp), nullptr);
    const RoundRectParams rp{-8000, -4000, -2000, 3000, 1000, &line, &fill, nullptr};
    ASSERT_NE(createElement(elementtype::roundRect, d, &rp), nullptr);
    const std::vector<Point> points{{0, 10000}, {4000, 14000}, {9000, 12000}};
    uint8_t flags[3] = {0, 0, 0};
    // The 6 counts coordinates, not points: three points with x and y each. The cast reads the
    // Point array as that flat row of numbers.
    const PolylineParams pp{reinterpret_cast<const int32_t*>(points.data()), flags, 6, &line, &fill, nullptr};
    ASSERT_NE(createElement(elementtype::polyline, d, &pp), nullptr);
    addRect(100000, 100000, 110000, 110000); // not selected: stays
    for (int32_t i = 1; i <= 4; ++i) select(at(i));
    const std::vector<int32_t> before = geometry();
    // The box of the selection: x -8000..35000, y -4000..14000.
    const int32_t axisX = -8000 + (43001 >> 1);
    ASSERT_EQ(mirrorSelection(d, 1), 1);
    const std::vector<int32_t> once = geometry();
    ASSERT_NE(once, before);
    auto* l = reinterpret_cast<LineElement*>(at(2));
    EXPECT_EQ(l->x1, 2 * axisX - 20000);
    EXPECT_EQ(l->y1, 1000) << "a vertical mirror keeps y";
    auto* r = reinterpret_cast<RectElement*>(at(1));
    // The old right edge 10000 becomes the new left edge, 27000 - 10000 = 17000.
    EXPECT_EQ(r->xMin, 2 * axisX - 10000) << "corners stay ordered";
    // Position 5 was not selected and must neither move nor widen the box that sets the axis.
    EXPECT_EQ(reinterpret_cast<RectElement*>(at(5))->xMin, 100000);
    EXPECT_EQ(polylinePoints(reinterpret_cast<PolylineElement*>(at(4)))[1].x, 2 * axisX - 4000);
    // Undo, redo, and mirroring again.
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(geometry(), before);
    redoStep(frame);
    win::test::processPending();
    EXPECT_EQ(geometry(), once);
    // Mirroring about the middle leaves the box at -8000..35000, so the second mirror finds the
    // same axis and restores each point exactly.
    ASSERT_EQ(mirrorSelection(d, 1), 1);
    EXPECT_EQ(geometry(), before) << "twice restores";
    // The horizontal mirror keeps x and turns y over.
    ASSERT_EQ(mirrorSelection(d, 0), 1);
    l = reinterpret_cast<LineElement*>(at(2));
    // The height is 14000 + 4000 + 1 = 18001, halved to 9000, so the axis lies at 5000 and the
    // line's y1 goes from 1000 to 9000.
    const int32_t axisY = -4000 + (18001 >> 1);
    EXPECT_EQ(l->x1, 20000);
    EXPECT_EQ(l->y1, 2 * axisY - 1000);
    ASSERT_EQ(mirrorSelection(d, 0), 1);
    EXPECT_EQ(geometry(), before);
}

// The properties dialogs of regular polygons and of bitmaps, opened from
// the element menu and played by a script: what they show, what OK stores
// as one undo step and what cancel keeps.
#include <string>

#include "editing_fixture.h"
#include "framework/windows/formitems.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/elements/polygonelement.h"
#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"
#include "tests/graph/model/file/testimage.h"

namespace elementdialogs_test {

namespace {

namespace polygonitem {
// Item numbers within the polygon dialog, passed as they stand to the form helpers. The ratio
// field and its label are separate items, so a check of whether the ratio is available has to ask
// about both.
constexpr int16_t ratio = 8, ok = 9, cancel = 10, ratioLabel = 12, star = 13, corners = 14, rotation = 15;
} // namespace polygonitem
namespace bitmapitem {
constexpr int16_t ok = 3, resolution = 5, cancel = 6, width = 9, height = 10, depth = 12, factorX = 15, factorY = 17;
} // namespace bitmapitem

// The click is sent, not posted, so the dialog has handled it by the time this returns.
void press(QplForm* form, int16_t item) { win::sendMessage(formItemWindow(form, item), win::bm::click, 0, 0); }
bool enabled(QplForm* form, int16_t item) { return win::isWindowEnabled(formItemWindow(form, item)); }

// Each test creates one element, opens its dialog through chooseEntry and lets runScripted play
// the steps while the dialog is up. The steps only capture texts and states into locals; the
// expectations follow once the dialog has closed.
class ElementDialogsTest : public EditingTest {
protected:
    void TearDown() override {
        // Goes before the base teardown, so the modal stack is released while the fixture still
        // stands.
        freeModalStack();
        EditingTest::TearDown();
    }
    PolygonElement* addPolygon() {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        // Five corners and an inner ratio of 40. The ratio is held even though the shape starts as
        // a plain polygon, which is why undo can be checked against 40 later.
        const PolygonParams p{0, 0, 10000, 10000, &line, nullptr, 5, 40, 0, 0, nullptr};
        // The cast relies on the common header standing at the start of the element. The record
        // and the line attributes are locals, so their addresses are dead once this returns.
        return reinterpret_cast<PolygonElement*>(createElement(elementtype::polygon, d, &p));
    }
    BitmapElement* addBitmap() {
        PixelImage image = graphtest::makeTestImage(8, 40, 30, 100);
        // Shown at twice its size in x: 20320 units at 100 dpi.
        BitmapParams p{0, 0, 20320, 7620, 0, image, nullptr};
        return reinterpret_cast<BitmapElement*>(createElement(elementtype::bitmap, d, &p));
    }
    // The element's own type picks the handler, so the same call opens the polygon or the bitmap
    // dialog depending on the entry.
    int32_t chooseEntry(GraphElement* e, StringId entry) {
        return sendElementMessage(e->type, d, elementmsg::menuCommand, e, static_cast<intptr_t>(entry));
    }
};

TEST_F(ElementDialogsTest, ThePolygonDialogStoresTheShapeAsOneUndoStep) {
    PolygonElement* p = addPolygon();
    const Rect before = p->header.bounds;
    std::string corners, rotation;
    bool ratioBefore = true, ratioAfter = false;
    runScripted({[&](QplForm* f) {
                     corners = trimmedItemText(f, polygonitem::corners);
                     rotation = trimmedItemText(f, polygonitem::rotation);
                     // Joined with "or" so that the later EXPECT_FALSE proves both items disabled;
                     // the next step uses "and" to prove both enabled.
                     ratioBefore = enabled(f, polygonitem::ratio) || enabled(f, polygonitem::ratioLabel);
                     press(f, polygonitem::star);
                 },
                 [&](QplForm* f) {
                     ratioAfter = enabled(f, polygonitem::ratio) && enabled(f, polygonitem::ratioLabel);
                     setFormItemInt(f, polygonitem::corners, 8);
                     setFormItemInt(f, polygonitem::rotation, 30);
                     setFormItemInt(f, polygonitem::ratio, 70);
                 },
                 [&](QplForm* f) { press(f, polygonitem::ok); }},
                [&] { return chooseEntry(&p->header, ids::grapheditor::menuGeometry); });
    EXPECT_EQ(corners, "5");
    EXPECT_EQ(rotation, "0");
    EXPECT_FALSE(ratioBefore) << "the inner radius belongs to stars";
    EXPECT_TRUE(ratioAfter);
    // Looked up again by position, since the pointer from before the dialog need not be the
    // element now in the list. The same is done after the undo.
    p = reinterpret_cast<PolygonElement*>(at(1));
    EXPECT_EQ(p->corners, 8);
    EXPECT_EQ(p->rotation, 30);
    EXPECT_EQ(p->innerRatio, 70);
    EXPECT_EQ(p->isStar, 1);
    EXPECT_NE(p->header.bounds.w, before.w);
    undoStep(frame);
    p = reinterpret_cast<PolygonElement*>(at(1));
    EXPECT_EQ(p->corners, 5);
    EXPECT_EQ(p->isStar, 0);
    EXPECT_EQ(p->innerRatio, 40);
    EXPECT_EQ(p->header.bounds.w, before.w);
    // Cancel keeps everything and records nothing.
    const int16_t redo = canUndoRedo(frame, 0);
    runScripted({[&](QplForm* f) {
                    setFormItemInt(f, polygonitem::corners, 12);
                    press(f, polygonitem::cancel);
                }},
                [&] { return chooseEntry(&p->header, ids::grapheditor::menuGeometry); });
    EXPECT_EQ(reinterpret_cast<PolygonElement*>(at(1))->corners, 5);
    EXPECT_EQ(canUndoRedo(frame, 1), 0);
    EXPECT_EQ(canUndoRedo(frame, 0), redo);
}

TEST_F(ElementDialogsTest, TheBitmapDialogShowsTheImageAndTakesFactorsAndResolution) {
    BitmapElement* b = addBitmap();
    std::string width, height, depth, fx, fy, resolution;
    // All six texts are read before the first edit, so they are the values the dialog opened with.
    runScripted({[&](QplForm* f) {
                     width = trimmedItemText(f, bitmapitem::width);
                     height = trimmedItemText(f, bitmapitem::height);
                     depth = trimmedItemText(f, bitmapitem::depth);
                     fx = trimmedItemText(f, bitmapitem::factorX);
                     fy = trimmedItemText(f, bitmapitem::factorY);
                     resolution = trimmedItemText(f, bitmapitem::resolution);
                     // A factor of 0 becomes 0.1; the resolution doubles.
                     setFormItemText(f, bitmapitem::factorX, "0");
                     setFormItemText(f, bitmapitem::factorY, "3");
                     setFormItemInt(f, bitmapitem::resolution, 200);
                 },
                 [&](QplForm* f) { press(f, bitmapitem::ok); }},
                [&] { return chooseEntry(&b->header, ids::grapheditor::menuBitmap); });
    EXPECT_EQ(width, "40");
    EXPECT_EQ(height, "30");
    EXPECT_EQ(depth, "8 Bit");
    // At 100 dpi 40 pixels are 0.4 inch, or 10160 units at 25400 per inch; the placement of 20320
    // gives factor 2. In y, 30 pixels are 7620 units, exactly the placement, hence 1.
    EXPECT_EQ(fx, "2");
    EXPECT_EQ(fy, "1");
    EXPECT_EQ(resolution, "100");
    b = reinterpret_cast<BitmapElement*>(at(1));
    EXPECT_EQ(b->image.resolution, 200);
    // 40 x 0.1 / 200 x 25400 = 508, and for the height 30 x 3 / 200 x 25400 = 11430. Both results
    // need the new factor and the new resolution together.
    EXPECT_EQ(b->placement.w, 508) << "40 pixels x 0.1 at 200 dpi";
    EXPECT_EQ(b->placement.h, 11430) << "30 pixels x 3 at 200 dpi";
    EXPECT_EQ(d->modified, 1);
    undoStep(frame);
    b = reinterpret_cast<BitmapElement*>(at(1));
    // One undo has to bring back the placement and the image's resolution alike, as OK stored them
    // in a single step.
    EXPECT_EQ(b->placement.w, 20320);
    EXPECT_EQ(b->image.resolution, 100);
    // Cancel changes nothing.
    runScripted({[&](QplForm* f) {
                    setFormItemInt(f, bitmapitem::resolution, 300);
                    press(f, bitmapitem::cancel);
                }},
                [&] { return chooseEntry(&b->header, ids::grapheditor::menuBitmap); });
    EXPECT_EQ(reinterpret_cast<BitmapElement*>(at(1))->image.resolution, 100);
}

} // namespace

} // namespace elementdialogs_test

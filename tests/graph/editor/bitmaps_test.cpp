// Bitmap elements in a graph window: quarter turns, scaling of turned
// images, the size change of the bitmap dialog with its undo step, the
// owned image through copies, deletion and undo, and drawing by device
// and by the show-bitmaps switch.
#include <cstring>
#include <vector>

#include "editing_fixture.h"
#include "framework/base/memory.h"
#include "graph/editor/arrange.h"
#include "graph/editor/deletion.h"
#include "graph/editor/snapping.h"
#include "graph/model/contextmenuspec.h"
#include "framework/windows/canvas.h"
#include "graph/model/elements/bitmapelement.h"
#include "graphics/imagefile.h"
#include "graphics/vgcdriver.h"
#include "resources/stringids.h"
#include "tests/graph/model/file/testimage.h"
#include "tests/graphics/recording_driver.h"

namespace {

// Elements are made from small generated images, whose pixels belong to the element once it has
// been created. Drawing is checked in two ways: through a recording context, which lists the calls
// made to the device, and through the pixels of the real window.
class BitmapsTest : public EditingTest {
protected:
    BitmapElement* addBitmap(int32_t x, int32_t y, int32_t w, int32_t h, int16_t rotation = 0, uint16_t bits = 24,
                             const char* name = nullptr) {
        // The image is 40 by 30 pixels at a resolution of 100 whatever w and h are, so a test is
        // free to choose how many page units a pixel covers.
        BitmapParams p{x, y, w, h, rotation, graphtest::makeTestImage(bits, 40, 30, 100), name};
        GraphElement* e = createElement(elementtype::bitmap, d, &p);
        // If no element was created, nobody has taken over the image and it is freed here. The
        // caller then gets a null pointer.
        if (!e) freeImageData(&p.image);
        return reinterpret_cast<BitmapElement*>(e);
    }
    BitmapElement* bitmapAt(int32_t position) { return reinterpret_cast<BitmapElement*>(at(position)); }
    // A recording context that takes images, turned or not, as they are.
    Vgc* openRecording(bool screen) {
        Vgc* vgc = openRecordingVgc(screen);
        // These answers tell the drawing code that the device draws images and turns them itself,
        // so that the element's image arrives in a single recorded call with its rotation.
        recorder.answers[kQueryDrawsImages] = 1;
        recorder.answers[kQueryRotatesImages] = 1;
        return vgc;
    }
    void closeRecording(Vgc* vgc) {
        closeRecordingVgc(vgc);
        // The answers are taken back, so that a context opened later does not inherit them.
        recorder.answers.clear();
    }
};

// Angles are tenths of a degree. The image can stand only at quarter turns, so 400 stays at 0
// while 500 goes to 900; 3200 is nearer to the full turn and gives 0, and -500 is the same as 3100
// and gives 2700. The placement's corner still moves by the exact angle.
TEST_F(BitmapsTest, TurnsGoToTheNearestQuarterWhileThePlacementTurnsFully) {
    struct Case {
        int16_t start;
        int16_t angle;
        int16_t rotation;
    } cases[] = {
        {0, 400, 0},    {0, 500, 900},   {0, 3200, 0}, {0, 900, 900},      {900, 900, 1800},
        {2700, 900, 0}, {0, -500, 2700}, {0, -400, 0}, {1800, 1300, 2700},
    };
    for (const Case& k : cases) {
        BitmapElement* b = addBitmap(1000, 2000, 4000, 3000, k.start);
        ASSERT_NE(b, nullptr);
        Rotation rotation{};
        // The centre of the turn lies outside the image, so the corner has to travel and isn't
        // merely turned on the spot.
        initRotation(-500, 700, k.angle, &rotation);
        ASSERT_EQ(rotateElement(d, &b->header, &rotation), 1);
        EXPECT_EQ(b->rotation, k.rotation) << k.start << " by " << k.angle;
        EXPECT_EQ(b->header.type, elementtype::bitmap);
        int32_t x = 1000, y = 2000;
        rotatePoint(&x, &y, rotation);
        EXPECT_EQ(b->placement.x, x) << k.angle;
        EXPECT_EQ(b->placement.y, y) << k.angle;
        // The placement keeps the sides of the unturned image; the exchange of width and height
        // shows up in the bounds alone.
        EXPECT_EQ(b->placement.w, 4000);
        // The bounds hold the turned image.
        const bool across = k.rotation == 900 || k.rotation == 2700;
        EXPECT_EQ(b->header.bounds.w, across ? 3000 : 4000) << k.angle;
        EXPECT_EQ(b->header.bounds.h, across ? 4000 : 3000) << k.angle;
        // The image turns about the placement's origin, a corner of the bounds.
        const Rect& r = b->header.bounds;
        // Which corner it is depends on the quarter, so either edge is accepted. The - 1 is there
        // because the bounds count both edges.
        EXPECT_TRUE(x == r.x || x == r.x + r.w - 1) << k.angle;
        EXPECT_TRUE(y == r.y || y == r.y + r.h - 1) << k.angle;
    }
}

TEST_F(BitmapsTest, ScalingATurnedBitmapScalesItsSidesAcross) {
    BitmapElement* b = addBitmap(1000, 1000, 4000, 3000, 900);
    ElementTransform t{};
    t.flags = transformflag::scale | transformflag::shift;
    t.dx = 100;
    t.dy = 0;
    t.originX = 0;
    t.originY = 0;
    t.scaleX = 2.0;
    t.scaleY = 1.0;
    transformElement(d, &b->header, &t);
    // The shift is applied before the scale: (1000 + 100) * 2 = 2200. The other order would give
    // 2100.
    EXPECT_EQ(b->placement.x, 2200);
    EXPECT_EQ(b->placement.y, 1000);
    // The image's width runs along the page's y, whose factor is 1, so it stays at 4000 while the
    // height takes the factor 2.
    EXPECT_EQ(b->placement.w, 4000);
    EXPECT_EQ(b->placement.h, 6000) << "the page's x runs along the image's height";
    EXPECT_EQ(b->header.bounds.w, 6000);
    // The same transform on an unturned image, for contrast: now the width takes the factor of x.
    BitmapElement* flat = addBitmap(0, 0, 4000, 3000, 0);
    transformElement(d, &flat->header, &t);
    EXPECT_EQ(flat->placement.w, 8000);
    EXPECT_EQ(flat->placement.h, 3000);
}

TEST_F(BitmapsTest, SkewMirrorAndSnappingChangeNothing) {
    BitmapElement* b = addBitmap(1000, 1000, 4000, 3000, 900, 8, "Bild");
    // The bytes of the whole fixed record, its image description included, are kept for a
    // comparison after the skew and the mirrors.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(b), reinterpret_cast<uint8_t*>(b) + sizeof(BitmapElement));
    DistortParams skew{};
    skew.spanX = skew.spanY = 1000;
    skew.shiftX = 500;
    // The skew reports success even though it leaves the bitmap as it was, so a caller can't tell
    // from the result that nothing happened.
    EXPECT_EQ(skewElement(d, &b->header, &skew), 1);
    mirrorElement(d, &b->header, 7000, 0, 1);
    mirrorElement(d, &b->header, 0, 7000, 0);
    // The element must also be the same record at the same address, not an equal replacement.
    ASSERT_EQ(at(1), &b->header);
    EXPECT_EQ(std::memcmp(before.data(), b, sizeof(BitmapElement)), 0);
    const Point c = centre();
    moveElement(d, &b->header, c.x - 1000, c.y - 1000);
    int16_t mode = 1;
    Point p{c.x + 1200, c.y + 900};
    // The search names the bitmap as the element found, but the point is not drawn to any corner
    // or edge of it.
    EXPECT_EQ(findSnapElement(d, &p, &mode, 1), &b->header);
    EXPECT_EQ(p.x, c.x + 1200);
    EXPECT_EQ(p.y, c.y + 900);
    char name[16] = {};
    EXPECT_EQ(getElementProperty(&b->header, propertycode::name, name), 1);
    EXPECT_STREQ(name, "Bild");
    // A bitmap has a name but no line attributes, so asking for them returns 0.
    EXPECT_EQ(getElementProperty(&b->header, propertycode::line, nullptr), 0);
}

TEST_F(BitmapsTest, TheSizeChangeTakesFactorsAndResolutionWithOneUndoStep) {
    // 40 x 30 pixels shown at 100 dpi: 10160 x 7620 units.
    BitmapElement* b = addBitmap(0, 0, 10160, 7620);
    EXPECT_DOUBLE_EQ(getBitmapFactor(b, false), 1.0);
    EXPECT_DOUBLE_EQ(getBitmapFactor(b, true), 1.0);
    // Factors refer to the image's natural size and not to the present one. The second row shows
    // it: after a factor of 2, a factor of 1 at a resolution of 200 gives 40 / 200 inch, or 5080
    // units, whatever the size was before.
    struct Case {
        int16_t resolution;
        double fx, fy;
        int32_t width, height;
    } cases[] = {
        {100, 2.0, 0.5, 20320, 3810},
        {200, 1.0, 1.0, 5080, 3810},
        {100, 0.0, -3.0, 1016, 762}, // a factor not above 0 counts as 0.1
    };
    int steps = 0;
    for (const Case& k : cases) {
        ASSERT_EQ(resizeBitmap(d, b, k.resolution, k.fx, k.fy), 1);
        ++steps;
        // Fetched again because the element may have been replaced by the size change.
        b = bitmapAt(1);
        EXPECT_EQ(b->placement.w, k.width) << k.fx;
        EXPECT_EQ(b->placement.h, k.height) << k.fy;
        EXPECT_EQ(b->image.resolution, k.resolution);
        EXPECT_EQ(b->header.bounds.w, k.width);
    }
    EXPECT_EQ(resizeBitmap(d, b, 0, 1.0, 1.0), 0) << "no resolution of 0";
    // One undo for each accepted change must lead back to the start. The refused resolution of 0
    // isn't counted, so a step recorded for it would leave the size wrong here.
    for (int i = 0; i < steps; ++i) undoStep(frame);
    b = bitmapAt(1);
    EXPECT_EQ(b->placement.w, 10160);
    EXPECT_EQ(b->placement.h, 7620);
    EXPECT_EQ(b->image.resolution, 100);
    redoStep(frame);
    // Redo brings back the first change, the one with a factor of 2: 2 * 10160 = 20320.
    EXPECT_EQ(bitmapAt(1)->placement.w, 20320);
    undoStep(frame);
    EXPECT_EQ(bitmapAt(1)->placement.w, 10160);
}

TEST_F(BitmapsTest, CopiesOwnTheirImagesThroughDuplicateDeleteAndUndo) {
    // An 8-bit image brings a palette, so the copy has two separate blocks to duplicate. The
    // second bitmap has 24 bits and is turned.
    BitmapElement* b = addBitmap(0, 0, 4000, 3000, 0, 8);
    addBitmap(9000, 0, 4000, 3000, 900, 24);
    selectAll(d, 1);
    ASSERT_EQ(duplicateSelection(d, 1000, 1000), 1);
    ASSERT_EQ(count(), 4);
    // Fetched again after the list has grown.
    b = bitmapAt(1);
    BitmapElement* copy = bitmapAt(3);
    ASSERT_EQ(copy->header.type, elementtype::bitmap);
    // Different addresses with equal contents are what make a real copy. A shared pointer would be
    // released twice once both elements are gone.
    EXPECT_NE(copy->image.data, b->image.data);
    EXPECT_NE(copy->image.palette, b->image.palette);
    EXPECT_EQ(std::memcmp(copy->image.data, b->image.data, size_t(b->image.dataBytes)), 0);
    EXPECT_EQ(std::memcmp(copy->image.palette, b->image.palette, b->image.paletteBytes), 0);
    // Delete the originals, undo, redo and undo again; then a size change.
    deselectAll(d);
    select(at(1));
    select(at(2));
    deleteSelection(d);
    EXPECT_EQ(count(), 2);
    undoStep(frame);
    EXPECT_EQ(count(), 4);
    redoStep(frame);
    EXPECT_EQ(count(), 2);
    undoStep(frame);
    ASSERT_EQ(count(), 4);
    ASSERT_EQ(resizeBitmap(d, bitmapAt(1), 50, 1.0, 1.0), 1);
    // The first undo takes back the size change, the second the duplicate. The deletion is no
    // longer in between, as it was undone before the size change was made.
    undoStep(frame);
    undoStep(frame); // the duplicate
    EXPECT_EQ(count(), 2);
    redoStep(frame);
    EXPECT_EQ(count(), 4);
    // Every image is its own: writing into each finds no other's bytes.
    for (int32_t i = 1; i <= count(); ++i) std::memset(bitmapAt(i)->image.data, i, 4);
    for (int32_t i = 1; i <= count(); ++i) EXPECT_EQ(bitmapAt(i)->image.data[0], i);
    // Closing the window releases the list and the images (AddressSanitizer
    // finds any leak or double release).
}

// The show-bitmaps switch counts on the screen but not on the printer, and notPrinted the other
// way round. The 3 lines are the crossed box drawn in place of the image, as happens in the
// outline view too.
TEST_F(BitmapsTest, DrawingFollowsTheDeviceTheSwitchAndTheFlags) {
    BitmapElement* b = addBitmap(0, 0, 4000, 3000, 900);
    Vgc* vgc = openRecording(true);
    ASSERT_NE(vgc, nullptr);
    struct Case {
        const char* what;
        bool screen;
        int16_t showBitmaps;
        int16_t outlineView;
        uint8_t flags;
        size_t images, lines;
    } cases[] = {
        {"screen", true, 1, 0, 0, 1, 0},
        {"screen, bitmaps hidden", true, 0, 0, 0, 0, 3},
        {"outline view", true, 1, 1, 0, 0, 3},
        {"printer, bitmaps hidden", false, 0, 0, 0, 1, 0},
        {"not printed, printer", false, 1, 0, elementflag::notPrinted, 0, 0},
        {"not printed, screen", true, 1, 0, elementflag::notPrinted, 1, 0},
        {"never drawn", true, 1, 0, elementflag::neverDrawn, 0, 0},
        {"hidden", true, 1, 0, elementflag::hidden, 0, 0},
    };
    for (const Case& k : cases) {
        // The kind is changed on the open context, so one recording serves both screen and
        // printer.
        vgc->kind = k.screen ? kDeviceScreen : kDevicePrinter;
        d->showBitmaps = k.showBitmaps;
        vgc->outlineView = k.outlineView;
        // Sets all flags at once, which also clears those of the case before.
        b->header.flags = k.flags;
        recorder.clear();
        drawElement(d, vgc, &b->header, nullptr);
        const auto images = recorder.callsOf("image");
        EXPECT_EQ(images.size(), k.images) << k.what;
        EXPECT_EQ(recorder.callsOf("polyline").size(), k.lines) << k.what;
        if (!images.empty()) {
            // Value 4 of the recorded call is the rotation and value 5 the image's width in
            // pixels, 40 even though the image is turned.
            EXPECT_EQ(images[0].values[4], 900) << k.what;
            EXPECT_EQ(images[0].values[5], 40) << k.what;
        }
    }
    d->showBitmaps = 1;
    closeRecording(vgc);
}

TEST_F(BitmapsTest, ARepaintOfPartOfTheViewDrawsOnlyTheRowsAndColumnsInIt) {
    // 40 x 30 pixels of 8 bits, each row holding its own number (rows run
    // bottom-up), shown at 100 units a pixel.
    BitmapElement* b = addBitmap(0, 0, 4000, 3000, 0, 8);
    // The pixel bytes alone are filled; the distance from row to row is bytesPerRow, which may be
    // larger than 40.
    for (int32_t r = 0; r < 30; ++r) std::memset(b->image.data + r * b->image.bytesPerRow, r, 40);
    Vgc* vgc = openRecording(false);
    ASSERT_NE(vgc, nullptr);
    // One pixel more is drawn on each side of the clip where the image has one. The middle strip
    // covers page rows 10 to 12, so rows 9 to 13 are drawn, 5 in all. Counted from the bottom,
    // page row 13 is image row 29 - 13 = 16, the number expected in the first byte.
    struct Case {
        const char* what;
        Rect clip;
        int64_t width, height;
        uint8_t bottomRow; // the image row the part starts with
    } cases[] = {
        {"the top half", {0, 0, 4000, 1500}, 40, 16, 14},
        {"the bottom rows and right columns", {3000, 2500, 5000, 5000}, 11, 6, 0},
        {"a strip in the middle", {-100, 1000, 9000, 300}, 40, 5, 16},
        {"all of it", {-10, -10, 9000, 9000}, 40, 30, 0},
    };
    for (const Case& k : cases) {
        recorder.clear();
        drawElement(d, vgc, &b->header, &k.clip);
        const auto images = recorder.callsOf("image");
        ASSERT_EQ(images.size(), 1u) << k.what;
        EXPECT_EQ(images[0].values[5], k.width) << k.what;
        EXPECT_EQ(images[0].values[6], k.height) << k.what;
        ASSERT_FALSE(images[0].types.empty()) << k.what;
        // The first byte handed to the device holds the number of its row, so this shows where the
        // part starts and not merely how large it is.
        EXPECT_EQ(images[0].types[0], k.bottomRow) << k.what;
    }
    // Nothing in sight: nothing drawn.
    recorder.clear();
    const Rect away{10000, 10000, 100, 100};
    // A clip that misses the bounds leads to no image call at all, rather than to one of zero
    // size.
    drawElement(d, vgc, &b->header, &away);
    EXPECT_TRUE(recorder.callsOf("image").empty());
    closeRecording(vgc);
}

TEST_F(BitmapsTest, TheImageFillsItsPlacementInTheWindow) {
    // A grey image twice as wide as high on the page in sight: the view
    // shows it inside its placement and white around it; with the bitmaps
    // switched off a crossed box stands in its place.
    Rect shown{};
    ASSERT_EQ(intersectRect(&shown, visibleDoc(), Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight}), 1);
    // The image is 20000 by 10000 and the probes outside it lie 1000 further out, so this leaves
    // ample room on the visible page.
    ASSERT_GT(shown.w, 50000);
    ASSERT_GT(shown.h, 50000);
    // Half the image's size is taken off, which centres it in the visible part of the page.
    const Point c{shown.x + shown.w / 2 - 10000, shown.y + shown.h / 2 - 5000};
    PixelImage image = graphtest::makeTestImage(24, 40, 20, 100);
    // With equal bytes in all three channels the expected colour is the same grey whatever the
    // order of the channels.
    std::memset(image.data, 0x80, size_t(image.dataBytes));
    BitmapParams p{c.x, c.y, 20000, 10000, 0, image, nullptr};
    ASSERT_NE(createElement(elementtype::bitmap, d, &p), nullptr);
    invalidateWindow(v, nullptr);
    win::test::processPending();
    for (const Point& inside :
         {Point{c.x + 10000, c.y + 5000}, Point{c.x + 500, c.y + 500}, Point{c.x + 19500, c.y + 9500}}) {
        const Point at = toDevice(inside.x, inside.y);
        EXPECT_EQ(viewPixel(v, at.x, at.y), 0x808080u) << inside.x << ", " << inside.y;
    }
    // 1000 units below and to the right of the image, where a wrong scale or an image one side too
    // large would show.
    for (const Point& outside : {Point{c.x + 10000, c.y + 11000}, Point{c.x + 21000, c.y + 5000}}) {
        const Point at = toDevice(outside.x, outside.y);
        EXPECT_EQ(viewPixel(v, at.x, at.y), 0xFFFFFFu) << outside.x << ", " << outside.y;
    }
    d->showBitmaps = 0;
    invalidateWindow(v, nullptr);
    win::test::processPending();
    // The quarter point lies on a diagonal itself, as (5000, 2500) is half way from the corner to
    // the middle. The probe is therefore taken 3 pixels to its right.
    const Point middle = toDevice(c.x + 10000, c.y + 5000), quarter = toDevice(c.x + 5000, c.y + 2500);
    EXPECT_EQ(viewPixel(v, middle.x, middle.y), 0x000000u) << "the diagonals cross";
    EXPECT_EQ(viewPixel(v, quarter.x + 3, quarter.y), 0xFFFFFFu) << "no image";
    d->showBitmaps = 1;
}

TEST_F(BitmapsTest, ATurnedImageLiesInItsBoundsTurnedAboutItsCorner) {
    // 40 x 20 grey pixels of 500 units each; the first row (the page's lower
    // edge of the unturned image) holds a dark block at its start and a light
    // one at its end. Turned, the whole image stays inside the bounds, white
    // around them, and both blocks go where the turn about (x, y) takes them.
    Rect shown{};
    ASSERT_EQ(intersectRect(&shown, visibleDoc(), Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight}), 1);
    ASSERT_GT(shown.w, 50000);
    ASSERT_GT(shown.h, 50000);
    // The corner about which the image turns sits in the middle of the visible page. A side of
    // 20000 plus the 1000 to the outer probes fits into the 25000 available in any of the four
    // directions.
    const Point c{shown.x + shown.w / 2, shown.y + shown.h / 2};
    const int32_t before = count();
    const int16_t rotations[] = {0, 900, 1800, 2700};
    for (const int16_t rotation : rotations) {
        PixelImage image = graphtest::makeTestImage(24, 40, 20, 100);
        std::memset(image.data, 0x80, size_t(image.dataBytes));
        // Four rows of 500 units make blocks 2000 high, and 8 pixels make them 4000 wide. In the
        // unturned image the dark one covers x 0 to 4000 and y 8000 to 10000, so its centre is
        // (2000, 9000); the light one has its centre at (18000, 9000).
        for (int32_t row = 0; row < 4; ++row) {
            uint8_t* line = image.data + row * image.bytesPerRow;
            std::memset(line, 0x40, 8 * 3);
            std::memset(line + 32 * 3, 0xC0, 8 * 3);
        }
        BitmapParams p{c.x, c.y, 20000, 10000, rotation, image, nullptr};
        GraphElement* e = createElement(elementtype::bitmap, d, &p);
        ASSERT_NE(e, nullptr) << rotation;
        // Copied now, as the probes around the image are placed by these bounds after the repaint.
        const Rect bounds = e->bounds;
        invalidateWindow(v, nullptr);
        win::test::processPending();
        Rotation turn{};
        initRotation(c.x, c.y, rotation, &turn);
        // A point of the unturned image, as (x, y) plus an offset, turned.
        auto pixelAt = [&](int32_t dx, int32_t dy) {
            int32_t x = c.x + dx, y = c.y + dy;
            rotatePoint(&x, &y, turn);
            const Point at = toDevice(x, y);
            return viewPixel(v, at.x, at.y);
        };
        EXPECT_EQ(pixelAt(2000, 9000), 0x404040u) << rotation << ": start of the first row";
        EXPECT_EQ(pixelAt(18000, 9000), 0xC0C0C0u) << rotation << ": end of the first row";
        for (const Point& grey : {Point{10000, 5000}, Point{1500, 1500}, Point{18500, 1500}, Point{10000, 9000}})
            EXPECT_EQ(pixelAt(grey.x, grey.y), 0x808080u) << rotation << " at " << grey.x << ", " << grey.y;
        // Probing beside the middle of all four sides catches an image that was turned about the
        // wrong corner and sticks out of its bounds.
        const int32_t midX = bounds.x + bounds.w / 2, midY = bounds.y + bounds.h / 2;
        for (const Point& outside : {Point{bounds.x - 1000, midY}, Point{bounds.x + bounds.w + 1000, midY},
                                     Point{midX, bounds.y - 1000}, Point{midX, bounds.y + bounds.h + 1000}}) {
            const Point at = toDevice(outside.x, outside.y);
            EXPECT_EQ(viewPixel(v, at.x, at.y), 0xFFFFFFu)
                << rotation << " outside at " << outside.x << ", " << outside.y;
        }
        // The next rotation is drawn about the same corner, so this image has to go first.
        deselectAll(d);
        select(e);
        deleteSelection(d);
        ASSERT_EQ(count(), before);
    }
}

TEST_F(BitmapsTest, TheMenuOffersTheBitmapDialogOutsideGroups) {
    BitmapElement* b = addBitmap(0, 0, 4000, 3000);
    ContextMenuSpec spec{};
    // With a last argument of 0 no entry is added, so the same spec can be used again for the next
    // call.
    addElementMenuEntries(d, &b->header, &spec, 0);
    EXPECT_EQ(spec.sectionCounts[0], 0);
    addElementMenuEntries(d, &b->header, &spec, 1);
    ASSERT_EQ(spec.sectionCounts[0], 1);
    EXPECT_EQ(spec.sections[0][0].id, static_cast<int32_t>(ids::grapheditor::menuBitmap));
    // A group number alone makes the element count as a member here; no group element is needed.
    b->header.groupNumber = 3;
    // Entries are appended to the spec, so it is emptied before it is asked again.
    spec = {};
    addElementMenuEntries(d, &b->header, &spec, 1);
    EXPECT_EQ(spec.sectionCounts[0], 0);
    b->header.groupNumber = 0;
    int32_t owned = 0;
    // The answer comes back through the pointer in the last argument, while the return value of 1
    // says that the class handled the message. The size expected is that of the pixel data.
    EXPECT_EQ(sendElementMessage(elementtype::bitmap, d, elementmsg::ownedBytes, &b->header,
                                 reinterpret_cast<intptr_t>(&owned)),
              1);
    EXPECT_EQ(owned, b->image.dataBytes);
}

} // namespace

// The screen driver on a memory image: the golden reference drawing, exact
// inversion, bounds and clip per context, heights, resolutions and the
// logical font slots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/renderer.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "tests/graphics/drivers/drivers_fixture.h"
#include "tests/graphics/drivers/reference_drawing.h"

namespace {

const std::string kGolden = std::string(QAVO_FIXTURES) + "/graphics/reference_screen.png";

std::vector<gpi::Colour> allPixels(gpi::Surface* s) {
  std::vector<gpi::Colour> v;
  for (int y = 0; y < gpi::surfaceHeight(s); ++y)
    for (int x = 0; x < gpi::surfaceWidth(s); ++x) v.push_back(gpi::surfacePixel(s, {x, y}));
  return v;
}

int channelDistance(gpi::Colour a, gpi::Colour b) {
  return std::max({std::abs(gpi::redOf(a) - gpi::redOf(b)), std::abs(gpi::greenOf(a) - gpi::greenOf(b)),
                   std::abs(gpi::blueOf(a) - gpi::blueOf(b))});
}

} // namespace

TEST_F(ScreenTest, ReferenceDrawingMatchesTheGoldenImage) {
  ASSERT_NE(vgc, nullptr);
  drawReferencePicture(vgc);
  if (std::getenv("QAVO_WRITE_GOLDEN")) {
    ASSERT_TRUE(gpi::saveSurfacePng(surface, kGolden));
    GTEST_SKIP() << "golden image written";
  }
  gpi::Surface* golden = gpi::loadSurfacePng(kGolden);
  ASSERT_NE(golden, nullptr) << kGolden;
  ASSERT_EQ(gpi::surfaceWidth(golden), kWidth);
  ASSERT_EQ(gpi::surfaceHeight(golden), kHeight);
  // Anti-aliased text edges may differ a little between FreeType versions;
  // everything else must match to within a small tolerance.
  int off = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (channelDistance(gpi::surfacePixel(surface, {x, y}), gpi::surfacePixel(golden, {x, y})) > 40) ++off;
  gpi::destroySurface(golden);
  if (off > kWidth * kHeight / 500) {
    const auto actual = std::filesystem::temp_directory_path() / "qavo-reference-actual.png";
    gpi::saveSurfacePng(surface, actual.string());
    FAIL() << off << " pixels differ; the drawing is in " << actual;
  }
}

TEST_F(ScreenTest, InvertedDrawingTwiceLeavesEveryPixel) {
  drawReferencePicture(vgc);  // a busy background
  const auto before = allPixels(surface);
  vgc->drawMode = 3;
  for (int round = 0; round < 2; ++round) {
    LineAttr l = defaultLineAttr;
    l.width = 2000;
    setLineAttr(vgc, l);
    const Point band[4] = {{5000, 5000}, {120000, 90000}, {60000, 10000}, {3000, 80000}};
    drawPolyline(vgc, 4, band);
    FillAttr f = defaultFillAttr;
    f.kind = kFillSolid;
    setFillAttr(vgc, f);
    fillPolygon(vgc, 4, band);
    drawBox(vgc, CornerBox{20000, 20000, 70000, 50000});
    TextAttr t = defaultTextAttr;
    t.fontId = getFontIdByName(0, 0, "Nimbus Sans Bold", 0, 0);
    t.size = 30000;
    t.angle = 150;
    setTextAttr(vgc, t);
    drawText(vgc, 10000, 60000, "Invert me");
    if (round == 0) {
      EXPECT_NE(allPixels(surface), before);
    }
  }
  EXPECT_EQ(allPixels(surface), before);
}

TEST_F(ScreenTest, SettingTheHeightFlipsLogicalY) {
  setVgcValue(vgc, 4, 480);
  updateVgcTransform(vgc);
  const auto* m = reinterpret_cast<const double*>(queryVgcValue(vgc, 7));
  EXPECT_EQ(m[3], -1);
  EXPECT_EQ(m[5], 479);
  setVgcMapping(vgc, 0, 0, 80, 80);  // one page unit a pixel
  int32_t x, y;
  // Rounding on and off agree here: the flipped y is exact either way.
  for (int16_t rounding : {1, 0}) {
    setVgcRounding(vgc, rounding);
    vgc->toDevice.point(&vgc->toDevice, 10, 100, &x, &y);
    EXPECT_EQ(x, 10) << rounding;
    EXPECT_EQ(y, 379) << rounding;
  }
}

TEST_F(ScreenTest, ResolutionSettingsClamp) {
  EXPECT_EQ(setVgcValue(vgc, 2, 200), 1);
  EXPECT_EQ(queryVgcValue(vgc, 5), 160);
  setDriverValue(kDeviceScreen, 2, 200);
  EXPECT_EQ(queryDriverValue(kDeviceScreen, 5), 200);
  setDriverValue(kDeviceScreen, 2, 10);
  EXPECT_EQ(queryDriverValue(kDeviceScreen, 6), 40);
  setDriverValue(kDeviceScreen, 2, 80);
  EXPECT_EQ(queryDriverValue(kDeviceScreen, 0), 23);
  setDriverValue(kDeviceScreen, 17, 1);
  EXPECT_EQ(queryVgcValue(vgc, 8), 80);
  EXPECT_EQ(queryVgcValue(vgc, 9), 70);
  setDriverValue(kDeviceScreen, 17, 2);
}

TEST_F(ScreenTest, EachContextDrawsWithItsOwnClip) {
  Vgc* other = openScreen(ps);
  ASSERT_NE(other, nullptr);
  // Give both contexts the same state, as two contexts of one window share it.
  auto* shared = static_cast<RendererState*>(vgc->driverState);
  auto* own = static_cast<RendererState*>(other->driverState);
  other->driverState = shared;
  ++shared->refCount;
  const Rect left{0, 0, 60000, 95000}, right{63500, 0, 63500, 95000};
  setVgcClipRect(vgc, &left);
  setVgcClipRect(other, &right);
  FillAttr f = defaultFillAttr;
  f.kind = kFillSolid;
  f.colour = {255, 0, 0, 0};
  setFillAttr(vgc, f);
  f.colour = {0, 0, 255, 0};
  setFillAttr(other, f);
  const CornerBox all{0, 0, 127000, 95250};
  drawBox(vgc, all);
  drawBox(other, all);
  drawBox(vgc, all);
  EXPECT_EQ(pageColour(30000, 40000), 0xFF0000u);
  EXPECT_EQ(pageColour(90000, 40000), 0x0000FFu);
  // A context without bounds or clip leaves the clip in force.
  Vgc* third = openScreen(ps);
  auto* thirdOwn = static_cast<RendererState*>(third->driverState);
  third->driverState = shared;
  ++shared->refCount;
  f.colour = {0, 255, 0, 0};
  setFillAttr(third, f);
  drawBox(third, all);
  EXPECT_EQ(pageColour(90000, 40000), 0x0000FFu);
  EXPECT_EQ(pageColour(30000, 40000), 0x00FF00u);
  // Hand the contexts their own states back before closing.
  other->driverState = own;
  third->driverState = thirdOwn;
  shared->refCount = 1;
  closeVgc(third);
  closeVgc(other);
}

TEST_F(ScreenTest, SeventeenthFontReusesTheFirstSlot) {
  auto* s = static_cast<RendererState*>(vgc->driverState);
  ASSERT_GE(fontTable.count, 17);
  TextAttr t = defaultTextAttr;
  t.size = 10000;
  for (int16_t id = 0; id < 17; ++id) {
    t.fontId = id;
    setTextAttr(vgc, t);
    drawText(vgc, 1000, 20000, "a");
  }
  ASSERT_EQ(s->fontSlots.count, 16);
  EXPECT_EQ(*static_cast<int16_t*>(getArrayItem(&s->fontSlots, 0)), 16);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(ScreenTest, HandlesAndPixels) {
  LineAttr l = defaultLineAttr;
  l.colour = {0, 0, 255, 0};
  setLineAttr(vgc, l);
  const Point p[1] = {{31750, 31750}};
  drawPixels(vgc, 1, p);
  EXPECT_EQ(pageColour(31750, 31750), 0x0000FFu);
  FillAttr f = defaultFillAttr;
  f.kind = kFillSolid;
  f.colour = {0, 200, 0, 0};
  setFillAttr(vgc, f);
  const Point h[1] = {{63500, 63500}};
  drawHandles(vgc, 1, h, 1);
  EXPECT_EQ(pageColour(63500, 63500), 0x00C800u);
  EXPECT_EQ(pageColour(63500 + 2 * 318, 63500), 0x00C800u);
  EXPECT_EQ(pageColour(63500 + 5 * 318, 63500), 0xFFFFFFu);
}

TEST_F(ScreenTest, CopiesAreasAndDrawsMonochromePictures) {
  setVgcMapping(vgc, 0, 0, 80, 80);
  setVgcRounding(vgc, 0);
  FillAttr f = defaultFillAttr;
  f.kind = kFillSolid;
  f.colour = {200, 0, 0, 0};
  setFillAttr(vgc, f);
  drawBox(vgc, CornerBox{10, 10, 20, 20});  // device x 10..19
  const int32_t top = kHeight - 1;
  ASSERT_EQ(copyScreenArea(vgc, {10, top - 20}, {19, top - 11}, {100, top - 20}), 1);
  EXPECT_EQ(gpi::surfacePixel(surface, {105, top - 15}), 0xC80000u);
  EXPECT_EQ(gpi::surfacePixel(surface, {111, top - 15}), 0xFFFFFFu);
  // An 8 x 2 picture: the left half inked.
  const uint8_t bits[4] = {0xF0, 0x00, 0xF0, 0x00};
  const MonoBitmap picture{bits, 2, 8};
  const ColourRecord colours[2] = {{0, 0, 255, 0}, {255, 255, 0, 0}};
  const Rect at{200, 50, 8, 2};
  drawMonoBitmap(vgc, &at, 0, &picture, colours);
  int32_t x, y;
  vgc->driverMatrix.point(&vgc->driverMatrix, 200, 50, &x, &y);
  EXPECT_EQ(gpi::surfacePixel(surface, {x + 1, y}), 0x0000FFu);
  EXPECT_EQ(gpi::surfacePixel(surface, {x + 6, y}), 0xFFFF00u);
  // Mode 2 leaves the background as it was.
  const Rect at2{220, 50, 8, 2};
  drawMonoBitmap(vgc, &at2, 2, &picture, colours);
  vgc->driverMatrix.point(&vgc->driverMatrix, 220, 50, &x, &y);
  EXPECT_EQ(gpi::surfacePixel(surface, {x + 1, y}), 0x0000FFu);
  EXPECT_EQ(gpi::surfacePixel(surface, {x + 6, y}), 0xFFFFFFu);
}

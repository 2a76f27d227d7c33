// Whether labels on a colour are to be drawn white or black.
#include "framework/base/colour.h"
#include "graphics/attributes.h"

namespace {

// Judges a colour by hue, saturation and value: hues below 54 count as light by value alone, the
// others by full value and a saturation limit per hue range, and a light colour gives 0, others 1.
bool isLightWarm(int h, int v) {
  return (h <= 8 && v >= 100) || (h <= 9 && v >= 85) || (h <= 11 && v >= 80) || (h >= 12 && v >= 75);
}

bool isLightCool(int h, int s) {
  return (h <= 58 && s > 90) || (h >= 59 && h <= 62 && s < 80) || (h >= 64 && h <= 65 && s < 70) ||
         (h >= 66 && h <= 74 && s < 60) || (h >= 75 && h <= 80 && s < 75) || (h >= 80 && h <= 84 && s < 80) ||
         (h >= 85 && s < 90);
}

}  // namespace

int16_t needsWhiteText(int16_t red, int16_t green, int16_t blue, int16_t black) {
  int16_t hue, saturation, value;
  rgbToHsv(ColourRecord{red, green, blue, black}, &hue, &saturation, &value);
  // Dividing by 2.55 turns 255 into 100 and 254 into 99, so the v < 100 test below lets 255
  // through but not 254.
  const int h = static_cast<int>(hue / 2.55), s = static_cast<int>(saturation / 2.55);
  const int v = static_cast<int>(value / 2.55);
  if (h >= 0 && h < 54) return isLightWarm(h, v) ? 0 : 1;
  if (v < 100) return 1;
  return isLightCool(h, s) ? 0 : 1;
}

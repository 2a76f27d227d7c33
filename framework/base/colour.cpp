// Conversions between RGB and HSV colours on the 0..255 scale.
#include "framework/base/colour.h"

#include <algorithm>

void rgbToHsv(const ColourRecord& colour, int16_t* hue, int16_t* saturation, int16_t* value) {
  const int32_t r = colour.red, g = colour.green, b = colour.blue;
  const int32_t maxC = std::max({r, g, b});
  const int32_t minC = std::min({r, g, b});
  const int32_t d = maxC - minC;
  const int32_t s = maxC == 0 ? 0 : d * 255 / maxC;
  *value = static_cast<int16_t>(maxC);
  *saturation = static_cast<int16_t>(s);
  if (s == 0 || d == 0) {
    *hue = 0;
    return;
  }
  const int32_t rr = (maxC - r) * 255 / d;
  const int32_t gg = (maxC - g) * 255 / d;
  const int32_t bb = (maxC - b) * 255 / d;
  int32_t h;
  if (r == maxC)
    h = bb - gg;
  else if (g == maxC)
    h = rr + 510 - bb;
  else
    h = gg + 1020 - rr;
  if (h < 0) h += 1530;
  *hue = static_cast<int16_t>((h + 3) / 6);
}

void hsvToRgb(int16_t hue, int16_t saturation, int16_t value, ColourRecord* out) {
  const int32_t s = saturation, v = value;
  if (s == 0) {
    out->red = out->green = out->blue = value;
    return;
  }
  int32_t h = hue * 6;
  if (h >= 1530) h = 0;
  const int32_t sector = h / 255;
  const int32_t f = h - 255 * sector;
  const auto p = static_cast<int16_t>(v * (255 - s) / 255);
  const auto q = static_cast<int16_t>(v * (255 - s * f / 255) / 255);
  const auto t = static_cast<int16_t>(v * (255 - s * (255 - f) / 255) / 255);
  const auto vv = static_cast<int16_t>(v);
  switch (sector) {
    case 0: *out = {vv, t, p, out->black}; break;
    case 1: *out = {q, vv, p, out->black}; break;
    case 2: *out = {p, vv, t, out->black}; break;
    case 3: *out = {p, q, vv, out->black}; break;
    case 4: *out = {t, p, vv, out->black}; break;
    default: *out = {vv, p, q, out->black}; break;
  }
}

// Unpacking of the line attributes stored in graph elements.
#include "graphics/packedline.h"

void unpackLineAttributes(LineAttr* out, const PackedLineAttr* in) {
  out->colour = in->colour;
  out->width = in->width;
  out->lineEnd = static_cast<int16_t>(in->packed & 0x3);
  out->lineJoin = static_cast<int16_t>((in->packed >> 2) & 0x3);
  out->style = static_cast<int16_t>((in->packed >> 4) & 0x7F);
}

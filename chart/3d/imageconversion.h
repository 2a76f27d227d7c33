// Image primitives made into bitmap elements. The primitive's object is a
// bitmap element that the chart renderer made and the output list owns;
// its pixels move into a new element of the document at the primitive's
// place.
#pragma once
#include <cstdint>

struct Chart;
struct ChartPrimitive;

// 1 when the bitmap was placed (the primitive's object is then released and
// cleared) or when there is no image to place; 0 when the element was
// refused: the image is released, 0x15370001 shown and the out-of-memory
// bit set. An object that is not a bitmap is left to the output list.
int16_t emitImagePrimitive(Chart* chart, ChartPrimitive* primitive);

// The bitmap element every picture reader ends with: a picture read from a
// BMP, TIFF or metafile becomes one element of the document.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct GraphElement;
struct PixelImage;

// The length of `pixels` at `resolution` dots per inch, micrometres rounded.
int32_t pictureLength(int32_t pixels, int16_t resolution);

// Appends a bitmap element of `image` with the box `box` (unrotated) and the
// group number `group` to the document's current element list. The element
// takes over the picture's palette and pixel data; `image` itself (from
// allocMem) is freed in every case, with its data when no element was made.
// The element, or null when memory ran out (not reported).
GraphElement* addPictureElement(GraphDocument* document, PixelImage* image, const Rect& box, int16_t group);

// The bitmap dialog ("RSCBMP" 0): resolution and size factors of a bitmap.
#pragma once
#include <cstdint>

struct GraphDocument;
struct GraphElement;

// Shows the image's size in pixels and depth, its resolution and the
// factors of its placement; on OK the new size becomes one undo step. 1
// when the element changed.
int16_t editBitmapProperties(GraphDocument* document, GraphElement* element);

// Golden pictures of graph documents: every element painted on white into a
// memory bitmap of 96 dpi and compared with a PNG of tests/fixtures/chart/3d.
// At most 0.1 % of the pixels may be off by more than 24 in a channel.
// QAVO_UPDATE_GOLDEN=1 writes the images anew.
#pragma once
#include <cstdint>
#include <string>

struct GraphDocument;
struct Vgc;

// Paints the document's elements into `bitmap` (width x height pixels, page
// units of 25400 per inch, y down) and compares the picture with the golden
// image `name`; the picture is also saved in the build tree as
// chart3d_<name>.
void expectGoldenPicture(GraphDocument* document, Vgc* bitmap, int32_t width, int32_t height, const std::string& name);

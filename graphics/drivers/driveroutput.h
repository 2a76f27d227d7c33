// What the text-file drivers (PostScript, Illustrator, HP-GL) share at open
// and close: the page turned upright, the output file created or the failure
// reported, and the output closed or, after a failed write, removed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/drivers/vectorfile.h"

// The driver matrix {1, 0, 0, -1, 0, H - 1}: the graphics layer's downward
// y axis turned upward on a page of H device units.
void setUprightPageMatrix(double matrix[6], int32_t pageHeight);

// Copies `path` (null gives "") into fileName (size bytes) and creates the
// file there; when that fails, shows "could not be opened" with the path.
// 1/0.
int16_t createDriverOutput(VectorFile* file, char* fileName, size_t size, const char* path);

// Writes the trailer and closes the output; after any failed write the
// partial file is deleted and "could not be written" is shown with its path.
// 1 when every write succeeded.
int16_t closeDriverOutput(VectorFile* file, const char* fileName, const char* trailer);

// The queries every page driver answers: 5 and 6 the resolution, 7 the
// driver matrix; 0 for any other code.
intptr_t answerPageQuery(int16_t code, int16_t resolution, const double* matrix);

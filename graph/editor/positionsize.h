// The position and size dialog: a rectangle's corner relative to the page
// and its size in the window's unit, or the whole page.
#pragma once
#include <cstdint>

struct GraphDocument;

// Shows the rectangle (x, y, w, h; document units) and answers 1 on OK with
// the edited rectangle, or the page's when "the whole page" is checked.
// Without `allowSize` only the corner can be edited and the page cannot be
// chosen. The values are left as they were on Cancel.
int16_t editPositionSize(GraphDocument* document, int16_t allowSize, int32_t* x, int32_t* y, int32_t* w, int32_t* h);

// Command 113: the union of the selected boxes (without line widths) in the
// dialog; on OK the selection is resized into the edited rectangle, or moved
// when only the corner changed, as one undo step.
void positionSizeCommand(GraphDocument* document);

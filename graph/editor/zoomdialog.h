// The zoom dialog of a graph window: the zoom in percent, with presets and
// the zoom at which the screen shows the page as the printer prints it.
#pragma once
#include <cstdint>

struct QplWindow;

// The percentage the dialog stores for a typed one: at least 5, at most
// 10000.
int32_t clampZoomPercent(int32_t percent);

// The zoom of the printer's resolution on a screen of `screenResolution`
// dots per inch, in percent (truncated); 0 without a printer.
int32_t printerZoomPercent(int32_t printerResolution, int32_t screenResolution);

// Command 94 of the graph window. On OK the view takes the typed zoom (the
// previous zoom and scroll become the ones "previous zoom" returns to).
void zoomDialog(QplWindow* view);

// Printer device contexts: a page drawn into a cairo PostScript surface whose
// output goes to a work file of its own (created exclusively). The spooler is
// not called here: ending the document closes the work file and hands its
// path to the caller, which submits it; aborting removes it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gpi/surface.h"

namespace gpi {

struct PrinterDc;

// Opens a printer device context on a paper of `width` x `height` pels at the
// resolution given (dots per inch): a new work file in `dir` and a PostScript
// surface writing into it. Null when the file or the surface cannot be made
// (nothing is left behind).
PrinterDc* openPrinterDc(const char* dir, int32_t width, int32_t height, int16_t dpiX, int16_t dpiY);
// The surface to open presentation spaces on; its pixels are pels of the
// paper, counted up from the bottom-left corner. It has no pixels to read.
Surface* printerSurface(PrinterDc* dc);
// Ends the document: finishes the page and closes the work file, whose path
// goes to `path`; the caller owns the file from then on. false (and the file
// removed) when the page or the file could not be written. Presentation
// spaces on the surface draw nothing afterwards; close them before the dc.
bool endPrinterDoc(PrinterDc* dc, std::string* path);
// Closes the context; a work file not handed over by endPrinterDoc (an
// aborted document) is removed.
void closePrinterDc(PrinterDc* dc);

} // namespace gpi

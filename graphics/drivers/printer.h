// Printing: the printer driver (kind 2) on the queue chosen for the run, the
// printer set-up dialog and the job properties form, and the printout of one
// page, whose spooling finishes in a background job.
#pragma once
#include <cstdint>

#include "graphics/drivers/filedevice.h"
#include "graphics/vgcdriver.h"
#include "platform/spl/spl.h"

struct QplWindow;

extern const VgcDriver kPrinterDriver;

// The open parameter of kind 2, in and out.
struct PrinterOpenBlock {
    int16_t orientation; // in: the document's (1 portrait); out: 1 when the printable area is portrait
    int16_t reserved;
    int16_t copies;
    int16_t rotate; // 1: the page content is turned by 90 degrees
    // The queue to print on; null or "": the current queue.
    const char* queue = nullptr;
    // Print to file: the PostScript of each document goes to this path
    // (written beside it and renamed over it after a complete write) instead
    // of the spooler; null or "": spooled.
    const char* outputPath = nullptr;
    // The document's paper in hundredths of a millimetre (either way round):
    // the job asks for the queue's medium of that size, or for a queue that
    // lists no media the standard one; 0, or a size the queue lacks: the
    // queue's own medium (out: paperMatched 0).
    int32_t paperWidth = 0;
    int32_t paperLength = 0;
    int16_t paperMatched = 0;
};

// The answer of query 23: left and top margin, printable width and height in
// centimetres, arranged for the page orientation.
struct PrinterPageInfo {
    double left;
    double top;
    double width;
    double height;
};

// Runs the printer set-up (form "RSCPRT"): the user picks a queue and may
// edit its job properties. 1 when accepted (the queue becomes current and its
// job properties are stored), 0 otherwise. `job` is not read. GUI thread.
int16_t printerSetupDialog(QplWindow* owner, PrinterOpenBlock* job);
// Our form of a queue's job properties (copies, paper, orientation, sides);
// accepted values go into the queue's options. 1, or 0 when cancelled.
int16_t showJobProperties(QplWindow* owner, spl::Queue* queue);

// What a printout asks and what it learns.
struct PrintRequest {
    PrinterOpenBlock job;
    const char* documentName; // the spool job's name; null: "Print Job"
    int16_t askSetup;         // 1: run the printer set-up first
    char printerName[32];     // out: the printer's name (getDefaultPrinterName)
    PrinterPageInfo area;     // out: query 23
    int32_t resolution;       // out: query 5
};

// Prints one page: optionally the set-up, then a kind-2 context with the
// request's job, the page drawn between escapes 8 and 10 (9 when the drawing
// was aborted). The spool job is submitted by a background job that the
// program waits for before it ends. 1 printed, 0 failed (reported), -1 the
// set-up was cancelled or the drawing aborted.
int16_t printGraph(PrintRequest* request, const VectorPage& page);

// Hands the finished work file to the spooler in a background job (flags 2)
// named after the document; the job removes the file. 1 when the job
// started; 0 (the file removed) when it could not.
int16_t spoolPrintFile(const std::string& queue, const std::string& path, const std::string& title,
                       const std::vector<spl::Option>& options);

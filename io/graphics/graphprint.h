// Printing graph documents: the print job and request records, the printout
// of one document with its copies, the list of files printed in a batch,
// the print dialog and the printer set-up command. Everything runs in the
// GUI thread; the spooling of a finished document is the printer driver's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/drivers/printer.h"

struct DynArray;
struct GraphDocument;
struct QplWindow;

// Bits of the graph preferences' flag word that printing keeps.
namespace printflag {
constexpr int32_t toFile = 0x10;  // print into files in the export directory
constexpr int32_t optionA = 0x04; // the first print-to-file option (item 17)
constexpr int32_t optionB = 0x08; // the second print-to-file option (item 18)
} // namespace printflag

// The printer device's block and what a printout needs beside it.
struct PrintJob {
    // Orientation (in: the document's; out: 1 when the printer's page is
    // portrait), reserved, copies, rotate; the queue and the print file are
    // filled from the fields below by each printout.
    PrinterOpenBlock device;
    std::string documentName; // the spool job's name: the graph's path
    std::string queueName;    // the printer queue
    int16_t printToFile;
    std::string exportDirectory;
    char outputName[256]; // the dialog's output file name
    int16_t fileOptions[2];
};

// What the print dialog edits.
struct GraphPrintRequest {
    PrintJob job;
    QplWindow* owner;
    std::string printerName;        // the queue name shown in the dialog
    std::vector<std::string> files; // the files of a batch
    int16_t noFileList;             // 1: the caller gave no list
    int32_t scale;                  // percent, 10 to 400
    // Print files made by this run that did not exist before it.
    std::vector<std::string> madeFiles;
};

constexpr int32_t kMinPrintScale = 10;
constexpr int32_t kMaxPrintScale = 400;

// Prints `document` (null with a list) or the files of `fileList` (a
// DynArray of char* made by std::malloc, taken over: the strings are freed
// and the array emptied) on the queue `queueName` ("" or null: the current
// printer), with the print dialog unless `noDialog`. 1 printed or
// cancelled by the user, 0 failed (reported).
int16_t printFileList(GraphDocument* document, DynArray* fileList, const char* queueName, int16_t noDialog);

// Runs the printout passes of one document with the request's job and
// scale; `boxes` 0 prints without progress boxes. 1, or 0 when the document
// could not be started, drawn or ended.
int16_t printDocumentPasses(GraphPrintRequest* request, GraphDocument* document, int16_t boxes);
// printDocumentPasses for a file of a batch: the job's document name
// becomes the file's name without directory first.
int16_t printGraphCopies(GraphPrintRequest* request, GraphDocument* document);

// The print dialog ("RSCPRINT"): 1 when accepted, 0 when cancelled or when
// there is no printer.
int16_t runPrintDialog(GraphPrintRequest* request);
// Prints the request's files in list order with the batch form
// ("RSCFLIST"): 1, 0 when cancelled, -1 when the form could not be opened.
int16_t runBatchPrint(GraphPrintRequest* request, const char* title);

// Graph window command 34: the printer set-up for the document; a changed
// printable area is stored and the window redrawn.
void cmdPrinterSetup(GraphDocument* document);

// Removes the print files this run made that stayed empty.
void removeEmptyPrintFiles(GraphPrintRequest* request);
// The path a printout to file writes for `documentPath`: the output name
// as typed (joined with the export directory when it is relative; ".ps"
// added only to a name without extension), else the document's name with
// the extension "ps" in the export directory.
std::string printFilePath(const PrintJob& job, const char* documentPath);

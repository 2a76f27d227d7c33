// Where imported elements go: fitted to a rectangle (chart and pipe
// commands), into a new graph window (the Open command and the command
// line), pasted from the clipboard, or placed by the user with a rubber band
// after the Import command. Each reads into a scratch list and inserts what
// was read as one undo step; after a failure the document is as it was.
#pragma once
#include <cstdint>

#include "framework/files/filetype.h"

struct GraphDocument;
struct QplWindow;
struct RecordList;

// Imports the file into the graph window's document fitted to the
// rectangle at (x, y) cm from the page corner, `width` × `height` cm; a side
// under one document unit keeps the imported size. 1 when the elements were
// inserted; 0 when nothing was read (reported by the import) or the
// insertion failed (reported by it).
int16_t importFileAt(QplWindow* graph, const char* path, int32_t fileType, double x, double y, double width,
                     double height);
// Reads the file into the document's current element list, as a file
// imported into an open window (chart templates). 1, or 0 on failure.
int16_t importFileIntoGraphWindow(QplWindow* graph, const char* path, int32_t fileType);
// The same for a file opened as a new graph document, with the dispatcher's
// answer (importanswer of graphicsimport.h): 1 read, 0 refused (reported),
// -1 no graphics reader takes the file.
int16_t importFileIntoNewDocument(QplWindow* frame, const char* path, int32_t fileType);
// The picture of a paste: the exchange file of the clipboard format (a
// bitmap file for kClipBitmap) read into the document's current element
// list with no progress box. 1 read; 0 failed or not readable yet
// (reported); -1 a damaged picture (for the paste to report).
int16_t importPastedPicture(GraphDocument* document, const char* format, const char* path);

// The Import command of a graph view: the file dialog in `directory`
// (kMaxPath bytes, updated when the user confirms), the file read, and its
// elements waiting for the user's rectangle. 1 when elements wait, else 0.
int16_t cmdImportGraphics(QplWindow* view, char* directory);
// Lets the elements of `list` (selected, the document's own list back in
// place) wait on the view for the user's rectangle; the view owns the list
// until it is placed, Esc is pressed or the window hides or goes.
void startImportPlacement(QplWindow* view, RecordList* list);
// 1 while elements wait on the view.
int16_t isImportPending(const QplWindow* view);
// The view's handler while elements wait.
int32_t handleImportPlacement(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);

// Installs the import for the chart code (setGraphicsImportOps), and removes it.
void installGraphicsImport();
void removeGraphicsImport();

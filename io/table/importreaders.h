// The readers of foreign worksheet files, as the import dispatcher
// (importTableFile) calls them. Each writes into the table at the insertion
// point (the cursor line and column) through setCellText, reaches the window
// only through io/table/importhost.h, and when `label` is set ends with
// finishTableImport (io/table/importfinish.h), handing on `clipboard`: data
// pasted from the clipboard arrives in a work file of any name, so only this
// flag tells it apart, and its columns are never labelled with the name.
// Each answers 1 when the file was read and 0 when it failed, after
// reporting the failure once; cells stored before a failure stay.
#pragma once
#include <cstdint>

struct ImportOptions;
struct TableDocument;

// Delimited text (separator 0, 9, 32, 44 or any character) and fixed
// columns (separator 255), kind 0. With option 0x8 the title line and label
// column are detected; `titleLine` (may be null) receives whether a title
// line was found.
int16_t readDelimitedText(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                          int16_t clipboard, int16_t* titleLine = nullptr);
// DIF, kind 1. Switches quoting with the double quote on in `options`.
int16_t readDifFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                    int16_t clipboard);
// Lotus worksheets (WKS, WK1, WK3, WG2), kind 2.
int16_t readLotusFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                      int16_t clipboard);
// dBASE III tables, kind 3.
int16_t readDbaseFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                      int16_t clipboard);
// KPTS worksheets, kind 5; takes no options and shows no progress box.
int16_t readKptsFile(TableDocument* doc, const char* path, int16_t redraw, int16_t label, int16_t clipboard);

// What a table reader asks of the window it imports into: the edit bracket,
// the fit of the window to the grown table, the repaint, the progress box,
// the pointer and the menus. Every reader reaches the window through these
// and nothing else.
//
// The edit bracket, the fit, the repaint and the pointer go through the table
// model's window operations (table/tablewindowops.h), which ask no window for
// a document without one. The progress box and the menus belong to the
// window library: the program installs them as ImportHostOps at start-up
// (kWindowImportHost); without the table (the tests, hidden documents) the
// import runs headless.
#pragma once
#include <cstdint>

struct TableDocument;

struct ImportHostOps {
    // Opens a progress box over the document's window for reading `path`
    // (only files of 100000 bytes and more get one; for smaller ones the wait
    // pointer shows); the box, or null for none. Empty: no box.
    void* (*openProgress)(TableDocument* doc, const char* path);
    // Shows the percentage in the box; 0 once the user cancelled. Empty: 1.
    int16_t (*updateProgress)(void* box, int16_t percent);
    // Closes the box. Empty: nothing.
    void (*closeProgress)(void* box);
    // Refreshes the enabled state of the window's menu commands. Empty:
    // nothing.
    void (*refreshMenus)(TableDocument* doc);
    // The role options dialog on a role pattern (257 bytes) and role option
    // word, the bits of `fixed` unchangeable; 1 when confirmed (pattern and
    // options written), 0 when cancelled. Empty: 1, nothing changed.
    int16_t (*askRoleOptions)(char* pattern, uint16_t* options, uint16_t fixed);
};

// Installs the operations (kept, not copied); null removes them.
void setImportHostOps(const ImportHostOps* ops);
// The window library's host, installed by the program.
extern const ImportHostOps kWindowImportHost;

// Opens a table edit. The dispatcher's own bracket makes the whole import one
// undo step; a reader's bracket nests inside it.
void beginImportEdit(TableDocument* doc);
// Closes the edit; the outermost one pushes the gathered changes as one undo
// step named "Import".
void endImportEdit(TableDocument* doc);
// Fits the window's scroll range to the table after it grew.
void fitImportWindow(TableDocument* doc);
// Schedules a repaint of the whole window.
void repaintImportWindow(TableDocument* doc);
// The wait pointer (1) or the normal one (0).
void setImportPointer(int16_t wait);
// Refreshes the window's menus.
void refreshImportMenus(TableDocument* doc);
// The role options question before a table is inserted.
int16_t askImportRoleOptions(char* pattern, uint16_t* options, uint16_t fixed);

// The progress of one reading: with `wantBox` (option 0x10) a progress box
// for large files, else the wait pointer. Closing (the destructor or
// closeImportProgress) takes the box away and shows the normal pointer.
// Owns its box; not copied.
struct ImportProgress {
    ImportProgress(TableDocument* doc, const char* path, int16_t wantBox);
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    void* box = nullptr;
    bool open = true;
    int64_t lastUpdate = 0; // steady milliseconds of the last update of the box
    int16_t cancelled = 0;
};

// Shows `done` of `total` bytes, at most every 125 milliseconds. 0 once the
// user cancelled in the box, else 1 (always 1 without a box).
int16_t updateImportProgress(ImportProgress* progress, int64_t done, int64_t total);
// Closes the box and restores the pointer now; closing twice is harmless.
void closeImportProgress(ImportProgress* progress);

// The progress box of long operations (reading, importing, exporting,
// printing): a small form with a text line, a bar and a Cancel button.
//
//     ProgressBox* box = openProgressBox(window, title, 0);
//     for (...) {
//         if (!updateProgressBox(box, percent, text)) break;  // the user cancelled
//         ...
//     }
//     closeProgressBox(box);
//
// A null box is valid everywhere: updates answer 1 and closing only restores
// the normal pointer, so a caller whose box could not be opened runs on.
// GUI thread only.
#pragma once
#include <cstdint>

#include "framework/resources/reslib.h"
#include "framework/windows/form.h"

struct QplWindow;
struct StreamFile;
struct Vgc;

// Allocated by openProgressBox, freed by closeProgressBox; owns its private
// copy of the resource and its form.
struct ProgressBox {
    int16_t percent;
    char text[200];       // the current text line
    ResLibEntry resource; // private copy of "RSCQPL", template 1 is the box
    QplForm form;
    int16_t calls;      // updates since the percentage last changed
    StreamFile* stream; // file progress: the stream read and its size
    int32_t fileSize;
    int16_t cancelled;
    QplWindow* owner;
    int16_t value; // the caller's
};

// Items of the box (template 1 of "RSCQPL").
namespace progressitem {
constexpr int16_t text = 2, bar = 3, cancel = 4;
} // namespace progressitem

// Files larger than this get a box; smaller ones the wait pointer.
constexpr int32_t kProgressFileSize = 99999;

// How the bar is drawn: the graphics layer draws through the item's context.
struct ProgressBoxOps {
    // Draws the bar of `percent` in the item rectangle (x, y, w, h). Empty
    // slot or no table: the bar area stays as the form paints it.
    void (*paintBar)(Vgc* vgc, int32_t x, int32_t y, int32_t w, int32_t h, int16_t percent);
};
// Installs the table (kept, not copied); null removes it.
void setProgressBoxOps(const ProgressBoxOps* ops);

// Opens and shows a box titled `title`; null (after a message for lack of
// memory) when it cannot be built.
ProgressBox* openProgressBox(QplWindow* owner, const char* title, int16_t value);
// Shows the percentage and text; dispatches one waiting message of the box
// when the percentage changed, else on every 101st call. 0 once the user
// confirmed a cancel, else 1 (also for a null box).
int16_t updateProgressBox(ProgressBox* box, int16_t percent, const char* text);
// Hides and frees the box and shows the normal pointer.
void closeProgressBox(ProgressBox* box);

// A box for reading the stream's file at `path` when the file is larger than
// 99999 bytes; otherwise the wait pointer and null (callers run without a box).
ProgressBox* openFileProgressBox(QplWindow* owner, StreamFile* stream, const char* path, int16_t value);
// updateProgressBox with the share of the file read, rounded up.
int16_t updateFileProgressBox(ProgressBox* box);

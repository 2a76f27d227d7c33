// A measured text inserted into a graph as a new text element: placed
// beside the last element (statistics results, texts of the chart dialogs)
// or handed to the interactive placement of the graphics import, which
// lets the user draw its rectangle.
#pragma once
#include <cstdint>

#include "text/charstyle.h"

struct QplWindow;
struct RecordList;
struct TextFormat;

// What the text insertion asks of the graphics import above the editor.
struct TextPlacementOps {
    // Lets the selected elements of `list` wait on the view for the user's
    // rectangle; the list is the placement's from then on. Empty: texts
    // asked to wait for a rectangle are placed at once.
    void (*startPlacement)(QplWindow* view, RecordList* list);
};
// Installs `ops` (kept, not copied); null removes them.
void setTextPlacementOps(const TextPlacementOps* ops);

// The style new texts get: the program's default text font, size and
// colour, left aligned, with the line height of that size.
CharStyle defaultCharStyle();

// Makes the markup `text`, laid out in `format`, one text element of the
// graph window's document; `width` and `height` receive its measured size.
// A document without elements first gets its page set afresh from its paper
// format and orientation and is zoomed to show the whole page.
// With `pick` the element waits for the user's rectangle. Otherwise it goes
// directly below the document's last element when the visible page has room
// for its height there, else directly to its right when there is room for
// its width, else at (x, y) (document units; also without elements), as one
// undo step, and the view scrolls to its corner. 1, or 0 when it could not
// be measured or made (the document as it was).
int16_t insertTextElement(QplWindow* window, int32_t x, int32_t y, int32_t* width, int32_t* height, const char* text,
                          const TextFormat& format, int16_t pick);

// Makes the markup `text`, laid out in `format`, a new text element of the
// graph window's document on its page: directly below the document's last
// element, or for the first text at the page's top-left corner 1 cm inside
// its edges (an empty document first gets its page afresh and shows it
// whole). When the page does not hold the text there, the page grows to the
// smallest paper format of its orientation that does (up to the largest).
// One undo step; the view scrolls to the text when it is not wholly in view.
// 1, or 0 when it could not be measured or made (the document as it was).
int16_t appendTextToPage(QplWindow* window, const char* text, const TextFormat& format);

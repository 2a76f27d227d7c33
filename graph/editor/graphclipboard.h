// Cut, copy and paste of graph elements through the graph module's internal
// clipboard, the replacement of the selection by copies of the clipboard's
// elements, and the rendering of the system clipboard's formats on request.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/base/rect.h"
#include "graphics/point.h"

struct Chart;
struct GraphDocument;

// The name of the program's own clipboard format: a graph stream with a
// 32-bit length prefix. It never leaves the program.
constexpr const char* kGraphClipboardFormat = "Qavo_Graphic_Format";

// How replaceWithTemplate fits the clipboard's elements into each selected
// element's box (kept for the program's run).
struct TemplateReplaceParams {
    int16_t fitKind = 1;       // 1, 2, 4, 8 or 16 (tiles), see templatefit::
    int16_t direction = 1;     // tiles: 0 a row along x, 1 a column along y
    int16_t noRemainder = 0;   // tiles: 1 = no smaller last tile
    int16_t fitWhole = 0;      // tiles: 1 = a whole number of equal tiles
    int16_t stepPercent = 100; // tiles: step in percent of the tile's length
};
// How the clipboard's bitmap and metafile are rendered (the preferences).
struct ClipboardRendering {
    int16_t bitmapMode = 4;   // 0 two colours, 1 16, 2 256, 4 true colour
    int16_t resolution = 150; // dots per inch of the bitmap
    int16_t renderMetafile = 1;
    int16_t renderBitmap = 1;
};

// What the clipboard asks of the modules above the graph editor.
struct GraphClipboardOps {
    // The rendering preferences. Empty (or no table): the defaults above.
    void (*getRendering)(ClipboardRendering* out);
    // A deep copy of the chart that belongs to no document, whose link
    // value is the chart it was copied from; null when memory ran out.
    // Empty: charts are not copied, their parts are copied alone.
    Chart* (*copyChartAside)(const Chart* chart);
    // Puts the bitmap of the elements of `scratch` (a document without
    // window that holds the graph clipboard's list) onto the open clipboard
    // as "QPLBitmap", at the depth code (0 = 1, 1 = 4, 2 = 8, 4 = 24 bits) and
    // resolution given. 1 when it is there. Empty: the editor draws the
    // bitmap itself through the memory-bitmap driver.
    int16_t (*renderBitmap)(GraphDocument* scratch, int16_t depthCode, double resolution);
    // Likewise the metafile as "QPLMetafile". Empty: the editor records it
    // itself through the metafile driver.
    int16_t (*renderMetafile)(GraphDocument* scratch);
};
// Installs the table (kept, not copied); null removes it.
void setGraphClipboardOps(const GraphClipboardOps* ops);
// The preferences through the table, or the defaults.
ClipboardRendering getClipboardRendering();
// The installed table, or null.
const GraphClipboardOps* getGraphClipboardOps();

// The parameters the command works with (the dialog edits them).
TemplateReplaceParams& templateReplaceParams();

// Commands 54 (cut = 1) and 55 (cut = 0): the selection and the charts it
// touches go to the internal clipboard, the system clipboard announces the
// graph format and, by the preferences, a metafile and a bitmap. A cut then
// deletes the selection as its own undo step. Both mark the document
// modified. 1, or 0 (the clipboards are released).
int16_t copySelection(GraphDocument* document, int16_t cut);
// Copies of the internal clipboard's charts and elements at the end of the
// document, selected, as one undo step. 1, or 0 when a copy failed.
int16_t pasteInternalClipboard(GraphDocument* document);
// Pastes the internal clipboard: with a point, the pasted box's corner goes
// there; without, a set smaller than the printable area is pulled inside it
// and a larger one stays where it was copied. 1, or 0.
int16_t pasteElements(GraphDocument* document, const Point* point);
// Command 62: asks for the fit, then replaces every directly selected,
// unlocked element by fitted copies of the clipboard's elements at its
// place in the drawing order, as one undo step. 1 when replaced.
int16_t replaceWithTemplate(GraphDocument* document);
// The replacement itself with the given fit (no dialog).
int16_t replaceSelectionWithTemplate(GraphDocument* document, const TemplateReplaceParams& params);
// Splits each of `boxes` into tiles shaped like `templateBox` by the tile
// fields of `params`. On success `boxes` holds the tiles, counts[i] the
// number of tiles of original box i, and the result is 1; 0 after the
// out-of-memory box.
int16_t layoutTiles(std::vector<Rect>* boxes, std::vector<int32_t>* counts, const Rect& templateBox,
                    const TemplateReplaceParams& params);

// Render requests of the system clipboard's owner.
namespace cliprequest {
constexpr int16_t release = 1;   // the clipboard was emptied: free the internal one
constexpr int16_t render = 2;    // render the named format, all without a name
constexpr int16_t renderAll = 3; // render every announced format
constexpr int16_t closing = 4;   // the clipboard is about to be given up
} // namespace cliprequest
// The owner callback the copy installs. 1 when what was asked succeeded.
int16_t renderGraphClipboardRequest(int16_t request, const char* formatName, GraphDocument* document);
// Renders the announced format `name` ("QPLBitmap", "QPLMetafile" or
// kGraphClipboardFormat; other names nothing), or with a null name the
// bitmap and the metafile when the preferences announce them, then the
// graph stream. Called while a render request runs or the clipboard is
// open. 1 when all that was asked succeeded.
int16_t renderClipboardFormats(const char* name);
// Writes the internal clipboard as a graph stream onto the clipboard as
// kGraphClipboardFormat. 1, or 0 after a message.
int16_t renderGraphClipboard();

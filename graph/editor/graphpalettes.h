// The tool palette and the object palette of a graph window: two forms of a
// private copy of the resource "RSCGTOOL", docked in the frame at the left
// and bottom edges of the view.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"

struct GraphDocument;
struct QplWindow;

// The document's `toolResources`: the private resource copy and the storage
// of both palette forms. Allocated by openGraphPalettes, freed with the
// document by closeGraphPalettes; the document's `toolPalette` and
// `objectPalette` point into it while the forms are open.
struct GraphToolResources {
    ResLibEntry copy;
    QplForm toolForm;
    QplForm objectForm;
};

inline constexpr const char* kToolResourceName = "RSCGTOOL";
// Attach flags of the palettes: the tool palette at its root item's place
// over the whole client height, the object palette in the bottom-left corner
// over the whole client width.
inline constexpr int16_t kToolPaletteAttach = 0x201;
inline constexpr int16_t kObjectPaletteAttach = 0x104;
// Items of the object palette.
namespace objectitem {
constexpr int16_t showGrid = 1;
constexpr int16_t recalculate = 2;
constexpr int16_t outlineView = 3;
constexpr int16_t status = 4;
constexpr int16_t objectSnap = 5;
} // namespace objectitem

// Opens the palettes the window flags allow (none with flag 0x01; no object
// palette with 0x04), attaches them to the frame and shows them. 1, or 0
// when the resource or a form cannot be had (what was opened is closed).
int16_t openGraphPalettes(QplWindow* frame, GraphDocument* document);
// Closes the palettes' forms (their windows when they still stand), detaches
// them from the frame and frees the resource copy. Nothing without palettes.
void closeGraphPalettes(GraphDocument* document);
// Width of the tool palette and height of the object palette (their root
// items); 0 for a palette the window does not have.
int32_t getToolPaletteWidth(const GraphDocument* document);
int32_t getObjectPaletteHeight(const GraphDocument* document);
// The frame's strip beside the tool palette: the palette background and a
// one-pixel line between palette and view, where `rect` meets it. Nothing for
// windows without tool palette.
void paintPaletteSeparator(QplWindow* frame, const Rect* rect);

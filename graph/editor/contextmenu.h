// The context menus of the graph view: the element menu and the background
// menu, built as ContextMenuSpec records and run as pop-up menus.
#pragma once
#include <cstdint>

struct ContextMenuSpec;
struct GraphDocument;
struct GraphElement;
struct QplWindow;

// Appends the sections to the main list and shows the menu at the view
// pixel (x, y) moved 20 pixels to the right (keepPosition: at the desktop
// point (x, y), y from the top). The index of the chosen entry of the main
// list, or -1.
int16_t runContextMenu(QplWindow* window, ContextMenuSpec* spec, int32_t x, int32_t y, int16_t keepPosition);

// 1 when the clipboard holds one of the formats the graph pastes.
int16_t canPasteFromClipboard();

// The element menu of `element` (a member or a top-level element) at a view
// pixel; 1.
int16_t elementContextMenu(GraphDocument* document, GraphElement* element, int32_t deviceX, int32_t deviceY);
// The background menu at a view pixel; 1.
int16_t backgroundContextMenu(GraphDocument* document, int32_t deviceX, int32_t deviceY);

// The entries of the two menus before they run (the element menu selects
// the element when it is not selected yet). buildElementMenu answers 0 when
// the element's chart shows its own menu instead.
int16_t buildElementMenu(GraphDocument* document, GraphElement* element, int32_t deviceX, int32_t deviceY,
                         ContextMenuSpec* spec);
void buildBackgroundMenu(GraphDocument* document, ContextMenuSpec* spec);

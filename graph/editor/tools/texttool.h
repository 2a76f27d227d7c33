// The text tool and in-place editing of text elements: a click creates an
// auto-size text, a dragged box a fixed one (with margins and a frame for
// sub-tool 2), and editing starts at once; while a text is edited the view's
// events go to its formatted-text engine, whose undo steps become records
// of the window's undo list.
#pragma once
#include <cstdint>

struct GraphDocument;
struct GraphElement;
struct TextParams;

// The creation slot of the text class: sub-tool 0 (or none) creates a text at
// the point; 1 and 2 drag a box from it, which must exceed the minimum size.
int16_t startTextTool(GraphDocument* document, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize);

// Makes the element the document's edited text, with the cursor at the text
// under the page point (else where it was). 1 when editing runs.
int16_t startTextEditing(GraphDocument* document, GraphElement* element, int32_t x, int32_t y);
// Ends the document's in-place editing and returns the view to the pointer
// tool; 1 when a text was edited.
int16_t endTextEditing(GraphDocument* document);

// The parameters of a new text from two corners: the document's default
// font, size and colour, an invisible outline, no fill, no text.
void defaultTextParams(GraphDocument* document, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TextParams* out);

// Editing options of the edited text: 0x1F07 unless a chart part sets others;
// bit 8 lets Enter break lines.
inline constexpr int16_t kDefaultEditOptions = 0x1F07;
inline constexpr int16_t kEditEnterBreaks = 0x100;

// Text elements (type 12): a box of rich text on the page with a rotation
// about the box's top-left corner, margins, an outline and a fill. Each
// element owns a formatted-text engine state inside its record.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "graph/model/element.h"
#include "resources/stringids.h"
#include "text/texteditor.h"

struct ElementClass;
struct GraphDocument;
struct ElementTransform;

// Properties of the text class beyond the common codes; the document goes
// with 18 and 19, the search request with 16 and 17.
namespace textproperty {
constexpr int32_t find = 16;         // finds the next occurrence; 1 when found
constexpr int32_t replace = 17;      // replaces the found selection
constexpr int32_t startEditing = 18; // in-place editing at the box's corner
constexpr int32_t endEditing = 19;   // ends in-place editing
} // namespace textproperty

// The element menu's commands of a text: the text dialog and the margins.
inline constexpr int32_t kEditTextCommand = static_cast<int32_t>(ids::textelement::menuEditText);
inline constexpr int32_t kTextMarginsCommand = static_cast<int32_t>(ids::grapheditor::menuGeometry);

// The argument of the insert message: RTF of `length` bytes (kind
// kInsertRtfKind with `flag` set), or with `flag` 0 the plain text file
// whose path `data` is.
inline constexpr int32_t kInsertRtfKind = 37;
struct TextInsertData {
    int32_t kind;
    int16_t flag;
    const void* data;
    int32_t length;
};

namespace textoption {
constexpr int16_t chartText = 0x02; // a title or label inside a chart part
} // namespace textoption

// The record; the zero-terminated name follows it. The editor's arrays and
// buffer are the element's own: byte copies share them until copyOwnedData.
struct TextElement {
    GraphElement header;
    Rect box;            // x, y top-left corner (the rotation centre), width, height
    int16_t angle;       // tenths of a degree, 0..3599
    int16_t textOptions; // textoption
    int32_t marginX;     // frame margin left and right of the box
    int32_t marginY;     // frame margin above and below the box
    ElementLineAttr line;
    ElementFillAttr fill;
    int16_t autoSize; // 1: the box grows to the unwrapped text, never shrinks
    int16_t editing;  // 1 while the text is edited in place
    TextEditor editor;
};

// Parameters of create: `text` is markup (textLength bytes); `format` is the
// first character's, the current and the default format.
struct TextParams {
    Rect box;
    int32_t marginX, marginY;
    ElementLineAttr line;
    ElementFillAttr fill;
    const char* text;
    int16_t angle;
    int32_t textLength;
    TextFormat format;
    int16_t chartText;
    int16_t autoSize;
    const char* name; // null or "" for none
};

// The characters, runs and formats the file reader hands over. createTextElement
// takes them over on success (the fields are emptied); on failure they stay
// with the caller.
struct TextContent {
    char* text;       // allocMem, textLength bytes, or null
    DynArray runs;    // TextRun
    DynArray formats; // FormatEntry
};

extern const ElementClass kTextClass;

// Appends a text element: markup from the parameters, or the given content
// (its text length is params.textLength). Null when the editor could not be
// set up or laid out (nothing is left in the list).
GraphElement* createTextElement(GraphDocument* document, const TextParams* params, TextContent* content);

// The new box and angle of a box at `angle` under the scale part of the
// transform; answers the new angle.
int16_t scaleRotatedBox(Rect* box, int16_t angle, const ElementTransform& transform);

// Grows the box to the unwrapped text (never shrinks), then gives the editor
// the box and the box width as wrap width.
void fitBoxToText(TextElement* text);
void syncEditorBox(TextElement* text);

const char* textElementName(const TextElement* text);

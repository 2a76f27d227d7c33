// The dialogs of a text element's menu: its whole text as rich text, and its
// margins with the automatic size.
#pragma once
#include <cstdint>

struct GraphDocument;
struct GraphElement;

// The text in a rich-text field; OK replaces the text as one undo step. 1
// after OK, else 0 with nothing changed.
int16_t editMarkupDialog(GraphDocument* document, GraphElement* element);
// The margins and the automatic size in the box size dialog. 1 after OK.
int16_t editTextMargins(GraphDocument* document, GraphElement* element);
// The element menu's commands of a text: kEditTextCommand, kTextMarginsCommand.
int16_t runTextDialog(GraphDocument* document, GraphElement* element, int32_t command);

// Paste special in a graph window: the user picks one of the clipboard
// formats the window can paste.
#pragma once
#include <cstdint>

struct GraphDocument;

// The formats paste special offers, in order: "QPLMetafile", "QPLBitmap",
// "QPLPlainText", "Rich Text Format", "Qavo_Graphic_Format". With a null
// `name` the count (5); else the name of format `index` and 1, or 0 for an
// index outside the list.
int16_t pasteFormatName(int16_t index, const char** name);
// Asks for the format among those on the clipboard and pastes it; a
// cancelled choice pastes nothing. 1 when a format was pasted.
int16_t pasteSpecial(GraphDocument* document);

// Pasting from the system clipboard into a graph window: the program's own
// graph format, rich text and plain text from other programs (as text
// elements); pictures go to the picture imports.
#pragma once
#include <cstdint>

struct GraphDocument;

// Pastes the best format the clipboard holds, in this order: the graph
// format, "Rich Text Format", plain text, metafile, bitmap. 1 when pasted,
// 0 when the clipboard holds none of them or the paste failed.
int16_t pasteFromClipboard(GraphDocument* document);
// Pastes the clipboard's data of one of those formats: read into a fresh
// element list, selected, and merged into the visible part of the document
// (centred where it fits, else one centimetre in from the visible corner)
// as one undoable insertion. 1 when pasted, 0 otherwise (nothing changes).
int16_t pasteClipboardFormat(GraphDocument* document, const char* formatName);
// Reads the elements and charts of the graph file (or graph stream) at
// `path` into the document's current element list; a file that cannot be
// opened or read is reported. 1/0.
int16_t readGraphFileElements(GraphDocument* document, const char* path);

// The hints panel a new user sees after the first click into a graph window.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// Shows the hints as a note beside the work, which takes none of the input.
void showHintsOnce();
// A press into a plain graph window while the hints were never shown:
// records that they were and makes them due in the document. The press goes
// on to the view as any other; 1 when it made them due, else 0.
int16_t noteFirstGraphClick(GraphDocument* document);
// A pointer move over the view: once the click that made the hints due is
// done (the view tracks no drag any more), the note shows; 1 when it did.
int16_t showDueGraphHints(QplWindow* view, GraphDocument* document);

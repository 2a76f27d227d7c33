// A hint note: a small form of hints shown beside the user's work without
// taking it. It is not modal and does not take the activation or the focus,
// so the click, drag or key that brought it goes on to do its work, and so
// does everything after it; OK, Esc or its close button put it away.
#pragma once
#include <cstdint>

struct QplForm;

// Shows template `index` of resource `resource` as the note, in the
// bottom-right corner of the desktop, replacing a note shown before; 1 when
// it shows.
int16_t showHintNote(const char* resource, int index, int16_t helpId);
// The note on show, or null.
QplForm* shownHintNote();
// Puts the note away and frees its windows (the window library's end).
void closeHintNote();

// The list box of a dialog that edits one of the table's text lists (role
// patterns, date formats): filling it, adding an entry to both the list and
// the box, and the question before an entry is deleted.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"

struct ListBoxBlock;

// Puts every entry of the list into the box from index `offset` on. False
// after the out-of-memory alert when an entry cannot be inserted.
bool fillTextListBox(ListBoxBlock* box, const DynArray* list, int32_t offset);
// Appends a copy of the text to the list and inserts it into the box at
// offset + its index. Its index in the list, or -1 after the out-of-memory
// alert (neither changed).
int32_t addTextListBoxEntry(ListBoxBlock* box, DynArray* list, const char* text, int32_t offset);
// Removes the list's entry `index` and the box's entry offset + index.
void deleteTextListBoxEntry(ListBoxBlock* box, DynArray* list, int32_t index, int32_t offset);
// Asks whether the chosen entry should go; true for the second button.
bool confirmListEntryDelete();

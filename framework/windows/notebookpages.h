// Notebook items of forms: their pages are further forms whose clients the
// notebook shows. The engine never closes page forms; their owner closes
// them after the notebook's form ends. GUI thread.
#pragma once
#include <cstdint>

#include "framework/windows/form.h"

// Opens the page form (resource, template, call-back) and adds it as the last
// page of the notebook item, its tab the page's longest caption. 1, or 0
// (after ids::framework::outOfMemory when memory ran out).
int16_t addNotebookPage(QplForm* form, int16_t notebookItem, int16_t spare, QplForm* page, const char* resourceName,
                        int templateIndex, QplFormCallback pageCallback);
// Index of the current page, -1 when none.
int16_t getNotebookPage(QplForm* form, int16_t notebookItem);
// Turns to the page of that index (0 <= index < page count); 0 when the item has no window.
int16_t turnNotebookPage(QplForm* form, int16_t notebookItem, int16_t pageIndex);

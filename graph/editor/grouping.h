// Grouping the selection and dissolving selected groups, with undo.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// Command 109: the directly selected, unlocked elements (two at least) go
// into a new group appended to the list. 1 when a group was made.
int16_t groupSelection(GraphDocument* document);
// Command 110: every directly selected, unlocked group is dissolved; its
// members become selected top-level elements. 1 when one was.
int16_t ungroupSelection(GraphDocument* document);

// Undo handlers: the group step and its inverse, the dissolve step and the
// restore step.
int16_t groupStep(QplWindow* view, void* data, int16_t type);
int16_t ungroupStep(QplWindow* view, void* data, int16_t type);
int16_t dissolveStep(QplWindow* view, void* data, int16_t type);
int16_t restoreGroupsStep(QplWindow* view, void* data, int16_t type);

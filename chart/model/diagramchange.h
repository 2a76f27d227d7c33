// A change of whole charts of a graph window as one undoable step: begun
// before the charts' data or attributes are edited, then committed (the
// charts are recomputed and the step recorded) or abandoned (nothing is
// recorded). The undo core fills DiagramChangeOps; until it does, or with
// empty slots, a change keeps only its list of charts and a commit
// recomputes them through updateCharts.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"

struct QplWindow;

// One change; the caller keeps it from begin to commit or abandon.
struct DiagramChange {
    QplWindow* window;
    DynArray charts; // Chart*, the charts changed (a copy of the begun list)
    void* undoState; // the undo core's snapshot; null without one
};

struct DiagramChangeOps {
    // Starts the change of the charts of `charts` (Chart*, copied into the
    // change); 1, or 0 after the core's own message (the change holds
    // nothing). Empty: the list is copied (lack of memory: alert, 0).
    int16_t (*begin)(QplWindow* window, DiagramChange* change, const DynArray* charts);
    // Mode 0 recomputes the charts and records the undo step; -1 only
    // releases the change. The command's result. Empty: mode 0 runs
    // updateCharts on the list (1); the list is released either way.
    int16_t (*commit)(QplWindow* window, DiagramChange* change, int16_t mode);
    // Gives the change up: the list and any snapshot are released, no undo
    // step. Empty: the list is released.
    void (*abandon)(QplWindow* window, DiagramChange* change);
};

// Installs `ops` (kept, not copied); null removes them.
void setDiagramChangeOps(const DiagramChangeOps* ops);

int16_t beginDiagramChange(QplWindow* window, DiagramChange* change, const DynArray* charts);
int16_t commitDiagramChange(QplWindow* window, DiagramChange* change, int16_t mode);
void abandonDiagramChange(QplWindow* window, DiagramChange* change);

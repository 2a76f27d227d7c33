// The grid control: the named window class "QC_GRID" that owns one grid
// model, one screen graphics context and one view over its whole client. Its
// user registers cell types with own message 512, fills cells with 513 and
// hears of clicks through own message 562 sent to the control's owner.
#pragma once
#include <cstdint>

#include "views/gridmodel.h"
#include "views/gridview.h"
#include "framework/windows/window.h"

inline constexpr const char* kGridControlClass = "QC_GRID";

namespace gridmsg {
constexpr int32_t addCellType = 512; // mp1 const GridCellType*; answer its index or -1
constexpr int32_t setCell = 513;     // mp1 const GridCellRecord*; answer 1 or 0
constexpr int32_t clicked = 562;     // to the owner: a click on a cell, mp1 = mp2 = 0
} // namespace gridmsg

// The record of own message 513; the value passes to the cell's type.
struct GridCellRecord {
    int32_t row, column, width, height, type;
    intptr_t value;
};

// The control window's user data, from its creation to its destruction.
struct GridControl {
    QplWindow* window;
    Vgc* vgc;
    void* creationData; // given with the creation message; its first word receives the window
    GridModel* model;
    GridView* view;
    int32_t reserved;
};

// Registers the class (once per window library; later calls do nothing).
void registerGridControl();
int32_t gridControlHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);
// The view's call-back: a click is sent to the control's owner as 562.
int onGridViewEvent(GridView* view, int32_t code, int32_t a, int32_t b);

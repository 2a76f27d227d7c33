// A view of a grid model on a graphics context: painting an area and turning
// clicks into the model's click notification, which the view hears back as an
// observer and hands to its event call-back.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "views/gridmodel.h"
#include "framework/windows/windowmessages.h"

struct Vgc;
struct GridView;

using GridViewEventFn = int (*)(GridView* view, int32_t code, int32_t a, int32_t b);

// Created by createGridView and freed by destroyGridView; it owns neither the
// model nor the context. The view rectangle is in window coordinates, y from
// the top.
struct GridView {
    void* userData;
    Vgc* vgc;
    int32_t scrollX, scrollY;
    Rect view;
    GridModel* model;
    GridObserver observer; // user data the view itself, routine forwardGridEvent
    GridViewEventFn eventCallback;
};

// A view registered as observer of the model; null when out of memory or
// when the registration fails.
GridView* createGridView(GridModel* model, Vgc* vgc, const Rect* view, GridViewEventFn eventCallback, void* userData);
// Unregisters and frees the view.
void destroyGridView(GridView* view);
void* getGridViewData(GridView* view);
// The observer routine of a view: passes the notification to its call-back.
void forwardGridEvent(void* userData, GridModel* model, int32_t code, int32_t a, int32_t b);
// The cell under a window point (-1 for a row or column outside the grid).
void gridPointToCell(GridView* view, int32_t x, int32_t y, int32_t* row, int32_t* column);
// Fills the area white and draws the cells that meet it.
void paintGrid(GridView* view, const Rect* area);
// A single press of the left button on a cell notifies the model's
// observers of a click; 1.
int16_t hitGridView(GridView* view, const QplMouseEvent* event);

// What the symbol and graphics library windows share on screen: the white
// background with a dotted line along the last pixel row and column of every
// cell, and the inverted frame shown while files are dragged over a window.
#pragma once
#include "framework/base/rect.h"

struct QplListView;

// The list view's background painter.
void paintLibraryGrid(QplListView* list, const Rect* update);
// Draws the drop frame around the visible area, inset by 2 units; nothing
// when `shown` (the frame drawn now, w 0: none) is that frame already.
void showDropFeedback(QplListView* list, Rect& shown);
// Erases the drop frame when one is shown.
void hideDropFeedback(QplListView* list, Rect& shown);

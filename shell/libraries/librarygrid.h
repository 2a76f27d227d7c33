// What the symbol and graphics library windows share on screen: the white
// background with a dotted line along the last pixel row and column of every
// cell, and the inverted frame shown while files are dragged over a window.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct QplListView;

// Fills the visible area white and draws the dotted cell grid (a list
// view's background painter).
void paintLibraryGrid(QplListView* view, const Rect* update);

// The frame a window shows while files are dragged over it; zero-filled:
// none shown.
struct LibraryDropFeedback {
    Rect shown;
    bool on;
};
// on: the frame 2 pixels inside the visible area is shown, redrawn only when
// that rectangle changed; off: a shown frame is erased.
void showDropFeedback(QplListView* view, LibraryDropFeedback* feedback, bool on);

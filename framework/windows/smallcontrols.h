// The program's own small controls: the mini title strip of floating
// palettes, user-drawn form items (kind 40), image items (subkind 23) and
// information bars (kind 57). Form items keep their QplForm in window word 0;
// their window id is the item index. GUI thread.
#pragma once
#include <cstdint>

#include "framework/windows/form.h"
#include "platform/gpi/ps.h"

constexpr const char* kMiniTitleClass = "QPLMiniTitleClass";
constexpr const char* kUserButtonClass = "QPLUserButtonClass";
constexpr const char* kImageButtonClass = "QPLImageButtonClass";
constexpr const char* kInfoBarClass = "QPLInfoBarClass";

// Registers the four classes; 0 (after a debug report) when one fails.
int16_t registerSmallControls();
// Maps both corners of a rectangle from one window's coordinates to another's.
bool mapRectPoints(win::Hwnd from, win::Hwnd to, win::Bounds& rect);

// The screen graphics context that user-drawn items paint through: opened on
// the paint's presentation space with its drawing height set to the item's
// height (so y counts from the item's top), closed after the call-back. The
// program installs the table of the graphics layer's screen driver at
// start-up; a test installs its own.
struct UserItemContextOps {
    // Opens the context; null when it cannot. Empty (or no table):
    // user-drawn items are not painted.
    Vgc* (*open)(gpi::PresSpace* ps, int32_t itemHeight);
    // Closes what open gave. Empty: the context is left open.
    void (*close)(Vgc* vgc);
};
// Installs `ops` (kept, not copied); null removes them.
void setUserItemContextOps(const UserItemContextOps* ops);

// Between the clipboard and its X11 side; never included above platform/win.
// Without the x11 presenter every X11 call here does nothing and answers
// false. GUI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpi/bitmap.h"
#include "platform/win/clipboard.h"
#include "platform/win/types.h"

namespace win {

// The clipboard's side (clipboard.cpp).
// An entry's data, rendering an announced one; no open clipboard needed.
bool readClipboardEntry(uint32_t format, ClipboardData* out);
// Another X client took the selection: the entries go, the owner hears it.
void loseClipboardToX11();
// The owner renders every announced format (msg::renderAllFormats).
void renderAllClipboardFormats();
// The window is being destroyed: as the owner, it renders what it announced.
void noteWindowDestroyedForClipboard(Hwnd hwnd);
// The window system ends: no entries, no owner, no atoms.
void resetClipboard();

// The X11 side (x11clipboard.cpp), used by the x11 presenter.
void startX11Clipboard(void* display, unsigned long appWindow);
// Hands text and bitmaps to a running clipboard manager, then lets go.
void stopX11Clipboard();
// Selection and property events of the clipboard's transfers (an XEvent*);
// true when taken.
bool handleX11ClipboardEvent(void* xevent);

// Used by the clipboard.
// The content changed: this program owns the X clipboard from now on.
void claimX11Clipboard();
// Whether another X client offers the format (cf::text or cf::bitmap).
bool x11OffersFormat(uint32_t format);
// Another X client's text in code page 850 (zero-terminated), or its image.
bool fetchX11Text(std::vector<uint8_t>& out);
std::unique_ptr<gpi::Bitmap> fetchX11Bitmap();
// The failure of the last fetch (lastClipboardFetchFailure).
ClipboardFetchFailure lastX11FetchFailure();
// For tests: the bound of an incoming transfer (0: kMaxForeignClipboardBytes).
void setX11TransferLimit(size_t bytes);

} // namespace win

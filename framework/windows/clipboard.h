// The program's clipboard layer: formats by name, the one renderer of the
// program's copies (the main window owns the clipboard and relays the
// window system's requests to it), data moved between memory, files and the
// clipboard, the exchange files, clipboard bitmaps as files and the paste
// format dialog. GUI thread.
//
//     copy with delayed rendering:  setClipboardOwner(renderer, 1);
//                                   offerClipboardFormat("MTF");
//         renderer(2, ...):         putClipboardData("MTF", 1 | 8, block, n);
//     paste:                        openClipboard();
//                                   getClipboardData(&block, "MTF", 0) ...
//                                   closeClipboard();
#pragma once
#include <cstdint>
#include <string>

#include "framework/files/streamfile.h"

namespace gpi {
struct Bitmap;
}

// Renders the formats that its owner announced. Reasons: kClipboardEmptied,
// kClipboardRender, kClipboardClosing. For a render request of one format
// the window library passes its name (a const char*), else a null
// argument; the answer is not used.
using ClipboardRenderer = int32_t (*)(int16_t reason, void* argument);

// The clipboard was emptied (another program's copy or the next copy of
// ours): the owner drops what it kept for rendering.
constexpr int16_t kClipboardEmptied = 1;
// Somebody reads an announced format (or all of them): render now.
constexpr int16_t kClipboardRender = 2;
// The program is closing: render what must survive, or give up ownership.
constexpr int16_t kClipboardClosing = 4;

// The names of the system formats; every other name is a private format.
constexpr const char* kClipText = "QPLPlainText";
constexpr const char* kClipMetafile = "QPLMetafile";
constexpr const char* kClipBitmap = "QPLBitmap";
// The private formats of formatted text, registered at start.
constexpr const char* kClipMarkup = "MTF";
constexpr const char* kClipRtf = "Rich Text Format";

// setClipboardOwner announce mask.
constexpr int16_t kAnnounceText = 1;
constexpr int16_t kAnnounceMetafile = 2;
constexpr int16_t kAnnounceBitmap = 4;

// putClipboardData and getClipboardData flags.
constexpr int16_t kClipLengthPrefix = 1; // an int32 byte count, then the data
constexpr int16_t kClipText0 = 2;        // text: a zero byte follows the data
constexpr int16_t kClipFile = 4;         // the data is a file (put: deleted once read)
constexpr int16_t kClipIsOpen = 8;       // put: the clipboard is open, or a render request runs
constexpr int16_t kClipHandle = 16;      // put: the source is a gpi::Bitmap or gpi::Metafile

// A block on the clipboard as getClipboardData hands it out without
// kClipFile: valid until the clipboard is emptied.
struct ClipboardBlock {
    const uint8_t* data;
    int32_t size;
};

// "MTF" and "Rich Text Format" into the atom table; 1.
int16_t registerClipboardFormats();
void unregisterClipboardFormats();
// A private format of a subsystem: its atom, 0 for an empty name.
uint32_t addClipboardFormat(const char* name);
void removeClipboardFormat(const char* name);
// 1, 5 and 2 for the system names, the atom of a registered name, else 0.
uint32_t getClipboardFormat(const char* name);
// The name of a format number (the system names for the system formats);
// "" for an unknown one.
std::string getClipboardFormatName(uint32_t format);
// Nonzero when the clipboard holds the format; no open clipboard needed.
int16_t isClipboardFormatAvailable(const char* name);

// 1 when opened, 0 when it is open already.
int16_t openClipboard();
void closeClipboard();

// With a renderer: empties the clipboard (the previous renderer hears
// kClipboardEmptied), makes the main window the owner with this renderer and
// announces the system formats of the mask. Without: forgets the renderer and
// clears the owner, even when the clipboard cannot be opened. 1 or 0.
int16_t setClipboardOwner(ClipboardRenderer renderer, int16_t announceMask);
// Announces one more format for delayed rendering. 1, or 0 for a name that
// is not registered or a clipboard that cannot be opened.
int16_t offerClipboardFormat(const char* name);
// Calls the current renderer when there is one; 1.
int16_t renderClipboard(int16_t reason, void* argument);

// Puts one format on the clipboard: `length` bytes at `source`, or with
// kClipFile the whole file named by `source` (deleted once read), or with
// kClipHandle a gpi::Bitmap (for kClipBitmap) or gpi::Metafile (for
// kClipMetafile) allocated with new or createMetafile, which the clipboard
// owns from then on (also on failure). 1, or 0 after a message (none for an
// unregistered name or a clipboard that cannot be opened).
int16_t putClipboardData(const char* name, int16_t flags, const void* source, int32_t length);
// Reads one format; the clipboard must be open. `out` receives the path of
// a new exchange file (kMaxPath bytes) for metafiles, bitmaps and with
// kClipFile (the caller deletes it), else it is a ClipboardBlock*. With
// kClipFile the data is the counted bytes (kClipLengthPrefix; a count
// beyond the block is refused) or the bytes before the first zero
// (kClipText0). 1, or 0 when the format is absent or the file cannot be
// written.
int16_t getClipboardData(void* out, const char* name, int16_t flags);
// The bytes a length prefix counts in a block: false when the block is
// shorter than its prefix or the count is negative or beyond the block.
bool clipboardCountedBytes(const ClipboardBlock& block, const uint8_t** data, int32_t* count);

// Creates a new exchange file for data that goes through a file: in the
// temporary directory, exclusively, mode 0600, with an unpredictable name.
// The path goes to `path` (kMaxPath bytes); the stream is open for writing.
// 1, or 0 (nothing reported).
int16_t createClipboardFile(StreamFile* stream, char* path);

// Writes a bitmap as an OS/2 bitmap file (version 2 header). 1 on success
// and for a null bitmap (nothing written), 0 after a message.
int16_t saveBitmapFile(const gpi::Bitmap* bitmap, const char* path);

// The caller's list of the formats it can paste: with a null name pointer
// the count; otherwise it stores the address of format `index`'s name and
// answers 1 (0 for an index it does not have).
using PasteFormatList = int16_t (*)(int16_t index, const char** name);
// The paste-format dialog: the formats of the list that the clipboard holds
// (of the first 100), in the list's order. The chosen index, or -1.
int16_t choosePasteFormat(PasteFormatList list);

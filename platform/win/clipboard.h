// The window system's clipboard and its atom table. Formats are numbers: the
// system's text, bitmap and metafile formats, and atoms of names that
// programs register. An entry holds a block of bytes (pointer kind) or a
// bitmap or metafile (handle kind), or nothing yet: the owner announced it
// and renders it when somebody reads it (delayed rendering). Under the x11
// presenter the clipboard is also the X CLIPBOARD selection: text and
// bitmaps go to other programs and come from them. GUI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpi/bitmap.h"
#include "platform/gpi/metafile.h"
#include "platform/win/types.h"

namespace win {

// Atoms of the system atom table: 0 is none; names compare exactly.
using AtomId = uint32_t;
// The first atom the table hands out; smaller numbers are the system formats.
constexpr AtomId kFirstAtom = 0xC000;
// Adds a reference to the name (a new atom for a new name); 0 for an empty
// name.
AtomId addAtom(std::string_view name);
// The atom of a name, 0 when it is not in the table.
AtomId findAtom(std::string_view name);
// Drops a reference; the atom goes with its last one. false for an unknown atom.
bool deleteAtom(AtomId atom);
// The name of an atom, "" for an unknown one.
std::string atomName(AtomId atom);

// System formats.
namespace cf {
constexpr uint32_t text = 1;   // code page 850 text, zero-terminated
constexpr uint32_t bitmap = 2; // a gpi::Bitmap
constexpr uint32_t metafile = 5;
} // namespace cf

// Kinds of an entry.
enum class ClipKind { none, pointer, handle };

// What queryClipboardData finds. `bytes` stays valid until the clipboard is
// emptied or the entry is set anew; a handle belongs to the clipboard.
struct ClipboardData {
    ClipKind kind = ClipKind::none;
    const std::vector<uint8_t>* bytes = nullptr;
    const gpi::Bitmap* bitmap = nullptr;     // cf::bitmap
    const gpi::Metafile* metafile = nullptr; // cf::metafile
};

struct MetafileDeleter {
    void operator()(gpi::Metafile* m) const { gpi::destroyMetafile(m); }
};
using MetafilePtr = std::unique_ptr<gpi::Metafile, MetafileDeleter>;

// Opens the clipboard for `hwnd` (0: no window); false when it is open already.
bool openClipboard(Hwnd hwnd);
// false when it was not open.
bool closeClipboard();
bool isClipboardOpen();
// Frees every entry and tells the owner (msg::destroyClipboard), who stops
// being the owner. Needs the clipboard open; false otherwise.
bool emptyClipboard();
// The window asked to render announced formats (msg::renderFormat with the
// format, msg::renderAllFormats when it is destroyed); 0 clears the owner.
// false for a window that does not exist.
bool setClipboardOwner(Hwnd hwnd);
Hwnd clipboardOwner();

// Sets an entry: bytes (pointer kind), a bitmap or a metafile (handle kind,
// cf::bitmap and cf::metafile only), or an announcement without data. Needs
// the clipboard open or a render request under way (msg::renderFormat);
// false otherwise or for format 0.
bool setClipboardBytes(uint32_t format, std::vector<uint8_t> block);
bool setClipboardBitmap(std::unique_ptr<gpi::Bitmap> bitmap);
bool setClipboardMetafile(MetafilePtr metafile);
bool announceClipboardFormat(uint32_t format, ClipKind kind);

// Whether the clipboard holds the format (data or announcement, or another X
// client offers it), with its kind. Does not need the clipboard open.
bool queryClipboardFormat(uint32_t format, ClipKind* kind = nullptr);
// The data of a format; an announced one is rendered first (the owner gets
// msg::renderFormat), text and bitmaps of another X client are fetched.
// Needs the clipboard open; false when the format is absent or nothing came.
bool queryClipboardData(uint32_t format, ClipboardData* out);
// The formats on the clipboard, in the order they were set.
std::vector<uint32_t> clipboardFormats();

// Why the last fetch of another X client's data gave nothing: its transfer
// was larger than kMaxForeignClipboardBytes, or memory ran out.
enum class ClipboardFetchFailure { none, tooLarge, noMemory };
ClipboardFetchFailure lastClipboardFetchFailure();
// The bound of every transfer from another X client (text, bytes, images).
inline constexpr size_t kMaxForeignClipboardBytes = size_t{128} << 20;

} // namespace win

// Formats by name, the owner and its renderer, and the moves of data between
// memory, files and the window system's clipboard.
#include "framework/windows/clipboard.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/files.h"
#include "framework/files/places.h"
#include "framework/windows/windowstate.h"
#include "platform/os/byteorder.h"
#include "platform/win/clipboard.h"
#include "resources/stringids.h"

namespace {

// Global: the program has one clipboard renderer, set by the copy that owns
// the clipboard (setClipboardOwner) and called by the main window.
ClipboardRenderer currentRenderer = nullptr;

// 0 while there is no main window; the clipboard is then opened on behalf of no window.
win::Hwnd ownerWindow() {
    QplWindow* main = windowLibrary().mainWindow;
    return main ? main->clientHwnd : 0;
}

bool isName(const char* name, const char* system) { return std::strcmp(name, system) == 0; }

// A zeroed block of n bytes; false after the out-of-memory message.
bool makeBlock(std::vector<uint8_t>& block, int64_t n) {
    // The size comes in as 64 bits so that a length near INT32_MAX plus the extra bytes is refused
    // here instead of wrapping to a negative number.
    if (n < 0 || n > INT32_MAX || !mayAllocate(n)) {
        alertMessage(ids::framework::outOfMemory);
        return false;
    }
    // mayAllocate is a check beforehand; the allocation itself can still fail and then ends in the
    // same message.
    try {
        block.assign(static_cast<size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::framework::outOfMemory);
        return false;
    }
    return true;
}

// Reads the whole file into the block at `at`; the file is deleted once
// read, and also when reading fails.
bool readWholeFile(const char* path, std::vector<uint8_t>& block, int32_t at, int32_t length) {
    // The block must already hold at + length bytes. A file that cannot be opened is left where it
    // is.
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::framework::fileNotOpened, 1, path);
        return false;
    }
    bool read = length == 0 || readBytes(&stream, block.data() + at, length);
    closeStream(&stream);
    // Closed first, because the system may refuse to delete a file that is still open.
    deleteFile(path);
    if (!read) showMessage(ids::framework::fileNotRead, 1, path);
    return read;
}

bool putHandle(uint32_t format, const void* source) {
    if (format == win::cf::bitmap) {
        // Takes ownership before the call, so that the bitmap is released even when the clipboard
        // does not accept it. The metafile below is handled the same way.
        std::unique_ptr<gpi::Bitmap> b(static_cast<gpi::Bitmap*>(const_cast<void*>(source)));
        return win::setClipboardBitmap(std::move(b));
    }
    if (format == win::cf::metafile) {
        win::MetafilePtr m(static_cast<gpi::Metafile*>(const_cast<void*>(source)));
        return win::setClipboardMetafile(std::move(m));
    }
    return false;
}

// Writes bytes to a new exchange file whose path goes to `path`.
bool writeExchangeFile(char* path, const uint8_t* data, size_t n) {
    StreamFile stream{};
    if (!createClipboardFile(&stream, path)) {
        showMessage(ids::framework::fileNotWritten, 1, path);
        return false;
    }
    bool ok = n == 0 || writeBytes(&stream, data, static_cast<int32_t>(n));
    // Buffered bytes may not reach the disk until the file is closed, so that result counts too.
    // closeStream stands first in the condition so that it also runs after a failed write.
    ok = closeStream(&stream) && ok;
    if (!ok) {
        // The incomplete file is removed here, so a caller that gets false has nothing to delete.
        deleteFile(path);
        showMessage(ids::framework::fileNotWritten, 1, path);
    }
    return ok;
}

} // namespace

int16_t registerClipboardFormats() {
    // Private formats are found through their atoms, so both names must be added before data can
    // be put or read under them.
    addClipboardFormat(kClipMarkup);
    addClipboardFormat(kClipRtf);
    return 1;
}

void unregisterClipboardFormats() {
    removeClipboardFormat(kClipRtf);
    removeClipboardFormat(kClipMarkup);
}

uint32_t addClipboardFormat(const char* name) { return name ? win::addAtom(name) : 0; }

void removeClipboardFormat(const char* name) {
    uint32_t format = getClipboardFormat(name);
    // The numbers of the system formats, and 0 for an unknown name, lie below the first atom, so
    // they are passed over and just a registered name is released.
    if (format >= win::kFirstAtom) win::deleteAtom(format);
}

uint32_t getClipboardFormat(const char* name) {
    if (!name) return 0;
    // The system names stand for fixed numbers and are matched first. Other names are looked up
    // without being added, so an unregistered one gives 0.
    if (isName(name, kClipText)) return win::cf::text;
    if (isName(name, kClipMetafile)) return win::cf::metafile;
    if (isName(name, kClipBitmap)) return win::cf::bitmap;
    return win::findAtom(name);
}

std::string getClipboardFormatName(uint32_t format) {
    switch (format) {
        case win::cf::text: return kClipText;
        case win::cf::metafile: return kClipMetafile;
        case win::cf::bitmap: return kClipBitmap;
        default: return win::atomName(format);
    }
}

int16_t isClipboardFormatAvailable(const char* name) {
    uint32_t format = getClipboardFormat(name);
    return format != 0 && win::queryClipboardFormat(format) ? 1 : 0;
}

int16_t openClipboard() { return win::openClipboard(ownerWindow()) ? 1 : 0; }

void closeClipboard() { win::closeClipboard(); }

int16_t setClipboardOwner(ClipboardRenderer renderer, int16_t announceMask) {
    if (!renderer) {
        // Forgotten first, so that a request arriving while ownership is given up calls nothing.
        currentRenderer = nullptr;
        return win::setClipboardOwner(0) ? 1 : 0;
    }
    if (!win::openClipboard(ownerWindow())) return 0;
    // The previous renderer hears of the emptying before the new one is stored.
    win::emptyClipboard();
    currentRenderer = renderer;
    win::Hwnd owner = ownerWindow();
    const bool owned = owner != 0 && win::setClipboardOwner(owner);
    // An announced format has no data yet and depends on the owner window to render it, so nothing
    // is announced without ownership.
    if (owned) {
        if (announceMask & kAnnounceBitmap) win::announceClipboardFormat(win::cf::bitmap, win::ClipKind::handle);
        if (announceMask & kAnnounceMetafile) win::announceClipboardFormat(win::cf::metafile, win::ClipKind::handle);
        if (announceMask & kAnnounceText) win::announceClipboardFormat(win::cf::text, win::ClipKind::pointer);
    }
    win::closeClipboard();
    return owned ? 1 : 0;
}

// Opens and closes the clipboard itself, so it fails while the caller holds it open. The format is
// promised as bytes, which putClipboardData delivers once the renderer is asked.
int16_t offerClipboardFormat(const char* name) {
    uint32_t format = getClipboardFormat(name);
    if (format == 0 || !win::openClipboard(ownerWindow())) return 0;
    win::announceClipboardFormat(format, win::ClipKind::pointer);
    win::closeClipboard();
    return 1;
}

int16_t renderClipboard(int16_t reason, void* argument) {
    // The renderer is null until setClipboardOwner stores one and again after a call with null; a
    // request then passes without effect.
    if (currentRenderer) currentRenderer(reason, argument);
    return 1;
}

// For data given as bytes or as a file, the whole block is built in memory before the clipboard is
// touched, so a failed read or allocation leaves the old content in place.
int16_t putClipboardData(const char* name, int16_t flags, const void* source, int32_t length) {
    uint32_t format = getClipboardFormat(name);
    if (flags & kClipHandle) {
        // The clipboard owns the handle from here on, set or not.
        if (format == 0) {
            putHandle(0, source);
            return 0;
        }
        return putHandle(format, source) ? 1 : 0;
    }
    if (format == 0) return 0;
    const char* path = static_cast<const char*>(source);
    if (flags & kClipFile) {
        // The caller's length does not count for a file; the size on disk replaces it.
        length = 0;
        if (!getFileSize(path, &length)) {
            showMessage(ids::framework::fileNotOpened, 1, path);
            return 0;
        }
    }
    if (length < 0) return 0;
    // The prefix wins when both flags are given. Ten bytes of data make a block of 14 with the
    // prefix, the data starting at offset 4, or of 12 with kClipText0, whose closing zeros come
    // from makeBlock's zeroed memory.
    const int32_t extra = (flags & kClipLengthPrefix) ? 4 : (flags & kClipText0) ? 2 : 0;
    std::vector<uint8_t> block;
    if (!makeBlock(block, int64_t{length} + extra)) return 0;
    const int32_t at = (flags & kClipLengthPrefix) ? 4 : 0;
    if (flags & kClipFile) {
        // Once this has succeeded the source file is gone, even if the clipboard then cannot be
        // opened or refuses the block.
        if (!readWholeFile(path, block, at, length)) return 0;
    } else if (length > 0) {
        std::memcpy(block.data() + at, source, static_cast<size_t>(length));
    }
    // Fixed little-endian order, the one clipboardCountedBytes reads back.
    if (flags & kClipLengthPrefix) os::storeLe32(block.data(), static_cast<uint32_t>(length));
    // While a render request runs, the reader has the clipboard open and opening it again would
    // fail. With this flag the closing is also left to whoever opened it.
    if (flags & kClipIsOpen) return win::setClipboardBytes(format, std::move(block)) ? 1 : 0;
    // A clipboard that cannot be opened keeps nothing: that is a failure.
    if (!win::openClipboard(ownerWindow())) return 0;
    const bool set = win::setClipboardBytes(format, std::move(block));
    win::closeClipboard();
    return set ? 1 : 0;
}

bool clipboardCountedBytes(const ClipboardBlock& block, const uint8_t** data, int32_t* count) {
    if (!block.data || block.size < 4) return false;
    const auto n = static_cast<int32_t>(os::loadLe32(block.data));
    // The size is at least 4 here, so the subtraction stays at 0 or more. A block of 10 allows a
    // count of up to 6; a stored value above INT32_MAX shows up as negative. On refusal the
    // outputs are left unset.
    if (n < 0 || n > block.size - 4) return false;
    *data = block.data + 4;
    *count = n;
    return true;
}

int16_t getClipboardData(void* out, const char* name, int16_t flags) {
    uint32_t format = getClipboardFormat(name);
    win::ClipboardData data;
    if (format == 0) return 0;
    if (!win::queryClipboardData(format, &data)) {
        // Another program's content that could not come: the paste fails
        // with a word instead of silently.
        const win::ClipboardFetchFailure failure = win::lastClipboardFetchFailure();
        // Other reasons, such as a format that is simply absent, stay silent. The limit is shown
        // in units of 2^20 bytes.
        if (failure == win::ClipboardFetchFailure::tooLarge)
            showMessage(ids::framework::clipboardTooLarge, 1,
                        static_cast<int32_t>(win::kMaxForeignClipboardBytes >> 20));
        else if (failure == win::ClipboardFetchFailure::noMemory)
            showMessage(ids::framework::outOfMemory, 1);
        return 0;
    }
    auto* path = static_cast<char*>(out);
    // Metafiles and bitmaps come out as files whatever the flags say, so for these two formats out
    // must be a path buffer.
    if (format == win::cf::metafile) {
        if (!data.metafile) return 0;
        std::vector<uint8_t> bytes = gpi::metafileBytes(data.metafile);
        return writeExchangeFile(path, bytes.data(), bytes.size()) ? 1 : 0;
    }
    if (format == win::cf::bitmap) {
        if (!data.bitmap) return 0;
        StreamFile stream{};
        // Created and closed empty to reserve a fresh name; saveBitmapFile then writes to it by
        // path.
        if (!createClipboardFile(&stream, path)) {
            showMessage(ids::framework::fileNotWritten, 1, path);
            return 0;
        }
        closeStream(&stream);
        return saveBitmapFile(data.bitmap, path);
    }
    if (!data.bytes) return 0;
    ClipboardBlock block{data.bytes->data(), static_cast<int32_t>(data.bytes->size())};
    // Without kClipFile the caller gets a view of the clipboard's bytes, not a copy, with a prefix
    // or closing zeros still in it; clipboardCountedBytes takes the prefix off.
    if (!(flags & kClipFile)) {
        *static_cast<ClipboardBlock*>(out) = block;
        return 1;
    }
    const uint8_t* bytes = block.data;
    int32_t n = block.size;
    if (flags & kClipLengthPrefix) {
        // A count beyond the block is refused rather than read past its end.
        if (!clipboardCountedBytes(block, &bytes, &n)) return 0;
    } else if (flags & kClipText0) {
        // The search stops at the end of the block. A 12-byte block made from ten bytes of text
        // gives n = 10; a block without a zero is written whole.
        const void* zero = std::memchr(block.data, 0, static_cast<size_t>(block.size));
        if (zero) n = static_cast<int32_t>(static_cast<const uint8_t*>(zero) - block.data);
    }
    return writeExchangeFile(path, bytes, static_cast<size_t>(n)) ? 1 : 0;
}

int16_t createClipboardFile(StreamFile* stream, char* path) {
    char dir[kMaxPath];
    getTempDir(dir);
    // A failure names the directory in which the file was to be.
    std::strcpy(path, dir);
    // On success the directory in path is replaced by the path of the new file.
    return createTempStream(stream, dir, path);
}

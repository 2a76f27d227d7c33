// The clipboard's entries, its owner and delayed rendering, and the atom
// table. The X11 side (x11clipboard.cpp) is told when the content changes
// and asked for what another X client offers.
#include "platform/win/clipboard.h"

#include <algorithm>
#include <map>

#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/x11clipboard.h"

namespace win {

namespace {

struct AtomEntry {
    std::string name;
    int32_t references = 0;
};

// One format on the clipboard; without data it is only announced.
struct ClipEntry {
    uint32_t format = 0;
    ClipKind kind = ClipKind::none;
    bool hasData = false;
    std::vector<uint8_t> bytes;
    std::unique_ptr<gpi::Bitmap> bitmap;
    MetafilePtr metafile;
    bool foreign = false; // fetched from another X client for one reader
};

struct ClipboardState {
    bool open = false;
    Hwnd openedBy = 0;
    Hwnd owner = 0;
    std::vector<std::unique_ptr<ClipEntry>> entries; // kept in place: readers hold their bytes
    int32_t rendering = 0;                           // render requests under way
    bool changed = false;                            // emptied or set since the last close
    std::map<AtomId, AtomEntry> atoms;
    AtomId nextAtom = kFirstAtom;
};

// Global: the window system has one clipboard and one atom table, like the
// desktop it serves; reset when the window system ends.
ClipboardState clip;
// Global: why the last queryClipboardData fetched nothing from another client.
ClipboardFetchFailure fetchFailure = ClipboardFetchFailure::none;

ClipEntry* findEntry(uint32_t format) {
    for (auto& e : clip.entries)
        if (e->format == format && !e->foreign) return e.get();
    return nullptr;
}

// Whether the clipboard holds content of this program; without, it stands
// for what another X client offers.
bool hasOwnEntries() {
    return std::any_of(clip.entries.begin(), clip.entries.end(), [](const auto& e) { return !e->foreign; });
}

void dropForeignEntries(uint32_t format) {
    std::erase_if(clip.entries, [format](const auto& e) { return e->foreign && e->format == format; });
}

// Fetches another X client's text or bitmap as a foreign entry; null when
// nothing came.
ClipEntry* fetchForeign(uint32_t format) {
    dropForeignEntries(format);
    auto e = std::make_unique<ClipEntry>(ClipEntry{.format = format, .hasData = true, .foreign = true});
    if (format == cf::text && fetchX11Text(e->bytes)) {
        e->kind = ClipKind::pointer;
    } else if (format == cf::bitmap && (e->bitmap = fetchX11Bitmap())) {
        e->kind = ClipKind::handle;
    } else {
        fetchFailure = lastX11FetchFailure();
        return nullptr;
    }
    clip.entries.push_back(std::move(e));
    return clip.entries.back().get();
}

bool maySet(uint32_t format) { return format != 0 && (clip.open || clip.rendering > 0); }

ClipEntry& entryFor(uint32_t format) {
    dropForeignEntries(format);
    if (ClipEntry* e = findEntry(format)) {
        *e = ClipEntry{};
        e->format = format;
        return *e;
    }
    clip.entries.push_back(std::make_unique<ClipEntry>());
    clip.entries.back()->format = format;
    return *clip.entries.back();
}

void fill(const ClipEntry& e, ClipboardData* out) {
    out->kind = e.kind;
    out->bytes = e.kind == ClipKind::pointer ? &e.bytes : nullptr;
    out->bitmap = e.bitmap.get();
    out->metafile = e.metafile.get();
}

// Drops every entry; the owner hears of it.
void dropEntries() {
    Hwnd owner = clip.owner;
    clip.entries.clear();
    clip.owner = 0;
    if (owner && windowOf(owner)) sendMessage(owner, msg::destroyClipboard, 0, 0);
}

} // namespace

AtomId addAtom(std::string_view name) {
    if (name.empty()) return 0;
    for (auto& [atom, e] : clip.atoms)
        if (e.name == name) {
            ++e.references;
            return atom;
        }
    AtomId atom = clip.nextAtom++;
    clip.atoms[atom] = AtomEntry{std::string(name), 1};
    return atom;
}

AtomId findAtom(std::string_view name) {
    for (auto& [atom, e] : clip.atoms)
        if (e.name == name) return atom;
    return 0;
}

bool deleteAtom(AtomId atom) {
    auto it = clip.atoms.find(atom);
    if (it == clip.atoms.end()) return false;
    if (--it->second.references <= 0) clip.atoms.erase(it);
    return true;
}

std::string atomName(AtomId atom) {
    auto it = clip.atoms.find(atom);
    return it == clip.atoms.end() ? std::string() : it->second.name;
}

bool openClipboard(Hwnd hwnd) {
    if (clip.open) return false;
    clip.open = true;
    clip.openedBy = hwnd;
    clip.changed = false;
    return true;
}

bool closeClipboard() {
    if (!clip.open) return false;
    clip.open = false;
    clip.openedBy = 0;
    if (clip.changed) claimX11Clipboard();
    clip.changed = false;
    return true;
}

bool isClipboardOpen() { return clip.open; }

bool emptyClipboard() {
    if (!clip.open) return false;
    dropEntries();
    clip.changed = true;
    return true;
}

bool setClipboardOwner(Hwnd hwnd) {
    if (hwnd && !windowOf(hwnd)) return false;
    clip.owner = hwnd;
    return true;
}

Hwnd clipboardOwner() { return clip.owner; }

bool setClipboardBytes(uint32_t format, std::vector<uint8_t> block) {
    if (!maySet(format)) return false;
    ClipEntry& e = entryFor(format);
    e.kind = ClipKind::pointer;
    e.hasData = true;
    e.bytes = std::move(block);
    clip.changed = clip.changed || clip.open;
    return true;
}

bool setClipboardBitmap(std::unique_ptr<gpi::Bitmap> bitmap) {
    if (!bitmap || !maySet(cf::bitmap)) return false;
    ClipEntry& e = entryFor(cf::bitmap);
    e.kind = ClipKind::handle;
    e.hasData = true;
    e.bitmap = std::move(bitmap);
    clip.changed = clip.changed || clip.open;
    return true;
}

bool setClipboardMetafile(MetafilePtr metafile) {
    if (!metafile || !maySet(cf::metafile)) return false;
    ClipEntry& e = entryFor(cf::metafile);
    e.kind = ClipKind::handle;
    e.hasData = true;
    e.metafile = std::move(metafile);
    clip.changed = clip.changed || clip.open;
    return true;
}

bool announceClipboardFormat(uint32_t format, ClipKind kind) {
    if (!maySet(format) || kind == ClipKind::none) return false;
    ClipEntry& e = entryFor(format);
    e.kind = kind;
    clip.changed = clip.changed || clip.open;
    return true;
}

bool queryClipboardFormat(uint32_t format, ClipKind* kind) {
    if (format == 0) return false;
    if (const ClipEntry* e = findEntry(format)) {
        if (kind) *kind = e->kind;
        return true;
    }
    if (hasOwnEntries() || !x11OffersFormat(format)) return false;
    if (kind) *kind = format == cf::text ? ClipKind::pointer : ClipKind::handle;
    return true;
}

bool readClipboardEntry(uint32_t format, ClipboardData* out) {
    *out = ClipboardData{};
    ClipEntry* e = findEntry(format);
    if (!e) {
        if (hasOwnEntries() || !(e = fetchForeign(format))) return false;
        fill(*e, out);
        return true;
    }
    if (!e->hasData && clip.owner && windowOf(clip.owner)) {
        ++clip.rendering;
        sendMessage(clip.owner, msg::renderFormat, static_cast<MsgParam>(format), 0);
        --clip.rendering;
        e = findEntry(format);
    }
    if (!e || !e->hasData) return false;
    fill(*e, out);
    return true;
}

bool queryClipboardData(uint32_t format, ClipboardData* out) {
    fetchFailure = ClipboardFetchFailure::none;
    if (!clip.open) {
        *out = ClipboardData{};
        return false;
    }
    return readClipboardEntry(format, out);
}

ClipboardFetchFailure lastClipboardFetchFailure() { return fetchFailure; }

std::vector<uint32_t> clipboardFormats() {
    std::vector<uint32_t> formats;
    for (const auto& e : clip.entries)
        if (!e->foreign) formats.push_back(e->format);
    return formats;
}

void loseClipboardToX11() {
    // Another X client took the selection: our content is gone.
    dropEntries();
}

void renderAllClipboardFormats() {
    if (!clip.owner || !windowOf(clip.owner)) return;
    bool announced = std::any_of(clip.entries.begin(), clip.entries.end(), [](const auto& e) { return !e->hasData; });
    if (!announced) return;
    ++clip.rendering;
    sendMessage(clip.owner, msg::renderAllFormats, 0, 0);
    --clip.rendering;
}

void noteWindowDestroyedForClipboard(Hwnd hwnd) {
    if (hwnd != clip.owner) return;
    renderAllClipboardFormats();
    clip.owner = 0;
    // What the owner did not render cannot be rendered any more.
    std::erase_if(clip.entries, [](const auto& e) { return !e->hasData; });
}

void resetClipboard() { clip = ClipboardState{}; }

} // namespace win

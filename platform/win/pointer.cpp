// Pointer shapes: system pointers are numbers; own pointers keep their masks
// for the presenter.
#include "platform/win/pointer.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/win/internal.h"

namespace win {

namespace {

// Hands out numbers for bitmap pointers and tracks which pointer is current. createPointer copies
// the masks into a table under a fresh number from 0x1000 up, clear of the system range.
// setPointer accepts a system number or a table key and tells the presenter only on a change; the
// presenter gets the masks through pointerImage.
struct OwnPointer {
    PointerImage info;
    std::vector<uint8_t> image, mask;
};

std::map<Pointer, OwnPointer>& ownPointers() {
    static std::map<Pointer, OwnPointer> map;
    return map;
}

// Global: handles are unique in the window system.
Pointer nextPointer = 0x1000;

} // namespace

Pointer createPointer(int32_t w, int32_t h, int32_t hotX, int32_t hotY, std::span<const uint8_t> image,
                      std::span<const uint8_t> mask) {
    if (w <= 0 || h <= 0 || w > 256 || h > 256) return 0;
    // Rows round up to whole bytes: 9 x 16 pixels take 2 * 16 = 32 bytes per mask.
    size_t bytes = static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h);
    if (image.size() < bytes || mask.size() < bytes) return 0;
    OwnPointer p;
    p.image.assign(image.begin(), image.begin() + static_cast<long>(bytes));
    p.mask.assign(mask.begin(), mask.begin() + static_cast<long>(bytes));
    p.info = {w, h, std::clamp(hotX, 0, w - 1), std::clamp(hotY, 0, h - 1), {}, {}};
    Pointer id = nextPointer++;
    auto& stored = ownPointers()[id] = std::move(p);
    // The spans view the vectors inside the map node, which stays put as other pointers come and
    // go, so they hold until destroyPointer erases it.
    stored.info.image = stored.image;
    stored.info.mask = stored.mask;
    return id;
}

void destroyPointer(Pointer p) {
    // Switches away before the erase, so the current pointer is never a number without an entry.
    if (sys().pointer == p) setPointer(sptr::arrow);
    ownPointers().erase(p);
}

bool setPointer(Pointer p) {
    if (p == 0) return false;
    bool known = (p >= sptr::arrow && p <= sptr::last) || ownPointers().count(p);
    if (!known) return false;
    auto& s = sys();
    if (s.pointer == p) return true;
    s.pointer = p;
    if (s.presenter && s.presenter->showPointer) s.presenter->showPointer(p);
    return true;
}

Pointer queryPointer() { return sys().pointer; }

const PointerImage* pointerImage(Pointer p) {
    auto it = ownPointers().find(p);
    return it == ownPointers().end() ? nullptr : &it->second.info;
}

} // namespace win

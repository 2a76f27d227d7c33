// Pointer shapes: the table of shape numbers, the own pointers in the
// resource library ("POINTERS": tree 0 the drag image, trees 1 to 10 the
// pointers 1001 to 1010, each a box with the image and the mask as bitmap
// items, the image's position the hot spot) and the history of one shape.
#include "framework/windows/pointers.h"

#include <vector>

#include "framework/resources/formitem.h"
#include "framework/resources/reslib.h"

namespace {

constexpr const char* kPointerResource = "POINTERS";

struct PointerState {
    int16_t current = 0;
    int16_t previous = 0;
    win::Pointer kept0 = 0, kept9 = 0; // shapes 0 and 9, for the program's life
    win::Pointer temporary = 0;        // shapes 10 to 17, until the next shape
    win::Pointer lastSet = 0;
    int32_t loads = 0;
};
// Global: the mouse pointer is one for the whole program.
PointerState state;

win::Pointer systemPointerOf(int16_t shape) {
    switch (shape) {
        case 1: return win::sptr::wait;
        case 2: return win::sptr::text;
        case 3: return win::sptr::size;
        case 4: return win::sptr::move;
        case 5: return win::sptr::sizeNWSE;
        case 6: return win::sptr::sizeNESW;
        case 7: return win::sptr::sizeWE;
        case 8: return win::sptr::sizeNS;
        default: return 0;
    }
}

// The resource id of an own shape: 0 and unknown numbers 1003, 9 1001, 10
// 1002, 11 to 17 1004 to 1010.
int16_t ownPointerId(int16_t shape) {
    if (shape == 9) return 1001;
    if (shape == 10) return 1002;
    if (shape >= 11 && shape <= 17) return static_cast<int16_t>(1004 + shape - 11);
    return 1003;
}

// 16-bit image words (leftmost pixel in the highest bit) as rows of bytes.
std::vector<uint8_t> rowBytes(const QplImageData& image, int32_t width, int32_t height) {
    int32_t rowBytesOut = (width + 7) / 8;
    std::vector<uint8_t> out(static_cast<size_t>(rowBytesOut * height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t b = 0; b < rowBytesOut; ++b) {
            int32_t at = y * image.widthBytes + b;
            uint16_t word = image.bits[at / 2];
            out[static_cast<size_t>(y * rowBytesOut + b)] = static_cast<uint8_t>(at % 2 ? word & 0xFF : word >> 8);
        }
    return out;
}

} // namespace

win::Pointer loadOwnPointer(int16_t id) {
    int16_t tree = id == 1 ? 0 : static_cast<int16_t>(id - 1000);
    if (tree < 0 || tree > 10 || !findResLibEntry(kPointerResource)) return 0;
    QplFormItem* items = getResource(kPointerResource, tree);
    if (!items) return 0;
    win::Pointer p = 0;
    int16_t first = items[0].head;
    int16_t second = first > 0 ? items[first].next : -1;
    if (first > 0 && second > 0 && itemSubkind(items[first]) == itemImage && itemSubkind(items[second]) == itemImage) {
        auto* image = static_cast<QplImageData*>(items[first].data);
        auto* mask = static_cast<QplImageData*>(items[second].data);
        if (image && mask && image->bits && mask->bits && image->widthBytes == mask->widthBytes &&
            image->height == mask->height) {
            int32_t w = image->widthBytes * 8, h = image->height;
            p = win::createPointer(w, h, image->x, image->y, rowBytes(*image, w, h), rowBytes(*mask, w, h));
        }
    }
    releaseResource(kPointerResource);
    if (p) ++state.loads;
    return p;
}

win::Pointer setPointer(int16_t shape) {
    if (shape == state.current && state.lastSet && win::queryPointer() == state.lastSet) return state.lastSet;
    if (state.temporary) {
        win::destroyPointer(state.temporary);
        state.temporary = 0;
    }
    if (shape != state.current) {
        state.previous = state.current;
        state.current = shape;
    }
    win::Pointer p = systemPointerOf(shape);
    if (!p) {
        int16_t id = ownPointerId(shape);
        if (id == 1003) {
            if (!state.kept0) state.kept0 = loadOwnPointer(id);
            p = state.kept0;
        } else if (id == 1001) {
            if (!state.kept9) state.kept9 = loadOwnPointer(id);
            p = state.kept9;
        } else {
            p = state.temporary = loadOwnPointer(id);
        }
        if (!p) p = win::sptr::arrow;
    }
    win::setPointer(p);
    state.lastSet = p;
    return p;
}

win::Pointer restorePointer() { return setPointer(state.previous); }

int16_t currentPointerShape() { return state.current; }

int32_t countPointerLoads() { return state.loads; }

void resetPointers() {
    for (win::Pointer p : {state.kept0, state.kept9, state.temporary})
        if (p) win::destroyPointer(p);
    state = PointerState{};
}

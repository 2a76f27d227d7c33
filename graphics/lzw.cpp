// LZW compression of TIFF strips. The table maps (prefix code, next byte) to
// a code through open hashing, so each input byte costs one lookup.
#include "graphics/lzw.h"

#include <array>

namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstCode = 258;
constexpr uint32_t kTableLimit = 4096;
constexpr uint32_t kHashSize = 8192; // twice the codes, a power of two
constexpr uint32_t kEmpty = 0xFFFFFFFF;

// The state of one strip: the bit packer and the table of strings.
struct LzwStrip {
    std::vector<uint8_t>& out;
    uint32_t buffer = 0; // pending bits, right-aligned
    int bitCount = 0;
    int width = 9;
    uint32_t next = kFirstCode;
    std::array<uint32_t, kHashSize> keys; // (prefix << 8 | byte) + 1 when used
    std::array<uint16_t, kHashSize> codes;
};

void putCode(LzwStrip& s, uint32_t code) {
    s.buffer = (s.buffer << s.width) | code;
    s.bitCount += s.width;
    while (s.bitCount >= 8) {
        s.bitCount -= 8;
        s.out.push_back(static_cast<uint8_t>(s.buffer >> s.bitCount));
    }
    s.buffer &= (1u << s.bitCount) - 1;
}

void resetTable(LzwStrip& s) {
    s.keys.fill(kEmpty);
    s.next = kFirstCode;
    s.width = 9;
}

// The width grows when the next code needs it; a reader, one entry behind,
// grows one code early.
void countEntry(LzwStrip& s) {
    ++s.next;
    if (s.next == 512 || s.next == 1024 || s.next == 2048) ++s.width;
}

uint32_t slotOf(const LzwStrip& s, uint32_t key) {
    uint32_t slot = (key * 2654435761u) >> 19; // 13 bits
    while (s.keys[slot] != kEmpty && s.keys[slot] != key) slot = (slot + 1) & (kHashSize - 1);
    return slot;
}

} // namespace

void compressLzwStrip(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    LzwStrip s{out};
    resetTable(s);
    putCode(s, kClearCode);
    if (in.empty()) {
        putCode(s, kEndCode);
    } else {
        uint32_t prefix = in[0];
        for (size_t i = 1; i < in.size(); ++i) {
            const uint32_t key = (prefix << 8) | in[i];
            const uint32_t slot = slotOf(s, key);
            if (s.keys[slot] == key) {
                prefix = s.codes[slot];
                continue;
            }
            putCode(s, prefix);
            s.keys[slot] = key;
            s.codes[slot] = static_cast<uint16_t>(s.next);
            countEntry(s);
            if (s.next == kTableLimit) {
                putCode(s, kClearCode);
                resetTable(s);
            }
            prefix = in[i];
        }
        putCode(s, prefix);
        // A reader adds an entry for that last code too; the end code is
        // written in the width it then expects.
        if (s.next < kTableLimit - 1) countEntry(s);
        putCode(s, kEndCode);
    }
    if (s.bitCount > 0) out.push_back(static_cast<uint8_t>(s.buffer << (8 - s.bitCount)));
}

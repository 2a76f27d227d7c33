// Telling UTF-8 text files from single-byte ones, and reading UTF-8 into
// code page 850.
#include "io/table/textencoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/os/cp850.h"

namespace {

constexpr size_t kBlockBytes = 1 << 16;
constexpr unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
constexpr std::string_view kGreekMu = "\xCE\xBC";
constexpr char kMicroSign = '\xE6';

// Follows the bytes of a text through the sequences UTF-8 allows (no
// overlong forms, no surrogates, nothing beyond U+10FFFF).
struct Utf8Check {
    int need = 0;       // continuation bytes still to come
    uint8_t low = 0x80; // the range of the next continuation byte
    uint8_t high = 0xBF;
    bool multiByte = false; // a complete sequence of two or more bytes seen

    // false when the byte cannot stand here.
    bool take(uint8_t b) {
        if (need > 0) {
            if (b < low || b > high) return false;
            low = 0x80;
            high = 0xBF;
            if (--need == 0) multiByte = true;
            return true;
        }
        if (b < 0x80) return true;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b == 0xE0) {
            need = 2;
            low = 0xA0;
        } else if (b == 0xED) {
            need = 2;
            high = 0x9F;
        } else if (b >= 0xE1 && b <= 0xEF) {
            need = 2;
        } else if (b == 0xF0) {
            need = 3;
            low = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            need = 3;
        } else if (b == 0xF4) {
            need = 3;
            high = 0x8F;
        } else {
            return false;
        }
        return true;
    }
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

TextEncoding detectTextEncoding(std::FILE* file) {
    TextEncoding found;
    const long start = std::ftell(file);
    if (start < 0) return found;
    std::vector<unsigned char> block(kBlockBytes);
    size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got >= sizeof kMark && std::memcmp(block.data(), kMark, sizeof kMark) == 0) {
        found.utf8 = true;
        found.markBytes = sizeof kMark;
    } else {
        Utf8Check check;
        bool valid = true;
        while (valid && got > 0) {
            for (size_t i = 0; i < got;) {
                // Between sequences, eight plain ASCII bytes at a time.
                if (check.need == 0 && i + 8 <= got) {
                    uint64_t eight = 0;
                    std::memcpy(&eight, block.data() + i, 8);
                    if ((eight & 0x8080808080808080u) == 0) {
                        i += 8;
                        continue;
                    }
                }
                if (!check.take(block[i++])) {
                    valid = false;
                    break;
                }
            }
            if (valid) got = std::fread(block.data(), 1, block.size(), file);
        }
        // A sequence cut by the end of the file is no UTF-8 either.
        found.utf8 = valid && check.multiByte && check.need == 0;
    }
    std::clearerr(file);
    std::fseek(file, start, SEEK_SET);
    return found;
}

bool startsWithByteOrderMark(std::FILE* file) {
    const long start = std::ftell(file);
    if (start < 0) return false;
    unsigned char first[sizeof kMark] = {};
    const bool marked =
        std::fread(first, 1, sizeof first, file) == sizeof first && std::memcmp(first, kMark, sizeof kMark) == 0;
    std::clearerr(file);
    std::fseek(file, start, SEEK_SET);
    return marked;
}

namespace {

void decodeInto(std::string_view in, std::string* out, bool* replaced) {
    out->clear();
    std::string part;
    size_t from = 0;
    for (;;) {
        const size_t mu = in.find(kGreekMu, from);
        const std::string_view piece = in.substr(from, mu == std::string_view::npos ? mu : mu - from);
        if (!os::utf8ToCp850(piece, part)) *replaced = true;
        out->append(part);
        if (mu == std::string_view::npos) break;
        *out += kMicroSign;
        from = mu + kGreekMu.size();
    }
}

} // namespace

void decodeUtf8Text(char* text, int32_t* length, std::string* scratch, bool* replaced) {
    const std::string_view in(text, static_cast<size_t>(*length));
    if (isAscii(in)) return;
    decodeInto(in, scratch, replaced);
    // Code page 850 never takes more bytes than UTF-8.
    std::memcpy(text, scratch->data(), scratch->size());
    *length = static_cast<int32_t>(scratch->size());
}

void decodeUtf8Text(std::string* text, std::string* scratch, bool* replaced) {
    if (isAscii(*text)) return;
    decodeInto(*text, scratch, replaced);
    text->swap(*scratch);
}

// Telling UTF-8 text files from single-byte ones, and UTF-8 read into code
// page 850.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "io/table/textencoding.h"
#include "tests/io/table/scratchfile.h"

namespace textencoding_test {

namespace {

// The encoding of a file with these bytes, and whether the file was left
// at the position it was given at.
TextEncoding detected(const std::string& bytes, long from = 0, bool* positionKept = nullptr) {
    const std::string path = writeScratchText(bytes);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::fseek(f, from, SEEK_SET);
    const TextEncoding found = detectTextEncoding(f);
    if (positionKept) *positionKept = std::ftell(f) == from;
    std::fclose(f);
    std::remove(path.c_str());
    return found;
}

} // namespace

TEST(TextEncoding, DetectsUtf8OnlyWhereEveryHighByteBelongsToAValidSequence) {
    const std::string far(200000, 'a'); // beyond the first block read
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
        int32_t markBytes;
    } cases[] = {
        {"ASCII alone", "Name;Wert\n1;2\n", false, 0},
        {"empty", "", false, 0},
        {"two-byte letters",
         "Gr\xc3\xb6\xc3\x9f"
         "e\n",
         true, 0},
        {"three and four bytes", "\xe2\x82\xac \xf0\x9f\x98\x80\n", true, 0},
        {"byte order mark", "\xef\xbb\xbfx\n", true, 3},
        {"mark and single bytes later", "\xef\xbb\xbf\xe4\n", true, 3},
        {"code page 850", "Gr\x94\xe1\n", false, 0},
        {"valid, then a lone byte", "\xc3\xa4 \xe4", false, 0},
        {"overlong slash", "\xc0\xaf", false, 0},
        {"overlong three bytes", "\xe0\x80\xaf", false, 0},
        {"surrogate", "\xed\xa0\x80", false, 0},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false, 0},
        {"continuation without lead", "a\x80", false, 0},
        {"cut by the end", "\xc3\xa4\xe2\x82", false, 0},
        {"letters far into the file", far + "\xc3\xa4", true, 0},
        {"a fault far into the file", "\xc3\xa4" + far + "\xe4", false, 0},
        // A sequence across the border of two blocks of 64 KiB.
        {"sequence across blocks", std::string(65535, 'a') + "\xc3\xa4", true, 0},
        // Plain bytes are passed over eight at a time: a high byte at any
        // place of such a group, and sequences that straddle two, are seen
        // (a valid letter first, so that a byte passed over would make UTF-8).
        {"lone byte inside a group",
         "\xc3\xa4"
         "abcdefghijk\x80mnopqrstuvw",
         false, 0},
        {"lone byte in the short tail",
         "\xc3\xa4"
         "abcdefghijklmnop\xe4",
         false, 0},
        {"sequence across groups", "abcdef\xe2\x82\xacghijklmnopq", true, 0},
        {"sequence ending a group", "abcde\xe2\x82\xacghijklmnopq\xc3", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextEncoding found = detected(c.bytes);
        EXPECT_EQ(found.utf8, c.utf8);
        EXPECT_EQ(found.markBytes, c.markBytes);
    }
}

TEST(TextEncoding, DetectionStartsAndEndsAtTheGivenPosition) {
    bool kept = false;
    // The invalid byte lies before the position: what follows is UTF-8.
    const TextEncoding found = detected("\xe4\n\xc3\xa4\n", 2, &kept);
    EXPECT_TRUE(found.utf8);
    EXPECT_TRUE(kept);
}

TEST(TextEncoding, DecodesIntoCodePage850) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp850;
        bool replaced;
    } cases[] = {
        {"ASCII", "a/b;1", "a/b;1", false},
        {"German letters", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\x84", "\x84\x94\x81\xe1\x82\x8e", false},
        {"micro sign", "\xc2\xb5m", "\xe6m", false},
        {"Greek mu, the same letter", "\xce\xbcm \xce\xbc", "\xe6m \xe6", false},
        {"box drawing", "\xe2\x94\x82", "\xb3", false},
        {"euro sign", "\xe2\x82\xac 5", "? 5", true},
        {"Greek alpha", "\xce\xb1\xce\xbc", "?\xe6", true},
        {"malformed bytes", "a\xc3", "a?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.utf8, scratch;
        bool replaced = false;
        decodeUtf8Text(&text, &scratch, &replaced);
        EXPECT_EQ(text, c.cp850);
        EXPECT_EQ(replaced, c.replaced);
        // The same in place in a line buffer.
        std::string buffer = c.utf8;
        auto length = static_cast<int32_t>(buffer.size());
        replaced = false;
        decodeUtf8Text(buffer.data(), &length, &scratch, &replaced);
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(length)), c.cp850);
        EXPECT_EQ(replaced, c.replaced);
    }
}

} // namespace textencoding_test

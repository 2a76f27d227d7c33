/*
 * Checks the byte layout of symbol library descriptors in both directions. makeDescriptor builds
 * the bytes independently of the encoder, so decodeSymbolLibrary is tested against fixed fields
 * and not just against encodeSymbolLibrary. Two layouts are read, QSL1 with a folder field of 256
 * bytes and QSL2 with 1024, while writing gives the 1124 bytes of QSL2. Decoding the written bytes
 * again shows that nothing shifts between the two directions.
 */
#include "shell/libraries/symbollibraryfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A descriptor as an older program wrote it, field by field.
std::vector<uint8_t> makeDescriptor(const char* tag, const std::string& name, const std::string& folder,
                                    size_t folderSize, std::initializer_list<int32_t> rect) {
    std::vector<uint8_t> out(tag, tag + 4);
    std::vector<uint8_t> field(80, 0);
    // memcpy checks nothing: a name may have at most 80 bytes and a folder at most folderSize.
    // Text that fills its field leaves no terminating zero, which a later test relies on.
    std::memcpy(field.data(), name.data(), name.size());
    out.insert(out.end(), field.begin(), field.end());
    field.assign(folderSize, 0);
    std::memcpy(field.data(), folder.data(), folder.size());
    out.insert(out.end(), field.begin(), field.end());
    // Low byte first: -20 is 0xFFFFFFEC and goes out as EC FF FF FF. The cast to unsigned makes
    // the shift work on plain bits.
    for (int32_t v : rect)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}

TEST(SymbolLibraryFile, FoldersAreReadAsAbsoluteOrBelowTheProgramDirectory) {
    // A stored path counts as absolute when it starts with a slash or with a drive letter and
    // colon; the drive is dropped and backslashes become slashes. Other paths go below the base
    // directory, and a folder read as relative is written without that base again.
    struct Case {
        const char* stored;
        const char* folder;
        bool relative;
        const char* written; // folder field after writing back
    } cases[] = {
        {"SYMBOL3", "/opt/qavo/SYMBOL3", true, "SYMBOL3"},
        // A relative folder of several components is written back whole.
        {"libs\\Pfeile/SYM", "/opt/qavo/libs/Pfeile/SYM", true, "libs/Pfeile/SYM"},
        {"/home/ann/Symbole äö", "/home/ann/Symbole äö", false, "/home/ann/Symbole äö"},
        {"C:\\QAVO\\SYMBOL0", "/QAVO/SYMBOL0", false, "/QAVO/SYMBOL0"},
        {"D:SYMS", "/SYMS", false, "/SYMS"},
        // A colon after anything but a drive letter belongs to the name.
        {"/:data", "/:data", false, "/:data"},
        {"::x", "/opt/qavo/::x", true, "::x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto bytes = makeDescriptor("QSL2", "Pfeile", c.stored, 1024, {10, -20, 300, 400});
        auto library = decodeSymbolLibrary(bytes, "/opt/qavo");
        ASSERT_TRUE(library);
        EXPECT_EQ(library->name, "Pfeile");
        EXPECT_EQ(library->folder, c.folder);
        EXPECT_EQ(library->relative, c.relative);
        EXPECT_EQ(library->x, 10);
        EXPECT_EQ(library->y, -20);
        EXPECT_EQ(library->width, 300);
        EXPECT_EQ(library->height, 400);
        auto written = encodeSymbolLibrary(*library);
        ASSERT_EQ(written.size(), 1124u);
        // The folder field starts after 4 bytes of tag and 80 of name; the string ends at its
        // first zero.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data() + 84)), c.written);
    }
}

TEST(SymbolLibraryFile, OldLayoutIsReadWithItsShortFolderAndWrittenInTheNewOne) {
    auto bytes = makeDescriptor("QSL1", "Old", "SYMBOL1", 256, {1, 2, 3, 4});
    ASSERT_EQ(bytes.size(), 356u);
    // The base ends in a slash here; the joined path must not get a second one.
    auto library = decodeSymbolLibrary(bytes, "/p/");
    ASSERT_TRUE(library);
    EXPECT_EQ(library->folder, "/p/SYMBOL1");
    EXPECT_EQ(library->height, 4);
    auto written = encodeSymbolLibrary(*library);
    ASSERT_EQ(written.size(), 1124u);
    EXPECT_EQ(std::memcmp(written.data(), "QSL2", 4), 0);
    auto again = decodeSymbolLibrary(written, "/p/");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->folder, "/p/SYMBOL1");
    EXPECT_EQ(again->x, 1);
    EXPECT_EQ(again->height, 4);
}

TEST(SymbolLibraryFile, ShortFilesAreDamaged) {
    auto full = makeDescriptor("QSL2", "N", "F", 1024, {0, 0, 0, 0});
    auto old = makeDescriptor("QSL1", "N", "F", 256, {0, 0, 0, 0});
    // One byte less than 1124 or 356 is already refused; three bytes do not even hold the tag.
    EXPECT_FALSE(decodeSymbolLibrary(std::span(full).first(full.size() - 1), "/p"));
    EXPECT_FALSE(decodeSymbolLibrary(std::span(old).first(old.size() - 1), "/p"));
    EXPECT_FALSE(decodeSymbolLibrary(std::span(full).first(3), "/p"));
}

// Only the two known tags are read; any other is refused whatever its size.
TEST(SymbolLibraryFile, UnknownTagsAreRefused) {
    for (const char* tag : {"QSL7", "QSL3", "XXXX", "qsl2", "\0\0\0\0"}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(decodeSymbolLibrary(makeDescriptor(tag, "N", "F", 1024, {0, 0, 0, 0}), "/p"));
        EXPECT_FALSE(decodeSymbolLibrary(makeDescriptor(tag, "N", "F", 256, {0, 0, 0, 0}), "/p"));
    }
    // The same fields with a known tag are read, so the refusals above come from the tag alone.
    EXPECT_TRUE(decodeSymbolLibrary(makeDescriptor("QSL2", "N", "F", 1024, {0, 0, 0, 0}), "/p"));
    EXPECT_TRUE(decodeSymbolLibrary(makeDescriptor("QSL1", "N", "F", 256, {0, 0, 0, 0}), "/p"));
}

TEST(SymbolLibraryFile, OverlongTextKeepsItsTerminatingZero) {
    SymbolLibrary library;
    library.name = std::string(200, 'n');
    library.folder = "/" + std::string(2000, 'f');
    auto written = encodeSymbolLibrary(library);
    ASSERT_EQ(written.size(), 1124u);
    auto back = decodeSymbolLibrary(written, "/p");
    ASSERT_TRUE(back);
    // One byte of each field stays zero: 79 of 80 are left for the name and 1023 of 1024 for the
    // folder, its slash included.
    EXPECT_EQ(back->name, std::string(79, 'n'));
    EXPECT_EQ(back->folder.size(), 1023u);
}

// Fields without their terminating zero: a name is cut to what a field
// stores, so that it writes back as it reads; a folder is refused, as no cut
// of it names the folder.
TEST(SymbolLibraryFile, FieldsThatFillTheirWholeSize) {
    const std::string name(80, 'n');
    for (const auto& [tag, folderSize] : {std::pair{"QSL2", size_t{1024}}, std::pair{"QSL1", size_t{256}}}) {
        SCOPED_TRACE(tag);
        auto library = decodeSymbolLibrary(makeDescriptor(tag, name, "/F", folderSize, {1, 2, 3, 4}), "/p");
        ASSERT_TRUE(library);
        EXPECT_EQ(library->name, std::string(79, 'n'));
        auto again = decodeSymbolLibrary(encodeSymbolLibrary(*library), "/p");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->name, library->name);
        // A slash and folderSize - 1 letters fill the field to the last byte; with one letter
        // less, as below, a zero still fits and the folder is read.
        EXPECT_FALSE(decodeSymbolLibrary(
            makeDescriptor(tag, "N", "/" + std::string(folderSize - 1, 'f'), folderSize, {0, 0, 0, 0}), "/p"));
        EXPECT_TRUE(decodeSymbolLibrary(
            makeDescriptor(tag, "N", "/" + std::string(folderSize - 2, 'f'), folderSize, {0, 0, 0, 0}), "/p"));
    }
}

} // namespace

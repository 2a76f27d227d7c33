// The resource compiler: source format, binary layout, dump and round trip.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tools/qrc/qrcmodel.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> compile(const std::string& source) {
    qrc::Library lib;
    qrc::parseSource(source, "test.txt", lib);
    return qrc::writeLibrary(lib);
}

std::string dump(const std::vector<uint8_t>& bytes) { return qrc::dumpLibrary(qrc::readLibrary(bytes)); }

uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t read16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A source in the form the dumper prints, so that the dump must equal it.
const char* const kCanonical = R"(strings 0x1234
0x0000 "first"
0x0002 "Maß \"quoted\" \\ \x01"

resource RSCTEST
version 3
tree
item kind=0 sub=20 x=0 y=0 w=40 h=12 value=0x21100
  item kind=17 sub=20 x=3+2 y=1-1 w=10 h=2
    item kind=0 sub=28 x=1 y=0 w=5 h=1 text="Name:"
  item kind=0 sub=29 flags=0x0008 x=12 y=1 w=20 h=1 text="abc" tmpl="____" valid="XXXX" font=5 just=2
  item kind=18 sub=26 flags=0x0007 state=0x0080 x=30 y=10 w=8 h=1 text="OK"
  item kind=0 sub=23 x=2 y=8 w=2 h=2 bits=FFFF0001 wbytes=2 height=2 bcolour=1
  item kind=0 sub=31 x=2 y=9 w=4 h=2 mask=FFFF8001 data=00007FFE text="Icon" ichar=65 iw=16 ih=2 tw=4 th=1
tree
item kind=0 sub=20 x=0 y=0 w=10 h=5
  item kind=0 sub=28 x=1 y=1 w=8 h=1 text="second tree"

)";

} // namespace

TEST(Qrc, DumpPrintsTheSourceBackAndRecompilesToTheSameBytes) {
    std::vector<uint8_t> bytes = compile(kCanonical);
    EXPECT_EQ(dump(bytes), kCanonical);
    EXPECT_EQ(compile(dump(bytes)), bytes);
}

TEST(Qrc, WritesTheDirectoryAndStringTableLayout) {
    std::vector<uint8_t> b = compile("strings 0x07B4\n0x0000 \"ab\"\n0x0001 \"c\"\nstrings 0x0001\n0x0000 \"\"\n");
    EXPECT_EQ(read16(b, 4), 2);
    size_t dataStart = 6 + 32 * 2;
    // Entry 0: "QSTR", size 4*2 + 3 + 2, offset 0, group, count 2.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[6])), "QSTR");
    EXPECT_EQ(read32(b, 6 + 18), 13u);
    EXPECT_EQ(read32(b, 6 + 22), 0u);
    EXPECT_EQ(read32(b, 6 + 26), 0x07B4u);
    EXPECT_EQ(read16(b, 6 + 30), 2);
    EXPECT_EQ(read32(b, dataStart), 0u);
    EXPECT_EQ(read32(b, dataStart + 4), 3u); // counted from the end of the offsets
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[dataStart + 8])), "ab");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[dataStart + 11])), "c");
    // Entry 1 follows the first entry's data.
    EXPECT_EQ(read32(b, 6 + 32 + 22), 13u);
    EXPECT_EQ(read32(b, 6 + 32 + 26), 1u);
    EXPECT_EQ(b.size(), dataStart + 13 + 4 + 1);
}

TEST(Qrc, WritesTheTemplateLayout) {
    std::vector<uint8_t> b = compile(kCanonical);
    size_t n = read16(b, 4);
    size_t at = 6 + 32 * n + read32(b, 6 + 32 + 22); // RSCTEST is the second entry
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&b[6 + 32])), "RSCTEST");
    EXPECT_EQ(read16(b, at), 3);      // version
    EXPECT_EQ(read16(b, at + 2), 36); // items follow the header
    EXPECT_EQ(read16(b, at + 20), 9); // items
    EXPECT_EQ(read16(b, at + 22), 2); // trees
    EXPECT_EQ(read16(b, at + 24), 1); // text records
    EXPECT_EQ(read16(b, at + 26), 1); // icons
    EXPECT_EQ(read16(b, at + 28), 1); // bitmaps
    uint16_t total = read16(b, at + 34);
    EXPECT_EQ(read32(b, 6 + 32 + 18), total);
    EXPECT_EQ(total % 2, 0);
    // Item 1: next 3, first and last child 2, kind 17 subkind 20, x 3 cells + 2 pixels, y 1 cell - 1 pixel.
    size_t item1 = at + 36 + 24;
    EXPECT_EQ(read16(b, item1), 3);
    EXPECT_EQ(read16(b, item1 + 2), 2);
    EXPECT_EQ(read16(b, item1 + 4), 2);
    EXPECT_EQ(read16(b, item1 + 6), 0x1114);
    EXPECT_EQ(read16(b, item1 + 16), 0x0203);
    EXPECT_EQ(read16(b, item1 + 18), 0xFF01);
    // Tree 1's root is item 7, and its child links are relative to it.
    size_t trees = at + read16(b, at + 18);
    EXPECT_EQ(read32(b, trees), 36u);
    EXPECT_EQ(read32(b, trees + 4), 36u + 24 * 7);
    EXPECT_EQ(read16(b, at + 36 + 24 * 7 + 2), 1);
    // Image words are big-endian.
    size_t image1 = at + read16(b, at + 14);
    EXPECT_EQ(b[image1], 0xFF);
    EXPECT_EQ(b[image1 + 2], 0x00);
    EXPECT_EQ(b[image1 + 3], 0x01);
}

// A menu tree whose item indices are command ids: at= places items, the
// others take the free indices, and the library keeps the indices.
TEST(Qrc, PlacedItemsKeepTheirIndicesThroughTheLibrary) {
    const char* source = R"(resource SG
tree
item kind=0 sub=20 x=0 y=0 w=0 h=0
  item kind=0 sub=20 x=0 y=0 w=0 h=0
    item at=5 kind=0 sub=28 x=0 y=0 w=0 h=0 text="five"
    item kind=0 sub=28 x=0 y=0 w=0 h=0 text="two"
  item kind=0 sub=20 x=0 y=0 w=0 h=0
    item at=4 kind=0 sub=28 x=0 y=0 w=0 h=0 text="four"
)";
    qrc::Library lib;
    qrc::parseSource(source, "test.txt", lib);
    const qrc::Tree& t = lib.resources[0].trees[0];
    ASSERT_EQ(t.items.size(), 6u);
    EXPECT_EQ(t.items[5].text, "five");
    EXPECT_EQ(t.items[2].text, "two");
    EXPECT_EQ(t.items[4].text, "four");
    EXPECT_EQ(t.items[1].head, 5);
    EXPECT_EQ(t.items[5].next, 2);
    EXPECT_EQ(t.items[2].next, 1);
    EXPECT_EQ(t.items[1].next, 3);
    EXPECT_EQ(t.items[3].head, 4);
    std::vector<uint8_t> bytes = qrc::writeLibrary(lib);
    qrc::Library back = qrc::readLibrary(bytes);
    EXPECT_EQ(back.resources[0].trees[0].items[5].text, "five");
    EXPECT_EQ(back.resources[0].trees[0].items[4].text, "four");
    std::string d = dump(bytes);
    EXPECT_NE(d.find("item at=5 kind=0 sub=28"), std::string::npos) << d;
    EXPECT_EQ(compile(d), bytes);
}

TEST(Qrc, ReportsSourceErrorsWithTheirLine) {
    struct Case {
        std::string source;
        const char* message;
    } cases[] = {
        {"strings 0x10\n0x0001 \"a\"\n0x0001 \"b\"\n", "test.txt:3: index defined twice"},
        {"strings 0x10\n0x0001 \"\xE2\x82\xAC\"\n", "test.txt:2: text has a character outside code page 850"},
        {"strings 0x10\n0x0001 \"open\n", "test.txt:2: unterminated text"},
        {"resource R\nitem kind=0\n", "test.txt:2: item outside a tree"},
        {"resource R\ntree\nitem kind=0\n    item kind=0\n", "test.txt:4: item has no parent"},
        {"resource R\ntree\nitem kind=0\nitem kind=0\n", "test.txt:4: item has no parent"},
        {"resource R\ntree\nitem kind=0\n   item kind=0\n", "test.txt:4: indent by two blanks per level"},
        {"resource R\ntree\nitem colour=3\n", "test.txt:3: unknown attribute: colour"},
        {"resource R\ntree\nitem x=256\n", "test.txt:3: out of range: 256"},
        {"resource R\ntree\nitem x=1+200\n", "test.txt:3: out of range: +200"},
        {"resource R\ntree\nitem sub=23 bits=FFFF wbytes=2 height=2\n", "test.txt:3: too few bits"},
        // Words past the size would be lost in the library.
        {"resource R\ntree\nitem sub=23 bits=FF01\n", "test.txt:3: more bits than wbytes x height"},
        {"resource R\ntree\nitem sub=23 bits=FFFF0001 wbytes=1 height=1\n",
         "test.txt:3: more bits than wbytes x height"},
        {"resource R\ntree\nitem sub=31 mask=FFFF0000 data=FFFF iw=16 ih=1\n",
         "test.txt:3: more icon words than iw x ih"},
        {"resource TOOLONGNAME\n", "test.txt:1: bad resource name: TOOLONGNAME"},
        {"resource R\nresource R\n", "test.txt:2: resource defined twice: R"},
        {"bogus\n", "test.txt:1: unexpected line"},
        // What the program's library reader refuses is refused here.
        {"resource R\ntree\n", "test.txt:2: empty tree"},
        {"resource R\ntree\ntree\nitem kind=0\n", "test.txt:2: empty tree"},
        {"resource R\ntree\nitem kind=0\ntree\n\nresource S\n", "test.txt:4: empty tree"},
        {"resource R\ntree\n# nothing\nstrings 0x10\n", "test.txt:2: empty tree"},
        {"strings 0x10\n0x0001 \"a\\x00b\"\n", "test.txt:2: a text cannot hold a NUL byte"},
        {std::string("strings 0x10\n0x0001 \"a\0b\"\n", 23), "test.txt:2: a text cannot hold a NUL byte"},
        {"resource R\ntree\nitem sub=31 iw=-16 ih=2\n", "test.txt:3: out of range: -16"},
        {"resource \"R\" x\n", "test.txt:1: text after the quoted name"},
        {"resource \"\"\n", "test.txt:1: bad resource name: \"\""},
        {"strings 0x10\n0x7FFF \"x\"\n", "test.txt:2: out of range: 0x7FFF"},
        {"resource R\ntree\nitem\n  item at=2\n", "test.txt:2: at=2 leaves a gap: the tree has 2 items"},
        {"resource R\ntree\nitem\n  item at=1\n  item at=1\n", "test.txt:2: at=1 given twice"},
        {"resource R\ntree\nitem at=1\n  item at=0\n", "test.txt:2: the root of a tree must be item 0"},
        // Names of groups and texts.
        {"strings 0x10\n0x0001 name \"a\"\n", "test.txt:2: a named text needs a named group: strings 0x0010 NAME"},
        {"strings 0x10 g\n0x0001 a \"x\"\n0x0002 a \"y\"\n", "test.txt:3: name given twice in the group: a"},
        {"strings 0x10 g\n0x0001 a \"x\"\nstrings 0x11 h\nstrings 0x10 g\n0x0002 a \"y\"\n",
         "test.txt:5: name given twice in the group: a"},
        {"strings 0x10 g\nstrings 0x11 g\n", "test.txt:2: group name g is taken by group 0x0010"},
        {"strings 0x10 g\nstrings 0x10 h\n", "test.txt:2: group 0x0010 is named g elsewhere"},
        {"strings 0x10 g\nstrings 0x10\n", "test.txt:2: group 0x0010 is named g elsewhere"},
        {"strings 0x10\nstrings 0x10 g\n", "test.txt:2: group 0x0010 has no name elsewhere"},
        {"strings 0x10 g h\n", "test.txt:1: text after the group name"},
        {"strings 0x10 g-h\n", "test.txt:1: bad group name: g-h"},
        {"strings 0x10 namespace\n", "test.txt:1: bad group name: namespace"},
        {"strings 0x10 g\n0x0001 delete \"x\"\n", "test.txt:2: bad text name: delete"},
        {"strings 0x10 g\n0x0001 1st \"x\"\n", "test.txt:2: bad text name: 1st"},
        {"strings 0x10 g\n0x0001 _x \"x\"\n", "test.txt:2: bad text name: _x"},
        {"strings 0x10 g\n0x0001 na\xC3\xAFve \"x\"\n", "test.txt:2: bad text name: na\xC3\xAFve"},
        {"strings 0x10 g\n0x0001 a \"\"\n", "test.txt:2: a named text is empty: a"},
        {"strings 0x10 g\n0x0001 a\n", "test.txt:2: expected a quoted text"},
        {"strings 0x10 g\n0x0001 a b \"x\"\n", "test.txt:2: expected a quoted text"},
    };
    for (const Case& c : cases) {
        try {
            compile(c.source);
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const qrc::QrcError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Qrc, TreesNestedDeeperThanTheReaderTakesAreRefused) {
    std::string source = "resource R\ntree\n";
    for (int depth = 0; depth <= 64; ++depth) source += std::string(2 * depth, ' ') + "item kind=0\n";
    std::vector<uint8_t> bytes = compile(source); // 64 levels below the root: the reader's limit
    EXPECT_EQ(compile(dump(bytes)), bytes);
    source += std::string(2 * 65, ' ') + "item kind=0\n";
    try {
        compile(source);
        ADD_FAILURE() << "accepted 65 levels";
    } catch (const qrc::QrcError& e) {
        EXPECT_EQ(std::string(e.what()), "test.txt:68: item nested deeper than 64 levels");
    }
}

// Names and texts that the dump once lost: a resource name with a leading
// blank or a line break, and empty texts at the end of a table.
TEST(Qrc, DumpAndCompileRoundTripByteForByte) {
    const char* sources[] = {
        "resource \" LEAD\"\ntree\nitem kind=0\n",          "resource \"A\\x0AB\"\ntree\nitem kind=0\n",
        "resource \"\\\"Q\"\ntree\nitem kind=0\n",          "resource \"\xC3\x84RGER\"\ntree\nitem kind=0\n",
        "strings 0x10\n0x0001 \"a\"\n0x0004 \"\"\n",        "strings 0x10\n0x0000 \"\"\n",
        "strings 0x10\n\nstrings 0x10\n0x0002 \"again\"\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        std::vector<uint8_t> bytes = compile(source);
        const std::string text = dump(bytes);
        EXPECT_EQ(compile(text), bytes) << text;
        EXPECT_EQ(dump(compile(text)), text);
    }
    // The names arrive whole.
    qrc::Library lib = qrc::readLibrary(compile(sources[0]));
    EXPECT_EQ(lib.resources[0].name, " LEAD");
    lib = qrc::readLibrary(compile(sources[1]));
    EXPECT_EQ(lib.resources[0].name, "A\nB");
    lib = qrc::readLibrary(compile(sources[4]));
    EXPECT_EQ(lib.tables[0].texts.size(), 5u);
}

// Names live in the sources and the header, not in the library: a dump takes
// them back from the sources, and prints and recompiles without them too.
TEST(Qrc, NamesOfTextsComeBackInTheDumpAndMakeTheHeader) {
    const char* const named = R"(strings 0x07B4 framework
0x0000 outOfMemory "Out of memory!"
0x0001 "not named"
0x0005 readOnly "read-only"

strings 0x04D2 table
0x0004 tooLarge "too large"

strings 0x0012
0x0001 "a group without names"

strings 0x07B4 framework
0x0100 later "a second section of the group"

)";
    qrc::Library source;
    qrc::parseSource(named, "named.txt", source);
    std::vector<uint8_t> bytes = qrc::writeLibrary(source);
    EXPECT_EQ(qrc::dumpLibrary(source), named);

    qrc::Library back = qrc::readLibrary(bytes);
    qrc::takeNames(back, source);
    EXPECT_EQ(qrc::dumpLibrary(back), named);
    // Without the sources the dump has no names, and still the same bytes.
    EXPECT_EQ(dump(bytes).find("outOfMemory"), std::string::npos);
    EXPECT_EQ(compile(dump(bytes)), bytes);
    // Names do not change the library.
    EXPECT_EQ(compile(dump(bytes)), compile(named));

    const std::string header = std::string(R"(// The identifiers of the texts of the resource library that the code
// names, as ids::<group>::<text>. Written by qrc from the sources in
// resources/ at build time: change those, not this file.
#pragma once
)") + "#include \"framework/base/stringid.h\"\n" +
                               R"(
namespace ids {

// strings 0x07B4
namespace framework {
inline constexpr StringId outOfMemory = 0x07B40000;
inline constexpr StringId readOnly = 0x07B40005;
} // namespace framework

// strings 0x04D2
namespace table {
inline constexpr StringId tooLarge = 0x04D20004;
} // namespace table

// strings 0x07B4
namespace framework {
inline constexpr StringId later = 0x07B40100;
} // namespace framework

} // namespace ids
)";
    EXPECT_EQ(qrc::writeIdHeader(source), header);
    EXPECT_EQ(qrc::writeIdHeader(back), header);
    qrc::Library again;
    qrc::parseSource(qrc::dumpLibrary(back), "dump.txt", again);
    EXPECT_EQ(qrc::writeIdHeader(again), header);
    EXPECT_EQ(qrc::writeLibrary(again), bytes);
}

// A library older or newer than the sources keeps names only where it has a
// text; a name never lands on a text of another group.
TEST(Qrc, TakeNamesMatchesGroupsAndIndexes) {
    qrc::Library source;
    qrc::parseSource("strings 0x0010 g\n0x0001 one \"1\"\n0x0003 three \"3\"\n"
                     "strings 0x0011 h\n0x0002 two \"2\"\n",
                     "s.txt", source);
    qrc::Library old;
    qrc::parseSource("strings 0x0011\n0x0002 \"b\"\nstrings 0x0010\n0x0001 \"a\"\n0x0002 \"new\"\n", "o.txt", old);
    qrc::Library lib = qrc::readLibrary(qrc::writeLibrary(old));
    qrc::takeNames(lib, source);
    EXPECT_EQ(qrc::dumpLibrary(lib), "strings 0x0011 h\n0x0002 two \"b\"\n\n"
                                     "strings 0x0010 g\n0x0001 one \"a\"\n0x0002 \"new\"\n\n");
}

// Every cut of a library short of its end is refused as damaged, never read
// as a smaller library; the whole one reads back.
TEST(Qrc, ReadingADamagedLibraryFailsCleanly) {
    std::vector<uint8_t> bytes = compile(kCanonical);
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        try {
            qrc::Library lib = qrc::readLibrary(cut);
            ADD_FAILURE() << "a library cut to " << n << " of " << bytes.size()
                          << " bytes was read: " << qrc::dumpLibrary(lib);
        } catch (const qrc::QrcError& e) {
            EXPECT_EQ(std::string(e.what()), "library is damaged") << n;
        }
    }
    EXPECT_EQ(dump(bytes), kCanonical);
}

// A library whose directory names one resource twice, or names one with
// nothing or with a name filling its whole field, is refused: the compiler
// writes no such library and its dump would not compile.
TEST(Qrc, ALibraryWithAResourceNameTheCompilerCannotWriteIsRefused) {
    std::vector<uint8_t> bytes =
        compile(std::string(kCanonical) + "resource RSCOTHER\ntree\nitem kind=0 sub=20 x=0 y=0 w=4 h=2\n");
    ASSERT_NO_THROW(qrc::readLibrary(bytes));
    const int n = read16(bytes, 4);
    int renamed = -1;
    for (int i = 0; i < n; ++i)
        if (std::string(reinterpret_cast<const char*>(&bytes[6 + 32 * i])) == "RSCOTHER") renamed = i;
    ASSERT_GE(renamed, 0);
    struct Case {
        const char* field; // the 10 bytes of the directory's name field
        const char* error;
    };
    const Case cases[] = {
        {"RSCTEST\0\0\0", "resource named twice: RSCTEST"},
        {"\0SCOTHER\0\0", "bad resource name in the directory"},
        {"RSC\xB8\xC2 \xBD\xAC  ", "bad resource name in the directory"}, // no end in its field
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> damaged = bytes;
        std::memcpy(&damaged[6 + 32 * renamed], k.field, 10);
        try {
            qrc::Library lib = qrc::readLibrary(damaged);
            ADD_FAILURE() << "read, expected " << k.error << ": " << qrc::dumpLibrary(lib);
        } catch (const qrc::QrcError& e) {
            EXPECT_EQ(std::string(e.what()), k.error);
        }
    }
}

// The library the build made beside the program is the compilation of the
// sources in resources/, and dumps back to them.
TEST(Qrc, TheShippedLibraryIsTheCompiledSources) {
    fs::path root = fs::path(QAVO_FIXTURES).parent_path().parent_path();
    std::vector<fs::path> sources;
    for (const char* dir : {"strings", "menus", "forms", "pointers"}) {
        fs::path d = root / "resources" / dir;
        if (!fs::exists(d)) continue;
        for (const auto& f : fs::directory_iterator(d))
            if (f.path().extension() == ".txt") sources.push_back(f.path());
    }
    std::sort(sources.begin(), sources.end());
    ASSERT_FALSE(sources.empty());
    qrc::Library lib;
    for (const fs::path& p : sources) qrc::parseSource(readFile(p), p.string(), lib);
    std::vector<uint8_t> expected = qrc::writeLibrary(lib);
    std::string shipped = readFile(fs::path(QAVO_BINARY_DIR) / "shell" / "QAVO.LIB");
    EXPECT_EQ(std::vector<uint8_t>(shipped.begin(), shipped.end()), expected);
    EXPECT_EQ(compile(dump(expected)), expected);
    EXPECT_NE(dump(expected).find("0x0000 \"3@Out of memory!@OK@0@\""), std::string::npos);

    // The header the build wrote is the one of these sources, and the dump
    // with the sources' names gives it back.
    std::string header = qrc::writeIdHeader(lib);
    EXPECT_EQ(readFile(fs::path(QAVO_BINARY_DIR) / "include" / "resource_ids" / "resources" / "stringids.h"), header);
    qrc::Library back = qrc::readLibrary(expected);
    qrc::takeNames(back, lib);
    std::string named = qrc::dumpLibrary(back);
    EXPECT_NE(named.find("strings 0x07B4 framework\n0x0000 outOfMemory \"3@Out of memory!@OK@0@\""), std::string::npos);
    qrc::Library again;
    qrc::parseSource(named, "dump.txt", again);
    EXPECT_EQ(qrc::writeIdHeader(again), header);
    EXPECT_EQ(qrc::writeLibrary(again), expected);
}

// The tool as the build runs it: the header is written, and left alone (its
// time unchanged) while only texts change; the dump names the texts when it
// is given the sources; a source error writes nothing.
TEST(Qrc, TheToolRewritesTheHeaderOnlyWhenNamesChange) {
    fs::path dir = fs::path(QAVO_BINARY_DIR) / "tests" / "tools" / "qrc" / "tool-run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = dir / "src.txt", header = dir / "ids.h", lib = dir / "lib", out = dir / "out.txt";
    auto qrcRun = [&](const std::string& args) {
        std::string command = (fs::path(QAVO_BINARY_DIR) / "tools" / "qrc" / "qrc").string() + " " + args;
        return std::system(command.c_str());
    };
    auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };

    write(source, "strings 0x0010 g\n0x0001 one \"first\"\n");
    ASSERT_EQ(qrcRun("--ids " + header.string() + " " + source.string()), 0);
    EXPECT_NE(readFile(header).find("namespace g {\ninline constexpr StringId one = 0x00100001;\n}"),
              std::string::npos);
    const auto before = fs::last_write_time(header) - std::chrono::hours(1);
    fs::last_write_time(header, before);

    write(source, "strings 0x0010 g\n0x0001 one \"the first\"\n0x0002 \"unnamed\"\n");
    ASSERT_EQ(qrcRun("--ids " + header.string() + " " + source.string()), 0);
    EXPECT_EQ(fs::last_write_time(header), before);

    write(source, "strings 0x0010 g\n0x0001 one \"the first\"\n0x0002 two \"unnamed\"\n");
    ASSERT_EQ(qrcRun("--ids " + header.string() + " " + source.string()), 0);
    EXPECT_NE(fs::last_write_time(header), before);
    std::string named = readFile(header);
    EXPECT_NE(named.find("inline constexpr StringId two = 0x00100002;"), std::string::npos);

    ASSERT_EQ(qrcRun("-o " + lib.string() + " " + source.string()), 0);
    ASSERT_EQ(qrcRun("--dump " + lib.string() + " " + source.string() + " > " + out.string()), 0);
    EXPECT_EQ(readFile(out), readFile(source) + "\n");
    ASSERT_EQ(qrcRun("--dump " + lib.string() + " > " + out.string()), 0);
    EXPECT_EQ(readFile(out), "strings 0x0010\n0x0001 \"the first\"\n0x0002 \"unnamed\"\n\n");

    write(source, "strings 0x0010 g\n0x0001 one \"x\"\n0x0002 one \"y\"\n");
    EXPECT_NE(qrcRun("--ids " + header.string() + " " + source.string() + " 2> " + out.string()), 0);
    EXPECT_NE(readFile(out).find("src.txt:3: name given twice in the group: one"), std::string::npos);
    EXPECT_EQ(readFile(header), named);
    fs::remove_all(dir);
}

namespace {

// A scratch folder with the qrc program run in it.
struct QrcRun {
    fs::path dir;
    QrcRun() {
        dir = fs::temp_directory_path() /
              ("qavo-qrc-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~QrcRun() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    // Runs qrc with the arguments in the folder; its exit status, its
    // standard output and error.
    int run(const std::string& arguments, std::string& out, std::string& err) const {
        const fs::path qrc = fs::path(QAVO_BINARY_DIR) / "tools" / "qrc" / "qrc";
        const std::string command = "cd '" + dir.string() + "' && ASAN_OPTIONS=detect_leaks=0 '" + qrc.string() + "' " +
                                    arguments + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        out = readFile(dir / "stdout.txt");
        err = readFile(dir / "stderr.txt");
        fs::remove(dir / "stdout.txt");
        fs::remove(dir / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Names in the folder and below that are work files or old ".tmp" files.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("tm", 0) == 0 || e.path().extension() == ".tmp") found.push_back(name);
        }
        return found;
    }
};

const char* const kSmallSource = "strings 0x10\n0x0001 \"one\"\n\nresource R\ntree\nitem kind=0 sub=20\n";

} // namespace

// The compiler writes its library the way the program saves files: through a
// link into the file it names, and never leaving a work file or a half
// library behind.
TEST(QrcTool, WritesTheLibraryThroughTheSafeSave) {
    QrcRun run;
    run.write("a.txt", kSmallSource);
    fs::create_directories(run.dir / "real");
    run.write("real/QAVO.LIB", "old library");
    fs::create_symlink("real/QAVO.LIB", run.dir / "out.lib");
    std::string out, err;
    ASSERT_EQ(run.run("-o out.lib a.txt", out, err), 0) << err;
    EXPECT_TRUE(fs::is_symlink(run.dir / "out.lib"));
    const std::string written = readFile(run.dir / "real" / "QAVO.LIB");
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), compile(kSmallSource));
    EXPECT_TRUE(run.leftovers().empty());
    // An output that cannot be replaced fails, and leaves nothing behind.
    fs::create_directories(run.dir / "folder.lib");
    EXPECT_EQ(run.run("-o folder.lib a.txt", out, err), 1);
    EXPECT_NE(err.find("cannot write folder.lib"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_directory(run.dir / "folder.lib"));
    EXPECT_TRUE(run.leftovers().empty());
}

TEST(QrcTool, AnEmptyTreeFailsTheCompileWithItsLine) {
    QrcRun run;
    run.write("b.txt", "# a template\nresource R\ntree\n\nresource S\ntree\nitem kind=0\n");
    run.write("out.lib", "old library");
    std::string out, err;
    EXPECT_EQ(run.run("-o out.lib b.txt", out, err), 1);
    EXPECT_EQ(err, "qrc: b.txt:3: empty tree\n");
    EXPECT_EQ(readFile(run.dir / "out.lib"), "old library");
    EXPECT_TRUE(run.leftovers().empty());
}

// The dump of a library compiles back to the same bytes, names with blanks
// and line breaks included.
TEST(QrcTool, DumpAndCompileRoundTripByteForByte) {
    QrcRun run;
    run.write("c.txt", std::string(kSmallSource) + "resource \" A\\x0AB\"\ntree\nitem kind=0\n");
    std::string out, err;
    ASSERT_EQ(run.run("-o first.lib c.txt", out, err), 0) << err;
    ASSERT_EQ(run.run("--dump first.lib", out, err), 0) << err;
    run.write("dump.txt", out);
    ASSERT_EQ(run.run("-o second.lib dump.txt", out, err), 0) << err;
    EXPECT_EQ(readFile(run.dir / "first.lib"), readFile(run.dir / "second.lib"));
    // And the library built beside the program does too.
    ASSERT_EQ(run.run("--dump '" + (fs::path(QAVO_BINARY_DIR) / "shell" / "QAVO.LIB").string() + "'", out, err), 0);
    run.write("shipped.txt", out);
    ASSERT_EQ(run.run("-o shipped.lib shipped.txt", out, err), 0) << err;
    EXPECT_EQ(readFile(run.dir / "shipped.lib"), readFile(fs::path(QAVO_BINARY_DIR) / "shell" / "QAVO.LIB"));
}

// The colour palette: defaults, the file "QAVO.PAL" and its older packed form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <fstream>
#include <iterator>

#include "framework/files/palette.h"
#include "scratch_dir.h"

namespace {

// Builds the 12 bytes in front of the colours: two fixed words and the version, each with its high
// byte first. Version 522 is 0x20A and becomes 00 00 02 0A.
std::string header(uint32_t version) {
    std::string h;
    for (uint32_t word : {0x7539AB77u, 0x15263748u, version})
        for (int shift = 24; shift >= 0; shift -= 8) h.push_back(static_cast<char>((word >> shift) & 0xFF));
    return h;
}

bool samePalette(const ColourRecord* a, const ColourRecord* b) {
    return std::memcmp(a, b, sizeof(ColourRecord) * kPaletteSize) == 0;
}

// Sets the current palette aside, rebuilds the defaults and compares the two. Afterwards the
// palette holds the defaults whatever the answer, so a test that needs its own entries has to set
// them again.
bool isDefault() {
    ColourRecord copy[kPaletteSize];
    std::memcpy(copy, colourPalette, sizeof copy);
    initDefaultPalette();
    return samePalette(copy, colourPalette);
}

} // namespace

TEST(Palette, DefaultEntries) {
    initDefaultPalette();
    struct Case {
        int index;
        ColourRecord colour;
    } cases[] = {{0, {255, 255, 255, 0}}, {63, {0, 0, 0, 255}}, {64, {255, 204, 204, 0}},
                 {72, {255, 0, 0, 0}},    {79, {31, 0, 0, 0}},  {255, {31, 0, 16, 0}}};
    for (const Case& c : cases) {
        const ColourRecord& p = colourPalette[c.index];
        EXPECT_EQ(p.red, c.colour.red) << c.index;
        EXPECT_EQ(p.green, c.colour.green) << c.index;
        EXPECT_EQ(p.blue, c.colour.blue) << c.index;
        EXPECT_EQ(p.black, c.colour.black) << c.index;
    }
    ColourRecord standard[64];
    initStandardColours(standard);
    EXPECT_EQ(standard[7].black, 255);
    EXPECT_EQ(standard[9].red, 255); // the first base colour
    EXPECT_EQ(standard[8].green, 191);
    EXPECT_EQ(standard[63].blue, 64);
}

TEST(Palette, WrittenFileMatchesTheGoldenFileAndReadsBack) {
    ScratchDir dir;
    initDefaultPalette();
    ASSERT_EQ(savePalette(dir.path.c_str()), 1);
    ScratchDir golden;
    std::ifstream in(QAVO_FIXTURES "/framework/default-palette.pal", std::ios::binary);
    std::string expected(std::istreambuf_iterator<char>(in), {});
    // 12 bytes of header and 256 entries of 8 bytes make 2060. A golden file that cannot be opened
    // reads as empty and stops the test here.
    ASSERT_EQ(expected.size(), 2060u);
    EXPECT_EQ(dir.read("QAVO.PAL"), expected);
    // An edited palette survives a write and a read.
    colourPalette[17] = {1, 2, 3, 4};
    // -1 and 300 lie outside 0 to 255 and must come back unclamped, which one byte per value could
    // not do.
    colourPalette[200] = {-1, 300, 0, 9};
    ColourRecord edited[kPaletteSize];
    std::memcpy(edited, colourPalette, sizeof edited);
    ASSERT_EQ(savePalette(dir.path.c_str()), 1);
    // Without this reset the comparison would pass even if loading did nothing.
    initDefaultPalette();
    loadPalette(dir.path.c_str());
    EXPECT_TRUE(samePalette(colourPalette, edited));
}

TEST(Palette, PackedVersion522IsRead) {
    ScratchDir dir;
    std::string bytes = header(522);
    // The packed form has one byte per value, four per entry. Entry 130 gets 130, 125, 200 and 65.
    for (int i = 0; i < kPaletteSize; ++i) {
        bytes.push_back(static_cast<char>(i));
        bytes.push_back(static_cast<char>(255 - i));
        bytes.push_back(static_cast<char>(200));
        bytes.push_back(static_cast<char>(i / 2));
    }
    dir.write("QAVO.PAL", bytes);
    loadPalette(dir.path.c_str());
    EXPECT_EQ(colourPalette[0].green, 255);
    // The byte 0xFF would turn into -1 if it were read as a signed char.
    EXPECT_EQ(colourPalette[255].red, 255); // unsigned, not -1
    EXPECT_EQ(colourPalette[255].green, 0);
    EXPECT_EQ(colourPalette[130].blue, 200);
    EXPECT_EQ(colourPalette[130].black, 65);
}

TEST(Palette, RefusedFilesLeaveTheDefaultsOrThePaletteAsItWas) {
    ScratchDir dir;
    // 2048 bytes are a complete set of full entries, so the two bad versions are refused for their
    // number and not for a short file. The packed case stops at 1023, one byte before its 256 x 4
    // = 1024.
    std::string records(2048, '\x11');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"version 1", header(1) + records},
        {"version 2000", header(2000) + records},
        {"truncated", header(1034) + records.substr(0, 1000)},
        {"truncated packed", header(522) + records.substr(0, 1023)},
        {"wrong magic", std::string("\x75\x39\xAB\x78", 4) + header(1034).substr(4) + records},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        dir.write("QAVO.PAL", c.bytes);
        // The marked entry shows the difference between the two readers: loadPalette replaces it
        // with the default when the file is refused, readPaletteFile keeps it. It is set again
        // further down because isDefault has rebuilt the palette in between.
        colourPalette[5] = {9, 9, 9, 9};
        loadPalette(dir.path.c_str());
        EXPECT_TRUE(isDefault()) << c.what;
        // Read on its own, a refused file leaves the palette as it was.
        colourPalette[5] = {9, 9, 9, 9};
        EXPECT_EQ(readPaletteFile(dir.file("QAVO.PAL").c_str()), 0) << c.what;
        EXPECT_EQ(colourPalette[5].red, 9) << c.what;
        EXPECT_EQ(colourPalette[5].black, 9) << c.what;
    }
    EXPECT_EQ(readPaletteFile(dir.file("missing.pal").c_str()), 0);
}

TEST(Palette, TheProgramPaletteLivesInTheSettingsDirectory) {
    ScratchDir home;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv; later `old` only
    // tells whether the variable was set at all, so that an unset one is not restored as empty.
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
    // With the variable pointing to the scratch directory, saving cannot overwrite the palette of
    // the user who runs the tests.
    initDefaultPalette();
    colourPalette[100] = {7, 8, 9, 10};
    EXPECT_EQ(saveProgramPalette(), 1);
    EXPECT_EQ(home.read("qavo/QAVO.PAL").size(), 2060u);
    initDefaultPalette();
    EXPECT_EQ(loadProgramPalette(), 1);
    EXPECT_EQ(colourPalette[100].blue, 9);
    // A damaged file of the settings directory gives the defaults.
    home.write("qavo/QAVO.PAL", header(7));
    // The file has a header with an unaccepted version and no entries; the 0 reports that the
    // defaults are in use.
    EXPECT_EQ(loadProgramPalette(), 0);
    EXPECT_TRUE(isDefault());
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // The last extension decides, in any case of letters, so a ".bak" behind it makes another kind
    // of file.
    EXPECT_TRUE(isPaletteFile("/x/My.Pal"));
    EXPECT_FALSE(isPaletteFile("/x/QAVO.PAL.bak"));
}

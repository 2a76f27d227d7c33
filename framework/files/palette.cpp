// The colour palette, its defaults and the file "QAVO.PAL".
#include "framework/files/palette.h"

#include <algorithm>
#include <iterator>

#include "framework/base/colour.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/files/places.h"
#include "framework/files/programdir.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"

// Keeps the program's 256 colours in one global array, fills it with computed defaults, and loads
// and saves it as a binary file. Reading goes into a local array first and reaches colourPalette
// only when the whole file has been accepted; writing streams the global array into a work file
// that then replaces the target. The load functions set the defaults before they try a file,
// because a failed read changes nothing and would otherwise leave the earlier colours in place.
// The standard colours are a separate table owned by the caller.
ColourRecord colourPalette[kPaletteSize];

namespace {

constexpr int32_t kPaletteMagic = 0x7539AB77;
constexpr int32_t kPaletteMagic2 = 0x15263748;
constexpr int32_t kPaletteVersion = 1034;
// Accepted for reading only; writeContent always writes kPaletteVersion.
constexpr int32_t kPackedPaletteVersion = 522;
constexpr FileType kPaletteFileType = 11;

struct Rgb {
    int16_t red, green, blue;
};
constexpr Rgb kPaletteBases[12] = {{255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {128, 255, 0},
                                   {0, 255, 0}, {0, 255, 128}, {0, 255, 255}, {0, 128, 255},
                                   {0, 0, 255}, {128, 0, 255}, {255, 0, 255}, {255, 0, 128}};
constexpr Rgb kStandardBases[14] = {{255, 0, 0}, {255, 128, 0}, {255, 192, 64}, {255, 255, 0},  {128, 255, 0},
                                    {0, 255, 0}, {0, 255, 128}, {0, 255, 255},  {64, 192, 255}, {0, 128, 255},
                                    {0, 0, 255}, {128, 0, 255}, {255, 0, 255},  {255, 0, 128}};

// Applies f to red, green and blue and sets black to 0, so in both built-in tables only the
// neutral entries carry a black part.
template <class F>
ColourRecord mapRgb(const Rgb& c, F f) {
    return {static_cast<int16_t>(f(c.red)), static_cast<int16_t>(f(c.green)), static_cast<int16_t>(f(c.blue)), 0};
}

bool readRecords(StreamFile* in, ColourRecord (&palette)[kPaletteSize]) {
    for (ColourRecord& c : palette) {
        if (!readInt16(in, &c.red) || !readInt16(in, &c.green) || !readInt16(in, &c.blue) || !readInt16(in, &c.black))
            return false;
    }
    return true;
}

bool readPacked(StreamFile* in, ColourRecord (&palette)[kPaletteSize]) {
    for (ColourRecord& c : palette) {
        uint8_t bytes[4];
        if (!readBytes(in, bytes, 4)) return false;
        unpackColour(&c, bytes);
    }
    return true;
}

bool writeContent(StreamFile* out) {
    // The order of header and components must stay the same as in readPaletteFile and readRecords.
    if (!writeBe32(out, kPaletteMagic) || !writeBe32(out, kPaletteMagic2) || !writeBe32(out, kPaletteVersion))
        return false;
    for (const ColourRecord& c : colourPalette) {
        if (!writeInt16(out, c.red) || !writeInt16(out, c.green) || !writeInt16(out, c.blue) ||
            !writeInt16(out, c.black))
            return false;
    }
    return true;
}

} // namespace

void initDefaultPalette() {
    for (int a = 0; a < 64; ++a) {
        // Black rises as the three colours fall: a = 0 gives 255 with black 0, a = 32 gives 126
        // with black 129, a = 63 gives 0 with black 255.
        const auto b = static_cast<int16_t>(a * 255 / 63);
        const auto v = static_cast<int16_t>(255 - b);
        colourPalette[a] = {v, v, v, b};
    }
    int index = 64;
    for (const Rgb& base : kPaletteBases) {
        // Nine tints from pale to the base itself: a component of 0 starts at 255 * 8 / 10 = 204
        // and reaches 0 at j = 8, while 255 stays 255.
        for (int j = 0; j <= 8; ++j)
            colourPalette[index++] = mapRgb(base, [j](int32_t v) { return (255 - v) * (8 - j) / 10 + v; });
        // Seven shades, 255 falling from 223 to 31. With the tints that makes 16 entries a base,
        // and 64 + 12 * 16 fills the palette exactly.
        for (int j = 0; j <= 6; ++j) colourPalette[index++] = mapRgb(base, [j](int32_t v) { return v * (7 - j) / 8; });
    }
}

void initStandardColours(ColourRecord table[64]) {
    for (int i = 0; i < 7; ++i) {
        const auto v = static_cast<int16_t>(255 - 32 * i);
        table[i] = {v, v, v, static_cast<int16_t>(32 * i)};
    }
    // Set apart because the ramp's step of 32 would give 31 here, not full black.
    table[7] = {0, 0, 0, 255};
    int index = 8;
    for (const Rgb& base : kStandardBases) {
        // Four entries a base: light, pure, three quarters and half, so 8 + 14 * 4 = 64 fills the
        // table. A component of 0 becomes 191 in the light one, and 255 becomes 191 and 127 in the
        // dark ones.
        table[index++] = mapRgb(base, [](int32_t v) { return (255 - v) * 3 / 4 + v; });
        table[index++] = mapRgb(base, [](int32_t v) { return v; });
        table[index++] = mapRgb(base, [](int32_t v) { return v * 3 / 4; });
        table[index++] = mapRgb(base, [](int32_t v) { return v * 2 / 4; });
    }
}

int16_t writePaletteFile(const char* path) {
    StreamFile out{};
    char workPath[kMaxPath];
    if (!beginSafeSave(&out, path, workPath)) return 0;
    if (!writeContent(&out)) {
        abandonSafeSave(&out, workPath);
        return 0;
    }
    // No abandonSafeSave is needed after a failure here, since finishSafeSave removes the work
    // file itself.
    return finishSafeSave(&out, path, workPath);
}

int16_t readPaletteFile(const char* path) {
    StreamFile in{};
    if (!openStream(&in, path, 'r')) return 0;
    int32_t magic = 0, magic2 = 0, version = 0;
    bool ok = readBe32(&in, &magic) && readBe32(&in, &magic2) && readBe32(&in, &version) && magic == kPaletteMagic &&
              magic2 == kPaletteMagic2;
    // Read aside: a file that stops early leaves the palette as it was.
    ColourRecord read[kPaletteSize];
    if (ok) {
        if (version == kPaletteVersion)
            ok = readRecords(&in, read);
        else if (version == kPackedPaletteVersion)
            ok = readPacked(&in, read);
        else
            ok = false;
    }
    // Reached with a good or a bad file, so the stream is closed on both ways out.
    closeStream(&in);
    if (!ok) return 0;
    std::copy(std::begin(read), std::end(read), std::begin(colourPalette));
    return 1;
}

void loadPalette(const char* directory) {
    char path[kMaxPath];
    joinPath(path, directory, kPaletteFileName);
    initDefaultPalette();
    if (!readPaletteFile(path)) initDefaultPalette();
}

int16_t savePalette(const char* directory) {
    char path[kMaxPath];
    joinPath(path, directory, kPaletteFileName);
    return writePaletteFile(path);
}

int16_t loadProgramPalette() {
    char path[kMaxPath];
    initDefaultPalette();
    // Without a settings directory the read is skipped and the program directory's file is tried.
    if (getSettingsFilePath(kPaletteFileName, path) && readPaletteFile(path)) return 1;
    initDefaultPalette();
    char dir[kMaxPath];
    getProgramDir(dir);
    joinPath(path, dir, kPaletteFileName);
    if (readPaletteFile(path)) return 1;
    initDefaultPalette();
    return 0;
}

int16_t saveProgramPalette() {
    char path[kMaxPath];
    // The directory must exist first, because the safe save creates its work file beside the
    // target.
    if (!makeSettingsDir() || !getSettingsFilePath(kPaletteFileName, path)) return 0;
    return writePaletteFile(path);
}

bool isPaletteFile(const char* path) { return getFileType(path) == kPaletteFileType; }
